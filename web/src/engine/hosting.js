// How the page gets its engine on whatever server it is on.
//
// The engine reads "stop" during a search from shared memory, which a
// browser gives only to a cross-origin isolated page: one served with
// Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
// require-corp. Most static hosts cannot send those headers, so the site's
// own service worker (sw.js) serves the site's files with them: on the first
// visit the page registers it, waits until it is in control and reloads
// once. Where that cannot be had (no service worker: a private window, a
// browser that forbids them; the reload did not help) the engine runs in
// message mode (see transport.js). The service worker also keeps the site
// for use offline.
//
// The page calls, before it makes its engine:
//   const hosting = await startHosting({ onStatus: (text) => show(text) });
//   const engine = new Engine({ transport: openEngine(hosting.mode) });
//   show(hosting.note);             // which mode, in a sentence
// and its head names the manifest and the icon that web/offline.mjs writes:
//   <link rel="manifest" href="manifest.webmanifest">
//   <link rel="icon" href="icon.svg"> <meta name="theme-color" content="#3c6e47">
import { startTransport } from './transport.js';

const RELOAD_KEY = 'ostrel-isolation-reload';
const CONTROL_WAIT_MS = 5000;
const RELOAD_WAIT_MS = 3000;

// 'shared' when this page may have shared memory now, otherwise 'messages'.
export function detectMode() {
  return globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function' ? 'shared' : 'messages';
}

// Registers the site's service worker; resolves with the registration, or
// with null and the reason when this page cannot have one.
export async function registerServiceWorker(url = 'sw.js') {
  if (location.protocol === 'file:') return { registration: null, why: 'the page was opened from a file' };
  if (!('serviceWorker' in navigator) || !isSecureContext)
    return { registration: null, why: 'this browser gives the page no service worker' };
  try {
    return { registration: await navigator.serviceWorker.register(url), why: null };
  } catch (e) {
    console.info(`the service worker could not start: ${e.message}`);
    return { registration: null, why: 'the service worker could not start' };
  }
}

// Resolves true once a service worker controls this page, false after ms.
function whenControlled(ms) {
  if (navigator.serviceWorker.controller) return Promise.resolve(true);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), ms);
    navigator.serviceWorker.addEventListener(
      'controllerchange',
      () => {
        clearTimeout(timer);
        resolve(true);
      },
      { once: true },
    );
  });
}

function sessionFlag(value) {
  try {
    if (value === undefined) return sessionStorage.getItem(RELOAD_KEY) !== null;
    if (value) sessionStorage.setItem(RELOAD_KEY, '1');
    else sessionStorage.removeItem(RELOAD_KEY);
  } catch {
    return true; // no session storage: never risk a reload loop
  }
  return value;
}

const NOTES = {
  shared: 'Full speed: the engine reads your commands during its search (shared memory).',
  messages: (why) =>
    `Message mode: this page has no shared memory (${why}), so each search runs to its ` +
    'own limits and Stop ends it by restarting the engine (its hash table starts empty).',
};

// Settles the mode for this page: { mode, note, why, registration }. On the
// first visit the page reloads itself meanwhile (once a session), so that the
// service worker can make it isolated.
export async function startHosting({ swUrl = 'sw.js', onStatus = () => {} } = {}) {
  const { registration, why } = await registerServiceWorker(swUrl);
  let reason = why;
  if (detectMode() === 'shared') {
    sessionFlag(false);
    return { mode: 'shared', note: NOTES.shared, why: null, registration };
  }
  if (registration && !sessionFlag()) {
    onStatus('preparing the engine: one reload to turn on shared memory…');
    // A worker already active but not in control (a reload that passed it
    // by) takes control at the next ordinary load.
    if (registration.active || (await whenControlled(CONTROL_WAIT_MS))) {
      sessionFlag(true);
      location.reload();
      // Should the reload not come (a browser that holds it back), the
      // page goes on in message mode rather than wait with a blank board.
      await new Promise((resolve) => setTimeout(resolve, RELOAD_WAIT_MS));
      reason = 'the reload that would turn on shared memory did not happen';
    } else {
      reason = 'the service worker did not take control in time';
    }
  } else if (registration) {
    reason = 'the service worker is running, but the browser still gives no shared memory';
  }
  return { mode: 'messages', note: NOTES.messages(reason), why: reason, registration };
}

// The engine's line channel for the page in the given mode: send(line),
// listen(fn) for its lines, started (a promise, rejected when the engine
// does not start within startMs), onFail(fn) for an engine that ends after
// its start, terminate(). The files are the site's own: ostrel-worker.js,
// ostrel.js and ostrel.wasm beside the page.
export function openEngine(mode, base = new URL('./', location.href), { startMs = 30000 } = {}) {
  const url = (name) => new URL(name, base).href;
  let sink = null;
  let failSink = null;
  const early = [];
  const wasm = WebAssembly.compileStreaming(fetch(url('ostrel.wasm'))).catch(() =>
    fetch(url('ostrel.wasm'))
      .then((r) => {
        if (!r.ok) throw new Error(`ostrel.wasm could not be loaded (HTTP ${r.status})`);
        return r.arrayBuffer();
      })
      .then((b) => WebAssembly.compile(b)),
  );
  const spawn = () => {
    const worker = new Worker(url('ostrel-worker.js'));
    const face = {
      onmessage: null,
      onerror: null,
      postMessage: (m) => worker.postMessage(m),
      terminate: () => worker.terminate(),
    };
    worker.onmessage = (event) => face.onmessage?.(event.data);
    worker.onerror = (event) => {
      console.error(`engine worker: ${event.message}`);
      face.onerror?.(event.message || 'the engine worker failed');
    };
    return face;
  };
  const onLine = (line) => (sink ? sink(line) : early.push(line));
  const pending = [];
  let transport = null;
  const onFail = (error) => failSink?.(error);
  const started = wasm.then((module) => {
    transport = startTransport({ mode, spawn, wasm: module, loader: url('ostrel.js'), onLine, onFail });
    for (const line of pending.splice(0)) transport.send(line);
    return transport.started;
  });
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`it did not start within ${startMs / 1000} s`)), startMs);
  });
  const settled = Promise.race([started, late]).finally(() => clearTimeout(timer));
  settled.catch(() => transport?.terminate());
  return {
    mode,
    started: settled,
    send: (line) => (transport ? transport.send(line) : pending.push(line)),
    listen(fn) {
      sink = fn;
      for (const line of early.splice(0)) fn(line);
    },
    onFail: (fn) => (failSink = fn),
    terminate: () => transport?.terminate(),
  };
}
