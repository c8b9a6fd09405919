// Chess960: the start positions by their standard numbers, castling as the
// board and the engine write it, PGN with its Variant tag, and the engine
// switched to and from its Chess960 mode.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { exportPgn, importPgn } from '../../src/chess/pgn.js';
import {
  chess960Fen,
  chess960Rank,
  destinations,
  findMove,
  needsChess960,
  START_FEN,
  uciMove,
} from '../../src/chess/rules.js';
import { createScheduler, PRIORITY } from '../../src/engine/scheduler.js';
import { fakeEngine } from './fake-engine.mjs';

// Entries of the published table of the 960 start positions.
const TABLE = [
  [0, 'BBQNNRKR'],
  [1, 'BQNBNRKR'],
  [2, 'BQNNRBKR'],
  [518, 'RNBQKBNR'],
  [959, 'RKRNNQBB'],
];

test('the numbering follows the published table', async (t) => {
  for (const [n, rank] of TABLE) await t.test(`${n} is ${rank}`, () => assert.equal(chess960Rank(n), rank));
  await t.test('518 is the usual start', () => assert.equal(chess960Fen(518), START_FEN));
});

test('the 960 numbers give 960 different legal starts', async (t) => {
  const ranks = Array.from({ length: 960 }, (_, n) => chess960Rank(n));
  await t.test('all different', () => assert.equal(new Set(ranks).size, 960));
  const bad = ranks.filter((r) => {
    const [b1, b2] = [...r].flatMap((p, i) => (p === 'B' ? [i] : []));
    const [r1, r2] = [...r].flatMap((p, i) => (p === 'R' ? [i] : []));
    return b1 % 2 === b2 % 2 || !(r1 < r.indexOf('K') && r.indexOf('K') < r2);
  });
  await t.test('bishops on both colours, the king between the rooks', () => assert.deepEqual(bad, []));
});

test('a number outside 0 to 959 is refused', async (t) => {
  for (const n of [-1, 960, 1.5]) await t.test(String(n), () => assert.throws(() => chess960Rank(n), RangeError));
});

// White's king on b1, rooks on a1 and g1: castling long moves the king one
// square only, so b1-c1 is a plain king move, and castling is king onto rook.
const KING_B1 = 'rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w KQkq - 0 1';
const OPTS = { chess960: true };

test('castling in Chess960 as the board and the engine write it', async (t) => {
  const short = findMove(KING_B1, 'b1', 'g1', undefined, OPTS);
  await t.test('king onto its g1 rook castles short', () => assert.equal(short?.san, 'O-O'));
  await t.test('the engine is told king takes rook', () => assert.equal(short?.lan, 'b1g1'));
  await t.test('the king ends on g1, the rook on f1', () =>
    assert.equal(short?.after.split(' ')[0], 'rk4r1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1'),
  );
  await t.test('king onto its a1 rook castles long', () =>
    assert.equal(findMove(KING_B1, 'b1', 'a1', undefined, OPTS)?.san, 'O-O-O'),
  );
  await t.test('b1-c1 is the plain king move', () =>
    assert.equal(findMove(KING_B1, 'b1', 'c1', undefined, OPTS)?.san, 'Kc1'),
  );
  await t.test("the engine's b1a1 reads as castling long", () =>
    assert.equal(uciMove(KING_B1, 'b1a1', OPTS)?.san, 'O-O-O'),
  );
  await t.test('the board offers both rooks to the king', () =>
    assert.deepEqual(
      ['a1', 'g1'].filter((sq) => destinations(KING_B1).get('b1').includes(sq)),
      ['a1', 'g1'],
    ),
  );
});

test('castling in the usual start position, either mode', async (t) => {
  const fen = 'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1';
  await t.test('e1g1 castles, told as e1g1 in a standard game', () =>
    assert.equal(findMove(fen, 'e1', 'g1')?.lan, 'e1g1'),
  );
  await t.test('e1h1 castles, told as e1h1 in Chess960', () =>
    assert.equal(findMove(fen, 'e1', 'h1', undefined, OPTS)?.lan, 'e1h1'),
  );
  await t.test('e1c1 (two squares) castles long in Chess960 too', () =>
    assert.equal(findMove(fen, 'e1', 'c1', undefined, OPTS)?.lan, 'e1a1'),
  );
});

test('castling rights only Chess960 has make a Chess960 position', async (t) => {
  await t.test('the king off the e-file', () => assert.equal(needsChess960(KING_B1), true));
  await t.test('the usual start is not', () => assert.equal(needsChess960(START_FEN), false));
  await t.test('a rook off the corner (Shredder letters)', () =>
    assert.equal(needsChess960('1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1'), true),
  );
});

test('a Chess960 game through PGN and back', async (t) => {
  const text = `[Variant "Chess960"]\n[SetUp "1"]\n[FEN "${KING_B1}"]\n\n1. O-O O-O-O 2. Kh1 Kb8 *\n`;
  const read = importPgn(text);
  await t.test('read as Chess960', () => assert.equal(read.tree.rules.chess960, true));
  await t.test('the castlings as the engine is told them', () =>
    assert.deepEqual(read.tree.uciMoves(read.last.id), ['b1g1', 'b8a8', 'g1h1', 'c8b8']),
  );
  const written = exportPgn(read.tree, read.headers);
  await t.test('written with the Variant tag', () => assert.match(written, /^\[Variant "Chess960"\]$/m));
  await t.test('written with the start FEN', () => assert.match(written, new RegExp(`^\\[FEN "${KING_B1}"\\]$`, 'm')));
  await t.test('written with the castling moves', () => assert.match(written, /1\. O-O O-O-O 2\. Kh1 Kb8/));
  const again = importPgn(written);
  await t.test('read back, the same moves', () =>
    assert.deepEqual(again.tree.uciMoves(again.last.id), read.tree.uciMoves(read.last.id)),
  );
});

test('position 518 as Chess960 keeps its Variant and FEN tags', () => {
  const read = importPgn('[Variant "Chess960"]\n\n1. e4 *\n');
  assert.match(exportPgn(read.tree, read.headers), new RegExp(`\\[FEN "${START_FEN}"\\]`));
});

test('the engine is switched to Chess960 for a Chess960 search only', async (t) => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  const option = (on) => `setoption name UCI_Chess960 value ${on}`;
  await s.search({ priority: PRIORITY.move, position: 'position startpos', go: 'nodes 1' }).done;
  await t.test('nothing said for a standard search', () =>
    assert.equal(engine.sent.filter((l) => l.includes('UCI_Chess960')).length, 0),
  );
  await s.search({ priority: PRIORITY.move, position: `position fen ${KING_B1}`, go: 'nodes 1', chess960: true }).done;
  await s.search({ priority: PRIORITY.move, position: `position fen ${KING_B1}`, go: 'nodes 1', chess960: true }).done;
  await t.test('switched on once before the first Chess960 search', () =>
    assert.deepEqual(
      engine.sent.filter((l) => l.includes('UCI_Chess960')),
      [option(true)],
    ),
  );
  await t.test('before its position', () =>
    assert.equal(engine.sent.indexOf(option(true)) + 1, engine.sent.indexOf(`position fen ${KING_B1}`)),
  );
  await s.position(START_FEN);
  await t.test('switched off again for a standard question', () => assert.equal(engine.sent.at(-3), option(false)));
});
