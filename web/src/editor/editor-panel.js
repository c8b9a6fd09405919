// Draws the board editor's fields from the state editor.js gives: the side
// to move, the castling rights (a right the pieces do not allow is greyed
// and off), the en passant squares there are, the FEN (not while the
// player types one, until Enter or leaving the box) and what is said.
//   createEditorPanel($) -> draw(state)
import { setMessage } from '../view/dom.js';

export function createEditorPanel($) {
  let epShown = null; // the en passant squares listed: the menu is rebuilt only when they change

  return function draw(state) {
    if (!state.typing && $('ed-fen').value !== state.fen) $('ed-fen').value = state.fen;
    $('ed-turn').value = state.turn;
    for (const c of state.castling) {
      const box = $(`ed-castle-${c.right}`);
      box.disabled = !c.possible;
      box.checked = c.checked;
      box.closest('label').classList.toggle('unavailable', !c.possible);
    }
    const ep = $('ed-ep');
    const squares = state.epSquares.join(' ');
    if (squares !== epShown) {
      epShown = squares;
      ep.replaceChildren(new Option('none', '-'), ...state.epSquares.map((sq) => new Option(sq, sq)));
    }
    ep.value = state.ep;
    ep.disabled = state.epSquares.length === 0;
    setMessage($('ed-message'), state.message);
  };
}
