// Learn from your mistakes: which positions come up, which moves pass, the
// tally at the end, and the engine's judgement through the scheduler.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createJudge, createLearning, mistakesOf } from '../../src/learn/learn.js';
import { buildReview } from '../../src/review/index.js';
import { BUDGETS } from '../../src/review/driver.js';
import { START_FEN, uciMove } from '../../src/chess/rules.js';
import { createScheduler } from '../../src/engine/scheduler.js';
import { fakeEngine } from './fake-engine.mjs';

// 1.e4 e5 2.Bc4? Nc6 3.Qh5?? Nf6?? 4.Qxf7#, the engine's scores fixed
// (side to move's view): before 3...Nf6 Black stands 4 pawns up.
const game = { moves: ['e2e4', 'e7e5', 'f1c4', 'b8c6', 'd1h5', 'g8f6', 'h5f7'] };
const review = buildReview(game, [
  { score: { cp: 30 }, best: 'e2e4', pv: ['e2e4'] },
  { score: { cp: -30 }, best: 'e7e5', pv: ['e7e5'] },
  { score: { cp: 30 }, best: 'g1f3', pv: ['g1f3'] },
  { score: { cp: 100 }, best: 'b8c6', pv: ['b8c6'] },
  { score: { cp: -100 }, best: 'g1f3', pv: ['g1f3'] },
  { score: { cp: 400 }, best: 'g7g6', pv: ['g7g6', 'h5f3'] },
  { score: { mate: 1 }, best: 'h5f7', pv: ['h5f7'] },
  null,
]);
const fens = [START_FEN];
for (const uci of game.moves) fens.push(uciMove(fens.at(-1), uci).after);
const moveAt = (ply, uci) => {
  const m = uciMove(fens[ply], uci);
  return { uci, san: m.san, after: m.after };
};

// A judge that answers from a table (White's view after the move) and keeps what it was asked.
function scriptedJudge(table) {
  const asked = [];
  const judge = async (ply, uci) => {
    asked.push(uci);
    return table[uci];
  };
  return { judge, asked };
}

test("the positions are the side's mistakes and blunders, not its inaccuracies", () => {
  assert.deepEqual(mistakesOf(review, 'w'), [2, 4]);
  assert.deepEqual(mistakesOf(review, 'b'), [5]);
});

test('a position before a blunder: the board, the side and the move to beat', () => {
  const s = createLearning({ review, fens, side: 'b', judge: async () => ({ cp: 0 }) });
  const c = s.current();
  assert.equal(c.fen, fens[5]);
  assert.equal(c.mover, 'b');
  assert.equal(`${c.san}${c.mark}`, 'Nf6??');
  assert.equal(c.bestSan, 'g6');
});

// Black was 4 pawns up (-4.00): a move is good while Black keeps its chances
// within 5 points of that. -3.20 costs 4.9 points, -3.00 costs 6.2.
for (const [uci, after, verdict] of [
  ['d7d6', { cp: -320 }, 'good'],
  ['a7a6', { cp: -300 }, 'wrong'],
  ['f8e7', { mate: 2 }, 'wrong'],
]) {
  test(`3...${uci} leaving ${JSON.stringify(after)} is ${verdict}`, async () => {
    const { judge } = scriptedJudge({ [uci]: after });
    const s = createLearning({ review, fens, side: 'b', judge });
    const r = await s.attempt(moveAt(5, uci));
    assert.equal(r.verdict, verdict);
    assert.equal(s.current().state, verdict === 'good' ? 'solved' : 'wrong');
  });
}

test("the game's own move is refused and the engine's best accepted, neither searched", async () => {
  const { judge, asked } = scriptedJudge({});
  const s = createLearning({ review, fens, side: 'b', judge });
  assert.equal((await s.attempt(moveAt(5, 'g8f6'))).verdict, 'wrong');
  assert.equal((await s.attempt(moveAt(5, 'g7g6'))).verdict, 'good');
  assert.deepEqual(asked, []);
});

test('a second move while the first is being checked is ignored', async () => {
  let answer;
  const s = createLearning({ review, fens, side: 'b', judge: () => new Promise((r) => (answer = r)) });
  const first = s.attempt(moveAt(5, 'd7d6'));
  assert.equal((await s.attempt(moveAt(5, 'a7a6'))).verdict, 'ignored');
  answer({ cp: -400 });
  assert.equal((await first).verdict, 'good');
  assert.equal(s.current().tries, 1);
});

test('a check that ends after the player moved on is not counted', async () => {
  let answer;
  const s = createLearning({ review, fens, side: 'w', judge: () => new Promise((r) => (answer = r)) });
  const pending = s.attempt(moveAt(2, 'd2d4'));
  s.next();
  answer({ cp: 30 });
  assert.equal((await pending).verdict, 'ignored');
  assert.equal(s.current().ply, 4);
  assert.equal(s.current().state, 'asking');
});

test('the summary: found at once, found after a wrong try, shown', async () => {
  const { judge } = scriptedJudge({ b1c3: { cp: 30 }, a2a3: { cp: -900 } });
  const s = createLearning({ review, fens, side: 'w', judge });
  await s.attempt(moveAt(2, 'b1c3')); // 2.Nc3 instead of 2.Bc4: as good as the start
  s.next();
  await s.attempt(moveAt(4, 'a2a3'));
  s.reveal();
  assert.equal(s.current().state, 'shown');
  s.next();
  assert.equal(s.current(), null);
  assert.deepEqual(s.summary(), { count: 2, first: 1, later: 0, missed: 1 });
  const again = createLearning({ review, fens, side: 'w', judge });
  await again.attempt(moveAt(2, 'a2a3'));
  await again.attempt(moveAt(2, 'b1c3'));
  again.next();
  again.next(); // skipped unsolved
  assert.deepEqual(again.summary(), { count: 2, first: 0, later: 1, missed: 1 });
});

test('the tries start again at the next position', async () => {
  const { judge } = scriptedJudge({ a2a3: { cp: -900 }, b1c3: { cp: 30 }, g1f3: { cp: -100 } });
  const s = createLearning({ review, fens, side: 'w', judge });
  await s.attempt(moveAt(2, 'a2a3'));
  await s.attempt(moveAt(2, 'b1c3'));
  s.next();
  await s.attempt(moveAt(4, 'g1f3')); // 3.Nf3 for 3.Qh5??: found at once
  s.next();
  assert.deepEqual(s.summary(), { count: 2, first: 1, later: 1, missed: 0 });
});
test("the engine judges the position after the move from the game's start, at the review's budget", async () => {
  // The engine, searching for White after 3...d6, says Black is 3.5 pawns up.
  const engine = fakeEngine({ best: () => 'g1f3', score: () => 'cp -350' });
  const s = createScheduler(engine.conn);
  const judge = createJudge(s, game, { budget: 'quick', before: ['setoption name OwnAttack value 100'] });
  const ev = await judge(5, 'd7d6', moveAt(5, 'd7d6').after);
  assert.deepEqual(ev, { cp: -350 });
  const sent = engine.sent.slice(-3);
  assert.deepEqual(sent, [
    'setoption name OwnAttack value 100',
    'position startpos moves e2e4 e7e5 f1c4 b8c6 d1h5 d7d6',
    `go nodes ${BUDGETS.quick}`,
  ]);
});

test('in a Chess960 game the engine judges a castling try as Chess960', async () => {
  // Rooks on b1 and g1: White castles short by putting the king on its g1 rook.
  const start = '1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1';
  const engine = fakeEngine({ best: () => 'e7e5', score: () => 'cp 10' });
  const s = createScheduler(engine.conn);
  // An ordinary game's search first leaves the engine in standard chess.
  await createJudge(s, game, { budget: 1000 })(0, 'e2e4', fens[1]);
  const from = engine.sent.length;
  const judge = createJudge(s, { startFen: start, moves: [], chess960: true }, { budget: 1000 });
  const after = uciMove(start, 'e1g1', { chess960: true }).after;
  await judge(0, 'e1g1', after);
  assert.deepEqual(
    engine.sent.slice(from).filter((l) => !l.startsWith('isready')),
    ['setoption name UCI_Chess960 value true', `position fen ${start} moves e1g1`, 'go nodes 1000'],
  );
});

test('a move that mates is judged without the engine', async () => {
  const engine = fakeEngine();
  const judge = createJudge(createScheduler(engine.conn), game, { budget: 'normal' });
  assert.deepEqual(await judge(6, 'h5f7', fens[7]), { mate: 0, winner: 'w' });
  assert.equal(engine.sent.length, 0);
});

test("a Black-to-move score is turned to White's view", async () => {
  const engine = fakeEngine({ best: () => 'e7e5', score: () => 'cp 40' });
  const judge = createJudge(createScheduler(engine.conn), { moves: [] }, { budget: 1000 });
  assert.deepEqual(await judge(0, 'e2e4', fens[1]), { cp: -40 });
  assert.ok(engine.sent.includes('go nodes 1000'));
});
