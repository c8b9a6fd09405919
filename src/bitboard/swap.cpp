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

// The least valuable attacker of side (the lowest square within a kind)
// takes on to: it leaves the occupancy, the sliders behind it join, and
// attackers already used drop out. Returns its kind.
static inline int Recapture(sPosition* p, int side, U64* bbAttackers, U64* bbOcupied, int to) {
  int type;
  U64 bbPieceType = 0;
  for (type = P; type <= K; type++) {
    bbPieceType = *bbAttackers & p->bbCl[side] & p->bbTp[type];
    if (bbPieceType) break;
  }
  *bbOcupied ^= bbPieceType & (~bbPieceType + 1);
  *bbAttackers |= XRays(p, type, *bbOcupied, to);
  *bbAttackers &= *bbOcupied;
  return type;
}

// Gain for the side to move of playing from-to and letting the exchange run;
// the piece on from is taken as the side to move's. A pawn counts 0 here.
int Swap(sPosition* p, int from, int to) {
  // One entry per piece that reaches the square with a reply still pending,
  // so the board's piece count bounds the list.
  int score[64];
  U64 bbAttackers = AttacksTo(p, to);
  U64 bbOcupied = Occupied(p) & ~SqBb(from);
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
      type = Recapture(p, side, &bbAttackers, &bbOcupied, to);
      side ^= 1;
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

// Whether Swap(p, from, to) >= threshold, without building the whole list.
// Entry k of the list is the balance, for the side making capture k + 1, if
// the exchange ends there, and each side may stop when going on loses: so
// the mover reaches the threshold exactly when every entry it makes stays
// at or above it until one of the opponent's falls to -threshold or below.
// The first entry that breaks the pattern settles the answer; an exchange
// that runs out settles it by who made the last capture.
int SwapAtLeast(sPosition* p, int from, int to, int threshold) {
  int type = Tp(p->pc[from]);
  int side = Opp(p->side);

  int gain = Data.matValue[Tp(p->pc[to])];
  if (gain < threshold) return 0;
  // The worst the exchange can do is take the mover's piece for the victim:
  // the mover may stop there. (Not so for a king, which is never given up.)
  if (type != K && gain - Data.matValue[type] >= threshold) return 1;

  U64 bbAttackers = AttacksTo(p, to);
  U64 bbOcupied = Occupied(p) & ~SqBb(from);
  bbAttackers |= XRays(p, type, bbOcupied, to);
  bbAttackers &= bbOcupied;
  if (!(bbAttackers & p->bbCl[side])) return 1;

  // The entry of the opponent's first recapture, then one entry per capture.
  for (int ply = 1;; ply++) {
    // The king may not be captured, so its own capture is never made.
    gain = type == K ? KING_CAPTURE : Data.matValue[type] - gain;
    if (ply & 1) {
      if (gain <= -threshold) return 1;
    } else if (gain < threshold) {
      return 0;
    }
    if (type == K) return !(ply & 1);
    type = Recapture(p, side, &bbAttackers, &bbOcupied, to);
    side ^= 1;
    if (!(bbAttackers & p->bbCl[side])) return !(ply & 1);
  }
}
