// A new version of the site while a page is open, in Debian's chromium: the
// new service worker must wait, the open page keep its worker and its
// version's files (so an engine restarted mid-game loads the loader of the
// wasm it compiled), and the new version take over only once the page has
// closed, with the old cache gone then.
// Usage: node sw-update.mjs <site folder> <chromium> <build folder>
// Prints "ok ..." or "FAIL ..." per check and "sw-update: N passed, M failed".
import { appendFileSync, cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { finishSite } from '../offline.mjs';
import { endChild, startChild } from './children.mjs';
import { check, finish } from './checks.mjs';
import { launchChromium, QUIET } from './page-session.mjs';

const [siteArg, chromium, buildArg] = process.argv.slice(2);
const buildDir = resolve(buildArg);
const site = join(buildDir, 'site-sw-update');
const here = new URL('.', import.meta.url).pathname;

rmSync(site, { recursive: true, force: true });
cpSync(resolve(siteArg), site, { recursive: true, filter: (f) => !/\.(gz|br)$/.test(f) });
// A page of the site with nothing on it but the service worker.
writeFileSync(join(site, 'sw-probe.html'), '<!doctype html><meta charset="utf-8"><title>probe</title>');
const firstCache = finishSite(site, buildDir);
const loaderA = readFileSync(join(site, 'ostrel.js'), 'utf8');

let chrome = null;
let browser = null;
let server = null;

function serve() {
  const child = startChild(process.execPath, [join(here, '..', 'serve.mjs'), '--plain', site, '0']);
  return new Promise((ok, fail) => {
    let text = '';
    const look = (d) => {
      text += d;
      const m = /at (http:\/\/[\d.:]+)\//.exec(text);
      if (m) ok({ origin: m[1], close: () => endChild(child) });
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    setTimeout(() => fail(new Error('serve.mjs did not start')), 10000);
  });
}

// What the page sees: its worker's script, the waiting one, the caches, the
// loader it would fetch now, and how many times its worker changed.
const seen = (page) =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const loader = await (await fetch('ostrel.js')).text();
    return {
      controller: navigator.serviceWorker.controller?.scriptURL ?? null,
      waiting: registration?.waiting?.state ?? null,
      caches: await caches.keys(),
      loaderTail: loader.slice(-60),
      changes: window.controllerChanges ?? 0,
    };
  });

try {
  server = await serve();
  chrome = await launchChromium(chromium, QUIET);
  browser = chrome.browser;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${server.origin}/sw-probe.html`, { waitUntil: 'load' });
  await page.evaluate(async () => {
    await navigator.serviceWorker.register('sw.js');
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
    window.controllerChanges = 0;
    navigator.serviceWorker.addEventListener('controllerchange', () => window.controllerChanges++);
  });
  const before = await seen(page);
  check(
    before.controller !== null && before.caches.join() === firstCache,
    `the first visit: the worker controls the page, one cache (${before.caches})`,
  );

  // The next version: another loader, so another cache name.
  appendFileSync(join(site, 'ostrel.js'), '\n// the next version\n');
  const secondCache = finishSite(site, buildDir);
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing ?? registration.waiting;
    if (worker && worker.state === 'installing')
      await new Promise((r) => worker.addEventListener('statechange', () => worker.state !== 'installing' && r()));
    await new Promise((r) => setTimeout(r, 500)); // a worker that would take over has done so by now
  });
  const during = await seen(page);
  check(during.waiting === 'installed', `the new version's worker waits while the page is open (${during.waiting})`);
  check(during.changes === 0, `the open page keeps its worker (${during.changes} changes)`);
  check(during.loaderTail === loaderA.slice(-60), "the open page still gets its own version's loader");
  check(
    during.caches.includes(firstCache) && during.caches.includes(secondCache),
    `both versions' caches are kept while the old one is in use (${during.caches})`,
  );

  await page.close();
  const next = await context.newPage();
  await next.goto(`${server.origin}/sw-probe.html`, { waitUntil: 'load' });
  await next
    .waitForFunction((cache) => caches.keys().then((k) => k.join() === cache), { timeout: 15000 }, secondCache)
    .catch(() => {});
  const after = await seen(next);
  check(after.loaderTail.includes('the next version'), 'once the page has closed, the next visit gets the new loader');
  check(after.caches.join() === secondCache, `and only the new version's cache is left (${after.caches})`);
  await context.close();
} catch (e) {
  check(false, `the service worker update test stopped: ${e.message}`);
} finally {
  await chrome?.close();
  server?.close();
}

finish('sw-update');
