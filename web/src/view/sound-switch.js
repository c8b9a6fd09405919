// The header's Sound switch, and the sound a move onto the board gets (a
// capture, a check, the game's end), whether played or stepped through; a
// game ended by resigning or the clock gets the end's.
import { soundFor } from './sounds.js';

// Gives the sounds back, for moveSounder().
export function soundSwitch(button, sounds) {
  const show = () => {
    button.textContent = sounds.muted ? 'Sound off' : 'Sound on';
    button.setAttribute('aria-pressed', String(!sounds.muted));
  };
  button.addEventListener('click', () => {
    sounds.setMuted(!sounds.muted);
    show();
  });
  show();
  return sounds;
}

// model: { shown(), node(), state }; the function returned is called after
// every change of the page.
export function moveSounder(sounds, model) {
  let heard = { record: null, id: null, game: null, result: null };
  return () => {
    const record = model.shown();
    const node = model.node();
    const game = model.state.game;
    const ended = Boolean(game.result) && !heard.result && heard.game === game;
    // Sound may start only after the player has clicked or pressed a key.
    const allowed = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    if (allowed && record === heard.record && node.parent === heard.id && node.san)
      sounds.play(soundFor(node.san, ended));
    else if (allowed && ended) sounds.play('end');
    heard = { record, id: node.id, game, result: game.result };
  };
}
