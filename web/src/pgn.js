// PGN in and out. Export writes the tags, the main line with its side lines
// in parentheses, and the result. Import reads the tags and the main line of
// the first game; comments, side lines and annotation glyphs are skipped.
import { GameTree, numberOf } from './game-tree.js';
import { fullFen, START_FEN } from './rules.js';
import { Chess } from 'chess.js';

const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
const RESULTS = ['1-0', '0-1', '1/2-1/2', '*'];

export function exportPgn(tree, headers) {
  const tags = { Event: '?', Site: '?', Date: '????.??.??', Round: '-', White: '?', Black: '?', Result: '*', ...headers };
  if (tree.root.fen !== START_FEN) Object.assign(tags, { SetUp: '1', FEN: tree.root.fen });
  const names = [...ROSTER, ...Object.keys(tags).filter((k) => !ROSTER.includes(k))];
  const head = names.map((k) => `[${k} "${String(tags[k]).replace(/[\\"]/g, '\\$&')}"]`).join('\n');
  const words = [...lineWords(tree, tree.root, true), tags.Result];
  return `${head}\n\n${wrap(words)}\n`;
}

// The words of the line after node: its first child's move, the side lines
// from the same position in parentheses, then the rest of the line.
function lineWords(tree, node, numberFirst) {
  const words = [];
  let needNumber = numberFirst;
  for (let n = node; n.children.length > 0;) {
    const [main, ...sides] = n.children.map((id) => tree.get(id));
    words.push(...[pgnNumber(main, needNumber), main.san].filter(Boolean));
    for (const side of sides) {
      const inner = [pgnNumber(side, true), side.san, ...lineWords(tree, side, false)];
      inner[0] = `(${inner[0]}`;
      inner[inner.length - 1] += ')';
      words.push(...inner);
    }
    needNumber = sides.length > 0;
    n = main;
  }
  return words;
}

const pgnNumber = (node, always) => numberOf(node, always).replace('…', '...');

// Lines of at most width characters, broken between words.
export function wrap(words, width = 79) {
  const lines = [];
  let line = '';
  for (const w of words) {
    if (line && line.length + 1 + w.length > width) {
      lines.push(line);
      line = w;
    } else line = line ? `${line} ${w}` : w;
  }
  if (line) lines.push(line);
  return lines.join('\n');
}

export class PgnError extends Error {}

// Reads the first game of text: { headers, tree, last } with the main line
// in the tree (last is its final node). A broken PGN throws PgnError saying
// where (line and column) and what.
export function importPgn(text) {
  const headers = {};
  const tokens = tokenize(text);
  let i = 0;
  for (; i < tokens.length && tokens[i].tag; i++) headers[tokens[i].tag] = tokens[i].value;
  let fen = START_FEN;
  if (headers.FEN) {
    fen = fullFen(headers.FEN);
    try {
      new Chess(fen);
    } catch (e) {
      throw new PgnError(`The FEN tag is not a position: ${e.message}`);
    }
  }
  const tree = new GameTree(fen);
  let node = tree.root;
  for (; i < tokens.length; i++) {
    const t = tokens[i];
    if (t.tag) break;  // the next game's tags
    if (RESULTS.includes(t.word)) {
      headers.Result ??= t.word;
      break;
    }
    const san = t.word.replace(/^\d+\.+/, '');
    if (!san) continue;
    let move;
    try {
      move = new Chess(node.fen).move(san.replace(/^0-0(-0)?/, (c) => c.replace(/0/g, 'O')));
    } catch {
      move = null;
    }
    if (!move) {
      const mover = node.fen.split(' ')[1] === 'w' ? 'White' : 'Black';
      throw new PgnError(`line ${t.line}, column ${t.col}: "${san}" is not a legal move for ${mover} ` +
        `at move ${Math.floor(node.ply / 2) + 1}`);
    }
    node = tree.add(node.id, { san: move.san, uci: move.lan, fen: move.after }, true);
  }
  if (tree.root.children.length === 0 && !Object.keys(headers).length) throw new PgnError('No game found in the text.');
  return { headers, tree, last: node };
}

// Splits PGN text into tags ({ tag, value }) and move words ({ word }),
// each with its line and column; comments, side lines, glyphs go.
function tokenize(text) {
  const tokens = [];
  let line = 1, col = 1, depth = 0;
  const re = /\[\s*(\w+)\s+"((?:[^"\\]|\\.)*)"\s*\]|\{[^}]*\}|;[^\n]*|\(|\)|\$\d+|[^\s(){};[\]]+|\s+|./g;
  for (const m of text.matchAll(re)) {
    const t = m[0];
    const at = { line, col };
    for (const c of t) {
      if (c === '\n') {
        line++;
        col = 1;
      } else col++;
    }
    if (t === '(') depth++;
    else if (t === ')') depth = Math.max(0, depth - 1);
    else if (depth > 0 || /^(\s|\{|;|\$)/.test(t)) continue;
    else if (m[1]) tokens.push({ tag: m[1], value: m[2].replace(/\\(.)/g, '$1'), ...at });
    else if (t === '[') throw new PgnError(`line ${at.line}, column ${at.col}: a tag that does not end with "]"`);
    else tokens.push({ word: t.replace(/[!?]+$/, ''), ...at });
  }
  return tokens;
}
