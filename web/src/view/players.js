// The names, material and clocks above and below the board, for the side
// at each edge.
import { formatClock } from '../chess/clock.js';
import { COLOR_NAME, materialDiff } from '../chess/rules.js';
import { now } from '../chess/time.js';

// The pieces a side has more of, drawn as the other side's captures are on
// a scoresheet: black figures read best small.
const PIECE_SIGN = { q: '♛', r: '♜', b: '♝', n: '♞', p: '♟' };

// model: { state, shown(), node() }; puzzle: the exercise the board shows
// instead of the game (its orientation), or null.
export function drawPlayers($, model, puzzle) {
  const s = model.state;
  const record = model.shown();
  const game = s.game;
  const clockOn = s.mode === 'play' && game.clock;
  const t = now();
  const material = materialDiff(model.node().fen);
  const bottom = puzzle?.orientation ?? s.orientation;
  for (const [id, color] of [
    ['player-top', bottom === 'w' ? 'b' : 'w'],
    ['player-bottom', bottom],
  ]) {
    const row = $(id);
    const name = record.headers?.[COLOR_NAME[color]];
    row.querySelector('.name').textContent = `${COLOR_NAME[color]}${name && name !== '?' ? `: ${name}` : ''}`;
    const ahead = material[color];
    const shown = row.querySelector('.material');
    shown.textContent = `${ahead.pieces.map((p) => PIECE_SIGN[p]).join('')}${ahead.points > 0 ? ` +${ahead.points}` : ''}`;
    shown.setAttribute(
      'aria-label',
      ahead.points > 0 ? `${COLOR_NAME[color]} is ${ahead.points} ahead in material` : '',
    );
    const clock = row.querySelector('.clock');
    clock.hidden = !clockOn;
    if (!clockOn) continue;
    const left = game.clock.remaining(color, t);
    clock.textContent = formatClock(left);
    clock.dataset.color = color;
    clock.classList.toggle('running', game.clock.running === color);
    clock.classList.toggle('low', left < 10000);
  }
}
