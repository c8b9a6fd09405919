// Static exchange evaluation: the material outcome of a move to a square
// when both sides keep recapturing there with their least valuable piece,
// each free to stop when going on would lose.
#include "ostrel.h"

// A gain that outweighs any material: capturing the king.
static const int KING_CAPTURE = 32765;

// Sliders standing behind a piece that has just moved onto the square join
// the exchange along the line it vacated.
static inline U64 XRays(sPosition* p, int type, U64 bbOcupied, int to) {
  U64 bbNew = 0;
  if (type == P || type == B || type == Q) bbNew |= (p->bbTp[B] | p->bbTp[Q]) & BishReach(bbOcupied, to);
  if (type == R || type == Q) bbNew |= (p->bbTp[R] | p->bbTp[Q]) & RookReach(bbOcupied, to);
  return bbNew;
}

// Gain for the side to move of playing from-to and letting the exchange run;
// the piece on from is taken as the side to move's. A pawn counts 0 here.
int Swap(sPosition* p, int from, int to) {
  // One entry per piece that reaches the square with a reply still pending,
  // so the board's piece count bounds the list.
  int score[64];
  U64 bbAttackers = AttacksTo(p, to);
  U64 bbOcupied = Occupied(p) & ~SqBb(from);
  U64 bbPieceType;
  int type = Tp(p->pc[from]);
  int side = Opp(p->side);
  int ply = 2;

  score[0] = Data.matValue[Tp(p->pc[to])];
  bbAttackers |= XRays(p, type, bbOcupied, to);
  bbAttackers &= bbOcupied;
  if (!(bbAttackers & p->bbCl[side])) return score[0];

  if (type == K) {
    score[1] = KING_CAPTURE;
  } else {
    score[1] = Data.matValue[type] - score[0];
    for (;;) {
      // The least valuable attacker of side, the lowest square within a kind.
      for (type = P; type <= K; type++) {
        bbPieceType = bbAttackers & p->bbCl[side] & p->bbTp[type];
        if (bbPieceType) break;
      }
      bbOcupied ^= bbPieceType & (~bbPieceType + 1);
      bbAttackers |= XRays(p, type, bbOcupied, to);
      side ^= 1;
      bbAttackers &= bbOcupied;
      if (!(bbAttackers & p->bbCl[side])) break;
      // The king may not be captured, so its own capture is never made.
      if (type == K) {
        score[ply++] = KING_CAPTURE;
        break;
      }
      score[ply] = Data.matValue[type] - score[ply - 1];
      ply++;
    }
  }

  while (--ply) score[ply - 1] = -(-score[ply - 1] > score[ply] ? -score[ply - 1] : score[ply]);
  return score[0];
}
