// Time budgets of one move and the decisions to stop.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "ostrel.h"

namespace {

const int NOT_GIVEN = INT_MIN;

struct BudgetCase {
  const char* name;
  int wtime, btime, winc, binc, movesToGo, moveTimeLimit, side;
  int moveTime, iterationTime, time, deadline;
};

// Fills the timer as the go command does.
void SetUpTimer(const BudgetCase& c) {
  Timer.Clear();
  if (c.wtime != NOT_GIVEN) Timer.SetData(W_TIME, c.wtime);
  if (c.btime != NOT_GIVEN) Timer.SetData(B_TIME, c.btime);
  if (c.winc != NOT_GIVEN) Timer.SetData(W_INC, c.winc);
  if (c.binc != NOT_GIVEN) Timer.SetData(B_INC, c.binc);
  if (c.movesToGo != NOT_GIVEN) Timer.SetData(MOVES_TO_GO, c.movesToGo);
  if (c.moveTimeLimit != NOT_GIVEN) Timer.hardLimit = c.moveTimeLimit;
  Timer.SetSideData(c.side);
  Timer.SetMoveTiming();
  Timer.SetIterationTiming();
}

// Pretends the search started `ms` milliseconds ago.
void StartedAgo(int ms) { Timer.startTime = (int)((unsigned)Timer.GetMS() - (unsigned)ms); }

void ClearFlags() {
  Timer.SetData(FLAG_ROOT_FAIL_LOW, 0);
  Timer.SetData(FLAG_NO_FIRST_MOVE, 0);
}

const int N = NOT_GIVEN;
const BudgetCase kBudgets[] = {
    {"even_clock", 60000, 60000, N, N, N, N, WHITE, 1490, 1117, 60000, 58990},
    {"last_move_small_clock", 5000, N, 2000, N, 1, N, WHITE, 4490, 3367, 4500, 4490},
    {"last_move_big_clock", 20000, N, N, N, 1, N, WHITE, 18990, 14242, 19000, 18990},
    {"ten_to_go_with_increment", 100000, N, 5000, N, 10, N, WHITE, 14490, 10867, 100000, 98990},
    {"share_capped_by_clock", 1000, N, 100000, N, 5, N, WHITE, 990, 742, 1000, 890},
    {"almost_flagged", 5, 5, N, N, N, N, WHITE, 0, 999999000, 5, 0},
    {"other_side_only", 60000, N, N, N, N, N, BLACK, -1, 999999000, -1, -1},
    {"black_uses_own_clock", 1000, 60000, 0, 0, N, N, BLACK, 1490, 1117, 60000, 58990},
    {"movestogo_zero_as_not_given", 60000, N, N, N, 0, N, WHITE, 1490, 1117, 60000, 58990},
    {"movestogo_negative_as_not_given", 60000, N, N, N, -3, N, WHITE, 1490, 1117, 60000, 58990},
    {"movetime_alone", N, N, N, N, N, 1000, WHITE, 990, 742, -1, 990},
    {"movetime_below_margin", N, N, N, N, N, 5, WHITE, 0, 999999000, -1, 0},
    {"movetime_smaller_than_clock", 60000, N, N, N, N, 1000, WHITE, 990, 742, 60000, 990},
    {"clock_smaller_than_movetime", 60000, N, N, N, N, 5000, WHITE, 1490, 1117, 60000, 4990},
    {"last_move_tiny_clock", 150, N, N, N, 1, N, WHITE, 125, 93, 135, 120},
    {"tiny_clock_big_increment", 100, N, 1000, N, N, N, WHITE, 90, 67, 100, 70},
    {"huge_increment_no_overflow", 100000, N, 2000000000, N, 30, N, WHITE, 99990, 74992, 100000, 98990},
};

// How a case is shown in the test's name and in failures: by its name,
// never by its bytes, which hold an address that changes with every build.
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class TimerBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(TimerBudget, GivesTheBudgetOfTheMove) {
  const BudgetCase& c = GetParam();
  SetUpTimer(c);
  EXPECT_EQ(Timer.moveTime, c.moveTime);
  EXPECT_EQ(Timer.iterationTime, c.iterationTime);
  EXPECT_EQ(Timer.GetData(TIME), c.time);
  EXPECT_EQ(Timer.deadline, c.deadline);
  EXPECT_EQ(Timer.HasNoTimeLimit(), c.moveTime < 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, TimerBudget, ::testing::ValuesIn(kBudgets),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Timer, ClearResetsEveryLimit) {
  Timer.hardLimit = 300;
  Timer.deadline = 250;
  Timer.nodeLimit = 5000;
  Timer.mateLimit = 3;
  Timer.infinite = 1;
  Timer.SetData(MOVES_TO_GO, 7);
  Timer.SetData(MAX_DEPTH, 3);
  Timer.moveTime = 1234;
  Timer.iterationTime = 900;
  Timer.Clear();
  EXPECT_EQ(Timer.GetData(W_TIME), -1);
  EXPECT_EQ(Timer.GetData(B_TIME), -1);
  EXPECT_EQ(Timer.GetData(W_INC), 0);
  EXPECT_EQ(Timer.GetData(B_INC), 0);
  EXPECT_EQ(Timer.GetData(MOVES_TO_GO), 40);
  EXPECT_EQ(Timer.GetData(MAX_DEPTH), 64);
  EXPECT_EQ(Timer.moveTime, -1);
  EXPECT_EQ(Timer.iterationTime, 999999000);
  EXPECT_EQ(Timer.hardLimit, -1);
  EXPECT_EQ(Timer.deadline, -1);
  EXPECT_EQ(Timer.nodeLimit, 0);
  EXPECT_EQ(Timer.mateLimit, 0);
  EXPECT_EQ(Timer.infinite, 0);
}

TEST(Timer, ClearKeepsTheFlags) {
  Timer.SetData(FLAG_ROOT_FAIL_LOW, 1);
  Timer.SetData(FLAG_NO_FIRST_MOVE, 1);
  Timer.Clear();
  EXPECT_EQ(Timer.GetData(FLAG_ROOT_FAIL_LOW), 1);
  EXPECT_EQ(Timer.GetData(FLAG_NO_FIRST_MOVE), 1);
  ClearFlags();
}

// The running search stops at moveTime, or at 3/2 of it while the root is
// in trouble. Margins of 50 ms or more keep the test clear of clock ticks.
TEST(Timer, TimeHasElapsedAtTheBudget) {
  SetUpTimer(kBudgets[0]);  // moveTime 1490
  ClearFlags();
  StartedAgo(1400);
  EXPECT_FALSE(Timer.TimeHasElapsed());
  StartedAgo(1490);
  EXPECT_TRUE(Timer.TimeHasElapsed());
}

TEST(Timer, FailLowAndOpenFirstMoveExtendByHalf) {
  for (int flag : {FLAG_ROOT_FAIL_LOW, FLAG_NO_FIRST_MOVE}) {
    SetUpTimer(kBudgets[0]);
    ClearFlags();
    Timer.SetData(flag, 1);
    StartedAgo(2100);
    EXPECT_FALSE(Timer.TimeHasElapsed()) << "flag " << flag;
    StartedAgo(2235);
    EXPECT_TRUE(Timer.TimeHasElapsed()) << "flag " << flag;
  }
  ClearFlags();
}

TEST(Timer, MovetimeIsNeverExceededThroughTheExtension) {
  SetUpTimer(kBudgets[10]);  // movetime 1000: moveTime 990
  ClearFlags();
  Timer.SetData(FLAG_ROOT_FAIL_LOW, 1);
  StartedAgo(990);
  EXPECT_TRUE(Timer.TimeHasElapsed());

  // With a shorter clock budget the extension stops at movetime - 10.
  BudgetCase c = kBudgets[0];
  c.moveTimeLimit = 2000;  // moveTime 1490, extension to 2235 capped at 1990
  SetUpTimer(c);
  Timer.SetData(FLAG_NO_FIRST_MOVE, 1);
  StartedAgo(1900);
  EXPECT_FALSE(Timer.TimeHasElapsed());
  StartedAgo(1990);
  EXPECT_TRUE(Timer.TimeHasElapsed());
  ClearFlags();
}

// The clock less its reserve bounds the budget and its extension: a last
// move before the control with 3000 ms left may not take 4035 ms.
TEST(Timer, TheClockDeadlineCutsTheBudgetAndItsExtension) {
  BudgetCase c = kBudgets[1];
  c.wtime = 3000;  // moveTime 2690 and deadline 2690, extension 4035
  SetUpTimer(c);
  Timer.SetData(FLAG_NO_FIRST_MOVE, 1);
  StartedAgo(2600);
  EXPECT_FALSE(Timer.TimeHasElapsed());
  StartedAgo(2690);
  EXPECT_TRUE(Timer.TimeHasElapsed());
  ClearFlags();

  SetUpTimer(kBudgets[4]);  // moveTime 990 from a 1000 ms clock: stops at 890
  StartedAgo(800);
  EXPECT_FALSE(Timer.TimeHasElapsed());
  StartedAgo(890);
  EXPECT_TRUE(Timer.TimeHasElapsed());

  // An iteration that ends past the deadline starts no other, even before
  // three quarters of the budget are gone.
  c = kBudgets[15];
  c.wtime = 40;  // moveTime 30, iterationTime 22, deadline 10
  SetUpTimer(c);
  StartedAgo(10);
  EXPECT_TRUE(Timer.FinishIteration());
}

TEST(Timer, FinishIterationAtThreeQuartersUnlessPondering) {
  SetUpTimer(kBudgets[0]);  // iterationTime 1117
  StartedAgo(1000);
  EXPECT_FALSE(Timer.FinishIteration());
  StartedAgo(1117);
  EXPECT_TRUE(Timer.FinishIteration());
  pondering = 1;
  EXPECT_FALSE(Timer.FinishIteration());
  pondering = 0;
}

struct OverheadCase {
  int time, movesToGo, overhead;  // movesToGo N: not given
  int moveTime, deadline;
};

// "Move Overhead" is the latency of every move: the deadline keeps one
// move's worth back from the clock, and each budget gives up what the moves
// still to play will lose beyond the usual 10 ms, but never more than half
// the clock, so a front end's generous setting thins every move's thought
// without reducing it to nothing.
TEST(Timer, MoveOverheadIsLatencyOffTheWholeClock) {
  const OverheadCase cases[] = {
      {60000, N, 10, 1490, 58990},  // the default changes nothing
      {60000, N, 0, 1490, 59000},   {5000, N, 10, 115, 4490},
      {5000, N, 50, 75, 4450},   // (5000 - 40 x 40) / 40 - 10
      {5000, N, 100, 52, 4400},  // latency capped at half the clock
      {5000, N, 200, 52, 4300},     {5000, N, 1000, 52, 3500},
      {10000, N, 200, 115, 8800},                                 // (10000 - 5000) / 40 - 10
      {60000, N, 2000, 740, 57000}, {3000, 1, 1000, 1700, 1700},  // the last move: one move's latency
      {3000, 1, 10, 2690, 2690},
  };
  for (const OverheadCase& c : cases) {
    Timer.moveOverhead = c.overhead;
    SetUpTimer({"overhead", c.time, c.time, N, N, c.movesToGo, N, WHITE, 0, 0, 0, 0});
    std::string what = std::to_string(c.time) + " ms, overhead " + std::to_string(c.overhead);
    EXPECT_EQ(Timer.moveTime, c.moveTime) << what;
    EXPECT_EQ(Timer.deadline, c.deadline) << what;
  }
  Timer.moveOverhead = DEFAULT_MOVE_OVERHEAD;
}

// Each millisecond of overhead may take a little off the move, never all of
// it: no setting up to the option's top makes the budget fall off a cliff.
TEST(Timer, MoveOverheadShrinksTheBudgetSmoothly) {
  for (int time : {5000, 10000, 60000}) {
    int last = INT_MAX;
    for (int overhead = 0; overhead <= 5000; overhead++) {
      Timer.moveOverhead = overhead;
      SetUpTimer({"overhead", time, time, N, N, N, N, WHITE, 0, 0, 0, 0});
      ASSERT_LE(Timer.moveTime, last) << time << " ms, overhead " << overhead;
      ASSERT_GE(Timer.moveTime, time / 2 / 40 - DEFAULT_MOVE_OVERHEAD)
          << time << " ms, overhead " << overhead;
      last = Timer.moveTime;
    }
  }
  Timer.moveOverhead = DEFAULT_MOVE_OVERHEAD;
}

// Every decision reads the budgets as they are: with an overhead the stop,
// its extension and the end of iterations come at moveTime, one and a half
// times it, and three quarters of it.
TEST(Timer, DecisionsFollowTheBudgetWithAnOverhead) {
  const int EARLY = 50;  // clear of clock ticks
  Timer.moveOverhead = 2000;
  SetUpTimer({"overhead", 60000, 60000, N, N, N, N, WHITE, 0, 0, 0, 0});  // moveTime 740
  ClearFlags();
  StartedAgo(740 - EARLY);
  EXPECT_FALSE(Timer.TimeHasElapsed());
  StartedAgo(740);
  EXPECT_TRUE(Timer.TimeHasElapsed());
  StartedAgo(555 - EARLY);
  EXPECT_FALSE(Timer.FinishIteration());
  StartedAgo(555);
  EXPECT_TRUE(Timer.FinishIteration());
  Timer.SetData(FLAG_ROOT_FAIL_LOW, 1);
  StartedAgo(1110 - EARLY);
  EXPECT_FALSE(Timer.TimeHasElapsed());
  StartedAgo(1110);
  EXPECT_TRUE(Timer.TimeHasElapsed());
  ClearFlags();
  Timer.moveOverhead = DEFAULT_MOVE_OVERHEAD;
}

TEST(Timer, SavedTimeIsTheUnusedBudget) {
  SetUpTimer(kBudgets[0]);  // moveTime 1490
  StartedAgo(1000);
  int saved = Timer.GetSavedIterationTime();
  EXPECT_LE(saved, 490);
  EXPECT_GT(saved, 400);
}

// Readings on both sides of the 32-bit clock's wrap: the time between two
// of them is their distance on the clock, never 2^32 less.
TEST(Timer, ElapsedTimeIsRightAcrossTheClockWrap) {
  const struct {
    int start, now, elapsed;
  } cases[] = {
      {1000, 1150, 150},               // no wrap
      {INT_MAX - 5, INT_MIN + 5, 11},  // across the signed wrap
      {INT_MAX, INT_MIN, 1},           // the wrap itself
      {-10, 5, 15},                    // across zero (the unsigned wrap)
      {(int)0xfffffff0u, 0x10, 0x20},  // the tick count wrapping to 0
      {INT_MIN + 5, INT_MIN + 5, 0},   // no time at all
  };
  for (const auto& c : cases)
    EXPECT_EQ(sTimer::ElapsedBetween(c.start, c.now), c.elapsed) << c.start << " to " << c.now;

  // The search reads the real clock the same way, wherever it stands: a
  // start 150 ms ago is at least 150 ms ago, and nowhere near a wrap away
  // (the bound is loose, for a machine that stalls the test).
  Timer.moveTime = 1000;
  Timer.startTime = (int)((unsigned)Timer.GetMS() - 150u);
  EXPECT_GE(Timer.GetElapsedTime(), 150);
  EXPECT_LT(Timer.GetElapsedTime(), 60000);
  EXPECT_LE(Timer.GetSavedIterationTime(), 850);
}

}  // namespace
