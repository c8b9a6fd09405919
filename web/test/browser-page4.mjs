// The page in chromium, as a player uses what the web boards offer: several
// engine lines and the threat, a link that holds the position or the game,
// the engine's tuning under Advanced.
// node web/test/browser-page4.mjs <site> <chromium>
// Prints "ok ..." or "FAIL ..." per check and "page4: N passed, M failed".
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import puppeteer from 'puppeteer-core';
import { check, summary, tally } from './checks.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [siteArg, chromium] = process.argv.slice(2);
const site = resolve(siteArg);
const server = spawn(process.execPath, [join(here, '..', 'serve.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolveOrigin, reject) => {
  server.stdout.on('data', (d) => {
    const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(d));
    if (m) resolveOrigin(m[1]);
  });
  setTimeout(() => reject(new Error('the server did not start')), 10000);
});


const waitFor = async (page, fn, arg = null, ms = 8000) => {
  try {
    await page.waitForFunction(fn, { timeout: ms, polling: 50 }, arg);
    return true;
  } catch {
    return false;
  }
};
const text = (page, sel) => page.$eval(sel, (e) => e.textContent.trim());
const arrows = (page) => page.$$eval('svg.cg-shapes line', (l) => l.length);

async function importPgn(page, pgn) {
  if ((await page.$eval('#panel-analyse', (p) => p.hidden))) await page.click('#mode-analyse');
  await page.$eval('#pgn-in', (t, v) => (t.value = v), pgn);
  await page.click('#import-pgn');
  return waitFor(page, () => document.getElementById('pgn-message').textContent.startsWith('Imported'));
}


const lines = (page) => page.$$eval('#an-lines .line', (l) => l.map((e) => e.textContent.trim()));
const arrowLooks = (page) => page.$$eval('svg.cg-shapes line', (l) => l.map((e) => `${e.getAttribute('stroke')} ${e.getAttribute('opacity')}`));
const sanOf = (line) => line.split(/\s+/).slice(1).filter((w) => !/^\d+(\.|…)$/.test(w));
const fenShown = (page) => page.$eval('#fen-input', (i) => i.value);

const profile = mkdtempSync(join(tmpdir(), 'ostrel-chromium-'));
const args = ['--headless', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, protocolTimeout: 60000 });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  check(await waitFor(page, () => document.getElementById('engine-state').textContent === 'engine ready', null, 30000),
    'the engine starts');

  // --- Several lines ---------------------------------------------------------------
  await importPgn(page, '1. e4 e5 2. Nf3 *');
  await page.select('#an-lines-count', '3');
  const three = await waitFor(page, () => document.querySelectorAll('#an-lines .line').length === 3 &&
    Number(document.getElementById('an-depth').textContent) >= 6, null, 15000);
  const shown = await lines(page);
  const firsts = shown.map((l) => sanOf(l)[0]);
  check(three && new Set(firsts).size === 3, `three lines, three different first moves (${shown.join(' / ')})`);
  const fen = await fenShown(page);
  check(firsts.every((m) => { try { return new Chess(fen).move(m); } catch { return false; } }),
    'each line starts with a legal move for Black');
  const scores = shown.map((l) => Number(l.split(/\s+/)[0].replace('M', '99')));
  check(scores.every((v, i) => i === 0 || v >= scores[i - 1]), `best first from Black's side: White's scores rise (${scores.join(' ')})`);
  const looks = await arrowLooks(page);
  check(looks.length === 3 && new Set(looks).size === 3, `three arrows, each shaded by its rank (${looks.join(', ')})`);
  // A click on the second move of the second line plays that line up to it.
  const movesBefore = await text(page, '#moves');
  // The line is read as it is clicked: a deeper iteration may have changed it since.
  const second = sanOf(await page.$$eval('#an-lines .line', (l) => {
    l[1].querySelectorAll('.line-move')[1].click();
    return l[1].textContent.trim();
  }));
  await waitFor(page, (f) => document.getElementById('fen-input').value !== f, fen);
  const after = new Chess(fen);
  after.move(second[0]);
  after.move(second[1]);
  check(await fenShown(page) === after.fen(), `a click on "${second[1]}" in line 2 plays ${second[0]} ${second[1]}`);
  check((await text(page, '#moves')).includes(second[1]) && (await text(page, '#moves')) !== movesBefore, 'the moves go into the move list');
  await page.select('#an-lines-count', '1');
  await waitFor(page, () => document.querySelectorAll('#an-lines .line').length === 1, null, 10000);
  check((await lines(page)).length === 1 && (await arrowLooks(page)).length === 1, 'back to one line: one line, one arrow');

  // --- The threat -------------------------------------------------------------------
  // Black's queen is attacked by nothing, but White threatens Qxf7 mate.
  await page.$eval('#fen-input', (i) => (i.value = 'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3'));
  await page.click('#set-fen');
  await waitFor(page, () => document.getElementById('fen-message').textContent.startsWith('Set up'));
  await page.click('#threat');
  const threat = await waitFor(page, () => document.getElementById('an-lines').classList.contains('threat') &&
    document.querySelectorAll('#an-lines .line').length === 1 && Number(document.getElementById('an-depth').textContent) >= 3, null, 15000);
  const threatLine = (await lines(page))[0] ?? '';
  check(threat && sanOf(threatLine)[0] === 'Qxf7#', `the threat in the Scholar's mate: ${threatLine}`);
  check((await text(page, '#an-pv')).startsWith('Threat: White'), `it is said to be White's (${await text(page, '#an-pv')})`);
  check((await page.$$eval('#an-lines .line-move', (b) => b.length)) === 0, 'the threat line is not played by a click');
  check((await arrowLooks(page)).length === 1 && (await arrowLooks(page))[0].startsWith('#882020'), 'its arrow is red');
  await page.$eval('#fen-input', (i) => (i.value = '4k3/8/8/8/8/8/8/4R1K1 b - - 0 1'));
  await page.click('#set-fen');
  await waitFor(page, () => document.getElementById('an-pv').textContent.includes('in check'));
  check((await text(page, '#an-pv')).includes('in check') && (await arrowLooks(page)).length === 0, 'in check: no threat is searched');
  await page.click('#threat');
  check(await waitFor(page, () => document.querySelectorAll('#an-lines .line').length === 1 &&
    !document.getElementById('an-lines').classList.contains('threat')), 'the threat off: the lines of the side to move again');
  // --- A link that holds the position or the game ---------------------------------
  await importPgn(page, '[White "Ann"]\n[Black "Bo"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *');
  await page.click('#nav-prev');
  await page.click('#nav-prev');
  const atPly3 = await fenShown(page);
  check(/^#pgn=.*&ply=3$/.test(await page.evaluate(() => location.hash)), `the address follows the move shown (…${(await page.evaluate(() => location.hash)).slice(-40)})`);
  // Headless chromium has no clipboard of its own: what the page writes is kept.
  await page.evaluate(() => {
    navigator.clipboard.writeText = async (t) => (window.copied = t);
  });
  await page.click('#copy-link');
  await waitFor(page, () => document.getElementById('status').textContent.includes('link'));
  const link = await page.evaluate(() => window.copied ?? '');
  check(link === (await page.evaluate(() => location.href)) && link.startsWith(`${origin}/#pgn=`) && (await text(page, '#status')).includes('clipboard'),
    `Copy link puts the address on the clipboard (${link.slice(0, 60)}…; ${await text(page, '#status')})`);
  // Another player, another browser: the link opens the game at that move.
  const other = await browser.createBrowserContext();
  const friend = await other.newPage();
  await friend.setViewport({ width: 1280, height: 800 });
  await friend.goto(link, { waitUntil: 'load' });
  const opened = await waitFor(friend, (f) => document.getElementById('fen-input').value === f, atPly3, 30000);
  check(opened && !(await friend.$eval('#panel-analyse', (p) => p.hidden)), 'the link opens in Analyse at the move shown');
  check((await text(friend, '#moves')).includes('Bb5') && (await text(friend, '.player-row .name, #player-top .name')).length > 0 &&
    (await friend.$eval('#pgn', (t) => t.value)).includes('[White "Ann"]'), 'with the whole game and its players');
  await friend.reload({ waitUntil: 'load' });
  await waitFor(friend, () => document.getElementById('engine-state').textContent === 'engine ready', null, 30000);
  await friend.click('#nav-next');
  await waitFor(friend, () => location.hash.endsWith('ply=4'));
  check((await friend.evaluate(() => location.hash)).endsWith('ply=4'), 'after a reload the page goes on from where it was');
  // A position alone is a FEN link; one the engine refuses is said.
  const linkFen = 'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4';
  await friend.evaluate((f) => (location.hash = `fen=${f.replace(/ /g, '_')}`), linkFen);
  check(await waitFor(friend, (f) => document.getElementById('fen-input').value === f, linkFen, 15000) &&
    !(await text(friend, '#moves')).includes('Bb5'), `a FEN link (typed into the address) sets the position up (${await fenShown(friend)}; ${await text(friend, '#fen-message')}; moves: ${await text(friend, '#moves')})`);
  await friend.evaluate(() => (location.hash = 'fen=8/8/8/8/8/8/8/8_w_-_-_0_1'));
  check(await waitFor(friend, () => document.getElementById('fen-message').textContent.includes('refused'), null, 15000),
    `a link to a position without kings is refused, and said (${await text(friend, '#fen-message')})`);
  await friend.click('#mode-play');
  check(await waitFor(friend, () => location.hash === ''), 'in Play the address holds no game');
  await other.close();
  // --- The engine's tuning under Advanced --------------------------------------------
  await page.click('#mode-settings');
  const visible = (sel) => page.$$eval(sel, (l) => l.filter((e) => e.checkVisibility()).map((e) => e.dataset.option ?? e.textContent));
  const upFront = await visible('#options input[data-option]');
  check(upFront.join(',') === 'Hash', `Settings shows only the hash size up front (${upFront.join(', ')})`);
  await page.click('#advanced summary');
  const folded = await visible('#advanced input[data-option]');
  check(['LMRbase', 'FutilityBase', 'OwnMobility', 'OppAttack'].every((n) => folded.includes(n)) && folded.length === 9,
    `Advanced opens the nine tuning figures (${folded.join(', ')})`);
  await page.$eval('#opt-LMRbase', (i) => {
    i.value = '500';
    i.dispatchEvent(new Event('change'));
  });
  check((await page.$eval('#opt-LMRbase', (i) => i.value)) === '100', 'a figure out of range is brought to its maximum');
  await page.click('#options-defaults');
  check((await page.$eval('#opt-LMRbase', (i) => i.value)) === '6', 'Back to the defaults reaches the folded figures too');
  //@@NEXT@@
} catch (e) {
  check(false, `the page test stopped: ${e.message}`);
} finally {
  await browser.close();
  server.kill();
}
summary('page4');
process.exit(tally.failed === 0 ? 0 : 1);
