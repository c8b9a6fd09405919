// The level picker, the personalities and the sounds' mute switch under node.
// Usage: node levels.test.mjs   (prints "levels: N passed, M failed")
import { LEVELS, OPENING, levelByNumber, makeRng, pickMove } from '../src/levels/levels.js';
import { PERSONALITIES, personalityCommands } from '../src/levels/personality.js';
import { createSounds, soundFor, MUTE_KEY } from '../src/sounds.js';
import { check, summary, tally } from './checks.mjs';

// A middlegame's candidates as the engine scored them (mover's view).
const CANDIDATES = [
  { move: 'g1f3', score: { cp: 45 } },
  { move: 'f1e2', score: { cp: 38 } },
  { move: 'c2c3', score: { cp: 20 } },
  { move: 'h2h3', score: { cp: -10 } },
  { move: 'd1h5', score: { cp: -160 } },  // walks into a fork
  { move: 'c1h6', score: { cp: -290 } },  // leaves a bishop hanging
  { move: 'f3e5', score: { cp: -900 } },  // drops the queen
];
const MIDDLE = 30;  // a ply after the opening rule

const draws = (level, seed, n, ply = MIDDLE, cands = CANDIDATES) => {
  const rng = makeRng(seed);
  return Array.from({ length: n }, () => pickMove(cands, level, rng, ply).move);
};
const counts = (moves) => moves.reduce((m, x) => ({ ...m, [x]: (m[x] ?? 0) + 1 }), {});

check(JSON.stringify(draws(levelByNumber(3), 42, 50)) === JSON.stringify(draws(levelByNumber(3), 42, 50)),
  'the same seed gives the same 50 choices');
check(JSON.stringify(draws(levelByNumber(3), 42, 50)) !== JSON.stringify(draws(levelByNumber(3), 43, 50)),
  'another seed gives other choices');
// The candidates' order must not matter, only their scores.
check(JSON.stringify(draws(levelByNumber(2), 7, 50)) === JSON.stringify(draws(levelByNumber(2), 7, 50, MIDDLE, CANDIDATES.slice().reverse())),
  'the choice depends on the scores, not on the order the candidates came in');

for (const level of LEVELS) {
  const c = counts(draws(level, 1, 2000));
  const worst = Math.min(...Object.keys(c).map((m) => CANDIDATES.find((x) => x.move === m).score.cp));
  check(45 - worst <= level.maxLoss || level.temperature === 0,
    `level ${level.level}: never a move more than ${level.maxLoss} cp worse than the best (worst chosen ${worst} cp)`);
  const best = c.g1f3 ?? 0;
  check(Object.values(c).every((n) => n <= best), `level ${level.level}: the best move is the one chosen most (${best}/2000)`);
}
// The loss limit's edge: a move exactly maxLoss worse than the best may be
// drawn, one a centipawn worse never. The level's weights are flattened, so
// the edge shows in a few hundred draws, not once in a billion.
{
  const edge = LEVELS.filter((l) => l.temperature > 0).filter((level) => {
    const flat = { ...level, temperature: 1e9 };
    const cands = [{ move: 'best', score: { cp: 0 } }, { move: 'edge', score: { cp: -level.maxLoss } },
      { move: 'over', score: { cp: -level.maxLoss - 1 } }];
    const c = counts(draws(flat, 11, 300, MIDDLE, cands));
    return !((c.edge ?? 0) > 50 && !c.over);
  });
  check(edge.length === 0, 'levels 1-8: a move exactly maxLoss worse may be chosen, one centipawn more never' +
    (edge.length ? `; wrong at levels ${edge.map((l) => l.level).join(', ')}` : ''));
}
check(counts(draws(levelByNumber(9), 1, 200)).g1f3 === 200, 'full strength always plays the best move after the opening');
{
  const weak = counts(draws(levelByNumber(1), 5, 2000));
  const strong = counts(draws(levelByNumber(7), 5, 2000));
  check((weak.h2h3 ?? 0) > 20 && (strong.h2h3 ?? 0) + (strong.d1h5 ?? 0) === 0,
    `level 1 sometimes plays a move 55 cp worse (${weak.h2h3 ?? 0}/2000), level 7 never`);
}
// Opening: every level (full strength too) varies among moves close to the best.
for (const n of [1, 5, 9]) {
  const c = counts(draws(levelByNumber(n), 3, 300, 2));
  const chosen = Object.keys(c).sort().join(' ');
  check(chosen === 'c2c3 f1e2 g1f3', `level ${n} in the opening: each move within ${OPENING.margin} cp of the best, no other (${chosen})`);
}
// Mates: a mate is taken over any material, and the quicker one.
{
  const cands = [{ move: 'a1a8', score: { mate: 3 } }, { move: 'h1h8', score: { mate: 1 } }, { move: 'd1d8', score: { cp: 2500 } }];
  check(draws(levelByNumber(2), 9, 100, MIDDLE, cands).every((m) => m === 'h1h8'), 'level 2 takes a mate in one over a mate in three or a queen');
}
check(pickMove([], levelByNumber(4), makeRng(1), MIDDLE) === null, 'no candidates: no move');
check(LEVELS.every((l, i) => i === 0 || (l.nodes >= LEVELS[i - 1].nodes && l.temperature <= LEVELS[i - 1].temperature)),
  'each level searches at least as far and chooses at least as carefully as the one below');

// Personalities: all four weights every time, from 0 to 300.
for (const p of PERSONALITIES) {
  const lines = personalityCommands(p.id);
  check(lines.length === 4 && lines.every((l) => /^setoption name (Own|Opp)(Mobility|Attack) value (\d+)$/.test(l) && Number(l.split(' ').at(-1)) <= 300),
    `personality ${p.id}: ${lines.map((l) => l.split(' ').at(-1)).join('/')}`);
}
check(personalityCommands('aggressive').includes('setoption name OwnAttack value 170'), 'aggressive: more weight on its own king attack');

// Sounds: the mute switch is kept in storage; a muted board makes no sound.
{
  const store = new Map();
  const storage = { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => store.set(k, v) };
  let tones = 0;
  const makeContext = () => ({
    currentTime: 0,
    destination: {},
    createOscillator: () => ({ frequency: { setValueAtTime() {} }, connect: (g) => g, start() { tones++; }, stop() {} }),
    createGain: () => ({ gain: { setValueAtTime() {}, exponentialRampToValueAtTime() {} }, connect: () => ({}) }),
  });
  const a = createSounds({ storage, makeContext });
  check(a.play('check') && tones === 2, 'a check sound plays two tones');
  a.setMuted(true);
  const b = createSounds({ storage, makeContext });
  check(store.get(MUTE_KEY) === '1' && b.muted && !b.play('move') && tones === 2, 'muted is kept for the next visit and silences the board');
  check(soundFor('Qxf7#') === 'check' && soundFor('Nxe5') === 'capture' && soundFor('e4') === 'move' && soundFor('Kg2', true) === 'end',
    'the sound for check, capture, move and the end of the game');
}

summary('levels');
process.exit(tally.failed === 0 ? 0 : 1);
