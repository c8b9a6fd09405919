// The move list: the main line as rows of number, White's move, Black's
// move; side lines under the move they branch from, in parentheses, nested.
// Every move is a button-like span carrying its node id.
import { numberOf } from '../chess/game-tree.js';
import { fullMove } from '../chess/rules.js';
import { sanToWords } from './spoken.js';

// marks: Map of node id -> { mark: '??', judgement: 'blunder' } from a review.
export function renderMoves(list, tree, current, result, onPick, marks = new Map()) {
  const parts = [];
  const root = tree.root;
  const main = tree.line(0).slice(1);
  if (main.length === 0) parts.push(el('div', 'empty', 'No moves yet.'));
  let row = null;
  for (const node of main) {
    const white = (node.ply - 1) % 2 === 0;
    if (white || !row) {
      parts.push(el('span', 'num', `${fullMove(node.ply - 1)}.`));
      if (!white) parts.push(el('span', 'move empty-move', '…'));
      row = true;
    }
    parts.push(moveSpan(node, 'move', current, marks.get(node.id)));
    const sides = tree
      .get(node.parent)
      .children.slice(1)
      .map((id) => tree.get(id));
    if (sides.length > 0) {
      if (white) parts.push(el('span', 'move empty-move', ''));
      const box = el('div', 'lines');
      for (const side of sides) box.append(lineElement(tree, side, current));
      parts.push(box);
      if (white) parts.push(el('span', 'num', `${fullMove(node.ply - 1)}…`));
    }
    if (!white) row = null;
  }
  if (result) parts.push(el('div', 'result-row', result.result));
  const focused = list.contains(document.activeElement);
  list.replaceChildren(...parts);
  list.onclick = (event) => {
    const target = event.target.closest('[data-node]');
    if (target) onPick(Number(target.dataset.node));
  };
  // Enter or Space on a move shows it, as a click does.
  list.onkeydown = (event) => {
    const target = event.target.closest('[data-node]');
    if (!target || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    onPick(Number(target.dataset.node));
  };
  const shown = list.querySelector('.current');
  // One Tab stop: the move shown (the list itself before any move); the
  // focus stays on the list as it is drawn again after a step.
  const stop = shown ?? list.querySelector('[data-node]:last-of-type');
  list.tabIndex = stop ? -1 : 0;
  if (stop) stop.tabIndex = 0;
  if (focused) (stop ?? list).focus({ preventScroll: true });
  // Only the list's own box scrolls to the move: the window stays where it is.
  if (shown) scrollWithin(list, shown);
  else if (current === root.id) list.scrollTop = 0;
}

// A side line: its moves with numbers, and the side lines inside it.
function lineElement(tree, first, current) {
  const line = el('span', 'line');
  let node = first;
  let number = true;
  while (node) {
    const text = numberOf(node, number);
    if (text) line.append(el('span', 'var-num', text));
    line.append(moveSpan(node, 'var-move', current));
    const parent = tree.get(node.parent);
    if (parent.children[0] === node.id && parent.children.length > 1 && node !== first) {
      for (const id of parent.children.slice(1)) line.append(lineElement(tree, tree.get(id), current));
      number = true;
    } else number = false;
    node = node.children.length > 0 ? tree.get(node.children[0]) : null;
  }
  return line;
}

function moveSpan(node, className, current, judged) {
  const span = el('span', className, node.san);
  if (judged) {
    span.append(el('span', `mark ${judged.judgement}`, judged.mark));
    span.dataset.mark = judged.mark;
  }
  span.dataset.node = node.id;
  span.dataset.uci = node.uci;
  span.tabIndex = -1;
  span.setAttribute('role', 'button');
  span.setAttribute('aria-label', `${numberOf(node)} ${sanToWords(node.san)}${judged ? `, ${judged.judgement}` : ''}`);
  if (node.id === current) {
    span.classList.add('current');
    span.setAttribute('aria-current', 'step');
  }
  if (node.thinkMs !== undefined) {
    span.dataset.thinkMs = node.thinkMs;
    span.append(el('span', 'think', `${(node.thinkMs / 1000).toFixed(1)}s`));
  }
  return span;
}

function el(tag, className, text) {
  const e = document.createElement(tag);
  e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function scrollWithin(box, item) {
  const top = item.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
  const height = item.getBoundingClientRect().height;
  if (top < box.scrollTop) box.scrollTop = top;
  else if (top + height > box.scrollTop + box.clientHeight) box.scrollTop = top + height - box.clientHeight;
}
