// The page's engine as a plain UCI client (send(line), onLine(callback)) for
// the review, whose searcher speaks raw UCI. Every search still goes
// through the scheduler, at the client's priority, so a review, the game's
// move and the analysis take turns instead of talking over each other.
//
//   const client = engineClient(scheduler, { priority: PRIORITY.review, before: [...], key, chess960 });
//   client.cancel();   // the running search ends; later ones answer at once with no move
//
// before: lines sent ahead of every search, in the same turn of the engine,
// so a search keeps the options it was meant for (a level's style, the
// review's neutral view) whatever another user of the engine set meanwhile.
// When the engine is gone, a search answers "bestmove 0000": the searchers
// settle, and the page says what happened.
export function engineClient(scheduler, { priority, before = [], key = null, chess960 = false } = {}) {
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
    const search = scheduler.search({ priority, key, position, go: args, before, onInfo: emit, chess960 });
    running = search;
    search.done
      .catch(() => null)
      .then((best) => {
        if (running === search) running = null;
        emit(`bestmove ${best ?? '0000'}`);
      });
  }

  return {
    send(line) {
      if (line.startsWith('position ')) position = line;
      else if (line.startsWith('go ')) go(line.slice(3));
      else if (line === 'stop') running?.cancel();
      else if (!cancelled) scheduler.post(line, priority);
    },
    onLine(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    cancel() {
      cancelled = true;
      running?.cancel();
    },
  };
}
