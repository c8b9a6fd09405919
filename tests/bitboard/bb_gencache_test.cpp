// The slider reach cache: hits, misses and agreement with the line tables.
#include <gtest/gtest.h>

#include <random>

#include "bb_test_helpers.h"

namespace {

const U64 POISON = 0x5a5a5a5a5a5a5a5aULL;  // no real reach looks like this

TEST(BbGenCache, FreshCacheAnswersAnEmptyLineRight) {
  sGenCache cache = {};
  // Nothing on d4's lines: the relevant occupancy is 0, like a slot never
  // filled, yet the first answer must be computed, not the empty slot.
  U64 occ = Bb("d4 a1 h8");
  EXPECT_EQ(PopCnt(cache.GetRookMob(occ, D4)), 14);
  EXPECT_EQ(PopCnt(cache.GetRookMob(occ, D4)), 14);
  sGenCache fresh = {};
  EXPECT_EQ(fresh.GetBishMob(Bb("a1"), H1), Bb("g2 f3 e4 d5 c6 b7 a8"));
  sGenCache fresh2 = {};
  EXPECT_EQ(fresh2.GetQueenMob(Bb("b1 b2 a2"), A1), Bb("b1 b2 a2"));
}

TEST(BbGenCache, HitsOffTheLinesMissesOnThem) {
  sGenCache cache = {};
  U64 occ = Bb("d4 d6 f4 a8");
  U64 reach = cache.GetRookMob(occ, D4);
  EXPECT_EQ(reach, RookReach(occ, D4));
  // Mark the slot: a hit returns the mark, a miss recomputes.
  cache.bbRMob[D4] = POISON;
  EXPECT_EQ(cache.GetRookMob(occ | Bb("e5 c2 h7"), D4), POISON);
  EXPECT_EQ(cache.GetRookMob(occ & ~Bb("a8"), D4), POISON);
  // A change on a line square misses, the end squares of the lines included.
  const char* lineChanges[] = {"d8", "d1", "a4", "h4", "d7", "e4"};
  for (const char* s : lineChanges) {
    cache.bbRMob[D4] = POISON;
    U64 changed = occ ^ Bb(s);
    EXPECT_EQ(cache.GetRookMob(changed, D4), RookReach(changed, D4)) << s;
    EXPECT_EQ(cache.bbROcc[D4], changed & bbRAttacksOnEmpty[D4]) << s;
  }

  U64 bishReach = cache.GetBishMob(occ, D4);
  EXPECT_EQ(bishReach, BishReach(occ, D4));
  cache.bbBMob[D4] = POISON;
  EXPECT_EQ(cache.GetBishMob(occ | Bb("d5 d3"), D4), POISON);
  EXPECT_EQ(cache.GetBishMob(occ | Bb("h8"), D4), BishReach(occ | Bb("h8"), D4));
}

TEST(BbGenCache, QueenSharesTheRookAndBishopSlots) {
  sGenCache cache = {};
  U64 occ = Bb("c3 e6 g4 b4");
  cache.GetQueenMob(occ, E4);
  cache.bbRMob[E4] = POISON;
  EXPECT_EQ(cache.GetRookMob(occ, E4), POISON);
  cache.bbRMob[E4] = RookReach(occ, E4);
  cache.bbBMob[E4] = POISON;
  EXPECT_EQ(cache.GetBishMob(occ, E4), POISON);
  EXPECT_EQ(cache.GetQueenMob(occ, E4), POISON | RookReach(occ, E4));
}

// Whatever the order of questions and whatever the cache held before, every
// answer equals the line tables' reach; the key is the occupancy, so a
// square whose piece has gone is answered right too.
TEST(BbGenCache, AgreesWithLineTablesInAnyOrder) {
  sGenCache cache = {};
  std::mt19937_64 rng(7);
  U64 boards[8];
  for (U64& b : boards) b = rng() & rng();
  for (int i = 0; i < 20000; i++) {
    U64 occ = boards[rng() % 8];
    int sq = (int)(rng() % 64);
    U64 rook = RookReach(occ, sq), bish = BishReach(occ, sq);
    switch (rng() % 3) {
      case 0:
        ASSERT_EQ(cache.GetRookMob(occ, sq), rook);
        break;
      case 1:
        ASSERT_EQ(cache.GetBishMob(occ, sq), bish);
        break;
      default:
        ASSERT_EQ(cache.GetQueenMob(occ, sq), rook | bish);
        break;
    }
  }
}

}  // namespace
