// What the page says in words: the status line under the board when
// nothing else is said, and each move that comes onto the board, read out.
import { toMove } from '../chess/game.js';
import { COLOR_NAME, destinations, fullMove, sideToMove } from '../chess/rules.js';
import { announceMove } from './spoken.js';
import { treeId } from './tree-id.js';

// The status line's own text. model: { state, node() }; page: { ready,
// failed, mode }; play: { thinking() }, whether Ostrel is on its move.
export function statusText(model, page, play) {
  const s = model.state;
  if (!page.ready) return startingText(page);
  const node = model.node();
  if (s.mode === 'play') {
    const game = s.game;
    if (game.view !== game.tip) return 'An earlier position of the game: » or End goes back to the game.';
    if (game.result) return `Game over. ${game.result.text}`;
    if (play.thinking()) return 'Ostrel is thinking…';
    return toMove(game) === game.userColor ? 'Your move.' : '';
  }
  if (s.mode === 'settings') return 'Settings: a change counts from the engine’s next search.';
  if (s.mode === 'editor') return 'Board editor: set the position up, then play or analyse it.';
  if (node.children.length === 0 && destinations(node.fen).size === 0)
    return 'No move here: the game is over in this position.';
  return `Analysis: ${COLOR_NAME[sideToMove(node.fen)]} to move; move pieces for either side.`;
}

function startingText(page) {
  if (page.failed) return 'The engine is not running (see above).';
  if (page.mode === 'messages') return 'Starting the engine in message mode…';
  return 'Starting the engine…';
}

// The move that came onto the board, read out (aria-live): a move played
// by either side or stepped to; a jump elsewhere says the position.
//   createAnnouncer($, model) -> announce(record, node)
export function createAnnouncer($, model) {
  let announced = null;
  return function announce(record, node) {
    const key = `${treeId(record.tree)}:${node.id}`;
    if (key === announced) return;
    announced = key;
    const region = $('announce');
    if (!node.san) {
      region.textContent = 'The starting position.';
      return;
    }
    const color = node.ply % 2 === 1 ? 'w' : 'b';
    const game = model.state.game;
    const byName =
      record === game && model.state.mode === 'play' ? (color === game.userColor ? 'You' : 'Ostrel') : undefined;
    region.textContent = announceMove({ number: fullMove(node.ply - 1), color, san: node.san, byName });
  };
}
