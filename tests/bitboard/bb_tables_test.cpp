// The start-up tables: slider line tables against a plain ray walk, and the
// step tables and masks at their telling squares.
#include <gtest/gtest.h>

#include <random>

#include "bb_test_helpers.h"

namespace {

// Ray walk on the real board: every square up to and including the first
// occupied one.
U64 WalkRays(U64 occ, int sq, const int (*steps)[2], int n) {
  // The walk starts one step away from sq, so the piece's own square is never tested against occ
  // nor put in the result.
  U64 reach = 0;
  for (int k = 0; k < n; k++) {
    // File and rank are stepped and bounded separately, so a ray leaving the h-file ends there
    // instead of wrapping to the a-file of another rank.
    int f = File(sq) + steps[k][0], r = Rank(sq) + steps[k][1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      // Added before the blocker test, so the first occupied square counts as reached.
      reach |= SqBb(8 * r + f);
      if (occ & SqBb(8 * r + f)) break;
      f += steps[k][0];
      r += steps[k][1];
    }
  }
  return reach;
}

const int rookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int bishSteps[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

TEST(BbTables, SliderReachMatchesRayWalk) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 400; i++) {
    // Sparse and dense occupancies alike.
    U64 occ = (i & 1) ? rng() : rng() & rng() & rng();
    for (int sq = 0; sq < 64; sq++) {
      // WalkRays ignores sq itself, so one expected value serves both occupancies; a lookup whose
      // index let the piece's own bit change the answer would fail one of the two.
      U64 withPiece = occ | SqBb(sq), without = occ & ~SqBb(sq);
      ASSERT_EQ(RookReach(withPiece, sq), WalkRays(occ, sq, rookSteps, 4)) << sq << " " << std::hex << occ;
      ASSERT_EQ(RookReach(without, sq), WalkRays(occ, sq, rookSteps, 4)) << sq << " " << std::hex << occ;
      ASSERT_EQ(BishReach(withPiece, sq), WalkRays(occ, sq, bishSteps, 4)) << sq << " " << std::hex << occ;
      ASSERT_EQ(BishReach(without, sq), WalkRays(occ, sq, bishSteps, 4)) << sq << " " << std::hex << occ;
    }
  }
}

TEST(BbTables, SliderSpotValues) {
  EXPECT_EQ(PopCnt(RookReach(0, A1)), 14);
  // From d4 the four diagonals hold 4 + 3 + 3 + 3 squares.
  EXPECT_EQ(PopCnt(BishReach(0, D4)), 13);
  EXPECT_EQ(BishReach(0, A1), 0x8040201008040200ULL);
  U64 occ = Bb("d4 d6 f4");
  EXPECT_EQ(RookReach(occ, D4), Bb("d1 d2 d3 a4 b4 c4 e4 f4 d5 d6"));
  // Shifting by 25 drops a4, and the mask keeps b4 to g4. Here d4 gives bit 2 and f4 bit 4, so the
  // index is 4 + 16 = 20.
  int horIndex = (int)((occ >> (8 * Rank(D4) + 1)) & 63);
  // The file is moved to the a-file, then the multiplication gathers ranks 2 to 7 into the top six
  // bits. d4 (bit 24) lands on bit 60 and d6 (bit 40) on bit 62; after the shift by 58 these are
  // bits 2 and 4, again 20.
  int verIndex = (int)((((occ >> File(D4)) & 0x0101010101010101ULL) * 0x0204081020408000ULL) >> 58);
  EXPECT_EQ(horIndex, 20);
  EXPECT_EQ(verIndex, 20);
  // Line masks include the square itself, unlike the reach. On a corner's short diagonal, as for
  // h1 below, it is the only square left.
  EXPECT_EQ(bbLineMask[DIAG_HA][D4], 0x0001020408102040ULL);
  EXPECT_EQ(bbLineMask[DIAG_AH][D4], 0x8040201008040201ULL);
  EXPECT_EQ(bbLineMask[HOR][D4], 0x00000000ff000000ULL);
  EXPECT_EQ(bbLineMask[VER][D4], 0x0808080808080808ULL);
  EXPECT_EQ(bbLineMask[DIAG_AH][H1], Bb("h1"));
  EXPECT_EQ(bbLineMask[DIAG_HA][A1], Bb("a1"));
  EXPECT_EQ(bbLineMask[DIAG_HA][H8], Bb("h8"));
}

TEST(BbTables, StepTables) {
  int knightTotal = 0, kingTotal = 0;
  for (int sq = 0; sq < 64; sq++) {
    knightTotal += PopCnt(bbKnightAttacks[sq]);
    kingTotal += PopCnt(bbKingAttacks[sq]);
    EXPECT_EQ(bbKingAttacks[sq] & SqBb(sq), 0u) << sq;
  }
  // Knight: 4*2 + 8*3 + 20*4 + 16*6 + 16*8 = 336. King: 4 corners*3 + 24 edge squares*5 + 36 inner
  // squares*8 = 420.
  EXPECT_EQ(knightTotal, 336);
  EXPECT_EQ(kingTotal, 420);
  EXPECT_EQ(bbKnightAttacks[A1], Bb("b3 c2"));
  EXPECT_EQ(bbKnightAttacks[E4], Bb("d2 f2 c3 g3 c5 g5 d6 f6"));
  EXPECT_EQ(bbKnightAttacks[H8], Bb("g6 f7"));
  EXPECT_EQ(bbKingAttacks[A1], Bb("a2 b1 b2"));
  EXPECT_EQ(bbPawnAttacks[WHITE][E4], Bb("d5 f5"));
  EXPECT_EQ(bbPawnAttacks[BLACK][E4], Bb("d3 f3"));
  EXPECT_EQ(bbPawnAttacks[WHITE][A2], Bb("b3"));
  EXPECT_EQ(bbPawnAttacks[BLACK][H7], Bb("g6"));
  EXPECT_EQ(bbPawnAttacks[WHITE][A8], 0u);
  EXPECT_EQ(bbPawnAttacks[BLACK][H1], 0u);
}

TEST(BbTables, PawnMasks) {
  // Own and neighbouring files, strictly ahead of the pawn: 0x38 is files d to f, filled on ranks
  // 5 to 8.
  EXPECT_EQ(bbPassedMask[WHITE][E4], 0x3838383800000000ULL);
  EXPECT_EQ(bbPassedMask[BLACK][E4], 0x0000000000383838ULL);
  EXPECT_EQ(bbPassedMask[WHITE][A2], 0x0303030303030000ULL);
  EXPECT_EQ(bbPassedMask[BLACK][H7], 0x0000c0c0c0c0c0c0ULL);
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(bbPassedMask[WHITE][56 + f], 0u);
    EXPECT_EQ(bbPassedMask[BLACK][f], 0u);
  }
  EXPECT_EQ(bbAdjacentMask[FILE_A], 0x0202020202020202ULL);
  EXPECT_EQ(bbAdjacentMask[FILE_H], 0x4040404040404040ULL);
  EXPECT_EQ(bbAdjacentMask[FILE_E], 0x2828282828282828ULL);
  // The neighbouring files only, from the pawn's own rank onward to the last rank, so d4 and f4
  // are in the mask.
  EXPECT_EQ(bbPawnSupport[WHITE][E4], 0x2828282828000000ULL);
  EXPECT_EQ(bbPawnSupport[BLACK][E4], 0x0000000028282828ULL);
  EXPECT_EQ(bbPawnSupport[WHITE][A7], Bb("b7 b8"));
}

TEST(BbTables, EmptyBoardReachAndKingZoneFlags) {
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(bbRAttacksOnEmpty[sq], RookReach(0, sq));
    EXPECT_EQ(bbBAttacksOnEmpty[sq], BishReach(0, sq));
    for (int k = 0; k < 64; k++) {
      // Reduced to 0 or 1, because the tables are compared with exactly those values. The king's
      // own square is not in its attack set, so only its neighbours count.
      U64 r = (bbRAttacksOnEmpty[sq] & bbKingAttacks[k]) != 0;
      U64 b = (bbBAttacksOnEmpty[sq] & bbKingAttacks[k]) != 0;
      ASSERT_EQ(bbRCanAttack[sq][k], r);
      ASSERT_EQ(bbBCanAttack[sq][k], b);
      ASSERT_EQ(bbQCanAttack[sq][k], r | b);
    }
  }
  EXPECT_EQ(bbRCanAttack[A1][H8], 0u);
  // The rook reaches g1 and h1, both next to a king on h2.
  EXPECT_EQ(bbRCanAttack[A1][H2], 1u);
  EXPECT_EQ(bbBCanAttack[A1][H8], 1u);
  EXPECT_EQ(bbBCanAttack[C1][H8], 0u);
  EXPECT_EQ(bbQCanAttack[C1][H8], 0u);
  EXPECT_EQ(bbQCanAttack[A1][H8], 1u);
  // Only the rook half reaches here: c8, up the c-file, is next to d8.
  EXPECT_EQ(bbQCanAttack[C1][D8], 1u);
}

}  // namespace
