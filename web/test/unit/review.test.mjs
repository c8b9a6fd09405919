// The review's arithmetic, judgements, export and engine driver.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Chess } from 'chess.js';
import { createSearcher } from '../../src/engine/uci-search.js';
import {
  annotatedPgn,
  buildReview,
  checkMark,
  gamePositions,
  moveAccuracy,
  classify,
  startReview,
  summarise,
  whiteChances,
  winningChances,
} from '../../src/review/index.js';

// Passes when actual is within eps of want.
const near = (actual, want, eps = 1e-3) => assert.ok(Math.abs(actual - want) < eps, `${actual}, not ${want}`);
const marksOf = (review) => review.moves.map((m) => m.san + m.mark).join(' ');

// Worked by hand from the two published formulas.
for (const [cp, wc] of [
  [0, 50],
  [100, 59.1026],
  [-100, 40.8974],
  [300, 75.1126],
  [1000, 97.5447],
  [1500, 99.6023],
])
  test(`winning chances at ${cp} cp: ${wc}`, () => near(winningChances(cp), wc));
// Scores are clipped at 10 pawns; mates rank above the clip, nearer ones higher.
for (const [ev, wc] of [
  [{ cp: 1500 }, 97.5447],
  [{ cp: -4000 }, 2.4553],
  [{ mate: 1 }, 99.9367],
  [{ mate: 3 }, 99.8679],
  [{ mate: 15 }, 98.2881],
  [{ mate: -3 }, 100 - 99.8679],
  [{ mate: 0, winner: 'b' }, 0],
])
  test(`White's chances at ${JSON.stringify(ev)}: ${wc}`, () => near(whiteChances(ev), wc));
for (const [drop, acc] of [
  [0, 99.9999],
  [5, 79.817],
  [10, 63.5826],
  [20, 40.0204],
  [30, 24.7756],
  [50, 8.5303],
  [100, 0],
])
  test(`accuracy after a drop of ${drop}: ${acc}`, () => near(moveAccuracy(drop), acc));
test('accuracy never goes above 100', () => near(moveAccuracy(-5), 100));
for (const [drop, j] of [
  [4.99, null],
  [5, 'inaccuracy'],
  [9.9, 'inaccuracy'],
  [10, 'mistake'],
  [15, 'blunder'],
  [80, 'blunder'],
])
  test(`a drop of ${drop} is ${j ?? 'no error'}`, () => assert.equal(classify(drop), j));

// A short game with the engine's scores fixed (side to move's view):
// 1.e4 e5 2.Bc4?! Nc6 3.Qh5? Nf6?? 4.Qxf7#
const game = { moves: ['e2e4', 'e7e5', 'f1c4', 'b8c6', 'd1h5', 'g8f6', 'h5f7'] };
const analyses = [
  { score: { cp: 30 }, best: 'e2e4', pv: ['e2e4', 'e7e5'] },
  { score: { cp: -30 }, best: 'e7e5', pv: ['e7e5'] },
  { score: { cp: 30 }, best: 'g1f3', pv: ['g1f3', 'b8c6', 'f1b5'] },
  { score: { cp: 100 }, best: 'b8c6', pv: ['b8c6'] },
  { score: { cp: -100 }, best: 'g1f3', pv: ['g1f3'] },
  { score: { cp: 400 }, best: 'g7g6', pv: ['g7g6', 'h5f3', 'g8f6'] },
  { score: { mate: 1 }, best: 'h5f7', pv: ['h5f7'] },
  null,
];
const review = buildReview(game, analyses);

test('the fixed game', async (t) => {
  await t.test('its marks', () => assert.equal(marksOf(review), 'e4 e5 Bc4? Nc6 Qh5?? Nf6?? Qxf7#'));
  const qh5 = review.moves[4];
  await t.test('3.Qh5 drops 22.25 points', () => near(qh5.drop, 22.2462));
  await t.test('3.Qh5 has an accuracy of 36.0', () => near(qh5.accuracy, 35.9968));
  const nf6 = review.moves[5];
  await t.test('3...Nf6?? has the better move g6', () => assert.equal(nf6.bestSan, 'g6'));
  await t.test('3...Nf6?? has the line g6 Qf3 Nf6', () => assert.equal(nf6.line.join(' '), 'g6 Qf3 Nf6'));
  await t.test('the mating move is no error', () => assert.equal(review.moves[6].judgement, null));
  await t.test('the last position is mate', () => assert.equal(review.evals[7].mate, 0));
});

test('the fixed game summed up', async (t) => {
  const s = review.summary;
  await t.test('White: no ?!', () => assert.equal(s.w.inaccuracy, 0));
  await t.test('White: one ?', () => assert.equal(s.w.mistake, 1));
  await t.test('White: one ??', () => assert.equal(s.w.blunder, 1));
  await t.test('Black: one ??', () => assert.equal(s.b.blunder, 1));
  await t.test('Black: no ?', () => assert.equal(s.b.mistake, 0));
  // One blunder in three moves: the plain mean would give Black 66.7 %.
  await t.test("accuracy is a game-level figure: Black's blunder costs it half", () =>
    assert.ok(s.b.accuracy < 50, `${s.b.accuracy}`),
  );
  await t.test("White's two errors count more than in a mean", () =>
    assert.ok(s.w.accuracy < (99.9999 + 58.3864 + 35.9968 + 100) / 4, `${s.w.accuracy}`),
  );
});
test('a side without moves has no accuracy', () => assert.equal(summarise([]).w.accuracy, null));

// The judging walks back along the game. 11.Qxh7+ (Lasker-Thomas, 1912):
// the engine chose the sacrifice without seeing the mate, and saw Black a
// queen up after it; the mate shows only once the king has taken. The
// sacrifice and the forced capture are no errors; the position before them
// is worth the mate.
test('a sacrifice whose mate shows a move later', async (t) => {
  const g = {
    startFen: 'rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 6 11',
    moves: ['h5h7', 'g8h7', 'e4f6', 'h7h6'],
  };
  const r = buildReview(g, [
    { score: { cp: 50 }, best: 'h5h7', pv: ['h5h7'] },
    { score: { cp: 800 }, best: 'g8h7', pv: ['g8h7'] },
    { score: { mate: 6 }, best: 'e4f6', pv: ['e4f6'] },
    { score: { mate: -5 }, best: 'h7h6', pv: ['h7h6'] },
    { score: { mate: 5 }, best: 'e5g4', pv: ['e5g4'] },
  ]);
  await t.test('is no blunder', () => assert.equal(marksOf(r), 'Qxh7+ Kxh7 Nxf6+ Kh6'));
  await t.test('the position before it is worth the mate', () => assert.equal(r.evals[0].mate, 7));
  await t.test('the position before the capture too', () => assert.equal(r.evals[1].mate, 6));
});

// A move the engine did not choose that proves better than its choice
// loses nothing, and the position was worth at least that move.
test("a move against the engine's choice", async (t) => {
  const g = { moves: ['e2e4', 'e7e5'] };
  const better = buildReview(g, [
    { score: { cp: 20 }, best: 'g1f3', pv: ['g1f3'] },
    { score: { cp: -30 }, best: 'e7e5', pv: ['e7e5'] },
    { score: { cp: 60 }, best: 'g1f3', pv: ['g1f3'] },
  ]);
  await t.test('1.e4, better than the engine thought, drops nothing', () => assert.equal(better.moves[0].drop, 0));
  await t.test('the position is worth what 1.e4 proved', () => assert.equal(better.evals[0].cp, 60));
  // Where the engine's choice was better, the position keeps its own search.
  const worse = buildReview(g, [
    { score: { cp: 90 }, best: 'g1f3', pv: ['g1f3'] },
    { score: { cp: -30 }, best: 'e7e5', pv: ['e7e5'] },
    { score: { cp: 30 }, best: 'g1f3', pv: ['g1f3'] },
  ]);
  await t.test("1.e4 below the engine's choice: the position keeps 90", () => assert.equal(worse.evals[0].cp, 90));
  await t.test("1.e4 below the engine's choice drops the difference", () =>
    near(worse.moves[0].drop, winningChances(90) - winningChances(30)),
  );
});

// The export, read back by chess.js.
test('the annotated PGN', async (t) => {
  const pgn = annotatedPgn(game, review, { White: 'Ann', Black: 'Bob', Result: '1-0' });
  const c = new Chess();
  await t.test('loads in chess.js', () => assert.doesNotThrow(() => c.loadPgn(pgn), pgn));
  await t.test('with the same moves', () => assert.equal(c.history().join(' '), 'e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#'));
  await t.test('its White tag reads back', () => assert.equal(c.getHeaders().White, 'Ann'));
  await t.test('its Result tag reads back', () => assert.equal(c.getHeaders().Result, '1-0'));
  await t.test("its [%eval] comments from White's side", () =>
    assert.equal(
      c
        .getComments()
        .map((x) => (/\[%eval ([^\]]+)\]/.exec(x.comment) ?? [])[1])
        .join(' '),
      '0.30 0.30 -1.00 -1.00 -4.00 #1',
    ),
  );
  for (const [move, nag] of [
    ['Bc4', '$2'],
    ['Qh5', '$4'],
    ['Nf6', '$4'],
  ])
    await t.test(`the NAG ${nag} follows ${move}`, () => assert.match(pgn, new RegExp(`${move} \\${nag}\\s`)));
  await t.test('the better line is a side line', () => assert.ok(pgn.includes('(3... g6 4. Qf3 Nf6)'), pgn));
});

// A game from a set-up position keeps its FEN, Black to move first.
test('a game from a FEN exported', async (t) => {
  const fen = '6k1/p4ppp/8/8/8/8/5PPP/3R2K1 b - - 0 30';
  const g = { startFen: fen, moves: ['a7a6', 'd1d8'] };
  const r = buildReview(g, [
    { score: { cp: -100 }, best: 'h7h6', pv: ['h7h6'] },
    { score: { mate: 1 }, best: 'd1d8', pv: ['d1d8'] },
    null,
  ]);
  const pgn = annotatedPgn(g, r);
  const c = new Chess();
  c.loadPgn(pgn);
  await t.test('loads again with its moves', () => assert.equal(c.history().join(' '), 'a6 Rd8#'));
  await t.test('has its FEN tag', () => assert.ok(pgn.includes('[FEN "' + fen + '"]'), pgn));
  await t.test('numbers Black\'s first move "30... a6 $4"', () => assert.ok(pgn.includes('30... a6 $4'), pgn));
});

// The driver against a scripted engine: one search per unfinished
// position, progress for each, and cancel stops it.
function scriptedEngine(delayMs = 0, onGo = () => {}) {
  const listeners = new Set();
  const sent = [];
  let position = '';
  let pending = null;
  const emit = (line) => listeners.forEach((l) => l(line));
  const answer = () => {
    const plies = position.includes(' moves ') ? position.split(' moves ')[1].split(' ').length : 0;
    emit(`info depth 5 time 1 nodes 100 nps 1000 score cp ${plies % 2 ? -20 : 20} pv a2a3 `);
    emit('bestmove a2a3');
    pending = null;
  };
  return {
    sent,
    send(line) {
      sent.push(line);
      if (line.startsWith('position')) position = line;
      else if (line.startsWith('go')) {
        pending = setTimeout(answer, delayMs);
        onGo(sent.filter((l) => l.startsWith('go')).length);
      } else if (line === 'stop' && pending) {
        clearTimeout(pending);
        answer();
      }
    },
    onLine(cb) {
      listeners.add(cb);
      return () => listeners.delete(cb);
    },
  };
}

test('a quick review with a scripted engine', async (t) => {
  const engine = scriptedEngine();
  const progress = [];
  const run = startReview(engine, game, {
    budget: 'quick',
    onProgress: (done, total, _, checking) => checking || progress.push(`${done}/${total}`),
  });
  const early = progress.length;
  const out = await run.promise;
  await t.test('no progress before startReview returns, though the final mate needs no search', () =>
    assert.equal(early, 0),
  );
  const gos = engine.sent.filter((l) => l.startsWith('go'));
  await t.test('7 searches, none in the mated position', () => assert.equal(gos.length, 7));
  await t.test('each at 100000 nodes', () => assert.deepEqual([...new Set(gos)], ['go nodes 100000']));
  await t.test("each search gets the game's moves up to its position", () =>
    assert.ok(engine.sent.includes('position startpos moves e2e4 e7e5 f1c4'), engine.sent.join('\n')),
  );
  const order = engine.sent
    .filter((l) => l.startsWith('position'))
    .map((l) => (l.includes(' moves ') ? l.split(' moves ')[1].split(' ').length : 0));
  await t.test('the positions are searched from the last back to the first', () =>
    assert.equal(order.join(' '), '6 5 4 3 2 1 0'),
  );
  const clear = engine.sent.indexOf('setoption name Clear Hash');
  await t.test('the table is cleared', () => assert.ok(clear >= 0, engine.sent.join('\n')));
  await t.test('before the first search', () =>
    assert.ok(clear < engine.sent.findIndex((l) => l.startsWith('go')), engine.sent.join('\n')),
  );
  await t.test('once, and kept between the positions', () =>
    assert.equal(engine.sent.filter((l) => l.includes('Clear Hash')).length, 1),
  );
  await t.test('progress after each position', () =>
    assert.equal(progress.join(' '), '1/8 2/8 3/8 4/8 5/8 6/8 7/8 8/8'),
  );
  await t.test('not cancelled', () => assert.equal(out.cancelled, false));
  await t.test('a judgement per move', () => assert.equal(out.review.moves.length, 7));
});

test('cancel during the third search', async (t) => {
  let run = null;
  const engine = scriptedEngine(20, (n) => n === 3 && setTimeout(() => run.cancel(), 5));
  run = startReview(engine, game, { budget: 'deep' });
  const out = await run.promise;
  await t.test('the review is cancelled', () => assert.equal(out.cancelled, true));
  await t.test('there is no review', () => assert.equal(out.review, null));
  await t.test('three searches were started', () =>
    assert.equal(engine.sent.filter((l) => l.startsWith('go')).length, 3),
  );
  await t.test('"stop" was sent last', () => assert.equal(engine.sent.at(-1), 'stop'));
  await t.test('the third search gives no analysis', () => assert.equal(out.analyses[3], null));
});

// A mark's check, from the positions after 1.e4 (played), 1.d4 (the pass's
// choice) and 1.c4, with a scripted engine whose scores for White depend on
// the position and on how deep the step is (its node count); from the
// starting position it prefers roots[step].
const STEPS = ['nodes 100', 'nodes 300', 'nodes 900', 'nodes 2700'];
function checkEngine(scores, roots = ['d2d4', 'd2d4', 'd2d4', 'd2d4']) {
  const listeners = new Set();
  const sent = [];
  let position = '';
  return {
    sent,
    send(line) {
      sent.push(line);
      if (line.startsWith('position')) position = line;
      if (!line.startsWith('go')) return;
      const step = STEPS.indexOf(line.slice(3));
      const last = position.split(' ').at(-1);
      const white = scores[last]?.[step] ?? 0;
      // Black is to move after any of them: its score is the other way round.
      const cp = last === 'startpos' ? white : -white;
      const best = last === 'startpos' ? roots[step] : 'e7e5';
      setTimeout(() => {
        listeners.forEach((l) => l(`info depth ${step + 1} nodes 100 score cp ${cp} pv ${best} g1f3`));
        listeners.forEach((l) => l(`bestmove ${best}`));
      }, 0);
    },
    onLine(cb) {
      listeners.add(cb);
      return () => listeners.delete(cb);
    },
  };
}

const D4 = 'd2d4';
const C4 = 'c2c4';
const E4 = 'e2e4';
for (const [what, scores, roots, judgement, steps, best] of [
  // As 11...Nbd7 of the Opera game: the better move only looks better to a shallow look.
  ['a blunder a deeper look undoes', { d2d4: [300, 150, 150, 0] }, undefined, null, 4, D4],
  ['a blunder at every step', { d2d4: [400, 400, 400, 400] }, undefined, 'blunder', 4, D4],
  // Downgraded, not dropped: the milder of the last two steps.
  ['a blunder that is a mistake at the deepest step', { d2d4: [400, 400, 400, 150] }, undefined, 'mistake', 4, D4],
  ['a mistake that is a blunder at the last two steps', { d2d4: [150, 150, 400, 400] }, undefined, 'blunder', 4, D4],
  ['no mark at two steps running', { d2d4: [0, 0, 400, 400] }, undefined, null, 2, D4],
  ['no mark at the step before the deepest', { d2d4: [400, 400, 0, 400] }, undefined, null, 3, D4],
  // A deeper look prefers 1.c4, which shows what 1.e4 gave away.
  ['the better move re-picked at each step', { c2c4: [0, 400, 400, 400] }, [D4, C4, C4, C4], 'blunder', 4, C4],
  [
    'the better of the two candidates',
    { d2d4: [150, 150, 150, 150], c2c4: [400, 400, 400, 400] },
    [C4, C4, C4, C4],
    'blunder',
    4,
    C4,
  ],
  // A step that prefers the move played still weighs the pass's choice.
  [
    "the pass's choice against a step that prefers the move played",
    { d2d4: [400, 400, 400, 400] },
    [E4, E4, E4, E4],
    'blunder',
    4,
    D4,
  ],
])
  test(`a mark's check: ${what}`, async (t) => {
    const engine = checkEngine({ e2e4: [0, 0, 0, 0], ...scores }, roots);
    const r = await checkMark(createSearcher(engine), gamePositions({ moves: [E4] }), 0, D4, STEPS);
    await t.test(`judged ${judgement ?? 'no mark'}`, () => assert.equal(r.judgement, judgement));
    await t.test(`after ${steps} steps`, () => assert.equal(r.steps, steps));
    if (judgement) await t.test(`the better move ${best}`, () => assert.equal(r.best, best));
    if (judgement)
      await t.test('its line goes on from the search after it', () => assert.deepEqual(r.line, [best, 'e7e5', 'g1f3']));
    const gos = engine.sent.filter((l) => l.startsWith('go'));
    await t.test('the three positions searched at each step with the same budget', () => {
      for (const go of STEPS.slice(0, steps))
        assert.ok(gos.filter((g) => g === `go ${go}`).length >= 3, gos.join(', '));
    });
    await t.test('each search from a cleared table', () =>
      assert.equal(engine.sent.filter((l) => l === 'setoption name Clear Hash').length, gos.length),
    );
  });

test('a checked drop stands for the move: its mark, accuracy and count', async (t) => {
  // 1.e4 e5 2.Qh5?? by the positions' searches; its check finds a drop of 2.
  const g = { moves: ['e2e4', 'e7e5', 'd1h5'] };
  const analyses = [
    { score: { cp: 30 }, best: 'e2e4', pv: ['e2e4'] },
    { score: { cp: -30 }, best: 'e7e5', pv: ['e7e5'] },
    { score: { cp: 30 }, best: 'g1f3', pv: ['g1f3'] },
    { score: { cp: 400 }, best: 'b8c6', pv: ['b8c6'] },
  ];
  const plain = buildReview(g, analyses);
  const checked = buildReview(g, analyses, { confirmed: new Map([[2, { drop: 2 }]]) });
  await t.test('unchecked, a blunder', () => assert.equal(marksOf(plain), 'e4 e5 Qh5??'));
  await t.test('checked, no mark', () => assert.equal(marksOf(checked), 'e4 e5 Qh5'));
  await t.test('nor counted', () => assert.equal(checked.summary.w.blunder, 0));
  await t.test('its accuracy from the checked drop', () => near(checked.moves[2].accuracy, moveAccuracy(2)));
  const repicked = buildReview(g, analyses, {
    confirmed: new Map([[2, { drop: 30, best: 'b1c3', line: ['b1c3', 'g8f6'] }]]),
  });
  await t.test("the check's better move stands for the pass's", () => assert.equal(repicked.moves[2].bestSan, 'Nc3'));
  await t.test('with its line', () => assert.equal(repicked.moves[2].line.join(' '), 'Nc3 Nf6'));
  // The check looks deeper than the pass: what it finds stands, worse too.
  const worse = buildReview(g, analyses, { confirmed: new Map([[1, { drop: 40 }]]) });
  await t.test('a check can find a move worse than the pass did', () => assert.equal(marksOf(worse), 'e4 e5?? Qh5??'));
});
