// What the page's chromium checks share: the site served under children.mjs
// (so that a browser that cannot start leaves nothing running), a headless
// chromium, and the few page steps each of them takes.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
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

// launchChromium(path) -> { browser, close }: a fresh profile, removed again.
export async function launchChromium(chromium) {
  const profile = mkdtempSync(join(tmpdir(), 'ostrel-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`];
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

export const waitFor = async (page, fn, arg = null, ms = 8000) => {
  try {
    await page.waitForFunction(fn, { timeout: ms, polling: 50 }, arg);
    return true;
  } catch {
    return false;
  }
};
export const text = (page, sel) => page.$eval(sel, (e) => e.textContent.trim());
export const arrows = (page) => page.$$eval('svg.cg-shapes line', (l) => l.length);

export async function importPgn(page, pgn) {
  if (await page.$eval('#panel-analyse', (p) => p.hidden)) await page.click('#mode-analyse');
  await page.$eval('#pgn-in', (t, v) => (t.value = v), pgn);
  await page.click('#import-pgn');
  return waitFor(page, () => document.getElementById('pgn-message').textContent.startsWith('Imported'));
}
