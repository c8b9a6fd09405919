// Time control: the budget of one move and the decisions to stop.
#include <algorithm>

#include "ostrel.h"

// A budget this large never ends an iteration in practice.
static const int NO_ITERATION_LIMIT = 999999000;
static const int DEFAULT_MOVES_TO_GO = 40;
static const int DEFAULT_MAX_DEPTH = 64;
// Kept back for the time the front end and the pipes take; the "Move
// Overhead" option moves every decision by its difference to this.
static const int SAFETY_MARGIN = DEFAULT_MOVE_OVERHEAD;
// On the last move before the time control a tenth of the clock stays on
// it, but never more than this.
static const int LAST_MOVE_RESERVE_MAX = 1000;
// However small the clock, this much of it is never spent: the front end
// and the operating system need a few milliseconds to pass the move on.
static const int MIN_CLOCK_RESERVE = 20;

// Defaults for a new go command; the two flags, TIME, INC and startTime
// are left alone (the flags are set again when the search starts).
void sTimer::Clear() {
  SetData(W_TIME, -1);
  SetData(B_TIME, -1);
  SetData(W_INC, 0);
  SetData(B_INC, 0);
  SetData(MOVES_TO_GO, DEFAULT_MOVES_TO_GO);
  SetData(MAX_DEPTH, DEFAULT_MAX_DEPTH);
  moveTime = -1;
  iterationTime = NO_ITERATION_LIMIT;
  hardLimit = -1;
  deadline = -1;
  nodeLimit = 0;
  mateLimit = 0;
  infinite = 0;
}

void sTimer::SetData(int slot, int val) { data[slot] = val; }

int sTimer::GetData(int slot) { return data[slot]; }

void sTimer::SetSideData(int side) {
  if (side == WHITE) {
    SetData(TIME, GetData(W_TIME));
    SetData(INC, GetData(W_INC));
  } else {
    SetData(TIME, GetData(B_TIME));
    SetData(INC, GetData(B_INC));
  }
}

// What a fixed "movetime" allows, the safety margin kept back.
static int HardBudget(int hardLimit) {
  int budget = hardLimit - SAFETY_MARGIN;
  return budget < 0 ? 0 : budget;
}

// What stays on the clock on the last move before the time control.
static int LastMoveReserve(int time) { return std::min(time / 10, LAST_MOVE_RESERVE_MAX); }

// The most a search may take from a clock holding `time`: all of it but a
// reserve for latency, so that neither the budget of a last move before the
// control nor its extension for a root in trouble can overstep the flag.
static int ClockDeadline(int time) {
  int reserve = LastMoveReserve(time);
  if (reserve < MIN_CLOCK_RESERVE) reserve = MIN_CLOCK_RESERVE;
  int deadline = time - reserve - SAFETY_MARGIN;
  return deadline < 0 ? 0 : deadline;
}

// moveTime from the side's clock, increment and moves to go, then capped by
// a fixed "movetime"; stays -1 (no limit) when neither is given, and always
// with "infinite", which runs until "stop" whatever the clocks say. The
// deadline binds every timed search, whatever the budget allows.
void sTimer::SetMoveTiming() {
  int time = GetData(TIME);
  if (time >= 0) {
    deadline = ClockDeadline(time);
    // A movestogo of 0 or less would divide by zero: treat it as not given.
    int movesToGo = GetData(MOVES_TO_GO);
    if (movesToGo <= 0) movesToGo = DEFAULT_MOVES_TO_GO;

    if (movesToGo == 1) {
      int reserve = LastMoveReserve(time);
      SetData(TIME, time - reserve);
      moveTime = time - reserve;
    } else {
      // 64-bit so that a large increment cannot overflow the sum.
      long long share = ((long long)time + (long long)GetData(INC) * (movesToGo - 1)) / movesToGo;
      moveTime = share > time ? time : (int)share;
    }
    moveTime -= SAFETY_MARGIN;
    if (moveTime < 0) moveTime = 0;
  }

  if (hardLimit >= 0 && (moveTime < 0 || HardBudget(hardLimit) < moveTime)) moveTime = HardBudget(hardLimit);
  if (hardLimit >= 0 && (deadline < 0 || HardBudget(hardLimit) < deadline)) deadline = HardBudget(hardLimit);
  if (infinite) moveTime = deadline = -1;
}

void sTimer::SetStartTime() { startTime = GetMS(); }

// No new iteration once three quarters of the budget are gone.
void sTimer::SetIterationTiming() {
  if (moveTime > 0)
    iterationTime = (int)((3LL * moveTime) / 4);
  else
    iterationTime = NO_ITERATION_LIMIT;
}

// The clock wraps around; the unsigned difference stays right across a wrap.
int sTimer::GetElapsedTime() { return (int)((unsigned)GetMS() - (unsigned)startTime); }

// The elapsed time as the budgets see it: a front end that needs more than
// the usual margin for its latency gets every decision that much earlier.
static int DecisionTime(sTimer* t) { return t->GetElapsedTime() + t->moveOverhead - SAFETY_MARGIN; }

// An iteration that ends past the deadline starts no other.
int sTimer::FinishIteration() {
  if (pondering) return 0;
  int elapsed = DecisionTime(this);
  return elapsed >= iterationTime || (deadline >= 0 && elapsed >= deadline);
}

// A root in trouble (a failed-low iteration, or its first move still open)
// gets half as much time again, but never beyond the deadline.
int sTimer::TimeHasElapsed() {
  long long limit = moveTime;
  if (GetData(FLAG_ROOT_FAIL_LOW) || GetData(FLAG_NO_FIRST_MOVE)) limit = (3LL * moveTime) / 2;
  if (deadline >= 0 && limit > deadline) limit = deadline;
  return DecisionTime(this) >= limit;
}

int sTimer::HasNoTimeLimit() { return moveTime < 0; }

int sTimer::GetSavedIterationTime() { return moveTime - DecisionTime(this); }
