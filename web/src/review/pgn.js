// The reviewed game as PGN that other chess software reads: every move with
// its evaluation as a { [%eval 0.31] } comment ([%eval #3] for mates, White's
// view), the NAG of a poor move ($6 ?!, $2 ?, $4 ??), and for each of those
// the engine's better move as a side line.
//
//   annotatedPgn(game, review, tags = {}) -> string
//     game: { startFen?, moves: [uci] }; review: buildReview's result;
//     tags: { Event, White, Black, Result, ... } (the seven standard tags are
//     filled with "?" and Result with "*" when missing).
import { NAGS, evalText } from './judge.js';
import { ROSTER, tagLines, wrap } from '../chess/pgn.js';
import { moveNumber, sanMove, START_FEN } from '../chess/rules.js';
import { gamePositions } from './game.js';

const WORDS = { inaccuracy: 'Inaccuracy', mistake: 'Mistake', blunder: 'Blunder' };

// A side line in SAN from fen, its first move numbered whoever plays it.
function sideLine(line, fen, options) {
  const parts = [];
  let at = fen;
  for (const san of line) {
    const move = sanMove(at, san, options);
    if (!move) break;
    parts.push(...[moveNumber(at, parts.length === 0, { pgn: true }), san].filter(Boolean));
    at = move.after;
  }
  return `(${parts.join(' ')})`;
}

export function annotatedPgn(game, review, tags = {}) {
  const all = { ...tags };
  for (const t of ROSTER) if (all[t] === undefined) all[t] = t === 'Result' ? '*' : '?';
  if (game.chess960) all.Variant = 'Chess960';
  if (game.startFen && (game.startFen !== START_FEN || game.chess960)) {
    all.SetUp = '1';
    all.FEN = game.startFen;
  }
  if (all.Annotator === undefined) all.Annotator = 'Ostrel';
  const header = tagLines(all);

  const positions = gamePositions(game);
  const options = { chess960: game.chess960 };
  const tokens = [];
  let needNumber = true;
  review.moves.forEach((m, i) => {
    const fen = positions[i].fen;
    tokens.push(...[moveNumber(fen, needNumber, { pgn: true }), m.san].filter(Boolean));
    if (m.judgement) tokens.push(`$${NAGS[m.judgement]}`);
    const text = evalText(m.eval);
    const notes = [];
    if (text !== null) notes.push(`[%eval ${text}]`);
    if (m.judgement) notes.push(m.bestSan ? `${WORDS[m.judgement]}. ${m.bestSan} was best.` : `${WORDS[m.judgement]}.`);
    needNumber = false;
    if (notes.length) {
      tokens.push(`{ ${notes.join(' ')} }`);
      needNumber = true;
    }
    if (m.line) {
      tokens.push(sideLine(m.line, fen, options));
      needNumber = true;
    }
  });
  tokens.push(all.Result);
  return `${header}\n\n${wrap(tokens, 80)}\n`;
}
