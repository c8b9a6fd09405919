// The page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core against the local server (serve.mjs).
// Usage: node browser.mjs <site folder> <chromium> <screenshot folder>
// Checks, in order: the page loads cross-origin isolated; a game of ten
// moves by clicking squares; a clock game played from the keyboard; one
// check for each fault once found on the page (a new clock game, time in
// Analyse, set-ups the engine changes, castling onto the rook, Analyse
// during a game, undo, long move numbers, stale messages, console warnings,
// a server without the isolation headers); a flag that falls against a lone
// king (a draw); walking through the moves and side lines; PGN in and out; a
// reload; a game to its result and a rematch; the engine's view; phone
// layouts; screenshots of every mode; a game reviewed (the graph, a blunder
// marked with the better move's arrow, screenshots); the level and style kept
// across a reload, and the sound switch.
// Clock checks move the page's time source on (ostrelTimeShift) instead of
// waiting minutes. Prints "ok ..." or "FAIL ..." per check and
// "browser: N passed, M failed".
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { endChild, startChild } from './children.mjs';
import { check, finish } from './checks.mjs';
import { clickSquare, fenGameStarted, launchChromium, QUIET, squareAt } from './page-session.mjs';
import { formatClock } from '../src/chess/clock.js';
import { startStaticServer } from '../static-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [siteArg, chromium, shotsArg] = process.argv.slice(2);
const site = resolve(siteArg);
const shots = resolve(shotsArg);
const MOVETIME = 1000;
const REPLY_SLACK = 1500; // the page's own work and the board's animation beside the engine's time
const USER_MOVES = 10;
// The PGN of a game where White gives its queen away (3. Qxf7+?? Kxf7).
const BLUNDER_PGN =
  '[Event "Review test"]\n[White "Careless"]\n[Black "Careful"]\n[Result "*"]\n\n' +
  '1. e4 e5 2. Qh5 Nc6 3. Qxf7+ Kxf7 4. Nf3 d6 5. d4 *';

// --- The server -------------------------------------------------------------------
// Everything the test starts is ended on every way out (children.mjs, the
// finally below): a server or browser left behind would hold the stage's
// output pipe open and hang the run.
let server = null;
let plain = { close() {} };
let chrome = null;
let browser = null;
function serve() {
  server = startChild(process.execPath, [join(here, '..', 'serve.mjs'), site, '0']);
  server.stderr.on('data', (d) => process.stderr.write(d));
  return new Promise((resolveOrigin, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = /at (http:\/\/127\.0\.0\.1:\d+)\//.exec(text);
      if (m) resolveOrigin(m[1]);
    });
    server.on('exit', () => reject(new Error('the server ended before it listened')));
    setTimeout(() => reject(new Error('the server did not start')), 10000);
  });
}

// Plain servers without the two isolation headers, as most static hosts:
// one serves every file, the other refuses sw.js (a host or browser where
// the page can have no service worker). Each is an origin of its own, so
// one's service worker never serves the other.
function plainServer(refuseWorker) {
  return startStaticServer({ root: site, isolated: false, refuse: (path) => refuseWorker && path.endsWith('/sw.js') });
}

let origin, plainOrigin, noWorkerOrigin;
const errors = []; // console errors and failed requests: none allowed
const warnings = []; // console warnings: none allowed either
let group = 'load'; // the group running, named beside each error and warning
let status = 1;
try {
  origin = await serve();
  const plainServers = [await plainServer(false), await plainServer(true)];
  [plainOrigin, noWorkerOrigin] = plainServers.map((s) => s.origin);
  plain = { close: () => plainServers.forEach((s) => s.close()) };
  // Over pipes the browser ends when this process does, however it ends.
  chrome = await launchChromium(chromium, ['--disable-quic', ...QUIET]);
  browser = chrome.browser;
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  // Each is printed as it comes, with the group that was running and where it
  // came from, so a rare one is never only a count.
  const note = (list, what) => {
    list.push(`${group}: ${what}`);
    console.log(`      [${group}] ${what}`);
  };
  const where = (m) => {
    const at = m.location();
    return at?.url ? ` (at ${at.url.replace(origin, '')}:${at.lineNumber ?? '?'})` : '';
  };
  // An object logged reads "JSHandle@error": its description holds the text.
  const said = (m) =>
    /JSHandle@/.test(m.text())
      ? m
          .args()
          .map((a) => a.remoteObject().description ?? String(a.remoteObject().value))
          .join(' ')
      : m.text();
  page.on('console', (m) => {
    if (m.type() === 'error') note(errors, `console: ${said(m)}${where(m)}`);
    if (m.type() === 'warn' || m.type() === 'warning') note(warnings, `console warning: ${said(m)}${where(m)}`);
  });
  page.on('pageerror', (e) => note(errors, `page error: ${e.stack ?? e.message}`));
  page.on('requestfailed', (r) => note(errors, `request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) note(errors, `HTTP ${r.status()}: ${r.url()}`);
  });

  await page.goto(`${origin}/`, { waitUntil: 'load' });
  check(await engineReady(page), 'the page loads and the engine in its worker answers uci and isready');
  check(
    await page.evaluate(() => self.crossOriginIsolated),
    'the page is cross-origin isolated (shared memory allowed)',
  );
  const optionCount = await page.$$eval('#options input[data-option]', (l) => l.length);
  check(optionCount === 10, `the settings panel holds the engine's ${optionCount} spin options`);

  const groups = [
    playGame,
    clockAndKeys,
    newClockGame,
    flagWithoutMate,
    setupEngineDecides,
    castleOntoRook,
    promotion,
    analyseTheGame,
    undoInAnalysis,
    longMoveNumbers,
    staleMessage,
    quickActions,
    walkAndSideLines,
    pgnRoundTrip,
    reloadKeeps,
    resultAndRematch,
    engineView,
    screenshotsAndPhones,
    reviewShortGame,
    reviewBlunder,
    levelsKept,
  ];
  // The review's time for a 40-move game at each budget: a measurement, run by name only.
  if (process.env.OSTREL_WEB_ONLY?.split(',').includes('reviewTimes')) groups.push(reviewTimes);
  const only = process.env.OSTREL_WEB_ONLY?.split(','); // a few groups by name, while working on them
  for (const g of groups.filter((x) => !only || only.includes(x.name))) {
    group = g.name;
    await fresh(page);
    await g(page);
  }
  group = 'noIsolation';
  if (!only || only.includes('noIsolation')) await noIsolation();
  check(errors.length === 0, `no console errors (${errors.length})`);
  for (const e of errors) console.log(`      ${e}`);
  check(warnings.length === 0, `no console warnings over the whole run (${warnings.length})`);
  for (const w of warnings) console.log(`      ${w}`);
  status = 0;
} catch (e) {
  check(false, `the browser test stopped: ${e.stack}`);
  for (const e2 of [...errors, ...warnings]) console.log(`      ${e2}`);
} finally {
  await chrome?.close();
  if (server) endChild(server);
  plain.close();
}
finish('browser', status === 0);

// --- Helpers --------------------------------------------------------------------------

function waitFor(page, fn, arg, timeout = 10000) {
  return page.waitForFunction(fn, { timeout, polling: 20 }, arg).then(
    () => true,
    () => false,
  );
}

function engineReady(page) {
  return waitFor(page, () => document.getElementById('engine-state').textContent === 'engine ready', null, 20000);
}

// A clean page: nothing stored, the engine started again, the standard window.
// (The page stores its state as it goes away, so storage is cleared as the
// next one loads, before the page's own script.)
async function fresh(page) {
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto('about:blank');
  const wipe = await page.evaluateOnNewDocument(() => localStorage.clear());
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  await page.removeScriptToEvaluateOnNewDocument(wipe.identifier);
  if (!(await engineReady(page))) throw new Error('the engine did not start after a reload');
}

function text(page, selector) {
  return page.$eval(selector, (e) => e.textContent);
}
function statusText(page) {
  return text(page, '#status');
}
function shiftTime(page, ms) {
  return page.evaluate((d) => (globalThis.ostrelTimeShift = (globalThis.ostrelTimeShift ?? 0) + d), ms);
}

// The main line's moves as the list shows them.
function listed(page) {
  return page.$$eval('#moves .move[data-node]', (l) =>
    l.map((e) => ({ uci: e.dataset.uci, think: e.dataset.thinkMs, node: e.dataset.node })),
  );
}
async function plies(page) {
  return (await listed(page)).length;
}
function boardFen(page) {
  return page.$eval('#fen-input', (i) => i.value);
}

async function newGame(page, { side = 'w', time = `movetime ${MOVETIME}`, fen } = {}) {
  await page.click('#mode-play');
  await page.select('#side', side);
  await page.select('#time-control', time);
  await page.select('#start-from', fen ? 'fen' : 'start');
  if (fen) {
    await page.$eval('#start-fen', (i) => (i.value = ''));
    await page.type('#start-fen', fen);
  }
  await page.click('#new-game');
  // A FEN is set up by the engine first: the game starts a moment later.
  if (fen) await fenGameStarted(page, fen);
}

async function typeMove(page, move) {
  await page.$eval('#move-input', (i) => (i.value = ''));
  await page.type('#move-input', move);
  await page.keyboard.press('Enter');
}

async function setUp(page, fen) {
  await page.click('#mode-analyse');
  await page.focus('#fen-input');
  await page.$eval('#fen-input', (i) => i.select());
  await page.keyboard.type(fen);
  await page.click('#set-fen');
  return waitFor(page, () => !['', 'checking…'].includes(document.getElementById('fen-message').textContent));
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

// Plays the user's move by clicking and waits for the engine's reply;
// returns the reply (UCI) or null.
async function clickAndReply(page, chess, move, timeout = 10000) {
  const n = chess.history().length + 1;
  // A page just loaded may still be settling where the squares are: a move
  // the board did not take is clicked again (it takes one at once when it
  // does, and the list shows it).
  for (let tries = 0; tries < 3; tries++) {
    await clickSquare(page, move.from);
    await clickSquare(page, move.to);
    if (move.promotion) {
      await page.waitForSelector('#promotion button[data-piece="q"]', { visible: true, timeout: 5000 });
      await page.click('#promotion button[data-piece="q"]');
    }
    if (await waitFor(page, (k) => document.querySelectorAll('#moves .move[data-node]').length >= k, n, 3000)) break;
  }
  chess.move(move);
  if (chess.isGameOver())
    return waitFor(page, (k) => document.querySelectorAll('#moves .move[data-node]').length >= k, n);
  if (!(await waitFor(page, (k) => document.querySelectorAll('#moves .move[data-node]').length >= k + 1, n, timeout)))
    return null;
  const reply = (await listed(page))[n].uci;
  chess.move(reply);
  return reply;
}

// --- The checks -------------------------------------------------------------------

async function playGame(page) {
  await newGame(page);
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  const chess = new Chess();
  let userMoves = 0,
    slowest = 0,
    legal = true,
    inTime = true;
  while (userMoves < USER_MOVES && !chess.isGameOver()) {
    const move = chooseMove(chess);
    const clicked = performance.now();
    let reply;
    try {
      reply = await clickAndReply(page, chess, move, MOVETIME + REPLY_SLACK + 3000);
    } catch {
      legal = false;
    }
    userMoves++;
    if (chess.isGameOver()) break;
    if (!check(reply, `move ${userMoves}: ${move.san} is taken by the page and the engine replies`)) return;
    const took = performance.now() - clicked;
    const think = Number((await listed(page)).at(-1).think);
    slowest = Math.max(slowest, took);
    // The engine's own time says whether it kept to its move time; the wall
    // time from the click also holds the page's work and the machine's load,
    // so it is shown, and bounded only by the wait for the reply.
    if (think > MOVETIME + 250) {
      inTime = false;
      console.log(`      reply ${reply} came ${Math.round(took)} ms after the click (engine: ${think} ms)`);
    }
  }
  const shown = (await listed(page)).map((m) => m.uci);
  const ours = chess.history({ verbose: true }).map((m) => m.lan);
  check(
    userMoves >= USER_MOVES || chess.isGameOver(),
    `a game of ${userMoves} moves by clicking squares (${chess.history().length} plies)`,
  );
  check(
    legal && JSON.stringify(shown) === JSON.stringify(ours),
    'every engine reply is legal, and the page shows the game as played',
  );
  check(
    inTime,
    `every reply thought within its ${MOVETIME} ms a move (slowest ${Math.round(slowest)} ms from click to reply on the page)`,
  );
  const replay = new Chess();
  let pgnOk = true;
  try {
    replay.loadPgn(await page.$eval('#pgn', (t) => t.value));
  } catch {
    pgnOk = false;
  }
  check(pgnOk && replay.fen() === chess.fen(), 'the PGN on the page gives the game as played, moves and all');
  const marked = await page.$$eval('#board square.last-move', (l) => l.map((e) => e.style.transform));
  const last = ours.at(-1);
  const at = async (sq) =>
    page.evaluate((q) => {
      const size = document.querySelector('#board cg-board').getBoundingClientRect().width / 8;
      return `translate(${(q.charCodeAt(0) - 97) * size}px, ${(8 - Number(q[1])) * size}px)`;
    }, sq);
  const want = [await at(last.slice(0, 2)), await at(last.slice(2, 4))];
  check(
    want.every((w) => marked.includes(w)),
    `the engine's last move (${last}) is marked on the board`,
  );
}

// A clock game with the user as Black, played from the keyboard: the engine
// opens, its clock is charged its own turns and given its increments, and
// the keys take a move back and flip the board.
// The clock is judged against times measured here, not against how fast the
// machine is: each engine turn lasts at least its search (the page's think
// time) and at most from just before the user's move to just after the reply
// is seen, so the engine's time left must lie between what those bounds give.
async function clockAndKeys(page) {
  const [BASE, INC] = [60000, 1000];
  const pageNow = () => page.evaluate(() => performance.now());
  const spans = []; // the longest each engine turn can have lasted, in ms
  let from = await pageNow();
  await newGame(page, { side: 'b', time: `clock ${BASE} ${INC}` });
  if (
    !check(
      await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 1),
      'a clock game as Black: the engine opens',
    )
  )
    return;
  spans.push((await pageNow()) - from);
  const chess = new Chess();
  for (const m of await listed(page)) chess.move(m.uci);
  for (let i = 0; i < 3; i++) {
    const move = chooseMove(chess);
    await page.click('#status'); // out of the form fields, so the keys reach the page
    await page.keyboard.press('m');
    await page.keyboard.type(move.san);
    from = await pageNow();
    await page.keyboard.press('Enter');
    chess.move(move);
    const n = chess.history().length;
    if (
      !check(
        await waitFor(page, (k) => document.querySelectorAll('#moves .move[data-node]').length >= k + 1, n, 15000),
        `clock game: ${move.san} typed, the engine replies`,
      )
    )
      return;
    spans.push((await pageNow()) - from);
    chess.move((await listed(page))[n].uci);
  }
  // The user's turn: the engine's clock stands, so the stored game holds its
  // time exactly, and the page shows that time.
  const thinks = (await listed(page)).filter((m) => m.think).map((m) => Number(m.think));
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ostrel.page')).game);
  const left = stored.clock.left.w;
  const clock = await text(page, '#player-top .clock');
  const sum = (l) => l.reduce((a, b) => a + b, 0);
  // The page reads its think time a moment after the move's time stamp (it
  // checks the move between the two), and rounds it: 50 ms a move allow for
  // that, a twentieth of the increment that a fault in the clock would miss.
  const most = BASE + INC * thinks.length - sum(thinks) + 50 * thinks.length;
  const least = BASE + INC * thinks.length - sum(spans);
  const ms = (x) => Math.round(x);
  check(
    thinks.length === spans.length &&
      left >= least &&
      left <= most &&
      clock === formatClock(left) &&
      !stored.result &&
      stored.clock.running === 'b',
    `clock game: the engine's ${thinks.length} replies took ${thinks.join(', ')} ms (at most ${spans.map(ms).join(', ')});` +
      ` with ${INC} ms a move its clock holds ${ms(left)} ms, within ${ms(least)}..${ms(most)}, shown as ${clock}; nobody lost on time`,
  );
  await page.click('#status');
  const before = await plies(page);
  await page.keyboard.press('t');
  check(
    await waitFor(page, (k) => document.querySelectorAll('#moves .move[data-node]').length === k - 2, before),
    `T takes back the engine's reply and the user's move (${before} to ${await plies(page)} plies)`,
  );
  const a1 = async () => (await squareAt(page, 'a1')).y;
  const top1 = await a1();
  await page.keyboard.press('f');
  check(top1 < (await a1()), 'F flips the board (a1 from the top, as Black sees it, to the bottom)');
}

// Fault: a new clock game took its turn's start from the old game, so White
// began with 25 s gone and lost on time without moving.
async function newClockGame(page) {
  await newGame(page, { time: 'clock 60000 1000' });
  const chess = new Chess();
  await clickAndReply(
    page,
    chess,
    chess.moves({ verbose: true }).find((m) => m.san === 'e4'),
  );
  await shiftTime(page, 35000);
  await page.click('#new-game');
  const atStart = await text(page, '#player-bottom .clock');
  await shiftTime(page, 30000);
  await waitFor(page, () => /^0:[23]\d$/.test(document.querySelector('#player-bottom .clock').textContent));
  const later = await text(page, '#player-bottom .clock');
  const over = await page.$eval('#result', (r) => !r.hidden);
  check(
    /^(1:00|0:59)$/.test(atStart) && /^0:[23]\d$/.test(later) && !over,
    `a new clock game starts with the whole minute (White ${atStart}, ${later} after 30 s, the game goes on)`,
  );
}

// A flag falls, but the other side has only its king: a draw, not a loss.
async function flagWithoutMate(page) {
  await newGame(page, { time: 'clock 60000 1000', fen: '4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1' });
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  await shiftTime(page, 61000);
  const banner = await waitFor(page, () => !document.getElementById('result').hidden);
  const said = await text(page, '#result-text');
  check(
    banner &&
      said.startsWith('1/2-1/2') &&
      said.includes('cannot mate') &&
      (await page.$eval('#pgn', (t) => t.value)).includes('[Result "1/2-1/2"]'),
    `White's flag falls against a lone king: ${said}`,
  );
}

// Fault: the page kept a castling right the engine had dropped, "castled"
// with a knight, and the two analysed different positions.
async function setupEngineDecides(page) {
  await setUp(page, '4k3/8/8/8/8/8/8/4K2N w K - 0 1');
  const message = await text(page, '#fen-message');
  const fen = await boardFen(page);
  check(
    message.includes('castling right K dropped: no rook on h1') && fen === '4k3/8/8/8/8/8/8/4K2N w - - 0 1',
    `after a set-up the page holds the engine's position (${fen}) and shows what it said ("${message}")`,
  );
  await clickSquare(page, 'e1');
  await clickSquare(page, 'g1');
  const after = await boardFen(page);
  const knight = await page.evaluate(() => !!document.querySelector('#board piece.knight.white'));
  check(after === fen && knight && (await plies(page)) === 0, 'e1 to g1 is no castling there: nothing moves');
  await page.click('#analyse');
  await page.click('#analyse');
  const lined = await waitFor(
    page,
    () =>
      (document.querySelector('#an-lines .line-moves')?.textContent ?? '').length > 3 &&
      Number(document.getElementById('an-depth').textContent) >= 3,
  );
  check(lined, `the analysis of that position gives a line (${await text(page, '#an-lines')})`);
}

// Fault: clicking the king, then its rook, did nothing.
async function castleOntoRook(page) {
  await setUp(page, 'r3k3/8/8/8/8/8/8/R3K2R w KQq - 0 1');
  await clickSquare(page, 'e1');
  await clickSquare(page, 'h1');
  await waitFor(page, () => document.getElementById('fen-input').value.startsWith('r3k3/8/8/8/8/8/8/R4RK1 b'));
  const short = await boardFen(page);
  await clickSquare(page, 'e8');
  await clickSquare(page, 'a8');
  await waitFor(page, () => document.getElementById('fen-input').value.startsWith('2kr4/'));
  const long = await boardFen(page);
  const sans = await page.$$eval('#moves .move[data-node]', (l) => l.map((e) => e.firstChild.textContent));
  check(
    short === 'r3k3/8/8/8/8/8/8/R4RK1 b q - 1 1' &&
      long.startsWith('2kr4/8/8/8/8/8/8/R4RK1 w - -') &&
      sans.join(' ') === 'O-O O-O-O',
    `the king put on its rook castles, both sides (${sans.join(' ')})`,
  );
}

// A pawn on the last rank becomes the piece chosen.
async function promotion(page) {
  await setUp(page, '8/4P3/8/8/8/8/k7/7K w - - 0 1');
  await clickSquare(page, 'e7');
  await clickSquare(page, 'e8');
  const asked = await page.waitForSelector('#promotion button[data-piece="n"]', { visible: true, timeout: 5000 }).then(
    () => true,
    () => false,
  );
  await page.screenshot({ path: join(shots, 'page-promotion.png') });
  if (asked) await page.click('#promotion button[data-piece="n"]');
  const done = await waitFor(page, () => document.getElementById('fen-input').value.startsWith('4N3/'));
  check(asked && done && (await listed(page))[0]?.uci === 'e7e8n', 'a promotion asks for the piece (a knight here)');
}

// Fault: Analyse during a game showed a stale position, and "The game's
// position" lost the moves that led there. Between two looks at the game a
// position is set up in Analyse: the next Analyse must show the game again.
async function analyseTheGame(page) {
  await newGame(page);
  const chess = new Chess();
  await clickAndReply(
    page,
    chess,
    chess.moves({ verbose: true }).find((m) => m.san === 'd4'),
  );
  const firstFen = chess.fen();
  await page.click('#mode-analyse');
  const first = [await boardFen(page), await plies(page)];
  await setUp(page, '4k3/8/8/8/8/8/8/4K2R w K - 0 1');
  await page.click('#mode-play');
  await clickAndReply(
    page,
    chess,
    chess.moves({ verbose: true }).find((m) => m.san === 'c4'),
  );
  await page.click('#mode-analyse');
  const fen = await boardFen(page);
  const shown = await plies(page);
  check(
    first[0] === firstFen && first[1] === 2 && fen === chess.fen() && shown === 4,
    `Analyse shows the game's position with its moves behind it (${first[1]}, then ${shown} after a set-up between)`,
  );
  await page.click('#nav-prev');
  await page.click('#nav-prev');
  const back = new Chess();
  for (const m of chess.history().slice(0, 2)) back.move(m);
  check((await boardFen(page)) === back.fen(), 'and steps back through the game');
  await setUp(page, '4k3/8/8/8/8/8/8/R3K3 w Q - 0 1');
  await page.click('#fen-game');
  check(
    (await boardFen(page)) === chess.fen() && (await plies(page)) === 4,
    "after a set-up, The game's position brings the game back with its moves, not only its FEN",
  );
}

// Fault: no undo in analysis. From the start position: the analysis board
// otherwise holds whatever the last check's game left there (the engine's
// replies vary, and may leave White in check).
async function undoInAnalysis(page) {
  await setUp(page, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
  for (const [i, [from, to]] of [
    ['e2', 'e4'],
    ['e7', 'e5'],
  ].entries()) {
    await clickSquare(page, from);
    await clickSquare(page, to);
    await waitFor(page, (n) => document.querySelectorAll('#moves .move[data-node]').length === n, i + 1);
  }
  await page.click('#undo');
  const once = await boardFen(page);
  await page.click('#status');
  await page.keyboard.press('u');
  const twice = await boardFen(page);
  check(
    once.startsWith('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b') &&
      twice.startsWith('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w') &&
      (await plies(page)) === 0,
    `Undo (button and U) takes analysis moves back one at a time (${once}; ${twice})`,
  );
}

// Fault: move numbers from 100 up were cut ("10." for 110), and White's and
// Black's columns sat far apart.
async function longMoveNumbers(page) {
  await setUp(page, '4k3/8/8/8/8/8/8/4K3 w - - 0 110');
  for (const m of ['Kd2', 'Kd7']) await typeMove(page, m);
  const played = await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2);
  if (
    !check(
      played,
      'Kd2 and Kd7 typed in a set-up position at move 110' +
        ` (${await statusText(page)}; ${(await listed(page)).map((m) => m.uci)}; ${await text(page, '#fen-message')})`,
    )
  )
    return;
  const row = await page.evaluate(() => {
    const num = document.querySelector('#moves .num');
    const [w, b] = [...document.querySelectorAll('#moves .move[data-node]')].map((e) => e.getBoundingClientRect());
    return {
      text: num.textContent,
      fits: num.scrollWidth <= num.clientWidth,
      gap: b.left - w.left,
      sameRow: w.top === b.top,
    };
  });
  check(
    row.text === '110.' && row.fits && row.sameRow && row.gap < 150,
    `move 110 reads "${row.text}" in full, both moves on its row, ${Math.round(row.gap)} px apart`,
  );
}

// Fault: a refused typed move left its message after a good move; the usual
// spellings were refused.
async function staleMessage(page) {
  await newGame(page);
  await typeMove(page, 'xx');
  const refused = await statusText(page);
  await typeMove(page, 'nf3');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length >= 1);
  const after = await statusText(page);
  check(
    refused.includes('"xx" is not a legal move') && !after.includes('xx') && (await listed(page))[0]?.uci === 'g1f3',
    `after "xx" (${refused}) "nf3" is played and the message goes ("${after}")`,
  );
  await setUp(page, 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
  await typeMove(page, '0-0');
  await typeMove(page, 'o-o-o');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2);
  check((await listed(page)).map((m) => m.uci).join(' ') === 'e1g1 e8c8', 'typed 0-0 and o-o-o castle');
}

// Fault: console warnings on quick actions. The run counts every warning; these
// are the actions that gave them. Errors count too, and the board's
// animations are let finish before the count.
async function quickActions(page) {
  const [errorsBefore, warningsBefore] = [errors.length, warnings.length];
  await page.reload({ waitUntil: 'load' });
  await page.click('#mode-play');
  await page.click('#new-game'); // at once after load
  await engineReady(page);
  await newGame(page);
  await clickSquare(page, 'e2');
  await clickSquare(page, 'e4');
  await page.click('#mode-analyse'); // just after the move
  for (let i = 0; i < 5; i++) await page.click('#flip');
  await page.click('#mode-play');
  await page.click('#new-game');
  await page.click('#flip');
  const ok = await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  await new Promise((r) => setTimeout(r, 500));
  const said = [...errors.slice(errorsBefore), ...warnings.slice(warningsBefore)];
  check(ok && said.length === 0, `quick Analyse, flips and New game give no console error or warning (${said.length})`);
  for (const w of said) console.log(`      ${w}`);
}

// The move list walked by keys and clicks; a move from an earlier position
// in Analyse starts a side line.
async function walkAndSideLines(page) {
  await page.click('#mode-analyse');
  for (const m of ['e4', 'e5', 'Nf3', 'Nc6']) await typeMove(page, m);
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 4);
  await page.click('#status');
  await page.keyboard.press('Home');
  const home = await boardFen(page);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  const two = await boardFen(page);
  await page.keyboard.press('End');
  const end = await boardFen(page);
  await page.keyboard.press('ArrowLeft');
  const left = await boardFen(page);
  check(
    home.startsWith('rnbqkbnr/pppppppp/8/8/8/8/') &&
      two.startsWith('rnbqkbnr/pppp1ppp/8/4p3/4P3/8/') &&
      end.startsWith('r1bqkbnr/') &&
      left.startsWith('rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/'),
    `Home, →, End and ← walk the moves (${[home, two, end, left].map((f) => f.split(' ')[0]).join('; ')})`,
  );
  await page.click('#moves .move[data-node="1"]');
  await typeMove(page, 'c5');
  await typeMove(page, 'Nf3');
  const side = await waitFor(page, () => document.querySelectorAll('#moves .lines .var-move').length === 2);
  const line = await text(page, '#moves .lines');
  check(
    side && line.startsWith('1…c5') && (await plies(page)) === 4,
    `a move from an earlier position starts a side line (${line})`,
  );
  await page.click('#moves .move[data-node="3"]');
  const clicked = await boardFen(page);
  check(clicked.startsWith('rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/'), 'a click on a move shows its position');
  await page.click('#play-here');
  const started = await waitFor(
    page,
    () =>
      document.getElementById('mode-play').getAttribute('aria-pressed') === 'true' &&
      document.querySelectorAll('#moves .move[data-node]').length === 1,
  );
  const pgn = await page.$eval('#pgn', (t) => t.value);
  check(
    started && pgn.includes(`[FEN "${clicked}"]`),
    'Play from here starts a game from the analysis position (the engine replies)',
  );
}

// A game imported from PGN comes out again with the same moves and tags.
async function pgnRoundTrip(page) {
  await page.click('#mode-analyse');
  const pgn =
    '[Event "Club"]\n[White "Anna"]\n[Black "Ben"]\n[Result "1-0"]\n\n1. e4 e5 {a comment} 2. Nf3 Nc6 (2... d6 3. d4) ' +
    '3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 1-0';
  await page.$eval('#pgn-in', (t, v) => (t.value = v), pgn);
  await page.click('#import-pgn');
  await waitFor(page, () => document.getElementById('pgn-message').textContent.startsWith('Imported'));
  const out = await page.$eval('#pgn', (t) => t.value);
  const a = new Chess(),
    b = new Chess();
  a.loadPgn(pgn);
  b.loadPgn(out);
  check(
    a.history().join(' ') === b.history().join(' ') && out.includes('[White "Anna"]') && out.includes('[Result "1-0"]'),
    `PGN import then export gives the game back (${b.history().length} half-moves, tags kept)`,
  );
  await page.$eval('#pgn-in', (t) => (t.value = '1. e4 e5 2. Nf3 Nf6 3. Qxf7 *'));
  await page.click('#import-pgn');
  await waitFor(page, () => document.getElementById('pgn-message').textContent.includes('cannot be read'));
  const why = await text(page, '#pgn-message');
  check(why.includes('line 1, column 24') && why.includes('Qxf7'), `a broken PGN says where: ${why}`);
}

// The game, the mode and the settings survive a reload.
async function reloadKeeps(page) {
  await newGame(page);
  const chess = new Chess();
  await clickAndReply(
    page,
    chess,
    chess.moves({ verbose: true }).find((m) => m.san === 'e4'),
  );
  await page.click('#mode-settings');
  await page.click('#show-eval-play');
  await page.$eval('#opt-OwnAttack', (i) => {
    i.value = '150';
    i.dispatchEvent(new Event('change'));
  });
  await page.click('#mode-analyse');
  await page.reload({ waitUntil: 'load' });
  await engineReady(page);
  const mode = await page.$eval('#mode-analyse', (b) => b.getAttribute('aria-pressed'));
  const moves = (await listed(page)).map((m) => m.uci);
  const fen = await boardFen(page);
  await page.click('#mode-settings');
  const setting = await page.$eval('#show-eval-play', (c) => c.checked);
  const option = await page.$eval('#opt-OwnAttack', (i) => i.value);
  check(
    mode === 'true' &&
      moves.join(' ') ===
        chess
          .history({ verbose: true })
          .map((m) => m.lan)
          .join(' ') &&
      fen === chess.fen() &&
      setting &&
      option === '150',
    `a reload keeps the game (${moves.join(' ')}), the mode and the settings`,
  );
  await page.click('#mode-play');
  const reply = await clickAndReply(
    page,
    chess,
    chess.moves({ verbose: true }).find((m) => m.san === 'd4'),
  );
  check(reply, 'and the game goes on after it');
}

// A game to its end: the result banner, then a rematch with the colours
// swapped; resigning ends a game too.
async function resultAndRematch(page) {
  await newGame(page, { fen: '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1' });
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  await clickSquare(page, 'a1');
  await clickSquare(page, 'a8');
  const banner = await waitFor(page, () => !document.getElementById('result').hidden);
  const said = await text(page, '#result-text');
  check(banner && said.startsWith('1-0') && said.includes('Checkmate'), `the result banner: ${said}`);
  check((await page.$eval('#pgn', (t) => t.value)).includes('1. Ra8# 1-0'), 'the PGN ends with the result');
  await page.click('#rematch');
  const swapped = await waitFor(
    page,
    () =>
      document.getElementById('board').classList.contains('orientation-black') &&
      document.querySelectorAll('#moves .move[data-node]').length >= 1,
  );
  const names = await text(page, '#player-bottom .name');
  check(swapped && names === 'Black: You', `Rematch: the same start, the colours swapped (${names}), the engine opens`);
  await waitFor(
    page,
    () => !document.getElementById('result').hidden || document.getElementById('status').textContent === 'Your move.',
  );
  await newGame(page);
  await typeMove(page, 'e4');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2);
  await page.click('#resign');
  await page.click('#resign-confirm'); // it asks once
  const resigned = await text(page, '#result-text');
  check(resigned.startsWith('0-1') && resigned.includes('White resigned'), `Resign ends the game: ${resigned}`);
}

// A game on a time a move going on: Analyse shows no engine line, arrow or
// bar for it and its review does not run; once resigned, both do.
async function noHelpInGame(page) {
  await page.click('#mode-analyse');
  await new Promise((r) => setTimeout(r, 1500)); // what a search would have shown by now
  const view = await page.evaluate(() => ({
    depth: document.getElementById('an-depth').textContent,
    lines: document.querySelectorAll('#an-lines .line-moves').length,
    arrows: document.querySelectorAll('#board .cg-shapes g line, #board .cg-shapes g path').length,
    bar: document.getElementById('eval-bar').hidden,
    note: document.getElementById('an-pv').textContent,
    review: document.getElementById('review-start').disabled,
  }));
  await page.screenshot({ path: join(shots, 'page-no-help.png') });
  check(
    view.depth === '–' &&
      view.lines === 0 &&
      view.arrows === 0 &&
      view.bar &&
      view.review &&
      /^No engine help/.test(view.note),
    `a game on 1 s a move going on: no depth, line, arrow or bar in Analyse and no review (${JSON.stringify(view)})`,
  );
  await page.click('#mode-play');
  await page.click('#resign');
  await page.click('#resign-confirm');
  await page.click('#mode-analyse');
}

// The eval bar, the engine's arrow and the player's own arrows.
async function engineView(page) {
  await newGame(page, { time: 'movetime 1000' });
  await typeMove(page, 'e4');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2);
  const hiddenInPlay = await page.$eval('#eval-bar', (b) => b.hidden);
  await noHelpInGame(page);
  const shown = await waitFor(
    page,
    () =>
      Number(document.getElementById('an-depth').textContent) >= 6 &&
      document.querySelectorAll('#board .cg-shapes g line, #board .cg-shapes g path').length > 0,
  );
  const bar = await page.$eval('#eval-bar', (b) => {
    const label = b.querySelector('.eval-text');
    return {
      hidden: b.hidden,
      score: b.dataset.score,
      figure: label.textContent,
      fits: label.scrollWidth <= label.clientWidth,
    };
  });
  const score = await text(page, '#an-score');
  const sameSign =
    bar.figure === '0.0' || bar.figure[0] === bar.score[0] || (bar.score[0] === 'M' && bar.figure[0] === 'M');
  check(
    hiddenInPlay && shown && !bar.hidden && /^[+-]?(\d+\.\d\d|M\d+)$/.test(bar.score) && sameSign && bar.fits,
    `while analysing: the eval bar (${bar.score}, written "${bar.figure}" in full), depth, score (${score}) and the best move` +
      ` as an arrow; no bar in Play by default (${hiddenInPlay}, ${shown}, ${!bar.hidden})`,
  );
  // The best line: the first of the engine's lines, its moves after its score.
  const [depth, pv] = [await text(page, '#an-depth'), await text(page, '#an-lines .line-moves')];
  const sanMoves = pv.split(' ').filter((w) => !/^\d+\.|^\d+…$/.test(w));
  const chess = new Chess(await boardFen(page));
  let sanOk = sanMoves.length > 0;
  try {
    for (const san of sanMoves) chess.move(san);
  } catch {
    sanOk = false;
  }
  check(sanOk && /^[+-](\d+\.\d\d)|^-?M\d+/.test(score), `depth ${depth}, score ${score}, line in SAN: ${pv}`);
  const before = await page.$$eval('#board .cg-shapes g', (l) => l.length);
  const from = await squareAt(page, 'd2'),
    to = await squareAt(page, 'd4');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await page.mouse.up({ button: 'right' });
  const after = await page.$$eval('#board .cg-shapes g', (l) => l.length);
  check(after === before + 1, `a right-drag draws an arrow (${before} to ${after} shapes)`);
  await page.click('#analyse');
  const stopped = await waitFor(page, () => document.getElementById('analyse').textContent === 'Start analysis');
  const nodes1 = await text(page, '#an-time');
  await new Promise((r) => setTimeout(r, 500));
  check(stopped && nodes1 === (await text(page, '#an-time')), 'the analysis stops (no more reports after stop)');
  await page.click('#mode-settings');
  await page.click('#show-eval-play');
  await newGame(page); // the game above was resigned
  await typeMove(page, 'd4');
  const inPlay = await waitFor(
    page,
    () =>
      !document.getElementById('eval-bar').hidden &&
      document.getElementById('eval-bar').dataset.score !== '' &&
      document.querySelectorAll('#moves .move[data-node]').length === 2,
  );
  check(
    inPlay,
    "with the setting on, the engine's evaluation shows while playing" +
      ` (${await page.$eval('#eval-bar', (b) => `${b.hidden} ${b.dataset.score}`)}, ${await plies(page)} plies, ${await statusText(page)})`,
  );
  const bad = [
    ['8/8/8/8/8/8/8/8 w - -', 'fen refused: white has 0 kings'],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -', 'fen refused: side to move must be w or b'],
  ];
  for (const [fen, reason] of bad) {
    await setUp(page, fen);
    const message = await text(page, '#fen-message');
    check(message.includes(reason), `a bad FEN (${fen}) shows the engine's reason: "${message}"`);
  }
}

// Screenshots of the three modes at three sizes, and the phone layouts.
async function screenshotsAndPhones(page) {
  await newGame(page, { time: 'clock 180000 2000' });
  const chess = new Chess();
  for (const san of ['e4', 'Nf3', 'Bc4']) {
    const move = chess.moves({ verbose: true }).find((m) => m.san === san) ?? chooseMove(chess);
    await clickAndReply(page, chess, move);
  }
  const sizes = [
    [1280, 800, false],
    [390, 844, true],
    [844, 390, true],
  ];
  for (const [width, height, touch] of sizes) {
    await page.emulate({
      viewport: { width, height, isMobile: touch, hasTouch: touch, deviceScaleFactor: 1 },
      userAgent: await browser.userAgent(),
    });
    // A change to a touch screen reloads the page by itself; loading it again
    // before its worker has fetched the engine aborts that fetch (a failed
    // request, about one run in a dozen). So the engine is let start first.
    await engineReady(page);
    await page.reload({ waitUntil: 'load' });
    await engineReady(page);
    const layout = await page.evaluate(() => {
      const r = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return {
        scroll: document.documentElement.scrollWidth,
        width: innerWidth,
        height: innerHeight,
        board: r('board'),
        moves: r('moves'),
        buttons: r('nav-next'),
        help: getComputedStyle(document.getElementById('keys-help')).display,
      };
    });
    const name = `${width}x${height}`;
    const noScroll = layout.scroll <= layout.width;
    if (width === 390) {
      check(
        noScroll &&
          layout.board.width >= 340 &&
          layout.moves.top >= layout.board.bottom &&
          layout.buttons.top - layout.board.bottom < 120 &&
          layout.help === 'none',
        `phone ${name}: no sideways scrolling, board ${Math.round(layout.board.width)} px, moves and buttons right under it, no key help`,
      );
    } else if (width === 844) {
      check(
        noScroll &&
          layout.board.bottom <= layout.height &&
          layout.board.width >= 250 &&
          layout.moves.left >= layout.board.right,
        `phone ${name}: the board (${Math.round(layout.board.width)} px) fits the height, the moves beside it`,
      );
    } else {
      check(
        noScroll && layout.board.width >= 560 && layout.help !== 'none',
        `desktop ${name}: board ${Math.round(layout.board.width)} px, key help shown`,
      );
    }
    for (const mode of ['play', 'analyse', 'settings']) {
      await page.click(`#mode-${mode}`);
      if (mode === 'analyse') await waitFor(page, () => Number(document.getElementById('an-depth').textContent) >= 5);
      const file = join(shots, `page-${mode}-${name}.png`);
      await page.screenshot({ path: file });
      console.log(`      screenshot: ${file}`);
    }
    await page.click('#mode-play');
  }
}

// Fault: served without the isolation headers the page showed nothing. Now,
// on a plain host the site's service worker reloads the page once and it
// plays with shared memory, also with the network off; where sw.js cannot be
// had the engine runs in message mode, the page says so, and it plays and
// stops its analysis; opened from a file the page says how to serve it.
async function noIsolation() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const seen = [];
  page.on('console', (m) => m.type() === 'error' && seen.push(m.text()));
  page.on('pageerror', (e) => seen.push(e.message));
  await page.goto(`${plainOrigin}/`, { waitUntil: 'load' });
  const ready = await engineReady(page);
  const hosted = () =>
    page.evaluate(() => ({
      isolated: self.crossOriginIsolated,
      mode: document.getElementById('engine-mode').textContent,
      load: performance.getEntriesByType('navigation')[0].type,
      controlled: Boolean(navigator.serviceWorker.controller),
      notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
    }));
  const first = await hosted();
  check(
    ready &&
      first.isolated &&
      first.load === 'reload' &&
      first.controlled &&
      first.mode === 'shared memory' &&
      !first.notice,
    `no isolation headers: one reload by the service worker, then shared memory (${JSON.stringify(first)})`,
  );
  const chess = new Chess();
  const e4 = chess.moves({ verbose: true }).find((m) => m.san === 'e4');
  check(
    ready && (await clickAndReply(page, chess, e4, 30000)),
    'no isolation headers: after the reload the engine replies to a move',
  );
  // With the network off, a reload as the user's (the debugging protocol's
  // own passes the service worker by) comes from the cache and plays on.
  await page.setOfflineMode(true);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(() => location.reload())]);
  const offline = await engineReady(page);
  const d4 = chess.moves({ verbose: true }).find((m) => m.san === 'd4');
  const cached = await hosted();
  check(
    offline && cached.isolated,
    `offline: the page loads from the service worker's cache, with shared memory (${JSON.stringify(cached)})`,
  );
  // The reply's time is the engine's, on a machine that may be busy: the
  // check is that one comes, not how fast.
  check(offline && (await clickAndReply(page, chess, d4, 30000)), 'offline: the engine replies to a move');
  await page.setOfflineMode(false);
  check(seen.length === 0, `no isolation headers: no console errors (${seen.join('; ')})`);
  seen.length = 0;

  await page.goto(`${noWorkerOrigin}/`, { waitUntil: 'load' });
  const started = await engineReady(page);
  const m = await hosted();
  check(
    started &&
      !m.isolated &&
      m.load === 'navigate' &&
      m.mode === 'message mode' &&
      /restarting the engine/.test(m.notice),
    `no service worker: message mode, and the page says so ("${m.notice.slice(0, 70)}…")`,
  );
  const game = new Chess();
  // Clicked: the notice moved the board down after it was first drawn.
  check(
    started &&
      (await clickAndReply(
        page,
        game,
        game.moves({ verbose: true }).find((x) => x.san === 'e4'),
      )),
    'message mode: the board takes a move by clicks below the notice, and the engine replies',
  );
  // A game going on gets no analysis: resigned, it does.
  await page.click('#resign');
  await page.click('#resign-confirm');
  await page.click('#mode-analyse');
  const deep = await waitFor(page, () => Number(document.getElementById('an-depth').textContent) >= 6);
  await page.click('#analyse');
  const stopped = await waitFor(
    page,
    () => document.getElementById('analyse').textContent === 'Start analysis',
    null,
    2000,
  );
  const nodes = await text(page, '#an-time');
  await new Promise((r) => setTimeout(r, 500));
  const still = nodes === (await text(page, '#an-time'));
  await page.click('#analyse');
  const again = await waitFor(
    page,
    () =>
      document.getElementById('analyse').textContent !== 'Start analysis' &&
      Number(document.getElementById('an-depth').textContent) >= 6,
  );
  check(
    deep && stopped && still && again,
    `message mode: Stop ends the analysis at once (${nodes} nodes, no more after it), and it starts again (${deep}, ${stopped}, ${still}, ${again})`,
  );
  await page.click('#analyse');
  await page.click('#mode-play');
  await page.screenshot({ path: join(shots, 'page-no-isolation.png') });
  // The refused sw.js is the one error this host is made to give.
  const others = seen.filter((e) => !/sw\.js|ServiceWorker|404/.test(e));
  check(others.length === 0, `message mode: no console errors beside the refused sw.js (${others.join('; ')})`);

  await page.goto(`file://${join(site, 'index.html')}`, { waitUntil: 'load' });
  const fromFile = await page.evaluate(() => ({
    shown: !document.getElementById('no-script').hidden,
    text: document.getElementById('no-script').textContent.replace(/\s+/g, ' '),
  }));
  check(
    fromFile.shown && fromFile.text.includes('serve.mjs'),
    `opened from a file, the page says how to serve it ("${fromFile.text.slice(0, 60)}…")`,
  );
  await context.close();
}

// --- Review and levels -----------------------------------------------------------------

// Reviews the game shown at a budget and waits for the graph.
async function review(page, budget = 'quick', timeout = 120000) {
  await page.select('#review-budget', budget);
  await page.click('#review-start');
  // A wait of a minute at most at a time: a longer one is cut short.
  const until = Date.now() + timeout;
  let done = false;
  while (!done && Date.now() < until)
    done = await waitFor(
      page,
      () =>
        document.querySelector('#eval-graph svg') &&
        !document.getElementById('review-result').hidden &&
        document.getElementById('review-progress').hidden,
      null,
      Math.min(50000, until - Date.now()),
    );
  return done;
}

// The position of the current move in the list (its node), and the graph's marker.
function shownAt(page) {
  return page.evaluate(() => ({
    node: document.querySelector('#moves .current')?.dataset.node ?? null,
    marker: document.querySelector('#eval-graph .graph-current')?.getAttribute('x1') ?? null,
  }));
}

// A short game against level 2, reviewed at the quick budget: the progress
// shows while it runs, then the graph, and a click on it moves the board.
async function reviewShortGame(page) {
  await page.click('#mode-play');
  await page.select('#level', '2');
  await newGame(page);
  const chess = new Chess();
  for (let i = 0; i < 4; i++) {
    const reply = await clickAndReply(page, chess, chooseMove(chess));
    if (!reply)
      console.log(
        `      no reply: ${chess.history().join(' ')}; ${await statusText(page)}; ${await text(page, '#moves')}`,
      );
  }
  const label = await text(page, '#review-start');
  // No review of a game going on, even on a time a move: once resigned, it runs.
  const barred = await page.$eval('#review-start', (b) => b.disabled);
  await page.click('#resign');
  await page.click('#resign-confirm');
  // A deep review: the moves can be walked through while it runs, and Cancel ends it.
  await page.select('#review-budget', 'deep');
  await page.click('#review-start');
  const progress = await waitFor(page, () => !document.getElementById('review-progress').hidden);
  await page.click('#nav-first');
  const walked = await waitFor(page, () => document.getElementById('nav-first').disabled);
  await page.click('#review-cancel');
  const cancelled = await waitFor(
    page,
    () =>
      document.getElementById('review-message').textContent === 'Review cancelled.' &&
      document.getElementById('review-progress').hidden &&
      document.getElementById('review-result').hidden,
  );
  check(
    label === 'Review the game so far' && barred && progress && walked && cancelled,
    `"${label}" held off while the game goes on (${barred}); once resigned, a progress bar while it runs,` +
      ' the moves walked through meanwhile, and Cancel ends it',
  );
  await page.click('#nav-last');
  const done = await review(page, 'quick');
  check(done, `then a quick review gives the graph (${chess.history().length} half-moves)`);
  const before = await shownAt(page);
  const box = await page.$eval('#eval-graph svg', (e) => e.getBoundingClientRect().toJSON());
  await page.mouse.click(box.left + box.width * 0.25, box.top + box.height / 2);
  const moved = await waitFor(page, (n) => document.querySelector('#moves .current')?.dataset.node !== n, before.node);
  const after = await shownAt(page);
  const ply = Math.round(0.25 * chess.history().length);
  const fen = new Chess();
  for (const m of chess.history().slice(0, ply)) fen.move(m);
  const board = (await page.$eval('#board cg-board', () => true)) && (await plies(page)) === chess.history().length;
  check(
    moved && after.marker !== before.marker && board,
    `a click a quarter along the graph shows half-move ${ply}` +
      ` (node ${before.node} to ${after.node}), and the graph's marker follows (${before.marker} to ${after.marker})`,
  );
  await page.click('#mode-analyse');
  check((await boardFen(page)) === fen.fen(), `the board shows that position: ${fen.fen()}`);
}

// The green arrow on the board, as from and to squares (White's view).
function greenArrow(page) {
  return page.evaluate(() => {
    const line = [...document.querySelectorAll('#board svg.cg-shapes line')].find(
      (l) => l.getAttribute('stroke') === '#15781B',
    );
    if (!line) return null;
    const sq = (x, y) => 'abcdefgh'[Math.round(x + 3.5)] + (Math.round(3.5 - y) + 1);
    const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((a) => Number(line.getAttribute(a)));
    // The line stops short of the target square's middle, toward its arrowhead.
    const len = Math.hypot(x2 - x1, y2 - y1);
    const k = (len + 10 / 64) / len;
    return { from: sq(x1, y1), to: sq(x1 + (x2 - x1) * k, y1 + (y2 - y1) * k) };
  });
}

// A known blunder in an imported game is marked "??", with the better move as
// an arrow and a line in SAN; the summary counts it; the annotated PGN reads
// back; screenshots of the review at desktop and phone size.
async function reviewBlunder(page) {
  await page.click('#mode-analyse');
  await page.click('#analyse'); // the engine's own arrow aside, only the review's is drawn
  await page.$eval('#pgn-in', (t, v) => (t.value = v), BLUNDER_PGN);
  await page.click('#import-pgn');
  await waitFor(page, () => document.getElementById('pgn-message').textContent.startsWith('Imported'));
  const label = await text(page, '#review-start');
  // The deeper check of a mark is seen as it happens, the page still in use.
  await page.select('#review-budget', 'quick');
  await page.click('#review-start');
  const checking = await waitFor(page, () =>
    /^Checking mark \d+ of \d+: .+ against .+, a deeper look \(\d of \d\)$/.test(
      document.getElementById('review-count').textContent,
    ),
  );
  const checkSaid = await text(page, '#review-count');
  if (checking) {
    await page.screenshot({ path: join(shots, 'page-review-checking-1280x800.png') });
    await page.setViewport({ width: 390, height: 844 });
    await page.$eval('#review-progress', (e) => e.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(shots, 'page-review-checking-390x844.png') });
    await page.setViewport({ width: 1280, height: 800 });
  }
  check(checking, `the deeper check of each mark has its progress line: "${checkSaid}"`);
  const done = await review(page, 'quick');
  const marked = await page.$$eval('#moves .move[data-mark]', (l) =>
    l.map((e) => `${e.firstChild.textContent}${e.dataset.mark}`),
  );
  check(
    done && label === 'Review the game' && marked.includes('Qxf7+??'),
    `the imported game reviewed: marked ${marked.join(', ')}`,
  );
  const graphMarks = await page.$$eval('#eval-graph .graph-mark.blunder', (l) => l.map((e) => e.dataset.ply));
  check(graphMarks.includes('5'), `the blunder is marked on the graph too (half-moves ${graphMarks.join(', ')})`);
  await page.$$eval('#moves .move[data-mark]', (l) => l.find((e) => e.dataset.mark === '??').click());
  const said = await text(page, '#review-move');
  // The board draws its shapes on its next frame.
  await waitFor(page, () =>
    [...document.querySelectorAll('#board svg.cg-shapes line')].some((l) => l.getAttribute('stroke') === '#15781B'),
  );
  const arrow = await greenArrow(page);
  const best = /– (\S+) was best/.exec(said)?.[1];
  const game = new Chess();
  for (const san of ['e4', 'e5', 'Qh5', 'Nc6']) game.move(san);
  const bestMove = best ? game.moves({ verbose: true }).find((m) => m.san === best) : null;
  check(
    said.startsWith('A blunder: Qxf7+??') && bestMove && arrow?.from === bestMove.from && arrow?.to === bestMove.to,
    `at the blunder: "${said}", the better move as an arrow ${arrow?.from}-${arrow?.to}`,
  );
  const summary = await page.$$eval('#review-summary tr[data-side]', (l) =>
    l.map((r) => [...r.children].map((c) => c.textContent).join(' | ')),
  );
  console.log(`      summary: ${summary.join(' / ')}`);
  check(
    summary.length === 2 && summary[0].split(' | ')[3] === '1',
    `the summary counts White's blunder: ${summary[0]}`,
  );
  // The download's file, caught as it is made.
  await page.evaluate(() => {
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.saved = blob.text();
      return make(blob);
    };
  });
  await page.click('#review-pgn');
  const pgn = await page.evaluate(() => window.saved);
  const back = new Chess();
  let read = false;
  try {
    back.loadPgn(pgn);
    read = back.history().length === 9;
  } catch {
    read = false;
  }
  check(read && pgn.includes('$4') && /\[%eval -?\d+\.\d\d\]/.test(pgn), 'the annotated PGN (evals, NAGs) reads back');
  for (const [width, height] of [
    [1280, 800],
    [390, 844],
  ]) {
    await page.setViewport({ width, height });
    await page.evaluate(() => scrollTo(0, 0));
    // The page is laid out for the new size a moment after the change.
    await waitFor(page, () => document.documentElement.scrollWidth <= innerWidth);
    const fits = await page.evaluate(() => {
      const box = document.getElementById('review-box').getBoundingClientRect();
      const cells = [...document.querySelectorAll('#review-summary th, #review-summary td')];
      const over = cells
        .filter((c) => c.scrollWidth > c.clientWidth)
        .map((c) => `${c.textContent} ${c.scrollWidth}>${c.clientWidth}`);
      return {
        ok: document.documentElement.scrollWidth <= innerWidth && box.right <= innerWidth && over.length === 0,
        why: `${document.documentElement.scrollWidth} ${box.right} ${over.join(', ')}`,
      };
    });
    if (!fits.ok) console.log(`      ${fits.why}`);
    check(fits.ok, `at ${width}x${height} the review fits the width, every figure of the summary in its cell`);
    const file = join(shots, `page-review-${width}x${height}.png`);
    await page.screenshot({ path: file, fullPage: width < 500 });
    console.log(`      screenshot: ${file}`);
  }
}

// The level and the style are chosen with the game and kept across a
// reload; the level plays the game; the sound switch is kept too, and mutes.
async function levelsKept(page) {
  await page.click('#mode-play');
  const levels = await page.$$eval('#level option', (l) => l.map((o) => o.value));
  await page.select('#level', '3');
  await page.select('#personality', 'aggressive');
  const about = await text(page, '#level-about');
  await page.click('#sound');
  await page.reload({ waitUntil: 'load' });
  await engineReady(page);
  const kept = await page.evaluate(() => [
    document.getElementById('level').value,
    document.getElementById('personality').value,
    document.getElementById('sound').textContent,
  ]);
  check(
    levels.length === 8 && about.length > 0 && kept.join(',') === '3,aggressive,Sound off',
    `levels ${levels.join(' ')}; level 3 and Aggressive kept across a reload, and the sound switch (${kept.join(', ')})`,
  );
  // Each tone is an oscillator: count them to hear the page.
  await page.evaluate(() => {
    window.tones = 0;
    const make = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function () {
      window.tones++;
      return make.call(this);
    };
  });
  await newGame(page);
  const chess = new Chess();
  await clickAndReply(
    page,
    chess,
    chess.moves({ verbose: true }).find((m) => m.san === 'e4'),
  );
  const silent = await page.evaluate(() => window.tones);
  const pgn = await page.$eval('#pgn', (t) => t.value);
  check(
    pgn.includes('[Black "Ostrel level 3"]') && chess.history().length === 2,
    `level 3 replies (${chess.history()[1]}) and is named in the PGN`,
  );
  await page.click('#sound');
  await clickAndReply(page, chess, chooseMove(chess));
  const heard = await page.evaluate(() => window.tones);
  check(
    silent === 0 && heard > 0,
    `muted no sound (${silent} tones); sound on, a move and the reply sound (${heard} tones)`,
  );
}

// The review's time for a 40-move game at each budget (printed, not judged).
async function reviewTimes(page) {
  const chess = new Chess();
  while (chess.history().length < 80 && !chess.isGameOver()) chess.move(chooseMove(chess));
  await page.click('#mode-analyse');
  await page.click('#analyse');
  await page.$eval('#pgn-in', (t, v) => (t.value = v), chess.pgn());
  await page.click('#import-pgn');
  await waitFor(page, () => document.getElementById('pgn-message').textContent.startsWith('Imported'));
  for (const budget of ['quick', 'normal', 'deep']) {
    const t = Date.now();
    const done = await review(page, budget, 900000); // every mark checked deeper: minutes for a poor game
    console.log(
      `      review of ${chess.history().length} half-moves at ${budget}: ${((Date.now() - t) / 1000).toFixed(1)} s` +
        ` (${await text(page, '#review-message')})`,
    );
    check(done, `the ${budget} review finished`);
  }
}
