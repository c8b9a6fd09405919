// The Play panel's state, from the page's state and the panel's own: the
// controller (play/play.js) keeps the latter, play/play-panel.js draws it.
import { isLive } from '../chess/game.js';

// The Play panel's state: what is said under the form, the end banner, what
// the buttons allow, and which start fields the form shows. s is the page's
// state; message and resignAsked are the panel's own; listed(tc) tells a
// time control the menu offers from a custom one.
//   playState(s, { message, resignAsked, listed }) -> { message, resultShown,
//     resultText, canTakeBack, canResign, resignAsked, customClock, fenField, chess960Field }
export function playState(s, { message, resignAsked, listed }) {
  const game = s.game;
  const inPlay = s.mode === 'play';
  const canResign = inPlay && isLive(game) && game.tip !== 0;
  return {
    message,
    resultShown: inPlay && Boolean(game.result),
    resultText: game.result ? `${game.result.result} · ${game.result.text}` : null,
    canTakeBack: inPlay && game.tip !== 0,
    canResign,
    resignAsked: resignAsked && canResign, // a game that ended or left the screen asks again
    customClock: !listed(s.timeControl),
    fenField: s.startFrom === 'fen',
    chess960Field: s.startFrom === 'chess960',
  };
}
