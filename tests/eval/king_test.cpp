// King safety: the zones around the kings, pawn shelter and open files, and
// the king-attack score made of the gathered units.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "fixtures.h"
#include "ostrel.h"

namespace {

U64 Bb(std::initializer_list<int> squares) {
  U64 bb = 0;
  for (int sq : squares) bb |= SqBb(sq);
  return bb;
}

TEST(KingZones, AroundEachKingAndBehindIt) {
  sPosition p;
  SetPosition(&p, "4k3/8/8/8/8/8/8/4K3 w - -");
  Eval.SetKingZones(&p);
  EXPECT_EQ(Eval.bbKingZone[WHITE], Bb({D7, E7, F7, D8, E8, F8}));
  EXPECT_EQ(Eval.bbKingZone[BLACK], Bb({D1, E1, F1, D2, E2, F2}));

  SetPosition(&p, "6k1/8/8/8/8/8/8/K7 w - -");
  Eval.SetKingZones(&p);
  EXPECT_EQ(Eval.bbKingZone[WHITE], Bb({F7, G7, H7, F8, G8, H8}));
  EXPECT_EQ(Eval.bbKingZone[BLACK], Bb({A1, B1, A2, B2}));
}

TEST(KingZones, ShieldIsAroundTheOwnKing) {
  sPosition p;
  SetPosition(&p, "6k1/8/8/8/8/8/8/6K1 w - -");
  Eval.SetKingZones(&p);
  EXPECT_EQ(Eval.bbShieldZone[WHITE], Bb({F1, H1, F2, G2, H2, F3, G3, H3}));
  EXPECT_EQ(Eval.bbShieldZone[BLACK], Bb({F8, H8, F7, G7, H7, F6, G6, H6}));
}

TEST(KingZones, CheckSquares) {
  sPosition p;
  SetPosition(&p, "4k3/8/8/8/4P3/8/8/R3K3 w - -");
  Eval.SetKingZones(&p);
  EXPECT_EQ(Eval.kingStraightChecks[WHITE], Bb({E2, E3, E4, D1, C1, B1, A1, F1, G1, H1}));
  EXPECT_EQ(Eval.kingDiagChecks[WHITE], Bb({D2, C3, B4, A5, F2, G3, H4}));
}

struct ShelterCase {
  const char* what;
  const char* fen;
  int white, black;  // each side's shelter and open-file value, middle game
};

// A shield pawn is worth 5, 12 on its side's second rank; each file at the
// king without an own pawn ahead of the king costs 15.
const ShelterCase shelterCases[] = {
    {"full cover on both wings", "6k1/5ppp/8/8/8/8/5PPP/6K1 w - -", 36, 36},
    {"g-pawn gone: the g-file is open", "6k1/5ppp/8/8/8/8/5P1P/6K1 w - -", 9, 36},
    {"g-pawn on g3 still shelters", "6k1/5ppp/8/8/8/6P1/5P1P/6K1 w - -", 29, 36},
    {"g-pawn on g4 only covers the file", "6k1/5ppp/8/8/6P1/8/5P1P/6K1 w - -", 24, 36},
    {"Black's luft on h6", "6k1/5pp1/7p/8/8/8/5PPP/6K1 w - -", 36, 29},
    {"king on g2: pawns beside it do not cover files", "6k1/5ppp/8/8/8/6P1/5PKP/8 w - -", -1, 36},
    {"king in the corner: two files only", "4k3/8/8/8/8/8/PP6/K7 w - -", 24, -45},
    {"no pawns at all", "4k3/8/8/8/8/8/8/K7 w - -", -30, -45},
    {"kings on the far rank: own file only", "4K3/8/8/8/8/8/8/k7 w - -", -15, -15},
};

TEST(KingShelter, WorkedExamples) {
  for (const ShelterCase& c : shelterCases) {
    sPosition p;
    SetPosition(&p, c.fen);
    Eval.SetKingZones(&p);
    Eval.InitDynamic();
    Eval.mgScore = 0;
    Eval.egScore = 0;
    sEvalTrace t;
    memset(&t, 0, sizeof(t));
    Eval.trace = &t;
    Eval.EvalKings(&p);
    Eval.trace = nullptr;
    EXPECT_EQ(t.shelterMg[WHITE], c.white) << c.what;
    EXPECT_EQ(t.shelterMg[BLACK], c.black) << c.what;
    EXPECT_EQ(Eval.mgScore, c.white - c.black) << c.what;
    EXPECT_EQ(Eval.egScore, 0) << c.what;
  }
}

struct AttackScoreCase {
  int attCount, woodCount;
  int attScore, woodAfter;
};

const AttackScoreCase attackScoreCases[] = {
    {45, 2, 24, 2},  // 45 × 55 / 100, truncated
    {45, 0, 0, 0},   // no attacker, no score
    {99, 1, 9, 1},   // a single attacker: 10 %
    {7, 3, 5, 3},    // 7 × 75 / 100
    {100, 4, 83, 4},  {100, 5, 86, 5},  {100, 6, 92, 6},
    {100, 7, 100, 7}, {200, 9, 200, 7},  // more than seven attackers count as seven
};

TEST(KingAttack, ScoreByAttackerCount) {
  sPosition p;
  SetPosition(&p, START_POS);
  Eval.SetKingZones(&p);
  for (const AttackScoreCase& c : attackScoreCases) {
    Eval.InitDynamic();
    Eval.mgScore = 0;
    for (int side = WHITE; side <= BLACK; side++) {
      Eval.attCount[side] = c.attCount;
      Eval.woodCount[side] = c.woodCount;
    }
    Eval.EvalKings(&p);
    for (int side = WHITE; side <= BLACK; side++) {
      EXPECT_EQ(Eval.attScore[side], c.attScore) << c.attCount << " units, " << c.woodCount;
      EXPECT_EQ(Eval.woodCount[side], c.woodAfter) << c.attCount << " units, " << c.woodCount;
    }
  }
}

struct AttackerCase {
  int attackers;
  const char* fen;
  int attack;  // White's king attack in the trace
};

// Knights each bearing on one square of the zone at h8 (g7, h7, g8, h8),
// 20 units apiece; the queen, boxed in at a1, only lets them count. The
// score is the units times the share for that many attackers: 20 n x
// (10, 55, 75, 83, 86, 92, 100, 100 %) for n = 1 .. 8.
const AttackerCase attackerCases[] = {
    {1, "7k/6p1/4N3/8/8/8/PP6/QK6 w - -", 2},
    {2, "7k/6p1/4N3/6N1/8/8/PP6/QK6 w - -", 22},
    {3, "7k/4N1p1/4N3/6N1/8/8/PP6/QK6 w - -", 45},
    {4, "7k/4N1p1/4N2N/6N1/8/8/PP6/QK6 w - -", 66},
    {5, "7k/4N1p1/4N2N/5NN1/8/8/PP6/QK6 w - -", 86},
    {6, "7k/4N1p1/4N2N/5NNN/8/8/PP6/QK6 w - -", 110},
    {7, "5N1k/4N1p1/4N2N/5NNN/8/8/PP6/QK6 w - -", 140},
    {8, "4NN1k/4N1p1/4N2N/5NNN/8/8/PP6/QK6 w - -", 160},  // counted as seven
    {5, "7k/4N1p1/4N2N/5NN1/8/8/PP6/RK6 w - -", 0},       // no queen: no attack
};

TEST(KingAttack, TraceByAttackerCount) {
  for (const AttackerCase& c : attackerCases) {
    sPosition p = AtRoot(c.fen);
    sEvalTrace t;
    memset(&t, 0, sizeof(t));
    Eval.trace = &t;
    Eval.Return(&p, -INF, INF);
    Eval.trace = nullptr;
    EXPECT_EQ(t.lazy, 0) << c.fen;
    EXPECT_EQ(t.attack[WHITE], c.attack) << c.attackers << " attackers: " << c.fen;
    EXPECT_EQ(t.attack[BLACK], 0) << c.fen;
  }
}

}  // namespace
