// The level and the playing style chosen beside the side and the time for a
// new game, each with a line saying what it means; kept with the page's
// state across reloads.
//
//   createLevelPicker(app) -> { fill() }   binds #level and #personality
//   timeLimit(game, ply) -> the "go" limits of a full-strength move, or null
import { LEVELS, OPENING } from './levels/levels.js';
import { PERSONALITIES } from './levels/personality.js';
import { now } from './time.js';

export const FULL_STRENGTH = 9;

// Levels 1-8 search by node counts, whatever the clock. Full strength plays
// on the time chosen; in the opening, where it weighs a few near-best moves
// to vary its games, the time is shared among them so a move takes no longer.
export function timeLimit(game, ply) {
  if ((game.level ?? FULL_STRENGTH) !== FULL_STRENGTH) return null;
  const tc = game.timeControl;
  const share = ply < OPENING.plies ? OPENING.candidates : 1;
  if (tc.kind !== 'clock') return `movetime ${Math.max(1, Math.round(tc.ms / share))}`;
  const t = now();
  const left = (c) => Math.max(1, Math.round(game.clock.remaining(c, t)));
  if (share === 1) return `wtime ${left('w')} btime ${left('b')} winc ${tc.incMs} binc ${tc.incMs}`;
  // It is the engine's move: its own clock sets the pace, as it would set its own.
  const mover = game.userColor === 'w' ? 'b' : 'w';
  return `movetime ${Math.max(1, Math.round((left(mover) / 50 + tc.incMs / 2) / share))}`;
}

export function createLevelPicker(app) {
  const { $ } = app;
  const level = $('level');
  const style = $('personality');
  level.replaceChildren(...LEVELS.map((l) =>
    new Option(l.level === FULL_STRENGTH ? l.name : `Level ${l.level}: ${l.name}`, String(l.level))));
  style.replaceChildren(...PERSONALITIES.map((p) => new Option(p.name, p.id)));

  function fill() {
    const s = app.state;
    if (!LEVELS.some((l) => l.level === s.level)) s.level = FULL_STRENGTH;
    if (!PERSONALITIES.some((p) => p.id === s.personality)) s.personality = 'balanced';
    level.value = String(s.level);
    style.value = s.personality;
    $('level-about').textContent = LEVELS.find((l) => l.level === s.level).about;
    $('personality-about').textContent = PERSONALITIES.find((p) => p.id === s.personality).about;
  }

  level.addEventListener('change', () => {
    app.state.level = Number(level.value);
    fill();
    app.save();
  });
  style.addEventListener('change', () => {
    app.state.personality = style.value;
    fill();
    app.save();
  });
  return { fill };
}
