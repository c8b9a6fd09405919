// Ostrel, the UCI chess engine as WebAssembly, for node and for browsers.
//
//   const engine = await createEngine();
//   engine.onLine((line) => console.log(line));
//   engine.send('uci');
//   const { bestmove, score, pv } = await engine.analyse(fen, { depth: 12 });
//
// The engine runs in a worker (a node worker thread, or a browser's Web
// Worker). With shared memory (node; a cross-origin isolated page) it reads
// its commands as a front end's pipe would, a running search included; without
// it (any other page) it runs in message mode: see transport.js.
import { createScheduler, PRIORITY } from './scheduler.js';
import { bestMode, bestPvOf, startTransport } from './transport.js';
import { parseInfo } from './uci-info.js';

const isNode =
  typeof process === 'object' &&
  typeof process.versions?.node === 'string' &&
  typeof window === 'undefined' &&
  typeof importScripts === 'undefined';
// Hidden from bundlers, which would otherwise try to pack node's own modules.
const nodeImport = (name) => import(/* webpackIgnore: true */ /* @vite-ignore */ name);

async function nodeSetup(base) {
  const [{ Worker }, { readFile }, { fileURLToPath }] = await Promise.all([
    nodeImport('node:worker_threads'),
    nodeImport('node:fs/promises'),
    nodeImport('node:url'),
  ]);
  const file = (name) => fileURLToPath(new URL(name, base));
  const wasm = await WebAssembly.compile(await readFile(file('ostrel.wasm')));
  // The worker is a plain script (the same file a browser loads), run as
  // one: this package's own files are modules.
  const workerSource = await readFile(file('ostrel-worker.js'), 'utf8');
  const spawn = () => {
    const worker = new Worker(workerSource, { eval: true });
    const face = {
      onmessage: null,
      onerror: null,
      postMessage: (m) => worker.postMessage(m),
      terminate: () => worker.terminate(),
    };
    worker.on('message', (data) => face.onmessage?.(data));
    worker.on('error', (e) => face.onerror?.(`engine worker: ${e.message}`));
    return face;
  };
  return { wasm, spawn, loader: file('ostrel.js') };
}

async function browserSetup(base) {
  const url = (name) => new URL(name, base).href;
  let wasm;
  try {
    wasm = await WebAssembly.compileStreaming(fetch(url('ostrel.wasm')));
  } catch {
    // A server that does not call it application/wasm: compile the bytes.
    const response = await fetch(url('ostrel.wasm'));
    if (!response.ok) throw new Error(`ostrel.wasm: HTTP ${response.status}`);
    wasm = await WebAssembly.compile(await response.arrayBuffer());
  }
  const spawn = () => {
    const worker = new Worker(url('ostrel-worker.js'));
    const face = {
      onmessage: null,
      onerror: null,
      postMessage: (m) => worker.postMessage(m),
      terminate: () => worker.terminate(),
    };
    worker.onmessage = (event) => face.onmessage?.(event.data);
    worker.onerror = (event) => face.onerror?.(`engine worker: ${event.message || 'failed'}`);
    return face;
  };
  return { wasm, spawn, loader: url('ostrel.js') };
}

class Engine {
  constructor(setup, mode) {
    this.listeners = new Set();
    this.ended = null; // why the engine is gone, once it is
    let sink = null;
    this.transport = startTransport({
      mode,
      ...setup,
      onLine: (line) => {
        for (const listener of this.listeners) listener(line);
        sink?.(line);
      },
      onFail: (e) => this.end(e),
    });
    this.mode = this.transport.mode;
    // One search at a time, each waiting for the one before; a search that
    // waits when the engine ends is rejected with the reason.
    this.scheduler = createScheduler({ send: (line) => this.transport.send(line), onLine: (fn) => (sink = fn) });
  }

  end(error) {
    this.ended ??= error;
    this.scheduler.fail(error);
  }

  // Calls listener with every line the engine prints; returns a function
  // that removes it.
  onLine(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // One UCI command line. After "quit" the engine is gone: what waits is
  // rejected.
  send(line) {
    if (this.ended) return;
    this.transport.send(line);
    if (line.trim() === 'quit') this.end(new Error('the engine was told to quit'));
  }

  // Searches the position (a FEN, or 'startpos', with optional moves after
  // " moves ") to the given limits and resolves with the engine's answer:
  // { bestmove, ponder, score, pv, depth, nodes, info }. Calls wait for the
  // ones before them; stop() ends the running one early. The promise is
  // rejected when the engine ends first (quit, terminate(), a crash).
  analyse(fen, { depth, nodes, movetime, infinite } = {}) {
    const go = [];
    if (depth !== undefined) go.push('depth', Math.floor(depth));
    if (nodes !== undefined) go.push('nodes', Math.floor(nodes));
    if (movetime !== undefined) go.push('movetime', Math.floor(movetime));
    if (infinite || go.length === 0) go.push('infinite');
    const [board, moves] = String(fen).split(' moves ');
    const where = board.trim() === 'startpos' ? 'position startpos' : `position fen ${board.trim()}`;
    const position = moves ? `${where} moves ${moves.trim()}` : where;
    let last = null;
    let bestLine = null;
    const unlisten = this.onLine((line) => {
      if (line.startsWith('bestmove')) bestLine = line;
    });
    const search = this.scheduler.search({
      priority: PRIORITY.move,
      position,
      go: go.join(' '),
      onInfo: (line) => {
        if (bestPvOf(line)) last = line; // the best of several lines: its multipv 1
      },
    });
    return search.done.finally(unlisten).then((best) => {
      const [, bestmove, , ponder] = (bestLine ?? `bestmove ${best}`).split(' ');
      const info = last ? parseInfo(last) : {};
      return {
        bestmove,
        ponder: ponder ?? null,
        score: info.score ?? null,
        pv: info.pv ?? [bestmove],
        depth: info.depth,
        nodes: info.nodes,
        info: last,
      };
    });
  }

  // Ends the running search; its best move still comes.
  stop() {
    this.send('stop');
  }

  // Ends the engine and its worker at once; a search waiting is rejected.
  terminate() {
    this.transport.terminate();
    this.end(new Error('the engine was terminated'));
  }
}

// Starts an engine. options.mode: 'auto' (the default: shared memory where
// it can be had), 'shared' or 'messages'; options.base: the address of the
// folder that holds ostrel.js, ostrel.wasm and ostrel-worker.js (default:
// beside this file; with a bundler, where you serve them); options.startMs:
// how long the engine may take to start (default 30000) before the promise
// is rejected. A worker that fails to start rejects it too.
export async function createEngine(options = {}) {
  let base = options.base ?? new URL('./', import.meta.url);
  if (typeof base === 'string' && isNode && !/^[a-z]+:/.test(base)) {
    const { pathToFileURL } = await nodeImport('node:url');
    base = pathToFileURL(base.endsWith('/') ? base : `${base}/`);
  } else if (typeof base === 'string') {
    base = new URL(base, globalThis.location?.href);
  }
  const mode = !options.mode || options.mode === 'auto' ? bestMode() : options.mode;
  const setup = isNode ? await nodeSetup(base) : await browserSetup(base);
  const engine = new Engine(setup, mode);
  const startMs = options.startMs ?? 30000;
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`the engine did not start within ${startMs / 1000} s`)), startMs);
  });
  try {
    await Promise.race([engine.transport.started, late]);
  } catch (e) {
    engine.terminate();
    throw e;
  } finally {
    clearTimeout(timer);
  }
  return engine;
}

export { bestMode };
