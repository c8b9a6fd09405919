// Time control: the budget of one move and the decisions to stop.
#include <algorithm>

#include "ostrel.h"

// A budget this large never ends an iteration in practice.
static const int NO_ITERATION_LIMIT = 999999000;
static const int DEFAULT_MOVES_TO_GO = 40;
static const int DEFAULT_MAX_DEPTH = 64;
// Kept back from every budget for the time the front end and the pipes
// take; a "Move Overhead" beyond it is latency the clock loses on every move.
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

// What a fixed "movetime" allows: the move must arrive within it, latency
// and all.
static int HardBudget(int hardLimit, int overhead) {
  int budget = hardLimit - overhead;
  return budget < 0 ? 0 : budget;
}

// What stays on the clock on the last move before the time control.
static int LastMoveReserve(int time) { return std::min(time / 10, LAST_MOVE_RESERVE_MAX); }

// The most a search may take from a clock holding `time`: all of it but a
// reserve and the move's own latency, so that neither the budget of a last
// move before the control nor its extension for a root in trouble can
// overstep the flag.
static int ClockDeadline(int time, int overhead) {
  int reserve = LastMoveReserve(time);
  if (reserve < MIN_CLOCK_RESERVE) reserve = MIN_CLOCK_RESERVE;
  int deadline = time - reserve - overhead;
  return deadline < 0 ? 0 : deadline;
}

// What the latency of the moves still to play before the control will take
// off the clock: each loses the overhead beyond the usual margin. Never more
// than half the clock, so that a front end's generous setting shrinks every
// move's thought a little rather than reducing it to nothing.
static int LatencyToCome(int time, int overhead, int movesToGo) {
  long long latency = (long long)std::max(overhead - SAFETY_MARGIN, 0) * movesToGo;
  return (int)std::min(latency, (long long)time / 2);
}

// moveTime from the side's clock, increment and moves to go, less the
// latency to come, then capped by a fixed "movetime"; stays -1 (no limit)
// when neither is given, and always with "infinite", which runs until
// "stop" whatever the clocks say. The deadline binds every timed search,
// whatever the budget allows.
void sTimer::SetMoveTiming() {
  int time = GetData(TIME);
  if (time >= 0) {
    deadline = ClockDeadline(time, moveOverhead);
    // A movestogo of 0 or less would divide by zero: treat it as not given.
    int movesToGo = GetData(MOVES_TO_GO);
    if (movesToGo <= 0) movesToGo = DEFAULT_MOVES_TO_GO;
    int latency = LatencyToCome(time, moveOverhead, movesToGo);

    if (movesToGo == 1) {
      int reserve = LastMoveReserve(time);
      SetData(TIME, time - reserve);
      moveTime = time - reserve - latency;
    } else {
      // 64-bit so that a large increment cannot overflow the sum.
      int usable = time - latency;
      long long share = ((long long)usable + (long long)GetData(INC) * (movesToGo - 1)) / movesToGo;
      moveTime = share > usable ? usable : (int)share;
    }
    moveTime -= SAFETY_MARGIN;
    if (moveTime < 0) moveTime = 0;
  }

  if (hardLimit >= 0) {
    int budget = HardBudget(hardLimit, moveOverhead);
    if (moveTime < 0 || budget < moveTime) moveTime = budget;
    if (deadline < 0 || budget < deadline) deadline = budget;
  }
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
int sTimer::ElapsedBetween(int start, int now) { return (int)((unsigned)now - (unsigned)start); }

int sTimer::GetElapsedTime() { return ElapsedBetween(startTime, GetMS()); }

// An iteration that ends past the deadline starts no other.
int sTimer::FinishIteration() {
  if (pondering) return 0;
  int elapsed = GetElapsedTime();
  return elapsed >= iterationTime || (deadline >= 0 && elapsed >= deadline);
}

// A root in trouble (a failed-low iteration, or its first move still open)
// gets half as much time again, but never beyond the deadline.
int sTimer::TimeHasElapsed() {
  long long limit = moveTime;
  if (GetData(FLAG_ROOT_FAIL_LOW) || GetData(FLAG_NO_FIRST_MOVE)) limit = (3LL * moveTime) / 2;
  if (deadline >= 0 && limit > deadline) limit = deadline;
  return GetElapsedTime() >= limit;
}

int sTimer::HasNoTimeLimit() { return moveTime < 0; }

int sTimer::GetSavedIterationTime() { return moveTime - GetElapsedTime(); }
