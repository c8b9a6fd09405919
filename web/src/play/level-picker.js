// The level and the playing style chosen beside the side and the time for a
// new game, each with a line saying what it means; kept with the page's
// state across reloads. A level is the engine's Skill Level (0 a beginner,
// 20 full strength), shown with what its calibration measured: a rating
// where the level is anchored to stockfish's scale, below that its score
// against the Skill Level below it.
//
//   LEVELS[i]  { level, name, skill, was, rating (null below the anchor), error,
//                measured: { score, games, against (a Skill Level, or null: the piece-grabber) }, about }
//   levelOf(record) -> the level of a saved state or game: { strength: 'skill N' | 'full' } now,
//                      { strength: UCI_Elo } from the page before, { level: 1..9 } from the one before that
//   levelSearch(game, level, now) -> { before, go, after } for the engine's move
//   createLevelPicker({ $, model, view }) -> { fill(), state() }   binds #level and #personality
//       model.state: strength and personality are read and set; view.save() keeps them,
//       view.render() draws state(): { levelAbout, styleAbout }, the lines saying what
//       the level and the style chosen mean (play/level-panel.js).
//   levelState(s) -> that state for the page's state s
import { PERSONALITIES, personalityCommands } from '../engine/play-style.js';

export const SKILL_FULL = 20;

// The figures are the README's: from Skill Level 18 up a rating against
// Debian's stockfish at the same UCI_Elo (full strength: its one figure, the
// top of UCI_Elo); below, the level's own match against the Skill Level
// below it, the bottom one's against a piece-grabber. `was` is the UCI_Elo
// the page sent for the level before, for reading a state it saved.
// prettier-ignore
export const LEVELS = [
  { level: 1, name: 'Beginner', skill: 0, was: -2350, rating: null,
    measured: { score: 19.5, games: 100, against: null },
    about: 'Moves without looking a quarter of the time: leaves pieces to be taken and misses mates in one.' },
  { level: 2, name: 'Novice', skill: 6, was: -1300, rating: null,
    measured: { score: 64.1, games: 400, against: 5 },
    about: 'Still leaves pieces to be taken and moves without looking, less often.' },
  { level: 3, name: 'Casual', skill: 10, was: -400, rating: null,
    measured: { score: 65.1, games: 400, against: 9 },
    about: 'Looks at every move, but not far: falls for most tactics.' },
  { level: 4, name: 'Improving', skill: 13, was: 350, rating: null,
    measured: { score: 66.9, games: 400, against: 12 },
    about: 'Sensible moves; a two-move combination often gets past it.' },
  { level: 5, name: 'Club', skill: 15, was: 950, rating: null,
    measured: { score: 79.3, games: 400, against: 14 },
    about: 'A sound game with the occasional slip.' },
  { level: 6, name: 'Strong club', skill: 18, was: 1400, rating: 1417, error: 69,
    about: 'About even with Debian\'s stockfish at its 1400 level.' },
  { level: 7, name: 'Expert', skill: 19, was: 1700, rating: 1651, error: 69,
    about: 'Close to stockfish at its 1700 level.' },
  { level: 8, name: 'Full strength', skill: SKILL_FULL, was: null, rating: 2075, error: 70,
    about: 'The engine at its best for the time given; about even with stockfish at its 2075 level.' },
];
export const FULL_STRENGTH = LEVELS.at(-1);

// The page's earlier levels (1-8 and full strength, 9), each to the nearest
// of these: their own ladder's scores chained down from full strength.
const EARLIER = { 1: 3, 2: 4, 3: 4, 4: 5, 5: 5, 6: 6, 7: 7, 8: 7, 9: 8 };

const nearest = (key, value) =>
  LEVELS.slice(0, -1).reduce((a, b) => (Math.abs(b[key] - value) < Math.abs(a[key] - value) ? b : a));

function bySkill(skill) {
  return skill >= SKILL_FULL ? FULL_STRENGTH : nearest('skill', skill);
}

// A number of the earlier page comes first: a state saved by it is read
// over the page's defaults, which hold a strength of their own.
export function levelOf(record) {
  if (EARLIER[record?.level]) return LEVELS[EARLIER[record.level] - 1];
  const strength = record?.strength;
  if (strength === 'full') return FULL_STRENGTH;
  const skill = /^skill (\d+)$/.exec(strength ?? '');
  if (skill) return bySkill(Number(skill[1]));
  if (Number.isFinite(strength)) return nearest('was', strength); // the UCI_Elo the page sent before
  return FULL_STRENGTH;
}

// What a record keeps of a level: its Skill Level, so a later table still
// finds the nearest level.
export const strengthOf = (level) => (level.skill >= SKILL_FULL ? 'full' : `skill ${level.skill}`);

export const levelName = (l) => `${l.level} · ${l.name}${l.rating === null ? '' : ` (≈ ${l.rating})`}`;

// The engine's move: the level's limit goes with the search and is taken
// off when it ends, so the analysis and the review never play down to it.
// Every level plays on the game's clock or its time a move; the engine
// keeps to its own node budget within it.
export function levelSearch(game, level, now) {
  const style = personalityCommands(game.personality ?? 'balanced');
  const limited = level.skill < SKILL_FULL;
  const limit = limited ? [`setoption name Skill Level value ${level.skill}`] : [];
  const after = limited ? [`setoption name Skill Level value ${SKILL_FULL}`] : [];
  return { before: [...style, ...limit], go: goLimits(game, now), after };
}

function goLimits(game, now) {
  const tc = game.timeControl;
  if (tc.kind !== 'clock') return `movetime ${Math.max(1, Math.round(tc.ms))}`;
  const left = (c) => Math.max(1, Math.round(game.clock.remaining(c, now)));
  return `wtime ${left('w')} btime ${left('b')} winc ${tc.incMs} binc ${tc.incMs}`;
}

function aboutLevel(l) {
  const sent = l.skill >= SKILL_FULL ? 'the engine with no limit' : `Skill Level ${l.skill}`;
  if (l.rating !== null) return `${l.about} Measured at about ${l.rating} ± ${l.error} (${sent}).`;
  const m = l.measured;
  const against = m.against === null ? 'a piece-grabber' : `Skill Level ${m.against}`;
  return `${l.about} ${sent}: ${m.score} % against ${against} in ${m.games} games.`;
}

export function levelState(s) {
  return {
    levelAbout: aboutLevel(levelOf(s)),
    styleAbout: PERSONALITIES.find((p) => p.id === s.personality)?.about ?? '',
  };
}

export function createLevelPicker({ $, model, view }) {
  const level = $('level');
  const style = $('personality');
  level.replaceChildren(...LEVELS.map((l) => new Option(levelName(l), String(l.level))));
  style.replaceChildren(...PERSONALITIES.map((p) => new Option(p.name, p.id)));

  function fill() {
    const s = model.state;
    const chosen = levelOf(s);
    s.strength = strengthOf(chosen);
    delete s.level;
    if (!PERSONALITIES.some((p) => p.id === s.personality)) s.personality = 'balanced';
    level.value = String(chosen.level);
    style.value = s.personality;
  }

  level.addEventListener('change', () => {
    model.state.strength = strengthOf(LEVELS[Number(level.value) - 1]);
    fill();
    view.save();
    view.render();
  });
  style.addEventListener('change', () => {
    model.state.personality = style.value;
    fill();
    view.save();
    view.render();
  });
  return { fill, state: () => levelState(model.state) };
}
