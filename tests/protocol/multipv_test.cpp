// Several root lines ("MultiPV"): line k is the best move outside lines
// 1..k-1, every iteration prints all lines best first, and the best move is
// line 1's.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "protocol/engine_process.h"
#include "protocol/game_replay.h"
#include "protocol/line_format.h"

namespace {

const int TIMEOUT_MS = 30000;
const int PROMPT_MS = 3000;
const int QUIET_MS = 400;
const int BUDGET_MARGIN_MS = 500;

// One "info depth D multipv K ..." line taken apart.
struct Line {
  int depth = 0, k = 0;
  int rank = 0;      // the score on one scale: mates beyond every centipawn score
  int mate = 0;      // moves to mate (negative: being mated), 0 for a cp score
  std::string text;  // the line without "multipv K", in the single-line format
  std::vector<std::string> pv;
};

const int MATE_RANK = 100000;

bool ParseLine(const std::string& line, Line* out) {
  std::vector<std::string> w = Words(line);
  if (w.size() < 5 || w[0] != "info" || w[1] != "depth" || w[3] != "multipv") return false;
  out->depth = std::stoi(w[2]);
  out->k = std::stoi(w[4]);
  std::string rest;
  for (size_t i = 0; i < w.size(); i++)
    if (i != 3 && i != 4) rest += w[i] + " ";
  out->text = rest;
  std::vector<std::string> r = Words(rest);
  if (r.size() < 13) return false;
  int value = std::stoi(r[11]);
  out->mate = r[10] == "mate" ? value : 0;
  out->rank = r[10] == "cp" ? value : value > 0 ? MATE_RANK - value : -MATE_RANK - value;
  out->pv.assign(r.begin() + 13, r.end());
  return true;
}

struct Search {
  std::vector<std::string> lines;
  std::string best;
};

Search Go(EngineProcess* engine, const std::string& fen, const std::string& go) {
  Search s;
  engine->Send("position fen " + fen);
  engine->Send(go);
  std::string line;
  if (engine->WaitFor("bestmove", TIMEOUT_MS, &line, &s.lines)) s.best = Words(line)[1];
  return s;
}

// The lines printed for one depth, in the order printed.
std::vector<Line> LinesOfDepth(const Search& s, int depth) {
  std::vector<Line> lines;
  Line l;
  for (const std::string& text : s.lines)
    if (ParseLine(text, &l) && l.depth == depth) lines.push_back(l);
  return lines;
}

// A variation that claims a mate must end in one: mate in n is 2n - 1 plies
// for the side to move, ending with the other side checkmated.
void ExpectMateLineMates(const char* fen, const Line& l) {
  ASSERT_GT(l.mate, 0) << l.text;  // the table holds no lost positions
  sPosition p = FromFen(fen);
  ASSERT_EQ((int)l.pv.size(), 2 * l.mate - 1) << l.text;
  for (const std::string& m : l.pv) ASSERT_TRUE(PlayMoveText(&p, m)) << l.text;
  EXPECT_TRUE(LegalMoveTexts(&p).empty() && InCheck(&p)) << l.text;
}

struct MultiPvCase {
  const char* name;
  const char* fen;
  int lines;  // asked for
  int depth;
  int shown;  // lines printed: fewer when there are fewer legal moves
  int mates;  // lines of the last depth that must score a mate
  int gap;    // at least this much between lines 1 and 2 (centipawns)
};

const MultiPvCase kCases[] = {
    // The rook takes the queen; nothing else comes close.
    {"clearly_best", "4k3/8/8/3q4/8/8/3R4/4K3 w - -", 3, 7, 3, 0, 500},
    // Either rook mates on the back rank.
    {"two_equal", "6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - -", 3, 5, 3, 2, 0},
    // The rook roller: two ways to mate in two.
    {"mate_in_two", "6k1/8/8/8/8/2K5/8/RR6 w - -", 3, 6, 3, 2, 0},
    // Three king moves (the h-pawn is blocked), five lines asked.
    {"three_legal", "k7/8/8/8/8/7p/7P/K7 w - -", 5, 8, 3, 0, 0},
};

void PrintTo(const MultiPvCase& c, std::ostream* os) { *os << c.name; }

class MultiPv : public ::testing::TestWithParam<MultiPvCase> {};

TEST_P(MultiPv, LinesAreDistinctOrderedAndHeadedByTheSingleLineBest) {
  const MultiPvCase& c = GetParam();
  EngineProcess single, multi;
  Search one = Go(&single, c.fen, "go depth " + std::to_string(c.depth));
  multi.Send("setoption name MultiPV value " + std::to_string(c.lines));
  Search many = Go(&multi, c.fen, "go depth " + std::to_string(c.depth));
  ASSERT_FALSE(many.best.empty());

  sPosition root = FromFen(c.fen);
  std::vector<std::string> legal = LegalMoveTexts(&root);
  for (int depth = 1; depth <= c.depth; depth++) {
    std::vector<Line> lines = LinesOfDepth(many, depth);
    ASSERT_EQ((int)lines.size(), c.shown) << "depth " << depth;
    std::set<std::string> firstMoves;
    for (int k = 0; k < c.shown; k++) {
      const Line& l = lines[k];
      EXPECT_EQ(l.k, k + 1) << l.text;
      EXPECT_TRUE(IsPvLine(l.text)) << l.text;
      ASSERT_FALSE(l.pv.empty());
      EXPECT_NE(std::find(legal.begin(), legal.end(), l.pv[0]), legal.end()) << l.text;
      firstMoves.insert(l.pv[0]);
      if (k > 0) {
        EXPECT_LE(l.rank, lines[k - 1].rank) << l.text;
      }
    }
    EXPECT_EQ((int)firstMoves.size(), c.shown) << "depth " << depth;
  }

  std::vector<Line> last = LinesOfDepth(many, c.depth);
  EXPECT_EQ(many.best, last[0].pv[0]);
  EXPECT_EQ(many.best, one.best);
  int mates = 0;
  for (const Line& l : last) {
    if (l.mate == 0) continue;
    mates++;
    ExpectMateLineMates(c.fen, l);
  }
  EXPECT_GE(mates, c.mates);
  EXPECT_GE(last[0].rank - last[1].rank, c.gap);
  // Without MultiPV the lines are the single-line format, with no "multipv".
  for (const std::string& line : one.lines) EXPECT_EQ(line.find("multipv"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Positions, MultiPv, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MultiPvCase>& info) { return info.param.name; });

// "stop" ends a search of several lines at once, with line 1's move of the
// last iteration printed.
TEST(MultiPvSearch, StopEndsItAtOnceWithTheFirstLinesMove) {
  EngineProcess engine;
  engine.Send("setoption name MultiPV value 4");
  engine.Send("position startpos");
  engine.Send("go infinite");
  std::vector<std::string> seen = engine.Drain(QUIET_MS);
  long long start = NowMs();
  engine.Send("stop");
  std::string best;
  ASSERT_TRUE(engine.WaitFor("bestmove ", PROMPT_MS, &best, &seen));
  EXPECT_LT(NowMs() - start, PROMPT_MS);
  std::string lastFirst;
  Line l;
  for (const std::string& text : seen)
    if (ParseLine(text, &l) && l.k == 1) lastFirst = l.pv[0];
  EXPECT_EQ(Words(best)[1], lastFirst);
}

// The lines share the move's budget: a clock of 4 s gives about 100 ms
// (150 ms with the extension) for all four together.
TEST(MultiPvSearch, ClockSearchSharesTheBudgetOfOneMove) {
  EngineProcess engine;
  engine.Send("setoption name MultiPV value 4");
  engine.Send("position startpos");
  engine.Send("isready");
  ASSERT_TRUE(engine.WaitFor("readyok", TIMEOUT_MS));
  long long start = NowMs();
  engine.Send("go wtime 4000 btime 4000");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.WaitFor("bestmove ", TIMEOUT_MS, nullptr, &seen));
  EXPECT_LT(NowMs() - start, 150 + BUDGET_MARGIN_MS);
  Line l;
  int lines = 0;
  for (const std::string& text : seen) lines += ParseLine(text, &l);
  EXPECT_GE(lines, 4);
}

}  // namespace
