// Runs the engine over every position of a game for the review.
//
//   const run = startReview(client, game, { budget: 'quick' | 'normal' | 'deep' | <nodes> | 'depth 18',
//                                           onProgress: (done, total, analyses) => {} });
//   run.cancel();                       // stops at once; the promise resolves with cancelled: true
//   const { analyses, cancelled, review } = await run.promise;
//
// client: send(line) and onLine(callback) (the page's engine or a process
// under node); nothing else may use it until the promise resolves.
// game: { startFen?, moves: [uci] } as in game.js. analyses[i] is
// { score, best, pv, depth } for position i (null for a finished position
// or one not reached: the positions are searched from the last one back);
// review is buildReview's result (null when cancelled).
// Every mark the pass over the game gives is then checked (checkMark below)
// and the check's verdict and better move stand for the move's (buildReview's
// confirmed); onProgress's fourth argument is then { done, total, san,
// bestSan, step, steps }: the marks checked so far, the move being checked
// (bestSan: the pass's choice), and how deep the check has gone.
// The review plays with the engine's own view of the position: the
// personality options are set back to neutral first.
import { createSearcher } from '../engine/uci-search.js';
import { NEUTRAL_STYLE } from '../engine/play-style.js';
import { gameEnd, uciMove } from '../chess/rules.js';
import { whiteScore } from '../engine/uci-info.js';
import { buildReview, gamePositions } from './game.js';
import { classify, whiteChances } from './judge.js';

// Nodes per position. Normal is the budget the check against the reference
// review (web/test/review-games.mjs) is run at.
export const BUDGETS = { quick: 100000, normal: 400000, deep: 1200000 };
const HASH_MB = 16; // the engine's default: the page never changes it
// A mark is checked at the pass's budget times each of these in turn, a
// step never past CHECK_NODES: the deepest look a player waits for (some
// 10-20 s a mark that reaches it: three or four positions a step).
export const CHECK_STEPS = [1, 3, 9, 27];
export const CHECK_NODES = 10800000;
// A depth budget (the reference engine's) is checked this many plies deeper a step.
const CHECK_PLIES = 2;

// The go arguments of a budget, and those of each step of a mark's check.
function budgetOf(budget) {
  const depth = /^depth (\d+)$/.exec(String(budget));
  const nodes = typeof budget === 'number' ? budget : BUDGETS[budget];
  if (!depth && !(nodes > 0)) throw new Error(`unknown review budget ${budget}`);
  const steps = CHECK_STEPS.map((f, k) =>
    depth ? `depth ${Number(depth[1]) + k * CHECK_PLIES}` : `nodes ${Math.min(CHECK_NODES, Math.round(nodes * f))}`,
  );
  return { go: `${depth ? depth[0] : `nodes ${nodes}`}`, steps: [...new Set(steps)] };
}

// The mover's winning chances (0..100) in the position after a move: the
// game's end there, or the search's score (from the other side's view).
function chancesAfter(end, result, mover) {
  let white = 50;
  if (end === 'checkmate') white = mover === 'w' ? 100 : 0;
  else if (!end && result.score) white = whiteChances(whiteScore(result.score, mover === 'w' ? 'b' : 'w'));
  return mover === 'w' ? white : 100 - white;
}

function endKind(fens) {
  const end = gameEnd(fens);
  if (!end) return undefined;
  return end.kind === 'checkmate' ? 'checkmate' : 'draw';
}

// A fresh table for each search of a check: neither move is helped by what
// the pass over the game learnt about the line the game took.
function coldSearch(searcher, command, go) {
  searcher.command('ucinewgame');
  searcher.command('setoption name Clear Hash');
  return searcher.search(command, go);
}

// The position after move from positions[i]: its UCI command and how the
// game ends there; null if the move is not legal there.
function afterMove(positions, i, move, chess960) {
  const pos = positions[i];
  const after = uciMove(pos.fen, move, { chess960 })?.after;
  if (!after) return null;
  const command = `${pos.command}${pos.command.includes(' moves ') ? ' ' : ' moves '}${move}`;
  return { command, end: endKind([...positions.slice(0, i + 1).map((p) => p.fen), after]) };
}

// One step of a mark's check at one budget, every search from a cleared
// table: the position before the move is searched again, for the move the
// engine prefers at this budget (a deeper look may prefer another than the
// pass did); the move played and each better candidate (the pass's choice,
// this step's) are then judged from the positions after them, so like is
// compared with like. The drop is the played move's shortfall against the
// best of those. Returns { drop, judgement, best, line, settled } (settled:
// every position after is a finished game, nothing deeper to see) or null
// if cancelled.
async function checkStep(searcher, positions, i, best, go, cancelled) {
  const pos = positions[i];
  const played = positions[i + 1];
  const root = await coldSearch(searcher, pos.command, go);
  if (cancelled()) return null;
  const mine = played.end ? {} : await coldSearch(searcher, played.command, go);
  if (cancelled()) return null;
  const own = chancesAfter(played.end, mine, pos.turn);
  const out = { drop: 0, best: null, line: null, settled: Boolean(played.end) };
  let kept = -Infinity;
  for (const move of new Set([best, root.best])) {
    const after = move && move !== pos.uci ? afterMove(positions, i, move, pos.chess960) : null;
    if (!after) continue;
    const theirs = after.end ? {} : await coldSearch(searcher, after.command, go);
    if (cancelled()) return null;
    const chances = chancesAfter(after.end, theirs, pos.turn);
    out.settled &&= Boolean(after.end);
    if (chances <= kept) continue;
    kept = chances;
    Object.assign(out, { drop: Math.max(0, chances - own), best: move, line: [move, ...(theirs.pv ?? [])] });
  }
  return { ...out, judgement: classify(out.drop) };
}

// Checks the mark of the move played from positions[i] (best: the pass's
// choice there) one step deeper at a time (checkStep). A shallow look at a
// sharp reply can miss what refutes it, so the mark is the one the deepest
// step gives, and then the milder of the last two steps' verdicts (no
// mark, ?!, ? or ??): it may shrink from ?? to ? or grow from ?! to ??, as
// the deeper looks agree. The check ends sooner once two steps running find
// no mark, or the step before the deepest finds none. onStep(step) before each step. Returns { drop, judgement, best,
// line, steps }, or null if cancelled or best is no move there.
export async function checkMark(searcher, positions, i, best, steps, { onStep, cancelled = () => false } = {}) {
  if (!afterMove(positions, i, best, positions[i].chess960)) return null;
  let last = null;
  for (let k = 0; k < steps.length; k++) {
    if (onStep) onStep(k);
    const step = await checkStep(searcher, positions, i, best, steps[k], cancelled);
    if (!step) return null;
    const { settled, ...now } = { ...step, steps: k + 1 };
    if (settled) return now; // nothing deeper to see
    if (last && !last.judgement && !now.judgement) return now;
    // The verdict is the milder of the last two steps: with no mark at the
    // step before the deepest, the deepest cannot give one.
    if (k === steps.length - 2 && !now.judgement) return now;
    if (k === steps.length - 1) return last && last.drop < now.drop ? { ...last, steps: k + 1 } : now;
    last = now;
  }
  return last;
}

export function startReview(client, game, { budget = 'normal', onProgress } = {}) {
  // A budget of nodes or depth, never time: the same marks on every run.
  const { go, steps } = budgetOf(budget);
  const positions = gamePositions(game).map((p) => ({ ...p, chess960: game.chess960 }));
  const searcher = createSearcher(client);
  let cancelled = false;

  // The pass over the game: each position's search, from the last back to the first.
  async function pass(analyses) {
    // A cleared table of one size and a node budget: the same game gives the
    // same marks every run.
    searcher.command('ucinewgame');
    searcher.command(`setoption name Hash value ${HASH_MB}`);
    searcher.command('setoption name Clear Hash');
    for (const line of NEUTRAL_STYLE) searcher.command(line);
    // From the last position back to the first, the table kept between them:
    // each search then meets what the searches of the game's later positions
    // learnt about its line, so a refutation or a mate the game went on to
    // show is seen from the move that allowed it.
    let done = 0;
    for (let i = positions.length - 1; i >= 0 && !cancelled; i--) {
      if (!positions[i].end) {
        const r = await searcher.search(positions[i].command, go);
        if (cancelled) break;
        analyses[i] = { score: r.score, best: r.best, pv: r.pv, depth: r.depth };
      }
      done++;
      if (onProgress) onProgress(done, positions.length, analyses);
    }
  }

  // Each mark of the pass checked in game order; the confirmed drops by ply.
  async function check(analyses) {
    const marked = buildReview(game, analyses).moves.filter(
      (m) => m.judgement && analyses[m.ply]?.best && analyses[m.ply].best !== m.uci,
    );
    const confirmed = new Map();
    for (let n = 0; n < marked.length && !cancelled; n++) {
      const m = marked[n];
      const best = analyses[m.ply].best;
      const said = { done: n, total: marked.length, san: m.san, bestSan: m.bestSan, ply: m.ply, steps: steps.length };
      const onStep = (step) => onProgress?.(positions.length, positions.length, analyses, { ...said, step });
      const r = await checkMark(searcher, positions, m.ply, best, steps, { onStep, cancelled: () => cancelled });
      if (r) confirmed.set(m.ply, r);
    }
    return confirmed;
  }

  async function run() {
    // The first position gone over is the game's last, which needs no
    // search when it is a mate: its progress still comes only after
    // startReview has returned (the caller keeps the run by then).
    await null;
    const analyses = positions.map(() => null);
    await pass(analyses);
    const confirmed = cancelled ? null : await check(analyses);
    searcher.close();
    return { analyses, cancelled, review: cancelled ? null : buildReview(game, analyses, { confirmed }) };
  }

  const promise = run();
  return {
    promise,
    cancel() {
      cancelled = true;
      searcher.stop();
    },
  };
}
