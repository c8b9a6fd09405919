// The playing levels and the choice of a move among scored candidates.
//
//   LEVELS[i]      { level, name, about, nodes, candidates, temperature, maxLoss,
//                    careless, carelessNodes }   levels 1..8, then full strength (9)
//   OPENING        { plies, margin, candidates }: the variety rule for the first moves
//   levelByNumber(n)
//   makeRng(seed)  -> () => number in [0, 1), the same sequence for the same seed
//   pickMove(candidates, level, rng, ply) -> { move, why }
//       candidates: [{ move: 'e2e4', score: { cp } | { mate } }] from the mover's side;
//       ply: half-moves played in the game so far.
//
// How a level plays (each move): with chance `careless` it looks only
// carelessNodes deep, as a player who moves too fast; otherwise `nodes`.
// The best `candidates` moves at that budget are scored, and one is drawn with
// weight exp((score - best) / temperature): close alternatives are chosen
// often, a move that drops a piece rarely, and never one more than maxLoss
// centipawns worse than the best. So the errors are the errors of a short
// look: a tactic beyond the budget is missed because the search never saw it.
// In the first OPENING.plies half-moves every level (full strength too)
// chooses evenly among the moves within OPENING.margin of the best, so games
// do not repeat move for move.

export const OPENING = { plies: 8, margin: 25, candidates: 4 };

// Budgets and temperatures measured with web/test/ladder.mjs so that each
// level scores 10-40 % against the next one up.
export const LEVELS = [
  { level: 1, name: 'Beginner', nodes: 250, candidates: 6, temperature: 20, maxLoss: 500, careless: 0, carelessNodes: 1,
    about: 'Looks two moves ahead; often misses what your reply threatens.' },
  { level: 2, name: 'Novice', nodes: 350, candidates: 5, temperature: 16, maxLoss: 400, careless: 0, carelessNodes: 1,
    about: 'Sees simple threats, falls for most tactics.' },
  { level: 3, name: 'Casual', nodes: 600, candidates: 4, temperature: 12, maxLoss: 300, careless: 0.05, carelessNodes: 150,
    about: 'Sensible moves; a two-move combination often gets past it.' },
  { level: 4, name: 'Club', nodes: 1500, candidates: 3, temperature: 6, maxLoss: 200, careless: 0.05, carelessNodes: 400,
    about: 'Rarely hangs a piece, misses tactics three moves deep.' },
  { level: 5, name: 'Strong club', nodes: 4500, candidates: 2, temperature: 3, maxLoss: 100, careless: 0.05, carelessNodes: 1000,
    about: 'Solid tactics, an occasional hasty move.' },
  { level: 6, name: 'Expert', nodes: 13000, candidates: 2, temperature: 2, maxLoss: 60, careless: 0.03, carelessNodes: 3000,
    about: 'Few mistakes: you must outplay it.' },
  { level: 7, name: 'Master', nodes: 40000, candidates: 2, temperature: 2, maxLoss: 50, careless: 0.02, carelessNodes: 10000,
    about: 'Plays deep lines, slips only now and then.' },
  { level: 8, name: 'Strong master', nodes: 100000, candidates: 2, temperature: 2, maxLoss: 50, careless: 0.02, carelessNodes: 10000,
    about: 'Close to full strength, with a rare slip.' },
  { level: 9, name: 'Full strength', nodes: 300000, candidates: 1, temperature: 0, maxLoss: 0, careless: 0, carelessNodes: 0,
    about: 'The engine at its best for the time given.' },
];

export function levelByNumber(n) {
  const level = LEVELS.find((l) => l.level === n);
  if (!level) throw new Error(`no level ${n}`);
  return level;
}

// A small, fast generator with a 32-bit state; the same seed gives the same games.
export function makeRng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A score as one number for comparing moves: mates beyond every material
// score, a quicker mate better, being mated later better; the steps are wide
// enough that no level's temperature lets a mate in one go.
export function scoreValue(score) {
  if (!score) return 0;
  if (score.mate !== undefined) return (score.mate > 0 ? 100000 : -100000) - 1000 * score.mate;
  return score.cp;
}

function drawIndex(weights, rng) {
  const total = weights.reduce((a, b) => a + b, 0);
  let r = rng() * total;
  for (let i = 0; i < weights.length; i++) {
    r -= weights[i];
    if (r < 0) return i;
  }
  return weights.length - 1;
}

export function pickMove(candidates, level, rng, ply) {
  if (candidates.length === 0) return null;
  const scored = candidates
    .map((c) => ({ move: c.move, value: scoreValue(c.score) }))
    .sort((x, y) => y.value - x.value);
  const best = scored[0].value;
  // A draw is still taken from the generator so that one choice does not
  // shift every later one by the rule that happened to apply.
  const r = rng();
  const fixed = () => r;
  if (ply < OPENING.plies) {
    const close = scored.filter((c) => best - c.value <= OPENING.margin);
    return { move: close[Math.floor(r * close.length)].move, why: 'opening' };
  }
  if (level.temperature <= 0) return { move: scored[0].move, why: 'best' };
  const eligible = scored.filter((c) => best - c.value <= level.maxLoss);
  const weights = eligible.map((c) => Math.exp((c.value - best) / level.temperature));
  return { move: eligible[drawIndex(weights, fixed)].move, why: 'softmax' };
}
