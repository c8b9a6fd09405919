// The strength limit's pieces that need no search: the level table and the
// choice among scored root lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ostrel.h"

namespace {

const int MATE_IN_1 = MATE - 1;  // the side to move mates with its next move
const int MATE_IN_2 = MATE - 3;
const int DRAWS = 20000;

sLevel Level(int temperature, int maxLoss) {
  sLevel l = LevelForElo(STRENGTH_MIN_ELO);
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
    for (int s : c.scores) lines.push_back({(int)lines.size() + 1, s, 0});
    std::vector<double> f = Frequencies(lines, Level(c.temperature, c.maxLoss));
    for (size_t i = 0; i < f.size(); i++) EXPECT_NEAR(f[i], c.expected[i], 0.015) << c.what << ", line " << i;
  }
}

// One value is drawn per choice whatever decides it, so a move where the
// rule changes never shifts the draws of the moves after it.
TEST(Strength, EveryChoiceDrawsOneValue) {
  const sRootLine one[] = {{1, 0, 0}};
  const sRootLine two[] = {{1, 0, 0}, {2, -10, 0}};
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
  EXPECT_EQ(LevelForElo(STRENGTH_MIN_ELO - 500).nodes, LevelForElo(STRENGTH_MIN_ELO).nodes);
  EXPECT_EQ(LevelForElo(STRENGTH_MAX_ELO + 500).nodes, LevelForElo(STRENGTH_MAX_ELO).nodes);
  EXPECT_GE(STRENGTH_DEFAULT_ELO, STRENGTH_MIN_ELO);
  EXPECT_LE(STRENGTH_DEFAULT_ELO, STRENGTH_MAX_ELO);
  sLevel last = LevelForElo(STRENGTH_MIN_ELO);
  for (int elo = STRENGTH_MIN_ELO + 50; elo <= STRENGTH_MAX_ELO; elo += 50) {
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

}  // namespace
