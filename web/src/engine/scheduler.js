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

// What the scheduler keeps: the jobs waiting (in the order they came), the
// one running, the standing analysis, and the engine's state as last set.
function schedulerState() {
  return {
    queue: [],
    readyWaiters: [],
    lineListeners: new Set(),
    running: null,
    standing: null, // the analysis wanted when nothing else is: { key, position, before, onInfo }
    failed: null, // the Error the engine ended with
    nextId: 1,
    claims: 0,
    chess960: false, // the engine's UCI_Chess960, as last set
  };
}

function makeJob(
  id,
  { priority, key = null, lines, isLast = null, onInfo = null, endless = false, after = [], chess960 },
) {
  const job = {
    id,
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

function analysisJob(id, request) {
  const job = makeJob(id, {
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

// The most urgent job waiting, first come first served within a priority,
// or null.
function mostUrgent(queue) {
  let next = null;
  for (const job of queue) if (!next || job.priority > next.priority) next = job;
  return next;
}

// The engine's side: what it says goes to the job running, and the next
// job starts when it ends.
//   engineLoop(conn, st) -> { receive(line), pump(), makeWay(), submit(job), cancel(job) }
function engineLoop(conn, st) {
  function receive(line) {
    for (const listener of st.lineListeners) listener(line);
    if (line === 'readyok' && st.readyWaiters.length > 0) st.readyWaiters.shift().resolve();
    const job = st.running;
    if (!job) return;
    job.output.push(line);
    if (job.onInfo && !job.cancelled && line.startsWith('info ')) job.onInfo(line, { id: job.id, key: job.key });
    if (job.isLast(line)) {
      st.running = null;
      for (const l of job.after) conn.send(l);
      job.resolve(job.output);
      pump();
    }
  }

  // The next job: the most urgent waiting; with none, the standing analysis.
  function pump() {
    while (!st.running && !st.failed) {
      let next = mostUrgent(st.queue);
      if (next) st.queue.splice(st.queue.indexOf(next), 1);
      else if (st.standing && st.claims === 0) next = analysisJob(st.nextId++, st.standing);
      else return;
      if (next.cancelled) {
        next.resolve(null);
        continue;
      }
      if (next.chess960 !== undefined && next.chess960 !== st.chess960) {
        st.chess960 = next.chess960;
        conn.send(`setoption name UCI_Chess960 value ${st.chess960}`);
      }
      for (const line of next.lines) conn.send(line);
      if (next.isLast) st.running = next;
      else next.resolve([]); // a plain command has no answer to wait for
    }
  }

  // An endless search ends only when told: it makes way for anything else.
  function makeWay() {
    if (st.running?.endless && !st.running.stopping) {
      st.running.stopping = true;
      conn.send('stop');
    }
  }

  function submit(job) {
    if (st.failed) {
      job.reject(st.failed);
      return job;
    }
    st.queue.push(job);
    makeWay();
    pump();
    return job;
  }

  function cancel(job) {
    if (job.cancelled) return;
    job.cancelled = true;
    if (st.running === job) conn.send('stop');
    else if (st.queue.includes(job)) {
      st.queue.splice(st.queue.indexOf(job), 1);
      job.resolve(null);
    }
  }

  return { receive, pump, makeWay, submit, cancel };
}

// What callers ask of the engine: searches, the standing analysis,
// questions, commands and claims (see the top of this file).
function requests(st, loop) {
  const job = (fields) => makeJob(st.nextId++, fields);

  function search({ priority, key = null, position, go, before = [], after = [], onInfo = null, chess960 = false }) {
    const lines = [...before, position, `go ${go}`];
    const endless = /\binfinite\b/.test(go);
    const searching = loop.submit(job({ priority, key, lines, isLast: isBest, onInfo, endless, after, chess960 }));
    const done = searching.promise.then((out) => (searching.cancelled || !out ? null : bestOf(out)));
    return { id: searching.id, key, done, cancel: () => loop.cancel(searching) };
  }

  function analyse(request) {
    if (st.failed || (request && st.standing && request.key === st.standing.key)) return;
    st.standing = request;
    if (st.running?.request && st.running.request !== request) loop.cancel(st.running);
    loop.pump();
  }

  function query(lines, isLast, priority = PRIORITY.query, chess960 = undefined) {
    return loop.submit(job({ priority, lines, isLast, chess960 })).promise;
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
    loop.submit(job({ priority, lines: [line] })).promise.catch(() => {});
  }

  function claim() {
    st.claims++;
    loop.makeWay();
    let released = false;
    return () => {
      if (released) return;
      released = true;
      st.claims--;
      loop.pump();
    };
  }

  return { search, analyse, query, position, post, claim };
}

export function createScheduler(conn, { onFail = () => {} } = {}) {
  const st = schedulerState();
  const loop = engineLoop(conn, st);
  conn.onLine(loop.receive);

  function ready() {
    if (st.failed) return Promise.reject(st.failed);
    return new Promise((resolve, reject) => {
      st.readyWaiters.push({ resolve, reject });
      conn.send('isready');
    });
  }

  function fail(error) {
    if (st.failed) return;
    st.failed = error instanceof Error ? error : new Error(String(error));
    st.standing = null;
    const waiting = [...(st.running ? [st.running] : []), ...st.queue.splice(0), ...st.readyWaiters.splice(0)];
    st.running = null;
    for (const w of waiting) w.reject(st.failed);
    onFail(st.failed);
  }

  return {
    ...requests(st, loop),
    ready,
    fail,
    send: (line) => conn.send(line), // the raw conversation, for "uci" at the start
    onLine(listener) {
      st.lineListeners.add(listener);
      return () => st.lineListeners.delete(listener);
    },
    get failed() {
      return st.failed;
    },
    // The job the engine is on: { id, key, priority } or null.
    get running() {
      const running = st.running;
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
