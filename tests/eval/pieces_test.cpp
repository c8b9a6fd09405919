// Piece activity: outposts, bad bishops, rook files and the seventh rank,
// mobility, and the king-attack units each kind gathers.
#include <gtest/gtest.h>

#include "ostrel.h"

namespace {

// The evaluator as the driver leaves it just before the piece scorers.
void Prepare(sPosition* p, const char* fen) {
  SetPosition(p, fen);
  Eval.SetKingZones(p);
  Eval.InitPawnData(p);
  Eval.InitDynamic();
}

typedef void (sEvaluator::*Scorer)(sPosition*, int*, int*, int);

void Score(sPosition* p, Scorer scorer, int side) {
  (Eval.*scorer)(p, &Eval.attCount[side], &Eval.woodCount[side], side);
}

struct MiscCase {
  const char* what;
  const char* fen;
  Scorer scorer;
  int side;
  int mg, eg;  // mgMisc / egMisc of that side
};

const MiscCase miscCases[] = {
    // 4 for a square no enemy pawn can attack, plus outpostKnight[d5] = 9.
    {"knight on d5 guarded by e4", "4k3/8/8/3N4/4P3/8/8/4K3 w - -", &sEvaluator::ScoreN, WHITE, 13, 13},
    {"the e7 pawn can chase it", "4k3/4p3/8/3N4/4P3/8/8/4K3 w - -", &sEvaluator::ScoreN, WHITE, 0, 0},
    {"unattackable but unguarded", "4k3/8/8/3N4/8/8/8/4K3 w - -", &sEvaluator::ScoreN, WHITE, 4, 4},
    {"Black's knight on d4 guarded by e5", "4k3/8/8/4p3/3n4/8/8/4K3 b - -", &sEvaluator::ScoreN, BLACK, 13,
     13},
    // outpostBishop[d5] = 6.
    {"bishop on d5 guarded by e4", "4k3/8/8/3B4/4P3/8/8/4K3 w - -", &sEvaluator::ScoreB, WHITE, 10, 10},
    // Unattackable 4, bad bishop on c1 behind d2 -20.
    {"bishop on c1 behind its d2 pawn", "4k3/8/8/8/8/8/3P4/2B1K3 w - -", &sEvaluator::ScoreB, WHITE, -16,
     -16},
    {"Black's bishop on c8 behind d7", "2b1k3/3p4/8/8/8/8/8/4K3 b - -", &sEvaluator::ScoreB, BLACK, -16, -16},
    // outpostRook[d5] = 4, no flat 4 for a rook; open file 10.
    {"rook on d5 guarded by e4", "4k3/8/8/3R4/4P3/8/8/4K3 w - -", &sEvaluator::ScoreR, WHITE, 14, 14},
    {"rook behind its own pawn", "4k3/8/8/8/3P4/8/8/3RK3 w - -", &sEvaluator::ScoreR, WHITE, 0, 0},
    {"rook on an open file", "4k3/8/8/8/8/8/8/3RK3 w - -", &sEvaluator::ScoreR, WHITE, 10, 10},
    {"rook on a semi-open file", "4k3/3p4/8/8/8/8/8/3RK3 w - -", &sEvaluator::ScoreR, WHITE, 5, 5},
    {"Black's rook on a semi-open file", "3rk3/8/8/8/8/8/3P4/4K3 b - -", &sEvaluator::ScoreR, BLACK, 5, 5},
    {"seventh rank, king on g7 and no pawn there", "8/1R4k1/8/8/8/8/8/4K3 b - -", &sEvaluator::ScoreR, WHITE,
     10, 10},
    {"seventh rank, king on the eighth", "6k1/1R6/8/8/8/8/8/4K3 w - -", &sEvaluator::ScoreR, WHITE, 30, 30},
    {"seventh rank, a pawn to eat", "8/1R4kp/8/8/8/8/8/4K3 b - -", &sEvaluator::ScoreR, WHITE, 30, 30},
    {"Black's rook on the second rank", "4k3/8/8/8/8/8/1r6/6K1 w - -", &sEvaluator::ScoreR, BLACK, 30, 30},
};

TEST(PieceTerms, OutpostsBadBishopsRookFiles) {
  for (const MiscCase& c : miscCases) {
    sPosition p;
    Prepare(&p, c.fen);
    Score(&p, c.scorer, c.side);
    EXPECT_EQ(Eval.mgMisc[c.side], c.mg) << c.what;
    EXPECT_EQ(Eval.egMisc[c.side], c.eg) << c.what;
    EXPECT_EQ(Eval.mgMisc[Opp(c.side)], 0) << c.what;
  }
}

struct MobilityCase {
  const char* what;
  const char* fen;
  Scorer scorer;
  int mg, eg;  // White's mobility
};

const MobilityCase mobilityCases[] = {
    {"knight b1 boxed in by its own pawns", "4k3/8/8/8/8/P1P5/3P4/1N2K3 w - -", &sEvaluator::ScoreN, -16,
     -16},
    {"knight b1, a3 and c3 covered by black pawns", "4k3/8/8/8/1p1p4/8/8/1N2K3 w - -", &sEvaluator::ScoreN,
     -12, -12},
    // b2, a3 and the own pawn on d2 that it defends: 3 squares.
    {"bishop c1 counts the pawn it defends", "4k3/8/8/8/8/8/3P4/2B1K3 w - -", &sEvaluator::ScoreB, -4, -4},
    // a2..a8 and b1..e1: 11 squares, a2 attacked by the b3 pawn counts too.
    {"rook a1 counts squares enemy pawns attack", "4k3/8/8/8/8/1p6/8/R3K3 w - -", &sEvaluator::ScoreR, 12,
     24},
    // 27 squares from d4: the queen tables end in zeros.
    {"queen on 27 squares scores nothing", "7k/8/8/8/3Q4/8/8/K7 w - -", &sEvaluator::ScoreQ, 0, 0},
    {"queen on 22 squares", "7k/8/8/3P4/3Q1P2/8/8/K7 w - -", &sEvaluator::ScoreQ, 5, 10},
    {"queen on 23 squares", "7k/8/8/3P4/3Q2P1/8/8/K7 w - -", &sEvaluator::ScoreQ, 0, 0},
};

TEST(PieceTerms, Mobility) {
  for (const MobilityCase& c : mobilityCases) {
    sPosition p;
    Prepare(&p, c.fen);
    Score(&p, c.scorer, WHITE);
    EXPECT_EQ(Eval.mgMobility[WHITE], c.mg) << c.what;
    EXPECT_EQ(Eval.egMobility[WHITE], c.eg) << c.what;
  }
}

struct AttackCase {
  const char* what;
  const char* fen;
  Scorer scorers[2];  // run in this order for White; null ends the list
  int attCount, woodCount;
};

// The black king is on g8; White's zone is f7, g7, h7, f8, g8, h8.
const AttackCase attackCases[] = {
    // Rook g1: open file into the zone 10, a check square on the g-file 5.
    // Without a queen the knight's g7 and the rook's g7/g8 add nothing.
    {"no queen: only file and check units",
     "6k1/8/8/5N2/8/8/8/4K1R1 w - -",
     {&sEvaluator::ScoreN, &sEvaluator::ScoreR},
     15,
     0},
    // With a queen on the board: knight 20 × 1, rook 40 × 2 on top.
    {"with a queen the pieces join in",
     "6k1/8/8/5N2/8/8/Q7/4K1R1 w - -",
     {&sEvaluator::ScoreN, &sEvaluator::ScoreR},
     115,
     2},
    // The king takes on g7: no safe contact; it sees check squares: 10.
    {"a lone queen only eyes the king", "6k1/8/8/8/6Q1/8/8/4K3 w - -", {&sEvaluator::ScoreQ, nullptr}, 10, 0},
    // Knight 20; queen contact on g7 (defended by the knight) 30, checks
    // 10, zone g7 and g8 80 × 2.
    {"queen after a knight",
     "6k1/8/8/5N2/6Q1/8/8/4K3 w - -",
     {&sEvaluator::ScoreN, &sEvaluator::ScoreQ},
     220,
     2},
    // Diagonal attack on f7 and g8: knight 20, checks 10, zone 160.
    {"queen on the c4-g8 diagonal",
     "6k1/8/8/5N2/2Q5/8/8/4K3 w - -",
     {&sEvaluator::ScoreN, &sEvaluator::ScoreQ},
     190,
     2},
    // With an own bishop on the board only the queen's rank and file count
    // toward the zone, and they miss it.
    {"queen's diagonal dropped beside an own bishop",
     "6k1/8/8/5N2/2Q5/8/8/B3K3 w - -",
     {&sEvaluator::ScoreN, &sEvaluator::ScoreQ},
     30,
     1},
};

TEST(PieceTerms, KingAttackUnits) {
  for (const AttackCase& c : attackCases) {
    sPosition p;
    Prepare(&p, c.fen);
    for (Scorer s : c.scorers)
      if (s) Score(&p, s, WHITE);
    EXPECT_EQ(Eval.attCount[WHITE], c.attCount) << c.what;
    EXPECT_EQ(Eval.woodCount[WHITE], c.woodCount) << c.what;
  }
}

TEST(PieceTerms, QueenOrderMattersInTheDriver) {
  // The same position scored in the driver's order and with the queen
  // first: only the driver's order lets the queen join the knight.
  sPosition p;
  Prepare(&p, "6k1/8/8/5N2/6Q1/8/8/4K3 w - -");
  Score(&p, &sEvaluator::ScoreQ, WHITE);
  Score(&p, &sEvaluator::ScoreN, WHITE);
  EXPECT_EQ(Eval.attCount[WHITE], 60);  // contact 30, checks 10, knight 20
}

}  // namespace
