// Draws learning from the mistakes from the state learn-view.js gives: its
// Start button and message, and while a run goes on its box (what was
// played, the prompt, the verdict, Show, Next or Skip, Stop or Close).
//   drawLearn($, state)
import { setText } from '../view/dom.js';

function drawRun($, run) {
  $('learn-box').classList.toggle('solved', run.solved);
  $('learn-box').classList.toggle('wrong', run.wrong);
  setText($('learn-count'), run.count);
  setText($('learn-prompt'), run.prompt);
  setText($('learn-verdict'), run.verdict);
  $('learn-show').hidden = run.showHidden;
  $('learn-show').disabled = run.showDisabled;
  $('learn-next').hidden = run.nextHidden;
  $('learn-next').disabled = run.nextDisabled;
  if (run.nextText !== null) setText($('learn-next'), run.nextText);
  setText($('learn-stop'), run.stopText);
}

export function drawLearn($, state) {
  $('learn-start').disabled = state.startDisabled;
  setText($('learn-message'), state.message);
  $('learn-box').hidden = !state.run;
  $('panel-analyse').classList.toggle('learning', state.learning);
  if (state.run) drawRun($, state.run);
}
