// Several engine lines and the threat: how the engine's MultiPV lines are
// gathered, the position searched for a threat, and the setting put back.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { addLine, createAnalyser, searchedPosition } from '../../src/analysis/analysis-core.js';
import { createScheduler } from '../../src/engine/scheduler.js';
import { lineMoves, START_FEN, swapSide } from '../../src/chess/rules.js';
import { fakeEngine, until } from './fake-engine.mjs';

const info = (depth, multipv, cp, pv) => ({ depth, multipv, score: { cp }, pv: pv.split(' ') });

test('lines are gathered best first, a deeper line 1 starts a new set', () => {
  let lines = [];
  for (const i of [info(5, 1, 30, 'e2e4'), info(5, 2, 20, 'd2d4'), info(5, 3, 10, 'g1f3')]) lines = addLine(lines, i);
  assert.deepEqual(
    lines.map((l) => l.pv[0]),
    ['e2e4', 'd2d4', 'g1f3'],
  );
  lines = addLine(lines, info(6, 1, 25, 'd2d4'));
  assert.deepEqual(
    lines.map((l) => [l.rank, l.depth, l.pv[0]]),
    [[1, 6, 'd2d4']],
  );
  lines = addLine(lines, info(6, 2, 22, 'e2e4'));
  assert.deepEqual(
    lines.map((l) => l.pv[0]),
    ['d2d4', 'e2e4'],
  );
  // A line without "multipv" (one line) replaces the one before at its depth.
  assert.deepEqual(
    addLine(lines, { depth: 6, score: { cp: 1 }, pv: ['c2c4'] }).map((l) => l.pv[0]),
    ['c2c4', 'e2e4'],
  );
});

test('the threat: the other side to move, without the en passant square', () => {
  const table = [
    [
      'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2',
      'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2',
    ],
    ['4k3/8/8/8/8/8/8/R3K3 b Q - 3 40', '4k3/8/8/8/8/8/8/R3K3 w Q - 3 40'],
    // In check: the other side could take the king, so there is no threat.
    ['4k3/8/8/8/8/8/8/4R1K1 b - - 0 1', null],
  ];
  for (const [fen, swapped] of table) assert.equal(swapSide(fen), swapped, fen);
  assert.deepEqual(searchedPosition({ rootFen: START_FEN, moves: ['e2e4'], fen: 'x', threat: false }), {
    position: 'position startpos moves e2e4',
    fen: 'x',
  });
  assert.equal(
    searchedPosition({ rootFen: START_FEN, moves: [], fen: START_FEN, threat: true }).position,
    'position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1',
  );
});

test('a line as moves to click stops at the first illegal move', () => {
  const moves = lineMoves(START_FEN, ['e2e4', 'e7e5', 'g1f3', 'e5e4x']);
  assert.deepEqual(
    moves.map((m) => `${m.number}${m.san}`),
    ['1.e4', 'e5', '2.Nf3'],
  );
});

test('three lines: asked of the engine, shown in White’s view, and MultiPV put back for the game’s move', async () => {
  const engine = fakeEngine({ best: () => 'e7e5', score: () => 'cp -40' });
  const scheduler = createScheduler(engine.conn);
  const analyser = createAnalyser(scheduler);
  const fen = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
  analyser.want({ key: 'k', rootFen: START_FEN, moves: ['e2e4'], fen, lines: 3 });
  await until(() => analyser.reportFor('k'));
  assert.ok(engine.sent.includes('setoption name MultiPV value 3'));
  assert.deepEqual(analyser.reportFor('k').lines[0].score, { cp: 40 });
  const move = scheduler.search({ priority: 3, position: 'position startpos', go: 'movetime 10' });
  await move.done;
  const sent = engine.sent;
  const goMove = sent.lastIndexOf('go movetime 10');
  assert.ok(
    sent.lastIndexOf('setoption name MultiPV value 1') < goMove &&
      sent.lastIndexOf('setoption name MultiPV value 1') > sent.indexOf('go infinite'),
    `MultiPV goes back to 1 between the analysis and the move: ${sent.join(' | ')}`,
  );
  analyser.want(null);
});

test('the material difference beside each player', async () => {
  const { materialDiff } = await import('../../src/chess/rules.js');
  const table = [
    [START_FEN, { w: { pieces: [], points: 0 }, b: { pieces: [], points: 0 } }],
    // White has a rook for a knight and a pawn: a point up.
    ['1n2k3/pp6/8/8/8/8/P7/R3K3 w - - 0 1', { w: { pieces: ['r'], points: 1 }, b: { pieces: ['n', 'p'], points: 0 } }],
    ['4k3/p7/8/8/8/8/8/R3K3 w - - 0 1', { w: { pieces: ['r'], points: 4 }, b: { pieces: ['p'], points: 0 } }],
    // A queen against two rooks: Black a point up, each side shown what it has more of.
    ['r3k2r/8/8/8/8/8/8/3QK3 w - - 0 1', { w: { pieces: ['q'], points: 0 }, b: { pieces: ['r', 'r'], points: 1 } }],
  ];
  for (const [fen, diff] of table) assert.deepEqual(materialDiff(fen), diff, fen);
});
