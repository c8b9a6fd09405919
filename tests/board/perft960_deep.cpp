// Deep Chess960 perft: the whole reference table to its stored depth.
// Optimised build only.
#include <gtest/gtest.h>

#include "board/chess960_fixture.h"
#include "fixtures.h"
#include "ostrel.h"

namespace {

using Perft960Deep = Chess960Test;

TEST_F(Perft960Deep, TableToDeepestDepth) {
  std::vector<PerftCase> table = LoadPerftSuite("perft960.epd");
  ASSERT_GE(table.size(), 50u);
  for (const PerftCase& c : table) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    int depth = (int)c.counts.size();
    EXPECT_EQ(PerftCount(&p, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

}  // namespace
