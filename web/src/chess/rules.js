// The rules of chess as the page and its tools need them, the one place that
// knows a rules library (chessops). Positions are FEN texts; a move is a
// record { from, to, san, lan, piece, promotion, castle, capture, after }:
// lan is the move as the engine writes it, after the FEN it leads to,
// castle 'k' (towards the h-file) or 'q', piece and promotion letters.
//
// Castling: on the board the king may go two squares or onto its own rook.
// The engine is told a castling as the king's two-square step in a standard
// game and as the king taking its own rook in Chess960 (UCI_Chess960), the
// only spelling that is never ambiguous there; the options argument
// { chess960 } chooses, and either spelling is read back.
import { Chess, castlingSide } from 'chessops/chess';
import { chessgroundDests } from 'chessops/compat';
import { pawnAttacks } from 'chessops/attacks';
import { makeFen, parseCastlingFen, parseFen } from 'chessops/fen';
import { makeSan, parseSan } from 'chessops/san';
import { makeSquare, parseSquare, roleToChar, squareFile } from 'chessops/util';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
export const COLOR_NAME = { w: 'White', b: 'Black' };
export const other = (color) => (color === 'w' ? 'b' : 'w');

// The four fields that make a position (board, side, castling, en passant).
export const positionKey = (fen) => fen.trim().split(/\s+/).slice(0, 4).join(' ');
export const sideToMove = (fen) => fen.split(' ')[1];

// A FEN with both move clocks: the engine is content with four fields, a
// game record wants six. The clocks are taken from clocksFrom when given.
export function fullFen(fen, clocksFrom = '') {
  const fields = fen.trim().split(/\s+/);
  const clocks = clocksFrom.trim().split(/\s+/).slice(4);
  const half = fields[4] ?? clocks[0] ?? '0';
  const full = fields[5] ?? clocks[1] ?? '1';
  return [...fields.slice(0, 4), half, full].join(' ');
}

// The position of a FEN, or an Error saying why there is none.
function read(fen) {
  const setup = parseFen(fullFen(fen));
  if (setup.isErr) return new Error(`not a FEN (${describe(setup.error)})`);
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return new Error(`not a legal position (${describe(pos.error)})`);
  return pos.value;
}

// prettier-ignore
const WHY = {
  ERR_BOARD: 'the board field is wrong', ERR_POCKETS: 'the board field is wrong', ERR_TURN: 'the side to move is not w or b',
  ERR_CASTLING: 'the castling field is wrong', ERR_EP_SQUARE: 'the en passant field is wrong',
  ERR_HALFMOVES: 'the halfmove clock is wrong', ERR_FULLMOVES: 'the move number is wrong', ERR_FEN: 'it has too many fields',
  ERR_EMPTY: 'the board is empty', ERR_KINGS: 'each side needs exactly one king',
  ERR_OPPOSITE_CHECK: 'the side not to move is in check', ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or last rank',
};
const describe = (error) => WHY[error.message] ?? error.message;

// Null when fen is a legal position, else the reason it is not.
export function fenError(fen) {
  const pos = read(fen);
  return pos instanceof Error ? pos.message : null;
}

// A FEN with what its pieces do not allow taken out, as the engine and the
// board editor take it out: a castling right whose king or rook is not on
// its square, an en passant square no pawn can take on. { fen, dropped }:
// dropped says what went, plainly ("castling right K: no White rook on
// h1"). A FEN that does not read comes back as it is.
export function tidyFen(fen) {
  const fields = fullFen(fen).split(' ');
  const setup = parseFen(fields.join(' '));
  const pos = setup.isOk ? Chess.fromSetup(setup.value) : null;
  if (!pos?.isOk) return { fen: fields.join(' '), dropped: [] };
  const { board, turn } = setup.value;
  const dropped = [];
  const kept = [...fields[2].replace('-', '')].filter((right) => {
    const rook = parseCastlingFen(board, right).value.first();
    if (pos.value.castles.castlingRights.has(rook)) return true;
    const color = right === right.toUpperCase() ? 'white' : 'black';
    const name = COLOR_NAME[color[0]];
    const why =
      board.get(rook)?.role === 'rook' && board.get(rook).color === color
        ? `the ${name} king is not on its first rank`
        : `no ${name} rook on ${makeSquare(rook)}`;
    dropped.push(`castling right ${right}: ${why}`);
    return false;
  });
  fields[2] = kept.join('') || '-';
  const ep = parseSquare(fields[3]);
  const taker =
    ep !== undefined && pawnAttacks(turn === 'white' ? 'black' : 'white', ep).intersects(board.pieces(turn, 'pawn'));
  if (fields[3] !== '-' && !(pos.value.epSquare === ep && taker)) {
    dropped.push(`en passant square ${fields[3]}: no pawn can take on it`);
    fields[3] = '-';
  }
  return { fen: fields.join(' '), dropped };
}

const fenOf = (pos) => makeFen(pos.toSetup());
const SIDE = { h: 'k', a: 'q' };

// The record of a legal chessops move in pos.
function record(pos, move, chess960) {
  const piece = pos.board.get(move.from);
  const side = castlingSide(pos, move);
  const after = pos.clone();
  after.play(move);
  const castle = side ? SIDE[side] : undefined;
  const from = makeSquare(move.from);
  // The king's square after castling: g- or c-file of its own first rank.
  const kingTo = castle ? `${castle === 'k' ? 'g' : 'c'}${from[1]}` : undefined;
  const to = castle && !chess960 ? kingTo : makeSquare(move.to);
  // The piece taken, as a letter: a pawn taken en passant stands beside the target square.
  const enPassant =
    !castle && piece.role === 'pawn' && squareFile(move.from) !== squareFile(move.to) && !pos.board.has(move.to);
  const captured = castle
    ? undefined
    : enPassant
      ? 'p'
      : pos.board.has(move.to)
        ? roleToChar(pos.board.get(move.to).role)
        : undefined;
  return {
    from,
    to,
    san: makeSan(pos, move),
    lan: `${from}${to}${move.promotion ? roleToChar(move.promotion) : ''}`,
    piece: roleToChar(piece.role),
    promotion: move.promotion ? roleToChar(move.promotion) : undefined,
    castle,
    kingTo,
    rook: castle ? makeSquare(move.to) : undefined,
    capture: Boolean(captured),
    captured,
    after: fenOf(after),
  };
}

function allMoves(pos) {
  const moves = [];
  for (const [from, dests] of pos.allDests()) {
    const pawnToLast = pos.board.get(from).role === 'pawn' && [0, 7].includes(dests.first() >> 3);
    for (const to of dests) {
      if (pawnToLast)
        for (const promotion of ['queen', 'rook', 'bishop', 'knight']) moves.push({ from, to, promotion });
      else moves.push({ from, to });
    }
  }
  return moves;
}

// Every legal move of the side to move, as records; none for a FEN that is
// not a legal position.
export function legalMoves(fen, { chess960 = false } = {}) {
  const pos = read(fen);
  if (pos instanceof Error) return [];
  return allMoves(pos).map((m) => record(pos, m, chess960));
}

// The move from one square to another; a king put onto its own rook
// castles, and so does one moved two squares along its rank where that
// cannot be an ordinary king move. promotion is a piece letter (q, r, b,
// n) or absent (a queen then).
export function findMove(fen, from, to, promotion, options = {}) {
  const moves = legalMoves(fen, options).filter((m) => m.from === from);
  const plain = moves.filter((m) => !m.castle && m.to === to);
  if (plain.length > 0) return plain.find((m) => !m.promotion || m.promotion === (promotion ?? 'q')) ?? null;
  const files = Math.abs(from.charCodeAt(0) - to.charCodeAt(0));
  return (
    moves.find((m) => m.castle && (m.rook === to || (m.kingTo === to && files === 2 && from[1] === to[1]))) ?? null
  );
}

// A UCI move text (e2e4, e7e8q, e1g1 or e1h1) as a move record, or null.
export function uciMove(fen, uci, options = {}) {
  if (!/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(uci)) return null;
  return findMove(fen, uci.slice(0, 2), uci.slice(2, 4), uci[4], options);
}

// A SAN move (Nf3, exd5, O-O, e8=Q; check signs optional) as a record, or null.
export function sanMove(fen, san, options = {}) {
  const pos = read(fen);
  if (pos instanceof Error) return null;
  const move = parseSan(pos, san);
  return move ? record(pos, move, options.chess960) : null;
}

// Where each piece of the side to move may go, for the board: a castling
// king may be put on its rook, or two squares over where its rook stands in
// the corner (the usual castling, also in Chess960).
export function destinations(fen) {
  const pos = read(fen);
  return pos instanceof Error ? new Map() : chessgroundDests(pos);
}

export const inCheck = (fen) => {
  const pos = read(fen);
  return !(pos instanceof Error) && pos.isCheck();
};

// Whether the position itself ends the game: 'checkmate', 'stalemate',
// 'material' (neither side can mate) or null.
export function positionEnd(fen) {
  const pos = read(fen);
  if (pos instanceof Error) return null;
  if (pos.isCheckmate()) return 'checkmate';
  if (pos.isStalemate()) return 'stalemate';
  if (pos.isInsufficientMaterial()) return 'material';
  return null;
}

// How the game stands after the positions in fens (the game's whole road,
// the last one the current position): null while it goes on, else
// { result, text, kind } with kind 'checkmate', 'stalemate', 'repetition',
// 'fifty' or 'material'.
export function gameEnd(fens) {
  const fen = fens[fens.length - 1];
  const mover = sideToMove(fen);
  const end = positionEnd(fen);
  if (end === 'checkmate')
    return { result: mover === 'w' ? '0-1' : '1-0', text: `Checkmate: ${COLOR_NAME[other(mover)]} wins.`, kind: end };
  if (end === 'stalemate') return { result: '1/2-1/2', text: 'Stalemate: the game is drawn.', kind: end };
  const key = positionKey(fen);
  if (fens.filter((f) => positionKey(f) === key).length >= 3)
    return { result: '1/2-1/2', text: 'Drawn by threefold repetition.', kind: 'repetition' };
  if (Number(fen.split(' ')[4]) >= 100)
    return { result: '1/2-1/2', text: 'Drawn by the fifty-move rule.', kind: 'fifty' };
  if (end === 'material')
    return { result: '1/2-1/2', text: 'Drawn: neither side has the material to mate.', kind: end };
  return null;
}

// Whether color has the material to mate the other side by any series of
// legal moves: when a flag falls and the other side cannot, the game is
// drawn. Judged as lichess does: a lone knight mates only a king that has a
// piece other than a queen to box it in, bishops on one colour of squares
// only with a pawn, a knight or a bishop of the other colour on the board.
export function canMate(fen, color) {
  const pos = read(fen);
  return !(pos instanceof Error) && !pos.hasInsufficientMaterial(color === 'w' ? 'white' : 'black');
}

// The pieces of a FEN's board other than the kings: [{ type, color }].
function pieces(fen) {
  const out = [];
  for (const ch of fen.split(' ')[0]) {
    const type = ch.toLowerCase();
    if (/[pnbrq]/.test(type)) out.push({ type, color: ch === type ? 'b' : 'w' });
  }
  return out;
}

// Half-moves from the initial position to fen, by its move number and side.
export function plyOf(fen) {
  const [, side, , , , full] = fen.trim().split(/\s+/);
  return 2 * (Number(full) - 1 || 0) + (side === 'b' ? 1 : 0);
}

// "1 half-move", "2 half-moves": a game's length as the page says it.
export const halfMoves = (n) => `${n} half-move${n === 1 ? '' : 's'}`;

// The number of the move played after ply half-moves (White's and Black's
// moves share one).
export const fullMove = (ply) => Math.floor(ply / 2) + 1;

// The move number in front of the move played after ply half-moves: "12."
// for White, "12…" for Black ("12..." with pgn set, as PGN writes it), or
// "" for Black unless always.
export function numberText(ply, always = false, { pgn = false } = {}) {
  const number = fullMove(ply);
  if (ply % 2 === 0) return `${number}.`;
  return always ? `${number}${pgn ? '...' : '…'}` : '';
}

// The same for the move played from fen.
export const moveNumber = (fen, always = false, options = {}) => numberText(plyOf(fen), always, options);

// An engine line as moves to click: [{ san, number, fen (before), uci, after }],
// up to the first move that is not legal.
export function lineMoves(fen, ucis, options = {}) {
  const moves = [];
  let at = fen;
  for (const uci of ucis) {
    const move = uciMove(at, uci, options);
    if (!move) break;
    moves.push({
      number: moveNumber(at, moves.length === 0),
      san: move.san,
      uci: move.lan,
      fen: at,
      after: move.after,
    });
    at = move.after;
  }
  return moves;
}

// UCI moves from fen as SAN with move numbers ("3… d5 4. d4 Nf6"); stops at
// the first move that is not legal.
export function uciLineToSan(fen, ucis, options = {}) {
  return lineMoves(fen, ucis, options)
    .flatMap((m) => [m.number, m.san].filter(Boolean))
    .join(' ');
}

// The same position with the other side to move, for "what does the
// opponent threaten?": no en passant capture is open to the side that did
// not just push a pawn. Null when the side to move is in check: the other
// side could take the king.
export function swapSide(fen) {
  if (inCheck(fen)) return null;
  const [board, side, castling, , half, full] = fullFen(fen).split(' ');
  return [board, other(side), castling, '-', half, full].join(' ');
}

// What each side has more of, as lichess shows it beside the players: the
// pieces left over once each side's are set against the other's, and the
// points ahead (pawn 1, knight and bishop 3, rook 5, queen 9).
const POINTS = { q: 9, r: 5, b: 3, n: 3, p: 1 };
export function materialDiff(fen) {
  const count = { w: {}, b: {} };
  for (const p of pieces(fen)) count[p.color][p.type] = (count[p.color][p.type] ?? 0) + 1;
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

// --- Chess960 ------------------------------------------------------------------

// The back rank of Chess960 start position number n (0 to 959), in the
// standard numbering: n's remainders by 4, 4 and 6 place the bishop on the
// light squares (b, d, f, h), the one on the dark squares (a, c, e, g) and
// the queen on the free squares left, the rest (0 to 9) the two knights;
// the king goes between the two rooks. 518 is the usual start, 0 BBQNNRKR.
const KNIGHTS = [
  [0, 1],
  [0, 2],
  [0, 3],
  [0, 4],
  [1, 2],
  [1, 3],
  [1, 4],
  [2, 3],
  [2, 4],
  [3, 4],
];
export function chess960Rank(n) {
  if (!Number.isInteger(n) || n < 0 || n > 959) throw new RangeError(`no Chess960 position ${n}: they are 0 to 959`);
  const rank = Array(8).fill(null);
  rank[2 * (n % 4) + 1] = 'B';
  rank[2 * (Math.floor(n / 4) % 4)] = 'B';
  const free = () => rank.flatMap((p, i) => (p ? [] : [i]));
  rank[free()[Math.floor(n / 16) % 6]] = 'Q';
  const knights = KNIGHTS[Math.floor(n / 96)];
  const open = free();
  for (const k of knights) rank[open[k]] = 'N';
  const [a, b, c] = free();
  [rank[a], rank[b], rank[c]] = ['R', 'K', 'R'];
  return rank.join('');
}

// The FEN of Chess960 start position n: both sides may castle either way.
export function chess960Fen(n) {
  const rank = chess960Rank(n);
  return `${rank.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${rank} w KQkq - 0 1`;
}

// A Chess960 start position number picked at random.
export const randomChess960 = () => Math.floor(Math.random() * 960);

// Whether a PGN Variant tag names Chess960 (also "Fischerandom", as some
// programs write it).
export const isChess960Tag = (variant) => /^(chess\s*960|fischer\s*random)$/i.test(String(variant ?? '').trim());

// Whether a position's castling rights can only be Chess960's: a king that
// may castle standing off the e-file, or its rook off the corner.
export function needsChess960(fen) {
  const pos = read(fen);
  if (pos instanceof Error) return false;
  for (const color of ['white', 'black']) {
    const home = color === 'white' ? 0 : 56;
    for (const side of ['a', 'h']) {
      const rook = pos.castles.rook[color][side];
      if (rook === undefined) continue;
      if (pos.board.kingOf(color) !== home + 4 || rook !== home + (side === 'a' ? 0 : 7)) return true;
    }
  }
  return false;
}
