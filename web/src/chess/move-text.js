// A move typed by the player, in the spellings people use: SAN (Nf3, exd5,
// e8=Q), SAN in lower case (nf3), castling with O, o or 0 (0-0, o-o-o),
// promotion without "=" (e8Q), and from-to squares (g1f3, e2-e4, e7e8q,
// e1h1 for castling onto the rook). Check and comment signs are ignored.
import { findMove, legalMoves } from './rules.js';

const strip = (text) =>
  text
    .trim()
    .replace(/[+#!?]+$/, '')
    .replace(/[=\s]/g, '');

// The move the text means in fen: { move } or { error } saying why not.
export function parseMoveText(text, fen, options = {}) {
  const typed = strip(text);
  if (!typed) return { error: 'Type a move, for example e4 or Nf3.' };
  const moves = legalMoves(fen, options);
  const castle = /^([0oO])-?\1(-?\1)?$/.exec(typed);
  if (castle) {
    const flag = castle[2] ? 'q' : 'k';
    const move = moves.find((m) => m.castle === flag);
    return move ? { move } : { error: `Castling ${flag === 'k' ? 'short' : 'long'} is not legal here.` };
  }
  const squares = /^([a-h][1-8])[-x]?([a-h][1-8])([qrbn])?$/i.exec(typed);
  if (squares) {
    const move = findMove(fen, squares[1].toLowerCase(), squares[2].toLowerCase(), squares[3]?.toLowerCase(), options);
    if (move && (!move.promotion || squares[3])) return { move };
    if (move) return { error: `Say which piece the pawn becomes: ${typed}q, for example.` };
  }
  const exact = moves.filter((m) => strip(m.san) === typed);
  if (exact.length === 1) return { move: exact[0] };
  // Case and the capture sign do not matter: "nf3", "Nxf3", "exd8q".
  const loose = (s) => strip(s).replace(/x/gi, '').toLowerCase();
  const matches = moves.filter((m) => loose(m.san) === loose(typed));
  if (matches.length === 1) return { move: matches[0] };
  if (matches.length > 1) {
    // "bc4" may be a bishop or the b-pawn; a capital B means the bishop.
    const byCase = matches.filter((m) => (m.piece === 'p') === (typed[0] === typed[0].toLowerCase()));
    if (typed[0] !== 'b' && byCase.length === 1) return { move: byCase[0] };
    return {
      error: `"${text.trim()}" could be ${matches.map((m) => m.san).join(' or ')}: write the piece letter as a capital.`,
    };
  }
  const promotion = moves.find((m) => m.promotion && loose(m.san).startsWith(loose(typed)) && loose(typed).length >= 2);
  if (promotion)
    return { error: `Say which piece the pawn becomes: ${promotion.san.replace(/[+#]/, '')}, for example.` };
  return { error: `"${text.trim()}" is not a legal move here.` };
}
