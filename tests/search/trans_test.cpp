// The transposition table: sizing, probe and store, mate distances, the
// replacement rule and the fallback when memory is short.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <new>

#include "ostrel.h"

namespace {
// The heap as a short machine would have it: every block larger than
// heapLimit bytes is refused. The table asks through the non-throwing new,
// on Linux its aligned form (for huge pages).
size_t heapLimit = SIZE_MAX;
}  // namespace

// Stand in for the library's non-throwing array new so that a test can
// make large blocks unobtainable; otherwise they pass every request on.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (size > heapLimit) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  if (size > heapLimit) return nullptr;
  try {
    return ::operator new[](size, align);
  } catch (...) {
    return nullptr;
  }
}

namespace {

const int MB_SLOTS = 65536;
const int BUCKET_INDEX = 16;  // an arbitrary bucket of the 1 MB table

// Distinct keys that all fall into the bucket starting at BUCKET_INDEX.
U64 KeyInBucket(int n) { return ((U64)(n + 1) << 40) | BUCKET_INDEX; }

ENTRY* Slot(int i) { return TransTable.tt + BUCKET_INDEX + i; }

// Each test gets an empty 1 MB table; the programs' own 16 MB come back after.
class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override { TransTable.Alloc(1); }
  void TearDown() override { TransTable.Alloc(16); }
};

TEST_F(TransTableTest, SizeIsLargestPowerOfTwoWithinTheOptionRange) {
  struct Case {
    int request, megabytes;
  } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {16, 16}, {100, 64}, {127, 64}, {128, 128}};
  for (const Case& c : cases) {
    TransTable.Alloc(c.request);
    ASSERT_NE(TransTable.tt, nullptr) << c.request;
    EXPECT_EQ(TransTable.tt_size, c.megabytes * MB_SLOTS) << c.request;
    EXPECT_EQ(TransTable.tt_mask, c.megabytes * MB_SLOTS - 4) << c.request;
  }
}

TEST_F(TransTableTest, AllocAndClearEmptyTheTableAndResetTheDate) {
  TransTable.ChangeDate();
  TransTable.Store(KeyInBucket(0), 1234, 50, EXACT, 8, 0);
  TransTable.Clear();
  EXPECT_EQ(TransTable.tt_date, 0);
  int move = -1, score = -1;
  EXPECT_EQ(TransTable.Retrieve(KeyInBucket(0), &move, &score, -INF, INF, 0, 0), 0);
  EXPECT_EQ(move, -1);
  EXPECT_EQ(Slot(0)->key, 0u);

  TransTable.Store(KeyInBucket(0), 1234, 50, EXACT, 8, 0);
  TransTable.Alloc(1);  // the same size again still empties it
  EXPECT_EQ(TransTable.Retrieve(KeyInBucket(0), &move, &score, -INF, INF, 0, 0), 0);
}

TEST_F(TransTableTest, DateRunsModulo256) {
  for (int i = 0; i < 255; i++) TransTable.ChangeDate();
  EXPECT_EQ(TransTable.tt_date, 255);
  TransTable.ChangeDate();
  EXPECT_EQ(TransTable.tt_date, 0);
}

TEST_F(TransTableTest, ExactEntryEndsTheNodeOnlyOutsideTheWindow) {
  TransTable.Store(KeyInBucket(0), 777, 10, EXACT, 8, 0);
  struct Case {
    int alpha, beta, answer;
  } cases[] = {{10, 50, 1}, {-20, 10, 1}, {0, 20, 0}, {9, 11, 0}};
  for (const Case& c : cases) {
    int move = 0, score = -12345;
    EXPECT_EQ(TransTable.Retrieve(KeyInBucket(0), &move, &score, c.alpha, c.beta, 8, 3), c.answer)
        << c.alpha << " " << c.beta;
    EXPECT_EQ(score, 10);
    EXPECT_EQ(move, 777);
  }
}

TEST_F(TransTableTest, BoundsAnswerOnTheirOwnSideOnly) {
  struct Case {
    int flags, alpha, beta, answer;
  } cases[] = {
      {UPPER, 10, 50, 1},   // the stored 10 as an upper bound answers at alpha
      {UPPER, 9, 50, 0},    // above alpha it does not
      {UPPER, -50, 10, 0},  // nor at beta
      {LOWER, -50, 10, 1},  // as a lower bound it answers at beta
      {LOWER, -50, 11, 0},  // below beta it does not
      {LOWER, 10, 50, 0},   // nor at alpha
      {NONE, 10, 50, 0},    // without a bound it never answers
      {NONE, -50, 10, 0},
  };
  for (const Case& c : cases) {
    TransTable.Store(KeyInBucket(0), 0, 10, c.flags, 8, 0);
    int move = 0, score = 0;
    EXPECT_EQ(TransTable.Retrieve(KeyInBucket(0), &move, &score, c.alpha, c.beta, 8, 0), c.answer)
        << "flags " << c.flags << " window " << c.alpha << " " << c.beta;
  }
}

TEST_F(TransTableTest, ShallowEntryGivesItsMoveAndIsRefreshedButNoScore) {
  TransTable.Store(KeyInBucket(0), 555, 10, EXACT, 7, 0);
  TransTable.ChangeDate();
  TransTable.ChangeDate();
  int move = 0, score = -12345;
  EXPECT_EQ(TransTable.Retrieve(KeyInBucket(0), &move, &score, -INF, INF, 8, 0), 0);
  EXPECT_EQ(score, -12345);
  EXPECT_EQ(move, 555);
  EXPECT_EQ(Slot(0)->date, 2);

  // One quarter ply less asked for is deep enough.
  EXPECT_EQ(TransTable.Retrieve(KeyInBucket(0), &move, &score, -INF, 0, 7, 0), 1);
  EXPECT_EQ(score, 10);
}

TEST_F(TransTableTest, ProbeWithoutMatchWritesNothing) {
  TransTable.Store(KeyInBucket(0), 555, 10, EXACT, 8, 0);
  int move = -1, score = -1;
  EXPECT_EQ(TransTable.Retrieve(KeyInBucket(1), &move, &score, -INF, INF, 0, 0), 0);
  EXPECT_EQ(move, -1);
  EXPECT_EQ(score, -1);
}

TEST_F(TransTableTest, MateScoresAreStoredFromTheStoringNode) {
  struct Case {
    int score, storePly, stored, probePly, read;
  } cases[] = {
      {31990, 5, 31995, 7, 31988},     // a mate, counted from the storing node
      {-31990, 5, -31995, 7, -31988},  // being mated, the same way
      {30000, 2, 30002, 0, 30002},     // just past the largest evaluation: a mate score
      {29999, 5, 29999, 7, 29999},     // the largest evaluation is kept as it is
      {-29999, 5, -29999, 7, -29999},  // and so is the lowest
      {500, 5, 500, 7, 500},
  };
  for (const Case& c : cases) {
    TransTable.Store(KeyInBucket(0), 0, c.score, EXACT, 8, c.storePly);
    EXPECT_EQ(Slot(0)->score, c.stored) << c.score;
    int move = 0, score = 0;
    TransTable.Retrieve(KeyInBucket(0), &move, &score, -INF, INF, 8, c.probePly);
    EXPECT_EQ(score, c.read) << c.score;
  }
}

TEST_F(TransTableTest, MoveZeroKeepsTheMoveOfTheSamePositionOnly) {
  TransTable.Store(KeyInBucket(0), 4484, 10, LOWER, 8, 0);
  TransTable.Store(KeyInBucket(0), 0, 20, UPPER, 12, 0);
  EXPECT_EQ(Slot(0)->move, 4484);
  EXPECT_EQ(Slot(0)->score, 20);
  EXPECT_EQ(Slot(0)->flags, UPPER);
  EXPECT_EQ(Slot(0)->depth, 12);

  // A full bucket: a move-less store of a new position wipes the move.
  for (int i = 1; i < 4; i++) TransTable.Store(KeyInBucket(i), 100 + i, 0, EXACT, 40, 0);
  TransTable.Store(KeyInBucket(9), 0, 0, UPPER, 4, 0);
  EXPECT_EQ(Slot(0)->key, KeyInBucket(9));
  EXPECT_EQ(Slot(0)->move, 0);
}

TEST_F(TransTableTest, DepthIsStoredAsItsLowEightBits) {
  TransTable.Store(KeyInBucket(0), 0, 0, EXACT, 256, 0);
  EXPECT_EQ(Slot(0)->depth, 0);
  TransTable.Store(KeyInBucket(0), 0, 0, EXACT, 260, 0);
  EXPECT_EQ(Slot(0)->depth, 4);
}

// Fills the bucket with four other positions of the given dates and depths,
// stores a fifth and reports which slot it went to.
int ReplacedSlot(int date, const int dates[4], const int depths[4], int matchSlot) {
  TransTable.Clear();
  for (int i = 0; i < 4; i++) {
    Slot(i)->key = KeyInBucket(i);
    Slot(i)->date = (int16_t)dates[i];
    Slot(i)->depth = (uint8_t)depths[i];
    Slot(i)->move = (int16_t)(100 + i);
    if (dates[i] == 0 && depths[i] == 0) Slot(i)->key = 0;  // an empty slot
  }
  if (matchSlot >= 0) Slot(matchSlot)->key = KeyInBucket(9);
  TransTable.tt_date = date;
  TransTable.Store(KeyInBucket(9), 4228, 33, LOWER, 9, 0);
  int found = -1;
  for (int i = 0; i < 4; i++)
    if (Slot(i)->key == KeyInBucket(9)) {
      EXPECT_EQ(found, -1) << "stored twice";
      found = i;
      EXPECT_EQ(Slot(i)->date, date);
      EXPECT_EQ(Slot(i)->move, 4228);
      EXPECT_EQ(Slot(i)->score, 33);
      EXPECT_EQ(Slot(i)->depth, 9);
      EXPECT_EQ(Slot(i)->flags, LOWER);
    }
  return found;
}

TEST_F(TransTableTest, ReplacesOlderSearchesFirstThenShallowestEarliest) {
  struct Case {
    const char* what;
    int date;
    int dates[4];
    int depths[4];
    int matchSlot;
    int expected;
  } cases[] = {
      {"shallowest in whole plies, earliest on a tie", 3, {3, 3, 3, 3}, {12, 7, 5, 16}, -1, 1},
      {"all equal: the first slot", 3, {3, 3, 3, 3}, {8, 8, 8, 8}, -1, 0},
      {"the last slot when it alone is shallowest", 3, {3, 3, 3, 3}, {16, 16, 16, 15}, -1, 3},
      {"an older search loses whatever its depth", 3, {3, 3, 2, 3}, {4, 4, 255, 4}, -1, 2},
      {"the oldest of several older searches", 3, {1, 0, 2, 3}, {4, 200, 4, 4}, -1, 1},
      {"dates wrap: 250 is six searches old at 0", 0, {0, 250, 255, 0}, {4, 4, 4, 4}, -1, 1},
      {"an empty slot counts as date 0 depth 0", 0, {0, 0, 0, 0}, {4, 4, 0, 4}, -1, 2},
      {"the same position wins over any age", 5, {0, 5, 5, 5}, {0, 40, 40, 40}, 3, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplacedSlot(c.date, c.dates, c.depths, c.matchSlot), c.expected) << c.what;
}

TEST_F(TransTableTest, RefineScoreTakesTheLargerForAnUpperBound) {
  struct Case {
    int flags, stored, input, expected;
  } cases[] = {
      {UPPER, 40, 10, 40}, {UPPER, 40, 60, 60}, {EXACT, 40, 10, 40}, {EXACT, 40, 60, 60},
      {LOWER, 40, 10, 10}, {LOWER, 40, 60, 40}, {NONE, 40, 10, 10},
  };
  for (const Case& c : cases) {
    TransTable.Store(KeyInBucket(0), 0, c.stored, c.flags, 4, 0);
    EXPECT_EQ(TransTable.RefineScore(KeyInBucket(0), c.input), c.expected)
        << "flags " << c.flags << " input " << c.input;
  }
  EXPECT_EQ(TransTable.RefineScore(KeyInBucket(1), 77), 77);
}

TEST_F(TransTableTest, RefineScoreIgnoresDepthPlyAndDate) {
  TransTable.Store(KeyInBucket(0), 0, 31990, UPPER, 0, 5);  // kept as 31995
  TransTable.ChangeDate();
  EXPECT_EQ(TransTable.RefineScore(KeyInBucket(0), 0), 31995);
  EXPECT_EQ(Slot(0)->date, 0);
}

class ShortMemory {
 public:
  explicit ShortMemory(size_t limit) { heapLimit = limit; }
  ~ShortMemory() { heapLimit = SIZE_MAX; }
};

// The table works: a store is found again.
void ExpectRoundTrip() {
  TransTable.Store(12345, 4484, 10, EXACT, 8, 0);
  int move = 0, score = 0;
  EXPECT_EQ(TransTable.Retrieve(12345, &move, &score, 20, 30, 8, 0), 1);
  EXPECT_EQ(move, 4484);
}

TEST_F(TransTableTest, ShortMemoryHalvesTheSizeUntilItFits) {
  ShortMemory heap((size_t)40 << 20);
  TransTable.Alloc(4096);
  EXPECT_EQ(TransTable.tt_size, 32 * MB_SLOTS);
  EXPECT_EQ(TransTable.tt_mask, 32 * MB_SLOTS - 4);
  ExpectRoundTrip();
}

TEST_F(TransTableTest, HugeRequestIsHeldToTheLargestOption) {
  ShortMemory heap((size_t)40 << 20);
  TransTable.Alloc(INT_MAX);  // would overflow the doubling without the limit
  EXPECT_EQ(TransTable.tt_size, 32 * MB_SLOTS);
  ExpectRoundTrip();
}

TEST_F(TransTableTest, NoHeapAtAllStillLeavesOneMegabyte) {
  {
    ShortMemory heap(0);
    TransTable.Alloc(64);
    ASSERT_NE(TransTable.tt, nullptr);
    EXPECT_EQ(TransTable.tt_size, MB_SLOTS);
    ExpectRoundTrip();
    TransTable.Alloc(1);
    EXPECT_EQ(TransTable.tt_size, MB_SLOTS);
  }
  // The heap is back: the reserve is given up (not released) for a real table.
  TransTable.Alloc(2);
  EXPECT_EQ(TransTable.tt_size, 2 * MB_SLOTS);
  ExpectRoundTrip();
}

// A bucket across two cache lines costs two memory fetches per probe: every
// table, the last-resort one included, starts on a line.
TEST_F(TransTableTest, EveryBucketIsOneCacheLine) {
  ASSERT_EQ(4 * sizeof(ENTRY), CACHE_LINE);
  auto onLine = [] { return reinterpret_cast<uintptr_t>(TransTable.tt) % CACHE_LINE; };
  for (int mb : {1, 2, 16}) {
    TransTable.Alloc(mb);
    EXPECT_EQ(onLine(), 0u) << mb << " MB";
  }
  ShortMemory heap(0);
  TransTable.Alloc(64);
  EXPECT_EQ(onLine(), 0u) << "the last-resort table";
}

}  // namespace
