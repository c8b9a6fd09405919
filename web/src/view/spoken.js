// Moves said in words, for a screen reader: "Nxf3+" is read letter by
// letter, "knight takes f3, check" is understood.
const PIECE = { K: 'king', Q: 'queen', R: 'rook', B: 'bishop', N: 'knight' };

export function sanToWords(san) {
  const end = san.endsWith('#') ? ', checkmate' : san.endsWith('+') ? ', check' : '';
  const bare = san.replace(/[+#!?]+$/, '');
  if (/^O-O-O$/.test(bare)) return `castles long${end}`;
  if (/^O-O$/.test(bare)) return `castles short${end}`;
  const m = /^([KQRBN])?([a-h]?[1-8]?)(x)?([a-h][1-8])(?:=([QRBN]))?$/.exec(bare);
  if (!m) return san;
  const [, piece, from, takes, to, promoted] = m;
  const words = [piece ? PIECE[piece] : from && takes ? from : 'pawn'];
  if (piece && from) words.push(`from ${from}`);
  if (!piece && from && !takes) words.push(from);
  words.push(takes ? `takes ${to}` : to);
  return words.join(' ') + (promoted ? `, promotes to ${PIECE[promoted]}` : '') + end;
}

// What is announced when a move appears on the board: who played it, the
// move in words, and whose move it is now.
export function announceMove({ number, color, san, byName }) {
  const who = byName ?? (color === 'w' ? 'White' : 'Black');
  return `${number}${color === 'w' ? '.' : '…'} ${who}: ${sanToWords(san)}.`;
}
