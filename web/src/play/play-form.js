// The Play form: the side, the time control (a clock of the player's own:
// base in minutes, increment in seconds), where the game starts from, and
// the start position it asks for. The choices are kept in the page's state;
// which fields show is the panel's state (play/play-state.js).
import { readTimeControl } from '../chess/game.js';
import { chess960Fen, fullFen, gameEnd, needsChess960, randomChess960, START_FEN } from '../chess/rules.js';

// view: save(), render(). Gives fill(), the fields from the choices kept
// (at the start and on a change), and listed(tc), whether the menu offers tc.
export function createPlayForm({ $, model, view }) {
  const customClock = () => {
    const base = Math.max(0.25, Math.min(180, Number($('tc-base').value) || 3));
    const inc = Math.max(0, Math.min(60, Math.round(Number($('tc-inc').value) || 0)));
    return `clock ${Math.round(base * 60000)} ${inc * 1000}`;
  };
  const listed = (tc) => [...$('time-control').options].some((o) => o.value === tc);

  function fill() {
    const s = model.state;
    $('side').value = s.side;
    const custom = !listed(s.timeControl);
    $('time-control').value = custom ? 'custom' : s.timeControl;
    if (custom) {
      const tc = readTimeControl(s.timeControl);
      $('tc-base').value = String(tc.baseMs / 60000);
      $('tc-inc').value = String(tc.incMs / 1000);
    }
    $('start-from').value = s.startFrom;
  }

  $('time-control').addEventListener('change', (e) => {
    model.state.timeControl = e.target.value === 'custom' ? customClock() : e.target.value;
    fill();
    view.save();
    view.render();
  });
  for (const id of ['tc-base', 'tc-inc']) {
    $(id).addEventListener('change', () => {
      model.state.timeControl = customClock();
      view.save();
    });
  }
  for (const [id, key] of [
    ['side', 'side'],
    ['start-from', 'startFrom'],
  ]) {
    $(id).addEventListener('change', (e) => {
      model.state[key] = e.target.value;
      fill();
      view.save();
      view.render();
    });
  }
  return { fill, listed };
}

// The side the player takes: the form's, or either at random.
export function pickSide(side) {
  return side === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : side;
}

// The start the form asks for: { fen, chess960, note } (note: what the panel
// says of it), or { refused } with the reason; a FEN is set up by the engine.
export async function formStart($, s, scheduler) {
  let start = { fen: START_FEN, chess960: false, note: '' };
  if (s.startFrom === 'analysis') {
    const shown = s.source === 'board' && s.board ? s.board : s.game;
    start = { fen: shown.tree.get(shown.view).fen, chess960: shown.tree.rules.chess960, note: '' };
  } else if (s.startFrom === 'chess960') {
    const typed = $('start-960').value.trim();
    const number = typed === '' ? randomChess960() : Number(typed);
    if (!/^\d{0,3}$/.test(typed) || number > 959)
      return {
        refused: 'A Chess960 start is numbered 0 to 959 (518 is the usual one); leave it empty for a random one.',
      };
    start = {
      fen: chess960Fen(number),
      chess960: true,
      note: `Chess960 start position ${number}: castle by putting the king on its rook.`,
    };
  } else if (s.startFrom === 'fen') {
    start = await engineFen($('start-fen').value.trim(), scheduler);
    if (start.refused) return start;
  }
  if (gameEnd([start.fen])) return { refused: 'The game is already over in that position: choose another one.' };
  return start;
}

async function engineFen(typed, scheduler) {
  const held = await scheduler
    .position(typed, [], { chess960: needsChess960(fullFen(typed)) })
    .catch((e) => ({ fen: null, notes: [e.message] }));
  const refusal = held.notes.find((n) => n.startsWith('fen refused'));
  if (refusal || !held.fen) return { refused: `The engine refused this FEN: ${refusal ?? held.notes.join('; ')}` };
  const fen = fullFen(held.fen, typed);
  return {
    fen,
    chess960: needsChess960(fen),
    note: held.notes.length > 0 ? `The engine says: ${held.notes.join('; ')}` : '',
  };
}
