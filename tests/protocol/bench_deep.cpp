// The full bench, at its own depth, counts the same nodes on every run.
#include <gtest/gtest.h>

#include <string>

#include "protocol/engine_process.h"
#include "protocol/line_format.h"

namespace {

long long BenchTotal() {
  EngineProcess engine({"bench"}, EngineProcess::EMPTY_INPUT);
  std::string line;
  while (engine.ReadLine(&line, 300000)) {
    std::vector<std::string> w = Words(line);
    if (w.size() == 4 && w[1] == "nodes" && w[3] == "nps") {
      EXPECT_EQ(engine.WaitExit(10000), 0);
      return std::stoll(w[0]);
    }
  }
  return -1;
}

TEST(BenchDeep, FullBenchRepeatsItsNodeCount) {
  long long first = BenchTotal();
  ASSERT_GT(first, 0);
  EXPECT_EQ(BenchTotal(), first);
}

}  // namespace
