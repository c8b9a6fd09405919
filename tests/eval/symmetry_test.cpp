// Colour symmetry: a position mirrored top to bottom, with the colours and
// the side to move exchanged, is the same position for the other side and
// must evaluate to the same side-to-move score.
//
// Two places where the evaluation deliberately treats the colours apart:
// - Drawish scaling gives queen and minor against queen 16 when White has
//   the minor but 32 when Black has it.
// - A finished score of exactly 0 becomes 1 in White's view (0 is kept for
//   true draws), so the mirror of such a position scores -1 where the
//   original scores 1.
// With the default options the own/opp percentages are 100 for both sides,
// so they make no difference here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "ostrel.h"

namespace {

// Queen and a minor against a queen with the stronger side pawnless: the one
// material balance whose scaling differs by colour.
bool QueenMinorAgainstQueen(const sPosition& p) {
  for (int strong = WHITE; strong <= BLACK; strong++) {
    int weak = Opp(strong);
    int mat = p.pieceMat[strong];
    if (p.pcCount[strong][P] == 0 && p.pieceMat[weak] == Data.matValue[Q] &&
        (mat == Data.matValue[Q] + Data.matValue[N] || mat == Data.matValue[Q] + Data.matValue[B]))
      return true;
  }
  return false;
}

// The White's-view score the trace adds up to, before a 0 is made 1.
int RawScore(const sEvalTrace& t) {
  int blended = t.mgTotal * t.mgFact / 24 + t.egTotal * (24 - t.mgFact) / 24;
  return t.material + t.trapped + t.attack[WHITE] - t.attack[BLACK] + t.opening + t.bareKing + blended;
}

struct Scores {
  int full, fast, narrow;
  int fullRaw, narrowRaw;  // White's view, before the 0 rule
};

int TracedReturn(sPosition* p, int alpha, int beta, int* raw) {
  sEvalTrace t;
  memset(&t, 0, sizeof(t));
  Eval.trace = &t;
  int score = Eval.Return(p, alpha, beta);
  Eval.trace = nullptr;
  *raw = RawScore(t);
  return score;
}

Scores Evaluate(const std::string& fen) {
  sPosition p = AtRoot(fen);
  Scores s;
  s.full = TracedReturn(&p, -INF, INF, &s.fullRaw);
  s.fast = Eval.ReturnFast(&p);
  // A window the provisional score may fall far outside of.
  s.narrow = TracedReturn(&p, 200, 201, &s.narrowRaw);
  return s;
}

// The full evaluation: a raw 0 in both is the one allowed difference.
void ExpectSame(int original, int mirrored, int rawOriginal, int rawMirrored, const std::string& what,
                const std::string& fen) {
  if (rawOriginal == 0 && rawMirrored == 0) {
    EXPECT_EQ(original, -mirrored) << what << ": " << fen;
    return;
  }
  EXPECT_EQ(original, mirrored) << what << ": " << fen;
}

TEST(ColourSymmetry, MirrorTest) {
  EXPECT_EQ(MirrorFen("r3k2r/8/8/8/4Pp2/8/8/R3K3 b Qkq e3"), "r3k3/8/8/4pP2/8/8/8/R3K2R w KQq e6");
}

TEST(ColourSymmetry, OverThePerftSuite) {
  std::vector<std::string> fens = SuiteFens();
  ASSERT_FALSE(fens.empty()) << "tests/data/perft_suite.epd is missing";
  for (const std::string& fen : fens) {
    if (QueenMinorAgainstQueen(FromFen(fen))) continue;
    std::string mirror = MirrorFen(fen);
    Scores a = Evaluate(fen), b = Evaluate(mirror);
    ExpectSame(a.full, b.full, a.fullRaw, b.fullRaw, "full", fen);
    ExpectSame(a.narrow, b.narrow, a.narrowRaw, b.narrowRaw, "narrow window", fen);
    // The fast form makes 0 into 1 after the scaling; a genuine score
    // keeps its sign in the side to move's view.
    if (a.fast == -b.fast && (a.fast == 1 || a.fast == -1)) continue;
    EXPECT_EQ(a.fast, b.fast) << "fast: " << fen;
  }
}

TEST(ColourSymmetry, TheQueenAndMinorExceptionIsReal) {
  // White's extra knight keeps a quarter of the score, Black's a half.
  const std::string fen = "3qk3/8/8/8/8/8/8/3QKN2 w - -";
  Scores white = Evaluate(fen), black = Evaluate(MirrorFen(fen));
  ASSERT_GT(white.full, 0);
  EXPECT_NE(white.full, black.full);
  EXPECT_NEAR(black.full, 2 * white.full, 2);
}

}  // namespace
