// The reviewed game as PGN that other chess software reads: every move with
// its evaluation as a { [%eval 0.31] } comment ([%eval #3] for mates, White's
// view), the NAG of a poor move ($6 ?!, $2 ?, $4 ??), and for each of those
// the engine's better move as a side line.
//
//   annotatedPgn(game, review, tags = {}) -> string
//     game: { startFen?, moves: [uci] }; review: buildReview's result;
//     tags: { Event, White, Black, Result, ... } (the seven standard tags are
//     filled with "?" and Result with "*" when missing).
import { DEFAULT_POSITION } from 'chess.js';
import { NAGS, evalText } from './judge.js';
import { tagLines, wrap } from '../pgn.js';

const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
const WORDS = { inaccuracy: 'Inaccuracy', mistake: 'Mistake', blunder: 'Blunder' };

// The number in front of a move: "12." for White, "12..." for Black.
function moveNumber(fullMove, mover) {
  return mover === 'w' ? `${fullMove}.` : `${fullMove}...`;
}

// A side line in SAN starting with mover to play at fullMove.
function sideLine(line, fullMove, mover) {
  const parts = [];
  let n = fullMove;
  let side = mover;
  line.forEach((san, i) => {
    if (side === 'w') parts.push(`${n}. ${san}`);
    else parts.push(i === 0 ? `${n}... ${san}` : san);
    if (side === 'b') n++;
    side = side === 'w' ? 'b' : 'w';
  });
  return `(${parts.join(' ')})`;
}

export function annotatedPgn(game, review, tags = {}) {
  const all = { ...tags };
  for (const t of ROSTER) if (all[t] === undefined) all[t] = t === 'Result' ? '*' : '?';
  if (game.startFen && game.startFen !== DEFAULT_POSITION) {
    all.SetUp = '1';
    all.FEN = game.startFen;
  }
  if (all.Annotator === undefined) all.Annotator = 'Ostrel';
  const header = tagLines(all);

  const fields = (game.startFen ?? DEFAULT_POSITION).split(' ');
  let fullMove = Number(fields[5]) || 1;
  const tokens = [];
  let needNumber = true;
  for (const m of review.moves) {
    if (m.mover === 'w' || needNumber) tokens.push(moveNumber(fullMove, m.mover));
    tokens.push(m.san);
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
      tokens.push(sideLine(m.line, fullMove, m.mover));
      needNumber = true;
    }
    if (m.mover === 'b') fullMove++;
  }
  tokens.push(all.Result);
  return `${header}\n\n${wrap(tokens, 80)}\n`;
}
