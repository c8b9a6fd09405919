// Material balance, piece pairs, the minor/major imbalance and the drive of a
// lone king in pawnless endings.
#include <gtest/gtest.h>

#include "ostrel.h"

namespace {

struct MaterialCase {
  const char* what;
  const char* fen;
  int material;  // GetMaterialScore
  int adjust;    // AdjustMaterial
};

const MaterialCase cases[] = {
    {"initial position", START_POS, 0, 0},
    {"no pawns at all costs 40 more", "4k3/p7/8/8/8/8/8/4K3 w - -", -130, 0},
    // Black's rook pair costs Black 10; queen against two rooks is balance 0.
    {"queen against two rooks", "r3k2r/8/8/8/8/8/8/3QK3 w - -", -25, 10},
    {"two minors against a rook", "r3k3/pppppppp/8/8/8/8/PPPPPPPP/1NB1K3 w - -", 160, 60},
    {"the exchange", "4k3/p3n3/8/8/8/8/P7/R3K3 w - -", 175, 10},
    {"bishop pair against a bishop", "2b1k3/p7/8/8/8/8/P7/2B1KB2 w - -", 335, 70},
    {"two rooks against none", "4k3/p7/8/8/8/8/P7/R3K2R w - -", 1000, 40},
    {"major balance beyond the table", "4k3/p7/8/8/8/8/P7/QQQ1K3 w - -", 2925, 50},
    // Pairs: bishops -30, knights +10 for Black; minors -5 is the edge column.
    {"minor balance beyond the table", "nnnbbk2/p7/8/8/8/8/P7/4K3 w - -", -1645, -60},
    // 110 from pair and imbalance, then 40 + distance(c6, a8) 10 - (-10).
    {"rook and bishops drive the king", "k7/8/2K5/8/8/8/8/2B2B1R w - -", 1170, 170},
    {"the same for Black", "2b2b1r/8/8/8/8/2k5/8/K7 w - -", -1170, -170},
    // r = 120 passes the threshold, but two knights are too much to drive.
    {"defender with two knights is not driven", "knn5/8/2K5/8/8/8/8/2B1NB1R w - -", 845, 120},
    {"lone rook: no drive", "4k3/8/8/8/8/8/8/R3K3 w - -", 500, 50},
    {"rook against rook", "r3k3/8/8/8/8/8/8/R3K3 w - -", 0, 0},
    {"rook against rook, Black to move", "r3k3/8/8/8/8/8/8/R3K3 b - -", 0, 0},
};

TEST(Material, WorkedExamples) {
  for (const MaterialCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(Eval.GetMaterialScore(&p), c.material) << c.what;
    EXPECT_EQ(Eval.AdjustMaterial(&p), c.adjust) << c.what;
  }
}

// Swapping the colours must negate the correction, which rests on this.
TEST(Material, ImbalanceIsAntisymmetric) {
  for (int major = 0; major < 9; major++)
    for (int minor = 0; minor < 9; minor++)
      EXPECT_EQ(imbalance[8 - major][8 - minor], -imbalance[major][minor]) << major << " " << minor;
}

TEST(Material, PawnValues) {
  EXPECT_EQ(pawnMat[0], -40);
  for (int n = 1; n <= 8; n++) EXPECT_EQ(pawnMat[n], 90 * n) << n;
}

}  // namespace
