// The engines the review runs on, one a job: a native engine over pipes
// (--engine PATH) or the package's WebAssembly engine in a worker thread.
// Each is a UCI client (send, onLine) with close() and failed, a promise
// rejected when the engine ends while it is in use.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { fileURLToPath, pathToFileURL } from 'node:url';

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
  const failed = new Promise((resolve, reject) => {
    child.on('error', (e) => reject(new Error(`the engine ${path} did not start: ${e.message}`)));
    child.on('exit', (code, signal) => {
      if (!closing) reject(new Error(`the engine ${path} ended (${signal ?? `status ${code}`})`));
    });
  });
  failed.catch(() => {});
  child.stdin.on('error', () => {}); // a dead engine is reported by failed
  const client = {
    send: (line) => child.stdin.write(`${line}\n`),
    onLine: lines.onLine,
    failed,
    close() {
      closing = true;
      child.stdin.end('quit\n');
    },
  };
  return Promise.race([ready(client), failed]);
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
  let fail;
  const failed = new Promise((resolve, reject) => (fail = reject));
  failed.catch(() => {});
  // The package rejects what waits on an engine that has ended; the review
  // waits on lines, so it hears of the end here.
  const end = engine.end.bind(engine);
  engine.end = (error) => {
    end(error);
    if (!closing) fail(error instanceof Error ? error : new Error(String(error)));
  };
  const client = {
    send: (line) => engine.send(line),
    onLine: (listener) => engine.onLine(listener),
    failed,
    close() {
      closing = true;
      engine.terminate();
    },
  };
  return ready(client);
}
