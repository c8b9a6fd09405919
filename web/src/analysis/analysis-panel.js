// Draws the Analyse panel from the state analysis.js gives (analysisState()
// there): the Start/Stop button, the FEN box, the lines setting and the
// threat switch, the engine's figures and lines, what is said under them,
// and the set-up and import messages with the list of a file's games.
// playLine(moves) is a click on a move of an engine line; pickGame(i) a
// choice in the list of games.
//   createAnalysisPanel($, { playLine, pickGame }) -> draw(state)
import { showGames } from '../view/game-picker.js';
import { setMessage, setText } from '../view/dom.js';

export function createAnalysisPanel($, { playLine, pickGame }) {
  let fenShown = null; // the position last written in the FEN box
  let linesShown = null;
  let gamesShown = null;

  // The engine's lines, best first: its score, then its moves, each a
  // button that plays the line up to it (a threat's line is only shown).
  function drawLines(lines, threat) {
    const drawn = JSON.stringify([lines, threat]);
    if (drawn === linesShown) return;
    linesShown = drawn;
    const list = $('an-lines');
    list.replaceChildren();
    list.classList.toggle('threat', threat);
    for (const line of lines) {
      const item = document.createElement('li');
      item.className = 'engine-line';
      const score = document.createElement('b');
      score.className = 'line-score';
      score.textContent = line.score;
      item.append(score);
      const text = document.createElement('span');
      text.className = 'line-moves';
      line.moves.forEach((m, i) => {
        if (i > 0) text.append(' ');
        if (m.number) text.append(`${m.number} `);
        if (threat) {
          text.append(m.san);
          return;
        }
        const button = document.createElement('button');
        Object.assign(button, { type: 'button', className: 'line-move', textContent: m.san });
        button.title = `Play the line up to ${m.number}${m.san}`;
        button.addEventListener('click', () => playLine(line.moves.slice(0, i + 1)));
        text.append(button);
      });
      item.append(' ', text);
      list.append(item);
    }
  }

  return function draw(state) {
    setText($('analyse'), state.on ? 'Stop analysis' : 'Start analysis');
    $('analyse').setAttribute('aria-pressed', String(state.on));
    setMessage($('fen-message'), state.fenMessage);
    setMessage($('pgn-message'), state.pgnMessage);
    if (state.games !== gamesShown) {
      gamesShown = state.games;
      showGames($('pgn-games'), state.games.list, state.games.chosen, pickGame);
    }
    if (!state.shown) return;
    // The FEN box follows the position shown, but text being typed there stays.
    if (state.fen !== fenShown && document.activeElement !== $('fen-input')) {
      $('fen-input').value = state.fen;
      fenShown = state.fen;
    }
    $('an-lines-count').value = String(state.lineCount);
    $('threat').setAttribute('aria-pressed', String(state.threat));
    $('threat').disabled = !state.threatOpen; // a game over here: no move to threaten with
    setText($('threat'), state.threat ? 'Hide the threat' : 'Show the threat');
    setText($('an-depth'), state.depth);
    setText($('an-score'), state.score);
    setText($('an-time'), state.time);
    drawLines(state.lines, state.linesThreat);
    setText($('an-pv'), state.note);
  };
}
