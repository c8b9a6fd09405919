// Trapped rooks, bishops and knights, and that each pattern scores the same
// for Black when the board is mirrored and the colours swapped.
#include <gtest/gtest.h>

#include "board/chess960_fixture.h"
#include "fixtures.h"
#include "ostrel.h"

namespace {

struct TrapCase {
  const char* what;
  const char* fen;
  // Penalties for White's own trapped pieces are negative and those for Black's are positive: a
  // black rook shut in on h8 by its king on g8 gives +50.
  int rook, bishop, knight;  // White's view
};

// Values add up per trapped piece: bishops on a7 behind b6 and on b8 behind c7 cost 150 each, so
// -300. For a knight on a7 the a6 pawn alone costs 75 and b7 raises that to 150, yet b7 without a6
// costs nothing. No row has castling rights, so none can excuse a rook.
const TrapCase cases[] = {
    {"king g1, rook h1", "4k3/8/8/8/8/8/8/6KR w - -", -50, 0, 0},
    {"king e1, rook h1", "4k3/8/8/8/8/8/8/4K2R w - -", 0, 0, 0},
    {"king g1, rook f1", "4k3/8/8/8/8/8/8/5RK1 w - -", 0, 0, 0},
    {"king c1, rook a1", "4k3/8/8/8/8/8/8/R1K5 w - -", -50, 0, 0},
    {"king f1, rooks a1 and h1", "4k3/8/8/8/8/8/8/R4K1R w - -", -50, 0, 0},
    {"king g8, rook h8", "6kr/8/8/8/8/8/8/4K3 w - -", 50, 0, 0},
    {"bishops a7 and b8 behind b6 and c7", "1B2k3/B1p5/1p6/8/8/8/8/4K3 w - -", 0, -300, 0},
    {"black bishop a2 behind b3", "4k3/8/8/8/8/1P6/b7/4K3 w - -", 0, 150, 0},
    {"bishop a6 behind b5", "4k3/8/B7/1p6/8/8/8/4K3 w - -", 0, -50, 0},
    {"bishop a7 behind its own pawn", "4k3/B7/1P6/8/8/8/8/4K3 w - -", 0, 0, 0},
    {"knight a7, pawns a6 and b7", "4k3/Np6/p7/8/8/8/8/4K3 w - -", 0, 0, -150},
    {"knight a7, pawn a6", "4k3/N7/p7/8/8/8/8/4K3 w - -", 0, 0, -75},
    {"knight a7, pawn b7", "4k3/Np6/8/8/8/8/8/4K3 w - -", 0, 0, 0},
    {"knight h7, pawns h6 and g7", "4k3/6pN/7p/8/8/8/8/4K3 w - -", 0, 0, -150},
    {"knight h7, pawns g6 and g7", "4k3/6pN/6p1/8/8/8/8/4K3 w - -", 0, 0, 0},
    {"knight h6, pawns h5 and g6", "4k3/8/6pN/7p/8/8/8/4K3 w - -", 0, 0, -75},
    {"knight a6, pawns a5 and b6", "4k3/8/Np6/p7/8/8/8/4K3 w - -", 0, 0, -75},
    {"knight a6, pawn a5 only", "4k3/8/N7/p7/8/8/8/4K3 w - -", 0, 0, 0},
    {"white a7 and black a2 knights cancel", "4k3/N7/p7/8/8/P7/n7/4K3 w - -", 0, 0, 0},
};

// All three terms are checked on each row, so a pattern that leaked into another piece's term
// would fail on an expected 0.
TEST(Trapped, Patterns) {
  for (const TrapCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(Eval.EvalTrappedRook(&p), c.rook) << c.what;
    EXPECT_EQ(Eval.EvalTrappedBishop(&p), c.bishop) << c.what;
    EXPECT_EQ(Eval.EvalTrappedKnight(&p), c.knight) << c.what;
  }
}

TEST(Trapped, ColourMirrorNegates) {
  for (const TrapCase& c : cases) {
    sPosition p;
    // The string returned by MirrorFen is a temporary that lives to the end of this statement, so
    // its c_str() stays valid during the call.
    SetPosition(&p, MirrorFen(c.fen).c_str());
    EXPECT_EQ(Eval.EvalTrappedRook(&p), -c.rook) << c.what;
    EXPECT_EQ(Eval.EvalTrappedBishop(&p), -c.bishop) << c.what;
    EXPECT_EQ(Eval.EvalTrappedKnight(&p), -c.knight) << c.what;
  }
}

// Chess960 starts a king on b1, c1, f1 or g1 beside its rook; while it may
// castle on that wing the rook is not shut in, on the other wing it is.
TEST_F(Chess960Test, RookBesideAKingThatMayCastleIsFree) {
  // Only the rook column is compared here. In the fourth row the Q right belongs to the a1 rook,
  // so the one on g1 still costs 50.
  const TrapCase rookCases[] = {
      {"king g1, rook h1, may castle", "4k3/8/8/8/8/8/8/6KR w K -", 0, 0, 0},
      {"king b1, rook a1, may castle", "4k3/8/8/8/8/8/8/RK6 w Q -", 0, 0, 0},
      {"king c1, rook b1, may castle", "4k3/8/8/8/8/8/8/1RK5 w Q -", 0, 0, 0},
      {"king f1, rook g1, may castle only queen side", "4k3/8/8/8/8/8/8/R4KR1 w Q -", -50, 0, 0},
      {"king g1, rook h1, has lost its rights", "4k3/8/8/8/8/8/8/6KR w - -", -50, 0, 0},
  };
  for (const TrapCase& c : rookCases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(Eval.EvalTrappedRook(&p), c.rook) << c.what;
    // Mirroring swaps the castling rights along with the colours, so K becomes k and the exemption
    // is tested for Black too.
    SetPosition(&p, MirrorFen(c.fen).c_str());
    EXPECT_EQ(Eval.EvalTrappedRook(&p), -c.rook) << c.what << " (mirrored)";
  }
}

}  // namespace
