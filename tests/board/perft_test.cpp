// Perft: leaf counts of the legal move tree against reference counts, the
// command's output, and a checking walk that audits every make and unmake.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/chess960_fixture.h"
#include "board/position_check.h"
#include "fixtures.h"
#include "ostrel.h"

namespace {

// The deepest depth whose count stays under budget (at least minDepth).
int DepthWithin(const PerftCase& c, U64 budget, int minDepth) {
  int depth = minDepth;
  while (depth < (int)c.counts.size() && c.counts[depth] <= budget) depth++;
  return depth;
}

// Every position of a table of tests/data (at least least of them) to the
// deepest depth whose count stays under 300000 nodes, at least depth 3.
void CountsToModestDepth(const char* table, size_t least) {
  std::vector<PerftCase> cases = LoadPerftSuite(table);
  ASSERT_GE(cases.size(), least);
  for (const PerftCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    int deepest = DepthWithin(c, 300000, 3);
    for (int depth = 1; depth <= deepest; depth++)
      ASSERT_EQ(PerftCount(&p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

TEST(Perft, SuiteToModestDepth) { CountsToModestDepth("perft_suite.epd", 100); }

// The last ply counts most moves without making them; every count there must
// equal that of making each generated move and testing the king.
U64 MadeAndTested(sPosition* p) {
  int list[2 * MAX_MOVES];
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  U64 count = 0;
  for (int* m = list; m < last; m++) {
    UNDO u;
    DoMove(p, *m, &u);
    count += !IllegalPosition(p);
    UndoMove(p, *m, &u);
  }
  return count;
}

// Compares the last-ply count at every node down to depth.
void CompareLastPly(sPosition* p, int depth, const char* fen) {
  ASSERT_EQ(PerftCount(p, 1), MadeAndTested(p)) << fen;
  if (depth == 0) return;
  int list[2 * MAX_MOVES];
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  for (int* m = list; m < last && !testing::Test::HasFatalFailure(); m++) {
    UNDO u;
    DoMove(p, *m, &u);
    if (!IllegalPosition(p)) CompareLastPly(p, depth - 1, fen);
    UndoMove(p, *m, &u);
  }
}

TEST(Perft, LastPlyCountsEqualMakingEveryMove) {
  // Shields that may move along their line, en passant that would bare the
  // king on its rank, a king walking along the line of its check, double
  // check, a checker that can be taken.
  const char* fens[] = {
      "8/8/8/KPp4r/8/8/8/7k w - c6",           "4k3/4r3/8/8/4B3/8/4K3/8 w - -",
      "k7/8/8/8/8/2b5/8/R3K2R w KQ -",         "4k3/8/8/8/8/8/4r3/R3K2R w KQ -",
      "4k3/8/5n2/8/8/8/4r3/4K3 w - -",         "3k4/8/8/8/8/8/3q4/4K3 w - -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  for (const char* fen : fens) {
    sPosition p;
    SetPosition(&p, fen);
    CompareLastPly(&p, 2, fen);
  }
  for (const PerftCase& c : LoadPerftSuite()) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    CompareLastPly(&p, 1, c.fen.c_str());
  }
}

TEST(Perft, DepthZeroIsOneNode) {
  sPosition p;
  SetPosition(&p, START_POS);
  EXPECT_EQ(PerftCount(&p, 0), 1u);
}

// Every make, legal or not, leaves the derived fields true; every unmake
// gives back the record it found.
void CheckWalk(sPosition* p, int depth, U64* leaves) {
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  unsigned char before[offsetof(sPosition, repetitionList)];
  memcpy(before, p, sizeof before);
  U64 liveKey = p->head ? p->repetitionList[p->head - 1] : 0;
  for (int* m = list; m < last; m++) {
    UNDO u;
    DoMove(p, *m, &u);
    char text[6];
    MoveToStr(*m, text);
    ASSERT_TRUE(MatchesFromScratch(p)) << "after " << text;
    if (!IllegalPosition(p)) {
      if (depth > 1)
        CheckWalk(p, depth - 1, leaves);
      else
        ++*leaves;
    }
    UndoMove(p, *m, &u);
    ASSERT_EQ(memcmp(before, p, sizeof before), 0) << "after undoing " << text;
    if (p->head) {
      ASSERT_EQ(p->repetitionList[p->head - 1], liveKey);
    }
    if (testing::Test::HasFatalFailure()) return;
  }
}

// The checking walk over every position of a table of tests/data (at least
// least of them), to the deepest depth under 20000 leaves, at least depth 2.
void WalkOverTable(const char* table, size_t least) {
  std::vector<PerftCase> cases = LoadPerftSuite(table);
  ASSERT_GE(cases.size(), least);
  for (const PerftCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    int depth = DepthWithin(c, 20000, 2);
    U64 leaves = 0;
    CheckWalk(&p, depth, &leaves);
    ASSERT_FALSE(testing::Test::HasFatalFailure()) << c.fen;
    ASSERT_EQ(leaves, c.counts[depth - 1]) << c.fen;
  }
}

TEST(Perft, CheckingWalkOverTheSuite) { WalkOverTable("perft_suite.epd", 100); }

std::string CapturePerft(sPosition* p, int depth) {
  testing::internal::CaptureStdout();
  Perft(p, depth);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// One line per legal root move in generation order, an empty line, the total.
TEST(Perft, CommandOutput) {
  sPosition p;
  SetPosition(&p, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  std::string expected;
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* last = GenerateQuiet(&p, GenerateCaptures(&p, list));
  U64 total = 0;
  for (int* m = list; m < last; m++) {
    UNDO u;
    DoMove(&p, *m, &u);
    if (!IllegalPosition(&p)) {
      char text[6], line[32];
      MoveToStr(*m, text);
      U64 count = PerftCount(&p, 1);
      snprintf(line, sizeof line, "%s: %llu\n", text, (unsigned long long)count);
      expected += line;
      total += count;
    }
    UndoMove(&p, *m, &u);
  }
  ASSERT_EQ(total, 2039u);
  expected += "\nNodes searched: 2039\n";
  EXPECT_EQ(CapturePerft(&p, 2), expected);

  SetPosition(&p, START_POS);
  std::string out = CapturePerft(&p, 1);
  EXPECT_EQ(out.substr(out.size() - 21), "\n\nNodes searched: 20\n");
  EXPECT_NE(out.find("\ne2e4: 1\n"), std::string::npos);
  EXPECT_EQ(CapturePerft(&p, 0), "\nNodes searched: 1\n");
}

// The walk must not touch the game's record, its stored keys included.
TEST(Perft, LeavesTheGameRecordUntouched) {
  sPosition p;
  SetPosition(&p, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  for (int i = 0; i < REP_LIST_SIZE; i++) p.repetitionList[i] = 1000 + i;
  p.head = 250;
  p.reversibleMoves = 40;
  sPosition before = p;
  CapturePerft(&p, 3);
  EXPECT_EQ(memcmp(&p, &before, sizeof p), 0);
}

using Chess960Perft = Chess960Test;

// Starts with the king on every file from b to g and rooks beside it,
// positions after play, and the castling rule's corner cases, against the
// reference counts of tools/make_perft960.py.
TEST_F(Chess960Perft, TableToModestDepth) { CountsToModestDepth("perft960.epd", 50); }

// Castling where king and rook swap squares, or one of them stays, keeps
// every field and both keys true, and its unmake gives the record back.
TEST_F(Chess960Perft, CheckingWalkOverTheTable) { WalkOverTable("perft960.epd", 50); }

// A standard position is the same position with the option on: the same
// key (so the search's table sees the same tree) and the same counts.
TEST_F(Chess960Perft, StandardPositionsAreUnchanged) {
  for (const PerftCase& c : LoadPerftSuite()) {
    sPosition standard, fischer;
    chess960 = 0;
    SetPosition(&standard, c.fen.c_str());
    chess960 = 1;
    SetPosition(&fischer, c.fen.c_str());
    ASSERT_EQ(fischer.hashKey, standard.hashKey) << c.fen;
    ASSERT_EQ(fischer.castleFlags, standard.castleFlags) << c.fen;
    ASSERT_EQ(PerftCount(&fischer, 2), c.counts[1]) << c.fen;
  }
}

}  // namespace
