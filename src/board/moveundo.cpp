// Taking back the last move or null move made on the position.
#include "ostrel.h"

// Takes back move, the last one made on *p, with the record its make filled.
// The keys and rights come back from *u; the board is moved back piece by piece.
void UndoMove(sPosition* p, int move, UNDO* u) {
  int mover = Opp(p->side);
  int side = p->side;
  int fsq = Fsq(move);
  int tsq = Tsq(move);
  int ftp = Tp(p->pc[tsq]);  // for a promotion, the promoted kind

  p->epSquare = u->epSquare;
  p->castleFlags = u->castleFlags;
  p->hashKey = u->hashKey;
  p->pawnKey = u->pawnKey;
  p->reversibleMoves = u->reversibleMoves;
  p->head--;

  if (MoveType(move) == CASTLE) {  // king and rook may have changed places
    UndoCastle(p, move);
    p->side = mover;
    return;
  }
  MovePiece(p, mover, ftp, tsq, fsq);
  if (ftp == K) p->kingSquare[mover] = fsq;

  if (u->ttp != NO_TP) AddPiece(p, side, u->ttp, tsq);

  switch (MoveType(move)) {
    case NORMAL:
    case EP_SET:
      break;
    case EP_CAP:
      AddPiece(p, side, P, tsq ^ 8);
      break;
    default:  // a promotion: the piece that went back is a pawn again
      RemovePiece(p, mover, ftp, fsq);
      AddPiece(p, mover, P, fsq);
      break;
  }

  p->side = mover;
}

void UndoNull(sPosition* p, UNDO* u) {
  p->head--;
  p->reversibleMoves--;
  p->epSquare = u->epSquare;
  p->hashKey = u->hashKey;
  p->pawnKey = u->pawnKey;
  p->side ^= 1;
}
