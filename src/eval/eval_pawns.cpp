// Pawn structure: doubled, passed, isolated and backward pawns, cached per
// pawn structure, and the pawn attack maps the piece terms read.
#include "ostrel.h"

// The pawn hash slot of a structure: the low bits of the key pick one slot
// of a direct-mapped cache. The slot keeps the whole key and the pawn terms
// read only the pawns, so a hit gives exactly what the pawn loop would: the
// size changes the speed, never a score or a node count.
static inline sPawnHashEntry* PawnSlot(sPawnHashEntry* table, U64 pawnKey) {
  return &table[pawnKey % PAWN_TT_SIZE];
}

// Adds the pawn structure, White's view, to mgScore and egScore.
void sEvaluator::EvalPawns(sPosition* p) {
  sPawnHashEntry* slot = PawnSlot(PawnTT, p->pawnKey);

  if (slot->pawnKey == p->pawnKey) {
    mgScore += slot->mgPawns;
    egScore += slot->egPawns;
    if (trace) {
      // The cached entry holds only the difference; explain it per side.
      pawnScoreMg[WHITE] = pawnScoreMg[BLACK] = 0;
      pawnScoreEg[WHITE] = pawnScoreEg[BLACK] = 0;
      PawnScore(p, WHITE);
      PawnScore(p, BLACK);
      trace->pawnHashHit = 1;
    }
  } else {
    PawnScore(p, WHITE);
    PawnScore(p, BLACK);
    int mg = pawnScoreMg[WHITE] - pawnScoreMg[BLACK];
    int eg = pawnScoreEg[WHITE] - pawnScoreEg[BLACK];
    mgScore += mg;
    egScore += eg;
    // No replacement test: the newest structure always takes the slot.
    slot->pawnKey = p->pawnKey;
    slot->mgPawns = mg;
    slot->egPawns = eg;
  }

  if (trace) {
    for (int c = WHITE; c <= BLACK; c++) {
      trace->pawnsMg[c] = pawnScoreMg[c];
      trace->pawnsEg[c] = pawnScoreEg[c];
    }
  }
}

// Adds one side's pawn terms to pawnScoreMg[side] and pawnScoreEg[side].
void sEvaluator::PawnScore(sPosition* p, int side) {
  U64 bbOwn = PcBb(p, side, P);
  U64 bbEnemy = PcBb(p, Opp(side), P);
  U64 bbPieces = bbOwn;

  while (bbPieces) {
    int sq = BitScan(bbPieces);
    bbPieces &= bbPieces - 1;
    U64 bbFront = GetFrontSpan(SqBb(sq), side);
    int isOpen = (bbFront & bbEnemy) == 0;

    // A pawn with a friend ahead on its file is doubled, and the rear one
    // of the pair can never become a passer of its own.
    if (bbFront & bbOwn) {
      pawnScoreMg[side] += Data.doubledPawnMg;
      pawnScoreEg[side] += Data.doubledPawnEg;
    } else if ((bbPassedMask[side][sq] & bbEnemy) == 0) {
      pawnScoreMg[side] += Data.passersMg[side][sq];
      pawnScoreEg[side] += Data.passersEg[side][sq];
    }

    // No friend beside it or ahead on a neighbouring file: nothing can
    // ever defend this pawn by advancing.
    if ((bbPawnSupport[side][sq] & bbOwn) == 0) {
      if (bbAdjacentMask[File(sq)] & bbOwn) {
        // The neighbours exist but all lag behind: a backward pawn.
        pawnScoreMg[side] += Data.backwardMg[side][sq];
        if (isOpen) pawnScoreMg[side] += Data.pawnBackwardOnOpen;
        pawnScoreEg[side] += Data.backwardEg[side][sq];
      } else {
        pawnScoreMg[side] += Data.isolatedMg[side][sq];
        if (isOpen) pawnScoreMg[side] += Data.pawnIsolatedOnOpen;
        pawnScoreEg[side] += Data.isolatedEg[side][sq];
      }
    }
  }
}

// The squares each side's pawns attack now, and those they could attack
// after advancing (a square outside the enemy's second set is a safe post).
void sEvaluator::InitPawnData(sPosition* p) {
  bbPawnControl[WHITE] = GetWPControl(PcBb(p, WHITE, P));
  bbPawnControl[BLACK] = GetBPControl(PcBb(p, BLACK, P));
  bbPawnCanControl[WHITE] = FillNorth(bbPawnControl[WHITE]);
  bbPawnCanControl[BLACK] = FillSouth(bbPawnControl[BLACK]);
}
