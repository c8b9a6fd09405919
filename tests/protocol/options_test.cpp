// The options this engine adds to the eleven: how "setoption" reads them,
// and that at their defaults a search prints exactly what it prints without
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ostrel.h"
#include "protocol/engine_process.h"
#include "protocol/line_format.h"

namespace {

const int TIMEOUT_MS = 30000;

struct AddedCase {
  const char* words;  // after "setoption"
  int* field;
  int expected;
};

// Unlike the eleven, these names ignore case, checks read true or false and
// spins are clamped to the announced range; a value that is not one leaves
// the option alone.
TEST(AddedOptions, NamesIgnoreCaseAndValuesKeepToTheirRange) {
  const AddedCase cases[] = {
      {"name MultiPV value 3", &Searcher.multiPv, 3},
      {"name MultiPv value 4", &Searcher.multiPv, 4},  // as one front end spells it
      {"name multipv value 0", &Searcher.multiPv, 1},
      {"name MULTIPV value 100000", &Searcher.multiPv, 256},
      {"name MultiPV value lots", &Searcher.multiPv, 1},
      {"name MultiPV", &Searcher.multiPv, 1},
      {"name Move Overhead value 250", &Timer.moveOverhead, 250},
      {"name  move   OVERHEAD  value 6000", &Timer.moveOverhead, 5000},
      {"name Move Overhead value -3", &Timer.moveOverhead, 0},
      {"name MoveOverhead value 100", &Timer.moveOverhead, 10},
      {"name UCI_ShowWDL value true", &Searcher.showWdl, 1},
      {"name uci_showwdl value TRUE", &Searcher.showWdl, 1},
      {"name UCI_ShowWDL value yes", &Searcher.showWdl, 0},
  };
  for (const AddedCase& c : cases) {
    Searcher.multiPv = 1;
    Timer.moveOverhead = DEFAULT_MOVE_OVERHEAD;
    Searcher.showWdl = 0;
    std::string words = c.words;
    Parser.SetOption(&words[0]);
    EXPECT_EQ(*c.field, c.expected) << "setoption " << c.words;
  }
  Searcher.multiPv = 1;
  Timer.moveOverhead = DEFAULT_MOVE_OVERHEAD;
  Searcher.showWdl = 0;
}

// The options announced after the eleven, each with the value of its
// "default" word.
std::vector<std::pair<std::string, std::string>> AddedDefaults(EngineProcess* engine) {
  const int ELEVEN = 11;
  std::vector<std::string> lines;
  engine->Send("uci");
  EXPECT_TRUE(engine->WaitFor("uciok", TIMEOUT_MS, nullptr, &lines));
  std::vector<std::pair<std::string, std::string>> options;
  int seen = 0;
  for (const std::string& line : lines) {
    if (line.rfind("option name ", 0) != 0 || ++seen <= ELEVEN) continue;
    size_t type = line.find(" type ");
    size_t def = line.find(" default ");
    if (def == std::string::npos) continue;  // a button has no value
    std::string value = Words(line.substr(def + 9))[0];
    options.push_back({line.substr(12, type - 12), value});
  }
  return options;
}

// Everything a search prints but its clock: "time" and "nps" go.
std::vector<std::string> WithoutClock(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::vector<std::string> w = Words(line);
    std::string kept;
    for (size_t i = 0; i < w.size(); i++) {
      if ((w[i] == "time" || w[i] == "nps") && i + 1 < w.size() && w[0] == "info") {
        i++;
        continue;
      }
      kept += w[i] + " ";
    }
    out.push_back(kept);
  }
  return out;
}

std::vector<std::string> Session(EngineProcess* engine) {
  const char* const searches[][2] = {
      {"position startpos", "go depth 9"},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "go depth 7"},
      {"position fen 6k1/8/8/8/8/2K5/8/RR6 w - -", "go depth 6"},
      {"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "go nodes 30000"},
  };
  std::vector<std::string> all;
  for (const auto& s : searches) {
    engine->Send(s[0]);
    engine->Send(s[1]);
    EXPECT_TRUE(engine->WaitFor("bestmove", TIMEOUT_MS, nullptr, &all)) << s[1];
  }
  return WithoutClock(all);
}

TEST(AddedOptions, AtTheirDefaultsASearchPrintsAsWithoutThem) {
  EngineProcess plain, set;
  std::vector<std::pair<std::string, std::string>> defaults = AddedDefaults(&set);
  ASSERT_GE(defaults.size(), 4u);
  for (const auto& o : defaults) set.Send("setoption name " + o.first + " value " + o.second);
  AddedDefaults(&plain);  // both answer "uci" first, as a front end asks
  std::vector<std::string> expected = Session(&plain);
  EXPECT_EQ(Session(&set), expected);
  EXPECT_GT(expected.size(), 20u);
}

// With "UCI_ShowWDL" every search line carries "wdl W D L" right after the
// score, the three summing to 1000; without it none does.
TEST(AddedOptions, ShowWdlPutsOddsOnEveryLine) {
  const char* const setups[][2] = {{"true", "1"}, {"true", "3"}, {"false", "1"}, {"false", "3"}};
  for (const auto& setup : setups) {
    EngineProcess engine;
    engine.Send(std::string("setoption name UCI_ShowWDL value ") + setup[0]);
    engine.Send(std::string("setoption name MultiPV value ") + setup[1]);
    engine.Send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    engine.Send("go depth 6");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.WaitFor("bestmove", TIMEOUT_MS, nullptr, &lines));
    bool on = std::string(setup[0]) == "true";
    int checked = 0;
    for (const std::string& line : lines) {
      std::vector<std::string> w = Words(line);
      if (w.size() < 2 || w[1] != "depth") continue;
      auto score = std::find(w.begin(), w.end(), "score");
      ASSERT_TRUE(score != w.end() && w.end() - score > 4) << line;
      bool hasWdl = score[3] == "wdl" && w.end() - score > 7;
      EXPECT_EQ(hasWdl, on) << line;
      EXPECT_EQ(std::count(w.begin(), w.end(), "wdl"), on ? 1 : 0) << line;
      if (hasWdl) {
        EXPECT_EQ(std::stoi(score[4]) + std::stoi(score[5]) + std::stoi(score[6]), 1000) << line;
        EXPECT_EQ(score[7], "pv") << line;
      }
      checked++;
    }
    EXPECT_GE(checked, 6) << setup[0] << " " << setup[1];
  }
}

}  // namespace
