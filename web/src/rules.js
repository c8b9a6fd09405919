// The rules of chess as the page needs them, on top of chess.js: positions
// are FEN texts, moves are chess.js move records (san, lan, from, to, ...).
import { Chess } from 'chess.js';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
export const COLOR_NAME = { w: 'White', b: 'Black' };
export const other = (color) => (color === 'w' ? 'b' : 'w');

// The four fields that make a position (board, side, castling, en passant).
export const positionKey = (fen) => fen.trim().split(/\s+/).slice(0, 4).join(' ');
export const sideToMove = (fen) => fen.split(' ')[1];

// A FEN with both move clocks: the engine is content with four fields,
// chess.js wants six. The clocks are taken from clocksFrom when given.
export function fullFen(fen, clocksFrom = '') {
  const fields = fen.trim().split(/\s+/);
  const clocks = clocksFrom.trim().split(/\s+/).slice(4);
  const half = fields[4] ?? clocks[0] ?? '0';
  const full = fields[5] ?? clocks[1] ?? '1';
  return [...fields.slice(0, 4), half, full].join(' ');
}

export function legalMoves(fen) {
  return new Chess(fen).moves({ verbose: true });
}

// The move from one square to another; a king moved two squares or onto
// its own rook castles. promotion is a piece letter (q, r, b, n) or absent.
export function findMove(fen, from, to, promotion) {
  const moves = legalMoves(fen).filter((m) => m.from === from);
  const castle = moves.find((m) => m.piece === 'k' && /[kq]/.test(m.flags) && castlingRookSquare(m) === to);
  if (castle) return castle;
  const found = moves.filter((m) => m.to === to);
  if (found.length <= 1) return found[0] ?? null;
  return found.find((m) => m.promotion === (promotion ?? 'q')) ?? null;
}

function castlingRookSquare(move) {
  const rank = move.from[1];
  return (move.flags.includes('k') ? 'h' : 'a') + rank;
}

// A UCI move text (e2e4, e7e8q, e1g1) as a move record, or null.
export function uciMove(fen, uci) {
  if (!/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(uci)) return null;
  return findMove(fen, uci.slice(0, 2), uci.slice(2, 4), uci[4]);
}

// Where each piece of the side to move may go, for the board: a castling
// king may also be put on its rook.
export function destinations(fen) {
  const dests = new Map();
  for (const m of legalMoves(fen)) {
    const list = dests.get(m.from) ?? [];
    list.push(m.to);
    if (m.piece === 'k' && /[kq]/.test(m.flags)) list.push(castlingRookSquare(m));
    dests.set(m.from, list);
  }
  return dests;
}

export const inCheck = (fen) => new Chess(fen).inCheck();

// How the game stands after the positions in fens (the game's whole road,
// the last one the current position): null while it goes on.
export function gameEnd(fens) {
  const fen = fens[fens.length - 1];
  const chess = new Chess(fen);
  const mover = chess.turn();
  if (chess.isCheckmate())
    return { result: mover === 'w' ? '0-1' : '1-0', text: `Checkmate: ${COLOR_NAME[other(mover)]} wins.` };
  if (chess.isStalemate()) return { result: '1/2-1/2', text: 'Stalemate: the game is drawn.' };
  const key = positionKey(fen);
  if (fens.filter((f) => positionKey(f) === key).length >= 3)
    return { result: '1/2-1/2', text: 'Drawn by threefold repetition.' };
  if (Number(fen.split(' ')[4]) >= 100) return { result: '1/2-1/2', text: 'Drawn by the fifty-move rule.' };
  if (chess.isInsufficientMaterial())
    return { result: '1/2-1/2', text: 'Drawn: neither side has the material to mate.' };
  return null;
}

// Whether color has the material to mate the other side by any series of
// legal moves, however helped: when a flag falls and the other side cannot,
// the game is drawn. A lone king never mates; one knight mates only where the
// defender has a piece to block its own king; bishops on one colour of
// squares need a pawn, a knight or a bishop of the other colour to block
// with (a rook or queen beside the king can always interpose or take).
export function canMate(fen, color) {
  const mine = [], theirs = [];
  for (const row of new Chess(fen).board())
    for (const sq of row) {
      if (!sq || sq.type === 'k') continue;
      const light = (sq.square.charCodeAt(0) + Number(sq.square[1])) % 2 === 1;
      (sq.color === color ? mine : theirs).push({ type: sq.type, light });
    }
  if (mine.length === 0) return false;
  if (mine.length === 1 && mine[0].type === 'n') return theirs.length > 0;
  if (mine.every((p) => p.type === 'b' && p.light === mine[0].light))
    return theirs.some((p) => p.type === 'p' || p.type === 'n' || (p.type === 'b' && p.light !== mine[0].light));
  return true;
}

// The move number and side of the move played from fen: "12." or "12…".
export function moveNumber(fen, always = false) {
  const [, side, , , , full] = fen.split(' ');
  if (side === 'w') return `${full}.`;
  return always ? `${full}…` : '';
}

// UCI moves from fen as SAN with move numbers ("3… d5 4. d4 Nf6"); stops at
// the first move that is not legal.
export function uciLineToSan(fen, ucis) {
  const parts = [];
  let at = fen;
  for (const uci of ucis) {
    const move = uciMove(at, uci);
    if (!move) break;
    parts.push(...[moveNumber(at, parts.length === 0), move.san].filter(Boolean));
    at = move.after;
  }
  return parts.join(' ');
}

// The same position with the other side to move, for "what does the
// opponent threaten?": no en passant capture is open to the side that did
// not just push a pawn. Null when the side to move is in check: the other
// side could take the king.
export function swapSide(fen) {
  if (inCheck(fen)) return null;
  const [board, side, castling, , half, full] = fen.split(' ');
  return [board, other(side), castling, '-', half, full].join(' ');
}

// An engine line as moves to click: [{ san, number, fen (before), uci, after }],
// up to the first move that is not legal.
export function lineMoves(fen, ucis) {
  const moves = [];
  let at = fen;
  for (const uci of ucis) {
    const move = uciMove(at, uci);
    if (!move) break;
    moves.push({ number: moveNumber(at, moves.length === 0), san: move.san, uci, fen: at, after: move.after });
    at = move.after;
  }
  return moves;
}

// What each side has more of, as lichess shows it beside the players: the
// pieces left over once each side's are set against the other's, and the
// points ahead (pawn 1, knight and bishop 3, rook 5, queen 9).
const POINTS = { q: 9, r: 5, b: 3, n: 3, p: 1 };
export function materialDiff(fen) {
  const count = { w: {}, b: {} };
  for (const ch of fen.split(' ')[0]) {
    const piece = ch.toLowerCase();
    if (!(piece in POINTS)) continue;
    const side = ch === piece ? 'b' : 'w';
    count[side][piece] = (count[side][piece] ?? 0) + 1;
  }
  const diff = { w: { pieces: [], points: 0 }, b: { pieces: [], points: 0 } };
  for (const piece of Object.keys(POINTS)) {
    const d = (count.w[piece] ?? 0) - (count.b[piece] ?? 0);
    const ahead = d > 0 ? 'w' : 'b';
    for (let i = 0; i < Math.abs(d); i++) diff[ahead].pieces.push(piece);
    diff.w.points += d * POINTS[piece];
  }
  diff.b.points = -diff.w.points;
  for (const side of ['w', 'b']) diff[side].points = Math.max(0, diff[side].points);
  return diff;
}
