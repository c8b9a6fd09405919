// The full bench, at its own depth: the search's fingerprint. Every line of
// it, each position's node count and best move and the total, is the one in
// tests/data/bench.expected; a change that alters any of them changes how
// the engine plays.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/line_format.h"

namespace {

const int BENCH_MS = 300000;

// The bench's lines, the speed figure taken off the total's line as in
// bench.expected ("6572975 nodes 3363856 nps" becomes "6572975 nodes").
std::vector<std::string> BenchLines() {
  EngineProcess engine({"bench"}, EngineProcess::EMPTY_INPUT);
  std::vector<std::string> lines;
  std::string line;
  while (engine.ReadLine(&line, BENCH_MS)) {
    std::vector<std::string> w = Words(line);
    if (w.size() == 4 && w[1] == "nodes" && w[3] == "nps") {
      lines.push_back(w[0] + " nodes");
      EXPECT_EQ(engine.WaitExit(10000), 0);
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ExpectedLines() {
  std::ifstream in(OSTREL_TEST_DATA "/bench.expected");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

long long Total(const std::vector<std::string>& lines) {
  if (lines.empty()) return -1;
  std::vector<std::string> w = Words(lines.back());
  return w.size() == 2 && w[1] == "nodes" ? std::stoll(w[0]) : -1;
}

TEST(BenchDeep, FullBenchGivesTheKnownLines) {
  std::vector<std::string> expected = ExpectedLines();
  ASSERT_EQ(expected.size(), 37u) << "tests/data/bench.expected: 36 positions and the total";
  ASSERT_EQ(Total(expected), 6572975);
  std::vector<std::string> got = BenchLines();
  EXPECT_EQ(Total(got), 6572975);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(got[i], expected[i]);
}

TEST(BenchDeep, FullBenchRepeatsItsNodeCount) {
  long long first = Total(BenchLines());
  ASSERT_GT(first, 0);
  EXPECT_EQ(Total(BenchLines()), first);
}

}  // namespace
