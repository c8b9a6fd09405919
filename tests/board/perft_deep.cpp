// Deep perft counts: the published reference positions to their full depth,
// the whole suite and the Chess960 table to their deepest stored depth.
// Optimised build only.
#include <gtest/gtest.h>

#include "board/chess960_fixture.h"
#include "fixtures.h"
#include "ostrel.h"

namespace {

struct Published {
  const char* fen;
  U64 counts[6];
};

TEST(PerftDeep, PublishedPositions) {
  const Published cases[] = {
      {START_POS, {20, 400, 8902, 197281, 4865609, 119060324}},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
       {48, 2039, 97862, 4085603, 193690690}},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624, 11030083}},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333, 15833292}},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487, 89941194}},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
       {46, 2079, 89890, 3894594, 164075551}},
  };
  for (const Published& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    for (int depth = 1; depth <= 6 && c.counts[depth - 1]; depth++)
      EXPECT_EQ(PerftCount(&p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

// Every position of a table of tests/data (at least least of them) to its
// deepest stored depth.
void CountsToDeepestDepth(const char* table, size_t least) {
  std::vector<PerftCase> cases = LoadPerftSuite(table);
  ASSERT_GE(cases.size(), least);
  for (const PerftCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    int depth = (int)c.counts.size();
    EXPECT_EQ(PerftCount(&p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

TEST(PerftDeep, SuiteToDeepestDepth) { CountsToDeepestDepth("perft_suite.epd", 100); }

using Perft960Deep = Chess960Test;

TEST_F(Perft960Deep, TableToDeepestDepth) { CountsToDeepestDepth("perft960.epd", 50); }

}  // namespace
