// Making a move or a null move on the position in place.
#include <cstring>

#include "ostrel.h"

int castleMask[64];

// Lifts king and rook together and sets them down on their castled squares,
// so that either may land where the other stood (Chess960).
static void CastlePieces(sPosition* p, int side, int kingFrom, int kingTo, int rookFrom, int rookTo) {
  int king = Pc(side, K), rook = Pc(side, R);
  p->pc[kingFrom] = p->pc[rookFrom] = NO_PC;
  p->pc[kingTo] = king;
  p->pc[rookTo] = rook;
  U64 bbKing = SqBb(kingFrom) ^ SqBb(kingTo), bbRook = SqBb(rookFrom) ^ SqBb(rookTo);
  p->bbCl[side] ^= bbKing ^ bbRook;
  p->bbTp[K] ^= bbKing;
  p->bbTp[R] ^= bbRook;
  p->pstMg[side] += Data.pstMg[side][K][kingTo] - Data.pstMg[side][K][kingFrom] +
                    Data.pstMg[side][R][rookTo] - Data.pstMg[side][R][rookFrom];
  p->pstEg[side] += Data.pstEg[side][K][kingTo] - Data.pstEg[side][K][kingFrom] +
                    Data.pstEg[side][R][rookTo] - Data.pstEg[side][R][rookFrom];
  p->kingSquare[side] = kingTo;
}

void UndoCastle(sPosition* p, int move) {
  int mover = Opp(p->side);
  const sCastling& c = CastlingTo(mover, Tsq(move));
  CastlePieces(p, mover, c.kingTo, c.kingFrom, c.rookTo, c.rookFrom);
}

// Makes the move without checking legality; the caller tests the king
// afterwards. Everything the unmake cannot work out from the board goes to *u.
// The keys, rights and en-passant square come from MoveKeys, read before the
// board changes.
void DoMove(sPosition* p, int move, UNDO* u) {
  int side = p->side;
  int opp = Opp(side);
  int fsq = Fsq(move);
  int tsq = Tsq(move);
  int ftp = Tp(p->pc[fsq]);
  int ttp = Tp(p->pc[tsq]);  // the empty code halves to NO_TP
  sKeyChange k = MoveKeys(p, move);

  u->castleFlags = p->castleFlags;
  u->epSquare = p->epSquare;
  u->reversibleMoves = p->reversibleMoves;
  u->hashKey = p->hashKey;
  u->pawnKey = p->pawnKey;
  p->repetitionList[p->head++] = p->hashKey;
  p->castleFlags = k.castleFlags;
  p->epSquare = k.epSquare;
  p->hashKey = ~(p->hashKey ^ k.hashKey);
  p->pawnKey ^= k.pawnKey;
  p->side = opp;

  // Castling captures nothing and its to-square may hold the castling rook,
  // or the king itself: it is made apart from the other moves.
  if (MoveType(move) == CASTLE) {
    const sCastling& c = CastlingTo(side, tsq);
    u->ttp = NO_TP;
    p->reversibleMoves++;
    CastlePieces(p, side, c.kingFrom, c.kingTo, c.rookFrom, c.rookTo);
    return;
  }

  u->ttp = ttp;
  if (ftp == P || ttp != NO_TP)
    p->reversibleMoves = 0;
  else
    p->reversibleMoves++;

  // The victim leaves the board before the mover lands on its square.
  if (ttp != NO_TP) RemovePiece(p, opp, ttp, tsq);
  MovePiece(p, side, ftp, fsq, tsq);
  if (ftp == K) p->kingSquare[side] = tsq;

  switch (MoveType(move)) {
    case NORMAL:
    case EP_SET:
      break;
    case EP_CAP:
      RemovePiece(p, opp, P, tsq ^ 8);
      break;
    default:  // a promotion, possibly with a capture already done above
      RemovePiece(p, side, P, tsq);
      AddPiece(p, side, MoveType(move) - 3, tsq);
      break;
  }
}

// Passes the turn; only the en-passant chance and the keys change.
void DoNull(sPosition* p, UNDO* u) {
  U64 key = p->hashKey;

  u->epSquare = p->epSquare;
  u->hashKey = p->hashKey;
  u->pawnKey = p->pawnKey;
  p->reversibleMoves++;
  p->repetitionList[p->head++] = key;
  if (p->epSquare != NO_SQ) {
    key ^= zobEp[File(p->epSquare)];
    p->epSquare = NO_SQ;
  }
  p->side ^= 1;
  p->hashKey = ~key;
}

void TrimRepetitionList(sPosition* p) {
  const int trimAbove = 128;
  const int keep = 102;  // fifty moves and a little: older keys cannot repeat in time

  if (p->head <= trimAbove) return;
  memmove(p->repetitionList, p->repetitionList + p->head - keep, keep * sizeof(U64));
  p->head = keep;
  if (p->reversibleMoves > keep) p->reversibleMoves = keep;
}
