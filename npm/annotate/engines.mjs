// The engines the review runs on, one a job: a native engine over pipes
// (--engine PATH) or the package's WebAssembly engine in a worker thread.
// Each is a UCI client (send, onLine) with close() and onFail(callback),
// called with the error when the engine ends while it is in use (it returns
// a function that removes the callback: a long run adds one a game).
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { fileURLToPath, pathToFileURL } from 'node:url';

// An engine that failed: the run stops (the games written stay whole).
function engineError(text) {
  return Object.assign(new Error(text), { engine: true });
}

function failures() {
  const set = new Set();
  let error = null;
  return {
    fail(e) {
      error ??= e;
      set.forEach((f) => f(e));
    },
    onFail(callback) {
      if (error) callback(error);
      set.add(callback);
      return () => set.delete(callback);
    },
  };
}

function listeners() {
  const set = new Set();
  return {
    emit: (line) => set.forEach((l) => l(line)),
    onLine(listener) {
      set.add(listener);
      return () => set.delete(listener);
    },
  };
}

// Waits for the engine's readyok after uci and isready.
function ready(client) {
  return new Promise((resolve) => {
    const off = client.onLine((line) => {
      if (line.trim() !== 'readyok') return;
      off();
      resolve(client);
    });
    client.send('uci');
    client.send('isready');
  });
}

export function nativeEngine(path) {
  const child = spawn(path, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = listeners();
  createInterface({ input: child.stdout }).on('line', lines.emit);
  let closing = false;
  const ended = failures();
  child.on('error', (e) => ended.fail(engineError(`the engine ${path} did not start: ${e.message}`)));
  child.on('exit', (code, signal) => {
    if (!closing) ended.fail(engineError(`the engine ${path} ended (${signal ?? `status ${code}`})`));
  });
  child.stdin.on('error', () => {}); // a dead engine is reported by onFail
  const client = {
    send: (line) => child.stdin.write(`${line}\n`),
    onLine: lines.onLine,
    onFail: ended.onFail,
    close() {
      closing = true;
      child.stdin.end('quit\n');
    },
  };
  return new Promise((resolve, reject) => {
    const off = ended.onFail(reject);
    ready(client).then((c) => {
      off();
      resolve(c);
    });
  });
}

// The package's own module: beside this command in the installed package,
// or the web build's package folder in the repository.
function packageModule() {
  const candidates = [
    new URL('./ostrel.mjs', import.meta.url),
    new URL('../../build-web/npm/ostrel/ostrel.mjs', import.meta.url),
  ];
  const here = candidates.find((u) => existsSync(fileURLToPath(new URL('./ostrel.wasm', u))));
  if (!here)
    throw new Error('no WebAssembly engine here: build the package (node npm/build.mjs build-web) or give --engine');
  return pathToFileURL(fileURLToPath(here)).href;
}

export async function wasmEngine() {
  const { createEngine } = await import(packageModule());
  const engine = await createEngine();
  let closing = false;
  const ended = failures();
  // The package rejects what waits on an engine that has ended; the review
  // waits on lines, so it hears of the end here.
  const end = engine.end.bind(engine);
  engine.end = (error) => {
    end(error);
    if (!closing) ended.fail(engineError(`the WebAssembly engine ended: ${error?.message ?? error}`));
  };
  const client = {
    send: (line) => engine.send(line),
    onLine: (listener) => engine.onLine(listener),
    onFail: ended.onFail,
    close() {
      closing = true;
      engine.terminate();
    },
  };
  return ready(client);
}
