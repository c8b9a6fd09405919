// The evaluation graph of a reviewed game: White's winning chances after
// every half-move as a filled curve (White's share below the line is light),
// the poor moves as coloured dots, the position shown as a vertical line.
// A click picks the nearest position.
//
//   drawGraph(box, { evals, moves, current, onPick })
//     evals: White's view per position (buildReview's evals); moves: its moves;
//     current: the position shown (index into evals) or null off the main line;
//     onPick(index) when a point is clicked.
import { whiteChances } from '../review/judge.js';

const NS = 'http://www.w3.org/2000/svg';
const W = 1000;
const H = 200;

function svg(tag, attrs) {
  const e = document.createElementNS(NS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  return e;
}

export function drawGraph(box, { evals, moves, current, onPick }) {
  const n = Math.max(1, evals.length - 1);
  const x = (i) => (i / n) * W;
  const y = (ev) => H - (whiteChances(ev) / 100) * H;
  const points = evals.map((ev, i) => `${x(i).toFixed(1)},${y(ev).toFixed(1)}`);
  const root = svg('svg', {
    viewBox: `0 0 ${W} ${H}`,
    preserveAspectRatio: 'none',
    role: 'img',
    'aria-label': "White's winning chances over the game",
  });
  root.append(
    svg('rect', { class: 'graph-black', x: 0, y: 0, width: W, height: H }),
    svg('polygon', { class: 'graph-white', points: `0,${H} ${points.join(' ')} ${W},${H}` }),
    svg('line', { class: 'graph-mid', x1: 0, y1: H / 2, x2: W, y2: H / 2 }),
    svg('polyline', { class: 'graph-line', points: points.join(' ') }),
  );
  if (current !== null && current !== undefined) {
    root.append(svg('line', { class: 'graph-current', x1: x(current), y1: 0, x2: x(current), y2: H }));
  }
  moves.forEach((m, i) => {
    if (!m.judgement) return;
    const r = 14; // in the graph's units: a dot of a few pixels on screen
    const cy = Math.max(r, Math.min(H - r, y(evals[i + 1])));
    const dot = svg('circle', {
      class: `graph-mark ${m.judgement}`,
      cx: Math.max(r, Math.min(W - r, x(i + 1))),
      cy,
      r,
    });
    dot.dataset.ply = String(i + 1);
    const title = svg('title', {});
    title.textContent = `${m.san}${m.mark}`;
    dot.append(title);
    root.append(dot);
  });
  root.addEventListener('click', (event) => {
    const r = root.getBoundingClientRect();
    const i = Math.round(((event.clientX - r.left) / r.width) * n);
    onPick(Math.max(0, Math.min(n, i)));
  });
  box.replaceChildren(root);
}
