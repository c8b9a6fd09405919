// Clocks that leave no room for error: whatever the budget of the move, the
// best move must reach the front end before the flag falls, with a reserve
// left for the front end's own latency.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "protocol/engine_process.h"
#include "protocol/game_replay.h"
#include "protocol/line_format.h"

namespace {

const int TIMEOUT_MS = 20000;
const int MIN_RESERVE_MS = 20;

struct ClockCase {
  const char* name;
  int time, inc, movesToGo;  // movesToGo 0: not given
};

// The last move before a control is where a budget of the whole clock, with
// half as much again for a root in trouble, used to overstep the flag.
const ClockCase kClocks[] = {
    {"last_move_50ms", 50, 0, 1},           {"last_move_150ms", 150, 0, 1},
    {"last_move_1s", 1000, 0, 1},           {"last_move_3s", 3000, 0, 1},
    {"two_to_go_300ms", 300, 0, 2},         {"two_to_go_2s", 2000, 0, 2},
    {"three_to_go_3s", 3000, 0, 3},         {"small_clock_big_inc", 100, 1000, 0},
    {"share_above_clock", 1000, 100000, 5}, {"sudden_death_30ms", 30, 0, 0},
};

struct ClockPosition {
  const char* name;
  const char* fen;
};

const ClockPosition kPositions[] = {
    {"quiet_opening", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"tactical", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
    {"endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"},
};

// "Move Overhead": the default, none at all, and a front end across a
// network that needs a second.
const int kOverheads[] = {10, 0, 1000};
const int DEFAULT_OVERHEAD = 10;

// Shown by name in the test's name and in failures.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ClockPosition& p, std::ostream* os) { *os << p.name; }

// What must stay on the clock: a tenth of it (a second once it holds more
// than ten), never less than a few milliseconds.
int Reserve(int time) { return std::max(std::min(time / 10, 1000), MIN_RESERVE_MS); }

// When the best move must have arrived: the overhead moves the limit by its
// difference to the default, but a first iteration always completes, which
// takes no longer than the tightest clock of the table allows.
int Limit(int time, int overhead) {
  int free = time - Reserve(time);
  return std::max(free - (overhead - DEFAULT_OVERHEAD), std::min(free, 10));
}

std::string GoCommand(const ClockCase& c) {
  std::string go = "go wtime " + std::to_string(c.time) + " btime " + std::to_string(c.time);
  if (c.inc) go += " winc " + std::to_string(c.inc) + " binc " + std::to_string(c.inc);
  if (c.movesToGo) go += " movestogo " + std::to_string(c.movesToGo);
  return go;
}

// A loaded machine can keep the engine off the processor past a limit of a
// few tens of milliseconds; a budget that oversteps the flag oversteps it on
// every try, so a case fails only when all its tries arrive late.
const int TRIES = 3;

// Plays the go command to a fresh engine; gives the milliseconds until its
// best move arrived, and the bestmove line.
long long TimeOneMove(const char* fen, const ClockCase& c, int overhead, std::string* line,
                      std::vector<std::string>* lines = nullptr) {
  EngineProcess engine;
  if (overhead != DEFAULT_OVERHEAD)
    engine.Send("setoption name Move Overhead value " + std::to_string(overhead));
  engine.Send(std::string("position fen ") + fen);
  engine.Send("isready");
  if (!engine.WaitFor("readyok", TIMEOUT_MS)) return -1;
  long long start = NowMs();
  engine.Send(GoCommand(c));
  if (!engine.WaitFor("bestmove", TIMEOUT_MS, line, lines)) return -1;
  return NowMs() - start;
}

// One engine per position and clock, so that the cases can run side by side.
class TightClock : public ::testing::TestWithParam<std::tuple<ClockPosition, ClockCase, int>> {};

TEST_P(TightClock, BestMoveArrivesBeforeTheFlagLessItsReserve) {
  const char* fen = std::get<0>(GetParam()).fen;
  const ClockCase& c = std::get<1>(GetParam());
  int overhead = std::get<2>(GetParam());
  sPosition p = FromFen(fen);
  std::vector<std::string> legal = LegalMoveTexts(&p);
  std::vector<long long> times;
  for (int t = 0; t < TRIES; t++) {
    std::string line;
    long long ms = TimeOneMove(fen, c, overhead, &line);
    ASSERT_GE(ms, 0) << "no answer within " << TIMEOUT_MS << " ms";
    std::vector<std::string> w = Words(line);
    ASSERT_GE(w.size(), 2u);
    EXPECT_NE(std::find(legal.begin(), legal.end(), w[1]), legal.end()) << line;
    times.push_back(ms);
    if (ms < Limit(c.time, overhead)) break;
  }
  EXPECT_LT(times.back(), Limit(c.time, overhead))
      << "every try arrived late: " << ::testing::PrintToString(times);
}

INSTANTIATE_TEST_SUITE_P(Clocks, TightClock,
                         ::testing::Combine(::testing::ValuesIn(kPositions), ::testing::ValuesIn(kClocks),
                                            ::testing::ValuesIn(kOverheads)),
                         [](const ::testing::TestParamInfo<TightClock::ParamType>& info) {
                           int overhead = std::get<2>(info.param);
                           std::string name =
                               std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                           // The default keeps the names the cases always had.
                           if (overhead != DEFAULT_OVERHEAD) name += "_overhead_" + std::to_string(overhead);
                           return name;
                         });

// The deepest iteration among a search's info lines.
int DeepestIteration(const std::vector<std::string>& lines) {
  int deepest = 0;
  for (const std::string& l : lines) {
    std::vector<std::string> w = Words(l);
    if (w.size() > 2 && w[0] == "info" && w[1] == "depth") deepest = std::max(deepest, std::stoi(w[2]));
  }
  return deepest;
}

struct LatencyCase {
  int time, overhead;
};

void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.time << "ms_overhead_" << c.overhead; }

// Front ends across a network ask for hundreds of milliseconds up to a few
// seconds of overhead. On a short clock the move must still arrive before
// the flag less that overhead, and still be thought about: deeper than the
// first iteration, which is all that a budget reduced to nothing allows.
const LatencyCase kLatencies[] = {{5000, 100}, {5000, 200}, {5000, 1000}, {60000, 2000}};

class LatencyClock : public ::testing::TestWithParam<std::tuple<ClockPosition, LatencyCase>> {};

TEST_P(LatencyClock, TheMoveIsThoughtAboutAndArrivesBeforeTheFlagLessTheOverhead) {
  const char* fen = std::get<0>(GetParam()).fen;
  const LatencyCase& l = std::get<1>(GetParam());
  ClockCase c = {"sudden_death", l.time, 0, 0};
  long long ms = -1;
  int depth = 0;
  for (int t = 0; t < TRIES; t++) {
    std::string line;
    std::vector<std::string> lines;
    ms = TimeOneMove(fen, c, l.overhead, &line, &lines);
    ASSERT_GE(ms, 0) << "no answer within " << TIMEOUT_MS << " ms";
    depth = DeepestIteration(lines);
    if (ms < Limit(c.time, l.overhead) && depth > 1) break;
  }
  EXPECT_LT(ms, Limit(c.time, l.overhead)) << "every try arrived late";
  EXPECT_GT(depth, 1) << "every try stopped after the first iteration";
}

INSTANTIATE_TEST_SUITE_P(Clocks, LatencyClock,
                         ::testing::Combine(::testing::ValuesIn(kPositions), ::testing::ValuesIn(kLatencies)),
                         [](const ::testing::TestParamInfo<LatencyClock::ParamType>& info) {
                           const LatencyCase& l = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" + std::to_string(l.time) +
                                  "ms_overhead_" + std::to_string(l.overhead);
                         });

}  // namespace
