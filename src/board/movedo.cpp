// Making a move or a null move on the position in place.
#include <cstring>

#include "ostrel.h"

int castleMask[64];

// Lifts king and rook together and sets them down on their castled squares,
// so that either may land where the other stood (Chess960). The keys follow.
static U64 CastlePieces(sPosition* p, int side, int kingFrom, int kingTo, int rookFrom, int rookTo) {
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
  return zobPiece[king][kingFrom] ^ zobPiece[king][kingTo] ^ zobPiece[rook][rookFrom] ^
         zobPiece[rook][rookTo];
}

// An en-passant chance lasts one half-move only.
static inline U64 EndEnPassant(sPosition* p, U64 key) {
  if (p->epSquare != NO_SQ) {
    key ^= zobEp[File(p->epSquare)];
    p->epSquare = NO_SQ;
  }
  return key;
}

// What every move does first: it keeps for the unmake what the board cannot
// tell (ttp, the piece type taken), puts the key on the repetition list,
// keeps only the castling rights in kept and ends any en-passant chance.
// Returns the key with those changes.
static inline U64 BeginMove(sPosition* p, UNDO* u, int ttp, int kept) {
  U64 key = p->hashKey;
  u->ttp = ttp;
  u->castleFlags = p->castleFlags;
  u->epSquare = p->epSquare;
  u->reversibleMoves = p->reversibleMoves;
  u->hashKey = p->hashKey;
  u->pawnKey = p->pawnKey;
  p->repetitionList[p->head++] = key;
  key ^= castleKey[p->castleFlags];
  p->castleFlags &= kept;
  key ^= castleKey[p->castleFlags];
  return EndEnPassant(p, key);
}

// Castling captures nothing and its to-square may hold the castling rook,
// or the king itself: it is made apart from the other moves.
static void DoCastle(sPosition* p, int move, UNDO* u) {
  int side = p->side;
  const sCastling& c = CastlingTo(side, Tsq(move));
  U64 key = BeginMove(p, u, NO_TP, castleMask[c.kingFrom]);
  p->reversibleMoves++;
  key ^= CastlePieces(p, side, c.kingFrom, c.kingTo, c.rookFrom, c.rookTo);
  p->side = Opp(side);
  p->hashKey = ~key;
}

void UndoCastle(sPosition* p, int move) {
  int mover = Opp(p->side);
  const sCastling& c = CastlingTo(mover, Tsq(move));
  CastlePieces(p, mover, c.kingTo, c.kingFrom, c.rookTo, c.rookFrom);
}

// Makes the move without checking legality; the caller tests the king
// afterwards. Everything the unmake cannot work out from the board goes to *u.
void DoMove(sPosition* p, int move, UNDO* u) {
  if (MoveType(move) == CASTLE) {
    DoCastle(p, move, u);
    return;
  }
  int side = p->side;
  int opp = Opp(side);
  int fsq = Fsq(move);
  int tsq = Tsq(move);
  int ftp = Tp(p->pc[fsq]);
  int ttp = Tp(p->pc[tsq]);  // the empty code halves to NO_TP
  U64 key = BeginMove(p, u, ttp, castleMask[fsq] & castleMask[tsq]);
  if (ftp == P || ttp != NO_TP)
    p->reversibleMoves = 0;
  else
    p->reversibleMoves++;

  // The victim leaves the board before the mover lands on its square.
  if (ttp != NO_TP) {
    int captured = Pc(opp, ttp);
    key ^= zobPiece[captured][tsq];
    if (ttp == P) p->pawnKey ^= zobPiece[captured][tsq];
    RemovePiece(p, opp, ttp, tsq);
  }

  int code = Pc(side, ftp);
  key ^= zobPiece[code][fsq] ^ zobPiece[code][tsq];
  if (ftp == P) p->pawnKey ^= zobPiece[code][fsq] ^ zobPiece[code][tsq];
  MovePiece(p, side, ftp, fsq, tsq);
  if (ftp == K) p->kingSquare[side] = tsq;

  switch (MoveType(move)) {
    case NORMAL:
      break;
    case EP_CAP: {
      int cap = tsq ^ 8;
      int pawn = Pc(opp, P);
      key ^= zobPiece[pawn][cap];
      p->pawnKey ^= zobPiece[pawn][cap];
      RemovePiece(p, opp, P, cap);
      break;
    }
    case EP_SET: {
      // Only a square an enemy pawn can really take on counts as en passant,
      // so equal positions keep equal keys.
      int passed = tsq ^ 8;
      if (bbPawnAttacks[side][passed] & p->bbTp[P] & p->bbCl[opp]) {
        p->epSquare = passed;
        key ^= zobEp[File(passed)];
      }
      break;
    }
    default: {  // a promotion, possibly with a capture already done above
      int kind = MoveType(move) - 3;
      key ^= zobPiece[Pc(side, P)][tsq] ^ zobPiece[Pc(side, kind)][tsq];
      p->pawnKey ^= zobPiece[Pc(side, P)][tsq];
      RemovePiece(p, side, P, tsq);
      AddPiece(p, side, kind, tsq);
      break;
    }
  }

  p->side = opp;
  p->hashKey = ~key;
}

// Passes the turn; only the en-passant chance and the keys change.
void DoNull(sPosition* p, UNDO* u) {
  U64 key = p->hashKey;

  u->epSquare = p->epSquare;
  u->hashKey = p->hashKey;
  u->pawnKey = p->pawnKey;
  p->reversibleMoves++;
  p->repetitionList[p->head++] = key;
  key = EndEnPassant(p, key);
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
