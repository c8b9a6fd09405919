// Scaling of drawish endings: which material and placements shrink the score,
// and by how much.
#include <gtest/gtest.h>

#include "ostrel.h"

namespace {

// Checks how far Eval shrinks a score in endings that tend to be drawn, along with its helper
// predicates on bishop colours and material. A test fills an sPosition from a FEN, calls the Eval
// method and compares the outcome. SetScoreDegradation leaves its result in the shared field
// Eval.degradation, a factor in 64ths: 64 keeps the score, 32 halves it, 0 makes it a draw, and
// 100 at 8 becomes 800 / 64 = 12.
struct DegradeCase {
  const char* what;
  const char* fen;
  // The sign tells which side is ahead, so rows where Black is better pass a negative score even
  // though White is to move in every FEN.
  int score;  // White's view, as the evaluation hands it over
  int degradation;
};

// Neighbouring rows often differ in one detail to pin the limit of a rule. With a pawn on a4 and
// the bishop on c1, the bishop is dark and a8 is light: a king on a8 gives 0, while a king on a7,
// a dark square, gives 64.
const DegradeCase cases[] = {
    {"knight and king against king", "4k3/8/8/8/8/8/8/4KN2 w - -", 100, 0},
    {"three black pawns: never scaled", "4k3/ppp5/8/8/8/8/8/4KN2 w - -", 100, 64},
    {"too much material: never scaled", "4k3/8/8/8/8/8/8/R2QK3 w - -", -100, 64},
    {"king against king, White ahead", "4k3/8/8/8/8/8/8/4K3 w - -", 50, 0},
    {"king against king, Black ahead", "4k3/8/8/8/8/8/8/4K3 w - -", -50, 0},
    {"bishop and knight against bare king", "4k3/8/8/8/8/8/8/2B1KN2 w - -", 500, 64},
    {"bishop and knight against rook, White ahead", "r3k3/8/8/8/8/8/8/2B1KN2 w - -", 100, 8},
    {"bishop and knight against rook, Black ahead", "r3k3/8/8/8/8/8/8/2B1KN2 w - -", -100, 8},
    {"bishop and knight against knight, Black's", "4kbn1/8/8/8/8/8/8/4KN2 w - -", -100, 8},
    {"two bishops against a bishop", "2b1k3/8/8/8/8/8/8/2B1KB2 w - -", 100, 8},
    {"two bishops against a rook, Black's pair", "2b1kb2/8/8/8/8/8/8/R3K3 w - -", -100, 8},
    {"two knights against bare king", "4k3/8/8/8/8/8/8/1N2K1N1 w - -", 300, 64},
    {"two knights against a queen", "3qk3/8/8/8/8/8/8/1N2K1N1 w - -", -300, 0},
    {"rook against bishop", "2b1k3/8/8/8/8/8/8/R3K3 w - -", 100, 32},
    {"rook against bishop and black pawns", "2b1k3/pp6/8/8/8/8/8/R3K3 w - -", 100, 32},
    {"rook against bishop, Black's rook", "r3k3/8/8/8/8/8/8/2B1K3 w - -", -100, 32},
    {"rook and bishop against rook", "r3k3/8/8/8/8/8/8/R1B1K3 w - -", 100, 32},
    {"rook and knight against rook, Black's", "r3kn2/8/8/8/8/8/8/R3K3 w - -", -100, 32},
    // The one asymmetry: queen and minor against queen is 16 for White, 32 for Black.
    {"queen and knight against queen, White's", "3qk3/8/8/8/8/8/8/3QKN2 w - -", 100, 16},
    {"queen and knight against queen, Black's", "3qkn2/8/8/8/8/8/8/3QK3 w - -", -100, 32},
    {"opposite bishops, two pawns each", "2b1k3/pp6/8/8/8/8/PP6/2B1K3 w - -", 50, 32},
    {"opposite bishops, three white pawns", "2b1k3/pp6/8/8/8/8/PPP5/2B1K3 w - -", 50, 64},
    {"same-coloured bishops, two pawns each", "4kb2/pp6/8/8/8/8/PP6/2B1K3 w - -", 50, 64},
    {"bishop and pawn, king ahead off the bishop's colour", "k4b2/8/8/8/P7/8/8/2B1K3 w - -", 100, 0},
    {"bishop and pawn, king ahead on the bishop's colour", "5b2/k7/8/8/P7/8/8/2B1K3 w - -", 100, 64},
    {"bishop and pawn against knight, king ahead", "k4n2/8/8/8/P7/8/8/2B1K3 w - -", 100, 0},
    {"Black's bishop and pawn, king ahead", "2b1k3/8/8/p7/8/8/8/K4B2 w - -", -100, 0},
    {"rook and pawn, king ahead", "k6r/8/8/8/P7/8/8/R3K3 w - -", 100, 32},
    {"rook and pawn, king beside the file", "1k5r/8/8/8/P7/8/8/R3K3 w - -", 100, 64},
    {"Black's rook and pawn, king ahead", "r3k3/8/8/8/8/p7/8/K6R w - -", -100, 32},
};

TEST(Degradation, Rules) {
  for (const DegradeCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    // Eval is shared by all rows, so the factor goes back to its neutral value before each call;
    // otherwise a row expecting 64 could be judged on what an earlier row left behind.
    Eval.degradation = 64;
    Eval.SetScoreDegradation(&p, c.score);
    EXPECT_EQ(Eval.degradation, c.degradation) << c.what << ": " << c.fen;
  }
}

// Queen and minor against queen: 16 when White has the extra piece, 32 when
// Black has it, and no scaling when the side with it is behind.
TEST(Degradation, QueenMinorAsymmetry) {
  sPosition p;
  // A bishop is the extra piece here, where the table above uses a knight, so both kinds of minor
  // are covered.
  SetPosition(&p, "3qk3/8/8/8/8/8/8/3QKB2 w - -");
  Eval.degradation = 64;
  Eval.SetScoreDegradation(&p, 100);
  EXPECT_EQ(Eval.degradation, 16);
  SetPosition(&p, "3qkb2/8/8/8/8/8/8/3QK3 w - -");
  Eval.degradation = 64;
  Eval.SetScoreDegradation(&p, -100);
  EXPECT_EQ(Eval.degradation, 32);
  // The side with the extra piece behind: no rule.
  Eval.degradation = 64;
  // The position is still the one with Black's extra bishop; only the sign of the score has
  // changed, which puts White ahead.
  Eval.SetScoreDegradation(&p, 100);
  EXPECT_EQ(Eval.degradation, 64);
}

TEST(Degradation, BishopColours) {
  struct Case {
    const char* fen;
    // Compared by equality, so the method has to return exactly 1 or 0, not just some nonzero
    // value.
    int different;
  };
  const Case cases[] = {
      {"2b1k3/8/8/8/8/8/8/2B1K3 w - -", 1},  // c1 dark, c8 light
      {"4kb2/8/8/8/8/8/8/2B1K3 w - -", 0},   // c1 and f8 dark
      {"4kb2/8/8/8/8/8/8/4KB2 w - -", 1},    // f1 light, f8 dark
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 0},   // Black has none
  };
  for (const Case& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(Eval.BishopsAreDifferent(&p), c.different) << c.fen;
  }
}

// The answer is 1 when the given side has no bishop on the colour of the square. A side without
// bishops therefore gets 1 for both colours, and a side with one of each gets 0 for both.
TEST(Degradation, NotOnBishopColour) {
  struct Case {
    const char* fen;
    // The side is the owner of the bishops, not the side to move: the last two rows ask about
    // Black with White to move.
    int side, sq, expected;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4KB2 w - -", WHITE, A8, 0},  // f1 and a8 both light
      {"4k3/8/8/8/8/8/8/4KB2 w - -", WHITE, A7, 1},
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", WHITE, A8, 1},  // c1 dark
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", WHITE, A7, 0},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", WHITE, A7, 0},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", WHITE, A8, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, A7, 1},
      {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, A8, 1},
      {"2b1k3/8/8/8/8/8/8/4K3 w - -", BLACK, A1, 1},  // c8 light, a1 dark
      {"2b1k3/8/8/8/8/8/8/4K3 w - -", BLACK, B1, 0},
  };
  for (const Case& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    // Several rows share a FEN, so the square's number is printed too, to tell which one failed.
    EXPECT_EQ(Eval.NotOnBishColor(&p, c.side, c.sq), c.expected) << c.fen << " " << c.sq;
  }
}

// The predicates describe a side's whole set of pieces, so an extra piece makes the simpler
// description false: rook and knight is not "rook".
TEST(Degradation, MaterialPredicates) {
  sPosition p;
  SetPosition(&p, "r3kn2/8/8/8/8/8/8/1B1QKN2 w - -");
  EXPECT_TRUE(Eval.MaterialRookMinor(&p, BLACK));
  EXPECT_FALSE(Eval.MaterialRook(&p, BLACK));
  EXPECT_FALSE(Eval.MaterialQueenMinor(&p, WHITE));  // queen and two minors
  // One bishop and one knight match neither same-kind pair, and Black's bare king does not count
  // as a minor.
  SetPosition(&p, "4k3/8/8/8/8/8/8/1N2KB2 w - -");
  EXPECT_TRUE(Eval.MaterialBN(&p, WHITE));
  EXPECT_FALSE(Eval.MaterialBB(&p, WHITE));
  EXPECT_FALSE(Eval.MaterialNN(&p, WHITE));
  EXPECT_FALSE(Eval.MaterialMinor(&p, BLACK));
}

}  // namespace
