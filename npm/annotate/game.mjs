// One game of a collection through the page's own review: read with the
// page's PGN reader, searched by startReview at the page's budgets, and
// written back with everything the file had (comments, clocks, NAGs, side
// lines) and the review's marks, evaluations, better moves and summary.
import { PgnError, exportPgn, importPgn } from '../../web/src/chess/pgn.js';
import { splitGames } from '../../web/src/chess/pgn-parse.js';
import { sanMove, START_FEN } from '../../web/src/chess/rules.js';
import { BUDGETS, NAGS, evalText, startReview } from '../../web/src/review/index.js';

export { BUDGETS };

const WORDS = { inaccuracy: 'Inaccuracy', mistake: 'Mistake', blunder: 'Blunder' };
const PLURAL = { inaccuracy: 'inaccuracies', mistake: 'mistakes', blunder: 'blunders' };
// $1..$6: a judgement of the move the file already gives, which is kept.
const MOVE_GLYPHS = new Set([1, 2, 3, 4, 5, 6]);

// What a stretch of the file is: { kind: 'game', headers, tree, game },
// { kind: 'broken', why } or { kind: 'text' } (comments or stray words
// between games, no tags and no moves: passed on as they are).
export function readGame(text) {
  let games;
  try {
    games = splitGames(text);
  } catch (e) {
    return broken(e);
  }
  if (!games.some((g) => Object.keys(g.headers).length > 0 || g.tokens.some(isMove))) return { kind: 'text' };
  // The cut follows the reader's, so this is a reader that has changed.
  if (games.length > 1) return { kind: 'broken', why: 'the text reads as more than one game' };
  try {
    const { headers, tree } = importPgn(text);
    const moves = tree.line(0).slice(1);
    const chess960 = Boolean(tree.root.chess960);
    const custom = tree.root.fen !== START_FEN || chess960;
    const game = { moves: moves.map((n) => n.uci), chess960, ...(custom ? { startFen: tree.root.fen } : {}) };
    return { kind: 'game', headers, tree, game };
  } catch (e) {
    return broken(e);
  }
}

const isMove = (t) => t.type === 'word' || t.type === 'result';

function broken(e) {
  if (!(e instanceof PgnError) && !(e instanceof Error)) throw e;
  return { kind: 'broken', why: e.message };
}

// Reviews a game read by readGame with client (send, onLine) at budget
// ('quick', 'normal', 'deep' or a number of nodes); resolves with its annotated PGN.
// Rejected when the engine ends first (client.onFail).
export async function reviewGame(client, read, budget) {
  if (read.game.moves.length === 0) return exportPgn(read.tree, read.headers);
  const run = startReview(client, read.game, { budget });
  let off;
  const ended = new Promise((resolve, reject) => (off = client.onFail(reject)));
  try {
    const { review } = await Promise.race([run.promise, ended]);
    return annotate(read, review, budget);
  } finally {
    off();
  }
}

export function annotate({ headers, tree }, review, budget) {
  const line = tree.line(0);
  review.moves.forEach((m, i) => mark(tree, line[i + 1], m));
  const { w, b } = review.summary;
  const tags = { ...headers };
  tags.Annotator ??= 'Ostrel';
  if (w.accuracy !== null) tags.WhiteAccuracy = w.accuracy.toFixed(1);
  if (b.accuracy !== null) tags.BlackAccuracy = b.accuracy.toFixed(1);
  const nodes =
    typeof budget === 'number' ? `${budget} nodes a position` : `${budget} (${BUDGETS[budget]} nodes a position)`;
  const said = `Ostrel review, ${nodes}: White ${side(w)}; Black ${side(b)}.`;
  tree.root.comment = tree.root.comment ? `${tree.root.comment} ${said}` : said;
  return exportPgn(tree, tags);
}

function side(s) {
  const counts = ['inaccuracy', 'mistake', 'blunder'].map((k) => `${s[k]} ${s[k] === 1 ? k : PLURAL[k]}`);
  const accuracy = s.accuracy === null ? '' : `accuracy ${s.accuracy.toFixed(1)} %, `;
  return `${accuracy}${counts.join(', ')}`;
}

// The review's word on one move, on the move's node: the evaluation after
// it, its mark as a NAG unless the file judged it already, and for a poor
// move what was best, in words and as a side line.
function mark(tree, node, m) {
  const text = evalText(m.eval);
  if (text !== null) node.eval = text;
  if (!m.judgement) return;
  if (!(node.nags ?? []).some((g) => MOVE_GLYPHS.has(g))) (node.nags ??= []).push(NAGS[m.judgement]);
  const words = m.bestSan ? `${WORDS[m.judgement]}. ${m.bestSan} was best.` : `${WORDS[m.judgement]}.`;
  node.comment = node.comment ? `${node.comment} ${words}` : words;
  if (m.line) sideLine(tree, tree.get(node.parent), m.line);
}

function sideLine(tree, from, sans) {
  let at = from;
  for (const san of sans) {
    const move = sanMove(at.fen, san, tree.rules);
    if (!move) break;
    at = tree.add(at.id, { san: move.san, uci: move.lan, fen: move.after });
  }
}

// A game that could not be read, as the file had it, with why in a comment
// after its tags.
export function keptAsIs(text, why) {
  const note = `{ ${why.replace(/[{}]/g, (c) => (c === '{' ? '(' : ')'))} }`;
  const tags = /^(?:[ \t]*\[[^\n]*(?:\n|$))*/.exec(text)[0];
  if (!tags) return `${note}\n${text}`;
  return `${tags.replace(/\n?$/, '\n')}${note}\n${text.slice(tags.length)}`.trimEnd();
}
