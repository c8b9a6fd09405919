// Slider reach: the table lookups against a plain walk along each ray, for
// every square of a table of occupancies.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bb_test_helpers.h"

namespace {

// Squares seen from sq stepping (df, dr) until the edge or the first piece.
U64 Walk(U64 occ, int sq, int df, int dr) {
  U64 bb = 0;
  for (int f = File(sq) + df, r = Rank(sq) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
    bb |= SqBb(8 * r + f);
    if (occ & SqBb(8 * r + f)) break;
  }
  return bb;
}

U64 WalkRook(U64 occ, int sq) {
  return Walk(occ, sq, 1, 0) | Walk(occ, sq, -1, 0) | Walk(occ, sq, 0, 1) | Walk(occ, sq, 0, -1);
}

U64 WalkBishop(U64 occ, int sq) {
  return Walk(occ, sq, 1, 1) | Walk(occ, sq, -1, -1) | Walk(occ, sq, 1, -1) | Walk(occ, sq, -1, 1);
}

// Boards that stress the lines' ends and inner squares, then a few random
// ones of every density.
std::vector<U64> Occupancies() {
  std::vector<U64> boards = {
      0,
      ~0ULL,
      0xffff00000000ffffULL,                   // the initial position
      Bb("a1 h1 a8 h8"),                       // corners only: never a blocker inside
      Bb("b2 c3 d4 e5 f6 g7 b7 c6 e4 f3 g2"),  // both long diagonals' inner squares
      Bb("d1 d8 a4 h4 d2 d7 b4 g4"),           // d4's lines, ends and next-to-ends
      Bb("d4 d6 f4 a8"),
      0x007e7e7e7e7e7e00ULL,  // the inner board
  };
  std::mt19937_64 rng(7);
  for (int i = 0; i < 24; i++)
    boards.push_back(i % 3 == 0 ? rng() & rng() : i % 3 == 1 ? rng() : rng() | rng());
  return boards;
}

TEST(BbReach, LookupsEqualRayWalksOnEverySquare) {
  for (U64 occ : Occupancies()) {
    for (int sq = 0; sq < 64; sq++) {
      // The piece's own square may or may not be in the occupancy.
      for (U64 o : {occ | SqBb(sq), occ & ~SqBb(sq)}) {
        ASSERT_EQ(RookReach(o, sq), WalkRook(o, sq)) << std::hex << o << " sq " << std::dec << sq;
        ASSERT_EQ(BishReach(o, sq), WalkBishop(o, sq)) << std::hex << o << " sq " << std::dec << sq;
        ASSERT_EQ(QueenReach(o, sq), WalkRook(o, sq) | WalkBishop(o, sq)) << std::hex << o << " sq " << sq;
      }
    }
  }
}

// The edge cases by name: an empty line gives the whole cross, the first
// blocker is included whatever its colour, nothing behind it is.
TEST(BbReach, NamedCases) {
  EXPECT_EQ(PopCnt(RookReach(Bb("d4 a1 h8"), D4)), 14);
  EXPECT_EQ(BishReach(Bb("a1"), H1), Bb("g2 f3 e4 d5 c6 b7 a8"));
  EXPECT_EQ(QueenReach(Bb("b1 b2 a2"), A1), Bb("b1 b2 a2"));
  EXPECT_EQ(RookReach(Bb("d4 d6 f4 a8"), D4), Bb("d1 d2 d3 a4 b4 c4 e4 f4 d5 d6"));
}

}  // namespace
