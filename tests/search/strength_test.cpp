// The strength limit's pieces: the level table, the Skill Level ladder, the
// choice among scored root lines, and the lines a level chooses from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "ostrel.h"

namespace {

const int MATE_IN_1 = MATE - 1;  // the side to move mates with its next move
const int MATE_IN_2 = MATE - 3;
const int DRAWS = 20000;

sLevel Level(int temperature, int maxLoss) {
  sLevel l = LevelForElo(LADDER_BOTTOM);
  l.temperature = temperature;
  l.maxLoss = maxLoss;
  return l;
}

// How often each line is chosen over many draws.
std::vector<double> Frequencies(const std::vector<sRootLine>& lines, const sLevel& level) {
  sRng rng;
  rng.Seed(7);
  std::vector<double> f(lines.size(), 0);
  for (int i = 0; i < DRAWS; i++) {
    int k = ChooseLine(lines.data(), (int)lines.size(), &level, &rng);
    EXPECT_GE(k, 0);
    f[k] += 1.0 / DRAWS;
  }
  return f;
}

struct ChoiceCase {
  const char* what;
  std::vector<int> scores;  // one line per score, in the order given
  int temperature, maxLoss;
  std::vector<double> expected;  // the share each line should get
};

TEST(Strength, ChoiceFollowsTemperatureAndCap) {
  const double e = std::exp(1.0);
  const ChoiceCase cases[] = {
      {"full strength takes the best, wherever it stands", {10, 50, -20}, 0, 0, {0, 1, 0}},
      {"equal moves are equally likely", {30, 30}, 20, 100, {0.5, 0.5}},
      {"a move one temperature worse is e times rarer", {0, -40}, 40, 100, {e / (e + 1), 1 / (e + 1)}},
      {"nothing beyond the cap on the loss", {100, 90, -300}, 1000, 250, {0.5025, 0.4975, 0}},
      {"a mate in one beats a mate in two at any level below it", {MATE_IN_2, MATE_IN_1}, 600, 900, {0, 1}},
      {"a mate beats every material score", {900, MATE_IN_2}, 100, 500, {0, 1}},
      {"being mated is the last resort", {-MATE_IN_1, -500}, 600, 5000, {0, 1}},
      {"one line is the move", {-250}, 100, 50, {1}},
  };
  for (const ChoiceCase& c : cases) {
    std::vector<sRootLine> lines;
    for (int s : c.scores) lines.push_back({(int)lines.size() + 1, s, nullptr, 0});
    std::vector<double> f = Frequencies(lines, Level(c.temperature, c.maxLoss));
    for (size_t i = 0; i < f.size(); i++) EXPECT_NEAR(f[i], c.expected[i], 0.015) << c.what << ", line " << i;
  }
}

// One value is drawn per choice whatever decides it, so a move where the
// rule changes never shifts the draws of the moves after it.
TEST(Strength, EveryChoiceDrawsOneValue) {
  const sRootLine one[] = {{1, 0, nullptr, 0}};
  const sRootLine two[] = {{1, 0, nullptr, 0}, {2, -10, nullptr, 0}};
  sLevel full = Level(0, 0), weak = Level(100, 500);
  struct {
    const sRootLine* lines;
    int count;
    const sLevel* level;
  } calls[] = {{one, 1, &weak}, {two, 2, &full}, {two, 2, &weak}, {nullptr, 0, &weak}};
  for (const auto& c : calls) {
    sRng rng, reference;
    rng.Seed(99);
    reference.Seed(99);
    ChooseLine(c.lines, c.count, c.level, &rng);
    reference.Next();
    EXPECT_EQ(rng.state, reference.state);
  }
  sRng rng;
  rng.Seed(1);
  EXPECT_EQ(ChooseLine(nullptr, 0, &weak, &rng), -1);
}

TEST(Strength, SameSeedSameDraws) {
  sRng a, b, c;
  a.Seed(5);
  b.Seed(5);
  c.Seed(6);
  bool differs = false;
  for (int i = 0; i < 100; i++) {
    U64 x = a.Next();
    EXPECT_EQ(x, b.Next());
    differs |= x != c.Next();
    double u = a.Unit();
    b.Next();
    c.Next();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  EXPECT_TRUE(differs);
}

// Stronger levels look further and choose more narrowly; the range's ends
// hold whatever is asked beyond them.
TEST(Strength, LevelsGrowWithTheRating) {
  EXPECT_EQ(LevelForElo(LADDER_BOTTOM - 500).nodes, LevelForElo(LADDER_BOTTOM).nodes);
  EXPECT_EQ(LevelForElo(STRENGTH_MAX_ELO + 500).nodes, LevelForElo(STRENGTH_MAX_ELO).nodes);
  EXPECT_GE(STRENGTH_DEFAULT_ELO, STRENGTH_MIN_ELO);
  EXPECT_LE(STRENGTH_DEFAULT_ELO, STRENGTH_MAX_ELO);
  sLevel last = LevelForElo(LADDER_BOTTOM);
  for (int elo = LADDER_BOTTOM + 50; elo <= STRENGTH_MAX_ELO; elo += 50) {
    sLevel l = LevelForElo(elo);
    EXPECT_EQ(l.elo, elo);
    EXPECT_GE(l.nodes, last.nodes) << elo;
    EXPECT_GE(l.nodes, 1) << elo;
    EXPECT_LE(l.temperature, last.temperature) << elo;
    EXPECT_LE(l.maxLoss, last.maxLoss) << elo;
    EXPECT_LE(l.lines, last.lines) << elo;
    EXPECT_GE(l.lines, 1) << elo;
    EXPECT_LE(l.carelessNodes, l.nodes) << elo;
    EXPECT_LE(l.blind, last.blind) << elo;  // a stronger level never moves blind more often
    EXPECT_LE(l.blind + l.careless, 1000) << elo;
    last = l;
  }
}

// A rating between two rows plays between them: every setting the two rows
// hold apart lies strictly between theirs, not on the lower row.
TEST(Strength, BetweenTwoRowsPlaysBetweenThem) {
  const struct {
    int lo, at, hi;
  } cases[] = {
      {1400, 1550, 1700},                         // two anchored rows: UCI_Elo's own range
      {1400, 1450, 1700},                         // near the lower row
      {1700, 2000, 2075},                         // below full strength
      {950, 1025, 1100},                          // the budgets jump here
      {-2350, -2275, -2200}, {-700, -625, -550},  // the blind share fades out
  };
  for (const auto& c : cases) {
    sLevel lo = LevelForElo(c.lo), at = LevelForElo(c.at), hi = LevelForElo(c.hi);
    const struct {
      const char* name;
      int lo, at, hi;
    } columns[] = {
        {"nodes", lo.nodes, at.nodes, hi.nodes},
        {"temperature", lo.temperature, at.temperature, hi.temperature},
        {"maxLoss", lo.maxLoss, at.maxLoss, hi.maxLoss},
        {"carelessNodes", lo.carelessNodes, at.carelessNodes, hi.carelessNodes},
        {"blind", lo.blind, at.blind, hi.blind},
    };
    for (const auto& k : columns) {
      if (k.lo == k.hi) continue;
      EXPECT_TRUE(k.at > std::min(k.lo, k.hi) && k.at < std::max(k.lo, k.hi))
          << c.at << " " << k.name << ": " << k.lo << " < " << k.at << " < " << k.hi;
    }
  }
}

// Skill Level spans the whole table, 0 and 1 the beginner (a front end's
// lowest level sends 1), each level above on a row and above the one below;
// with UCI_LimitStrength on as well, the weaker of the two plays.
TEST(Strength, SkillLevelSpansTheTableAndTheWeakerLimitPlays) {
  EXPECT_EQ(LadderPointOfSkill(SKILL_MIN), LADDER_BOTTOM);
  EXPECT_EQ(LadderPointOfSkill(SKILL_MIN + 1), LADDER_BOTTOM);
  EXPECT_EQ(LadderPointOfSkill(SKILL_FULL), STRENGTH_MAX_ELO);
  EXPECT_EQ(LadderPointOfSkill(-3), LADDER_BOTTOM);
  EXPECT_EQ(LadderPointOfSkill(99), STRENGTH_MAX_ELO);
  for (int s = SKILL_MIN + 2; s <= SKILL_FULL; s++)
    EXPECT_GT(LadderPointOfSkill(s), LadderPointOfSkill(s - 1)) << s;

  const struct {
    int limit, elo, skill;
    int point;  // the level that plays
  } cases[] = {
      {0, 1400, SKILL_FULL, STRENGTH_MAX_ELO},  // no limit at all
      {0, 1400, 5, LadderPointOfSkill(5)},      // UCI_Elo counts only with the limit on
      {1, 1700, SKILL_FULL, 1700},
      {1, 1433, 1, LADDER_BOTTOM},              // a front end's level 1: the beginner
      {1, 1400, 19, 1400},                      // the rating is weaker
      {1, 1000, SKILL_FULL, STRENGTH_MIN_ELO},  // set from outside the range
  };
  for (const auto& c : cases) {
    sStrength s = Strength;
    s.limit = c.limit;
    s.elo = c.elo;
    s.skill = c.skill;
    EXPECT_EQ(s.LadderPoint(), c.point) << c.limit << " " << c.elo << " " << c.skill;
    EXPECT_EQ(s.Limits(), c.limit || c.skill < SKILL_FULL);
  }
}

// The searches of this file: no clock, no input, nothing printed.
class StrengthSearch : public ::testing::Test {
 protected:
  sPosition p;
  int pv[MAX_PLY + 1];

  void Start(const char* fen, int depth) {
    p = FromFen(fen);
    Timer.Clear();
    Timer.SetData(MAX_DEPTH, depth);
    Timer.SetSideData(p.side);
    Timer.SetMoveTiming();
    Searcher.rootMoveCount = 0;
    Searcher.noInput = 1;
    pondering = 0;
    pv[0] = 0;
  }
  void TearDown() override {
    Searcher.noInput = 0;
    Timer.Clear();
  }

  // Every line of the last search: its move and its score.
  std::vector<std::pair<int, int>> Lines() const {
    std::vector<std::pair<int, int>> lines;
    for (int k = 0; k < Searcher.lineCount; k++)
      lines.push_back({Searcher.linePv[k][0], Searcher.lineScore[k]});
    return lines;
  }
};

// The root's table entry belongs to the first line: a later line that read
// it would take the first line's move as its hash move, a move it may not
// play, and search another tree. In these cases a search repeated on the
// table the first one filled gives every line as a cold table does.
TEST_F(StrengthSearch, LaterLinesAreTheSameOnAWarmTable) {
  const struct {
    const char* fen;
    int depth, lines;
  } cases[] = {
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 6, 3},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 5, 2},  // a mate in one, then the rest
      {"4k3/8/8/3q4/8/8/3R4/3RK3 w - -", 5, 4},     // two ways to win the queen
  };
  for (const auto& c : cases) {
    Start(c.fen, c.depth);
    TransTable.Clear();
    History.OnNewGame();
    Searcher.Think(&p, pv, {c.lines, 0, 1});
    std::vector<std::pair<int, int>> cold = Lines();
    Start(c.fen, c.depth);
    History.OnNewGame();
    Searcher.Think(&p, pv, {c.lines, 0, 1});
    EXPECT_EQ(Lines(), cold) << c.fen;
    ASSERT_EQ((int)cold.size(), c.lines) << c.fen;
    for (int k = 1; k < c.lines; k++) EXPECT_NE(cold[k].first, cold[0].first) << c.fen;
  }
}

// The depth a level reports for its move is the depth that move was
// searched to, not one the loop had gone on to.
TEST_F(StrengthSearch, RootLinesCarryTheDepthSearched) {
  for (int depth : {1, 3, 5}) {
    Start(START_POS, depth);
    TransTable.Clear();
    sRootLine lines[MAX_MOVES];
    int count = CollectRootLines(&p, 1 << 30, 4, {1, 0, 1}, lines);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; i++) EXPECT_EQ(lines[i].depth, depth) << i;
  }
}

}  // namespace
