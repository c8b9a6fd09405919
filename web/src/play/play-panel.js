// Draws the Play panel from the state play.js gives (playState() there):
// the message under the form, the end banner, Take back, Resign and its
// question, and which of the form's start fields show.
//   drawPlay($, state)
import { setText } from '../view/dom.js';

export function drawPlay($, state) {
  setText($('play-message'), state.message);
  $('result').hidden = !state.resultShown;
  if (state.resultText !== null) setText($('result-text'), state.resultText);
  $('take-back').disabled = !state.canTakeBack;
  $('resign').disabled = !state.canResign;
  $('resign').hidden = state.resignAsked;
  $('resign-ask').hidden = !state.resignAsked;
  $('custom-clock').hidden = !state.customClock;
  $('start-fen').hidden = !state.fenField;
  $('start-960').hidden = !state.chess960Field;
}
