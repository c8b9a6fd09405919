// The full bench, at its own depth, counts the same nodes on every run.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "protocol/engine_process.h"

namespace {

long long BenchTotal() {
  EngineProcess engine({"bench"}, EngineProcess::EMPTY_INPUT);
  std::regex totalLine("(\\d+) nodes (\\d+) nps");
  std::string line;
  std::smatch m;
  while (engine.ReadLine(&line, 300000))
    if (std::regex_match(line, m, totalLine)) {
      EXPECT_EQ(engine.WaitExit(10000), 0);
      return std::stoll(m[1]);
    }
  return -1;
}

TEST(BenchDeep, FullBenchRepeatsItsNodeCount) {
  long long first = BenchTotal();
  ASSERT_GT(first, 0);
  EXPECT_EQ(BenchTotal(), first);
}

}  // namespace
