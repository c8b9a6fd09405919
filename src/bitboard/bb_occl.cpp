// Occluded fills: from the start squares through the passable squares
// (bbBlock, for a slider the empty ones), stopping before the first square
// that is not passable. The start squares stay in the result.
#include "ostrel.h"

// Computes slider reach for whole sets of pieces at once, without tables. Each directional fill
// moves by 1, 2 and 4 steps, narrowing its own copy of bbBlock in between, and the three functions
// at the end join the directions. The result leaves out the blocking square itself, so captures
// are not in it.
static const U64 notA = 0xfefefefefefefefeULL;
static const U64 notH = 0x7f7f7f7f7f7f7f7fULL;

U64 FillOcclNorth(U64 bbStart, U64 bbBlock) {
  bbStart |= bbBlock & (bbStart << 8);
  // Now a square stays only if the one before it is passable too, so the double step cannot jump a
  // blocker. From a1 with a4 blocked: a2 is added, then a3, and the last step adds nothing because
  // a5 to a7 have a4 within their four-square run.
  bbBlock &= (bbBlock << 8);
  bbStart |= bbBlock & (bbStart << 16);
  bbBlock &= (bbBlock << 16);
  bbStart |= bbBlock & (bbStart << 32);
  return bbStart;
}

U64 FillOcclSouth(U64 bbStart, U64 bbBlock) {
  bbStart |= bbBlock & (bbStart >> 8);
  bbBlock &= (bbBlock >> 8);
  bbStart |= bbBlock & (bbStart >> 16);
  bbBlock &= (bbBlock >> 16);
  bbStart |= bbBlock & (bbStart >> 32);
  return bbStart;
}

U64 FillOcclEast(U64 bbStart, U64 bbBlock) {
  // Masking once is enough, as later sets are only narrowed: h1 shifted by 1 lands on a2, which is
  // gone, and by 2 on b2, which drops out because a2 is missing.
  bbBlock &= notA;
  bbStart |= bbBlock & (bbStart << 1);
  bbBlock &= (bbBlock << 1);
  bbStart |= bbBlock & (bbStart << 2);
  bbBlock &= (bbBlock << 2);
  bbStart |= bbBlock & (bbStart << 4);
  return bbStart;
}

U64 FillOcclWest(U64 bbStart, U64 bbBlock) {
  bbBlock &= notH;
  bbStart |= bbBlock & (bbStart >> 1);
  bbBlock &= (bbBlock >> 1);
  bbStart |= bbBlock & (bbStart >> 2);
  bbBlock &= (bbBlock >> 2);
  bbStart |= bbBlock & (bbStart >> 4);
  return bbStart;
}

U64 FillOcclNE(U64 bbStart, U64 bbBlock) {
  bbBlock &= notA;
  bbStart |= bbBlock & (bbStart << 9);
  bbBlock &= (bbBlock << 9);
  bbStart |= bbBlock & (bbStart << 18);
  bbBlock &= (bbBlock << 18);
  bbStart |= bbBlock & (bbStart << 36);
  return bbStart;
}

U64 FillOcclNW(U64 bbStart, U64 bbBlock) {
  bbBlock &= notH;
  bbStart |= bbBlock & (bbStart << 7);
  bbBlock &= (bbBlock << 7);
  bbStart |= bbBlock & (bbStart << 14);
  bbBlock &= (bbBlock << 14);
  bbStart |= bbBlock & (bbStart << 28);
  return bbStart;
}

U64 FillOcclSE(U64 bbStart, U64 bbBlock) {
  bbBlock &= notA;
  bbStart |= bbBlock & (bbStart >> 7);
  bbBlock &= (bbBlock >> 7);
  bbStart |= bbBlock & (bbStart >> 14);
  bbBlock &= (bbBlock >> 14);
  bbStart |= bbBlock & (bbStart >> 28);
  return bbStart;
}

U64 FillOcclSW(U64 bbStart, U64 bbBlock) {
  bbBlock &= notH;
  bbStart |= bbBlock & (bbStart >> 9);
  bbBlock &= (bbBlock >> 9);
  bbStart |= bbBlock & (bbStart >> 18);
  bbBlock &= (bbBlock >> 18);
  bbStart |= bbBlock & (bbStart >> 36);
  return bbStart;
}

// The start squares remain set, and one slider's reach cannot be told from another's when several
// are passed.
U64 RookAttacks(U64 bbStart, U64 bbBlock) {
  return FillOcclNorth(bbStart, bbBlock) | FillOcclSouth(bbStart, bbBlock) | FillOcclEast(bbStart, bbBlock) |
         FillOcclWest(bbStart, bbBlock);
}

U64 BishAttacks(U64 bbStart, U64 bbBlock) {
  return FillOcclNE(bbStart, bbBlock) | FillOcclNW(bbStart, bbBlock) | FillOcclSE(bbStart, bbBlock) |
         FillOcclSW(bbStart, bbBlock);
}

U64 QueenAttacks(U64 bbStart, U64 bbBlock) {
  return BishAttacks(bbStart, bbBlock) | RookAttacks(bbStart, bbBlock);
}
