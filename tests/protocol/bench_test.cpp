// The bench: a fixed node count however standard input is attached, from the
// command line and from the command loop alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/line_format.h"

namespace {

const int TIMEOUT_MS = 120000;
const char SHALLOW[] = "4";  // keeps the sanitizer build quick

struct BenchOutput {
  std::vector<std::string> lines;
  long long total = -1;  // from the last line
};

// Reads a bench's lines up to its total line, checking every line's form and
// that the total is the sum of the positions' counts.
BenchOutput ReadBench(EngineProcess* engine) {
  BenchOutput out;
  long long sum = 0;
  std::string line;
  while (engine->ReadLine(&line, TIMEOUT_MS)) {
    out.lines.push_back(line);
    std::vector<std::string> w = Words(line);
    if (w.size() == 4 && IsNumber(w[0]) && w[1] == "nodes" && IsNumber(w[2]) && w[3] == "nps") {
      out.total = std::stoll(w[0]);
      EXPECT_EQ(out.total, sum);
      break;
    }
    // "position 7: 123456 nodes bestmove e2e4"
    bool ok = w.size() == 6 && w[0] == "position" && w[1] == std::to_string(out.lines.size()) + ":" &&
              IsNumber(w[2]) && w[3] == "nodes" && w[4] == "bestmove" && (IsMoveText(w[5]) || w[5] == "0000");
    EXPECT_TRUE(ok) << line;
    if (ok) sum += std::stoll(w[2]);
  }
  EXPECT_GE(out.lines.size(), 31u);  // at least 30 positions and the total
  return out;
}

TEST(Bench, SameCountWhateverTheStandardInput) {
  const EngineProcess::Input inputs[] = {EngineProcess::PIPE_INPUT, EngineProcess::EMPTY_INPUT,
                                         EngineProcess::CLOSED_INPUT, EngineProcess::TERMINAL_INPUT};
  long long first = -1;
  for (EngineProcess::Input input : inputs) {
    std::unique_ptr<EngineProcess> started;
    try {
      started.reset(new EngineProcess({"bench", SHALLOW}, input));
    } catch (const std::runtime_error& e) {
      ASSERT_EQ(input, EngineProcess::TERMINAL_INPUT) << e.what();
      std::printf("[ note ] no pseudo terminal here (%s): terminal input not tried\n", e.what());
      continue;
    }
    EngineProcess& engine = *started;
    BenchOutput out = ReadBench(&engine);
    EXPECT_EQ(engine.WaitExit(TIMEOUT_MS), 0) << "input kind " << input;
    ASSERT_GT(out.total, 0);
    if (first < 0) first = out.total;
    EXPECT_EQ(out.total, first) << "input kind " << input;
  }
}

// The command loop's "bench" counts the same, and leaves the engine as it was:
// input is read again and "info" lines are printed again.
TEST(Bench, CommandGivesTheSameCountAndRestoresTheEngine) {
  long long fromCommandLine;
  {
    EngineProcess engine({"bench", SHALLOW}, EngineProcess::EMPTY_INPUT);
    fromCommandLine = ReadBench(&engine).total;
  }
  EngineProcess engine;
  engine.Send(std::string("bench ") + SHALLOW);
  EXPECT_EQ(ReadBench(&engine).total, fromCommandLine);
  // Neither a search before it nor another table size changes the count.
  engine.Send("setoption name Hash value 1");
  engine.Send("go depth 6");
  EXPECT_TRUE(engine.WaitFor("bestmove ", TIMEOUT_MS));
  engine.Send(std::string("bench ") + SHALLOW);
  EXPECT_EQ(ReadBench(&engine).total, fromCommandLine);

  engine.Send("position startpos");
  engine.Send("go infinite");
  std::string line;
  EXPECT_TRUE(engine.WaitFor("info depth 1 ", TIMEOUT_MS, &line));
  engine.Send("stop");
  EXPECT_TRUE(engine.WaitFor("bestmove ", TIMEOUT_MS));
}

}  // namespace
