// "position": start position, FEN, move lists, and what bad input does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace {

const int TIMEOUT_MS = 10000;
const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Sends a command and returns the lines it printed before a following
// "isready" was answered (so the engine is known to be alive afterwards).
std::vector<std::string> Answer(EngineProcess* engine, const std::string& command) {
  engine->Send(command);
  engine->Send("isready");
  std::vector<std::string> lines;
  EXPECT_TRUE(engine->WaitFor("readyok", TIMEOUT_MS, nullptr, &lines)) << command.substr(0, 80);
  if (!lines.empty()) lines.pop_back();
  return lines;
}

TEST(Position, MovesFromTheStartPosition) {
  EngineProcess engine;
  engine.Send("position startpos moves e2e4 e7e5");
  EXPECT_EQ(ShownFen(&engine, TIMEOUT_MS), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
}

struct SetUpCase {
  const char* command;
  const char* fen;  // what "d" shows afterwards
};

TEST(Position, SetUpAndMoveLists) {
  const SetUpCase cases[] = {
      {"position startpos", START_FEN},
      {"position", START_FEN},
      {"position startpos moves", START_FEN},
      // Without the word "moves" no move is made.
      {"position moves e2e4", START_FEN},
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7", "8/3k4/8/8/4P3/8/8/4K3 w - -"},
      {"position fen   4k3/8/8/8/8/8/8/4K2R   w   K   -   moves   e1g1", "4k3/8/8/8/8/8/8/5RK1 b - -"},
      // En passant and promotion words.
      {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
       "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq -"},
      {"position fen 8/P6k/8/8/8/8/8/K7 w - - moves a7a8n", "N7/7k/8/8/8/8/8/K7 b - -"},
  };
  for (const SetUpCase& c : cases) {
    EngineProcess engine;
    engine.Send("position fen 8/8/8/4k3/8/8/8/4K3 w - -");  // something else first
    EXPECT_TRUE(Answer(&engine, c.command).empty()) << c.command;
    EXPECT_EQ(ShownFen(&engine, TIMEOUT_MS), c.fen) << c.command;
  }
}

// A refused FEN leaves the game position as it was, moves included, and says
// why in one "info string" line.
TEST(Position, RefusedFenKeepsTheGamePosition) {
  const std::string refused[] = {
      "position fen",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -",
      "position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "position fen rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "position fen 8/8/8/8/8/8/8/8 w - -",
      "position fen 4k3/8/8/8/8/8/8/4KK2 w - -",
      "position fen 4k2P/8/8/8/8/8/8/4K3 w - -",
      "position fen 4k3/8/8/8/8/8/4Q3/4K3 w - - moves e2e3",  // the side not to move is in check
      "position fen 4k3/pppppppp/p7/8/8/8/8/4K3 w - -",
      "position fen 4k3/8/8/8/8/8/8/4K3 x - -",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - zero one",
      "position fen " + std::string(5000, '1') + " w - -",
  };
  for (const std::string& command : refused) {
    std::string shown = command.substr(0, 80);
    EngineProcess engine;
    engine.Send("position startpos moves d2d4");
    std::vector<std::string> lines = Answer(&engine, command);
    ASSERT_EQ(lines.size(), 1u) << shown;
    EXPECT_EQ(lines[0].rfind("info string ", 0), 0u) << shown;
    EXPECT_EQ(ShownFen(&engine, TIMEOUT_MS), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -")
        << shown;
  }
}

struct IllegalCase {
  const char* command;
  const char* word;  // the word the "info string" line must name
  const char* fen;   // the moves before it stay made
};

TEST(Position, MoveListStopsAtTheFirstIllegalWord) {
  const IllegalCase cases[] = {
      {"position startpos moves e2e4 e2e4 e7e5", "e2e4",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
      {"position startpos moves e2e5", "e2e5", START_FEN},
      {"position startpos moves g1f3 e7e5 e1g1", "e1g1",
       "rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -"},
      {"position startpos moves e2e4 junk", "junk", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
      {"position startpos moves a1a1", "a1a1", START_FEN},
      {"position startpos moves e2e4q", "e2e4q", START_FEN},
      // Upper-case promotion letters are not move text.
      {"position fen 8/P6k/8/8/8/8/8/K7 w - - moves a7a8Q", "a7a8Q", "8/P6k/8/8/8/8/8/K7 w - -"},
      // Moving into check, and from an empty square past the board's edge.
      {"position fen 4k3/8/8/8/8/8/3r4/4K3 w - - moves e1d1", "e1d1", "4k3/8/8/8/8/8/3r4/4K3 w - -"},
      {"position startpos moves e9e4", "e9e4", START_FEN},
  };
  for (const IllegalCase& c : cases) {
    EngineProcess engine;
    std::vector<std::string> lines = Answer(&engine, c.command);
    ASSERT_EQ(lines.size(), 1u) << c.command;
    EXPECT_EQ(lines[0].rfind("info string ", 0), 0u) << c.command;
    EXPECT_NE(lines[0].find(c.word), std::string::npos) << lines[0];
    EXPECT_EQ(ShownFen(&engine, TIMEOUT_MS), c.fen) << c.command;
  }
}

// A long game's move list is one line far past 4095 characters; it is read
// whole and every move is made.
TEST(Position, LongMoveListIsReadWhole) {
  std::string command = "position startpos moves";
  for (int i = 0; i < 400; i++) command += " g1f3 g8f6 f3g1 f6g8";  // 8000 characters
  command += " e2e4";
  EngineProcess engine;
  EXPECT_TRUE(Answer(&engine, command).empty());
  EXPECT_EQ(ShownFen(&engine, TIMEOUT_MS), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  // The search still works on the long reversible tail.
  engine.Send("go depth 3");
  EXPECT_TRUE(engine.WaitFor("bestmove ", TIMEOUT_MS));
}

// An overlong word is refused in full and named shortened; nothing of it is
// read as a further command.
TEST(Position, OverlongWordsAreRefused) {
  EngineProcess engine;
  std::string word(10000, 'x');
  std::vector<std::string> lines = Answer(&engine, "position startpos moves e2e4 " + word + " uci");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("info string ", 0), 0u);
  EXPECT_NE(lines[0].find("xxxxxxxx"), std::string::npos);
  EXPECT_LT(lines[0].size(), 200u);
  EXPECT_EQ(ShownFen(&engine, TIMEOUT_MS), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");

  lines = Answer(&engine, std::string(10000, 'u') + " isready");  // an unknown command, not isready
  EXPECT_TRUE(lines.empty());
}

}  // namespace
