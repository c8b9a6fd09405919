// The engine as the page sees it: a UCI conversation with the WebAssembly
// engine in its Web Worker. What the rest of the page uses:
//   send(line), post(line), onLine(listener), ready()   the plain conversation
//   search(position, goArgs, onInfo) -> { done }       one search, queued
//   analyse(fen, moves, onInfo)                        "go infinite" there
//   stop(search), cancel(search)
//   position(fen, moves) -> { fen, notes }             the position the engine
//                                                      holds after setting it up
//
// A running search reads only "stop", "ponderhit", "isready" and "quit"; any
// other line would be lost. So every other command waits here until the
// search's "bestmove" has come, and a search that is no longer wanted (the
// user took a move back, started a new game) still has its best move taken
// and thrown away.
import { START_FEN } from '../chess/rules.js';

// The "position" line for a game from fen with the moves (UCI texts).
export function positionCommand(fen, moves = []) {
  const start = fen === START_FEN ? 'startpos' : `fen ${fen}`;
  return `position ${start}${moves.length > 0 ? ` moves ${moves.join(' ')}` : ''}`;
}

export class Engine {
  // new Engine({ transport }) takes the line channel from hosting.js, in
  // either of its modes.
  constructor({ transport }) {
    this.listeners = new Set();
    this.running = null; // the search sent and not yet answered
    this.pending = []; // commands and searches waiting for it, in order
    this.readyWaiters = [];
    this.transport = transport;
    transport.listen((line) => this.receive(line));
  }

  onLine(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  receive(line) {
    for (const listener of this.listeners) listener(line);
    if (line === 'readyok' && this.readyWaiters.length > 0) {
      this.readyWaiters.shift()();
      return;
    }
    if (this.running?.request) {
      const request = this.running;
      request.lines.push(line);
      if (request.isLast(line)) {
        this.running = null;
        request.resolve(request.lines);
        this.drain();
      }
      return;
    }
    if (line.startsWith('bestmove') && this.running) {
      const search = this.running;
      this.running = null;
      search.resolve(search.cancelled ? null : line.split(' ')[1]);
      this.drain();
    } else if (line.startsWith('info ') && this.running && !this.running.cancelled && this.running.onInfo) {
      this.running.onInfo(line);
    }
  }

  send(line) {
    this.transport.send(line);
  }

  // A command for an idle engine: sent now, or after the running search.
  post(line) {
    if (this.running) this.pending.push({ line });
    else this.send(line);
  }

  drain() {
    while (this.pending.length > 0 && !this.running) {
      const item = this.pending.shift();
      if (item.line !== undefined) this.send(item.line);
      else if (item.request) this.startRequest(item.request);
      else if (!item.search.cancelled) this.start(item.search);
    }
  }

  start(search) {
    this.running = search;
    this.send(search.position);
    this.send(`go ${search.goArgs}`);
  }

  // Sends lines when the engine is idle and resolves with its output up to
  // and including the line for which isLast is true.
  request(lines, isLast) {
    return new Promise((resolve) => {
      const request = { request: true, lines: [], send: lines, isLast, resolve };
      if (this.running) this.pending.push({ request });
      else this.startRequest(request);
    });
  }

  startRequest(request) {
    this.running = request;
    for (const line of request.send) this.send(line);
  }

  // Sets the position up and asks the engine which one it holds: fen is its
  // FEN (four fields), notes what it said on the way (a castling right
  // dropped, a FEN refused, an illegal move).
  async position(fen, moves = []) {
    const lines = await this.request([positionCommand(fen, moves), 'd'], (l) => l.startsWith('Key:'));
    const notes = lines.filter((l) => l.startsWith('info string ')).map((l) => l.slice('info string '.length));
    const held = lines.find((l) => l.startsWith('Fen: '));
    return { fen: held ? held.slice(5).trim() : null, notes };
  }

  analyse(fen, moves, onInfo) {
    return this.search(positionCommand(fen, moves), 'infinite', onInfo);
  }

  // Resolves when the engine has read everything sent before; "isready" is
  // answered during a search too.
  ready() {
    return new Promise((resolve) => {
      this.readyWaiters.push(resolve);
      this.send('isready');
    });
  }

  // Starts a search from position (a "position ..." line) with the go
  // arguments. Its promise done resolves with the best move (UCI text), or
  // null when the search was cancelled. onInfo receives its "info" lines.
  search(position, goArgs, onInfo) {
    const search = { cancelled: false, position, goArgs, onInfo };
    search.done = new Promise((resolve) => (search.resolve = resolve));
    if (this.running) this.pending.push({ search });
    else this.start(search);
    return search;
  }

  // Ends a search early: its best move comes at once and is passed on.
  stop(search) {
    if (search && this.running === search) this.send('stop');
  }

  // Ends a search that is no longer wanted: its best move is dropped.
  cancel(search) {
    if (!search || search.cancelled) return;
    search.cancelled = true;
    if (this.running === search) this.send('stop');
    else search.resolve(null); // still waiting: drain() skips it
  }
}
