// Draws the review from the state review-view.js gives (reviewState()
// there): the box and its Start button, the progress bar, what is said
// after a run, and for a finished review the graph, the poor move at the
// position shown and the summary per side. go(id) is a click on the graph.
//   createReviewPanel($, { go }) -> draw(state)
import { drawGraph } from '../view/eval-graph.js';
import { setText } from '../view/dom.js';

const HEADINGS = [
  ['', ''],
  ['?!', 'Inaccuracies'],
  ['?', 'Mistakes'],
  ['??', 'Blunders'],
  ['Accuracy', 'Accuracy over the game: a weighted and a harmonic mean of the moves'],
];

// The summary table: a heading row, then a row a side with its dot.
function summaryRows(sides) {
  const head = document.createElement('tr');
  for (const [t, title] of HEADINGS) {
    const th = document.createElement('th');
    th.textContent = t;
    th.title = title;
    head.append(th);
  }
  const rows = sides.map((side) => {
    const tr = document.createElement('tr');
    tr.dataset.side = side.color;
    [side.name, side.inaccuracy, side.mistake, side.blunder, side.accuracy].forEach((v, k) => {
      const td = document.createElement(k === 0 ? 'th' : 'td');
      td.textContent = String(v);
      if (k === 0) {
        const dot = document.createElement('span');
        dot.className = `side-dot ${side.color}`;
        dot.title = side.colorName;
        td.prepend(dot);
      }
      tr.append(td);
    });
    return tr;
  });
  return [head, ...rows];
}

export function createReviewPanel($, { go }) {
  let graphShown = null; // { evals, key }: the review and position the graph shows

  function drawResult(result) {
    const { graph } = result;
    const key = JSON.stringify([graph.ids, graph.current]);
    if (graphShown?.evals !== graph.evals || graphShown.key !== key) {
      graphShown = { evals: graph.evals, key };
      drawGraph($('eval-graph'), {
        evals: graph.evals,
        moves: graph.moves,
        current: graph.current,
        onPick: (i) => go(graph.ids[i]),
      });
      $('review-summary').replaceChildren(...summaryRows(result.sides));
    }
    $('review-move').hidden = !result.moveShown;
    setText($('review-move'), result.moveText);
    $('review-move').classList.toggle('poor', result.poor);
  }

  return function draw(state) {
    $('review-box').hidden = !state.boxShown;
    setText($('review-start'), state.startText);
    $('review-start').disabled = state.startDisabled;
    $('review-progress').hidden = !state.progress;
    if (state.progress) {
      $('review-bar').max = state.progress.total;
      $('review-bar').value = state.progress.done;
      setText($('review-count'), state.progress.text);
    }
    setText($('review-message'), state.message);
    $('review-result').hidden = !state.result;
    if (state.result) drawResult(state.result);
    else graphShown = null;
  };
}
