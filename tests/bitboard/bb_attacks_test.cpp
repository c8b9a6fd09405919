// Attack queries: what a piece attacks, who attacks a square, and whether
// a side attacks a square.
#include <gtest/gtest.h>

#include "bb_test_helpers.h"

namespace {

const char* const attackFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "4k3/8/8/3q4/8/1B6/8/R3K2N b Q -",
};

TEST(BbAttacks, InitialPosition) {
  sPosition p;
  SetPosition(&p, START_POS);
  EXPECT_EQ(IsAttacked(&p, E3, WHITE), 1);
  EXPECT_EQ(IsAttacked(&p, E4, WHITE), 0);
  EXPECT_EQ(IsAttacked(&p, F6, BLACK), 1);
  EXPECT_EQ(IsAttacked(&p, E5, BLACK), 0);
  EXPECT_EQ(AttacksFrom(&p, E4), 0u);
  EXPECT_EQ(AttacksFrom(&p, B1), Bb("a3 c3 d2"));
  EXPECT_EQ(AttacksFrom(&p, D1), Bb("c1 e1 c2 d2 e2"));
  EXPECT_EQ(AttacksFrom(&p, E2), Bb("d3 f3"));
  EXPECT_EQ(AttacksFrom(&p, E7), Bb("d6 f6"));
  EXPECT_EQ(AttacksTo(&p, F3), Bb("e2 g2 g1"));
  EXPECT_EQ(AttacksTo(&p, D7), Bb("b8 c8 d8 e8"));
}

TEST(BbAttacks, SlidersStopAtTheFirstPieceOfEitherColour) {
  sPosition p;
  SetPosition(&p, "4k3/8/8/3q4/8/1B6/8/R3K2N b Q -");
  EXPECT_EQ(AttacksFrom(&p, D5), RookReach(Occupied(&p), D5) | BishReach(Occupied(&p), D5));
  EXPECT_TRUE(AttacksFrom(&p, D5) & SqBb(B3));   // an enemy blocker is attacked
  EXPECT_FALSE(AttacksFrom(&p, D5) & SqBb(A2));  // nothing behind it
  EXPECT_EQ(AttacksFrom(&p, A1), Bb("a2 a3 a4 a5 a6 a7 a8 b1 c1 d1 e1"));
  EXPECT_EQ(AttacksTo(&p, C4), Bb("b3 d5"));
  EXPECT_EQ(IsAttacked(&p, H8, WHITE), 0);
  EXPECT_EQ(IsAttacked(&p, A2, BLACK), 0);
  EXPECT_EQ(IsAttacked(&p, G3, WHITE), 1);  // the knight on h1
}

// AttacksTo is the inverse of AttacksFrom, and IsAttacked agrees with it on
// every square, whatever stands there.
TEST(BbAttacks, QueriesAgreeOnEverySquare) {
  for (const char* fen : attackFens) {
    sPosition p;
    SetPosition(&p, fen);
    for (int sq = 0; sq < 64; sq++) {
      U64 bbFrom = 0;
      for (int s = 0; s < 64; s++)
        if (AttacksFrom(&p, s) & SqBb(sq)) bbFrom |= SqBb(s);
      ASSERT_EQ(AttacksTo(&p, sq), bbFrom) << fen << " " << sq;
      for (int side = WHITE; side <= BLACK; side++)
        ASSERT_EQ(IsAttacked(&p, sq, side), (bbFrom & p.bbCl[side]) != 0) << fen << " " << sq << " " << side;
    }
  }
}

TEST(BbAttacks, CheckTests) {
  sPosition p;
  SetPosition(&p, "4k3/8/8/8/8/8/4r3/4K3 w - -");
  EXPECT_EQ(InCheck(&p), 1);
  SetPosition(&p, "4k3/8/8/8/8/8/4r3/4K3 b - -");
  EXPECT_EQ(InCheck(&p), 0);
  EXPECT_EQ(IllegalPosition(&p), 1);  // white, who just moved, left the king attacked
}

}  // namespace
