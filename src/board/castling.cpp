// The castling geometry of the game. Standard chess and Chess960 share one
// rule: king and rook land on g and f (or c and d), every square either of
// them crosses is empty but for the two of them, and the king does not
// castle out of, through or (where the after-move test cannot see it) into
// check. A standard start is only the case of king e, rooks a and h.
#include <cstring>

#include "ostrel.h"

int chess960;  // UCI_Chess960: rights by rook file, castling text as king takes rook
sCastling castlings[2][2];
U64 castleKey[16];

// The squares from a to b, both included, on one rank.
static U64 RankSpan(int a, int b) {
  int lo = a < b ? a : b, hi = a < b ? b : a;
  return ((SqBb(hi) << 1) - 1) & ~(SqBb(lo) - 1);
}

// The king's landing square is left to the search's after-move test, as for
// any king move. The rook landing beside it shields it only along the rank
// from the side the king came from, a line whose attacker would already
// have hit the king's own square (or, for the king on b, run on to it).
void SetCastlingRook(int side, int kingSide, int kingFrom, int rookFrom) {
  sCastling& c = castlings[side][kingSide ? 0 : 1];
  int base = side == WHITE ? A1 : A8;
  c.right = 1 << (2 * side + (kingSide ? 0 : 1));
  c.kingFrom = kingFrom;
  c.rookFrom = rookFrom;
  c.kingTo = base + (kingSide ? FILE_G : FILE_C);
  c.rookTo = base + (kingSide ? FILE_F : FILE_D);
  U64 pieces = SqBb(kingFrom) | SqBb(rookFrom);
  c.bbEmpty = (RankSpan(kingFrom, c.kingTo) | RankSpan(rookFrom, c.rookTo)) & ~pieces;
  c.bbSafe = RankSpan(kingFrom, c.kingTo);
  if (c.kingTo != kingFrom) c.bbSafe &= ~SqBb(c.kingTo);
}

// Any move from or to a castling king's or rook's square loses the rights
// that depend on it (a capture of the rook included); only the rights that
// exist mark squares. Rights whose rook stands off the corner get a key of
// their own, so the standard corners hash exactly as rights alone.
void SetCastleKeys(int flags) {
  static const int cornerFile[4] = {FILE_H, FILE_A, FILE_H, FILE_A};
  for (int sq = 0; sq < 64; sq++) castleMask[sq] = 15;
  for (int i = 0; i < 4; i++) {
    const sCastling& c = castlings[i >> 1][i & 1];
    if (!(flags & c.right)) continue;
    castleMask[c.kingFrom] &= ~(3 << (2 * (i >> 1)));
    castleMask[c.rookFrom] &= ~c.right;
  }
  for (int f = 0; f < 16; f++) {
    castleKey[f] = zobCastle[f];
    for (int i = 0; i < 4; i++) {
      int file = File(castlings[i >> 1][i & 1].rookFrom);
      if ((f & (1 << i)) && file != cornerFile[i]) castleKey[f] ^= zobCastleFile[i][file];
    }
  }
}

void SetStandardCastling() {
  SetCastlingRook(WHITE, 1, E1, H1);
  SetCastlingRook(WHITE, 0, E1, A1);
  SetCastlingRook(BLACK, 1, E8, H8);
  SetCastlingRook(BLACK, 0, E8, A8);
  SetCastleKeys(15);
}

void SaveCastling(sCastlingState* s) {
  memcpy(s->castlings, castlings, sizeof castlings);
  memcpy(s->castleMask, castleMask, sizeof castleMask);
  memcpy(s->castleKey, castleKey, sizeof castleKey);
}

void RestoreCastling(const sCastlingState* s) {
  memcpy(castlings, s->castlings, sizeof castlings);
  memcpy(castleMask, s->castleMask, sizeof castleMask);
  memcpy(castleKey, s->castleKey, sizeof castleKey);
}
