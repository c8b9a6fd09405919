// The promotion choice over the board: the four pieces a pawn may become.
// askPromotion(dialog, color, held) resolves with the letter chosen, or
// null when the player cancels (Escape, a click off the four pieces);
// held(close) is given the dialog's close, so the board can cancel it.
const ROLES = [
  ['q', 'queen'],
  ['r', 'rook'],
  ['b', 'bishop'],
  ['n', 'knight'],
];

export function askPromotion(dialog, color, held) {
  return new Promise((resolve) => {
    dialog.replaceChildren(...ROLES.map(([letter, role]) => pieceButton(letter, role, color)));
    dialog.classList.add('cg-wrap');
    const onKey = (e) => e.key === 'Escape' && close(null);
    const onPress = (e) => e.target.closest?.('button')?.parentElement === dialog || close(null);
    const close = (letter) => {
      dialog.hidden = true;
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('pointerdown', onPress, true);
      dialog.onclick = null;
      held(null);
      resolve(letter);
    };
    dialog.onclick = (e) => {
      const button = e.target.closest('button');
      if (button) close(button.dataset.piece);
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('pointerdown', onPress, true);
    held(close);
    dialog.hidden = false;
  });
}

function pieceButton(letter, role, color) {
  const button = document.createElement('button');
  button.type = 'button';
  button.dataset.piece = letter;
  button.setAttribute('aria-label', role);
  const piece = document.createElement('piece');
  piece.className = `${role} ${color}`;
  button.append(piece);
  return button;
}
