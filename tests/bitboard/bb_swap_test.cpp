// Static exchange evaluation on small fixtures: pawns count 0, the king
// never walks into a recapture, sliders behind the square join in.
#include <gtest/gtest.h>

#include "bb_test_helpers.h"
#include "fixtures.h"

namespace {

struct SwapCase {
  const char* what;
  const char* fen;
  const char* move;
  int expected;
};

TEST(BbSwap, ExchangeValues) {
  const SwapCase cases[] = {
      {"QxR undefended", "4k3/8/8/3r4/8/8/3Q4/4K3 w - -", "d2d5", 500},
      {"QxR defended by a pawn", "4k3/2p5/3r4/8/8/8/3Q4/4K3 w - -", "d2d6", -475},
      {"PxN defended by a pawn", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - -", "e4d5", 325},
      {"RxP defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3RK3 w - -", "d1d5", -500},
      {"QxQ, rook defends, rook behind", "3rk3/8/8/3q4/8/8/3Q4/3RK3 w - -", "d2d5", 500},
      {"RxP, rook defends, rook behind the first", "3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", 0},
      {"RxP, rook defends, nothing behind", "3rk3/8/8/3p4/8/8/3R4/4K3 w - -", "d2d5", -500},
      {"queen behind a bishop joins", "3r3k/3r4/8/3r4/8/1BN5/Q7/7K w - -", "c3d5", 500},
      {"no queen behind the bishop", "3r3k/3r4/8/3r4/8/1BN5/8/7K w - -", "c3d5", 340},
      {"KxR defended", "4k3/8/8/5b2/8/3r4/3K4/8 w - -", "d2d3", -32765},
      {"KxR undefended", "4k3/8/8/8/8/3r4/3K4/8 w - -", "d2d3", 500},
      {"the king recaptures when safe", "7k/1b6/8/3n4/4K3/2N5/8/8 w - -", "c3d5", 325},
      {"the king does not recapture into an attack", "3r3k/1b6/8/3n4/4K3/2N5/8/8 w - -", "c3d5", 0},
      {"to an unattacked empty square", "4k3/8/8/4p3/8/8/4N3/4K3 w - -", "e2c3", 0},
      {"knight to a square a pawn guards", "4k3/8/8/4p3/8/8/4N3/4K3 w - -", "e2d4", -325},
      {"black to move, BxN defended by a pawn", "4k3/8/8/2b5/8/4N3/5P2/4K3 b - -", "c5e3", -10},
      {"black to move, pawn x-ray opens the bishop", "7k/8/8/2b5/3p4/4P3/8/4K3 b - -", "d4e3", 0},
  };
  for (const SwapCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(Swap(&p, Sq(c.move), Sq(c.move + 2)), c.expected) << c.what;
    // The threshold form answers at the value itself and just above it.
    EXPECT_TRUE(SwapAtLeast(&p, Sq(c.move), Sq(c.move + 2), c.expected)) << c.what;
    EXPECT_FALSE(SwapAtLeast(&p, Sq(c.move), Sq(c.move + 2), c.expected + 1)) << c.what;
  }
}

// The threshold form against the full list for every move of the suite,
// at the thresholds the engine asks and at the values the lists can take.
TEST(BbSwap, ThresholdFormAgreesOverTheSuite) {
  const int thresholds[] = {-32765, -976, -975, -500, -101, -100, -31, -30, -29, -1, 0, 1, 10, 325, 500, 976};
  for (const PerftCase& c : LoadPerftSuite()) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    for (int move : AllMoves(&p)) {
      int value = Swap(&p, Fsq(move), Tsq(move));
      for (int t : thresholds)
        ASSERT_EQ(SwapAtLeast(&p, Fsq(move), Tsq(move), t), value >= t)
            << c.fen << " " << MoveName(move) << " value " << value << " threshold " << t;
    }
  }
}

}  // namespace
