// Who may use the engine, and when: the one place that decides. Every job
// has a priority and the position it is for; the engine does one job at a
// time, the most urgent first, and an endless analysis gives way (it is
// stopped, its best move awaited, and it starts again when the engine is
// free). Every line a search reports is handed on with the job it answers,
// so a view can drop a line that is not for the position it shows.
//
//   const s = createScheduler(conn, { onFail });   // conn: send(line), onLine(fn)
//   s.search({ priority, key, position, go, before, after, onInfo }) -> { id, key, done, cancel() }
//        done resolves with the best move (UCI text) or null when cancelled;
//        after: lines sent once it has ended, as for the analysis
//   s.analyse({ key, position, before, after, onInfo } | null)   the standing analysis
//                           (after: lines sent once it has ended, to undo a
//                           setting of before's that other searches must not get)
//   s.query(lines, isLast, priority) -> the engine's lines up to isLast
//   s.position(fen, moves, { chess960 }) -> { fen, notes }   the position the engine holds
//   s.post(line, priority)  a command, sent between searches
//   s.claim() -> release()  a run of searches (a review, a level's move)
//                           keeps the analysis off between its searches
//   s.ready()               resolves when the engine has read all sent before
//   s.fail(error)           the engine is gone: all that waits is rejected
//
// onInfo(line, tag) gets the search's "info" lines; tag is { id, key }.
// search, analyse and position take chess960 (default false): the engine is
// switched to or from Chess960 (UCI_Chess960) before the job when it needs.
// A running search reads only "stop", "isready" and "quit": every other
// line waits here for its best move.
// Kept free of the rules library: the npm package ships this file alone.
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// The game's move is more urgent than a review, a review than an analysis;
// a question about a position (is this move legal, which position is this
// FEN) is answered at once, between searches.
export const PRIORITY = { query: 4, move: 3, review: 2, analysis: 1 };

export function positionCommand(fen, moves = []) {
  const start = fen === START_FEN ? 'startpos' : `fen ${fen}`;
  return `position ${start}${moves.length > 0 ? ` moves ${moves.join(' ')}` : ''}`;
}

export function createScheduler(conn, { onFail = () => {} } = {}) {
  const queue = []; // jobs waiting, in the order they came
  const readyWaiters = [];
  const lineListeners = new Set();
  let running = null;
  let standing = null; // the analysis wanted when nothing else is: { key, position, before, onInfo }
  let failed = null; // the Error the engine ended with
  let nextId = 1;
  let claims = 0;
  let chess960 = false; // the engine's UCI_Chess960, as last set

  conn.onLine(receive);

  function receive(line) {
    for (const listener of lineListeners) listener(line);
    if (line === 'readyok' && readyWaiters.length > 0) readyWaiters.shift().resolve();
    const job = running;
    if (!job) return;
    job.output.push(line);
    if (job.onInfo && !job.cancelled && line.startsWith('info ')) job.onInfo(line, { id: job.id, key: job.key });
    if (job.isLast(line)) {
      running = null;
      for (const l of job.after) conn.send(l);
      job.resolve(job.output);
      pump();
    }
  }

  // The next job: the most urgent waiting, first come first served within a
  // priority; with none, the standing analysis.
  function pump() {
    while (!running && !failed) {
      let next = null;
      for (const job of queue) if (!next || job.priority > next.priority) next = job;
      if (next) queue.splice(queue.indexOf(next), 1);
      else if (standing && claims === 0) next = analysisJob(standing);
      else return;
      if (next.cancelled) {
        next.resolve(null);
        continue;
      }
      if (next.chess960 !== undefined && next.chess960 !== chess960) {
        chess960 = next.chess960;
        conn.send(`setoption name UCI_Chess960 value ${chess960}`);
      }
      for (const line of next.lines) conn.send(line);
      if (next.isLast) running = next;
      else next.resolve([]); // a plain command has no answer to wait for
    }
  }

  function analysisJob(request) {
    const job = makeJob({
      priority: PRIORITY.analysis,
      key: request.key,
      lines: [...(request.before ?? []), request.position, 'go infinite'],
      isLast: isBest,
      onInfo: request.onInfo,
      endless: true,
      after: request.after,
      chess960: Boolean(request.chess960),
    });
    job.request = request;
    job.promise.catch(() => {}); // nobody waits for an analysis to end
    return job;
  }

  function makeJob({
    priority,
    key = null,
    lines,
    isLast = null,
    onInfo = null,
    endless = false,
    after = [],
    chess960,
  }) {
    const job = {
      id: nextId++,
      priority,
      key,
      lines,
      isLast,
      onInfo,
      endless,
      after: after ?? [],
      output: [],
      cancelled: false,
      chess960,
    };
    job.promise = new Promise((resolve, reject) => Object.assign(job, { resolve, reject }));
    return job;
  }

  // An endless search ends only when told: it makes way for anything else.
  function makeWay() {
    if (running?.endless && !running.stopping) {
      running.stopping = true;
      conn.send('stop');
    }
  }

  function submit(job) {
    if (failed) {
      job.reject(failed);
      return job;
    }
    queue.push(job);
    makeWay();
    pump();
    return job;
  }

  function claim() {
    claims++;
    makeWay();
    let released = false;
    return () => {
      if (released) return;
      released = true;
      claims--;
      pump();
    };
  }

  function cancel(job) {
    if (job.cancelled) return;
    job.cancelled = true;
    if (running === job) conn.send('stop');
    else if (queue.includes(job)) {
      queue.splice(queue.indexOf(job), 1);
      job.resolve(null);
    }
  }

  function search({ priority, key = null, position, go, before = [], after = [], onInfo = null, chess960 = false }) {
    const job = submit(
      makeJob({
        priority,
        key,
        lines: [...before, position, `go ${go}`],
        isLast: isBest,
        onInfo,
        endless: /\binfinite\b/.test(go),
        after,
        chess960,
      }),
    );
    const done = job.promise.then((out) => (job.cancelled || !out ? null : bestOf(out)));
    return { id: job.id, key, done, cancel: () => cancel(job) };
  }

  function analyse(request) {
    if (failed || (request && standing && request.key === standing.key)) return;
    standing = request;
    if (running?.request && running.request !== request) cancel(running);
    pump();
  }

  function query(lines, isLast, priority = PRIORITY.query, chess960 = undefined) {
    return submit(makeJob({ priority, lines, isLast, chess960 })).promise;
  }

  async function position(fen, moves = [], { chess960 = false } = {}) {
    const lines = await query(
      [positionCommand(fen, moves), 'd'],
      (l) => l.startsWith('Key:'),
      PRIORITY.query,
      chess960,
    );
    const notes = lines.filter((l) => l.startsWith('info string ')).map((l) => l.slice('info string '.length));
    const held = lines.find((l) => l.startsWith('Fen: '));
    return { fen: held ? held.slice(5).trim() : null, notes };
  }

  function post(line, priority = PRIORITY.query) {
    submit(makeJob({ priority, lines: [line] })).promise.catch(() => {});
  }

  function ready() {
    if (failed) return Promise.reject(failed);
    return new Promise((resolve, reject) => {
      readyWaiters.push({ resolve, reject });
      conn.send('isready');
    });
  }

  function fail(error) {
    if (failed) return;
    failed = error instanceof Error ? error : new Error(String(error));
    standing = null;
    const waiting = [...(running ? [running] : []), ...queue.splice(0), ...readyWaiters.splice(0)];
    running = null;
    for (const w of waiting) w.reject(failed);
    onFail(failed);
  }

  return {
    search,
    analyse,
    query,
    position,
    post,
    ready,
    fail,
    claim,
    send: (line) => conn.send(line), // the raw conversation, for "uci" at the start
    onLine(listener) {
      lineListeners.add(listener);
      return () => lineListeners.delete(listener);
    },
    get failed() {
      return failed;
    },
    // The job the engine is on: { id, key, priority } or null.
    get running() {
      return running && { id: running.id, key: running.key, priority: running.priority };
    },
  };
}

const isBest = (line) => line.startsWith('bestmove');
const bestOf = (out) => {
  const line = out.find(isBest);
  const move = line?.split(/\s+/)[1];
  return move && move !== '0000' && move !== '(none)' ? move : null;
};
