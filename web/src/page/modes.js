// The header's modes: Play, Analyse and Settings (the editor opens from its
// own button). Analyse waits for a clock game's end; Play goes back to the
// game's last move when a side line was shown.
//
// What it is given: app (page/app.js), render() and resume(), Play's going
// on with the game where it stands.
import { isLiveClockGame } from '../chess/game.js';

export function modeButtons(app, { render, resume }) {
  app.setMode = (mode) => {
    const s = app.state;
    if (mode === s.mode) return;
    if (mode === 'analyse' && isLiveClockGame(s.game)) {
      app.say('Analyse opens when this clock game has ended: finish it or resign first.', true);
      render();
      return;
    }
    if (mode === 'analyse' && s.mode === 'play') s.source = 'game'; // Analyse starts from the game as shown
    const game = s.game;
    if (mode === 'play' && !game.tree.path(game.tip).some((n) => n.id === game.view)) game.view = game.tip; // off a side line
    s.mode = mode;
    app.say(null);
    app.changed();
    if (mode === 'play') resume();
  };
  for (const m of ['play', 'analyse', 'settings']) app.$(`mode-${m}`).addEventListener('click', () => app.setMode(m));
}
