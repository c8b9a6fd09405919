// The page's engine as a plain UCI client (send(line), onLine(callback)) for
// the review and the levels, whose searchers speak raw UCI. Every search
// still goes through the Engine's own queue, so a review, the level's move
// and the page's other searches take turns instead of talking over each
// other.
//
//   const client = engineClient(engine, { before: ['setoption name OwnAttack value 100', ...], after: () => [...] });
//   client.cancel();   // the running search ends; later ones answer at once with no move
//
// before: lines posted ahead of every search, so a search keeps the options
// it was meant for when another user of the engine changed them meanwhile;
// after(): lines posted behind it, to give the options back (the player's
// own settings for the analysis).
export function engineClient(engine, { before = [], after = () => [] } = {}) {
  const listeners = new Set();
  let position = null;
  let running = null;
  let cancelled = false;
  const emit = (line) => listeners.forEach((l) => l(line));

  function go(args) {
    if (cancelled) {
      queueMicrotask(() => emit('bestmove 0000'));
      return;
    }
    for (const line of before) engine.post(line);
    const search = engine.search(position, args, emit);
    for (const line of after()) engine.post(line);
    running = search;
    search.done.then((best) => {
      if (running === search) running = null;
      emit(`bestmove ${best ?? '0000'}`);
    });
  }

  return {
    send(line) {
      if (line.startsWith('position ')) position = line;
      else if (line.startsWith('go ')) go(line.slice(3));
      else if (line === 'stop') engine.cancel(running);
      else if (!cancelled) engine.post(line);
    },
    onLine(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    cancel() {
      cancelled = true;
      engine.cancel(running);
    },
  };
}
