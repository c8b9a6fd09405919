// Whether a move from elsewhere (the hash move, a killer) could have been
// generated here. Like the generators it leaves the mover's king safety to
// the search. It is looser than full pseudo-legality only for encodings no
// generator writes: the from-square of en-passant captures, the rank and
// distance of double advances, the piece and target of castling moves in
// standard chess, and the rank of a pawn move of promotion type.
#include "ostrel.h"

// A pawn promotes exactly when it leaves its seventh rank; it captures only
// onto an occupied square (en passant has its own type) and never round the
// board's edge.
static int PawnMoveIsLegal(int side, int move, int fsq, int tsq, int ttp) {
  int fromSeventh = side == WHITE ? Rank(fsq) == RANK_7 : Rank(fsq) == RANK_2;
  if (fromSeventh && !IsProm(move)) return 0;
  int d = tsq - fsq;
  if (side == BLACK) d = -d;
  switch (d) {
    case 8:
      return ttp == NO_TP;
    case 7:
      return (side == WHITE ? File(fsq) != FILE_A : File(fsq) != FILE_H) && ttp != NO_TP;
    case 9:
      return (side == WHITE ? File(fsq) != FILE_H : File(fsq) != FILE_A) && ttp != NO_TP;
  }
  return 0;
}

int IsLegal(sPosition* p, int move) {
  int side = p->side;
  int fsq = Fsq(move);
  int tsq = Tsq(move);
  int ftp = Tp(p->pc[fsq]);
  int ttp = Tp(p->pc[tsq]);

  if (ftp == NO_TP || Cl(p->pc[fsq]) != side) return 0;
  // Chess960 before the own-piece test: the king may land on its rook's
  // square, or stay where it is.
  if (chess960 && MoveType(move) == CASTLE) {
    const sCastling& c = CastlingTo(side, tsq);
    return fsq == c.kingFrom && tsq == c.kingTo && CanCastle(p, side, c.right & 5);
  }
  if (ttp != NO_TP && Cl(p->pc[tsq]) == side) return 0;

  switch (MoveType(move)) {
    case EP_CAP:
      return ftp == P && tsq == p->epSquare;
    case EP_SET:
      return ttp == NO_TP && ftp == P && p->pc[tsq ^ 8] == NO_PC && (side == WHITE ? tsq > fsq : tsq < fsq);
    case CASTLE:
      // The king-side conditions for a to-square above the king's home,
      // the queen side's otherwise.
      return fsq == (side == WHITE ? E1 : E8) && CanCastle(p, side, tsq > fsq);
  }
  if (ftp == P) return PawnMoveIsLegal(side, move, fsq, tsq, ttp);
  if (IsProm(move)) return 0;
  return (AttacksFrom(p, fsq) & SqBb(tsq)) != 0;
}
