// The hosting cases in a real browser (Debian's chromium, headless, driven
// by puppeteer-core), on a copy of the site with a stand-in page
// (hosting/page.js) that starts the engine as the page does:
//   1. isolated: serve.mjs with the two headers: shared memory at once;
//   2. no headers, with the service worker (a tiny server of this test's own
//      that sends no special headers, as static hosts do): one reload, then
//      shared memory; then with the network off it loads and searches from
//      the cache; the bytes of the first visit are counted;
//   3. no headers and no service worker (the same server refuses sw.js):
//      message mode; searches, isready during a search, and "stop" (its
//      cost: the time to the best move and until the engine searches again);
//   4. python3 -m http.server, where there is python3: as case 2.
// Also: serve.mjs sends the brotli and gzip copies with their encodings.
// Usage: node hosting.mjs <site folder> <chromium> <build folder>
// Prints "ok ..." or "FAIL ..." per check and "hosting: N passed, M failed".
import { spawnSync } from 'node:child_process';
import { cpSync, readFileSync, rmSync } from 'node:fs';
import { get } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { build } from 'esbuild';
import { finishSite } from '../offline.mjs';
import { startStaticServer } from '../static-server.mjs';
import { answers, endChild, freePort, startChild } from './children.mjs';
import { check, finish } from './checks.mjs';
import { launchChromium, QUIET } from './page-session.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [siteArg, chromium, buildArg] = process.argv.slice(2);
const buildDir = resolve(buildArg);
const site = join(buildDir, 'site-hosting');

// --- The test site: the page's files and the stand-in page -------------------------
rmSync(site, { recursive: true, force: true });
cpSync(resolve(siteArg), site, { recursive: true, filter: (f) => !/\.(gz|br)$/.test(f) });
cpSync(join(here, 'hosting', 'page.html'), join(site, 'hosting-test.html'));
await build({
  entryPoints: [join(here, 'hosting', 'page.js')],
  bundle: true,
  format: 'esm',
  target: 'es2022',
  outfile: join(site, 'hosting-test.js'),
  logLevel: 'warning',
});
finishSite(site, buildDir);

// --- Servers ---------------------------------------------------------------------
// A plain static server: no isolation headers, the compressed copy when the
// browser takes it, and a count of the bytes it sends. refuseWorker: sw.js
// is not there (a host where the page can have no service worker).
function plainServer({ refuseWorker }) {
  return startStaticServer({
    root: site,
    isolated: false,
    cache: null,
    refuse: (path) => refuseWorker && path.endsWith('/sw.js'),
  });
}

// serve.mjs, which says where it listens.
function childServer(command, args, pattern) {
  const child = startChild(command, args);
  return new Promise((ok, fail) => {
    let text = '';
    const look = (d) => {
      text += d;
      const m = pattern.exec(text);
      if (m) ok({ origin: m[1], close: () => endChild(child) });
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', () => fail(new Error(`${command} ended before it listened`)));
    setTimeout(() => fail(new Error(`${command} did not start`)), 10000);
  });
}

// python3 -m http.server says where it listens only when its output is a
// terminal or unbuffered: it is given a free port, and the port is asked
// until it answers.
async function pythonServer() {
  const port = await freePort();
  const child = startChild('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site]);
  const origin = `http://127.0.0.1:${port}`;
  const close = () => endChild(child);
  const exited = new Promise((r) => child.on('exit', () => r(false)));
  if (!(await Promise.race([answers(`${origin}/`, 15000), exited]))) {
    close();
    throw new Error(`python3 -m http.server did not answer on port ${port} within 15 s`);
  }
  return { origin, close };
}

// --- The browser -------------------------------------------------------------------
let chrome = null;
let browser = null;
const servers = []; // each case's server, closed at the case's end and again on any way out
const started = (server) => {
  servers.push(server);
  return server;
};

// Opens the stand-in page in a fresh profile-like context and waits for its engine.
async function open(origin) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(`${origin}/hosting-test.html`, { waitUntil: 'load' });
  const ready = await page
    .waitForFunction(() => window.ostrelTest?.ready === true, { timeout: 30000 })
    .then(
      () => true,
      () => false,
    );
  return { context, page, errors, ready };
}

const state = (page) =>
  page.evaluate(() => ({
    mode: window.ostrelTest?.mode,
    note: window.ostrelTest?.note,
    isolated: self.crossOriginIsolated,
    loads: Number(sessionStorage.getItem('loads')),
    status: document.getElementById('status').textContent,
    controlled: navigator.serviceWorker?.controller !== null && navigator.serviceWorker?.controller !== undefined,
  }));

// A depth search's best move and the time it took.
const searchDepth = (page, depth) =>
  page.evaluate(async (d) => {
    const t = performance.now();
    const s = window.ostrelTest.engine.search('position startpos', `depth ${d}`);
    return { best: await s.done, ms: performance.now() - t };
  }, depth);

// An infinite search: isready during it, then stop; whether each was
// answered (an infinite search never ends of itself, so an answer at all is
// the engine reading its input while it searches; 10 s is only the wait's
// end), the times in ms, and the next search (to depth 1).
const stopCost = (page) =>
  page.evaluate(async () => {
    const engine = window.ostrelTest.engine;
    const within = (promise) =>
      Promise.race([promise.then(() => true), new Promise((r) => setTimeout(() => r(false), 10000))]);
    const s = engine.search('position startpos moves e2e4', 'infinite');
    let best = null;
    s.done.then((b) => (best = b));
    await new Promise((r) => setTimeout(r, 800));
    let t = performance.now();
    const ready = (await within(engine.ready())) && best === null;
    const readyMs = performance.now() - t;
    t = performance.now();
    engine.stop(s);
    const stopped = await within(s.done);
    const bestMs = performance.now() - t;
    const next = await engine.search('position startpos moves e2e4', 'depth 1').done;
    return { ready, stopped, readyMs, best: await s.done, bestMs, againMs: performance.now() - t, next };
  });

let reference = null;
try {
  chrome = await launchChromium(chromium, QUIET);
  browser = chrome.browser;
  // 1. Isolated.
  {
    const server = started(
      await childServer(process.execPath, [join(here, '..', 'serve.mjs'), site, '0'], /at (http:\/\/[\d.:]+)\//),
    );
    const { context, page, errors, ready } = await open(server.origin);
    const s = await state(page);
    check(
      ready && s.mode === 'shared' && s.isolated && s.loads === 1,
      `isolated server: shared memory at the first load (mode ${s.mode}, loads ${s.loads})`,
    );
    reference = await searchDepth(page, 8);
    check(
      /^[a-h][1-8][a-h][1-8]/.test(reference.best ?? ''),
      `isolated: go depth 8 gives ${reference.best} in ${Math.round(reference.ms)} ms`,
    );
    const c = await stopCost(page);
    check(
      c.ready && c.stopped && c.next,
      `isolated: isready during a search ${Math.round(c.readyMs)} ms, stop ${Math.round(c.bestMs)} ms (${c.best})`,
    );
    check(errors.length === 0, `isolated: no errors (${errors.join('; ')})`);
    await context.close();
    server.close();
  }

  // 2. No headers, with the service worker; then offline.
  {
    const server = started(await plainServer({ refuseWorker: false }));
    const { context, page, errors, ready } = await open(server.origin);
    const s = await state(page);
    const firstVisit = server.counter.bytes;
    check(
      ready && s.mode === 'shared' && s.isolated && s.loads === 2 && s.controlled,
      `no headers + service worker: one reload, then shared memory (mode ${s.mode}, loads ${s.loads})`,
    );
    const r = await searchDepth(page, 8);
    check(r.best === reference.best, `no headers + service worker: go depth 8 gives ${r.best}, as isolated`);
    const caches = await page.evaluate(() => caches.keys());
    const version = readFileSync(join(buildDir, 'ostrel-version.txt'), 'utf8').trim();
    check(
      caches.length === 1 && caches[0].startsWith(`ostrel-${version}-`),
      `the cache is named after the version: ${caches}`,
    );
    console.log(`      first visit: ${server.counter.requests} requests, ${firstVisit} bytes (brotli)`);
    const before = server.counter.bytes;
    // As the user's reload does (the debugging protocol's own reload passes
    // the service worker by).
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(() => location.reload())]);
    const again = await page
      .waitForFunction(() => window.ostrelTest?.ready === true, { timeout: 30000 })
      .then(
        () => true,
        () => false,
      );
    const s2 = await state(page);
    check(
      again && s2.mode === 'shared',
      `no headers + service worker: a second visit is isolated at once (${JSON.stringify(s2)})`,
    );
    console.log(`      second visit: ${server.counter.bytes - before} bytes from the server`);
    // A reload that passes the service worker by (as the debugging
    // protocol's own does): whatever the browser makes of it, the page ends
    // with a working engine and says in which mode.
    await page.reload({ waitUntil: 'load' });
    const bypassed = await page
      .waitForFunction(() => window.ostrelTest?.ready === true, { timeout: 30000 })
      .then(
        () => true,
        () => false,
      );
    const s3 = await state(page);
    check(
      bypassed && s3.status === s3.note && s3.note.length > 0,
      `a reload past the service worker: the engine answers, in ${s3.mode} mode, and the page says so`,
    );
    await page.setOfflineMode(true);
    server.close();
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(() => location.reload())]);
    const offline = await page
      .waitForFunction(() => window.ostrelTest?.ready === true, { timeout: 30000 })
      .then(
        () => true,
        () => false,
      );
    const r2 = offline ? await searchDepth(page, 6) : { best: null };
    check(
      offline && /^[a-h][1-8]/.test(r2.best ?? ''),
      `offline: the page loads from the cache and searches (${r2.best})`,
    );
    check(errors.length === 0, `no headers + service worker: no errors (${errors.join('; ')})`);
    await context.close();
  }

  // 3. No headers, no service worker: message mode.
  {
    const server = started(await plainServer({ refuseWorker: true }));
    const { context, page, errors, ready } = await open(server.origin);
    const s = await state(page);
    check(
      ready && s.mode === 'messages' && !s.isolated && s.loads === 1 && /^Message mode/.test(s.status),
      `no service worker: message mode, and the page says so ("${s.status.slice(0, 60)}...")`,
    );
    const r = await searchDepth(page, 8);
    check(r.best === reference.best, `message mode: go depth 8 gives ${r.best} in ${Math.round(r.ms)} ms, as isolated`);
    const c = await stopCost(page);
    check(
      c.ready && c.stopped && /^[a-h][1-8]/.test(c.next ?? ''),
      `message mode: isready during a search ${Math.round(c.readyMs)} ms, stop ${Math.round(c.bestMs)} ms (${c.best}), ` +
        `searching again after ${Math.round(c.againMs)} ms`,
    );
    // The refused sw.js is the one error this host is made to give.
    const others = errors.filter((e) => !/sw\.js|fetching the script/.test(e));
    check(others.length === 0, `message mode: no errors beside the refused sw.js (${others.join('; ')})`);
    await context.close();
    server.close();
  }

  // 4. python3 -m http.server.
  if (spawnSync('python3', ['--version']).status === 0) {
    const server = started(await pythonServer());
    const { context, page, ready } = await open(server.origin);
    const s = await state(page);
    check(
      ready && s.mode === 'shared' && s.loads === 2,
      `python3 -m http.server: one reload, then shared memory (mode ${s.mode}, loads ${s.loads})`,
    );
    await context.close();
    server.close();
  }
} catch (e) {
  check(false, `the hosting test stopped: ${e.message}`);
} finally {
  await chrome?.close();
  for (const server of servers) server.close();
}

// --- serve.mjs and the compressed copies ------------------------------------------
try {
  const server = await childServer(
    process.execPath,
    [join(here, '..', 'serve.mjs'), site, '0'],
    /at (http:\/\/[\d.:]+)\//,
  );
  const fetchRaw = (path, encoding) =>
    new Promise((ok) =>
      get(`${server.origin}${path}`, { headers: { 'Accept-Encoding': encoding } }, (res) => {
        const parts = [];
        res.on('data', (d) => parts.push(d));
        res.on('end', () => ok({ headers: res.headers, body: Buffer.concat(parts) }));
      }),
    );
  const wasm = readFileSync(join(site, 'ostrel.wasm'));
  const cases = [
    ['br, gzip', 'br', brotliDecompressSync],
    ['gzip', 'gzip', gunzipSync],
    ['identity', undefined, (b) => b],
  ];
  for (const [accept, encoding, decode] of cases) {
    const r = await fetchRaw('/ostrel.wasm', accept);
    check(
      r.headers['content-encoding'] === encoding && decode(r.body).equals(wasm),
      `serve.mjs, Accept-Encoding "${accept}": ostrel.wasm as ${encoding ?? 'is'} (${r.body.length} bytes)`,
    );
  }
  server.close();
} catch (e) {
  check(false, `the serve.mjs test stopped: ${e.message}`);
}

finish('hosting');
