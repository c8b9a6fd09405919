// The page in chromium, as a player sets up a position in the board editor
// (by drag and by click, side to move, castling) and plays it, and premoves
// while the engine thinks.
// node web/test/browser-editor.mjs <site> <chromium> [<screenshot folder>]
// Prints "ok ..." or "FAIL ..." per check and "editor: N passed, M failed".
import { join } from 'node:path';
import { check } from './checks.mjs';
import {
  atEachSize,
  clickSquare,
  engineReady,
  fenGameStarted,
  moveCount,
  openPage,
  pageCheck,
  sans,
  servedArgs,
  squareAt,
  text,
  waitFor,
} from './page-session.mjs';

const { chromium, shots, server } = await servedArgs();

const centre = (page, sel) =>
  page.$eval(sel, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
}
const spare = (piece) => `.spare-tool[data-tool="${piece}"]`;
const edFen = (page) => page.$eval('#ed-fen', (i) => i.value);
const settle = () => new Promise((r) => setTimeout(r, 150));
// The board marks a premove's squares on its next frame; squares no longer
// marked are hidden, kept for reuse.
const premoveShown = async (page) => {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page.$$eval('#board square.current-premove', (l) => l.filter((s) => s.style.display !== 'none').length);
};
const status = (page) => text(page, '#status');

// A new game from the initial position, 1.e4 played, and Ostrel thinking on its reply.
async function openWithE4(page) {
  await page.select('#start-from', 'start');
  await page.click('#new-game');
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 15000);
  await clickSquare(page, 'e2');
  await clickSquare(page, 'e4');
  await waitFor(page, () => document.getElementById('status').textContent === 'Ostrel is thinking…', null, 8000);
}

await pageCheck('editor', 'the editor test', { chromium, server }, async (chrome) => {
  const page = await openPage(chrome, server.origin);

  // --- K+Q against K, built by drag and by click --------------------------------------
  await page.click('#mode-editor');
  check(
    (await waitFor(page, () => !document.getElementById('panel-editor').hidden)) &&
      (await edFen(page)) === 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
    'the editor opens on the position shown',
  );
  // A piece dragged on from a spare row, then the board's own pieces dragged:
  // they move, and no copy of the spare piece is stamped where they stood.
  const onEditor = (sq) => squareAt(page, sq, 'editor-board');
  await drag(page, await centre(page, spare('q')), await onEditor('d5'));
  await settle();
  await drag(page, await onEditor('e2'), await onEditor('e4'));
  await settle();
  await drag(page, await onEditor('g1'), await onEditor('f3'));
  await settle();
  check(
    (await edFen(page)) === 'rnbqkbnr/pppppppp/8/3q4/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1',
    `after a spare queen dragged on, e2-e4 and Ng1-f3 dragged move those pieces (${await edFen(page)})`,
  );
  // A FEN typed and Enter pressed, the focus left in the box: the box follows the next change.
  await page.$eval('#ed-fen', (i) => (i.value = ''));
  await page.type('#ed-fen', '4k3/8/8/8/8/8/4P3/4K3 w KQkq - 0 1'); // the rights wanted stay for what follows
  await page.keyboard.press('Enter');
  await settle();
  const focused = await page.evaluate(() => document.activeElement?.id);
  await drag(page, await onEditor('e2'), await onEditor('e4'));
  await settle();
  check(
    focused === 'ed-fen' && (await edFen(page)) === '4k3/8/8/8/4P3/8/8/4K3 w - - 0 1',
    `after a typed FEN and Enter (focus on ${focused}), the box follows the board (${await edFen(page)})`,
  );
  await page.click('#ed-clear');
  check((await edFen(page)) === '8/8/8/8/8/8/8/8 w - - 0 1', 'Clear board empties it, no rights left');
  await drag(page, await centre(page, spare('K')), await squareAt(page, 'e1', 'editor-board'));
  await drag(page, await centre(page, spare('k')), await squareAt(page, 'e8', 'editor-board'));
  await settle();
  check(
    (await edFen(page)) === '4k3/8/8/8/8/8/8/4K3 w - - 0 1',
    `the kings dragged on from the spare rows (${await edFen(page)})`,
  );
  await page.click(spare('Q'));
  await clickSquare(page, 'd1', 'editor-board');
  await clickSquare(page, 'a5', 'editor-board');
  await clickSquare(page, 'a5', 'editor-board'); // the same piece again: taken off
  await page.click(spare('R'));
  await clickSquare(page, 'h1', 'editor-board');
  await clickSquare(page, 'a1', 'editor-board');
  await page.click(spare('trash'));
  await clickSquare(page, 'a1', 'editor-board');
  await settle();
  check(
    (await edFen(page)) === '4k3/8/8/8/8/8/8/3QK2R w K - 0 1',
    `pieces put by click, one clicked off again, one binned; White's O-O is kept (${await edFen(page)})`,
  );
  const offered = await page.$$eval('.castling input', (l) =>
    l.map((b) => `${b.id.slice(-1)}:${b.disabled ? 'off' : b.checked ? 'on' : 'no'}`),
  );
  check(offered.join(' ') === 'K:on Q:off k:off q:off', `only the possible right is offered (${offered.join(' ')})`);
  await page.click('#ed-castle-K');
  await page.select('#ed-turn', 'b');
  check(
    (await edFen(page)) === '4k3/8/8/8/8/8/8/3QK2R b - - 0 1',
    `Black to move, O-O taken away (${await edFen(page)})`,
  );
  // With the pointer, pieces move freely; off the board they go.
  await page.click(spare('pointer'));
  await drag(page, await squareAt(page, 'h1', 'editor-board'), { x: 5, y: 5 });
  await drag(page, await squareAt(page, 'd1', 'editor-board'), await squareAt(page, 'd4', 'editor-board'));
  await settle();
  check(
    (await edFen(page)) === '4k3/8/8/8/3Q4/8/8/4K3 b - - 0 1',
    `the rook dragged off the board, the queen moved (${await edFen(page)})`,
  );
  // A FEN typed in sets the board up.
  await page.$eval('#ed-fen', (i) => i.focus());
  await page.$eval('#ed-fen', (i) => (i.value = ''));
  await page.keyboard.type('r3k2r/8/8/3pP3/8/8/8/4K3 w kq d6');
  await settle();
  const pieces = await page.$$eval('#editor-board piece:not(.ghost)', (l) => l.length);
  const ep = await page.$eval('#ed-ep', (s) => [...s.options].map((o) => o.value).join(','));
  check(
    pieces === 6 && ep === '-,d6' && (await page.$eval('#ed-ep', (s) => s.value)) === 'd6',
    `a typed FEN sets the board and the en passant square (${pieces} pieces; ${ep})`,
  );
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, () => document.getElementById('engine-state').textContent === 'engine ready', null, 30000);
  check(
    !(await page.$eval('#panel-editor', (p) => p.hidden)) &&
      (await edFen(page)) === 'r3k2r/8/8/3pP3/8/8/8/4K3 w kq d6 0 1' &&
      (await page.$$eval('#editor-board piece:not(.ghost)', (l) => l.length)) === 6,
    `the editor and its position are kept across a reload (${await edFen(page)})`,
  );
  if (shots) {
    await atEachSize(page, async (w, h) => {
      await new Promise((r) => setTimeout(r, 300));
      await page.screenshot({ path: join(shots, `editor-${w}x${h}.png`), fullPage: true });
    });
    await new Promise((r) => setTimeout(r, 300));
  }

  // --- Refused positions ----------------------------------------------------------------
  const setTyped = async (fen) => {
    await page.$eval(
      '#ed-fen',
      (i, f) => {
        i.value = f;
        i.dispatchEvent(new Event('input'));
      },
      fen,
    );
  };
  await setTyped('4k3/8/8/8/8/8/8/3KK3 w - - 0 1');
  await page.click('#ed-play');
  const twoKings = await text(page, '#ed-message');
  check(
    twoKings.includes('White has 2 kings') && !(await page.$eval('#panel-editor', (p) => p.hidden)),
    `two white kings: refused on the page (${twoKings})`,
  );
  await setTyped('4k2R/8/8/8/8/8/8/4K3 w - - 0 1');
  await page.click('#ed-analyse');
  check(
    (await text(page, '#ed-message')).includes('Black is in check with White to move'),
    `the side not to move in check (${await text(page, '#ed-message')})`,
  );
  // Three queens beside eight pawns: the engine sees what the page does not.
  await setTyped('4k3/8/8/8/8/QQQ5/PPPPPPPP/4K3 w - - 0 1');
  await page.click('#ed-play');
  check(
    (await waitFor(page, () => document.getElementById('ed-message').textContent.startsWith('The engine refused'))) &&
      (await text(page, '#ed-message')).includes('promoted'),
    `the engine refuses what the page lets by, and it is said (${await text(page, '#ed-message')})`,
  );

  // --- Analyse and play from an edited position --------------------------------------------
  await setTyped('4k3/8/8/8/8/8/8/3QK3 w - - 0 1');
  await page.click('#ed-analyse');
  check(
    await waitFor(
      page,
      () =>
        !document.getElementById('panel-analyse').hidden &&
        document.getElementById('fen-input').value === '4k3/8/8/8/8/8/8/3QK3 w - - 0 1',
    ),
    'Analyse opens the position in Analyse',
  );
  // The engine's arrow on the board, the editor in its place, then Analyse
  // from the editor: the arrows find the board where it is, with no errors.
  const errors = [];
  const onConsole = (m) => m.type() === 'error' && errors.push(m.text());
  page.on('console', onConsole);
  const arrowOn = () =>
    waitFor(page, () => document.querySelectorAll('#board svg.cg-shapes line').length > 0, null, 10000);
  const arrowFirst = await arrowOn();
  await page.click('#mode-editor');
  await settle();
  await page.click('#ed-analyse');
  await waitFor(page, () => !document.getElementById('panel-analyse').hidden);
  const arrowAgain = await arrowOn();
  await settle();
  page.off('console', onConsole);
  check(
    arrowFirst && arrowAgain && errors.length === 0,
    `Analyse, the editor, Analyse from it: the arrow each time, no console errors (${errors.join('; ') || 'none'})`,
  );
  await page.click('#fen-edit');
  check(
    (await waitFor(page, () => !document.getElementById('panel-editor').hidden)) &&
      (await edFen(page)) === '4k3/8/8/8/8/8/8/3QK3 w - - 0 1',
    'Board editor in Analyse opens the editor on the position analysed',
  );
  await page.click('#ed-play');
  const playing = await waitFor(
    page,
    () =>
      !document.getElementById('panel-play').hidden && document.getElementById('status').textContent === 'Your move.',
    null,
    15000,
  );
  const pgn = await page.$eval('#pgn', (t) => t.value);
  check(
    playing && pgn.includes('[FEN "4k3/8/8/8/8/8/8/3QK3 w - - 0 1"]'),
    'Play from here starts a game from the edited position',
  );
  await clickSquare(page, 'd1');
  await clickSquare(page, 'd6');
  check(
    (await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2, null, 15000)) &&
      (await sans(page))[0] === 'Qd6',
    `a move in it, and Ostrel's reply (${(await sans(page)).join(' ')})`,
  );

  // --- Premoves -------------------------------------------------------------------------
  await page.select('#time-control', 'movetime 5000');
  await openWithE4(page);
  await clickSquare(page, 'g1');
  await clickSquare(page, 'f3');
  const marked = await premoveShown(page);
  const thinking = (await moveCount(page)) === 1;
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length >= 3, null, 15000);
  check(
    thinking && marked === 2 && (await sans(page))[2] === 'Nf3',
    `a premove made while Ostrel thinks (its squares marked: ${marked}) is played at once after the reply (${(await sans(page)).join(' ')})`,
  );
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 15000);
  // One cancelled by a click on an empty square, one by a right-click: neither is played.
  for (const [how, cancel] of [
    ['a click elsewhere', () => clickSquare(page, 'h5')],
    ['a right-click', () => clickSquare(page, 'a4', 'board', 'right')],
  ]) {
    const count = await moveCount(page);
    await clickSquare(page, 'd2');
    await clickSquare(page, 'd3');
    await waitFor(page, () => document.getElementById('status').textContent === 'Ostrel is thinking…', null, 8000);
    await clickSquare(page, 'f1');
    await clickSquare(page, 'e2');
    const set = await premoveShown(page);
    await cancel();
    const gone = (await premoveShown(page)) === 0;
    await waitFor(page, (n) => document.querySelectorAll('#moves .move[data-node]').length === n + 2, count, 15000);
    await new Promise((r) => setTimeout(r, 500));
    check(
      set === 2 && gone && (await moveCount(page)) === count + 2 && (await status(page)) === 'Your move.',
      `a premove cancelled by ${how} is not played (marked ${set}, then ${gone ? 'not' : 'still'}; ${(await sans(page)).slice(count).join(' ')}; ${await status(page)})`,
    );
    await page.click('#take-back'); // d3 out again, for the next round
    await waitFor(page, (n) => document.querySelectorAll('#moves .move[data-node]').length === n, count);
  }
  // A premove to the last rank is played as a queen, with no question (auto-queen is off).
  await page.select('#start-from', 'fen');
  await page.$eval('#start-fen', (i) => (i.value = ''));
  const promotionFen = '7k/P7/8/8/8/8/8/4K3 w - - 0 1';
  await page.type('#start-fen', promotionFen);
  await page.select('#side', 'w');
  await page.click('#new-game');
  await fenGameStarted(page, promotionFen);
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 15000);
  const autoQueen = await page.$eval('#auto-queen', (i) => i.checked);
  await clickSquare(page, 'e1');
  await clickSquare(page, 'd2');
  await waitFor(page, () => document.getElementById('status').textContent === 'Ostrel is thinking…', null, 8000);
  await clickSquare(page, 'a7');
  await clickSquare(page, 'a8');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length >= 3, null, 15000);
  const promoted = (await sans(page))[2] ?? '';
  const asked = await page.$eval('#promotion', (d) => !d.hidden);
  check(
    !autoQueen && promoted.startsWith('a8=Q') && !asked,
    `a premove to the last rank becomes a queen at once (${(await sans(page)).join(' ')}; the piece asked: ${asked})`,
  );
  await openWithE4(page);
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 15000);
  // Premoves off in Settings: a move while Ostrel thinks is not taken.
  await page.click('#mode-settings');
  await page.click('#premoves');
  await page.click('#mode-play');
  const before = await moveCount(page);
  await clickSquare(page, 'b1');
  await clickSquare(page, 'c3');
  await waitFor(page, () => document.getElementById('status').textContent === 'Ostrel is thinking…', null, 8000);
  await clickSquare(page, 'f1');
  await clickSquare(page, 'c4');
  const none = await premoveShown(page);
  await waitFor(page, (n) => document.querySelectorAll('#moves .move[data-node]').length === n + 2, before, 15000);
  await new Promise((r) => setTimeout(r, 500));
  check(
    none === 0 && (await moveCount(page)) === before + 2,
    `with premoves off none is taken (marked ${none}; ${before} moves before; ${(await sans(page)).slice(before).join(' ')})`,
  );
  if (shots) {
    await page.click('#mode-settings');
    await page.click('#premoves');
    await page.click('#mode-play');
    await clickSquare(page, 'a2');
    await clickSquare(page, 'a3');
    await waitFor(page, () => document.getElementById('status').textContent === 'Ostrel is thinking…', null, 8000);
    await clickSquare(page, 'f1');
    await clickSquare(page, 'c4');
    await page.screenshot({ path: join(shots, 'premove-1280x800.png') });
  }
  // --- On a phone: taps put pieces on and take them off ------------------------------------
  const phone = await chrome.browser.newPage();
  await phone.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await phone.goto(`${server.origin}/`, { waitUntil: 'load' });
  await engineReady(phone);
  await phone.tap('#mode-editor');
  await phone.tap('#ed-clear');
  await phone.select('#ed-turn', 'w'); // the editor opened on the game's position, whoever was to move there
  const tapSquare = async (sq) => {
    await phone.$eval('#editor-board', (e) => e.scrollIntoView({ block: 'nearest' }));
    const p = await squareAt(phone, sq, 'editor-board');
    await phone.touchscreen.tap(p.x, p.y);
  };
  // A player scrolls to what they tap: a spare row may be off the screen.
  const tapTool = async (piece) => {
    await phone.$eval(spare(piece), (e) => e.scrollIntoView({ block: 'nearest' }));
    const p = await centre(phone, spare(piece));
    await phone.touchscreen.tap(p.x, p.y);
  };
  for (const [piece, sq] of [
    ['K', 'g1'],
    ['k', 'g8'],
    ['P', 'h2'],
    ['P', 'h3'],
  ]) {
    await tapTool(piece);
    await tapSquare(sq);
  }
  await tapTool('trash');
  await tapSquare('h3');
  // A finger drags a queen on from the spare row, the row and the board in sight.
  await phone.evaluate(() => window.scrollTo(0, 0));
  const from = await centre(phone, spare('q'));
  const to = await squareAt(phone, 'd4', 'editor-board');
  await phone.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= 6; i++)
    await phone.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / 6, from.y + ((to.y - from.y) * i) / 6);
  await phone.touchscreen.touchEnd();
  await settle();
  const tapped = await edFen(phone);
  check(
    tapped === '6k1/8/8/8/3q4/8/7P/6K1 w - - 0 1',
    `taps put pieces on, the bin takes one off, a finger drags one on (${tapped})`,
  );
  await phone.close();
});
