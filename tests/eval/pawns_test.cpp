// Pawn structure: doubled, passed, isolated and backward pawns, the pawn
// hash, and the pawn attack maps.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures.h"
#include "ostrel.h"

namespace {

U64 Bb(std::initializer_list<int> squares) {
  U64 bb = 0;
  for (int sq : squares) bb |= SqBb(sq);
  return bb;
}

struct PawnCase {
  const char* what;
  const char* fen;
  int side;
  int mg, eg;  // that side's pawn terms
};

// Values from the tables: isolated e-pawn -12/-22 and d-pawn -12/-22,
// backward e4 -10/-12, passers 10/12 (2nd and 3rd rank), 30/38 (4th),
// 50/63 (5th), 120/150 (7th); doubled -20/-10; no enemy pawn ahead -10 mg.
const PawnCase pawnCases[] = {
    {"tripled: the two rear pawns are doubled and only the front one passes",
     "4k3/8/8/8/4P3/4P3/4P3/4K3 w - -", WHITE, -76, -48},
    {"e4 backward behind d3 and f2, a black pawn ahead", "4k3/8/4p3/8/4P3/3P4/5P2/4K3 w - -", WHITE, -10,
     -12},
    {"e4 backward on an open file; f2 passes", "4k3/8/3p4/8/4P3/3P4/5P2/4K3 w - -", WHITE, -10, 0},
    {"e4 supported from d4: no weakness anywhere", "4k3/8/4p3/8/3PP3/8/5P2/4K3 w - -", WHITE, 0, 0},
    {"e4 supported from d5; d5 itself is backward and open", "4k3/8/4p3/3P4/4P3/8/5P2/4K3 w - -", WHITE, -20,
     -12},
    {"isolated d4 with a black pawn ahead", "4k3/8/3p4/8/3P4/8/8/4K3 w - -", WHITE, -12, -22},
    {"isolated d4 on an open file", "4k3/8/2p5/8/3P4/8/8/4K3 w - -", WHITE, -22, -22},
    {"isolated passer on d5", "4k3/p7/8/3P4/8/8/8/4K3 w - -", WHITE, 28, 41},
    {"isolated passer on b7", "4k3/1P6/8/8/8/8/8/4K3 w - -", WHITE, 101, 132},
    {"Black: e5 backward on an open file; f7 passes", "4k3/5p2/3p4/4p3/8/3P4/8/4K3 b - -", BLACK, -10, 0},
    {"Black: tripled e-pawns", "4k3/4p3/4p3/4p3/8/8/8/4K3 w - -", BLACK, -76, -48},
    {"no pawns at all", "4k3/8/8/8/8/8/8/4K3 w - -", WHITE, 0, 0},
};

TEST(PawnStructure, WorkedExamples) {
  for (const PawnCase& c : pawnCases) {
    sPosition p;
    SetPosition(&p, c.fen);
    Eval.InitStatic();
    Eval.PawnScore(&p, c.side);
    EXPECT_EQ(Eval.pawnScoreMg[c.side], c.mg) << c.what;
    EXPECT_EQ(Eval.pawnScoreEg[c.side], c.eg) << c.what;
  }
}

sPawnHashEntry& SlotOf(const sPosition& p) { return Eval.PawnTT[p.pawnKey % PAWN_TT_SIZE]; }

// Adds the pawn term of p to freshly zeroed sums; returns {mg, eg}.
std::pair<int, int> PawnTerm(sPosition* p) {
  Eval.InitStatic();
  Eval.EvalPawns(p);
  return {Eval.mgScore, Eval.egScore};
}

TEST(PawnHash, StoresWhiteMinusBlackInItsSlot) {
  // White -10/0 (backward e4 on an open file, passer f2); Black's d6 is
  // isolated behind the d3 pawn: -12/-22.
  sPosition p;
  SetPosition(&p, "4k3/8/3p4/8/4P3/3P4/5P2/4K3 w - -");
  SlotOf(p).pawnKey = ~p.pawnKey;
  EXPECT_EQ(PawnTerm(&p), std::make_pair(2, 22));
  // The slot is the key modulo the table size.
  EXPECT_EQ(SlotOf(p).pawnKey, p.pawnKey);
  EXPECT_EQ(SlotOf(p).mgPawns, 2);
  EXPECT_EQ(SlotOf(p).egPawns, 22);
  // A hit reads the entry back.
  EXPECT_EQ(PawnTerm(&p), std::make_pair(2, 22));
}

TEST(PawnHash, NoPawnsScoreNothingHitOrMiss) {
  sPosition p;
  SetPosition(&p, "4k3/8/8/8/8/8/8/R3K3 w - -");
  SlotOf(p).pawnKey = ~p.pawnKey;
  EXPECT_EQ(PawnTerm(&p), std::make_pair(0, 0));
  EXPECT_EQ(PawnTerm(&p), std::make_pair(0, 0));
}

TEST(PawnHash, HitGivesTheFreshScore) {
  std::vector<std::string> fens = SuiteFens();
  ASSERT_FALSE(fens.empty()) << "tests/data/perft_suite.epd is missing";
  for (const std::string& fen : fens) {
    sPosition p = AtRoot(fen);
    SlotOf(p).pawnKey = ~p.pawnKey;
    sEvalTrace miss, hit;
    memset(&miss, 0, sizeof(miss));
    memset(&hit, 0, sizeof(hit));
    Eval.trace = &miss;
    int fresh = Eval.Return(&p, -INF, INF);
    Eval.trace = &hit;
    int cached = Eval.Return(&p, -INF, INF);
    Eval.trace = nullptr;
    EXPECT_EQ(miss.pawnHashHit, 0) << fen;
    EXPECT_EQ(hit.pawnHashHit, 1) << fen;
    EXPECT_EQ(cached, fresh) << fen;
    // The breakdown still shows each side's part on a hit.
    for (int c = WHITE; c <= BLACK; c++) {
      EXPECT_EQ(hit.pawnsMg[c], miss.pawnsMg[c]) << fen;
      EXPECT_EQ(hit.pawnsEg[c], miss.pawnsEg[c]) << fen;
    }
  }
}

// Kings on e1 and e8, a white pawn on w and a black pawn on b.
std::string FenWithPawns(int w, int b) {
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int sq = rank * 8 + file;
      char c = sq == w ? 'P' : sq == b ? 'p' : sq == E1 ? 'K' : sq == E8 ? 'k' : 0;
      if (!c) {
        empty++;
        continue;
      }
      if (empty) fen += (char)('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += (char)('0' + empty);
    if (rank) fen += '/';
  }
  return fen + " w - -";
}

// Two structures whose keys agree in the low bits share one slot and
// take it from each other; the scores do not change.
TEST(PawnHash, StructuresSharingASlotReplaceEachOther) {
  // 2,256 structures in 16,384 slots: some two of them share a slot.
  std::vector<sPosition> seen;
  sPosition first, second;
  bool found = false;
  for (int w = A2; w <= H7 && !found; w++) {
    for (int b = A2; b <= H7 && !found; b++) {
      if (w == b) continue;
      sPosition p;
      SetPosition(&p, FenWithPawns(w, b).c_str());
      for (const sPosition& q : seen) {
        if (q.pawnKey % PAWN_TT_SIZE == p.pawnKey % PAWN_TT_SIZE && q.pawnKey != p.pawnKey) {
          first = q;
          second = p;
          found = true;
          break;
        }
      }
      seen.push_back(p);
    }
  }
  ASSERT_TRUE(found);
  SlotOf(first).pawnKey = ~first.pawnKey;
  std::pair<int, int> a = PawnTerm(&first);
  SlotOf(second).pawnKey = ~second.pawnKey;
  std::pair<int, int> b = PawnTerm(&second);
  for (int round = 0; round < 2; round++) {
    EXPECT_EQ(PawnTerm(&first), a);
    EXPECT_EQ(SlotOf(first).pawnKey, first.pawnKey);
    EXPECT_EQ(PawnTerm(&second), b);
    EXPECT_EQ(SlotOf(second).pawnKey, second.pawnKey);
  }
}

TEST(PawnMaps, AttackedNowAndAfterAdvancing) {
  sPosition p;
  SetPosition(&p, "4k3/8/8/4p3/4P3/8/8/4K3 w - -");
  Eval.InitPawnData(&p);
  EXPECT_EQ(Eval.bbPawnControl[WHITE], Bb({D5, F5}));
  EXPECT_EQ(Eval.bbPawnControl[BLACK], Bb({D4, F4}));
  EXPECT_EQ(Eval.bbPawnCanControl[WHITE], Bb({D5, D6, D7, D8, F5, F6, F7, F8}));
  EXPECT_EQ(Eval.bbPawnCanControl[BLACK], Bb({D4, D3, D2, D1, F4, F3, F2, F1}));
}

}  // namespace
