// PGN in and out. Export writes the tags, the main line with its side lines
// in parentheses, the comments, clock times, evaluations, arrows, circles
// and NAGs kept on the nodes, and the result. Import reads any game of a
// file of several, all of it (the reading itself is in pgn-parse.js).
import { GameTree, numberOf } from './game-tree.js';
import {
  COLOR_NAME,
  fenError,
  fullMove,
  isChess960Tag,
  needsChess960,
  positionEnd,
  sanMove,
  sideToMove,
  START_FEN,
  tidyFen,
} from './rules.js';
import { BRUSH_LETTER, GLYPHS, PgnError, readComment, splitGames, where } from './pgn-parse.js';

export { PgnError } from './pgn-parse.js';

const fail = (text, at, what) => {
  throw new PgnError(`${where(text, at)}: ${what}`);
};

export const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];

export function exportPgn(tree, headers) {
  const tags = {
    Event: '?',
    Site: '?',
    Date: '????.??.??',
    Round: '-',
    White: '?',
    Black: '?',
    Result: '*',
    ...headers,
  };
  // A Chess960 game names its start position even when it is the usual one.
  if (tree.root.chess960) tags.Variant = 'Chess960';
  if (tree.root.fen !== START_FEN || tree.root.chess960) Object.assign(tags, { SetUp: '1', FEN: tree.root.fen });
  const words = [...commentWords(tree.root), ...lineWords(tree, tree.root, true), tags.Result];
  return `${tagLines(tags)}\n\n${wrap(words)}\n`;
}

// The tag pairs, the seven standard ones first, one a line: a value's
// quotes and backslashes escaped, its line breaks made spaces.
export function tagLines(tags) {
  const names = [...ROSTER.filter((k) => k in tags), ...Object.keys(tags).filter((k) => !ROSTER.includes(k))];
  const value = (v) =>
    String(v)
      .replace(/[\\"]/g, '\\$&')
      .replace(/[\r\n\t]+/g, ' ');
  return names.map((k) => `[${k} "${value(tags[k])}"]`).join('\n');
}

// The words of the line after node: its first child's move, the side lines
// from the same position in parentheses, then the rest of the line. A
// comment ends a run of moves, so Black's next move is numbered again.
function lineWords(tree, node, numberFirst) {
  const words = [];
  let needNumber = numberFirst;
  for (let n = node; n.children.length > 0;) {
    const [main, ...sides] = n.children.map((id) => tree.get(id));
    const after = commentWords(main);
    append(words, moveWords(main, needNumber));
    append(words, after);
    for (const side of sides) {
      const inner = [
        ...commentWords(side, 'before'),
        ...moveWords(side, true),
        ...commentWords(side),
        ...lineWords(tree, side, commentWords(side).length > 0),
      ];
      inner[0] = `(${inner[0]}`;
      inner[inner.length - 1] += ')';
      append(words, inner);
    }
    needNumber = sides.length > 0 || after.length > 0;
    n = main;
  }
  return words;
}

// Adds items to words one by one: a comment of millions of words would
// overflow the stack as the arguments of one push.
function append(words, items) {
  for (const item of items) words.push(item);
}

const moveWords = (node, number) =>
  [pgnNumber(node, number), node.san, ...(node.nags ?? []).map((g) => `$${g}`)].filter(Boolean);

// A node's comment as words: "{", the commands, the text, "}" (a "}" of
// its own text made ")" so that the comment still ends where it should).
function commentWords(node, which = 'comment') {
  const parts = [];
  if (which === 'comment') {
    if (node.clock) parts.push(`[%clk ${node.clock}]`);
    if (node.eval) parts.push(`[%eval ${node.eval}]`);
    const shapes = (node.shapes ?? []).filter((s) => BRUSH_LETTER[s.brush]);
    const arrows = shapes.filter((s) => s.dest).map((s) => `${BRUSH_LETTER[s.brush]}${s.orig}${s.dest}`);
    const circles = shapes.filter((s) => !s.dest).map((s) => `${BRUSH_LETTER[s.brush]}${s.orig}`);
    if (arrows.length) parts.push(`[%cal ${arrows.join(',')}]`);
    if (circles.length) parts.push(`[%csl ${circles.join(',')}]`);
  }
  const text = node[which];
  if (text) append(parts, String(text).replace(/}/g, ')').split(/\s+/).filter(Boolean));
  return parts.length ? ['{', ...parts, '}'] : [];
}

const pgnNumber = (node, always) => numberOf(node, always, { pgn: true });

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

// Reads game number index (from 0) of text: { headers, tree, last, games,
// dropped } with every line of the game in the tree (last is the main line's final
// node) and games the tags of each game in the file. Comments, clock times,
// evaluations, arrows and circles, and NAGs go on the node of the move they
// follow (comment, clock, eval, shapes, nags); a comment before the first
// move of a side line goes on that move (before), one before the game's
// first move on the root; dropped, what the FEN tag held that its pieces do
// not allow, taken out. A broken PGN throws PgnError saying where (line and
// column) and what.
export function importPgn(text, index = 0) {
  const games = splitGames(text);
  if (games.length === 0) throw new PgnError('No game found in the text.');
  const game = games[Math.min(index, games.length - 1)];
  const headers = { ...game.headers };
  const { fen, dropped } = startFen(headers);
  // A Chess960 game says so in its Variant tag, or by castling rights no
  // standard game has.
  const chess960 = isChess960Tag(headers.Variant) || needsChess960(fen);
  const tree = new GameTree(fen, { chess960 });
  const { last, result, resultAt } = readMoves(text, game.tokens, tree, { chess960 });
  if (result) {
    if (headers.Result && headers.Result !== result && headers.Result !== '*' && result !== '*')
      throw new PgnError(
        `${where(text, resultAt)}: the moves end with ${result}, but the Result tag says ${headers.Result}`,
      );
    headers.Result ??= result;
  }
  checkResult(tree, last, headers.Result, text, resultAt ?? game.at);
  return { headers, tree, last, games: games.map((g) => ({ headers: g.headers })), dropped };
}

// The tags of every game in text, without reading their moves; none when
// the text cannot be read.
export function listGames(text) {
  try {
    return splitGames(text).map((g) => ({ headers: g.headers }));
  } catch {
    return [];
  }
}

// The FEN tag's position, with a castling right or an en passant square its
// pieces do not allow dropped (as lichess imports it) and said in dropped.
function startFen(headers) {
  if (!headers.FEN) return { fen: START_FEN, dropped: [] };
  const { fen, dropped } = tidyFen(headers.FEN);
  const error = fenError(fen);
  if (error) {
    const turned = fen.split(' ');
    turned[1] = turned[1] === 'w' ? 'b' : 'w';
    // The side that has just moved cannot have left its own king in check.
    if (/side not to move is in check/.test(error) && !fenError(turned.join(' ')))
      throw new PgnError(
        `The FEN tag is not a legal position: ${COLOR_NAME[turned[1]]} is in check with ${COLOR_NAME[sideToMove(fen)]} to move`,
      );
    throw new PgnError(`The FEN tag is not a position: ${error}`);
  }
  return { fen, dropped };
}

// The longest game (all its lines) the page reads: far beyond any real
// one, and it bounds the time a hostile file can take.
export const MOVE_LIMIT = 6000;
const MAX_DEPTH = 64;

// Plays the move words of tokens into tree, side lines included.
function readMoves(text, tokens, tree, options) {
  let cur = tree.root; // the position the next move is played from
  let prev = null; // the move just read, which a "(" offers another move for
  let before = ''; // a comment waiting for the next move
  let main = null; // the main line's last move
  const stack = [];
  let count = 0;
  let result = null,
    resultAt = null;
  for (const t of tokens) {
    if (t.type === 'comment') {
      if (prev) note(prev, t.text);
      else if (stack.length === 0) note(tree.root, t.text);
      else before = before ? `${before} ${t.text}` : t.text;
    } else if (t.type === 'nag') {
      if (prev) (prev.nags ??= []).push(Number(t.text.slice(1)));
    } else if (t.type === 'open') {
      if (!prev) fail(text, t.at, 'a side line "(" before any move it could replace');
      if (stack.length >= MAX_DEPTH) fail(text, t.at, `side lines nested deeper than ${MAX_DEPTH}`);
      stack.push({ cur, prev, at: t.at });
      cur = tree.get(prev.parent);
      prev = null;
    } else if (t.type === 'close') {
      if (stack.length === 0) fail(text, t.at, 'a ")" with no side line open');
      ({ cur, prev } = stack.pop());
      before = '';
    } else if (t.type === 'result') {
      if (stack.length > 0)
        fail(
          text,
          stack[stack.length - 1].at,
          `a side line opened with "(" is not closed with ")" before the result ${t.text}`,
        );
      result = t.text;
      resultAt = t.at;
    } else {
      // A move number is digits with dots, or a word of digits alone: the
      // first 0 of 0-0 is castling, not move 0.
      const parts = /^(?:(\d+)(?:\.+|$))?(.*?)([!?]{1,2})?$/.exec(t.text);
      if (!parts[2]) continue; // a move number
      if (++count > MOVE_LIMIT) fail(text, t.at, `more than ${MOVE_LIMIT} moves, side lines included`);
      if (parts[2].length > 12) fail(text, t.at, `"${parts[2].slice(0, 12)}…" is not a move`);
      const san = parts[2].replace(/^0-0(-0)?/, (c) => c.replace(/0/g, 'O'));
      let node = tree.get(cur.children.find((id) => tree.get(id).san === san));
      if (!node) {
        const move = sanMove(cur.fen, san, options);
        if (!move) {
          const mover = COLOR_NAME[cur.fen.split(' ')[1]];
          fail(text, t.at, `"${parts[2]}" is not a legal move for ${mover} at move ${fullMove(cur.ply)}`);
        }
        node = tree.add(cur.id, { san: move.san, uci: move.lan, fen: move.after });
      }
      if (parts[3]) (node.nags ??= []).push(GLYPHS[parts[3]]);
      if (before.trim()) {
        node.before = before.replace(/\s+/g, ' ').trim();
        before = '';
      }
      if (stack.length === 0) main = node;
      prev = cur = node;
    }
  }
  if (stack.length > 0) {
    const open = stack[stack.length - 1];
    fail(text, open.at, 'a side line opened with "(" is not closed with ")"');
  }
  return { last: main ?? tree.root, result, resultAt };
}

// Adds a comment's text and commands to node.
function note(node, raw) {
  const read = readComment(raw);
  if (read.comment) node.comment = node.comment ? `${node.comment} ${read.comment}` : read.comment;
  if (read.clock) node.clock = read.clock;
  if (read.eval) node.eval = read.eval;
  if (read.shapes) node.shapes = [...(node.shapes ?? []), ...read.shapes];
}

// A result the final position refutes: a checkmate scored otherwise, or a
// win where neither side can mate or the mover is stalemated.
function checkResult(tree, last, result, text, at) {
  if (!result || result === '*') return;
  const end = positionEnd(last.fen);
  const mover = COLOR_NAME[sideToMove(last.fen)];
  const right = { checkmate: sideToMove(last.fen) === 'w' ? '0-1' : '1-0', stalemate: '1/2-1/2', material: '1/2-1/2' }[
    end
  ];
  if (right && right !== result) {
    const why = {
      checkmate: `${mover} is checkmated`,
      stalemate: `${mover} is stalemated`,
      material: 'neither side can mate',
    }[end];
    fail(text, at, `the result ${result} contradicts the moves: ${why} after ${last.san ?? 'the start'}`);
  }
}
