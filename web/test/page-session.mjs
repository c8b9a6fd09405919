// What the page's chromium checks share: the site served under children.mjs
// (so that a browser that cannot start leaves nothing running), a headless
// chromium, and the few page steps each of them takes.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { check, finish } from './checks.mjs';
import { endChild, startChild } from './children.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// serveSite(site) -> { origin, close }: serve.mjs on a free port.
export function serveSite(site) {
  const child = startChild(process.execPath, [join(here, '..', 'serve.mjs'), site, '0']);
  return new Promise((ok, fail) => {
    let said = '';
    // Only a server that never says where it listens is given up on; once
    // it has, it runs until the check closes it (the page's offline cache
    // would otherwise hide its end until a fresh browser context asks).
    const givingUp = setTimeout(() => {
      endChild(child);
      fail(new Error('the server did not start'));
    }, 10000);
    child.stdout.on('data', (d) => {
      said += d;
      const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(said);
      if (!m) return;
      clearTimeout(givingUp);
      ok({ origin: m[1], close: () => endChild(child) });
    });
  });
}

// What keeps chromium from going to the network on its own (updates, sync):
// for the checks that count requests, caches and service workers.
export const QUIET = ['--disable-background-networking', '--disable-component-update', '--disable-sync'];

// The arguments a page check takes, <site> <chromium> [<screenshot folder>],
// and the site served: { chromium, shots (null when none), site, server }.
export async function servedArgs() {
  const [siteArg, chromium, shotsArg] = process.argv.slice(2);
  const site = resolve(siteArg);
  return { chromium, shots: shotsArg ? resolve(shotsArg) : null, site, server: await serveSite(site) };
}

// launchChromium(path, flags) -> { browser, close }: a fresh profile, removed
// again; flags are the check's own beside the usual ones.
export async function launchChromium(chromium, flags = []) {
  const profile = mkdtempSync(join(tmpdir(), 'ostrel-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', ...flags, `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const removeProfile = () => rmSync(profile, { recursive: true, force: true });
  try {
    const browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args,
      protocolTimeout: 60000,
      pipe: true,
    });
    return {
      browser,
      close: () =>
        browser
          .close()
          .catch(() => {})
          .then(removeProfile),
    };
  } catch (e) {
    removeProfile();
    throw e;
  }
}

// One wait is one call into the page, which the connection abandons after
// its protocol timeout (a minute): a longer wait is made of shorter ones.
const WAIT_SLICE_MS = 30000;
export const waitFor = async (page, fn, arg = null, ms = 8000) => {
  const deadline = Date.now() + ms;
  for (;;) {
    const slice = Math.max(1, Math.min(deadline - Date.now(), WAIT_SLICE_MS));
    try {
      await page.waitForFunction(fn, { timeout: slice, polling: 50 }, arg);
      return true;
    } catch (e) {
      if (e.name !== 'TimeoutError' || Date.now() >= deadline) return false;
    }
  }
};
export const engineReady = (page, ms = 30000) =>
  waitFor(page, () => document.getElementById('engine-state').textContent === 'engine ready', null, ms);
export const text = (page, sel) => page.$eval(sel, (e) => e.textContent.trim());
export const arrows = (page) => page.$$eval('svg.cg-shapes line', (l) => l.length);

// A game from a FEN starts once the engine has set the position up: until
// its FEN is in the PGN box, "Your move." is still the last game's, and a
// click or a typed move goes there.
export const fenGameStarted = (page, fen, ms = 15000) =>
  waitFor(page, (f) => document.getElementById('pgn').value.includes(`[FEN "${f}"]`), fen, ms);

export async function importPgn(page, pgn) {
  if (await page.$eval('#panel-analyse', (p) => p.hidden)) await page.click('#mode-analyse');
  await page.$eval('#pgn-in', (t, v) => (t.value = v), pgn);
  await page.$eval('#import-pgn', (b) => b.click());
  return waitFor(page, () => document.getElementById('pgn-message').textContent.startsWith('Imported'));
}

// The centre of a square on a board (#board, or #editor-board), as it is turned.
export const squareAt = (page, sq, board = 'board') =>
  page.evaluate(
    (id, s) => {
      const el = document.getElementById(id);
      const r = el.querySelector('cg-board').getBoundingClientRect();
      const black = el.classList.contains('orientation-black');
      const file = s.charCodeAt(0) - 97,
        rank = Number(s[1]) - 1;
      const fx = black ? 7 - file : file,
        fy = black ? rank : 7 - rank;
      return { x: r.left + ((fx + 0.5) * r.width) / 8, y: r.top + ((fy + 0.5) * r.height) / 8 };
    },
    board,
    sq,
  );
export async function clickSquare(page, sq, board = 'board', button = 'left') {
  const { x, y } = await squareAt(page, sq, board);
  await page.mouse.click(x, y, { button });
}

// The main line as the move list shows it: how many moves, and their SAN
// without the thinking time beside each or the review's marks.
export const moveCount = (page) => page.$$eval('#moves .move[data-node]', (l) => l.length);
export const sans = (page) =>
  page.$$eval('#moves .move[data-node]', (l) =>
    l.map((m) =>
      [...m.childNodes]
        .filter((n) => !n.classList?.contains('think'))
        .map((n) => n.textContent)
        .join('')
        .replace(/[?!]+$/, '')
        .trim(),
    ),
  );

// A page at 1280x800 on the site, the engine started in it (a check);
// prepare(page) runs before the page loads.
export async function openPage(chrome, origin, prepare = () => {}) {
  const page = await chrome.browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await prepare(page);
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  check(await engineReady(page), 'the engine starts');
  return page;
}

// A check on the page from start to end: body(chrome) with a fresh chromium;
// a throw is one failed check ("<what> stopped: ..."); chromium and the
// server end whatever happened; then the summary line and the exit status.
export async function pageCheck(name, what, { chromium, server }, body) {
  let chrome;
  try {
    chrome = await launchChromium(chromium);
    await body(chrome);
  } catch (e) {
    check(false, `${what} stopped: ${e.message}`);
  } finally {
    await chrome?.close();
    server.close();
  }
  finish(name);
}

// The screens a check's screenshots are taken at: a desktop, a phone
// upright and on its side. shoot(width, height) runs at each, and the page
// is back at 1280x800 after.
export async function atEachSize(page, shoot) {
  for (const [width, height] of [
    [1280, 800],
    [390, 844],
    [844, 390],
  ]) {
    await page.setViewport({ width, height });
    await shoot(width, height);
  }
  await page.setViewport({ width: 1280, height: 800 });
}
