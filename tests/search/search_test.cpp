// The principal search, the capture search, iterative deepening with its
// limits, and the input poll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fixtures.h"
#include "ostrel.h"

namespace {

const int UNTOUCHED = 0x7abc;

const char* const kMateInOne = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";    // Rd8#
const char* const kMateInOneBlack = "3r2k1/8/8/8/8/8/5PPP/6K1 b - -";  // Rd1#
const char* const kMateInTwo = "k7/8/2K5/8/8/8/8/7R w - -";            // Kb6 Kb8 Rh8#
const char* const kStalemate = "7k/5Q2/6K1/8/8/8/8/8 b - -";
const char* const kCheckmate = "7k/6Q1/6K1/8/8/8/8/8 b - -";
const char* const kOnlyMove = "k7/8/8/8/8/8/1q6/K7 w - -";  // Kxb2 is the only legal move
const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

class SearchTest : public ::testing::Test {
 protected:
  sPosition p;
  int pv[MAX_PLY];

  // A fresh search of fen with no clock: tables cleared so that every run
  // searches the same tree; no input is read and nothing is printed.
  void Prepare(const char* fen, int depth) {
    SetPosition(&p, fen);
    Timer.Clear();
    Timer.SetData(MAX_DEPTH, depth);
    Timer.SetSideData(p.side);
    Timer.SetMoveTiming();
    TransTable.Clear();
    History.OnNewGame();
    Searcher.rootMoveCount = 0;
    Searcher.noInput = 1;
    Searcher.quiet = 1;
    pondering = 0;
    for (int& m : pv) m = UNTOUCHED;
  }

  // Prints nothing; returns nodes searched.
  int Think(const char* fen, int depth) {
    Prepare(fen, depth);
    Searcher.Think(&p, pv);
    return nodes;
  }

  // A single root search with the full window, as the root driver makes it.
  int SearchRoot(const char* fen, int depth) {
    Prepare(fen, 64);
    nodes = 0;
    Searcher.flagAbortSearch = 0;
    rootDepth = depth;
    Timer.SetStartTime();
    return Searcher.Search(&p, 0, -INF, INF, depth, 1, 0, 0, pv);
  }

  void TearDown() override {
    Searcher.rootMoveCount = 0;
    Searcher.noInput = 0;
    Searcher.quiet = 0;
    Searcher.flagAbortSearch = 0;
    Timer.Clear();
  }
};

struct MateCase {
  const char* fen;
  int depth;
  int score;
  int move;
  const char* printed;
};

TEST_F(SearchTest, MatesAreFoundWithTheMatingMove) {
  const MateCase cases[] = {
      {kMateInOne, 4, 31999, Mv(D1, D8), "score mate 1 pv d1d8 \n"},
      {kMateInOneBlack, 4, 31999, Mv(D8, D1), "score mate 1 pv d8d1 \n"},
      {kMateInTwo, 16, 31997, Mv(C6, B6), "score mate 2 pv c6b6 "},
  };
  for (const MateCase& c : cases) {
    EXPECT_EQ(SearchRoot(c.fen, c.depth), c.score) << c.fen;
    EXPECT_EQ(pv[0], c.move) << c.fen;

    // The same through iterative deepening, as the front end sees it.
    Prepare(c.fen, 4);
    Searcher.quiet = 0;
    ::testing::internal::CaptureStdout();
    Searcher.Think(&p, pv);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string last = out.substr(out.rfind("info depth"));
    EXPECT_NE(last.find(c.printed), std::string::npos) << out;
    EXPECT_EQ(pv[0], c.move) << c.fen;
  }
}

TEST_F(SearchTest, MateInTwoLineHoldsTheWholeMate) {
  SearchRoot(kMateInTwo, 16);
  EXPECT_EQ(pv[0], Mv(C6, B6));
  EXPECT_EQ(pv[1], Mv(A8, B8));
  EXPECT_EQ(pv[2], Mv(H1, H8));
  EXPECT_EQ(pv[3], 0);
}

TEST_F(SearchTest, NoLegalMoveScoresMateOrDrawAndLeavesTheLine) {
  EXPECT_EQ(SearchRoot(kStalemate, 8), 0);
  EXPECT_EQ(pv[0], UNTOUCHED);
  EXPECT_EQ(SearchRoot(kCheckmate, 8), -MATE);
  EXPECT_EQ(pv[0], UNTOUCHED);

  for (const char* fen : {kStalemate, kCheckmate}) {
    Think(fen, 64);
    EXPECT_EQ(pv[0], UNTOUCHED) << fen;
    EXPECT_EQ(rootDepth, 5 * ONE_PLY) << fen;  // four iterations, then done
  }
}

TEST_F(SearchTest, SearchLeavesThePositionAsItFoundIt) {
  Prepare(kKiwipete, 5);
  sPosition before = p;
  Searcher.Think(&p, pv);
  EXPECT_EQ(memcmp(before.bbCl, p.bbCl, sizeof(p.bbCl)), 0);
  EXPECT_EQ(memcmp(before.bbTp, p.bbTp, sizeof(p.bbTp)), 0);
  EXPECT_EQ(memcmp(before.pc, p.pc, sizeof(p.pc)), 0);
  EXPECT_EQ(memcmp(before.pcCount, p.pcCount, sizeof(p.pcCount)), 0);
  EXPECT_EQ(memcmp(before.pieceMat, p.pieceMat, sizeof(p.pieceMat)), 0);
  EXPECT_EQ(memcmp(before.pstMg, p.pstMg, sizeof(p.pstMg)), 0);
  EXPECT_EQ(memcmp(before.pstEg, p.pstEg, sizeof(p.pstEg)), 0);
  EXPECT_EQ(before.hashKey, p.hashKey);
  EXPECT_EQ(before.pawnKey, p.pawnKey);
  EXPECT_EQ(before.side, p.side);
  EXPECT_EQ(before.castleFlags, p.castleFlags);
  EXPECT_EQ(before.epSquare, p.epSquare);
  EXPECT_EQ(before.reversibleMoves, p.reversibleMoves);
  EXPECT_EQ(before.head, p.head);
  EXPECT_EQ(before.phase, p.phase);
}

TEST_F(SearchTest, SameTreeOnEveryRun) {
  for (const char* fen : {START_POS, kKiwipete}) {
    int first = Think(fen, 7);
    int firstMove = pv[0];
    int second = Think(fen, 7);
    EXPECT_EQ(first, second) << fen;
    EXPECT_EQ(firstMove, pv[0]) << fen;
    EXPECT_GT(first, 1000) << fen;
  }
}

TEST_F(SearchTest, DepthLimitEndsTheIterations) {
  Think(START_POS, 5);
  EXPECT_EQ(rootDepth, 6 * ONE_PLY);
  EXPECT_NE(pv[0], UNTOUCHED);
}

// The first, narrow window of an iteration around the last score (0 before
// the first): a root a rook down fails low at once and marks the search as
// in trouble for the clock; one a rook up fails high, twice, and does not.
TEST_F(SearchTest, OnlyARootThatFailsLowIsMarked) {
  const struct {
    const char* fen;
    int flag;
  } cases[] = {
      {"r3k3/8/8/8/8/8/8/4K3 w - -", 1},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", 0},
  };
  for (const auto& c : cases) {
    Timer.SetData(FLAG_ROOT_FAIL_LOW, 1 - c.flag);  // a search starts by clearing it
    Think(c.fen, 3);
    EXPECT_EQ(Timer.GetData(FLAG_ROOT_FAIL_LOW), c.flag) << c.fen;
  }
  Timer.SetData(FLAG_ROOT_FAIL_LOW, 0);
}

TEST_F(SearchTest, SingleLegalMoveSearchesFourPlies) {
  Prepare(kOnlyMove, 64);
  EXPECT_EQ(Searcher.CountLegalMoves(&p, 3), 1);
  EXPECT_EQ(Searcher.AdjustRootDepth(&p), 4 * ONE_PLY);
  Think(kOnlyMove, 2);
  EXPECT_EQ(rootDepth, 5 * ONE_PLY);
  EXPECT_EQ(pv[0], Mv(A1, B2));
}

TEST_F(SearchTest, CountLegalMovesStopsAtTheCap) {
  Prepare(START_POS, 64);
  EXPECT_EQ(Searcher.CountLegalMoves(&p, 3), 3);
  EXPECT_EQ(Searcher.CountLegalMoves(&p, 100), 20);
  Prepare(kCheckmate, 64);
  EXPECT_EQ(Searcher.CountLegalMoves(&p, 3), 0);
}

TEST_F(SearchTest, DepthBelowOnePlyStillSearchesOnePly) {
  Think(START_POS, 0);
  EXPECT_EQ(rootDepth, 2 * ONE_PLY);
  EXPECT_NE(pv[0], UNTOUCHED);
}

// A node budget lets the first iteration finish and then stops at the
// first poll at or after it.
TEST_F(SearchTest, NodeLimitStopsAtTheFirstPollPastIt) {
  Prepare(kKiwipete, 64);
  Timer.nodeLimit = 30000;
  Searcher.Think(&p, pv);
  EXPECT_GE(nodes, 30000);
  EXPECT_LE(nodes, 32768 + 2 * MAX_PLY);  // 32768 is the first poll past it
  EXPECT_NE(pv[0], UNTOUCHED);
}

TEST_F(SearchTest, NodeLimitReachedStartsNoNewIteration) {
  int oneIteration = Think(kKiwipete, 1);
  Prepare(kKiwipete, 64);
  Timer.nodeLimit = 1;
  Searcher.Think(&p, pv);
  EXPECT_EQ(rootDepth, ONE_PLY);
  EXPECT_EQ(nodes, oneIteration);
}

TEST_F(SearchTest, MateLimitStopsAfterAShortEnoughMate) {
  Prepare(kMateInOne, 64);
  Timer.mateLimit = 1;
  Searcher.Think(&p, pv);
  EXPECT_EQ(rootDepth, ONE_PLY);
  EXPECT_EQ(pv[0], Mv(D1, D8));

  // A mate in two is not short enough for "mate 1" ...
  Prepare(kMateInTwo, 6);
  Timer.mateLimit = 1;
  Searcher.Think(&p, pv);
  EXPECT_EQ(rootDepth, 7 * ONE_PLY);

  // ... but ends "mate 2" at the first iteration that sees it.
  Prepare(kMateInTwo, 6);
  Timer.mateLimit = 2;
  Searcher.Think(&p, pv);
  EXPECT_LE(rootDepth, 3 * ONE_PLY);
  EXPECT_EQ(pv[0], Mv(C6, B6));
}

TEST_F(SearchTest, SearchmovesRestrictsTheRoot) {
  Prepare(START_POS, 4);
  Searcher.rootMoves[0] = Mv(A2, A3);
  Searcher.rootMoveCount = 1;
  EXPECT_EQ(Searcher.CountLegalMoves(&p, 3), 1);
  Searcher.Think(&p, pv);
  EXPECT_EQ(pv[0], Mv(A2, A3));

  // In the mate position the restriction hides the mate.
  Prepare(kMateInOne, 4);
  Searcher.rootMoves[0] = Mv(H2, H3);
  Searcher.rootMoves[1] = Mv(D1, C1);
  Searcher.rootMoveCount = 2;
  EXPECT_EQ(Searcher.CountLegalMoves(&p, 3), 2);
  Searcher.Think(&p, pv);
  EXPECT_TRUE(pv[0] == Mv(H2, H3) || pv[0] == Mv(D1, C1)) << pv[0];
}

TEST_F(SearchTest, RepeatedRootIsSearchedButARepetitionBelowScoresZero) {
  Prepare(START_POS, 64);
  const int moves[] = {Mv(G1, F3), Mv(G8, F6), Mv(F3, G1), Mv(F6, G8)};
  UNDO undo[4];
  for (int i = 0; i < 4; i++) DoMove(&p, moves[i], &undo[i]);
  ASSERT_EQ(Searcher.IsRepetition(&p), 1);
  nodes = 0;
  Searcher.flagAbortSearch = 0;
  rootDepth = 8;
  int score = Searcher.Search(&p, 0, -INF, INF, 8, 1, 0, 0, pv);
  EXPECT_NE(pv[0], UNTOUCHED);
  EXPECT_NE(pv[0], 0);
  EXPECT_GT(nodes, 20);
  (void)score;

  int line[MAX_PLY];
  line[0] = UNTOUCHED;
  EXPECT_EQ(Searcher.Search(&p, 1, -INF, INF, 8, 1, 0, 0, line), 0);
  EXPECT_EQ(line[0], 0);
}

TEST_F(SearchTest, FiftyMoveDrawBelowTheRootOnly) {
  Prepare(kKiwipete, 64);
  p.reversibleMoves = 101;
  p.head = 101;
  for (int i = 0; i < p.head; i++) p.repetitionList[i] = i + 1;
  nodes = 0;
  Searcher.flagAbortSearch = 0;
  rootDepth = 8;
  int line[MAX_PLY];
  EXPECT_EQ(Searcher.Search(&p, 1, -INF, INF, 8, 1, 0, 0, line), 0);
  EXPECT_EQ(nodes, 1);
  Searcher.Search(&p, 0, -INF, INF, 8, 1, 0, 0, pv);
  EXPECT_NE(pv[0], UNTOUCHED);
  EXPECT_NE(pv[0], 0);
}

// Writes a move all over the stack that the next search frames will use, so
// that a line buffer read before anything was written into it shows that move.
__attribute__((noinline)) void SoilStack(int move) {
  volatile int junk[1 << 15];
  for (int i = 0; i < (1 << 15); i++) junk[i] = move;
  (void)junk[0];
}

// A root without a hash move at four plies first searches two plies to find
// one. When no move reaches the window there, that shallow search has no line
// and must credit no move: neither the table nor the killers get one.
TEST_F(SearchTest, RootDeepeningThatFailsLowCreditsNoMove) {
  Prepare(START_POS, 64);
  pv[0] = 0;
  nodes = 0;
  Searcher.flagAbortSearch = 0;
  rootDepth = 4 * ONE_PLY;
  Timer.SetStartTime();
  SoilStack(Mv(E2, E5));  // not a legal move, so nothing would ever try it
  EXPECT_LE(Searcher.Search(&p, 0, 5000, 5001, 4 * ONE_PLY, 1, 0, 0, pv), 5000);
  EXPECT_EQ(pv[0], 0);

  int move = UNTOUCHED, score = 0;
  TransTable.Retrieve(p.hashKey, &move, &score, -INF, INF, 0, 0);
  EXPECT_EQ(move, 0);
  EXPECT_EQ(History.GetFirstKiller(0), 0);
}

// Only quiet moves are reduced: captures, good or bad, and killers keep
// their depth however late they come and however poor their record. A
// reduced move is marked in the cutoff table (two more tries before it is
// bad again), which a move merely tried never reaches. Every move is late
// and bad here, the window is out of reach (no cutoff, every move tried)
// and futility is off, so that nothing but the kind of move decides.
TEST_F(SearchTest, LateMovesReduceOnlyQuietMoves) {
  const int ply = 2;
  const int depth = 9;  // the replies' replies are in the capture search: no other node tries these moves
  Prepare(kKiwipete, 64);
  History.killer[ply][0] = Mv(A2, A3);
  History.killer[ply][1] = Mv(G2, G3);
  for (auto& row : History.cutoff)
    for (int& c : row) c = 0;
  const int late = Data.moveIsLate, futility = Data.useFutility;
  Data.moveIsLate = 1;
  Data.useFutility = 0;
  nodes = 0;
  Searcher.flagAbortSearch = 0;
  Searcher.Search(&p, ply, 500, 501, depth, 0, 0, 0, pv);
  Data.moveIsLate = late;
  Data.useFutility = futility;

  sSelector order;
  order.InitMoves(&p, 0, ply);
  int move, flag, reducedQuiet = 0, kinds[5] = {0};
  while ((move = order.NextMove(NO_SQ, &flag))) {
    kinds[flag]++;
    // Marked at 51, give or take a few tries deeper down after a check; a
    // move only tried stays near the 0 it started from.
    bool reduced = History.cutoff[Fsq(move)][Tsq(move)] > 25;
    if (flag == FLAG_NORMAL_MOVE)
      reducedQuiet += reduced;
    else
      EXPECT_FALSE(reduced) << "move kind " << flag << ": " << Fsq(move) << "-" << Tsq(move);
  }
  EXPECT_EQ(kinds[FLAG_KILLER_MOVE], 2);
  EXPECT_GT(kinds[FLAG_GOOD_CAPTURE], 0);
  EXPECT_GT(kinds[FLAG_BAD_CAPTURE], 0);
  EXPECT_GT(reducedQuiet, 10);
}

TEST(SearchFormulas, NullMoveDepth) {
  const int cases[][2] = {{8, -4},  {16, 4},  {20, 8},  {28, 16}, {29, 17},
                          {31, 19}, {32, 16}, {40, 16}, {41, 17}};
  for (const auto& c : cases) EXPECT_EQ(Searcher.SetNullDepth(c[0]), c[1]) << "depth " << c[0];
}

TEST(SearchFormulas, FutilityMargin) {
  const int cases[][2] = {{0, 100}, {4, 180}, {8, 260}, {12, 340}, {15, 400}};
  for (const auto& c : cases) EXPECT_EQ(Searcher.SetFutilityMargin(c[0]), c[1]) << "depth " << c[0];
}

TEST(SearchFormulas, LateMoveReduction) {
  const int cases[][2] = {{7, 5},  {10, 5}, {11, 6}, {14, 6}, {15, 7},
                          {18, 7}, {19, 8}, {22, 8}, {23, 9}, {60, 9}};
  for (const auto& c : cases) EXPECT_EQ(Searcher.SetLmrDepth(0, c[0]), c[1]) << "move " << c[0];
}

// ---------------------------------------------------------------------------
// Capture search
// ---------------------------------------------------------------------------

TEST_F(SearchTest, QuietPositionStandsPat) {
  Prepare(START_POS, 64);
  int line[MAX_PLY] = {UNTOUCHED};
  int standPat = Eval.Return(&p, -INF, INF);
  EXPECT_EQ(Searcher.Quiesce(&p, 1, 0, -INF, INF, line), standPat);
  EXPECT_EQ(line[0], 0);
}

TEST_F(SearchTest, CaptureSearchTakesTheHangingQueen) {
  Prepare("4k3/8/8/3q4/4P3/8/8/4K3 w - -", 64);
  int line[MAX_PLY];
  int standPat = Eval.Return(&p, -INF, INF);
  U64 key = p.hashKey;
  int score = Searcher.Quiesce(&p, 1, 0, -INF, INF, line);
  EXPECT_GT(score, standPat + 800);
  EXPECT_EQ(line[0], Mv(E4, D5));
  EXPECT_EQ(p.hashKey, key);
}

// The bishop on e4 is pinned to its king: taking the queen is illegal.
TEST_F(SearchTest, CaptureSearchSkipsIllegalCaptures) {
  Prepare("4k3/4r3/8/3q4/4B3/8/8/4K3 w - -", 64);
  int line[MAX_PLY];
  int standPat = Eval.Return(&p, -INF, INF);
  EXPECT_EQ(Searcher.Quiesce(&p, 1, 0, -INF, INF, line), standPat);
  EXPECT_EQ(line[0], 0);
}

TEST_F(SearchTest, CaptureSearchAtTheLastPlyOnlyEvaluates) {
  Prepare("4k3/8/8/3q4/4P3/8/8/4K3 w - -", 64);
  int line[MAX_PLY];
  EXPECT_EQ(Searcher.Quiesce(&p, MAX_PLY - 1, 0, -INF, INF, line), Eval.Return(&p, -INF, INF));
  EXPECT_EQ(line[0], 0);
}

// ---------------------------------------------------------------------------
// The poll
// ---------------------------------------------------------------------------

class Poll : public ::testing::Test {
 protected:
  int savedStdin = -1;
  int writeEnd = -1;

  void SetUp() override {
    Timer.Clear();
    Searcher.request = {1, 0, 1};  // the poll of a search with no node limit
    Searcher.flagAbortSearch = 0;
    Searcher.stopReceived = 0;
    Searcher.inputEnded = 0;
    Searcher.noInput = 0;
    pondering = 0;
    rootDepth = 8;
    nodes = 4096;
  }
  void TearDown() override {
    if (savedStdin >= 0) {
      dup2(savedStdin, STDIN_FILENO);
      close(savedStdin);
    }
    if (writeEnd >= 0) close(writeEnd);
    Searcher.flagAbortSearch = 0;
    Searcher.stopReceived = 0;
    Searcher.inputEnded = 0;
    Searcher.noInput = 0;
    pondering = 0;
    Timer.Clear();
  }

  // Standard input becomes a pipe holding `text`.
  void Feed(const char* text) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], text, strlen(text)), (ssize_t)strlen(text));
    savedStdin = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    writeEnd = fds[1];
    SetUnbufferedIo();
    clearerr(stdin);
  }

  std::string RunPoll() {
    ::testing::internal::CaptureStdout();
    Searcher.CheckInput();
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(Poll, StopEndsTheSearch) {
  Feed("stop\n");
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 1);
  EXPECT_EQ(Searcher.stopReceived, 1);
}

TEST_F(Poll, IsreadyIsAnsweredAndTheSearchGoesOn) {
  Feed("isready\nstop\n");
  EXPECT_EQ(RunPoll(), "readyok\n");
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
  RunPoll();  // one line per poll
  EXPECT_EQ(Searcher.flagAbortSearch, 1);
}

TEST_F(Poll, PonderhitSwitchesTheClockOn) {
  Feed("ponderhit\n");
  pondering = 1;
  RunPoll();
  EXPECT_EQ(pondering, 0);
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
}

TEST_F(Poll, OtherLinesAreDropped) {
  Feed("stopped\nposition startpos\n");
  EXPECT_EQ(RunPoll(), "");
  EXPECT_EQ(RunPoll(), "");
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
}

// Blanks, tabs and a Windows line end around the word leave it the command.
TEST_F(Poll, PaddedStopStillStops) {
  for (const char* line : {"stop \n", "\tstop\r\n", "  stop\t\r\n"}) {
    Feed(line);
    RunPoll();
    EXPECT_EQ(Searcher.flagAbortSearch, 1) << line;
    TearDown();
    SetUp();
  }
}

// A front end that closes the input during a search still gets the move:
// the search stops as on "stop", and nothing more is read.
TEST_F(Poll, EndOfInputStopsTheSearch) {
  Feed("");
  close(writeEnd);
  writeEnd = -1;
  EXPECT_EQ(RunPoll(), "");
  EXPECT_EQ(Searcher.flagAbortSearch, 1);
  EXPECT_EQ(Searcher.inputEnded, 1);
}

TEST_F(Poll, QuitEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        Feed("quit\n");
        Searcher.CheckInput();
        fprintf(stderr, "still running\n");
        _exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Poll, NoWorkBetweenPollsOrInTheFirstIteration) {
  Feed("stop\n");
  nodes = 4097;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
  nodes = 4096;
  rootDepth = 4;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
  rootDepth = 8;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 1);
}

TEST_F(Poll, BenchReadsNoInputButKeepsTheBudgets) {
  Feed("stop\n");
  Searcher.noInput = 1;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 0);

  Searcher.request.nodeLimit = 4096;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 1);
}

TEST_F(Poll, NodeLimitCountsFromThePollAtOrAfterIt) {
  Searcher.noInput = 1;
  Searcher.request.nodeLimit = 5000;
  nodes = 4096;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
  nodes = 8192;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 1);
}

TEST_F(Poll, SpentBudgetStopsUnlessPondering) {
  Searcher.noInput = 1;
  Timer.moveTime = 100;
  Timer.SetData(FLAG_ROOT_FAIL_LOW, 0);
  Timer.SetData(FLAG_NO_FIRST_MOVE, 0);
  Timer.startTime = (int)((unsigned)Timer.GetMS() - 200u);
  pondering = 1;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
  pondering = 0;
  RunPoll();
  EXPECT_EQ(Searcher.flagAbortSearch, 1);
}

TEST_F(Poll, NoClockMeansNoTimeStop) {
  Searcher.noInput = 1;
  Timer.startTime = (int)((unsigned)Timer.GetMS() - 100000u);
  RunPoll();  // moveTime -1 after Clear
  EXPECT_EQ(Searcher.flagAbortSearch, 0);
}

}  // namespace
