// The legal moves of a position counted without generating them, for the
// last ply of perft: a piece that is not pinned may go to any square of its
// reach that is not its own side's and, in check, that takes the checker or
// blocks its line; a pinned one stays on its line; the king steps to the
// squares no enemy piece attacks once it has left its own. The rare moves
// that empty two squares of a line (en passant) and castling, whose landing
// square is left to the after-move test, are made and tested as the search
// does. The search never uses this: it keeps its pseudo-legal generators.
#include "ostrel.h"

namespace {

const U64 bbRank3 = 0x0000000000ff0000ULL;  // White's double advances pass here
const U64 bbRank6 = 0x0000ff0000000000ULL;  // and Black's here
const U64 bbRank8 = 0xff00000000000000ULL;  // White's promotion rank
const U64 bbRank1 = 0x00000000000000ffULL;  // Black's
const int PROMOTION_PIECES = 4;

struct sLegalMasks {
  U64 bbOwn, bbEnemy, bbOcc;
  U64 bbTargets;  // where a piece that is not pinned may go (check answers only, in check)
  U64 bbPinned;
  U64 bbPinLine[64];  // for a pinned piece, the line of its pin through the king
};

// Whether the king of the side to move may step to sq: no enemy piece
// attacks it once the king has left its own square.
int KingStepIsSafe(const sPosition* p, int sq) {
  int side = p->side;
  U64 bbEnemy = p->bbCl[Opp(side)];
  U64 bbOcc = Occupied(p) ^ SqBb(p->kingSquare[side]);
  return !((bbEnemy & p->bbTp[P] & bbPawnAttacks[side][sq]) | (bbEnemy & p->bbTp[N] & bbKnightAttacks[sq]) |
           (bbEnemy & p->bbTp[K] & bbKingAttacks[sq]) |
           (bbEnemy & (p->bbTp[B] | p->bbTp[Q]) & BishReach(bbOcc, sq)) |
           (bbEnemy & (p->bbTp[R] | p->bbTp[Q]) & RookReach(bbOcc, sq)));
}

// Enemy sliders that move along line d.
U64 LineSliders(const sPosition* p, U64 bbEnemy, int d) {
  U64 bbLiners = d <= VER ? p->bbTp[R] | p->bbTp[Q] : p->bbTp[B] | p->bbTp[Q];
  return bbEnemy & bbLiners;
}

// Pins, line by line: on each side of the king the first own piece is
// pinned when the squares its removal uncovers hold an enemy slider of the
// line.
void FindPins(const sPosition* p, int ksq, sLegalMasks* m) {
  m->bbPinned = 0;
  for (int d = HOR; d <= DIAG_HA; d++) {
    U64 bbSliders = LineSliders(p, m->bbEnemy, d);
    if (!(bbSliders & bbLineMask[d][ksq])) continue;
    U64 bbSeen = LineReach(d, m->bbOcc, ksq);
    for (U64 bbFirst = bbSeen & m->bbOwn; bbFirst; bbFirst &= bbFirst - 1) {
      U64 bbPiece = bbFirst & -bbFirst;
      U64 bbUncovered = LineReach(d, m->bbOcc ^ bbPiece, ksq) & ~bbSeen;
      if (bbUncovered & bbSliders) {
        m->bbPinned |= bbPiece;
        m->bbPinLine[BitScan(bbPiece)] = bbLineMask[d][ksq];
      }
    }
  }
}

// In check from one piece: the checker's square and, for a slider, the
// squares between it and the king.
U64 CheckAnswers(const sPosition* p, int ksq, U64 bbOcc, int checkSq) {
  U64 bbAnswers = SqBb(checkSq);
  for (int d = HOR; d <= DIAG_HA; d++) {
    if (!(LineSliders(p, SqBb(checkSq), d) && (bbLineMask[d][ksq] & SqBb(checkSq)))) continue;
    U64 bbFromKing = LineReach(d, bbOcc, ksq);
    if (bbFromKing & SqBb(checkSq)) bbAnswers |= bbFromKing & LineReach(d, bbOcc, checkSq);
  }
  return bbAnswers;
}

U64 Checkers(const sPosition* p, int ksq, U64 bbOcc, U64 bbEnemy) {
  return bbEnemy & ((p->bbTp[P] & bbPawnAttacks[p->side][ksq]) | (p->bbTp[N] & bbKnightAttacks[ksq]) |
                    ((p->bbTp[B] | p->bbTp[Q]) & BishReach(bbOcc, ksq)) |
                    ((p->bbTp[R] | p->bbTp[Q]) & RookReach(bbOcc, ksq)));
}

// A move made and tested, for the moves this count does not judge itself.
int MadeMoveIsLegal(sPosition* p, int move) {
  UNDO u;
  DoMove(p, move, &u);
  int legal = !IllegalPosition(p);
  UndoMove(p, move, &u);
  return legal;
}

int KingMoves(const sPosition* p, int ksq, U64 bbOwn) {
  int count = 0;
  for (U64 bbTo = bbKingAttacks[ksq] & ~bbOwn; bbTo; bbTo &= bbTo - 1)
    count += KingStepIsSafe(p, BitScan(bbTo));
  return count;
}

U64 PieceReach(int kind, U64 bbOcc, int sq) {
  switch (kind) {
    case N:
      return bbKnightAttacks[sq];
    case B:
      return BishReach(bbOcc, sq);
    case R:
      return RookReach(bbOcc, sq);
    default:
      return QueenReach(bbOcc, sq);
  }
}

// Knights, bishops, rooks and queens; a pinned knight never moves.
int PieceMoves(const sPosition* p, const sLegalMasks& m) {
  int count = 0;
  for (int kind = N; kind <= Q; kind++) {
    for (U64 bbPieces = m.bbOwn & p->bbTp[kind]; bbPieces; bbPieces &= bbPieces - 1) {
      int sq = BitScan(bbPieces);
      U64 bbTo = PieceReach(kind, m.bbOcc, sq) & m.bbTargets;
      if (m.bbPinned & SqBb(sq)) bbTo &= m.bbPinLine[sq];
      count += PopCnt(bbTo);
    }
  }
  return count;
}

// One group of pawn moves: its target squares, a promotion counting four.
int PawnTargets(U64 bbTo, U64 bbPromotion) {
  return PopCnt(bbTo & ~bbPromotion) + PROMOTION_PIECES * PopCnt(bbTo & bbPromotion);
}

// Pawn advances and captures (en passant apart) of the pawns in bbPawns,
// their targets limited to bbAllowed. A double advance needs the square it
// passes empty, whether or not that square is allowed.
int PawnMoves(int side, U64 bbPawns, const sLegalMasks& m, U64 bbAllowed) {
  U64 bbEmpty = ~m.bbOcc;
  U64 bbPush, bbDouble, bbWest, bbEast, bbPromotion;
  if (side == WHITE) {
    bbPush = (bbPawns << 8) & bbEmpty;
    bbDouble = ((bbPush & bbRank3) << 8) & bbEmpty;
    bbWest = ShiftNW(bbPawns);
    bbEast = ShiftNE(bbPawns);
    bbPromotion = bbRank8;
  } else {
    bbPush = (bbPawns >> 8) & bbEmpty;
    bbDouble = ((bbPush & bbRank6) >> 8) & bbEmpty;
    bbWest = ShiftSW(bbPawns);
    bbEast = ShiftSE(bbPawns);
    bbPromotion = bbRank1;
  }
  U64 bbTakes = m.bbEnemy & bbAllowed;
  return PawnTargets(bbPush & bbAllowed, bbPromotion) + PopCnt(bbDouble & bbAllowed) +
         PawnTargets(bbWest & bbTakes, bbPromotion) + PawnTargets(bbEast & bbTakes, bbPromotion);
}

// The pawns that are not pinned as a group; each pinned one on its own line.
int AllPawnMoves(const sPosition* p, const sLegalMasks& m) {
  int side = p->side;
  U64 bbPawns = m.bbOwn & p->bbTp[P];
  int count = PawnMoves(side, bbPawns & ~m.bbPinned, m, m.bbTargets);
  for (U64 bbPinned = bbPawns & m.bbPinned; bbPinned; bbPinned &= bbPinned - 1) {
    int sq = BitScan(bbPinned);
    count += PawnMoves(side, SqBb(sq), m, m.bbTargets & m.bbPinLine[sq]);
  }
  return count;
}

int EnPassantMoves(sPosition* p) {
  if (p->epSquare == NO_SQ) return 0;
  int count = 0;
  U64 bbTakers = PcBb(p, p->side, P) & bbPawnAttacks[Opp(p->side)][p->epSquare];
  for (; bbTakers; bbTakers &= bbTakers - 1)
    count += MadeMoveIsLegal(p, BitScan(bbTakers) | (p->epSquare << 6) | (EP_CAP << 12));
  return count;
}

int CastlingMoves(sPosition* p) {
  int count = 0;
  for (int kingSide = 1; kingSide >= 0; kingSide--) {
    const sCastling& c = castlings[p->side][kingSide ? 0 : 1];
    if (CanCastle(p, p->side, kingSide))
      count += MadeMoveIsLegal(p, c.kingFrom | (c.kingTo << 6) | (CASTLE << 12));
  }
  return count;
}

}  // namespace

// The number of legal moves of the side to move. The position is left as it
// was (en passant and castling are made and taken back).
OSTREL_POPCNT_CLONES int LegalMoveCount(sPosition* p) {
  sLegalMasks m;
  int side = p->side;
  int ksq = p->kingSquare[side];
  m.bbOwn = p->bbCl[side];
  m.bbEnemy = p->bbCl[Opp(side)];
  m.bbOcc = m.bbOwn | m.bbEnemy;
  U64 bbCheckers = Checkers(p, ksq, m.bbOcc, m.bbEnemy);
  int count = KingMoves(p, ksq, m.bbOwn);
  // Two checkers: only the king can answer.
  if (bbCheckers & (bbCheckers - 1)) return count;

  m.bbTargets = ~m.bbOwn;
  if (bbCheckers) m.bbTargets &= CheckAnswers(p, ksq, m.bbOcc, BitScan(bbCheckers));
  FindPins(p, ksq, &m);
  count += PieceMoves(p, m) + AllPawnMoves(p, m) + EnPassantMoves(p);
  if (!bbCheckers) count += CastlingMoves(p);
  return count;
}
