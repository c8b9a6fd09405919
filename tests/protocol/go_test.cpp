// "go": the info lines, the best move, the clock, stop and ponder, the held
// best move, and the limits movetime, nodes, mate and searchmoves.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "protocol/engine_process.h"
#include "protocol/game_replay.h"
#include "protocol/line_format.h"

namespace {

const int TIMEOUT_MS = 20000;
const int QUIET_MS = 400;          // long enough for a best move that should not come
const int PROMPT_MS = 3000;        // a reply that must come "at once"
const int BUDGET_MARGIN_MS = 500;  // poll granularity, start-up and a busy machine

const char MATE_IN_ONE[] = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
const char MATE_IN_TWO[] = "6k1/8/8/8/8/2K5/8/RR6 w - -";
const char ONE_LEGAL_MOVE[] = "1r5k/8/8/8/8/8/8/K7 w - -";

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The last "info ... score" line among lines.
std::string LastScoreLine(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->find(" score ") != std::string::npos) return *it;
  return "";
}

struct Result {
  std::vector<std::string> lines;  // everything printed, the best-move line last
  std::string best;                // the best move's text ("" on timeout)
  std::string ponder;              // the move to ponder on, or ""
  long long ms = 0;                // from the "go" to the best-move line
};

// Sets up the position and runs one go command to its best-move line.
Result Go(EngineProcess* engine, const std::string& position, const std::string& go,
          int timeoutMs = TIMEOUT_MS) {
  Result r;
  engine->Send(position);
  long long start = NowMs();
  engine->Send(go);
  std::string line;
  if (engine->WaitFor("bestmove", timeoutMs, &line, &r.lines)) {
    r.ms = NowMs() - start;
    std::vector<std::string> w = Words(line);
    if (w.size() >= 2) r.best = w[1];
    if (w.size() == 4 && w[2] == "ponder") r.ponder = w[3];
  }
  return r;
}

// Checks that the best move (and the ponder move after it) are legal in fen.
void ExpectLegalBestMove(const char* fen, const Result& r) {
  sPosition p = FromFen(fen);
  ASSERT_TRUE(Contains(LegalMoveTexts(&p), r.best)) << "bestmove " << r.best;
  ASSERT_TRUE(PlayMoveText(&p, r.best));
  if (!r.ponder.empty()) {
    EXPECT_TRUE(Contains(LegalMoveTexts(&p), r.ponder)) << "ponder " << r.ponder;
  }
}

TEST(Go, DepthOneGivesExactInfoLinesAndALegalMove) {
  EngineProcess engine;
  Result r = Go(&engine, "position startpos", "go depth 1");
  ASSERT_FALSE(r.best.empty());
  int infoLines = 0;
  for (size_t i = 0; i + 1 < r.lines.size(); i++) {
    EXPECT_TRUE(IsPvLine(r.lines[i])) << r.lines[i];
    EXPECT_EQ(r.lines[i].rfind("info depth 1 time ", 0), 0u) << r.lines[i];
    infoLines++;
  }
  EXPECT_GE(infoLines, 1);
  EXPECT_TRUE(IsBestMoveLine(r.lines.back())) << r.lines.back();
  ExpectLegalBestMove(START_POS, r);
  // The best move heads the last line printed.
  EXPECT_EQ(Words(r.lines[r.lines.size() - 2])[13], r.best);
}

TEST(Go, DepthZeroOrLessStillSearchesOnePly) {
  for (const char* go : {"go depth 0", "go depth -3"}) {
    EngineProcess engine;
    Result r = Go(&engine, "position startpos moves e2e4", go);
    ExpectLegalBestMove("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", r);
    for (size_t i = 0; i + 1 < r.lines.size(); i++) EXPECT_EQ(r.lines[i].rfind("info depth 1 ", 0), 0u);
  }
}

TEST(Go, PositionsWithoutALegalMoveAnswerNullMove) {
  for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - -", "7k/6Q1/6K1/8/8/8/8/8 b - -"}) {
    EngineProcess engine;
    Result r = Go(&engine, std::string("position fen ") + fen, "go depth 5");
    ASSERT_FALSE(r.lines.empty()) << fen;
    EXPECT_EQ(r.lines.back(), "bestmove 0000") << fen;
  }
}

// A go without a legal move still runs the search's start (history ageing,
// the table's date), so the searches after it are the same as in any build.
TEST(Go, SearchWithoutALegalMoveStillAdvancesTheTableDate) {
  sPosition p;
  SetPosition(&p, "7k/6Q1/6K1/8/8/8/8/8 b - -");
  int date = TransTable.tt_date;
  char args[] = "depth 3";
  testing::internal::CaptureStdout();
  Parser.ParseGo(&p, args);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "bestmove 0000\n");
  EXPECT_EQ(TransTable.tt_date, (date + 1) & 255);
}

struct GoLineCase {
  const char* words;  // after "go"
  int side;
  int moveTime, time, inc;  // the budget, and the clock and increment it was worked out from
};

// The go command's words reach the side to move's clock: each increment to
// its own side, "movestogo" to the share of the clock.
TEST(Go, WordsGiveTheBudgetOfTheMove) {
  const GoLineCase cases[] = {
      {"wtime 60000 btime 1000", WHITE, 1490, 60000, 0},
      {"wtime 60000 btime 1000", BLACK, 15, 1000, 0},
      // (10000 + 1000 x 9) / 10 - 10
      {"wtime 10000 btime 10000 winc 1000 binc 0 movestogo 10", WHITE, 1890, 10000, 1000},
      {"wtime 10000 btime 10000 winc 0 binc 1000 movestogo 10", BLACK, 1890, 10000, 1000},
      {"wtime 10000 btime 10000 winc 1000 binc 0 movestogo 10", BLACK, 990, 10000, 0},
      // The last move before the control keeps a tenth of the clock.
      {"wtime 20000 btime 5000 movestogo 1", WHITE, 18990, 19000, 0},
      {"wtime 20000 btime 5000 binc 2000 movestogo 1", BLACK, 4490, 4500, 2000},
      {"winc 500 movestogo 20 wtime 30000", WHITE, 1965, 30000, 500},
      {"btime 60000", WHITE, -1, -1, 0},
      {"wtime btime 500", WHITE, 0, 0, 0},  // "btime" is wtime's value
      {"wtime 60000 movetime 500", WHITE, 490, 60000, 0},
      {"infinite wtime 60000 btime 60000", WHITE, -1, 60000, 0},
      // A clock at or below zero is a side already late: it moves at once.
      {"wtime 56000 btime -1 winc 1000 binc 1000", BLACK, 0, 0, 1000},
      {"wtime 56000 btime -16000", BLACK, 0, 0, 0},
      {"wtime 0 btime 56000", WHITE, 0, 0, 0},
      {"ponder wtime -16000 btime 56000", WHITE, 0, 0, 0},
      // The opponent's overdrawn clock is not the engine's.
      {"ponder wtime -16000 btime 56000 winc 1000 binc 1000", BLACK, 2365, 56000, 1000},
  };
  for (const GoLineCase& c : cases) {
    sPosition p =
        FromFen(c.side == WHITE ? START_POS : "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    std::string words = c.words;
    Parser.ReadGoLimits(&p, &words[0]);
    std::string what = std::string("go ") + c.words + (c.side == WHITE ? ", White" : ", Black") + " to move";
    EXPECT_EQ(Timer.moveTime, c.moveTime) << what;
    EXPECT_EQ(Timer.GetData(TIME), c.time) << what;
    EXPECT_EQ(Timer.GetData(INC), c.inc) << what;
  }
  Timer.Clear();
}

TEST(Go, FindsMateInOneAndMateInTwo) {
  {
    EngineProcess engine;
    Result r = Go(&engine, std::string("position fen ") + MATE_IN_ONE, "go depth 4");
    EXPECT_EQ(r.lines.back(), "bestmove d1d8");
    EXPECT_NE(LastScoreLine(r.lines).find(" score mate 1 "), std::string::npos) << LastScoreLine(r.lines);
  }
  {
    EngineProcess engine;
    Result r = Go(&engine, std::string("position fen ") + MATE_IN_TWO, "go depth 6");
    ExpectLegalBestMove(MATE_IN_TWO, r);
    EXPECT_TRUE(r.best == "a1a7" || r.best == "b1b7") << r.best;
    EXPECT_NE(LastScoreLine(r.lines).find(" score mate 2 "), std::string::npos) << LastScoreLine(r.lines);
  }
}

// The clock budget is the side to move's: 1000 ms over 40 moves is about
// 15 ms, and the search must never run through the whole clock.
TEST(Go, ClockTimeEndsWithinItsBudget) {
  EngineProcess engine;
  Result white = Go(&engine, "position startpos", "go wtime 1000 btime 1000");
  ExpectLegalBestMove(START_POS, white);
  EXPECT_LT(white.ms, 25 + BUDGET_MARGIN_MS);

  const char* afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
  Result black = Go(&engine, "position startpos moves e2e4", "go wtime 100000 btime 1000 winc 0 binc 0");
  ExpectLegalBestMove(afterE4, black);
  EXPECT_LT(black.ms, 25 + BUDGET_MARGIN_MS);

  // Black's large clock gives a budget of about 2.5 s; it is used.
  Result slow = Go(&engine, "position startpos moves e2e4", "go wtime 1000 btime 100000");
  ExpectLegalBestMove(afterE4, slow);
  EXPECT_GT(slow.ms, 300);
  EXPECT_LT(slow.ms, 2500 * 3 / 2 + BUDGET_MARGIN_MS);
}

TEST(Go, MovesToGoOfZeroOrLessCountsAsNotGiven) {
  for (const char* go : {"go wtime 2000 btime 2000 movestogo 0", "go wtime 2000 btime 2000 movestogo -4"}) {
    EngineProcess engine;
    Result r = Go(&engine, "position startpos", go);
    ExpectLegalBestMove(START_POS, r);
    EXPECT_LT(r.ms, 2000 / 40 + BUDGET_MARGIN_MS) << go;
  }
}

TEST(Go, StopEndsAnInfiniteSearch) {
  EngineProcess engine;
  engine.Send("position startpos");
  engine.Send("go infinite");
  for (const std::string& line : engine.Drain(QUIET_MS))
    EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
  long long start = NowMs();
  engine.Send("stop");
  std::string line;
  ASSERT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS, &line));
  EXPECT_LT(NowMs() - start, PROMPT_MS);
  engine.Send("isready");
  EXPECT_TRUE(engine.WaitFor("readyok", PROMPT_MS));
}

// "infinite" wins over clock times given with it: only "stop" ends the
// search. The clocks alone would allow 90 ms (135 ms at most with the
// extension), so a line reported well after that shows the search went on.
TEST(Go, InfiniteIgnoresClockTimes) {
  const int CLOCK_BUDGET_MS = 135;
  EngineProcess engine;
  engine.Send("position startpos");
  engine.Send("go infinite wtime 4000 btime 4000");
  int latest = 0;
  for (const std::string& line : engine.Drain(5 * QUIET_MS)) {
    EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
    std::vector<std::string> w = Words(line);
    if (w.size() > 4 && w[0] == "info" && w[3] == "time") latest = std::max(latest, std::stoi(w[4]));
  }
  EXPECT_GT(latest, 3 * CLOCK_BUDGET_MS);
  engine.Send("stop");
  EXPECT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS));
}

// While pondering no clock stops the search; after "ponderhit" the budget,
// counted from the start of the search, is already spent.
TEST(Go, PonderhitLetsTheClockStopThePonderSearch) {
  EngineProcess engine;
  engine.Send("position startpos moves e2e4");
  engine.Send("go ponder wtime 10000 btime 10000");
  for (const std::string& line : engine.Drain(3 * QUIET_MS))
    EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
  engine.Send("ponderhit");
  std::string line;
  EXPECT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS, &line));
}

// "ponderhit" ends the pondering, not the "infinite": the search still runs
// until "stop", although the clocks given with it are long spent.
TEST(Go, PonderhitLeavesAnInfiniteSearchRunning) {
  EngineProcess engine;
  engine.Send("position startpos moves e2e4");
  engine.Send("go ponder infinite wtime 1000 btime 1000");
  engine.Drain(QUIET_MS);
  engine.Send("ponderhit");
  for (const std::string& line : engine.Drain(3 * QUIET_MS))
    EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
  engine.Send("stop");
  EXPECT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS));
}

TEST(Go, StopEndsAPonderSearch) {
  EngineProcess engine;
  engine.Send("position startpos");
  engine.Send("go ponder wtime 10000 btime 10000");
  EXPECT_TRUE(engine.Drain(QUIET_MS).size() >= 1u);  // the first iteration's lines
  engine.Send("stop");
  EXPECT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS));
}

TEST(Go, IsreadyDuringASearchIsAnsweredAtOnce) {
  EngineProcess engine;
  engine.Send("position startpos");
  engine.Send("go infinite");
  engine.Drain(200);
  engine.Send("isready");
  std::vector<std::string> lines;
  ASSERT_TRUE(engine.WaitFor("readyok", PROMPT_MS, nullptr, &lines));
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos);
  engine.Send("stop");
  EXPECT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS));
}

// A front end sends a clock below zero when the engine itself was a hair
// late, or when the user's flag fell: the engine's own side at or below zero
// moves after its first iteration, and a ponder search on such a clock moves
// as soon as "ponderhit" comes.
TEST(Go, AClockAtOrBelowZeroMovesAtOnce) {
  const char* const clocks[] = {"-1", "-16000", "0"};
  for (const char* clock : clocks) {
    for (bool ponder : {false, true}) {
      std::string go = std::string("go ") + (ponder ? "ponder " : "") + "wtime 56000 btime " + clock +
                       " winc 1000 binc 1000";
      EngineProcess engine;
      engine.Send("position startpos moves e2e4");
      engine.Send(go);
      if (ponder) {
        for (const std::string& line : engine.Drain(QUIET_MS))
          EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << go;
        engine.Send("ponderhit");
      }
      std::string line;
      std::vector<std::string> lines;
      ASSERT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS, &line, &lines)) << go << ": no move without stop";
      if (ponder) continue;
      for (const std::string& l : lines) {  // the first iteration, and no other
        bool depthLine = l.rfind("info depth ", 0) == 0;
        EXPECT_TRUE(!depthLine || l.rfind("info depth 1 ", 0) == 0) << go << ": " << l;
      }
    }
  }
}

// A script that closes the input after its commands still gets the move it
// asked for: the end of input stops the search as "stop" would, the best
// move is given, and only then does the engine end, with status 0.
TEST(Go, EndOfInputDuringASearchGivesTheBestMoveThenExits) {
  for (const char* go :
       {"go depth 30", "go infinite", "go ponder wtime 10000 btime 10000", "go infinite depth 1"}) {
    EngineProcess engine;
    engine.Send("position startpos moves e2e4");
    engine.Send(go);
    engine.Drain(200);
    engine.CloseInput();
    std::string line;
    ASSERT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS, &line)) << go;
    Result r;
    r.best = Words(line)[1];
    ExpectLegalBestMove("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", r);
    EXPECT_TRUE(engine.Drain(100).empty()) << go << ": exactly one best move";
    EXPECT_EQ(engine.WaitExit(PROMPT_MS), 0) << go;
  }
}

// Quit or the end of input ends the program with status 0, whether the
// search is still running or has finished and holds its best move.
TEST(Go, QuitOrEndOfInputDuringASearchExitsWithStatusZero) {
  for (const char* go : {"go infinite", "go infinite depth 1"}) {
    for (bool quit : {true, false}) {
      EngineProcess engine;
      engine.Send("position startpos");
      engine.Send(go);
      engine.Drain(200);
      if (quit)
        engine.Send("quit");
      else
        engine.CloseInput();
      EXPECT_EQ(engine.WaitExit(PROMPT_MS), 0) << go << (quit ? " / quit" : " / end of input");
    }
  }
}

struct HoldCase {
  const char* position;
  const char* go;       // a search that ends by itself
  const char* release;  // the command that lets the best move out
  const char* ignored;  // a command that must not
};

// A ponder or infinite search that ends by itself keeps its best move until
// the front end asks for it; meanwhile it still answers "isready".
TEST(Go, BestMoveOfAFinishedPonderOrInfiniteSearchIsHeld) {
  const HoldCase cases[] = {
      {"position startpos", "go infinite depth 2", "stop", "ponderhit"},
      {"position startpos", "go ponder depth 2", "ponderhit", "go depth 1"},
      {"position startpos", "go ponder depth 2", "stop", "isready"},
      {"position startpos", "go ponder infinite depth 2", "stop", "ponderhit"},
      {"position fen 1r5k/8/8/8/8/8/8/K7 w - -", "go infinite", "stop", "isready"},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - -", "go infinite", "stop", "isready"},
  };
  for (const HoldCase& c : cases) {
    std::string what = std::string(c.position) + " / " + c.go + " / " + c.release;
    EngineProcess engine;
    engine.Send(c.position);
    engine.Send(c.go);
    engine.Send(c.ignored);
    engine.Send("isready");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.WaitFor("readyok", PROMPT_MS, nullptr, &lines)) << what;
    for (const std::string& line : engine.Drain(QUIET_MS)) lines.push_back(line);
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << what;
    engine.Send(c.release);
    std::string line;
    ASSERT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS, &line)) << what;
    EXPECT_TRUE(engine.Drain(100).empty()) << what;  // exactly one best move
  }
}

TEST(Go, MovetimeBoundsTheSearch) {
  EngineProcess engine;
  Result r = Go(&engine, "position startpos", "go movetime 300");
  ExpectLegalBestMove(START_POS, r);
  EXPECT_GT(r.ms, 150);
  EXPECT_LT(r.ms, 300 + BUDGET_MARGIN_MS);
  // With clock times as well, the smaller budget holds.
  r = Go(&engine, "position startpos", "go wtime 100000 btime 100000 movetime 200");
  EXPECT_LT(r.ms, 200 + BUDGET_MARGIN_MS);
  r = Go(&engine, "position startpos", "go wtime 1000 btime 1000 movetime 5000");
  EXPECT_LT(r.ms, 25 + BUDGET_MARGIN_MS);
}

TEST(Go, NodesLimitStopsTheSearch) {
  const int limit = 30000;
  EngineProcess engine;
  Result r = Go(&engine, "position startpos", "go nodes " + std::to_string(limit));
  ExpectLegalBestMove(START_POS, r);
  for (const std::string& line : r.lines) {
    std::vector<std::string> w = Words(line);
    if (w.size() > 6 && w[0] == "info" && w[5] == "nodes") {
      EXPECT_LE(std::stoll(w[6]), limit + 4096) << line;
    }
  }
}

TEST(Go, MateLimitEndsTheSearchOnceTheMateIsFound) {
  EngineProcess engine;
  Result r = Go(&engine, std::string("position fen ") + MATE_IN_TWO, "go mate 2");
  ExpectLegalBestMove(MATE_IN_TWO, r);
  EXPECT_NE(LastScoreLine(r.lines).find(" score mate 2 "), std::string::npos) << LastScoreLine(r.lines);
  // Without the limit the search would go on to its 64 plies.
  for (const std::string& line : r.lines) {
    std::vector<std::string> w = Words(line);
    if (w.size() > 2 && w[0] == "info" && w[1] == "depth") {
      EXPECT_LE(std::stoi(w[2]), 6) << line;
    }
  }
}

TEST(Go, SearchmovesLimitsTheRootMoves) {
  EngineProcess engine;
  Result r = Go(&engine, "position startpos", "go depth 4 searchmoves a2a3 h2h3");
  EXPECT_TRUE(r.best == "a2a3" || r.best == "h2h3") << r.best;
  for (const std::string& line : r.lines) {
    std::vector<std::string> w = Words(line);
    if (w.size() > 13 && w[12] == "pv") {
      EXPECT_TRUE(w[13] == "a2a3" || w[13] == "h2h3") << line;
    }
  }
  // Words that are no legal move drop out; the list ends at the next keyword.
  r = Go(&engine, "position startpos", "go searchmoves b1a3 e2e5 junk depth 3");
  EXPECT_EQ(r.best, "b1a3");
  // A list without a legal move leaves every move to the search.
  r = Go(&engine, "position startpos", "go searchmoves e2e5 depth 2");
  ExpectLegalBestMove(START_POS, r);
  // The next go searches every move again.
  r = Go(&engine, "position fen " + std::string(MATE_IN_ONE), "go depth 3");
  EXPECT_EQ(r.best, "d1d8");
}

// Every iteration obeys the list, not only the last: each line shown and
// the best move start with a listed move. With the king in check the only
// listed escape is the one to play, though taking the queen looks better.
TEST(Go, SearchmovesHoldsAtEveryIteration) {
  const struct {
    const char* position;
    const char* go;
    std::vector<std::string> allowed;
  } cases[] = {
      {"position fen 4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "go depth 5 searchmoves e1f1", {"e1f1"}},
      {"position fen 4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "go depth 5 searchmoves e1f2 e1f1", {"e1f1", "e1f2"}},
      {"position startpos", "go depth 6 searchmoves g2g4 b1a3", {"g2g4", "b1a3"}},
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", "go depth 6 searchmoves h2h3", {"h2h3"}},
  };
  for (const auto& c : cases) {
    EngineProcess engine;
    Result r = Go(&engine, c.position, c.go);
    EXPECT_TRUE(std::find(c.allowed.begin(), c.allowed.end(), r.best) != c.allowed.end())
        << c.go << ": bestmove " << r.best;
    int pvLines = 0;
    for (const std::string& line : r.lines) {
      if (!IsPvLine(line)) continue;
      pvLines++;
      std::string first = Words(line)[13];
      EXPECT_TRUE(std::find(c.allowed.begin(), c.allowed.end(), first) != c.allowed.end())
          << c.go << ": " << line;
    }
    EXPECT_GT(pvLines, 1) << c.go;
  }
}

// An iteration whose score falls below its narrow window is searched again
// with a wider one, so that every depth ends with a line and a true score.
// A rook down, the first iteration fails low against the 0 it starts from;
// in the second the bishop that looked lost at three plies is safe at four.
TEST(Go, AnIterationThatFailsLowIsSearchedAgain) {
  const struct {
    const char* fen;
    int depth;
  } cases[] = {
      {"r3k3/8/8/8/8/8/8/4K3 w - -", 4},
      {"r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", 8},
  };
  for (const auto& c : cases) {
    EngineProcess engine;
    Result r = Go(&engine, std::string("position fen ") + c.fen, "go depth " + std::to_string(c.depth));
    std::vector<int> shown(c.depth + 1, 0);
    for (const std::string& line : r.lines)
      if (IsPvLine(line)) shown.at(std::stoi(Words(line)[2]))++;
    for (int d = 1; d <= c.depth; d++) EXPECT_GT(shown[d], 0) << c.fen << ": no line at depth " << d;
  }
}

struct PerftCase {
  const char* position;
  const char* depth;
  const char* total;  // the published leaf count
};

// Lines up to and including "Nodes searched: ...".
std::vector<std::string> PerftLines(EngineProcess* engine, const std::string& command) {
  std::vector<std::string> lines;
  engine->Send(command);
  EXPECT_TRUE(engine->WaitFor("Nodes searched: ", TIMEOUT_MS, nullptr, &lines)) << command;
  return lines;
}

// "go perft N", as front-end tools send it, is "perft N" under another name:
// the same per-move lines and total, and no search, so no best move.
TEST(Go, PerftIsTheDeveloperPerftUnderAnotherName) {
  const PerftCase cases[] = {
      {"position startpos", "3", "8902"},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "2", "2039"},
      {"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "3", "2812"},
      {"position fen 8/8/8/8/8/8/8/K1k5 w - - moves a1a2", "1", "3"},
  };
  for (const PerftCase& c : cases) {
    EngineProcess engine;
    engine.Send(c.position);
    std::vector<std::string> perft = PerftLines(&engine, std::string("perft ") + c.depth);
    ASSERT_FALSE(perft.empty()) << c.position;
    EXPECT_EQ(perft.back(), std::string("Nodes searched: ") + c.total) << c.position;
    EXPECT_EQ(PerftLines(&engine, std::string("go perft ") + c.depth), perft) << c.position;
    engine.Send("isready");
    std::string line;
    ASSERT_TRUE(engine.ReadLine(&line, TIMEOUT_MS));
    EXPECT_EQ(line, "readyok") << c.position;
  }
}

}  // namespace
