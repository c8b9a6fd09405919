// The page's rules against chess.js, an independent implementation: the
// same legal moves in the same SAN, the same positions after them, and the
// same ends, along seeded random games; the game's ends by kind; castling
// both ways, promotion, engine lines in SAN and the engine's short FEN.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Chess } from 'chess.js';
import {
  destinations,
  findMove,
  fullFen,
  gameEnd,
  legalMoves,
  positionKey,
  START_FEN,
  uciLineToSan,
  uciMove,
} from '../../src/chess/rules.js';

// A small seeded generator, so a failure can be replayed.
function rng(seed) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32;
}

test('random games: the same moves, SAN and positions as chess.js', async (t) => {
  const faults = [];
  for (let game = 0; game < 12 && faults.length === 0; game++) {
    const random = rng(game + 1);
    const oracle = new Chess();
    let fen = START_FEN;
    for (let ply = 0; ply < 120; ply++) {
      const ours = legalMoves(fen)
        .map((m) => m.san)
        .sort();
      const theirs = oracle.moves().sort();
      if (ours.join() !== theirs.join()) {
        faults.push(`game ${game} ply ${ply} ${fen}: ${ours.join(' ')} / ${theirs.join(' ')}`);
        break;
      }
      if (ours.length === 0) break;
      const move = legalMoves(fen)[Math.floor(random() * ours.length)];
      oracle.move(move.san);
      if (positionKey(move.after) !== positionKey(oracle.fen())) {
        faults.push(`game ${game} after ${move.san}: ${move.after} / ${oracle.fen()}`);
        break;
      }
      fen = move.after;
    }
  }
  await t.test('no difference', () => assert.deepEqual(faults, []));
});

const ENDS = [
  ['checkmate', ['7k/5QQ1/8/8/8/8/8/K7 b - - 0 1'], '1-0'],
  ['stalemate', ['k7/2Q5/1K6/8/8/8/8/8 b - - 0 1'], '1/2-1/2'],
  ['fifty', ['4k3/8/8/8/8/8/8/R3K3 w - - 100 80'], '1/2-1/2'],
  ['material', ['4k3/8/8/8/8/8/8/2N1K3 w - - 0 1'], '1/2-1/2'],
  ['material', ['4k3/8/1b6/8/8/8/8/2B1K3 w - - 0 1'], '1/2-1/2'], // bishops on the same colour
];
test('the game ends by kind', async (t) => {
  for (const [kind, fens, result] of ENDS)
    await t.test(`${kind}: ${fens.at(-1)}`, () =>
      assert.deepEqual([gameEnd(fens)?.kind, gameEnd(fens)?.result], [kind, result]),
    );
  await t.test('bishops on opposite colours go on', () =>
    assert.equal(gameEnd(['4k3/8/2b5/8/8/8/8/2B1K3 w - - 0 1']), null),
  );
  await t.test('a mate on the fiftieth move counts as mate', () =>
    assert.equal(gameEnd(['7k/5QQ1/8/8/8/8/8/K7 b - - 100 90'])?.kind, 'checkmate'),
  );
});

test('engine moves read as the board plays them', async (t) => {
  await t.test('a line in SAN with its numbers', () =>
    assert.equal(uciLineToSan(START_FEN, ['e2e4', 'e7e5', 'g1f3', 'x9']), '1. e4 e5 2. Nf3'),
  );
  await t.test('an under-promotion', () =>
    assert.equal(uciMove('8/4P1k1/8/8/8/8/8/4K3 w - - 0 1', 'e7e8n')?.san, 'e8=N+'),
  );
  await t.test('en passant', () =>
    assert.equal(uciMove('4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2', 'e5d6')?.after.split(' ')[0], '4k3/8/3P4/8/8/8/8/4K3'),
  );
});

const CASTLE = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
for (const [to, san] of [
  ['h1', 'O-O'],
  ['c1', 'O-O-O'],
  ['a1', 'O-O-O'],
])
  test(`the king from e1 to ${to} castles ${san}`, () => assert.equal(findMove(CASTLE, 'e1', to)?.san, san));
test('the engine castles with e1g1', () => assert.equal(uciMove(CASTLE, 'e1g1')?.san, 'O-O'));
test('the board offers the castling king its rooks and the squares it castles to', () =>
  assert.deepEqual(
    ['a1', 'c1', 'g1', 'h1'].filter((sq) => destinations(CASTLE).get('e1').includes(sq)),
    ['a1', 'c1', 'g1', 'h1'],
  ));
test('no destinations where the side to move is mated', () =>
  assert.equal(destinations('7k/5QQ1/8/8/8/8/8/K7 b - - 0 1').size, 0));

test('promotion to the piece asked, a queen by default', async (t) => {
  const promo = '8/4P3/8/8/8/8/8/k6K w - - 0 1';
  await t.test('a knight asked', () => assert.equal(findMove(promo, 'e7', 'e8', 'n')?.san, 'e8=N'));
  await t.test('none asked', () => assert.equal(uciMove(promo, 'e7e8')?.san, 'e8=Q'));
});

test('checkmate ends the game', () => assert.equal(gameEnd(['7k/5QQ1/8/8/8/8/8/K7 b - - 0 1'])?.result, '1-0'));
test('stalemate ends the game', () => assert.equal(gameEnd(['k7/2Q5/1K6/8/8/8/8/8 b - - 0 1'])?.result, '1/2-1/2'));
test('a position that is no end goes on', () => assert.equal(gameEnd(['4k3/8/8/8/8/8/8/4KQ2 w - - 0 1']), null));
test('a threefold repetition draws', () => {
  const rep = [
    '4k3/8/8/8/8/8/8/4K3 w - - 0 1',
    'x',
    '4k3/8/8/8/8/8/8/4K3 w - - 4 3',
    'y',
    '4k3/8/8/8/8/8/8/4K3 w - - 8 5',
  ];
  assert.match(gameEnd(rep)?.text, /repetition/);
});

test('an engine line in SAN, up to its first bad move', () =>
  assert.equal(
    uciLineToSan('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1', ['d7d5', 'e4d5', 'zz']),
    '1… d5 2. exd5',
  ));

test("the engine's four-field FEN gets the move clocks of the FEN typed", async (t) => {
  await t.test('from the start position: 0 1', () =>
    assert.equal(fullFen('8/8/8/8/8/8/8/K6k w - -', START_FEN), '8/8/8/8/8/8/8/K6k w - - 0 1'),
  );
  await t.test('from a FEN typed with 7 40', () =>
    assert.equal(fullFen('8/8/8/8/8/8/8/K6k w - -', '8/8/8/8/8/8/8/K6k w - - 7 40'), '8/8/8/8/8/8/8/K6k w - - 7 40'),
  );
});
