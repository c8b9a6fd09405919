// Draws the lines beside the level and style menus from the state
// level-picker.js gives: what the level chosen means (its measured rating)
// and what the style does.
//   drawLevels($, state)
import { setText } from '../view/dom.js';

export function drawLevels($, state) {
  setText($('level-about'), state.levelAbout);
  setText($('personality-about'), state.styleAbout);
}
