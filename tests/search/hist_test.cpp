// History, cutoff counters and killers.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "ostrel.h"

namespace {

// Checks the three move-ordering tables of the global History by feeding it made-up events and
// reading the entries straight back. No search runs: a test reports tries, reductions or cutoffs,
// then compares the cutoff counters (by from and to square), the history values (by piece and
// target square) and the two killers of a ply with worked numbers. Since History outlives a test,
// the fixture resets it before and after; the counters then stand at 100 and the rest at 0.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    History.OnNewGame();
    // OnNewGame leaves the killers of plies 62 and 63 alone, so they are zeroed by hand; otherwise
    // values planted there by one test would show up in the next.
    for (int ply = 62; ply < 64; ply++) History.killer[ply][0] = History.killer[ply][1] = 0;
  }
  void TearDown() override { SetUp(); }
};

// A counter starts at 100 and loses one per try, and the move is bad once it is below 50: 50 tries
// leave 50, not yet bad, and the next leaves 49.
TEST_F(HistoryTest, MoveBecomesBadOnTheFiftyFirstTryWithoutCutoff) {
  int move = Mv(G1, F3);
  EXPECT_EQ(History.MoveIsBad(move), 0);
  for (int i = 0; i < 50; i++) History.OnMoveTried(move);
  EXPECT_EQ(History.cutoff[G1][F3], 50);
  EXPECT_EQ(History.MoveIsBad(move), 0);
  History.OnMoveTried(move);
  EXPECT_EQ(History.MoveIsBad(move), 1);
  EXPECT_EQ(History.MoveIsBad(Mv(G1, H3)), 0);  // counters are per from-to pair
}

TEST_F(HistoryTest, ReducedMoveIsBadAgainAfterTwoMoreTries) {
  int move = Mv(B1, C3);
  for (int i = 0; i < 60; i++) History.OnMoveTried(move);
  // Sixty tries have brought the counter down to 40. The reduction lifts it to 51, so the next two
  // tries give 50 (not bad) and 49 (bad).
  History.OnMoveReduced(move);
  EXPECT_EQ(History.cutoff[B1][C3], 51);
  History.OnMoveTried(move);
  EXPECT_EQ(History.MoveIsBad(move), 0);
  History.OnMoveTried(move);
  EXPECT_EQ(History.MoveIsBad(move), 1);
}

TEST_F(HistoryTest, CutoffOfAQuietMoveCreditsAllThreeTables) {
  Board b;
  b.Put(G1, WHITE, N);
  int move = Mv(G1, F3);
  History.OnMoveTried(move);
  History.OnGoodMove(&b.p, move, 5, 7);
  // The try took 100 to 99 and the cutoff added 8. History gains the square of the depth, 5 * 5 =
  // 25.
  EXPECT_EQ(History.cutoff[G1][F3], 107);
  EXPECT_EQ(History.history[Pc(WHITE, N)][F3], 25);
  EXPECT_EQ(History.GetFirstKiller(7), move);
  EXPECT_EQ(History.GetSecondKiller(7), 0);

  // A later cutoff adds to the entry instead of replacing it: 25 + 1 * 1 = 26. The first killer is
  // the same move, so it is not copied into the second slot.
  History.OnGoodMove(&b.p, move, 1, 7);
  EXPECT_EQ(History.history[Pc(WHITE, N)][F3], 26);
}

TEST_F(HistoryTest, CapturesPromotionsAndEnPassantTeachNothing) {
  Board b;
  b.Put(E4, WHITE, Q).Put(E7, BLACK, R).Put(B7, WHITE, P).Put(D5, WHITE, P).Put(E5, BLACK, P);
  int moves[] = {Mv(E4, E7), Mv(B7, B8, Q_PROM), Mv(B7, B8, N_PROM), Mv(D5, E6, EP_CAP)};
  for (int move : moves) {
    History.OnGoodMove(&b.p, move, 6, 3);
    EXPECT_EQ(History.cutoff[Fsq(move)][Tsq(move)], 100) << move;
    EXPECT_EQ(History.GetFirstKiller(3), 0) << move;
  }
  // A quiet move at depth 6 would have gained 36, so a wrongly credited one shows up in this
  // sweep, whichever piece or square it was filed under.
  for (int pc = 0; pc < 12; pc++)
    for (int sq = 0; sq < 64; sq++) ASSERT_EQ(History.history[pc][sq], 0);
}

TEST_F(HistoryTest, CastlingAndDoublePushesAreQuietMoves) {
  Board b;
  b.Put(E1, WHITE, K).Put(H1, WHITE, R).Put(E7, BLACK, P);
  int castle = Mv(E1, G1, CASTLE);
  int push = Mv(E7, E5, EP_SET);
  // A move flag alone does not make a move special here: castling is filed under the king and its
  // target square with 2 * 2 = 4, the double push under the pawn with 3 * 3 = 9.
  History.OnGoodMove(&b.p, castle, 2, 0);
  EXPECT_EQ(History.history[Pc(WHITE, K)][G1], 4);
  History.OnGoodMove(&b.p, push, 3, 0);
  EXPECT_EQ(History.history[Pc(BLACK, P)][E5], 9);
  EXPECT_EQ(History.GetFirstKiller(0), push);
  EXPECT_EQ(History.GetSecondKiller(0), castle);
}

TEST_F(HistoryTest, KillersKeepTheTwoLatestDistinctMoves) {
  Board b;
  b.Put(A2, WHITE, P).Put(B2, WHITE, P).Put(C2, WHITE, P);
  int a = Mv(A2, A3), c = Mv(B2, B3), d = Mv(C2, C3);
  History.OnGoodMove(&b.p, a, 1, 4);
  History.OnGoodMove(&b.p, c, 1, 4);
  History.OnGoodMove(&b.p, c, 1, 4);  // the same killer again changes nothing
  EXPECT_EQ(History.GetFirstKiller(4), c);
  EXPECT_EQ(History.GetSecondKiller(4), a);
  History.OnGoodMove(&b.p, d, 1, 4);
  EXPECT_EQ(History.GetFirstKiller(4), d);
  EXPECT_EQ(History.GetSecondKiller(4), c);
  EXPECT_EQ(History.GetFirstKiller(3), 0);  // other plies untouched
  EXPECT_EQ(History.GetFirstKiller(5), 0);
}

// Ageing divides a history value by 16 and drops the remainder: 31 gives 1, 15 gives 0 and 32
// gives 2. The cutoff counters do not age but return to 100.
TEST_F(HistoryTest, NewSearchAgesHistoryAndShiftsKillersTwoPlies) {
  History.history[Pc(WHITE, N)][F3] = 31;
  History.history[Pc(BLACK, Q)][D1] = 15;
  History.history[Pc(BLACK, K)][H8] = 32;
  History.cutoff[A1][A2] = 3;
  // Values that differ by ply and slot tell where an entry came from: ply 0 must end with 1002,
  // planted at ply 2. Plies 62 and 63 have no source two plies on and keep their own, so 60 and 62
  // both end with 1062.
  for (int ply = 0; ply < 64; ply++) {
    History.killer[ply][0] = 1000 + ply;
    History.killer[ply][1] = 2000 + ply;
  }
  History.OnNewSearch();
  EXPECT_EQ(History.history[Pc(WHITE, N)][F3], 1);
  EXPECT_EQ(History.history[Pc(BLACK, Q)][D1], 0);
  EXPECT_EQ(History.history[Pc(BLACK, K)][H8], 2);
  EXPECT_EQ(History.cutoff[A1][A2], 100);
  struct Case {
    int ply, slot0, slot1;
  } cases[] = {{0, 1002, 2002},  {1, 1003, 2003},  {60, 1062, 2062},
               {61, 1063, 2063}, {62, 1062, 2062}, {63, 1063, 2063}};
  for (const Case& c : cases) {
    EXPECT_EQ(History.GetFirstKiller(c.ply), c.slot0) << c.ply;
    EXPECT_EQ(History.GetSecondKiller(c.ply), c.slot1) << c.ply;
  }
}

TEST_F(HistoryTest, NewGameClearsAllButTheLastTwoPliesOfKillers) {
  for (int ply = 0; ply < 64; ply++) History.killer[ply][0] = History.killer[ply][1] = 99;
  History.history[Pc(WHITE, P)][E4] = 500;
  History.cutoff[E2][E4] = 7;
  History.OnNewGame();
  EXPECT_EQ(History.history[Pc(WHITE, P)][E4], 0);
  EXPECT_EQ(History.cutoff[E2][E4], 100);
  EXPECT_EQ(History.GetFirstKiller(0), 0);
  EXPECT_EQ(History.GetSecondKiller(61), 0);
  EXPECT_EQ(History.GetFirstKiller(62), 99);
  EXPECT_EQ(History.GetSecondKiller(63), 99);
}

TEST_F(HistoryTest, ReadingAnOverflowReturnsItAndHalvesTheTable) {
  History.history[Pc(WHITE, R)][D7] = 32768;
  History.history[Pc(BLACK, B)][C4] = 101;
  EXPECT_EQ(History.GetMoveHistoryValue(Pc(WHITE, R), D1, D7), 32768);
  EXPECT_EQ(History.history[Pc(WHITE, R)][D7], 32768);  // exactly the limit: nothing happens
  EXPECT_EQ(History.history[Pc(BLACK, B)][C4], 101);

  // One above the limit, the caller still gets the value from before the halving. The halving also
  // reaches entries that were not read, and drops remainders: 32769 becomes 16384 and 101 becomes
  // 50.
  History.history[Pc(WHITE, R)][D7] = 32769;
  EXPECT_EQ(History.GetMoveHistoryValue(Pc(WHITE, R), A7, D7), 32769);
  EXPECT_EQ(History.history[Pc(WHITE, R)][D7], 16384);
  EXPECT_EQ(History.history[Pc(BLACK, B)][C4], 50);
}

}  // namespace
