// The page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core against the local server (serve.mjs).
// Usage: node browser.mjs <site folder> <chromium> <screenshot folder>
// Checks: the page loads cross-origin isolated without console errors; a
// game of ten moves is played by clicking squares, every engine reply is
// legal and arrives within its time; the analysis starts, reports depth,
// score and a principal variation in SAN, and stops; a bad FEN shows the
// engine's reason; the layout fits a phone-sized window.
// Prints "ok ..." or "FAIL ..." per check and "browser: N passed, M failed".
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import puppeteer from 'puppeteer-core';
import { check, summary, tally } from './checks.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [siteArg, chromium, shotsArg] = process.argv.slice(2);
const site = resolve(siteArg);
const shots = resolve(shotsArg);
const MOVETIME = 1000;
const REPLY_SLACK = 1500;  // the page's own work and the board's animation beside the engine's time
const USER_MOVES = 10;


// --- The server -------------------------------------------------------------------
const server = spawn(process.execPath, [join(here, '..', 'serve.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolveOrigin, reject) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    const m = /at (http:\/\/127\.0\.0\.1:\d+)\//.exec(text);
    if (m) resolveOrigin(m[1]);
  });
  server.on('exit', () => reject(new Error('the server ended before it listened')));
  setTimeout(() => reject(new Error('the server did not start')), 10000);
});

// --- The browser --------------------------------------------------------------------
const profile = mkdtempSync(join(tmpdir(), 'ostrel-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, protocolTimeout: 60000 });
const errors = [];
let status = 1;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) errors.push(`HTTP ${r.status()}: ${r.url()}`);
  });

  await page.goto(`${origin}/`, { waitUntil: 'load' });
  const ready = await page.waitForFunction(() => document.getElementById('engine-state').textContent === 'engine ready',
    { timeout: 20000 }).then(() => true, () => false);
  check(ready, 'the page loads and the engine in its worker answers uci and isready');
  check(await page.evaluate(() => self.crossOriginIsolated), 'the page is cross-origin isolated (shared memory allowed)');
  const optionCount = await page.$$eval('#options input[data-option]', (l) => l.length);
  check(optionCount === 10, `the settings panel holds the engine's ${optionCount} spin options`);

  await playGame(page);
  await page.screenshot({ path: join(shots, 'browser-game.png') });
  console.log(`      screenshot: ${join(shots, 'browser-game.png')}`);
  await clockAndKeys(page);
  await analyse(page);
  await badFen(page);
  await phone(page);
  check(errors.length === 0, `no console errors (${errors.length})`);
  for (const e of errors) console.log(`      ${e}`);
  status = 0;
} catch (e) {
  check(false, `the browser test stopped: ${e.message}`);
  for (const e2 of errors) console.log(`      ${e2}`);
} finally {
  await browser.close().catch(() => {});
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
summary('browser');
process.exit(tally.failed === 0 && status === 0 ? 0 : 1);

// --- The checks -------------------------------------------------------------------

async function clickSquare(page, square) {
  const rect = await page.$(`#board .board [data-square="${square}"], #board rect[data-square="${square}"]`);
  const box = await rect.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

function pageMoves(page) {
  return page.$$eval('#moves li', (l) => l.map((li) => ({ uci: li.dataset.uci, think: li.dataset.thinkMs })));
}

// A plain player: never walks into a mate in one, takes the biggest piece it
// can, otherwise plays a quiet developing move.
function chooseMove(chess) {
  const value = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
  const moves = chess.moves({ verbose: true }).filter((m) => !m.promotion || m.promotion === 'q');
  const safe = moves.filter((m) => {
    chess.move(m);
    const mated = chess.moves({ verbose: true }).some((r) => {
      chess.move(r);
      const mate = chess.isCheckmate();
      chess.undo();
      return mate;
    });
    chess.undo();
    return !mated;
  });
  const pool = safe.length > 0 ? safe : moves;
  pool.sort((a, b) => (value[b.captured] ?? 0) - (value[a.captured] ?? 0) || a.lan.localeCompare(b.lan));
  return pool[0].captured ? pool[0] : pool[(chess.history().length * 7) % pool.length];
}

async function playGame(page) {
  await page.select('#side', 'w');
  await page.select('#time-control', `movetime ${MOVETIME}`);
  await page.click('#new-game');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Your move.', { timeout: 10000 });
  const chess = new Chess();
  let userMoves = 0;
  let slowest = 0;
  let legal = true;
  let inTime = true;
  while (userMoves < USER_MOVES && !chess.isGameOver()) {
    const move = chooseMove(chess);
    await clickSquare(page, move.from);
    await clickSquare(page, move.to);
    if (move.promotion) {
      await page.waitForSelector('.promotion-dialog-button[data-piece="wq"]', { timeout: 5000 });
      const box = await (await page.$('.promotion-dialog-button[data-piece="wq"]')).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    }
    const clicked = performance.now();
    chess.move(move);
    userMoves++;
    const plies = chess.history().length;
    const ok = await page.waitForFunction((n) => document.querySelectorAll('#moves li').length >= n ||
      document.getElementById('status').classList.contains('over'), { timeout: 10000 }, plies).then(() => true, () => false);
    if (!check(ok, `move ${userMoves}: ${move.san} is taken by the page`)) return;
    if (chess.isGameOver()) break;
    const replied = await page.waitForFunction((n) => document.querySelectorAll('#moves li').length >= n + 1, {
      timeout: MOVETIME + REPLY_SLACK + 3000, polling: 20 }, plies).then(() => true, () => false);
    const took = performance.now() - clicked;
    if (!check(replied, `move ${userMoves}: the engine replies`)) return;
    const shown = await pageMoves(page);
    const reply = shown[plies];
    try {
      chess.move({ from: reply.uci.slice(0, 2), to: reply.uci.slice(2, 4), promotion: reply.uci[4] });
    } catch {
      legal = false;
      check(false, `move ${userMoves}: the engine's reply ${reply.uci} is legal in ${chess.fen()}`);
      return;
    }
    slowest = Math.max(slowest, took);
    if (took > MOVETIME + REPLY_SLACK || Number(reply.think) > MOVETIME + 250) {
      inTime = false;
      console.log(`      reply ${reply.uci} came ${Math.round(took)} ms after the click (engine: ${reply.think} ms)`);
    }
  }
  const shown = (await pageMoves(page)).map((m) => m.uci);
  const ours = chess.history({ verbose: true }).map((m) => m.lan);
  check(userMoves >= USER_MOVES || chess.isGameOver(), `a game of ${userMoves} moves by clicking squares (${chess.history().length} plies)`);
  check(legal && JSON.stringify(shown) === JSON.stringify(ours), 'every engine reply is legal, and the page shows the game as played');
  check(inTime, `every reply within its ${MOVETIME} ms a move (slowest ${Math.round(slowest)} ms from click to reply on the page)`);
  const pgn = await page.$eval('#pgn', (t) => t.value);
  const replay = new Chess();
  let pgnOk = true;
  try {
    replay.loadPgn(pgn);
  } catch {
    pgnOk = false;
  }
  check(pgnOk && replay.fen() === chess.fen(), 'the PGN on the page gives the game as played');
}

// A game on a clock with the user as Black, played from the keyboard: the
// engine opens, its replies keep within its clock, and the keys take a move
// back and flip the board.
async function clockAndKeys(page) {
  await page.select('#side', 'b');
  await page.select('#time-control', 'clock 60000 1000');
  await page.click('#new-game');
  await page.click('#status');  // out of the form fields, so the keys reach the page
  const opened = await page.waitForFunction(() => document.querySelectorAll('#moves li').length === 1,
    { timeout: 10000 }).then(() => true, () => false);
  if (!check(opened, 'a clock game as Black: the engine opens')) return;
  const chess = new Chess();
  for (const m of await pageMoves(page)) chess.move(m.uci);
  for (let i = 0; i < 3; i++) {
    const move = chooseMove(chess);
    await page.click('#status');
    await page.keyboard.press('m');
    await page.keyboard.type(move.san);
    await page.keyboard.press('Enter');
    chess.move(move);
    const plies = chess.history().length;
    const replied = await page.waitForFunction((n) => document.querySelectorAll('#moves li').length >= n + 1,
      { timeout: 15000 }, plies).then(() => true, () => false);
    if (!check(replied, `clock game: ${move.san} typed, the engine replies`)) return;
    const reply = (await pageMoves(page))[plies];
    chess.move(reply.uci);
  }
  const thinks = (await pageMoves(page)).filter((m) => m.think).map((m) => Number(m.think));
  const clock = await page.$eval('#clock-top', (c) => c.textContent);
  check(thinks.every((t) => t < 5000) && /^White \d+:\d\d$/.test(clock),
    `clock game: the engine's replies took ${thinks.join(', ')} ms of its minute (clock shows ${clock})`);
  await page.click('#status');
  const before = (await pageMoves(page)).length;
  await page.keyboard.press('t');
  const after = (await pageMoves(page)).length;
  check(after === before - 2, `T takes back the engine's reply and the user's move (${before} to ${after} plies)`);
  const rankOfA1 = () => page.$eval('#board [data-square="a1"]', (r) => r.getBoundingClientRect().top);
  const top1 = await rankOfA1();
  await page.keyboard.press('f');
  await new Promise((r) => setTimeout(r, 400));
  const top2 = await rankOfA1();
  check(top1 < top2, 'F flips the board (a1 from the top, as Black sees it, to the bottom)');
}

async function analyse(page) {
  await page.click('#mode-analyse');
  await page.click('#fen-game');
  await page.waitForFunction(() => document.getElementById('fen-message').textContent.startsWith('Set up'), { timeout: 10000 });
  const fen = await page.$eval('#fen-input', (i) => i.value);
  await page.click('#analyse');
  const reached = await page.waitForFunction(() => Number(document.getElementById('an-depth').textContent) >= 6,
    { timeout: 15000 }).then(() => true, () => false);
  check(reached, 'the analysis starts and deepens (depth 6 and more)');
  const [depth, score, pv] = await page.evaluate(() => ['an-depth', 'an-score', 'an-pv'].map((id) => document.getElementById(id).textContent));
  const sanMoves = pv.split(' ').filter((w) => !/^\d+\.|^\d+…$/.test(w));
  const board = new Chess(fen);
  let sanOk = sanMoves.length > 0;
  try {
    for (const san of sanMoves) board.move(san);
  } catch {
    sanOk = false;
  }
  check(sanOk && /^[+-]?(\d+\.\d\d|#\d+)/.test(score), `depth ${depth}, score ${score}, principal variation in SAN: ${pv}`);
  await page.click('#analyse');
  const stopped = await page.waitForFunction(() => document.getElementById('analyse').textContent === 'Start analysis',
    { timeout: 3000 }).then(() => true, () => false);
  const nodes1 = await page.$eval('#an-nodes', (d) => d.textContent);
  await new Promise((r) => setTimeout(r, 600));
  const nodes2 = await page.$eval('#an-nodes', (d) => d.textContent);
  check(stopped && nodes1 === nodes2, 'the analysis stops (no more reports after stop)');
}

async function badFen(page) {
  const cases = [
    ['8/8/8/8/8/8/8/8 w - -', 'fen refused: white has 0 kings'],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -', 'fen refused: side to move must be w or b'],
  ];
  for (const [fen, reason] of cases) {
    await page.$eval('#fen-input', (i) => (i.value = ''));
    await page.type('#fen-input', fen);
    await page.click('#set-fen');
    const shown = await page.waitForFunction((r) => document.getElementById('fen-message').textContent.includes(r),
      { timeout: 5000 }, reason).then(() => true, () => false);
    const text = await page.$eval('#fen-message', (m) => m.textContent);
    check(shown, `a bad FEN (${fen}) shows the engine's reason: "${text}"`);
  }
}

async function phone(page) {
  await page.setViewport({ width: 390, height: 844 });  // (mobile emulation would reload the page)
  await page.click('#mode-play');
  await new Promise((r) => setTimeout(r, 300));
  const fit = await page.evaluate(() => {
    const board = document.getElementById('board').getBoundingClientRect();
    return { scroll: document.documentElement.scrollWidth, width: innerWidth, board: board.width };
  });
  await page.screenshot({ path: join(shots, 'browser-phone.png'), fullPage: true });
  check(fit.scroll <= fit.width && fit.board >= 300,
    `a phone-sized window (390 px): no sideways scrolling, the board ${Math.round(fit.board)} px wide`);
}
