// The position being set up in the board editor: the pieces (a FEN's board
// field), the side to move, the castling rights the player wants and the
// en passant square. Only what the pieces allow goes into the FEN: a right
// whose king or rook has left its square, an en passant square no pawn can
// take on.
import { COLOR_NAME, inCheck, other } from '../chess/rules.js';

export const EMPTY_BOARD = '8/8/8/8/8/8/8/8';
const PIECE_LETTERS = 'pnbrqkPNBRQK';

// Each right with the squares its king and rook must stand on.
export const CASTLING = [
  { right: 'K', king: 'e1', rook: 'h1', piece: 'R', label: 'White O-O' },
  { right: 'Q', king: 'e1', rook: 'a1', piece: 'R', label: 'White O-O-O' },
  { right: 'k', king: 'e8', rook: 'h8', piece: 'r', label: 'Black O-O' },
  { right: 'q', king: 'e8', rook: 'a8', piece: 'r', label: 'Black O-O-O' },
];

// The board field as a map from square ("e4") to FEN letter.
export function readBoard(board) {
  const pieces = new Map();
  board.split('/').forEach((row, i) => {
    let file = 0;
    for (const ch of row) {
      if (/\d/.test(ch)) file += Number(ch);
      else pieces.set(`${'abcdefgh'[file++]}${8 - i}`, ch);
    }
  });
  return pieces;
}

// Which rights the pieces allow: king and rook on their first squares.
export function possibleCastling(board) {
  const pieces = readBoard(board);
  const king = { e1: 'K', e8: 'k' };
  return CASTLING.filter((c) => pieces.get(c.king) === king[c.king] && pieces.get(c.rook) === c.piece).map(
    (c) => c.right,
  );
}

// The squares an en passant capture could be made on: a pawn of the side
// not to move that may just have come two squares (the two squares behind
// it empty), with a pawn of the side to move beside it to take it.
export function enPassantSquares(board, turn) {
  const pieces = readBoard(board);
  const [pushed, taker, rank, behind, start] = turn === 'w' ? ['p', 'P', 5, 6, 7] : ['P', 'p', 4, 3, 2];
  const squares = [];
  for (let f = 0; f < 8; f++) {
    const file = 'abcdefgh'[f];
    if (pieces.get(`${file}${rank}`) !== pushed || pieces.has(`${file}${behind}`) || pieces.has(`${file}${start}`))
      continue;
    const beside = [f - 1, f + 1].filter((g) => g >= 0 && g < 8).map((g) => `${'abcdefgh'[g]}${rank}`);
    if (beside.some((sq) => pieces.get(sq) === taker)) squares.push(`${file}${behind}`);
  }
  return squares;
}

// The FEN of an editor state { board, turn, castling (the rights wanted,
// "KQkq" or part of it), ep ('-' or a square), half, full }.
export function editorFen({ board, turn, castling, ep, half = 0, full = 1 }) {
  const rights =
    possibleCastling(board)
      .filter((r) => castling.includes(r))
      .join('') || '-';
  const square = enPassantSquares(board, turn).includes(ep) ? ep : '-';
  return `${board} ${turn} ${rights} ${square} ${half} ${full}`;
}

// The editor's fields for an editor state: the FEN, the side, each castling
// right (possible with these pieces, and wanted), the en passant squares
// there are and the one chosen ('-' for none).
//   editorFields(pos) -> { fen, turn, castling: [{ right, possible, checked }], epSquares, ep }
export function editorFields(pos) {
  const possible = possibleCastling(pos.board);
  const epSquares = enPassantSquares(pos.board, pos.turn);
  return {
    fen: editorFen(pos),
    turn: pos.turn,
    castling: CASTLING.map(({ right }) => ({
      right,
      possible: possible.includes(right),
      checked: possible.includes(right) && pos.castling.includes(right),
    })),
    epSquares,
    ep: epSquares.includes(pos.ep) ? pos.ep : '-',
  };
}

// A FEN typed into the editor's box as an editor state, or { error }. The
// fields after the board may be left out (White to move, no rights).
export function readEditorFen(text) {
  const [board, turn = 'w', castling = '-', ep = '-', half = '0', full = '1', ...rest] = text.trim().split(/\s+/);
  if (rest.length > 0) return { error: 'a FEN has at most six fields' };
  const rows = (board ?? '').split('/');
  if (rows.length !== 8) return { error: 'the board needs eight ranks, separated by /' };
  for (const [i, row] of rows.entries()) {
    const width = [...row].reduce(
      (n, ch) => n + (/[1-8]/.test(ch) ? Number(ch) : PIECE_LETTERS.includes(ch) ? 1 : NaN),
      0,
    );
    if (width !== 8)
      return {
        error: `rank ${8 - i} (${row || 'empty'}) does not fill eight squares with pieces (pnbrqk, PNBRQK) and counts`,
      };
  }
  if (!/^[wb]$/.test(turn)) return { error: 'the side to move is w or b' };
  if (!/^(-|K?Q?k?q?)$/.test(castling)) return { error: 'castling rights are -, or some of KQkq in that order' };
  if (!/^(-|[a-h][36])$/.test(ep))
    return { error: 'the en passant square is - or a square on the third or sixth rank' };
  if (!/^\d+$/.test(half) || !/^[1-9]\d*$/.test(full))
    return { error: 'the move counts are whole numbers (the move number from 1)' };
  return {
    state: { board, turn, castling: castling === '-' ? '' : castling, ep, half: Number(half), full: Number(full) },
  };
}

// What is plainly wrong with the position, said to the player before the
// engine is asked: the kings, pawns on the first or last rank, too many
// pawns or pieces, the side not to move in check. Empty when none is seen.
export function positionProblems({ board, turn }) {
  const pieces = readBoard(board);
  const problems = [];
  const count = (letter) => [...pieces.values()].filter((p) => p === letter).length;
  for (const [color, king, pawn] of [
    ['w', 'K', 'P'],
    ['b', 'k', 'p'],
  ]) {
    const kings = count(king);
    if (kings !== 1)
      problems.push(`${COLOR_NAME[color]} has ${kings === 0 ? 'no king' : `${kings} kings`}: each side needs one`);
    if (count(pawn) > 8) problems.push(`${COLOR_NAME[color]} has ${count(pawn)} pawns: at most 8`);
    const army = [...pieces.values()].filter((p) => (p === p.toUpperCase()) === (color === 'w')).length;
    if (army > 16) problems.push(`${COLOR_NAME[color]} has ${army} pieces: at most 16`);
  }
  const backRank = [...pieces].filter(([sq, p]) => /[pP]/.test(p) && /[18]/.test(sq[1])).map(([sq]) => sq);
  if (backRank.length > 0)
    problems.push(`a pawn cannot stand on the first or last rank (${backRank.sort().join(', ')})`);
  if (problems.length === 0 && sideNotToMoveInCheck(board, turn))
    problems.push(`${COLOR_NAME[other(turn)]} is in check with ${COLOR_NAME[turn]} to move: the king could be taken`);
  return problems;
}

function sideNotToMoveInCheck(board, turn) {
  try {
    return inCheck(`${board} ${other(turn)} - - 0 1`);
  } catch {
    return false; // a position the rules library will not read: the engine judges it
  }
}
