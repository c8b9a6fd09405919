// Attack queries on a position.
#include "ostrel.h"

// What the piece on sq attacks, pieces of either colour included; pawns
// attack only their two capture squares.
U64 AttacksFrom(sPosition* p, int sq) {
  int pc = p->pc[sq];
  switch (Tp(pc)) {
    case P:
      return bbPawnAttacks[Cl(pc)][sq];
    case N:
      return bbKnightAttacks[sq];
    case B:
      return BishReach(Occupied(p), sq);
    case R:
      return RookReach(Occupied(p), sq);
    case Q:
      return BishReach(Occupied(p), sq) | RookReach(Occupied(p), sq);
    case K:
      return bbKingAttacks[sq];
  }
  return 0;
}

// Every piece of either colour attacking sq.
U64 AttacksTo(sPosition* p, int sq) {
  U64 bbOcc = Occupied(p);
  U64 bbDiag = p->bbTp[B] | p->bbTp[Q];
  U64 bbStraight = p->bbTp[R] | p->bbTp[Q];
  return (PcBb(p, BLACK, P) & bbPawnAttacks[WHITE][sq]) | (PcBb(p, WHITE, P) & bbPawnAttacks[BLACK][sq]) |
         (p->bbTp[N] & bbKnightAttacks[sq]) | (p->bbTp[K] & bbKingAttacks[sq]) |
         (bbDiag & BishReach(bbOcc, sq)) | (bbStraight & RookReach(bbOcc, sq));
}

// Leapers first: they are the cheap tests. A slider is looked up only when
// one stands on a line through sq at all.
int IsAttacked(sPosition* p, int sq, int side) {
  U64 bbOcc = Occupied(p);
  U64 bbOwn = p->bbCl[side];
  if (bbOwn & p->bbTp[P] & bbPawnAttacks[Opp(side)][sq]) return 1;
  if (bbOwn & p->bbTp[N] & bbKnightAttacks[sq]) return 1;
  U64 bbDiag = bbOwn & (p->bbTp[B] | p->bbTp[Q]);
  if ((bbDiag & bbBAttacksOnEmpty[sq]) && (bbDiag & BishReach(bbOcc, sq))) return 1;
  U64 bbStraight = bbOwn & (p->bbTp[R] | p->bbTp[Q]);
  if ((bbStraight & bbRAttacksOnEmpty[sq]) && (bbStraight & RookReach(bbOcc, sq))) return 1;
  if (bbOwn & p->bbTp[K] & bbKingAttacks[sq]) return 1;
  return 0;
}
