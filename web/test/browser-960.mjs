// Chess960 in chromium, as a player uses it: a new game from a numbered
// start, moves and castling by clicks (the king put on its rook, and the
// king's two-square step where it is no other move), the engine answering in
// its Chess960 mode, the PGN with its Variant and FEN tags read back, and the
// analysis and the review of the game.
// node web/test/browser-960.mjs <site> <chromium> [<folder for screenshots>]
// Prints "ok ..." or "FAIL ..." per check and "chess960: N passed, M failed".
import { join } from 'node:path';
import { check } from './checks.mjs';
import {
  atEachSize,
  clickSquare,
  importPgn,
  moveCount,
  openPage,
  pageCheck,
  sans,
  servedArgs,
  text,
  waitFor,
} from './page-session.mjs';
import { chess960Fen, sanMove } from '../src/chess/rules.js';

const { chromium, shots, server } = await servedArgs();

// Start 195: BQNRKNRB. Each side's castling is barred by one knight only
// (c1 for the long one, f1 for the short one).
const NUMBER = 195;
const START = 'bqnrknrb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKNRB w KQkq - 0 1';

const pgnText = (page) => page.$eval('#pgn', (t) => t.value);
// Where the king and the rooks of a side stand, from the pieces on the board.
const pieceSquares = (page, color, role) =>
  page.evaluate(
    (c, r) => {
      const board = document.querySelector('#board cg-board');
      const box = board.getBoundingClientRect();
      const black = document.getElementById('board').classList.contains('orientation-black');
      return [...board.querySelectorAll(`piece.${r}.${c}`)]
        .map((p) => {
          const b = p.getBoundingClientRect();
          const fx = Math.round(((b.left - box.left) / box.width) * 8),
            fy = Math.round(((b.top - box.top) / box.height) * 8);
          const file = black ? 7 - fx : fx,
            rank = black ? fy : 7 - fy;
          return `${'abcdefgh'[file]}${rank + 1}`;
        })
        .sort();
    },
    color,
    role,
  );

// A move by clicks, then the engine's answer: resolves once both are in the list.
async function play(page, from, to) {
  const before = await moveCount(page);
  await clickSquare(page, from);
  await clickSquare(page, to);
  return waitFor(
    page,
    (n) =>
      document.querySelectorAll('#moves .move[data-node]').length >= n + 2 &&
      document.getElementById('status').textContent === 'Your move.',
    before,
    20000,
  );
}

await pageCheck('chess960', 'the Chess960 check', { chromium, server }, async (chrome) => {
  const page = await openPage(chrome, server.origin);

  // --- A numbered start -------------------------------------------------------------
  await page.select('#side', 'w');
  await page.select('#time-control', 'movetime 1000');
  await page.select('#start-from', 'chess960');
  check(!(await page.$eval('#start-960', (i) => i.hidden)), 'choosing Chess960 shows the number box');
  if (shots) {
    await atEachSize(page, async (w, h) => {
      const form = await page.$('#start-960');
      await form.evaluate((e) => e.closest('fieldset').scrollIntoView({ block: 'center' }));
      await page.screenshot({ path: join(shots, `chess960-form-${w}x${h}.png`) });
    });
  }
  await page.type('#start-960', '960');
  await page.click('#new-game');
  check(
    (await text(page, '#play-message')).includes('0 to 959'),
    `960 is refused (${await text(page, '#play-message')})`,
  );
  await page.$eval('#start-960', (i) => (i.value = ''));
  await page.type('#start-960', String(NUMBER));
  await page.click('#new-game');
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  const opening = await pgnText(page);
  check(
    opening.includes('[Variant "Chess960"]') && opening.includes(`[FEN "${START}"]`),
    `the new game is start ${NUMBER}, so its PGN says (${opening
      .split('\n')
      .filter((l) => /Variant|FEN/.test(l))
      .join(' ')})`,
  );
  await new Promise((r) => setTimeout(r, 600)); // the board's pieces slide to the new start
  const atStart = [await pieceSquares(page, 'white', 'king'), await pieceSquares(page, 'white', 'rook')].join(' ');
  check(atStart === 'e1 d1,g1', `the board shows it: king e1, rooks d1 and g1 (${atStart})`);

  // --- Moves and castling long by putting the king on its rook --------------------------
  check(await play(page, 'f1', 'g3'), 'a knight move by clicks, and the engine answers');
  check(await play(page, 'c1', 'b3'), 'another, and the engine answers again');
  check(await play(page, 'e1', 'd1'), 'the king put on its d1 rook, and the engine answers');
  const list = await sans(page);
  check(list[4] === 'O-O-O', `that is castling long (${list.join(' ')})`);
  const castled = [await pieceSquares(page, 'white', 'king'), await pieceSquares(page, 'white', 'rook')].join(' ');
  check(castled === 'c1 d1,g1', `the king stands on c1, the rook on d1 (${castled})`);
  const legal = (() => {
    let fen = START;
    for (const san of list) {
      const move = sanMove(fen, san, { chess960: true });
      if (!move) return `${san} after ${fen}`;
      fen = move.after;
    }
    return null;
  })();
  check(legal === null, `every move of the game, the engine's included, is legal Chess960 (${legal ?? 'all'})`);
  if (shots) {
    await atEachSize(page, async (w, h) => {
      await new Promise((r) => setTimeout(r, 300));
      await page.screenshot({ path: join(shots, `chess960-${w}x${h}.png`) });
    });
  }

  // --- The PGN read back --------------------------------------------------------------
  const pgn = await pgnText(page);
  check(
    /(^|\s)3\. O-O-O /m.test(pgn),
    `the PGN writes 3. O-O-O (${pgn
      .split('\n')
      .filter((l) => /^1\./.test(l))
      .join(' ')})`,
  );
  check(await importPgn(page, pgn), `the page reads its own PGN back (${await text(page, '#pgn-message')})`);
  check(JSON.stringify(await sans(page)) === JSON.stringify(list), 'with the same moves');
  check((await pgnText(page)).includes('[Variant "Chess960"]'), 'and still as Chess960');

  // --- Analysis: castling short by the king's two-square step, and the engine's lines -----
  await page.click('#nav-first');
  for (const [from, to] of [
    ['f1', 'g3'],
    ['f8', 'g6'],
    ['e1', 'g1'],
  ]) {
    await clickSquare(page, from);
    await clickSquare(page, to);
    await new Promise((r) => setTimeout(r, 300));
  }
  const fen = await page.$eval('#fen-input', (i) => i.value);
  check(
    fen.startsWith('bqnrk1rb/pppppppp/6n1/8/8/6N1/PPPPPPPP/BQNR1RKB b'),
    `in Analyse the king's step e1-g1 castles short: king g1, rook f1 (${fen})`,
  );
  if ((await page.$eval('#analyse', (b) => b.getAttribute('aria-pressed'))) !== 'true') await page.click('#analyse');
  const deep = await waitFor(page, () => Number(document.getElementById('an-depth').textContent) >= 6, null, 20000);
  const line = await page.$eval('#an-lines .engine-line .line-moves', (l) => l.textContent.trim()).catch(() => '');
  const first = line.split(/\s+/).find((w) => !/^\d+(\.|…)$/.test(w));
  check(
    deep && first && sanMove(fen, first, { chess960: true }),
    `the analysis gives a legal line there (${line.slice(0, 60)})`,
  );
  await page.click('#analyse');

  // --- The review of the game ------------------------------------------------------------
  await importPgn(page, pgn);
  await page.$eval('#review-budget', (s) => (s.value = 'quick'));
  await page.click('#review-start');
  check(
    await waitFor(
      page,
      () => document.getElementById('review-message').textContent.startsWith('Reviewed'),
      null,
      60000,
    ),
    `the game is reviewed (${await text(page, '#review-message')})`,
  );
  check((await page.$$eval('#review-summary tr', (r) => r.length)) > 0, 'with its summary');

  // --- A random start --------------------------------------------------------------------
  await page.click('#mode-play');
  await page.$eval('#start-960', (i) => (i.value = ''));
  await page.click('#new-game');
  await waitFor(page, () => /position \d+/.test(document.getElementById('play-message').textContent));
  const number = Number(/position (\d+)/.exec(await text(page, '#play-message'))?.[1]);
  const fenTag = /\[FEN "([^"]+)"\]/.exec(await pgnText(page))?.[1];
  check(
    number >= 0 && number <= 959 && fenTag === chess960Fen(number),
    `an empty number box starts a random one (${number}: ${fenTag})`,
  );
});
