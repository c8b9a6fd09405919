// Pieces shut in by a fixed pattern of pawns or by their own king. Only the
// pattern squares are looked at, not whether an escape exists. Each scorer
// returns White's view: negative when a white piece is caught.
#include "ostrel.h"

// A rook boxed in by its own uncastled king.
static const int trappedRookPenalty = 50;
const U64 bbWKTrapKs = 0x60ULL;                // f1, g1
const U64 bbWRTrapKs = 0x80C0ULL;              // g1, h1, h2
const U64 bbWKTrapQs = 0x6ULL;                 // b1, c1
const U64 bbWRTrapQs = 0x103ULL;               // a1, b1, a2
const U64 bbBKTrapKs = 0x6000000000000000ULL;  // f8, g8
const U64 bbBRTrapKs = 0xC080000000000000ULL;  // h7, g8, h8
const U64 bbBKTrapQs = 0x0600000000000000ULL;  // b8, c8
const U64 bbBRTrapQs = 0x0301000000000000ULL;  // a7, a8, b8

// A bishop that took a rim pawn and is walled in by the pawn beside it: deep
// in the corner it is usually lost, one rank further out only hampered.
static const int trappedBishopPenalty = 150;
static const int hamperedBishopPenalty = 50;
const U64 bbWBTrap = 0x4281810000000000ULL;  // a6, h6, a7, h7, b8, g8
const U64 bbBBTrap = 0x0000000000818142ULL;  // b1, g1, a2, h2, a3, h3

// A knight on the rim whose way back the enemy pawns cover.
static const int trappedKnightPenalty = 150;
static const int caughtKnightPenalty = 75;
const U64 bbWNTrap = 0x0081810000000000ULL;  // a6, h6, a7, h7
const U64 bbBNTrap = 0x0000000000818100ULL;  // a2, h2, a3, h3

// The patterns are written for White; Black's are the same squares mirrored
// top to bottom, which relativeSq gives.
static inline int Holds(const sPosition* p, int side, int sq, int pc) {
  return p->pc[relativeSq[side][sq]] == pc;
}

// A king that may still castle on that wing has not walked there: it stands
// where a Chess960 start put it (a standard king with rights is on e1), and
// castling frees the rook.
static int RookTrapPenalty(const sPosition* p, int side, U64 bbKingKs, U64 bbRookKs, U64 bbKingQs,
                           U64 bbRookQs) {
  U64 bbKing = PcBb(p, side, K);
  U64 bbRooks = PcBb(p, side, R);
  int canCastleKs = p->castleFlags & castlings[side][0].right;
  int canCastleQs = p->castleFlags & castlings[side][1].right;
  int penalty = 0;
  if ((bbKing & bbKingKs) && (bbRooks & bbRookKs) && !canCastleKs) penalty += trappedRookPenalty;
  if ((bbKing & bbKingQs) && (bbRooks & bbRookQs) && !canCastleQs) penalty += trappedRookPenalty;
  return penalty;
}

static int BishopTrapPenalty(const sPosition* p, int side) {
  const int bishop = Pc(side, B);
  const int enemyPawn = Pc(Opp(side), P);
  int penalty = 0;
  if (Holds(p, side, A7, bishop) && Holds(p, side, B6, enemyPawn)) penalty += trappedBishopPenalty;
  if (Holds(p, side, B8, bishop) && Holds(p, side, C7, enemyPawn)) penalty += trappedBishopPenalty;
  if (Holds(p, side, H7, bishop) && Holds(p, side, G6, enemyPawn)) penalty += trappedBishopPenalty;
  if (Holds(p, side, G8, bishop) && Holds(p, side, F7, enemyPawn)) penalty += trappedBishopPenalty;
  if (Holds(p, side, A6, bishop) && Holds(p, side, B5, enemyPawn)) penalty += hamperedBishopPenalty;
  if (Holds(p, side, H6, bishop) && Holds(p, side, G5, enemyPawn)) penalty += hamperedBishopPenalty;
  return penalty;
}

// A knight on a7 gets out only by b5, c6 or c8: an enemy pawn on a6 covers
// b5, and one on b7 covers c6 as well, which leaves it nearly lost.
static int KnightTrapPenalty(const sPosition* p, int side) {
  const int knight = Pc(side, N);
  const int enemyPawn = Pc(Opp(side), P);
  int penalty = 0;
  if (Holds(p, side, A7, knight) && Holds(p, side, A6, enemyPawn))
    penalty += Holds(p, side, B7, enemyPawn) ? trappedKnightPenalty : caughtKnightPenalty;
  if (Holds(p, side, H7, knight) && Holds(p, side, H6, enemyPawn))
    penalty += Holds(p, side, G7, enemyPawn) ? trappedKnightPenalty : caughtKnightPenalty;
  if (Holds(p, side, H6, knight) && Holds(p, side, H5, enemyPawn) && Holds(p, side, G6, enemyPawn))
    penalty += caughtKnightPenalty;
  if (Holds(p, side, A6, knight) && Holds(p, side, A5, enemyPawn) && Holds(p, side, B6, enemyPawn))
    penalty += caughtKnightPenalty;
  return penalty;
}

int sEvaluator::EvalTrappedRook(sPosition* p) {
  return RookTrapPenalty(p, BLACK, bbBKTrapKs, bbBRTrapKs, bbBKTrapQs, bbBRTrapQs) -
         RookTrapPenalty(p, WHITE, bbWKTrapKs, bbWRTrapKs, bbWKTrapQs, bbWRTrapQs);
}

int sEvaluator::EvalTrappedBishop(sPosition* p) {
  int score = 0;
  if (PcBb(p, WHITE, B) & bbWBTrap) score -= BishopTrapPenalty(p, WHITE);
  if (PcBb(p, BLACK, B) & bbBBTrap) score += BishopTrapPenalty(p, BLACK);
  return score;
}

int sEvaluator::EvalTrappedKnight(sPosition* p) {
  int score = 0;
  if (PcBb(p, WHITE, N) & bbWNTrap) score -= KnightTrapPenalty(p, WHITE);
  if (PcBb(p, BLACK, N) & bbBNTrap) score += KnightTrapPenalty(p, BLACK);
  return score;
}
