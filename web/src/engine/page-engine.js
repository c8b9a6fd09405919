// The page's engine: the scheduler is there from the start, and what it
// sends waits for the engine's line channel, which comes once the hosting
// mode is settled (engine/hosting.js). Then the UCI start: the lines the
// engine gives before "uciok" (its options), "ucinewgame", and "isready"
// answered.
//
//   const engine = createPageEngine({ onFail });   engine.scheduler at once
//   engine.start(transport, { failed, options, ready })
// failed(error): the engine never started; options(lines): its lines up to
// "uciok"; ready(): it has answered "isready". onFail(error): it stopped
// after its start.
import { createScheduler } from './scheduler.js';

export function createPageEngine({ onFail }) {
  const link = { transport: null, early: [], sink: null };
  const scheduler = createScheduler(
    {
      send: (line) => (link.transport ? link.transport.send(line) : link.early.push(line)),
      onLine: (fn) => (link.sink = fn),
    },
    { onFail },
  );

  function start(transport, { failed, options, ready }) {
    link.transport = transport;
    transport.listen((line) => link.sink?.(line));
    transport.onFail((e) => scheduler.fail(e));
    for (const line of link.early.splice(0)) transport.send(line);
    transport.started.catch(failed);
    const given = [];
    const unlisten = scheduler.onLine((line) => {
      if (line !== 'uciok') {
        given.push(line);
        return;
      }
      unlisten();
      options(given);
      scheduler.post('ucinewgame');
      scheduler.ready().then(ready, () => {});
    });
    scheduler.send('uci');
  }

  return { scheduler, start };
}
