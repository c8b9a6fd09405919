// UCI_LimitStrength with UCI_Elo, and Skill Level, over the pipes: the
// defaults change nothing, a seed repeats a game, a level keeps to its clock
// and its node budget, and the bottom of the ladder makes a beginner's
// mistakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures.h"
#include "protocol/engine_process.h"
#include "protocol/game_replay.h"
#include "protocol/line_format.h"

namespace {

const int TIMEOUT_MS = 20000;
const int POLL_NODES = 4096;  // a node budget binds at the first poll past it

const char MATE_IN_ONE[] = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";

void Ready(EngineProcess* engine) {
  engine->Send("isready");
  ASSERT_TRUE(engine->WaitFor("readyok", TIMEOUT_MS));
}

void SetLevel(EngineProcess* engine, int elo) {
  engine->Send("setoption name UCI_LimitStrength value true");
  engine->Send("setoption name UCI_Elo value " + std::to_string(elo));
}

void SetSkill(EngineProcess* engine, int skill) {
  engine->Send("setoption name Skill Level value " + std::to_string(skill));
}

// A level as a front end sets it: a Skill Level alone, or UCI_Elo too.
struct Limit {
  int skill;
  int elo;  // 0: UCI_LimitStrength stays off
};

void SetLimit(EngineProcess* engine, const Limit& limit) {
  if (limit.elo) SetLevel(engine, limit.elo);
  SetSkill(engine, limit.skill);
}

const Limit BEGINNER = {SKILL_MIN, 0};
const Limit FULL_BY_ELO = {SKILL_FULL, STRENGTH_MAX_ELO};

// Every line of one search, the best-move line last.
std::vector<std::string> Search(EngineProcess* engine, const std::string& position, const std::string& go) {
  std::vector<std::string> lines;
  engine->Send(position);
  engine->Send(go);
  EXPECT_TRUE(engine->WaitFor("bestmove", TIMEOUT_MS, nullptr, &lines)) << position;
  return lines;
}

std::string BestMove(const std::vector<std::string>& lines) {
  std::vector<std::string> w = Words(lines.empty() ? "" : lines.back());
  return w.size() >= 2 ? w[1] : "";
}

// A line without its clock readings (time and nps), which differ run to run.
std::string WithoutClock(const std::string& line) {
  std::vector<std::string> w = Words(line);
  std::string out;
  for (size_t i = 0; i < w.size(); i++) {
    if ((w[i] == "time" || w[i] == "nps") && i + 1 < w.size()) {
      i++;
      continue;
    }
    out += w[i] + " ";
  }
  return out;
}

// After the eleven lines, the two options at their defaults, one after the
// other, UCI_Elo over the anchored range only; Skill Level after the rest.
TEST(Strength, AnnouncedAfterTheElevenAtTheirDefaults) {
  EngineProcess engine;
  std::vector<std::string> lines;
  engine.Send("uci");
  ASSERT_TRUE(engine.WaitFor("uciok", TIMEOUT_MS, nullptr, &lines));
  auto at = std::find(lines.begin(), lines.end(), "option name UCI_LimitStrength type check default false");
  ASSERT_NE(at, lines.end());
  EXPECT_GT(at - lines.begin(), 12);  // identity two lines, then the eleven
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(at[1], "option name UCI_Elo type spin default " + std::to_string(STRENGTH_DEFAULT_ELO) + " min " +
                       std::to_string(STRENGTH_MIN_ELO) + " max " + std::to_string(STRENGTH_MAX_ELO));
  auto skill =
      std::find(lines.begin(), lines.end(), "option name Skill Level type spin default 20 min 0 max 20");
  ASSERT_NE(skill, lines.end());
  EXPECT_EQ(skill[-1], "option name UCI_ShowWDL type check default false");
}

// Set to their defaults explicitly, the options leave every line of a search
// as it was; so does the limit switched on and off again.
TEST(Strength, DefaultsLeaveTheSearchOutputUnchanged) {
  const char* const positions[] = {
      "position startpos moves e2e4 e7e5",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  EngineProcess plain, set;
  set.Send("setoption name UCI_LimitStrength value false");
  set.Send("setoption name UCI_Elo value " + std::to_string(STRENGTH_DEFAULT_ELO));
  set.Send("setoption name uci_limitstrength value TRUE");
  set.Send("setoption name UCI_LimitStrength value false");
  set.Send("setoption name Skill Level value 20");
  for (const char* position : positions) {
    std::vector<std::string> a = Search(&plain, position, "go depth 9");
    std::vector<std::string> b = Search(&set, position, "go depth 9");
    ASSERT_EQ(a.size(), b.size()) << position;
    for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(WithoutClock(a[i]), WithoutClock(b[i])) << position;
  }
}

// Plays plies half-moves of a game against itself from the start and
// returns the moves.
std::vector<std::string> SelfPlay(EngineProcess* engine, int plies) {
  std::vector<std::string> moves;
  sPosition board = FromFen(START_POS);
  for (int i = 0; i < plies; i++) {
    std::string position = "position startpos moves";
    for (const std::string& m : moves) position += " " + m;
    std::string move = BestMove(Search(engine, position, "go wtime 60000 btime 60000"));
    if (!PlayMoveText(&board, move)) {
      ADD_FAILURE() << "illegal " << move << " after " << position;
      break;
    }
    moves.push_back(move);
    if (LegalMoveTexts(&board).empty()) break;
  }
  return moves;
}

// The same commands give the same game move for move; the next
// "ucinewgame" gives another game.
TEST(Strength, SameSeedRepeatsTheGameAndANewGameDiffers) {
  for (const Limit& limit : {BEGINNER, Limit{SKILL_FULL, STRENGTH_DEFAULT_ELO}}) {
    const int elo = limit.elo;
    EngineProcess first, second;
    std::vector<std::string> games[2][2];
    EngineProcess* engines[] = {&first, &second};
    for (int e = 0; e < 2; e++) {
      SetLimit(engines[e], limit);
      for (int g = 0; g < 2; g++) {
        engines[e]->Send("ucinewgame");
        games[e][g] = SelfPlay(engines[e], 16);
      }
    }
    EXPECT_EQ(games[0][0], games[1][0]) << elo;
    EXPECT_EQ(games[0][1], games[1][1]) << elo;
    EXPECT_NE(games[0][0], games[0][1]) << elo;
  }
}

// A "nodes" limit of the go command binds the level's own budget too, and
// a fixed move time holds at the top of the range.
TEST(Strength, LevelKeepsToTheGoCommandsLimits) {
  EngineProcess engine;
  SetLevel(&engine, STRENGTH_MAX_ELO);
  std::vector<std::string> lines = Search(&engine, "position startpos", "go nodes 2000");
  for (const std::string& line : lines) {
    std::vector<std::string> w = Words(line);
    if (w.size() > 6 && w[0] == "info" && w[5] == "nodes") {
      EXPECT_LE(std::stoi(w[6]), 2000 + POLL_NODES) << line;
    }
  }
  long long start = NowMs();
  Search(&engine, "position startpos moves d2d4", "go movetime 200");
  EXPECT_LT(NowMs() - start, 200 + 300);  // start-up of the move and a busy machine
}

// The bottom of the ladder plays a mate in one only sometimes; the top of it
// always. Each game's seed is fresh, so twenty games give twenty draws.
TEST(Strength, BeginnerSometimesMissesAMateInOne) {
  const int GAMES = 20;
  for (const Limit& limit : {BEGINNER, FULL_BY_ELO}) {
    EngineProcess engine;
    SetLimit(&engine, limit);
    int mates = 0;
    for (int g = 0; g < GAMES; g++) {
      engine.Send("ucinewgame");
      mates += BestMove(Search(&engine, std::string("position fen ") + MATE_IN_ONE,
                               "go wtime 60000 btime 60000")) == "d1d8";
    }
    if (limit.skill == SKILL_MIN) {
      EXPECT_GT(mates, 0);
      EXPECT_LT(mates, GAMES);
    } else {
      EXPECT_EQ(mates, GAMES);
    }
  }
}

// Both ends of the range play a whole game on a one-second clock with a
// small increment, the clock kept here as a front end keeps it: no reply
// comes after the flag would have fallen.
TEST(Strength, TightClockNeverLostOnTime) {
  const int BASE_MS = 1000, INC_MS = 10, PLIES = 120;
  for (const Limit& limit : {BEGINNER, FULL_BY_ELO}) {
    EngineProcess engine;
    SetLimit(&engine, limit);
    engine.Send("ucinewgame");
    Ready(&engine);
    long long clock[2] = {BASE_MS, BASE_MS};
    sPosition board = FromFen(START_POS);
    std::string position = "position startpos moves";
    for (int i = 0; i < PLIES && !LegalMoveTexts(&board).empty(); i++) {
      int side = board.side;
      engine.Send(position);
      long long start = NowMs();
      engine.Send("go wtime " + std::to_string(clock[WHITE]) + " btime " + std::to_string(clock[BLACK]) +
                  " winc " + std::to_string(INC_MS) + " binc " + std::to_string(INC_MS));
      std::string line;
      ASSERT_TRUE(engine.WaitFor("bestmove", TIMEOUT_MS, &line));
      long long spent = NowMs() - start;
      ASSERT_LT(spent, clock[side]) << "skill " << limit.skill << " lost on time after " << position;
      clock[side] += INC_MS - spent;
      std::string move = Words(line)[1];
      ASSERT_TRUE(PlayMoveText(&board, move)) << line;
      position += " " + move;
    }
  }
}

// A game's moves depend on its own commands only: after "ucinewgame" the
// second game is the same whether the first was short or long.
TEST(Strength, EachGameIsFreshWhateverTheGameBefore) {
  const int SHORT = 2, LONG = 9, PLIES = 12;
  std::vector<std::string> second[2];
  for (int g = 0; g < 2; g++) {
    EngineProcess engine;
    SetLimit(&engine, BEGINNER);
    engine.Send("ucinewgame");
    SelfPlay(&engine, g == 0 ? SHORT : LONG);
    engine.Send("ucinewgame");
    second[g] = SelfPlay(&engine, PLIES);
  }
  EXPECT_EQ(second[0], second[1]);
}

// A front end's lowest level sends Skill Level 1, alone or with UCI_Elo near
// the bottom of its range: it plays the beginner's game move for move from
// the same seed. The next level up plays another game.
TEST(Strength, FrontEndsLowestLevelPlaysTheBeginner) {
  const int PLIES = 16;
  const struct {
    Limit limit;
    bool beginner;
  } cases[] = {
      {{1, 0}, true},
      {{1, STRENGTH_MIN_ELO + (STRENGTH_MAX_ELO - STRENGTH_MIN_ELO) / 20}, true},
      {{2, 0}, false},
  };
  EngineProcess reference;
  SetLimit(&reference, BEGINNER);
  reference.Send("ucinewgame");
  const std::vector<std::string> beginner = SelfPlay(&reference, PLIES);
  for (const auto& c : cases) {
    EngineProcess engine;
    SetLimit(&engine, c.limit);
    engine.Send("ucinewgame");
    EXPECT_EQ(SelfPlay(&engine, PLIES) == beginner, c.beginner) << c.limit.skill << " " << c.limit.elo;
  }
}

// Once the limit is taken off, the next search is full strength's, line for
// line: one line, none of the level's several.
TEST(Strength, LimitTakenOffLeavesTheSearchAsItWas) {
  const std::string position = "position startpos moves e2e4 e7e5";
  EngineProcess plain, limited;
  for (const Limit& limit : {Limit{SKILL_FULL, STRENGTH_MIN_ELO}, Limit{5, 0}}) {
    SetLimit(&limited, limit);
    Search(&limited, position, "go depth 4");
    limited.Send("setoption name UCI_LimitStrength value false");
    limited.Send("setoption name Skill Level value 20");
    for (EngineProcess* e : {&plain, &limited}) {  // the same table and history for both
      e->Send("ucinewgame");
      e->Send("setoption name Clear Hash");
    }
    std::vector<std::string> a = Search(&plain, position, "go depth 7");
    std::vector<std::string> b = Search(&limited, position, "go depth 7");
    ASSERT_EQ(a.size(), b.size()) << limit.skill;
    for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(WithoutClock(a[i]), WithoutClock(b[i])) << limit.skill;
  }
}

// The level's report of its move gives the depth searched.
TEST(Strength, ReportedDepthIsTheDepthSearched) {
  EngineProcess engine;
  SetLevel(&engine, STRENGTH_MIN_ELO);
  for (int depth : {1, 3, 5}) {
    std::vector<std::string> lines =
        Search(&engine, "position startpos", "go depth " + std::to_string(depth));
    ASSERT_GE(lines.size(), 2u);
    std::vector<std::string> w = Words(lines[lines.size() - 2]);
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(w[0] + " " + w[1] + " " + w[2], "info depth " + std::to_string(depth));
  }
}

}  // namespace
