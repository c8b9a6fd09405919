// The engine as the page sees it: a UCI conversation with the WebAssembly
// engine in its Web Worker.
//
// A running search reads only "stop", "ponderhit", "isready" and "quit"; any
// other line would be lost. So every other command waits here until the
// search's "bestmove" has come, and a search that is no longer wanted (the
// user took a move back, started a new game) still has its best move taken
// and thrown away.
import { InputQueue } from './input-queue.js';

export class Engine {
  // new Engine({ transport }) takes a line channel from hosting.js (either
  // mode); new Engine() starts the worker on a shared queue itself.
  constructor(workerUrl = 'engine-worker.js', loader = 'ostrel.js') {
    this.listeners = new Set();
    this.running = null;  // the search sent and not yet answered
    this.pending = [];    // commands and searches waiting for it, in order
    this.readyWaiters = [];
    this.transport = typeof workerUrl === 'object' ? workerUrl.transport : null;
    if (this.transport) {
      this.transport.listen((line) => this.receive({ line }));
      return;
    }
    this.queue = new InputQueue();
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => console.error(`engine worker: ${event.message}`);
    this.worker.postMessage({ queue: this.queue.buffer, loader });
  }

  onLine(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  receive(message) {
    if (message.error !== undefined) {
      console.warn(`engine: ${message.error}`);
      return;
    }
    if (message.exit !== undefined) return;
    const line = message.line;
    for (const listener of this.listeners) listener(line);
    if (line === 'readyok') {
      const waiter = this.readyWaiters.shift();
      if (waiter) waiter();
    } else if (line.startsWith('bestmove') && this.running) {
      const search = this.running;
      this.running = null;
      search.resolve(search.cancelled ? null : line.split(' ')[1]);
      this.drain();
    } else if (line.startsWith('info ') && this.running && !this.running.cancelled && this.running.onInfo) {
      this.running.onInfo(line);
    }
  }

  send(line) {
    if (this.transport) this.transport.send(line);
    else this.queue.writeLine(line);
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
      else if (!item.search.cancelled) this.start(item.search);
    }
  }

  start(search) {
    this.running = search;
    this.send(search.position);
    this.send(`go ${search.goArgs}`);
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
    else search.resolve(null);  // still waiting: drain() skips it
  }
}
