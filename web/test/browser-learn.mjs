// The page in chromium: learning from the mistakes of a reviewed game, as a
// player does it. 3...Nf6?? lets White mate at once; the player tries the
// game's move again and a move that also loses (both refused), then finds
// one that holds (3...g6, not the engine's own 3...Qe7); a second run
// shows the better move and counts it missed; a game lost in Play offers
// the player's side and refuses a winning move where a mate was there.
// The same game's opening name stands over the move list, fetched once the
// engine is ready.
// node web/test/browser-learn.mjs <site> <chromium> [<screenshot folder>]
// Prints "ok ..." or "FAIL ..." per check and "learn: N passed, M failed".
import { join } from 'node:path';
import { check } from './checks.mjs';
import {
  atEachSize,
  clickSquare,
  fenGameStarted,
  importPgn,
  moveCount,
  openPage,
  pageCheck,
  servedArgs,
  text,
  waitFor,
} from './page-session.mjs';

const { chromium, shots, server } = await servedArgs();

const GAME = '[White "Ann"]\n[Black "Bob"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0';
const BEFORE_NF6 = 'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3';

const boardMove = async (page, from, to) => {
  await clickSquare(page, from);
  await clickSquare(page, to);
};
const typeMove = async (page, san) => {
  await page.$eval('#move-input', (i, v) => (i.value = v), san);
  await page.click('#move-form button[type="submit"]');
};
const verdict = (page) => text(page, '#learn-verdict');
// The verdict once the engine has judged: anything but "Checking …".
const judged = (page, start) =>
  waitFor(
    page,
    (s) => {
      const v = document.getElementById('learn-verdict').textContent;
      return v.startsWith(s) && !v.startsWith('Checking');
    },
    start,
    30000,
  );
const piecesOn = (page) => page.$$eval('#board cg-board piece', (l) => l.length);
const greenArrows = (page) =>
  page.$$eval('svg.cg-shapes line', (l) => l.filter((e) => /15781B/i.test(e.getAttribute('stroke'))).length);

await pageCheck('learn', 'the learn test', { chromium, server }, async (chrome) => {
  const asked = [];
  const page = await openPage(chrome, server.origin, (p) =>
    p.on('request', (r) => r.url().startsWith(server.origin) && asked.push(new URL(r.url()).pathname)),
  );
  check(await importPgn(page, GAME), 'the game with the blunder 3...Nf6?? is imported');

  // --- The opening's name ---------------------------------------------------------
  const opening = () => page.$eval('#opening', (p) => (p.hidden ? '' : p.textContent.trim()));
  check(
    (await waitFor(page, () => !document.getElementById('opening').hidden, null, 10000)) &&
      (await opening()) === "C20 King's Pawn Game: Wayward Queen Attack",
    `out of the table after 2.Qh5, the deepest known position names the game (${await opening()})`,
  );
  const wasm = asked.indexOf('/ostrel.wasm');
  const table = asked.indexOf('/openings.json');
  check(
    wasm >= 0 && table > wasm,
    `the names are fetched on their own after the engine (requests: ${asked.join(' ')})`,
  );
  await page.click('#nav-first');
  check(await waitFor(page, () => document.getElementById('opening').hidden), 'the initial position has no name');
  await page.click('#nav-next');
  check(
    await waitFor(page, () => document.getElementById('opening').textContent.trim() === "B00 King's Pawn Game"),
    `after 1.e4: ${await opening()}`,
  );
  await page.click('#nav-last');
  await page.$eval('#review-budget', (s) => (s.value = 'quick'));
  await page.click('#review-start');
  check(
    await waitFor(page, () => !document.getElementById('review-result').hidden, null, 60000),
    'the game is reviewed',
  );
  const movesBefore = await text(page, '#moves');
  check(/Nf6\?\?/.test(movesBefore), `3...Nf6 is marked a blunder (${movesBefore})`);

  // White's side first: the imported game is no one's, so White is offered.
  check(
    (await page.$eval('#learn-side', (s) => s.value)) === 'w',
    'White is the side offered for a game the player did not play',
  );
  // 2.Qh5 is only an inaccuracy: nothing for White to learn.
  await page.click('#learn-start');
  check(
    (await waitFor(
      page,
      () => document.getElementById('learn-message').textContent === 'White made no mistakes or blunders in this game.',
    )) && (await page.$eval('#learn-box', (b) => b.hidden)),
    `White has nothing to go through (${await text(page, '#learn-message')})`,
  );
  await page.select('#learn-side', 'b');
  await page.click('#learn-start');
  check(await waitFor(page, () => !document.getElementById('learn-box').hidden), 'the exercise opens');
  const count = await text(page, '#learn-count');
  check(count === 'Blunder 1 of 1: 3… Nf6?? was played.', `it names the blunder (${count})`);
  check(
    (await text(page, '#learn-prompt')) === 'Find a better move for Black.',
    'and asks for a better move for Black',
  );
  check((await page.$eval('#fen-input', (i) => i.value)) === BEFORE_NF6, 'the position is the one before 3...Nf6');
  check(await page.$eval('#board', (b) => b.classList.contains('orientation-black')), 'seen from Black’s side');
  check(
    await page.$eval('#an-lines', (l) => getComputedStyle(l).visibility === 'hidden'),
    'the engine’s lines are hidden meanwhile',
  );

  // The game's own move, by clicks: refused at once.
  await boardMove(page, 'g8', 'f6');
  check(await judged(page, 'Nf6 is the move played'), `the game's move is refused (${await verdict(page)})`);
  check((await piecesOn(page)) === 32, 'and taken back from the board');
  if (shots) {
    await atEachSize(page, async (w, h) => {
      check(
        await waitFor(page, () => document.documentElement.scrollWidth <= innerWidth, null, 3000),
        `at ${w}x${h} the page does not scroll sideways during the exercise`,
      );
      await page.screenshot({ path: join(shots, `learn-try-again-${w}x${h}.png`), fullPage: true });
    });
  }
  // A move typed in the move box that loses as fast: refused by the engine.
  await typeMove(page, 'a6');
  check(await judged(page, 'a6 is not good enough'), `3...a6 is refused by the engine (${await verdict(page)})`);
  // Then a move that holds, though not the engine's first choice (3...Qe7): the engine judges it.
  await boardMove(page, 'g7', 'g6');
  check(await judged(page, 'g6 is good.'), `3...g6 is accepted by the engine (${await verdict(page)})`);
  check((await text(page, '#moves')) === movesBefore, 'the tries never enter the game');
  check(await page.$eval('#learn-show', (b) => b.hidden), 'once solved there is no best move to show');
  await page.click('#learn-next');
  const done = await text(page, '#learn-prompt');
  check(done === 'Found at the first try: 0; after another try: 1; missed: 0.', `the tally at the end (${done})`);
  if (shots) await page.screenshot({ path: join(shots, 'learn-done-1280x800.png'), fullPage: true });
  await page.click('#learn-stop');
  check(await waitFor(page, () => document.getElementById('learn-box').hidden), 'Close ends it');
  check(
    await page.$eval('#an-lines', (l) => getComputedStyle(l).visibility === 'visible'),
    'and the engine’s lines are back',
  );

  // A second run: a wrong try, then the best move shown as the green arrow.
  await page.click('#learn-start');
  await waitFor(page, () => !document.getElementById('learn-box').hidden);
  await boardMove(page, 'a7', 'a6');
  await judged(page, 'a6');
  check(!(await page.$eval('#learn-show', (b) => b.hidden)), 'after a wrong try the best move may be shown');
  await page.click('#learn-show');
  const drawn = await waitFor(
    page,
    () =>
      document.getElementById('learn-verdict').textContent.endsWith('was best (the green arrow).') &&
      [...document.querySelectorAll('svg.cg-shapes line')].filter((e) => /15781B/i.test(e.getAttribute('stroke')))
        .length === 1,
  );
  check(
    drawn,
    `the best move is shown as a green arrow (${await verdict(page)}, ${await greenArrows(page)} green arrows)`,
  );
  if (shots) await page.screenshot({ path: join(shots, 'learn-shown-1280x800.png'), fullPage: true });
  await page.click('#learn-next');
  const missed = await text(page, '#learn-prompt');
  check(missed === 'Found at the first try: 0; after another try: 0; missed: 1.', `shown counts as missed (${missed})`);
  await page.click('#learn-stop');

  // A game played here and lost: the player's side is offered, and in Play a
  // good move is refused when a mate was there (Qxd8# is mate, Qe2 only wins).
  await page.click('#mode-play');
  await page.select('#side', 'w');
  await page.select('#time-control', 'movetime 500');
  await page.select('#start-from', 'fen');
  const start = '3r2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1';
  await page.$eval('#start-fen', (i, f) => (i.value = f), start);
  await page.click('#new-game');
  await fenGameStarted(page, start);
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 15000);
  await typeMove(page, 'Qd4');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2, null, 15000);
  await page.click('#resign');
  await page.click('#resign-confirm');
  await page.click('#result-review');
  check(
    await waitFor(page, () => !document.getElementById('review-result').hidden, null, 60000),
    'the lost game is reviewed in Play',
  );
  check((await page.$eval('#learn-side', (s) => s.value)) === 'w', 'the player’s own side, White, is offered');
  await page.click('#learn-start');
  await waitFor(page, () => !document.getElementById('learn-box').hidden);
  await boardMove(page, 'd1', 'e2');
  check(
    await judged(page, 'Qe2 is not good enough'),
    `in Play, 1.Qe2 is refused: 1.Qxd8# was there (${await verdict(page)})`,
  );
  await boardMove(page, 'd1', 'd8');
  check(await judged(page, 'Qxd8# is good'), `and 1.Qxd8# is accepted (${await verdict(page)})`);
  check((await moveCount(page)) === 2, 'the finished game keeps its two moves');
  await page.click('#learn-stop');
});
