// The "info" lines of the search and the line helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "fixtures.h"
#include "ostrel.h"

namespace {

// Reads `pattern` at `at` in `text`: each '#' there is a number, each '~' one
// that may be negative, any other character itself. Adds the numbers to
// `numbers`; false when the text differs, or goes on past the pattern's end
// and `whole` is set.
bool ReadAt(const std::string& text, size_t at, const std::string& pattern, bool whole,
            std::vector<long long>& numbers) {
  for (char c : pattern) {
    if (c != '#' && c != '~') {
      if (at >= text.size() || text[at] != c) return false;
      at++;
      continue;
    }
    size_t start = at;
    if (c == '~' && at < text.size() && text[at] == '-') at++;
    size_t digits = at;
    while (at < text.size() && std::isdigit((unsigned char)text[at])) at++;
    if (at == digits) return false;
    numbers.push_back(std::stoll(text.substr(start, at - start)));
  }
  return !whole || at == text.size();
}

// The numbers of `text` read as `pattern` (see ReadAt) from its first to
// its last character; empty when it reads otherwise.
std::vector<long long> Numbers(const std::string& text, const std::string& pattern) {
  std::vector<long long> numbers;
  if (!ReadAt(text, 0, pattern, true, numbers)) numbers.clear();
  return numbers;
}

// The same for the first place in `text` where `pattern` reads.
std::vector<long long> NumbersWithin(const std::string& text, const std::string& pattern) {
  std::vector<long long> numbers;
  for (size_t at = 0; at < text.size(); at++, numbers.clear())
    if (ReadAt(text, at, pattern, false, numbers)) return numbers;
  return numbers;
}

// Runs one report with the clock started `ms` ago and returns what it printed.
template <typename F>
std::string Printed(F report, int ms = 0) {
  // The subtraction is done unsigned so that a clock value near the end of the int range wraps
  // instead of overflowing. Time spent before the report reads the clock adds to `ms`, so tests
  // must allow for a slightly larger elapsed time.
  Timer.startTime = (int)((unsigned)Timer.GetMS() - (unsigned)ms);
  ::testing::internal::CaptureStdout();
  report();
  return ::testing::internal::GetCapturedStdout();
}

class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    Searcher.request.quiet = 0;
    rootDepth = 4;
    nodes = 0;
  }
  void TearDown() override {
    Searcher.request.quiet = 0;
    Data.verbose = 0;
  }
};

TEST(Pv, BuildPvPutsTheMoveInFrontOfTheLine) {
  int src[MAX_PLY] = {Mv(E7, E5), Mv(G1, F3), 0};
  int dst[MAX_PLY];
  // The -1 is no move and no ending 0, so an entry that still holds it was not written.
  for (int& m : dst) m = -1;
  BuildPv(dst, src, Mv(E2, E4));
  EXPECT_EQ(dst[0], Mv(E2, E4));
  EXPECT_EQ(dst[1], Mv(E7, E5));
  EXPECT_EQ(dst[2], Mv(G1, F3));
  EXPECT_EQ(dst[3], 0);
  EXPECT_EQ(dst[4], -1);  // nothing written past the ending 0

  // An empty child line still gives a line of one move. dst[1] holds e7e5 from the call above, so
  // the ending 0 must really be written.
  int empty[MAX_PLY] = {0};
  BuildPv(dst, empty, Mv(D2, D4));
  EXPECT_EQ(dst[0], Mv(D2, D4));
  EXPECT_EQ(dst[1], 0);
}

// A child line that fills its whole buffer must not run the copy past the
// end of the parent's 64 entries.
TEST(Pv, BuildPvKeepsTheEndingZeroInsideTheBuffer) {
  // The source has no ending 0 at all. The 8 spare entries keep an overrun inside both arrays,
  // where the check of dst[MAX_PLY] can see it.
  int src[MAX_PLY + 8];
  for (int& m : src) m = Mv(A1, A2);
  int dst[MAX_PLY + 8];
  for (int& m : dst) m = -1;
  BuildPv(dst, src, Mv(H1, H2));
  EXPECT_EQ(dst[MAX_PLY - 1], 0);
  EXPECT_EQ(dst[MAX_PLY], -1);
}

TEST(Pv, PvToStrLeavesABlankAfterEachMove) {
  // At most 63 moves fit before the ending 0, each up to five characters and a blank: 378
  // characters and the terminator.
  char text[512];
  int line[MAX_PLY] = {Mv(E2, E4), Mv(E7, E5), Mv(A7, A8, Q_PROM), Mv(E1, G1, CASTLE), 0};
  PvToStr(line, text);
  EXPECT_STREQ(text, "e2e4 e7e5 a7a8q e1g1 ");

  // The buffer still holds the previous line, so an empty line has to write the terminator itself.
  int empty[MAX_PLY] = {0};
  PvToStr(empty, text);
  EXPECT_STREQ(text, "");
}

struct ScoreCase {
  int score;
  const char* text;
};

// A mate score is 32000 less the half-moves to mate, printed in full moves rounded up: 31997 is
// three half-moves, so mate 2; -31998 is two, so mate -1. The blank ending the expected text keeps
// "mate 1" from matching "mate 12".
TEST_F(Report, ScoresAreCentipawnsOrMovesToMate) {
  const ScoreCase cases[] = {
      {31999, "score mate 1 "},   {31997, "score mate 2 "},   {-31998, "score mate -1 "},
      {-31996, "score mate -2 "}, {29999, "score cp 29999 "}, {-29999, "score cp -29999 "},
      {0, "score cp 0 "},         {-45, "score cp -45 "},
  };
  int line[MAX_PLY] = {Mv(E2, E4), 0};
  for (const ScoreCase& c : cases) {
    std::string out = Printed([&] { Searcher.DisplayPv(c.score, line); });
    EXPECT_NE(out.find(c.text), std::string::npos) << c.score << " printed " << out;
  }
}

TEST_F(Report, PvLineHasTheExactFormat) {
  int line[MAX_PLY] = {Mv(G1, F3), Mv(G8, F6), 0};
  rootDepth = 12;
  nodes = 12345;
  std::string out = Printed([&] { Searcher.DisplayPv(35, line); }, 1000);
  std::vector<long long> m =
      Numbers(out, "info depth 3 time # nodes 12345 nps # score cp 35 pv g1f3 g8f6 \n");
  ASSERT_EQ(m.size(), 2u) << out;
  long long ms = m[0];
  EXPECT_GE(ms, 1000);
  EXPECT_LT(ms, 1100);
  EXPECT_EQ(m[1], 12345LL * 1000 / ms);
}

TEST_F(Report, NodesArePrintedUnsigned) {
  int line[MAX_PLY] = {Mv(E2, E4), 0};
  // As a 32-bit unsigned number, -1 is 4294967295; a count past the int range must not appear
  // negative.
  nodes = -1;
  std::string out = Printed([&] { Searcher.DisplayPv(0, line); }, 1000);
  EXPECT_NE(out.find(" nodes 4294967295 "), std::string::npos) << out;
}

TEST_F(Report, SpeedIsZeroWithoutElapsedTime) {
  int line[MAX_PLY] = {Mv(E2, E4), 0};
  nodes = 5000;
  // Retry in the rare case that the clock ticks between start and print.
  std::string out;
  // Only a report that shows time 0 reaches the case under test, so a run in which the clock moved
  // on proves nothing and is repeated.
  for (int attempt = 0; attempt < 20; attempt++) {
    out = Printed([&] { Searcher.DisplayPv(0, line); });
    if (out.find(" time 0 ") != std::string::npos) break;
  }
  ASSERT_NE(out.find(" time 0 "), std::string::npos) << out;
  EXPECT_NE(out.find(" nps 0 "), std::string::npos) << out;
}

TEST_F(Report, LargeCountsUseTheHundredthsRule) {
  int line[MAX_PLY] = {Mv(E2, E4), 0};
  // Large counts are divided by whole tenths of a second: 150000000 / (3000 / 100) * 10 =
  // 50000000. Any time from 3000 to 3099 ms gives the same 30 tenths, which is why an exact speed
  // can be expected.
  nodes = 150000000;
  std::string out = Printed([&] { Searcher.DisplayPv(0, line); }, 3000);
  EXPECT_NE(out.find(" nps 50000000 "), std::string::npos) << out;
}

// More than 100000000 nodes in under 100 ms would divide by zero.
TEST_F(Report, HugeCountInUnderATenthOfASecondDoesNotDivideByZero) {
  int line[MAX_PLY] = {Mv(E2, E4), 0};
  nodes = 200000000;
  std::string out = Printed([&] { Searcher.DisplayPv(0, line); }, 50);
  std::vector<long long> m = NumbersWithin(out, " time # nodes 200000000 nps ~ ");
  ASSERT_EQ(m.size(), 2u) << out;
  ASSERT_LT(m[0], 100);
  EXPECT_EQ(m[1], 2000000000LL);
}

TEST_F(Report, SavedTimeLine) {
  Timer.moveTime = 1000;
  std::string out = Printed([&] { Searcher.DisplaySavedIterationTime(); }, 400);
  std::vector<long long> m = Numbers(out, " info string saving # ms \n");
  ASSERT_EQ(m.size(), 1u) << out;
  EXPECT_LE(m[0], 600);
  EXPECT_GT(m[0], 500);
}

TEST_F(Report, RootInfoOnlyWhenVerbose) {
  rootDepth = 8;
  nodes = 777;
  Data.verbose = 0;
  EXPECT_EQ(Printed([&] { Searcher.DisplayRootInfo(); }), "");

  Data.verbose = 1;
  std::string out = Printed([&] { Searcher.DisplayRootInfo(); }, 1000);
  EXPECT_EQ(Numbers(out, "info depth 2 \ninfo time # nodes 777 nps # \n").size(), 2u) << out;
}

// "multipv k" after the depth and "wdl W D L" after the score, each only
// when asked for.
TEST_F(Report, LineAndOddsWordsAreAddedInTheirPlaces) {
  int line[MAX_PLY] = {Mv(G1, F3), 0};
  rootDepth = 20;
  nodes = 100;
  Searcher.rootMaterial = 78;
  Searcher.showWdl = 1;
  std::string out = Printed([&] { Searcher.DisplayLine(0, line, 2); });
  Searcher.showWdl = 0;
  std::vector<long long> m =
      Numbers(out, "info depth 5 multipv 2 time # nodes 100 nps # score cp 0 wdl # # # pv g1f3 \n");
  ASSERT_EQ(m.size(), 5u) << out;
  EXPECT_EQ(m[2], m[4]) << "an even score's odds of a win and of a loss: " << out;
  out = Printed([&] { Searcher.DisplayLine(0, line, 0); });
  EXPECT_EQ(Numbers(out, "info depth 5 time # nodes 100 nps # score cp 0 pv g1f3 \n").size(), 2u) << out;
}

// The odds of a score sum to 1000, rise with it, mirror for the other side,
// and are certain for a mate; an even score is a likelier draw with less
// material.
TEST(WinDrawLoss, OddsSumToAThousandRiseWithTheScoreAndMirror) {
  for (int material : {0, 8, 40, 78}) {
    // Both start just outside the range 0 to 1000, so the first score of a material passes the
    // order checks.
    int lastWin = -1, lastLoss = 1001;
    for (int score = -2000; score <= 2000; score += 25) {
      int w, d, l, mw, md, ml;
      WinDrawLoss(score, material, &w, &d, &l);
      WinDrawLoss(-score, material, &mw, &md, &ml);
      EXPECT_EQ(w + d + l, 1000) << score << " " << material;
      EXPECT_TRUE(w >= 0 && d >= 0 && l >= 0) << score << " " << material;
      EXPECT_GE(w, lastWin) << score << " " << material;
      EXPECT_LE(l, lastLoss) << score << " " << material;
      // Comparing one side is enough: the scores run evenly from -2000 to 2000, so the loop also
      // visits -score, where this same check covers the other side.
      EXPECT_EQ(w, ml) << score << " " << material;
      EXPECT_EQ(d, md) << score << " " << material;
      lastWin = w;
      lastLoss = l;
    }
  }
  const struct {
    // 30001 already counts as a certain mate, while 29999 is still printed as centipawns.
    int score, w, d, l;
  } mates[] = {{31999, 1000, 0, 0}, {29999 + 2, 1000, 0, 0}, {-31998, 0, 0, 1000}};
  for (const auto& m : mates) {
    int w, d, l;
    WinDrawLoss(m.score, 40, &w, &d, &l);
    EXPECT_EQ(w, m.w) << m.score;
    EXPECT_EQ(d, m.d) << m.score;
    EXPECT_EQ(l, m.l) << m.score;
  }
  int w, drawEnding, drawOpening, l;
  WinDrawLoss(0, 10, &w, &drawEnding, &l);
  WinDrawLoss(0, 78, &w, &drawOpening, &l);
  EXPECT_GT(drawEnding, drawOpening);
}

// The curves move with the material as a fraction of the full set: half
// the material lies strictly between none and all of it, at every score.
TEST(WinDrawLoss, HalfTheMaterialLiesBetweenNoneAndAll) {
  const int HALF = 39;  // of WDL's 78 pawn units
  for (int score : {0, 100, 300, -200}) {
    int odds[3][3];  // none, half, all: win, draw, loss
    const int materials[] = {0, HALF, 78};
    for (int i = 0; i < 3; i++) WinDrawLoss(score, materials[i], &odds[i][0], &odds[i][1], &odds[i][2]);
    for (int j = 0; j < 3; j++) {
      if (odds[0][j] == odds[2][j]) continue;
      EXPECT_TRUE(odds[1][j] > std::min(odds[0][j], odds[2][j]) &&
                  odds[1][j] < std::max(odds[0][j], odds[2][j]))
          << "score " << score << " odds " << j << ": " << odds[0][j] << " " << odds[1][j] << " "
          << odds[2][j];
    }
  }
}

TEST_F(Report, QuietPrintsNothing) {
  int line[MAX_PLY] = {Mv(E2, E4), 0};
  Searcher.request.quiet = 1;
  Data.verbose = 1;
  Timer.moveTime = 1000;
  std::string out = Printed([&] {
    Searcher.DisplayPv(10, line);
    Searcher.DisplaySavedIterationTime();
    Searcher.DisplayRootInfo();
    Searcher.DisplayDepth();
    Searcher.DisplaySpeed();
  });
  EXPECT_EQ(out, "");
}

}  // namespace
