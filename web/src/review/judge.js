// How good each move was, by the drop in the mover's winning chances (the
// scale players know from the big sites).
//
// Evaluations here are from White's side:
//   { cp: 31 }          White is 0.31 pawns better
//   { mate: 3 }         White mates in 3 ({ mate: -3 }: Black does)
//   { mate: 0, winner: 'w' | 'b' }   the position is checkmate
//
//   winningChances(cp)          0..100 for a score in centipawns (no clip)
//   whiteChances(ev)            0..100 for White, scores clipped, mates beyond the clip
//   moverDrop(before, after, mover)   points the mover's chances fell (>= 0)
//   moveAccuracy(drop)          0..100
//   classify(drop)              null | 'inaccuracy' | 'mistake' | 'blunder'
//   lineEvals(evals, turns, agreed)   each position's value along the game, see below
//   judgeGame(evals, turns)     one judgement per move, see below
//   summarise(judgements)       { w: {...}, b: {...} } counts and the game's accuracy (gameAccuracy)
//   evalText(ev)                '0.31', '-1.20', '#3', '#-3' (White's view); null at mate

export const CP_CLIP = 1000;
// A drop of 5 / 10 / 15 points of winning chances on the 0..100 scale (0.1 /
// 0.2 / 0.3 on the -1..1 scale the big sites use).
export const THRESHOLDS = { inaccuracy: 5, mistake: 10, blunder: 15 };
export const MARKS = { inaccuracy: '?!', mistake: '?', blunder: '??' };
export const NAGS = { inaccuracy: 6, mistake: 2, blunder: 4 };

export function winningChances(cp) {
  return 50 + 50 * (2 / (1 + Math.exp(-0.00368208 * cp)) - 1);
}

// A mate counts as more than any clipped score, a near mate more than a far
// one, so walking from mate in 2 into mate in 9 costs almost nothing.
export function mateAsCp(mate) {
  return Math.sign(mate) * (21 - Math.min(10, Math.abs(mate))) * 100;
}

export function whiteChances(ev) {
  if (ev.mate !== undefined) {
    if (ev.mate === 0) return ev.winner === 'w' ? 100 : 0;
    return winningChances(mateAsCp(ev.mate));
  }
  return winningChances(Math.max(-CP_CLIP, Math.min(CP_CLIP, ev.cp)));
}

export function moverDrop(before, after, mover) {
  return Math.max(0, moverChances(before, mover) - moverChances(after, mover));
}

export function moveAccuracy(drop) {
  const raw = 103.1668 * Math.exp(-0.04354 * drop) - 3.1669;
  return Math.max(0, Math.min(100, raw));
}

export function classify(drop) {
  if (drop >= THRESHOLDS.blunder) return 'blunder';
  if (drop >= THRESHOLDS.mistake) return 'mistake';
  if (drop >= THRESHOLDS.inaccuracy) return 'inaccuracy';
  return null;
}

// What each position was worth, as far as the review can tell, walking back
// from the end of the game. The search of the position after a move looked
// one move further down the game's own line than the search before it, so:
// where the engine's choice was the move played (agreed[i]), the position is
// worth what the next one is (a deeper look at the same line: a sacrifice
// whose mate only shows a move later is no blunder); where another move was
// preferred, the position is worth the better of its own search and the move
// played (the mover could always have played it). A move then loses only
// what the engine could show a better move would have kept.
export function lineEvals(evals, turns, agreed) {
  const out = evals.slice();
  for (let i = out.length - 2; i >= 0; i--) {
    const next = oneMoveBefore(out[i + 1], turns[i]);
    if (agreed[i] || moverChances(next, turns[i]) > moverChances(out[i], turns[i])) out[i] = next;
  }
  return out;
}

// A position's value seen from one move earlier, mover to play there: a
// mate is one move further for the side that made the move.
function oneMoveBefore(ev, mover) {
  if (ev.mate === undefined) return ev;
  if (ev.mate === 0) return { mate: ev.winner === 'w' ? 1 : -1 };
  if (ev.mate > 0) return { mate: mover === 'w' ? ev.mate + 1 : ev.mate };
  return { mate: mover === 'b' ? ev.mate - 1 : ev.mate };
}

function moverChances(ev, mover) {
  return mover === 'w' ? whiteChances(ev) : 100 - whiteChances(ev);
}

// evals[i] is the evaluation of the position before move i (evals has one
// more entry than there are moves), turns[i] the side to move there.
// Returns per move { ply, mover, drop, accuracy, judgement, before, after }.
export function judgeGame(evals, turns) {
  const out = [];
  for (let i = 0; i + 1 < evals.length; i++) {
    const drop = moverDrop(evals[i], evals[i + 1], turns[i]);
    out.push({
      ply: i,
      mover: turns[i],
      drop,
      accuracy: moveAccuracy(drop),
      judgement: classify(drop),
      before: evals[i],
      after: evals[i + 1],
    });
  }
  return out;
}

// A side's accuracy over the game: the mean of a volatility-weighted mean
// and a harmonic mean of its moves' accuracies. The weight of a move is the
// spread (standard deviation, kept within 0.5..12) of White's chances over
// a window of positions around it, so a slip in a sharp game counts more
// than one in a dead position; the harmonic mean is pulled down hard by a
// few very poor moves, so a rout is not 90 % for the side routed.
export function gameAccuracy(judgements, color) {
  const n = judgements.length;
  if (n === 0) return null;
  const chances = [whiteChances(judgements[0].before), ...judgements.map((j) => whiteChances(j.after))];
  const size = Math.max(2, Math.min(8, Math.floor(chances.length / 10)));
  const windows = [];
  for (let k = 0; k < size - 2; k++) windows.push(chances.slice(0, size));
  for (let k = 0; k + size <= chances.length; k++) windows.push(chances.slice(k, k + size));
  const weights = windows.slice(0, n).map((w) => Math.max(0.5, Math.min(12, spread(w))));
  let weighted = 0;
  let weightSum = 0;
  let inverse = 0;
  let count = 0;
  judgements.forEach((j, i) => {
    if (j.mover !== color) return;
    weighted += j.accuracy * weights[i];
    weightSum += weights[i];
    inverse += 1 / Math.max(1, j.accuracy); // a move of 0 % counts as 1 %
    count++;
  });
  if (count === 0) return null;
  return (weighted / weightSum + count / inverse) / 2;
}

function spread(values) {
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  return Math.sqrt(values.reduce((a, b) => a + (b - mean) ** 2, 0) / values.length);
}

export function summarise(judgements) {
  const side = () => ({ moves: 0, inaccuracy: 0, mistake: 0, blunder: 0, accuracy: null });
  const s = { w: side(), b: side() };
  for (const j of judgements) {
    const x = s[j.mover];
    x.moves++;
    if (j.judgement) x[j.judgement]++;
  }
  for (const c of ['w', 'b']) s[c].accuracy = gameAccuracy(judgements, c);
  return s;
}

export function evalText(ev) {
  if (ev.mate !== undefined) {
    if (ev.mate === 0) return null; // the game is over: nothing to say
    return `#${ev.mate}`;
  }
  return (ev.cp / 100).toFixed(2);
}
