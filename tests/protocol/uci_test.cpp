// The identity, option and readiness answers, and "setoption".
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ostrel.h"
#include "protocol/engine_process.h"
#include "protocol/line_format.h"
#include "uci_answer.h"

namespace {

const int TIMEOUT_MS = 10000;

std::vector<std::string> UciAnswer(EngineProcess* engine) {
  std::vector<std::string> lines;
  engine->Send("uci");
  EXPECT_TRUE(engine->WaitFor("uciok", TIMEOUT_MS, nullptr, &lines));
  return lines;
}

// The "default" announced for one option in the answer to "uci".
std::string AnnouncedLine(EngineProcess* engine, const std::string& option) {
  for (const std::string& line : UciAnswer(engine))
    if (line.rfind("option name " + option + " type", 0) == 0) return line;
  return "";
}

TEST(Uci, AnswersIdentityElevenOptionsAndUciok) {
  EngineProcess engine;
  std::vector<std::string> expected = {"id name Ostrel 1.0"};
  expected.insert(expected.end(), std::begin(kUciAnswerAfterName), std::end(kUciAnswerAfterName));
  EXPECT_EQ(UciAnswer(&engine), expected);
}

TEST(Uci, LeadingBlanksAndExtraWordsStillMakeTheCommand) {
  EngineProcess engine;
  engine.Send("   uci extra words");
  std::vector<std::string> lines;
  ASSERT_TRUE(engine.WaitFor("uciok", TIMEOUT_MS, nullptr, &lines));
  EXPECT_EQ(lines.size(), 1 + std::size(kUciAnswerAfterName));
  engine.Send("  isready");
  std::string line;
  ASSERT_TRUE(engine.ReadLine(&line, TIMEOUT_MS));
  EXPECT_EQ(line, "readyok");
}

// Front ends on Windows end their lines with CR LF, and some separate words
// by tabs: neither may change what a line means, between searches or
// during one.
TEST(Uci, CrLfEndsALineAndTabsSeparateWords) {
  const struct {
    const char* text;
    const char* answer;  // a line of the reply, whole
  } cases[] = {
      {"uci\r\n", "uciok"},
      {"isready\t\r\n", "readyok"},
      {"position startpos moves e2e4\te7e5\r\nd\r\n",
       "Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"},
      {"\tposition\tfen 7k/8/8/8/8/8/8/K5R1 w - -\r\nd\n", "Fen: 7k/8/8/8/8/8/8/K5R1 w - -"},
      {"setoption name\tOwnMobility\tvalue\t150\r\nuci\r\n",
       "option name OwnMobility type spin default 150 min 0 max 300"},
      // "stop" and "isready" read by the search itself
      {"go infinite\r\nisready\r\n", "readyok"},
  };
  for (const auto& c : cases) {
    EngineProcess engine;
    engine.SendText(c.text);
    std::string line;
    EXPECT_TRUE(engine.WaitFor(c.answer, TIMEOUT_MS, &line) && line == c.answer) << c.text << ": " << line;
    engine.SendText("stop\r\n");
    engine.SendText("isready\r\n");
    EXPECT_TRUE(engine.WaitFor("readyok", TIMEOUT_MS)) << c.text;
  }
  EngineProcess engine;  // three lines asked for across a tab: three lines printed
  engine.SendText("setoption name\tMultiPV\tvalue 3\r\nposition startpos\r\ngo depth 1\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(engine.WaitFor("bestmove", TIMEOUT_MS, nullptr, &lines));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find(" multipv 3 "), std::string::npos) << lines[lines.size() - 2];
}

TEST(Uci, IsreadyIsAnsweredAloneAndUnknownCommandsAreSilent) {
  EngineProcess engine;
  for (const char* silent : {"stop", "ponderhit", "UCI", "uciok", "", "xyzzy 1 2 3", "ucinewgame"})
    engine.Send(silent);
  engine.Send("isready");
  std::string line;
  ASSERT_TRUE(engine.ReadLine(&line, TIMEOUT_MS));
  EXPECT_EQ(line, "readyok");
  EXPECT_TRUE(engine.Drain(200).empty());
}

TEST(Uci, QuitAndEndOfInputExitWithStatusZero) {
  {
    EngineProcess engine;
    engine.Send("quit");
    EXPECT_EQ(engine.WaitExit(TIMEOUT_MS), 0);
  }
  {
    EngineProcess engine;
    engine.Send("isready");
    ASSERT_TRUE(engine.WaitFor("readyok", TIMEOUT_MS));
    engine.CloseInput();
    EXPECT_EQ(engine.WaitExit(TIMEOUT_MS), 0);
  }
}

// A front end that ends its last command with the end of input instead of
// a line feed still has that command carried out.
TEST(Uci, LastLineWithoutItsLineFeedIsCarriedOut) {
  const struct {
    const char* text;
    const char* answer;
  } cases[] = {{"isready", "readyok"}, {"position startpos moves e2e4\ngo depth 1", "bestmove "}};
  for (const auto& c : cases) {
    EngineProcess engine;
    engine.SendText(c.text);
    engine.CloseInput();
    EXPECT_TRUE(engine.WaitFor(c.answer, TIMEOUT_MS)) << c.text;
    EXPECT_EQ(engine.WaitExit(TIMEOUT_MS), 0) << c.text;
  }
}

struct OptionCase {
  const char* command;
  const char* option;
  const char* announced;  // the option's line in the next "uci" answer
};

TEST(Uci, SetoptionChangesWhatUciAnnounces) {
  const OptionCase cases[] = {
      {"setoption name OwnMobility value 150", "OwnMobility",
       "option name OwnMobility type spin default 150 min 0 max 300"},
      {"setoption name OppAttack value 0", "OppAttack",
       "option name OppAttack type spin default 0 min 0 max 300"},
      // The announced bounds are not enforced.
      {"setoption name LMRbase value 0", "LMRbase", "option name LMRbase type spin default 0 min 1 max 100"},
      // The value is read as far as it is a number.
      {"setoption name FutilityBase value 120 extra", "FutilityBase",
       "option name FutilityBase type spin default 120 min 0 max 1000"},
      // The word before the name is not checked.
      {"setoption foo FutilityStep value 33", "FutilityStep",
       "option name FutilityStep type spin default 33 min 0 max 100"},
      // Names are case-sensitive: nothing changes.
      {"setoption name ownattack value 50", "OwnAttack",
       "option name OwnAttack type spin default 100 min 0 max 300"},
      // Without a value the setting keeps what it had.
      {"setoption name LMRstep", "LMRstep", "option name LMRstep type spin default 4 min 0 max 100"},
      // Far outside the range a value is still stored, but only as far as
      // the search's arithmetic stays safe.
      {"setoption name FutilityStep value 2147483647", "FutilityStep",
       "option name FutilityStep type spin default 10000 min 0 max 100"},
      {"setoption name OwnAttack value -99999999999", "OwnAttack",
       "option name OwnAttack type spin default -10000 min 0 max 300"},
      // The table size is announced as the fixed default.
      {"setoption name Hash value 64", "Hash", "option name Hash type spin default 16 min 1 max 4096"},
  };
  for (const OptionCase& c : cases) {
    EngineProcess engine;
    engine.Send(c.command);
    EXPECT_EQ(AnnouncedLine(&engine, c.option), c.announced) << c.command;
  }
}

// The button's name is two words, rebuilt with single blanks; a stored
// search result is gone after it, and stays for any other spelling.
TEST(Uci, ClearHashEmptiesTheTable) {
  const struct {
    const char* words;  // after "setoption"
    bool clears;
  } cases[] = {
      {"name Clear Hash", true},  {"name  Clear   Hash", true}, {"name Clear Hash value 1", true},
      {"name clear hash", false}, {"name Clear", false},        {"name ClearHash", false},
  };
  const U64 key = 0x123456789abcdefULL;
  const int move = 12 | (28 << 6);  // e2e4
  TransTable.Alloc(1);
  for (const auto& c : cases) {
    TransTable.Store(key, move, 0, EXACT, 8, 0);
    std::string words = c.words;
    Parser.SetOption(&words[0]);
    int found = 0, score = 0;
    TransTable.Retrieve(key, &found, &score, -INF, INF, 0, 0);
    EXPECT_EQ(found, c.clears ? 0 : move) << "setoption " << c.words;
  }
  TransTable.Alloc(16);
}

// The lines of one search to its best move, without the clock readings.
std::vector<std::string> SearchLines(EngineProcess* engine, const std::string& position, const char* go) {
  std::vector<std::string> lines, searched;
  engine->Send(position);
  engine->Send(go);
  EXPECT_TRUE(engine->WaitFor("bestmove", 60000, nullptr, &lines)) << go;
  for (const std::string& line : lines) {
    std::vector<std::string> w = Words(line);
    if (IsPvLine(line)) w[4] = w[8] = "-";  // time and speed
    std::string kept;
    for (const std::string& word : w) kept += word + " ";
    searched.push_back(kept);
  }
  return searched;
}

// A new game forgets what earlier searches learnt about move order (history
// and killers): with the table cleared too, the engine searches exactly the
// tree a fresh one does, node for node. Without "ucinewgame" the earlier
// games still steer it.
TEST(Uci, UcinewgameWithClearHashSearchesAsAFreshEngine) {
  const std::string position = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
  EngineProcess fresh;
  const std::vector<std::string> expected = SearchLines(&fresh, position, "go depth 9");
  ASSERT_GT(expected.size(), 9u);

  for (bool newGame : {true, false}) {
    EngineProcess used;
    SearchLines(&used, "position startpos moves d2d4 d7d5 c2c4", "go depth 9");
    SearchLines(&used, "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                "go depth 6");
    if (newGame) used.Send("ucinewgame");
    used.Send("setoption name Clear Hash");
    std::vector<std::string> again = SearchLines(&used, position, "go depth 9");
    if (newGame)
      EXPECT_EQ(again, expected);
    else
      EXPECT_NE(again, expected) << "the earlier searches left nothing to forget";
  }
}

// Sizes outside 1..4096 MB, an empty name and button spellings must leave an
// engine that still searches and answers.
TEST(Uci, OddOptionValuesLeaveAWorkingEngine) {
  EngineProcess engine;
  for (const char* cmd :
       {"setoption name Hash value 0", "setoption name Hash value -5", "setoption name Hash value 2",
        "setoption name  Clear   Hash", "setoption name Clear Hash value 1", "setoption name value 3",
        "setoption", "setoption name"}) {
    engine.Send(cmd);
    engine.Send("isready");
    ASSERT_TRUE(engine.WaitFor("readyok", TIMEOUT_MS)) << cmd;
  }
  engine.Send("go depth 4");
  EXPECT_TRUE(engine.WaitFor("bestmove ", TIMEOUT_MS));
}

}  // namespace
