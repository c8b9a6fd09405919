// The line channel to the engine in its worker (ostrel-worker.js), in either
// of its two modes, behind one face: send(line), and each line the engine
// prints passed to onLine. Used by the page and by the npm package.
//
// shared:   lines go into a byte queue in shared memory that the engine reads
//           as its standard input, even during a search.
// messages: no shared memory (a page without cross-origin isolation): lines
//           go as messages, and the engine reads the next one only when the
//           last one is done, a search included. So while a search runs this
//           side keeps the commands back until its "bestmove", answers
//           "isready" itself (all it has been sent is in hand), and carries
//           out "stop" by ending the worker: the best move is the first move
//           of the last best line the search reported (its "multipv 1"
//           line when it reports several), as the engine itself would
//           answer, and a fresh worker takes over with the options and the
//           position replayed. A search started before the first line of its
//           first iteration is reported is stopped just after it.
import { InputQueue } from './input-queue.js';

// What the worker says when the engine cannot run at all (its other error
// lines are the engine's own warnings).
const FATAL = /did not start|^Aborted/;

// The moves of the best line in an "info" line, or null: with several
// lines asked for (MultiPV) only "multipv 1" is the best one.
export function bestPvOf(line) {
  const rank = / multipv (\d+)/.exec(line);
  if (rank && rank[1] !== '1') return null;
  const m = / pv (.+)$/.exec(line);
  return m ? m[1].trim().split(/ +/) : null;
}

class SharedTransport {
  constructor(spawn, wasm, loader, onLine, onFail) {
    this.mode = 'shared';
    this.queue = new InputQueue();
    this.worker = spawn();
    this.started = new Promise((resolve, reject) => {
      let up = false;
      const fail = watchFailure(this, reject, onFail, () => up);
      this.worker.onerror = fail;
      this.worker.onmessage = (data) => {
        if (data.started) {
          up = true;
          resolve();
        } else if (data.line !== undefined) onLine(data.line);
        else if (data.exit !== undefined) fail(`the engine ended (exit status ${data.exit})`);
        else if (data.error !== undefined && !up && FATAL.test(data.error)) fail(data.error);
        else if (data.error !== undefined) console.warn(`engine: ${data.error}`);
      };
    });
    this.worker.postMessage({ start: { mode: 'shared', queue: this.queue.buffer, wasm, loader } });
  }

  send(line) {
    this.queue.writeLine(line);
  }

  terminate() {
    this.ended = true;
    this.worker.terminate();
  }
}

class MessageTransport {
  constructor(spawn, wasm, loader, onLine, onFail) {
    this.mode = 'messages';
    this.onFail = onFail;
    this.spawn = spawn;
    this.wasm = wasm;
    this.loader = loader;
    this.onLine = onLine;
    this.searching = false; // a "go" sent and its "bestmove" not yet seen
    this.stopWanted = false;
    this.lastPv = null;
    this.held = []; // lines that wait for the running search
    this.options = new Map(); // the last "setoption" line per option, replayed on a restart
    this.position = null; // the last "position" line, replayed too
    this.boot();
  }

  boot() {
    this.outbox = [];
    this.ready = false;
    const worker = this.spawn();
    this.worker = worker;
    this.started = new Promise((resolve, reject) => {
      const fail = watchFailure(this, reject, this.onFail, () => this.ready, worker);
      worker.onerror = fail;
      worker.onmessage = (data) => {
        if (worker !== this.worker) return; // a worker already ended
        if (data.started) {
          this.ready = true;
          for (const line of this.outbox.splice(0)) worker.postMessage({ line });
          resolve();
        } else if (data.line !== undefined) {
          this.receive(data.line);
        } else if (data.exit !== undefined) {
          fail(`the engine ended (exit status ${data.exit})`);
        } else if (data.error !== undefined && !this.ready && FATAL.test(data.error)) {
          fail(data.error);
        } else if (data.error !== undefined) {
          console.warn(`engine: ${data.error}`);
        }
      };
    });
    worker.postMessage({ start: { mode: 'messages', wasm: this.wasm, loader: this.loader } });
  }

  receive(line) {
    if (this.searching && line.startsWith('info ')) {
      const pv = bestPvOf(line);
      if (pv) this.lastPv = pv;
      this.onLine(line);
      if (pv && this.stopWanted) this.finishStopped();
      return;
    }
    if (this.searching && line.startsWith('bestmove')) {
      this.searching = false;
      this.onLine(line);
      this.release();
      return;
    }
    this.onLine(line);
  }

  send(line) {
    const word = line.trim().split(' ')[0];
    if (this.searching) {
      if (word === 'stop') this.stop();
      else if (word === 'isready') this.onLine('readyok');
      else if (word === 'quit') this.terminate();
      else if (word !== 'ponderhit') this.held.push(line); // nothing can reach the search
      return;
    }
    this.deliver(line, word);
  }

  deliver(line, word) {
    if (word === 'setoption') {
      const name = /name (.+?)(?: value |$)/.exec(line);
      if (name) this.options.set(name[1], line);
    } else if (word === 'position') {
      this.position = line;
    } else if (word === 'go' && !/^go +perft\b/.test(line.trim())) {
      this.searching = true;
      this.stopWanted = false;
      this.lastPv = null;
    } else if (word === 'quit') {
      this.terminate();
      return;
    }
    if (this.ready) this.worker.postMessage({ line });
    else this.outbox.push(line);
  }

  // Commands held back during a search, in order, until one starts another.
  release() {
    while (this.held.length > 0 && !this.searching) {
      const line = this.held.shift();
      this.deliver(line, line.trim().split(' ')[0]);
    }
  }

  stop() {
    if (!this.searching) return;
    if (this.lastPv) this.finishStopped();
    else this.stopWanted = true;
  }

  finishStopped() {
    const pv = this.lastPv;
    this.worker.terminate();
    this.searching = false;
    this.stopWanted = false;
    this.boot();
    // The fresh engine has the options and the position; its table and
    // history start empty.
    for (const line of this.options.values()) this.deliver(line, 'setoption');
    if (this.position) this.deliver(this.position, 'position');
    this.onLine(pv.length > 1 ? `bestmove ${pv[0]} ponder ${pv[1]}` : `bestmove ${pv[0]}`);
    this.release();
  }

  terminate() {
    this.ended = true;
    this.worker.terminate();
    this.searching = false;
    this.held = [];
  }
}

// The end of an engine: a worker that fails to start, dies or exits. Before
// the start it rejects started; after it, onFail hears it, once. A worker
// ended on purpose (a stop in message mode, terminate()) says nothing.
function watchFailure(transport, reject, onFail, isUp, worker = transport.worker) {
  let told = false;
  return (what) => {
    if (told || worker !== transport.worker || transport.ended) return;
    told = true;
    const error = new Error(String(what?.message ?? what));
    if (isUp()) onFail?.(error);
    else reject(error);
  };
}

// Starts the engine's worker. spawn() makes a worker-like object (onmessage
// given the message's data, postMessage, terminate); wasm is the compiled
// ostrel.wasm (a WebAssembly.Module); loader the address of ostrel.js as
// the worker will load it; mode 'shared' or 'messages'. onLine gets every
// line the engine prints; onFail(error) hears an engine that died or ended
// after its start (started rejects when it never starts). spawn()'s object
// may call its onerror(message) when the worker fails. Wait for
// transport.started before timing anything.
export function startTransport({ mode, spawn, wasm, loader, onLine, onFail }) {
  const Kind = mode === 'shared' ? SharedTransport : MessageTransport;
  return new Kind(spawn, wasm, loader, onLine, onFail);
}

// 'shared' where this context may have shared memory, otherwise 'messages'.
export function bestMode() {
  const nodeLike = typeof globalThis.process?.versions?.node === 'string';
  const isolated = nodeLike || globalThis.crossOriginIsolated === true;
  return isolated && typeof SharedArrayBuffer === 'function' ? 'shared' : 'messages';
}
