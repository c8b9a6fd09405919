// The key of the position after a move, worked out without making it, must
// be the key the make leaves: the search fetches table buckets by it.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "ostrel.h"

namespace {

// Moves checked, by move type, and the double steps that left an
// en-passant square (the only ones whose key holds one).
const int EP_KEPT = Q_PROM + 1;
struct KeyWalk {
  int seen[EP_KEPT + 1] = {};
};

// Every generated move, legal or not, of the position and of every position
// one legal move away (so that en-passant squares and lost rights are met
// as the game makes them, not only as the FEN texts give them).
void CheckKeys(sPosition* p, int depth, KeyWalk* walk, const std::string& where) {
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  for (int* m = list; m < last; m++) {
    U64 predicted = KeyAfterMove(p, *m);
    UNDO u;
    DoMove(p, *m, &u);
    char text[6];
    MoveToStr(*m, text);
    ASSERT_EQ(predicted, p->hashKey) << where << " " << text;
    // Shared arithmetic could be wrong for both alike: the key from scratch.
    ASSERT_EQ(predicted, TransTable.InitHashKey(p)) << where << " " << text;
    walk->seen[MoveType(*m)]++;
    if (MoveType(*m) == EP_SET && p->epSquare != NO_SQ) walk->seen[EP_KEPT]++;
    if (depth > 1 && !IllegalPosition(p)) CheckKeys(p, depth - 1, walk, where + " " + text);
    UndoMove(p, *m, &u);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// The walk must have met the kinds of move it is there for, or it proved
// nothing about them.
void WalkSuite(const char* file, const std::vector<int>& mustMeet) {
  std::vector<PerftCase> suite = LoadPerftSuite(file);
  ASSERT_FALSE(suite.empty()) << file;
  KeyWalk walk;
  for (const PerftCase& c : suite) {
    sPosition p;
    SetPosition(&p, c.fen.c_str());
    CheckKeys(&p, 2, &walk, c.fen);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
  }
  for (int type : mustMeet) EXPECT_GT(walk.seen[type], 0) << file << " move type " << type;
}

TEST(KeyAfterMove, EqualsTheKeyOfTheMadeMove) {
  WalkSuite("perft_suite.epd", {NORMAL, CASTLE, EP_CAP, EP_SET, EP_KEPT, N_PROM, B_PROM, R_PROM, Q_PROM});
}

class KeyAfterMove960 : public testing::Test {
 protected:
  void SetUp() override { chess960 = 1; }
  void TearDown() override {
    chess960 = 0;
    SetStandardCastling();
  }
};

// Castling with the king or rook standing on the other's landing square,
// and rights hashed by rook file.
TEST_F(KeyAfterMove960, EqualsTheKeyOfTheMadeMove) { WalkSuite("perft960.epd", {NORMAL, CASTLE}); }

}  // namespace
