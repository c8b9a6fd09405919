// Deep Chess960 perft: the whole reference table to its stored depth.
// Optimised build only.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "ostrel.h"

namespace {

TEST(Perft960Deep, TableToDeepestDepth) {
  std::vector<PerftCase> table = LoadPerftSuite("perft960.epd");
  ASSERT_GE(table.size(), 50u);
  chess960 = 1;
  for (const PerftCase& c : table) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    int depth = (int)c.counts.size();
    EXPECT_EQ(PerftCount(&p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
  chess960 = 0;
  SetStandardCastling();
}

}  // namespace
