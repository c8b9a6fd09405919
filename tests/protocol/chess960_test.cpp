// UCI_Chess960 over the pipe: castling text in and out as the king taking
// its own rook, the FEN that "d" shows, and standard chess searched exactly
// as without the option but for the castling text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/line_format.h"

namespace {

const int TIMEOUT_MS = 20000;
const char ON[] = "setoption name UCI_Chess960 value true";

std::string BestMove(EngineProcess* engine, const std::string& position, const std::string& go) {
  engine->Send(position);
  engine->Send(go);
  std::string line;
  if (!engine->WaitFor("bestmove", TIMEOUT_MS, &line)) return "(no bestmove)";
  return Words(line)[1];
}

struct FenCase {
  const char* command;
  const char* fen;  // what "d" shows afterwards
};

TEST(Chess960, CastlingTextInAndTheFenShown) {
  const FenCase cases[] = {
      {"position fen 3k4/8/8/8/8/8/8/RK5R w HA - 0 1 moves b1a1", "3k4/8/8/8/8/8/8/2KR3R b - -"},
      {"position fen 3k4/8/8/8/8/8/8/RK5R w HA - 0 1 moves b1h1", "3k4/8/8/8/8/8/8/R4RK1 b - -"},
      {"position fen r3k3/8/8/8/8/8/8/4K1R1 w Gq - 0 1 moves e1g1 e8a8", "2kr4/8/8/8/8/8/8/5RK1 w - -"},
      {"position fen 6kr/8/8/8/8/8/8/6KR w Hh - 0 1 moves g1h1", "6kr/8/8/8/8/8/8/5RK1 b k -"},
      // Shredder letters in, X-FEN out; the inner rook keeps its file letter.
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {"position fen 4k3/8/8/8/8/8/8/4KR1R w F - 0 1 moves e1f1", "4k3/8/8/8/8/8/8/5RKR b - -"},
      {"position fen 4k3/8/8/8/8/8/8/4KR1R w F - 0 1", "4k3/8/8/8/8/8/8/4KR1R w F -"},
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1",
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq -"},
  };
  for (const FenCase& c : cases) {
    EngineProcess engine;
    engine.Send(ON);
    engine.Send(c.command);
    EXPECT_EQ(ShownFen(&engine, TIMEOUT_MS), c.fen) << c.command;
  }
}

TEST(Chess960, CastlingTextOut) {
  EngineProcess engine;
  engine.Send("setoption name uci_chess960 value TRUE");  // any case, as front ends write it
  EXPECT_EQ(BestMove(&engine, "position fen 3k4/8/8/8/8/8/8/RK5R w HA - 0 1", "go depth 1 searchmoves b1a1"),
            "b1a1");
  EXPECT_EQ(BestMove(&engine, "position fen 6kr/8/8/8/8/8/8/6KR b Hh - 0 1", "go depth 1 searchmoves g8h8"),
            "g8h8");
  engine.Send("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  engine.Send("go perft 1");
  std::vector<std::string> lines;
  ASSERT_TRUE(engine.WaitFor("Nodes searched", TIMEOUT_MS, nullptr, &lines));
  int castlings = 0;
  for (const std::string& line : lines) castlings += line == "e1h1: 1" || line == "e1a1: 1";
  EXPECT_EQ(castlings, 2);
}

// The search's lines without their clock words (time, nps), which vary.
std::vector<std::string> SearchLines(const std::vector<std::string>& options, const std::string& fen) {
  EngineProcess engine;
  for (const std::string& o : options) engine.Send(o);
  engine.Send("position fen " + fen);
  engine.Send("go depth 7");
  std::vector<std::string> lines, kept;
  EXPECT_TRUE(engine.WaitFor("bestmove", TIMEOUT_MS, nullptr, &lines));
  for (const std::string& line : lines) {
    std::vector<std::string> w = Words(line);
    std::string text;
    for (size_t i = 0; i < w.size(); i++) {
      if ((w[i] == "time" || w[i] == "nps") && i + 1 < w.size()) {
        i++;
        continue;
      }
      text += w[i] + " ";
    }
    kept.push_back(text);
  }
  return kept;
}

// Standard chess with the option on: the same tree (nodes, scores, lines),
// castling written as the king taking its rook; the option set to its
// default explicitly changes nothing.
TEST(Chess960, StandardChessSearchesTheSameTree) {
  const std::string fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
  };
  for (const std::string& fen : fens) {
    std::vector<std::string> plain = SearchLines({}, fen);
    std::vector<std::string> off = SearchLines({"setoption name UCI_Chess960 value false"}, fen);
    std::vector<std::string> on = SearchLines({ON}, fen);
    EXPECT_EQ(off, plain) << fen;
    ASSERT_EQ(on.size(), plain.size()) << fen;
    for (std::string& line : on) {
      const char* texts[][2] = {{"e1h1", "e1g1"}, {"e1a1", "e1c1"}, {"e8h8", "e8g8"}, {"e8a8", "e8c8"}};
      for (auto& t : texts)
        for (size_t at = line.find(t[0]); at != std::string::npos; at = line.find(t[0], at))
          line.replace(at, 4, t[1]);
    }
    EXPECT_EQ(on, plain) << fen;
  }
}

}  // namespace
