// The level and the playing style chosen beside the side and the time for a
// new game, each with a line saying what it means; kept with the page's
// state across reloads. A level is the engine's own strength limit
// (UCI_LimitStrength with UCI_Elo), shown with the rating its calibration
// measured; full strength is the engine with no limit.
//
//   LEVELS[i]  { level, name, elo (UCI_Elo sent, null: no limit), rating, error, about }
//   levelOf(record) -> the level of a saved state or game: { strength } now,
//                      { level: 1..9 } from the page's earlier levels
//   levelSearch(game, level, now) -> { before, go, after } for the engine's move
//   createLevelPicker({ $, model, view }) -> { fill(), state() }   binds #level and #personality
//       model.state: strength and personality are read and set; view.save() keeps them,
//       view.render() draws state(): { levelAbout, styleAbout }, the lines saying what
//       the level and the style chosen mean (panels/level-panel.js).
//   levelState(s) -> that state for the page's state s
import { PERSONALITIES, personalityCommands } from './play-style.js';

// The ratings are those of the calibration (README): from 1400 up each level
// against Debian's stockfish at the same UCI_Elo; below, a chain of matches of
// each level against the next one down, hung from the 1400 level, so the
// errors (95 %) of the links add up.
// prettier-ignore
export const LEVELS = [
  { level: 1, name: 'Beginner', elo: -2350, rating: -1300, error: 180,
    about: 'Moves without looking a quarter of the time: leaves pieces to be taken and misses mates in one.' },
  { level: 2, name: 'Novice', elo: -1300, rating: -540, error: 160,
    about: 'Still leaves pieces to be taken and moves without looking, less often.' },
  { level: 3, name: 'Casual', elo: -400, rating: 130, error: 140,
    about: 'Looks at every move, but not far: falls for most tactics.' },
  { level: 4, name: 'Improving', elo: 350, rating: 610, error: 110,
    about: 'Sensible moves; a two-move combination often gets past it.' },
  { level: 5, name: 'Club', elo: 950, rating: 1010, error: 90,
    about: 'A sound game with the occasional slip.' },
  { level: 6, name: 'Strong club', elo: 1400, rating: 1420, error: 70,
    about: 'About even with Debian\'s stockfish at its 1400 level.' },
  { level: 7, name: 'Expert', elo: 1700, rating: 1700, error: 70,
    about: 'About even with stockfish at its 1700 level.' },
  { level: 8, name: 'Full strength', elo: null, rating: 2090, error: 70,
    about: 'The engine at its best for the time given; about even with stockfish at its 2075 level.' },
];
export const FULL_STRENGTH = LEVELS.at(-1);

// The page's earlier levels (1-8 and full strength, 9), each to the nearest
// of these: their own ladder's scores chained down from full strength.
const EARLIER = { 1: 3, 2: 4, 3: 4, 4: 5, 5: 5, 6: 6, 7: 7, 8: 7, 9: 8 };

const byElo = (elo) =>
  elo === 'full'
    ? FULL_STRENGTH
    : LEVELS.slice(0, -1).reduce((a, b) => (Math.abs(b.elo - elo) < Math.abs(a.elo - elo) ? b : a));

// A number of the earlier page comes first: a state saved by it is read
// over the page's defaults, which hold a strength of their own.
export function levelOf(record) {
  if (EARLIER[record?.level]) return LEVELS[EARLIER[record.level] - 1];
  if (record?.strength === 'full' || Number.isFinite(record?.strength)) return byElo(record.strength);
  return FULL_STRENGTH;
}

// What a record keeps of a level: its UCI_Elo, so a later table still finds
// the nearest level.
export const strengthOf = (level) => level.elo ?? 'full';

const signed = (n) => (n < 0 ? `\u2212${-n}` : String(n));
export const levelName = (l) => `${l.level} · ${l.name} (≈ ${signed(l.rating)})`;

// The engine's move: the level's limit goes with the search and is taken
// off when it ends, so the analysis and the review never play down to it.
// Every level plays on the game's clock or its time a move; the engine
// keeps to its own node budget within it.
export function levelSearch(game, level, now) {
  const style = personalityCommands(game.personality ?? 'balanced');
  const limit =
    level.elo === null
      ? []
      : ['setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${level.elo}`];
  const after = limit.length > 0 ? ['setoption name UCI_LimitStrength value false'] : [];
  return { before: [...style, ...limit], go: goLimits(game, now), after };
}

function goLimits(game, now) {
  const tc = game.timeControl;
  if (tc.kind !== 'clock') return `movetime ${Math.max(1, Math.round(tc.ms))}`;
  const left = (c) => Math.max(1, Math.round(game.clock.remaining(c, now)));
  return `wtime ${left('w')} btime ${left('b')} winc ${tc.incMs} binc ${tc.incMs}`;
}

function aboutLevel(l) {
  const sent = l.elo === null ? 'the engine with no limit' : `the engine's UCI_Elo ${signed(l.elo)}`;
  return `${l.about} Measured at about ${signed(l.rating)} ± ${l.error} (${sent}).`;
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
