// Complete games of the engine against itself through the pipe interface,
// the way a front end plays them: every move the engine prints is checked
// against the library's own generator, and each game must end by mate, by a
// draw rule or at the move cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "protocol/engine_process.h"
#include "protocol/game_replay.h"

namespace {

const int MOVE_CAP = 160;  // half-moves
const int MOVE_TIMEOUT_MS = 20000;

enum Outcome { MATE, STALEMATE, REPETITION, FIFTY_MOVES, BARE_MATERIAL, MOVE_CAP_REACHED };

// Neither side can mate: no pawns, rooks or queens, and one minor piece at most.
bool BareMaterial(const sPosition* p) {
  if (p->bbTp[P] | p->bbTp[R] | p->bbTp[Q]) return false;
  U64 minors = p->bbTp[N] | p->bbTp[B];
  return (minors & (minors - 1)) == 0;
}

struct Game {
  const char* opening;  // moves already played, as a position command lists them
  const char* go;       // the time control for every move
};

Outcome PlayGame(const Game& game, std::string* record) {
  EngineProcess engines[2];
  for (EngineProcess& e : engines) {
    e.Send("uci");
    EXPECT_TRUE(e.WaitFor("uciok", MOVE_TIMEOUT_MS));
    e.Send("ucinewgame");
    e.Send("isready");
    EXPECT_TRUE(e.WaitFor("readyok", MOVE_TIMEOUT_MS));
  }

  sPosition board = FromFen(START_POS);
  sPosition* p = &board;
  std::vector<std::string> moves;
  std::istringstream opening(game.opening);
  for (std::string m; opening >> m;) {
    EXPECT_TRUE(PlayMoveText(p, m)) << m;
    moves.push_back(m);
  }
  std::vector<U64> keys = {p->hashKey};  // positions since the last irreversible move

  for (;;) {
    std::vector<std::string> legal = LegalMoveTexts(p);
    if (legal.empty()) return InCheck(p) ? MATE : STALEMATE;
    if (std::count(keys.begin(), keys.end(), p->hashKey) >= 3) return REPETITION;
    if (p->reversibleMoves >= 100) return FIFTY_MOVES;
    if (BareMaterial(p)) return BARE_MATERIAL;
    if ((int)moves.size() >= MOVE_CAP) return MOVE_CAP_REACHED;

    std::string position = "position startpos moves";
    for (const std::string& m : moves) position += " " + m;
    EngineProcess& engine = engines[p->side];
    engine.Send(position);
    engine.Send(game.go);
    std::string line;
    if (!engine.WaitFor("bestmove ", MOVE_TIMEOUT_MS, &line)) {
      ADD_FAILURE() << "no best move after " << position;
      return MOVE_CAP_REACHED;
    }
    std::istringstream words(line);
    std::string word, move, ponderWord, ponder;
    words >> word >> move >> ponderWord >> ponder;
    if (!PlayMoveText(p, move)) {
      ADD_FAILURE() << "illegal " << line << " after " << position;
      return MOVE_CAP_REACHED;
    }
    if (!ponder.empty()) {
      std::vector<std::string> replies = LegalMoveTexts(p);
      EXPECT_NE(std::find(replies.begin(), replies.end(), ponder), replies.end()) << line;
    }
    moves.push_back(move);
    *record += move + " ";
    if (p->reversibleMoves == 0) keys.clear();
    keys.push_back(p->hashKey);
  }
}

TEST(SelfPlay, FourCompleteGamesWithLegalMovesOnly) {
  const Game games[] = {
      {"", "go movetime 20"},
      {"e2e4 c7c5", "go movetime 20"},
      {"d2d4 g8f6 c2c4 e7e6", "go wtime 600 btime 600 winc 10 binc 10"},
      {"g1f3 d7d5 g2g3", "go depth 3"},
  };
  const char* names[] = {"mate", "stalemate", "repetition", "fifty moves", "bare material", "move cap"};
  for (const Game& game : games) {
    std::string record;
    Outcome outcome = PlayGame(game, &record);
    RecordProperty(std::string("game ") + game.opening, names[outcome]);
    std::printf("[ game ] %s| %s: %s\n", game.opening, names[outcome], record.c_str());
  }
}

}  // namespace
