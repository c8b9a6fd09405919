// Slider reach cache: one rook slot and one bishop slot per square, keyed by
// the occupancy of the piece's lines. Between neighbouring nodes most lines
// stay the same, so a repeated question costs one mask and one compare.
//
// A slot never filled holds a zero reach; a real reach is never empty (every
// square sees at least one square along each line pair), so a zero value
// marks the slot as empty.
#include "ostrel.h"

U64 sGenCache::GetRookMob(U64 bbOccupied, int sq) {
  U64 bbRelevantOcc = bbOccupied & bbRAttacksOnEmpty[sq];
  if (bbRelevantOcc == bbROcc[sq] && bbRMob[sq]) return bbRMob[sq];
  U64 bbControl = LineReach(VER, bbOccupied, sq) | LineReach(HOR, bbOccupied, sq);
  bbROcc[sq] = bbRelevantOcc;
  bbRMob[sq] = bbControl;
  return bbControl;
}

U64 sGenCache::GetBishMob(U64 bbOccupied, int sq) {
  U64 bbRelevantOcc = bbOccupied & bbBAttacksOnEmpty[sq];
  if (bbRelevantOcc == bbBOcc[sq] && bbBMob[sq]) return bbBMob[sq];
  U64 bbControl = LineReach(DIAG_HA, bbOccupied, sq) | LineReach(DIAG_AH, bbOccupied, sq);
  bbBOcc[sq] = bbRelevantOcc;
  bbBMob[sq] = bbControl;
  return bbControl;
}

// Shares the rook and bishop slots: the diagonals first, then the lines.
U64 sGenCache::GetQueenMob(U64 bbOccupied, int sq) {
  U64 bbDiag = GetBishMob(bbOccupied, sq);
  return bbDiag | GetRookMob(bbOccupied, sq);
}
