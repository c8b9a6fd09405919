// Learn from your mistakes: after a review, the positions before one side's
// mistakes and blunders, one after another. The player looks for a better
// move, and the engine judges it as the review judged the game's moves: a
// move is good when it keeps the mover's winning chances within an
// inaccuracy (5 points of 100) of what the position held with best play.
//
//   mistakesOf(review, side) -> [ply]   side's mistakes and blunders, in game order
//   const session = createLearning({ review, fens, side, judge });
//     review: buildReview's result; fens[i]: the position before move i;
//     side: 'w' | 'b'; judge(ply, uci, fenAfter) -> Promise of the
//     evaluation (White's view) after uci is played at ply.
//   session.current() -> null once every position is done, else
//     { index, count, ply, fen, mover, san, mark, judgement, best, bestSan,
//       state, tries, last }
//     state: 'asking' | 'checking' | 'wrong' | 'solved' | 'shown';
//     last: { san, uci, after, drop } the move tried last
//   session.attempt({ uci, san, after }) -> Promise of { verdict, drop }
//     verdict: 'good' | 'wrong', or 'ignored' when no move is wanted now
//   session.reveal()    the better move is shown: the position counts as missed
//   session.next()      on to the next position (a position left unsolved is missed)
//   session.summary() -> { count, first, later, missed }
//
// createJudge(scheduler, game, { budget, before }) is the judge the page
// uses: a search of the position after the move, at the review's budget.
import { gameEnd, positionKey, sideToMove, START_FEN } from '../chess/rules.js';
import { BUDGETS } from '../review/driver.js';
import { THRESHOLDS, moverDrop } from '../review/judge.js';
import { PRIORITY, positionCommand } from '../engine/scheduler.js';
import { parseInfo, whiteScore } from '../engine/uci-info.js';

const WORTH_LEARNING = new Set(['mistake', 'blunder']);

export function mistakesOf(review, side) {
  return review.moves.filter((m) => m.mover === side && WORTH_LEARNING.has(m.judgement)).map((m) => m.ply);
}

// How much of the mover's winning chances a move at ply gives away. The
// game's own move is known to be poor and the engine's best known to be
// good: neither needs a search.
async function dropOf(review, judge, ply, move) {
  const m = review.moves[ply];
  if (move.uci === m.uci) return m.drop;
  if (move.uci === m.best) return 0;
  const after = await judge(ply, move.uci, move.after);
  return moverDrop(review.evals[ply], after, m.mover);
}

export function createLearning({ review, fens, side, judge }) {
  const plies = mistakesOf(review, side);
  const outcomes = []; // per position: 'first' | 'later' | 'missed'
  let index = 0;
  let state = 'asking';
  let tries = 0;
  let last = null;

  function current() {
    if (index >= plies.length) return null;
    const ply = plies[index];
    const m = review.moves[ply];
    return {
      index,
      count: plies.length,
      ply,
      fen: fens[ply],
      mover: m.mover,
      san: m.san,
      mark: m.mark,
      judgement: m.judgement,
      best: m.best ?? null,
      bestSan: m.bestSan ?? null,
      state,
      tries,
      last,
    };
  }

  async function attempt(move) {
    if (index >= plies.length || (state !== 'asking' && state !== 'wrong')) return { verdict: 'ignored' };
    const at = index;
    state = 'checking';
    tries++;
    last = { ...move, drop: null };
    let drop;
    try {
      drop = await dropOf(review, judge, plies[at], move);
    } catch (e) {
      if (at === index) state = 'asking';
      throw e;
    }
    if (at !== index || state !== 'checking') return { verdict: 'ignored' }; // moved on meanwhile
    last = { ...move, drop };
    const good = drop < THRESHOLDS.inaccuracy;
    state = good ? 'solved' : 'wrong';
    if (good) outcomes[at] = tries === 1 ? 'first' : 'later';
    return { verdict: good ? 'good' : 'wrong', drop };
  }

  function reveal() {
    if (index >= plies.length || state === 'solved' || state === 'checking') return;
    state = 'shown';
    outcomes[index] = 'missed';
  }

  function next() {
    if (index >= plies.length) return;
    if (!outcomes[index]) outcomes[index] = 'missed';
    index++;
    state = 'asking';
    tries = 0;
    last = null;
  }

  function summary() {
    const count = (o) => outcomes.filter((x) => x === o).length;
    return { count: plies.length, first: count('first'), later: count('later'), missed: count('missed') };
  }

  return { current, attempt, reveal, next, summary };
}

// The review's budget as the engine's "go" limits.
export function goOf(budget) {
  const depth = /^depth (\d+)$/.exec(String(budget));
  if (depth) return `depth ${depth[1]}`;
  const nodes = typeof budget === 'number' ? budget : BUDGETS[budget];
  if (!(nodes > 0)) throw new Error(`unknown review budget ${budget}`);
  return `nodes ${nodes}`;
}

// A finished position needs no search: a mate is a mate, a stalemate a draw.
function finishedEval(fen) {
  const end = gameEnd([fen]);
  if (!end) return null;
  if (end.result === '1/2-1/2') return { cp: 0 };
  return { mate: 0, winner: end.result === '1-0' ? 'w' : 'b' };
}

export function createJudge(scheduler, game, { budget = 'normal', before = [] } = {}) {
  const go = goOf(budget);
  const root = game.startFen ?? START_FEN;
  return async (ply, uci, fenAfter) => {
    const over = finishedEval(fenAfter);
    if (over) return over;
    let score = null;
    const onInfo = (line) => {
      const info = parseInfo(line);
      if (info?.score && !info.score.bound) score = info.score;
    };
    // The moves from the game's start, so a repetition counts as it would in the game.
    const position = positionCommand(root, [...game.moves.slice(0, ply), uci]);
    const best = await scheduler.search({
      priority: PRIORITY.review,
      key: `learn ${positionKey(fenAfter)}`,
      position,
      go,
      before,
      onInfo,
      chess960: Boolean(game.chess960), // castling king onto rook, and its rights by rook file
    }).done;
    if (score === null && best === null) throw new Error('the engine gave no score');
    return whiteScore(score ?? { cp: 0 }, sideToMove(fenAfter));
  };
}
