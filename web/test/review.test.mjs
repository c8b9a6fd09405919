// The review's arithmetic, judgements, export and engine driver under node.
// Usage: node review.test.mjs   (prints "review: N passed, M failed")
import { Chess } from 'chess.js';
import {
  annotatedPgn,
  buildReview,
  moveAccuracy,
  classify,
  startReview,
  summarise,
  whiteChances,
  winningChances,
} from '../src/review/index.js';
import { check, summary, tally } from './checks.mjs';

const near = (a, b, eps = 1e-3) => Math.abs(a - b) < eps;

// Worked by hand from the two published formulas.
for (const [cp, wc] of [
  [0, 50],
  [100, 59.1026],
  [-100, 40.8974],
  [300, 75.1126],
  [1000, 97.5447],
  [1500, 99.6023],
])
  check(near(winningChances(cp), wc), `winning chances at ${cp} cp: ${wc}`);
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
  check(near(whiteChances(ev), wc), `White's chances at ${JSON.stringify(ev)}: ${wc}`);
for (const [drop, acc] of [
  [0, 99.9999],
  [5, 79.817],
  [10, 63.5826],
  [20, 40.0204],
  [30, 24.7756],
  [50, 8.5303],
  [100, 0],
])
  check(near(moveAccuracy(drop), acc), `accuracy after a drop of ${drop}: ${acc}`);
check(near(moveAccuracy(-5), 100), 'accuracy never goes above 100');
for (const [drop, j] of [
  [4.99, null],
  [5, 'inaccuracy'],
  [9.9, 'inaccuracy'],
  [10, 'mistake'],
  [15, 'blunder'],
  [80, 'blunder'],
])
  check(classify(drop) === j, `a drop of ${drop} is ${j ?? 'no error'}`);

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
const marks = review.moves.map((m) => m.san + m.mark).join(' ');
check(marks === 'e4 e5 Bc4? Nc6 Qh5?? Nf6?? Qxf7#', `the fixed game's marks: ${marks}`);
const qh5 = review.moves[4];
check(
  near(qh5.drop, 22.2462) && near(qh5.accuracy, 35.9968),
  `3.Qh5 drops 22.25 points, accuracy 36.0 (${qh5.drop.toFixed(4)}, ${qh5.accuracy.toFixed(4)})`,
);
const nf6 = review.moves[5];
check(
  nf6.bestSan === 'g6' && nf6.line.join(' ') === 'g6 Qf3 Nf6',
  `3...Nf6?? has the better move g6 and the line g6 Qf3 Nf6 (${nf6.line})`,
);
check(
  review.moves[6].judgement === null && review.evals[7].mate === 0,
  'the mating move is no error and the last position is mate',
);
const s = review.summary;
check(
  s.w.inaccuracy === 0 && s.w.mistake === 1 && s.w.blunder === 1 && s.b.blunder === 1 && s.b.mistake === 0,
  `summary counts: White 1 ? 1 ??, Black 1 ?? (${JSON.stringify([s.w.mistake, s.w.blunder, s.b.blunder])})`,
);
// One blunder in three moves: the plain mean would give Black 66.7 %.
check(
  s.b.accuracy < 50,
  `summary accuracy: a game-level figure, Black's blunder costs it half (${s.b.accuracy.toFixed(1)})`,
);
check(
  s.w.accuracy < (99.9999 + 58.3864 + 35.9968 + 100) / 4,
  `summary accuracy: White's two errors count more than in a mean (${s.w.accuracy.toFixed(1)})`,
);
check(summarise([]).w.accuracy === null, 'a side without moves has no accuracy');

// The judging walks back along the game. 11.Qxh7+ (Lasker-Thomas, 1912):
// the engine chose the sacrifice without seeing the mate, and saw Black a
// queen up after it; the mate shows only once the king has taken. The
// sacrifice and the forced capture are no errors; the position before them
// is worth the mate.
{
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
  const marks = r.moves.map((m) => m.san + m.mark).join(' ');
  check(marks === 'Qxh7+ Kxh7 Nxf6+ Kh6', `a sacrifice whose mate shows a move later is no blunder: ${marks}`);
  check(
    r.evals[0].mate === 7 && r.evals[1].mate === 6,
    `the positions before it are worth the mate: ${JSON.stringify(r.evals.slice(0, 2))}`,
  );
}
// A move the engine did not choose that proves better than its choice
// loses nothing, and the position was worth at least that move.
{
  const g = { moves: ['e2e4', 'e7e5'] };
  const r = buildReview(g, [
    { score: { cp: 20 }, best: 'g1f3', pv: ['g1f3'] },
    { score: { cp: -30 }, best: 'e7e5', pv: ['e7e5'] },
    { score: { cp: 60 }, best: 'g1f3', pv: ['g1f3'] },
  ]);
  check(
    r.moves[0].drop === 0 && r.evals[0].cp === 60,
    `1.e4, better than the engine thought: drop ${r.moves[0].drop}, worth ${r.evals[0].cp}`,
  );
  // Where the engine's choice was better, the position keeps its own search.
  const worse = buildReview(g, [
    { score: { cp: 90 }, best: 'g1f3', pv: ['g1f3'] },
    { score: { cp: -30 }, best: 'e7e5', pv: ['e7e5'] },
    { score: { cp: 30 }, best: 'g1f3', pv: ['g1f3'] },
  ]);
  check(
    worse.evals[0].cp === 90 && near(worse.moves[0].drop, winningChances(90) - winningChances(30)),
    `1.e4 below the engine's choice: the position keeps 90, the drop is ${worse.moves[0].drop.toFixed(2)}`,
  );
}

// The export, read back by chess.js.
{
  const pgn = annotatedPgn(game, review, { White: 'Ann', Black: 'Bob', Result: '1-0' });
  const c = new Chess();
  let loaded = true;
  try {
    c.loadPgn(pgn);
  } catch (e) {
    loaded = false;
    console.log(pgn, e.message);
  }
  check(
    loaded && c.history().join(' ') === 'e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#',
    'the annotated PGN loads in chess.js with the same moves',
  );
  check(c.getHeaders().White === 'Ann' && c.getHeaders().Result === '1-0', 'its tags read back');
  const evals = c.getComments().map((x) => (/\[%eval ([^\]]+)\]/.exec(x.comment) ?? [])[1]);
  check(
    evals.join(' ') === '0.30 0.30 -1.00 -1.00 -4.00 #1',
    `its [%eval] comments from White's side: ${evals.join(' ')}`,
  );
  check(
    /Qh5 \$4\s/.test(pgn) && /Nf6 \$4\s/.test(pgn) && /Bc4 \$2\s/.test(pgn),
    'the NAGs $2, $4 and $4 follow their moves',
  );
  check(pgn.includes('(3... g6 4. Qf3 Nf6)'), 'the better line is a side line in the export');
}
// A game from a set-up position keeps its FEN, Black to move first.
{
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
  check(
    c.history().join(' ') === 'a6 Rd8#' && pgn.includes('[FEN "' + fen + '"]') && pgn.includes('30... a6 $4'),
    'a game from a FEN exports with SetUp/FEN and "30... a6 $4", and loads again',
  );
}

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
{
  const engine = scriptedEngine();
  const progress = [];
  const run = startReview(engine, game, {
    budget: 'quick',
    onProgress: (done, total) => progress.push(`${done}/${total}`),
  });
  check(progress.length === 0, 'no progress before startReview returns, though the final mate needs no search');
  const out = await run.promise;
  const gos = engine.sent.filter((l) => l.startsWith('go'));
  check(
    gos.length === 7 && gos.every((l) => l === 'go nodes 100000'),
    `quick review: 7 searches at 100000 nodes (${gos.length}), none in the mated position`,
  );
  check(
    engine.sent.includes('position startpos moves e2e4 e7e5 f1c4'),
    "each search gets the game's moves up to its position",
  );
  const order = engine.sent
    .filter((l) => l.startsWith('position'))
    .map((l) => (l.includes(' moves ') ? l.split(' moves ')[1].split(' ').length : 0));
  check(
    order.join(' ') === '6 5 4 3 2 1 0',
    `the positions are searched from the last back to the first: plies ${order.join(' ')}`,
  );
  const clear = engine.sent.indexOf('setoption name Clear Hash');
  check(
    clear >= 0 &&
      clear < engine.sent.indexOf(engine.sent.find((l) => l.startsWith('go'))) &&
      engine.sent.filter((l) => l.includes('Clear Hash')).length === 1,
    'the table is cleared once, before the first search, and kept between the positions',
  );
  check(
    progress.join(' ') === '1/8 2/8 3/8 4/8 5/8 6/8 7/8 8/8',
    `progress after each position: ${progress.join(' ')}`,
  );
  check(!out.cancelled && out.review.moves.length === 7, 'the review has a judgement per move');
}
{
  let run = null;
  const engine = scriptedEngine(20, (n) => n === 3 && setTimeout(() => run.cancel(), 5));
  run = startReview(engine, game, { budget: 'deep' });
  const out = await run.promise;
  const gos = engine.sent.filter((l) => l.startsWith('go')).length;
  check(
    out.cancelled && out.review === null && gos === 3 && engine.sent.at(-1) === 'stop' && out.analyses[3] === null,
    `cancel during the third search: "stop" sent, ${gos} searches, no review`,
  );
}

summary('review');
process.exit(tally.failed === 0 ? 0 : 1);
