// Time budgets of one move and the decisions to stop.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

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

// "Move Overhead" moves every decision (the stop, its extension, the end of
// iterations, the clock's deadline) earlier by its difference to the 10 ms
// the budgets keep back; at 10 nothing moves.
TEST(Timer, MoveOverheadMovesEveryDecisionByItsDifference) {
  const int EARLY = 50;  // clear of clock ticks
  for (int overhead : {0, 10, 1000}) {
    Timer.moveOverhead = overhead;
    int shift = overhead - DEFAULT_MOVE_OVERHEAD;
    SetUpTimer(kBudgets[0]);  // moveTime 1490, iterationTime 1117
    ClearFlags();
    StartedAgo(1490 - shift - EARLY);
    EXPECT_FALSE(Timer.TimeHasElapsed()) << overhead;
    StartedAgo(1490 - shift);
    EXPECT_TRUE(Timer.TimeHasElapsed()) << overhead;
    StartedAgo(1117 - shift - EARLY);
    EXPECT_FALSE(Timer.FinishIteration()) << overhead;
    StartedAgo(1117 - shift);
    EXPECT_TRUE(Timer.FinishIteration()) << overhead;
    Timer.SetData(FLAG_ROOT_FAIL_LOW, 1);
    StartedAgo(2235 - shift - EARLY);
    EXPECT_FALSE(Timer.TimeHasElapsed()) << overhead;
    StartedAgo(2235 - shift);
    EXPECT_TRUE(Timer.TimeHasElapsed()) << overhead;

    BudgetCase c = kBudgets[1];
    c.wtime = 3000;  // the last move before the control: deadline 2690
    SetUpTimer(c);
    StartedAgo(2690 - shift - EARLY);
    EXPECT_FALSE(Timer.TimeHasElapsed()) << overhead;
    StartedAgo(2690 - shift);
    EXPECT_TRUE(Timer.TimeHasElapsed()) << overhead;
    ClearFlags();
  }
  Timer.moveOverhead = DEFAULT_MOVE_OVERHEAD;
}

TEST(Timer, SavedTimeIsTheUnusedBudget) {
  SetUpTimer(kBudgets[0]);  // moveTime 1490
  StartedAgo(1000);
  int saved = Timer.GetSavedIterationTime();
  EXPECT_LE(saved, 490);
  EXPECT_GT(saved, 400);
}

// A start just before the 32-bit clock wraps and one 11 ms later, just
// after it: elapsed times must differ by those 11 ms, not by 2^32.
TEST(Timer, ElapsedTimeIsRightAcrossTheClockWrap) {
  int beforeWrap = INT_MAX - 5;
  int afterWrap = INT_MIN + 5;
  Timer.startTime = beforeWrap;
  int fromBefore = Timer.GetElapsedTime();
  Timer.startTime = afterWrap;
  int fromAfter = Timer.GetElapsedTime();
  // The second reading may come a tick after the first, which takes that
  // tick off the difference.
  EXPECT_GE(fromBefore - fromAfter, 10);
  EXPECT_LE(fromBefore - fromAfter, 11);

  // An ordinary reading stays small and positive wherever the clock stands.
  Timer.moveTime = 1000;
  Timer.startTime = (int)((unsigned)Timer.GetMS() - 150u);
  EXPECT_GE(Timer.GetElapsedTime(), 150);
  EXPECT_LT(Timer.GetElapsedTime(), 250);
  EXPECT_GT(Timer.GetSavedIterationTime(), 750);
}

}  // namespace
