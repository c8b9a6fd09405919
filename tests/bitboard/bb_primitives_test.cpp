// Shifts, fills, spans, population counts, bit scan and the board printer.
#include <gtest/gtest.h>

#include <random>

#include "bb_test_helpers.h"

namespace {

// A board holds one bit per square, a1 as bit 0, h1 as bit 7 and h8 as bit 63. A file therefore
// repeats one bit in all eight bytes, while a rank is one whole byte. Plain literals keep these
// masks independent of the shifts and fills they are used to check.
const U64 FILE_A_BB = 0x0101010101010101ULL;
const U64 FILE_H_BB = 0x8080808080808080ULL;
const U64 RANK_1_BB = 0x00000000000000ffULL;
const U64 RANK_8_BB = 0xff00000000000000ULL;

// One table row. The function under test has already run when the row is built, so got is a
// finished result and what is the only clue to which call failed.
struct BbCase {
  const char* what;
  U64 got;
  U64 expected;
};

// The shift cases pin down that bits pushed over an edge vanish: h4 moved north-east gives 0, not
// a square on the a-file. The FillOccl functions take the empty squares as second argument, keep
// the starting square and stop short of a blocker: from a1 with a5 taken the result is a1 to a4.
// BishAttacks follows the same rule, so d4 is in its set but the blockers b2 and f6 are not,
// unlike AttacksFrom, which includes an enemy blocker.
TEST(BbPrimitives, SpotValues) {
  const BbCase cases[] = {
      {"ShiftEast h-file", ShiftEast(FILE_H_BB), 0},
      {"ShiftWest a-file", ShiftWest(FILE_A_BB), 0},
      {"ShiftNorth rank 8", ShiftNorth(RANK_8_BB), 0},
      {"ShiftSouth rank 1", ShiftSouth(RANK_1_BB), 0},
      {"ShiftNE h4", ShiftNE(Bb("h4")), 0},
      {"ShiftNW a4", ShiftNW(Bb("a4")), 0},
      {"ShiftSE h4", ShiftSE(Bb("h4")), 0},
      {"ShiftSW a4", ShiftSW(Bb("a4")), 0},
      {"ShiftNE e4", ShiftNE(Bb("e4")), Bb("f5")},
      {"ShiftNW e4", ShiftNW(Bb("e4")), Bb("d5")},
      {"ShiftSE e4", ShiftSE(Bb("e4")), Bb("f3")},
      {"ShiftSW e4", ShiftSW(Bb("e4")), Bb("d3")},
      {"ShiftEast a1 h1", ShiftEast(Bb("a1 h1")), Bb("b1")},
      {"ShiftWest a1 h1", ShiftWest(Bb("a1 h1")), Bb("g1")},
      {"FillNE a1", FillNE(Bb("a1")), 0x8040201008040201ULL},
      {"FillNEExcl a1", FillNEExcl(Bb("a1")), 0x8040201008040200ULL},
      {"FillNorthExcl a2 a5", FillNorthExcl(Bb("a2 a5")), Bb("a3 a4 a5 a6 a7 a8")},
      {"FillSouth e4", FillSouth(Bb("e4")), Bb("e1 e2 e3 e4")},
      {"FillWest c3", FillWest(Bb("c3")), Bb("a3 b3 c3")},
      {"FillEast f6", FillEast(Bb("f6")), Bb("f6 g6 h6")},
      {"FillNW e4", FillNW(Bb("e4")), Bb("e4 d5 c6 b7 a8")},
      {"FillSE d5", FillSE(Bb("d5")), Bb("d5 e4 f3 g2 h1")},
      {"FillSW h8", FillSW(Bb("h8")), 0x8040201008040201ULL},
      {"FillWestExcl c3", FillWestExcl(Bb("c3")), Bb("a3 b3")},
      {"FillEastExcl h3", FillEastExcl(Bb("h3")), 0},
      {"FillSouthExcl e1", FillSouthExcl(Bb("e1")), 0},
      {"FillNWExcl e4", FillNWExcl(Bb("e4")), Bb("d5 c6 b7 a8")},
      {"FillSEExcl a8", FillSEExcl(Bb("a8")), Bb("b7 c6 d5 e4 f3 g2 h1")},
      {"FillSWExcl b2", FillSWExcl(Bb("b2")), Bb("a1")},
      {"FillKing a1", FillKing(Bb("a1")), 0x0000000000000303ULL},
      {"FillKing e4", FillKing(Bb("e4")), Bb("d3 e3 f3 d4 e4 f4 d5 e5 f5")},
      {"FillKing h8", FillKing(Bb("h8")), Bb("g7 h7 g8 h8")},
      {"front span e4 white", GetFrontSpan(Bb("e4"), WHITE), Bb("e5 e6 e7 e8")},
      {"front span e4 black", GetFrontSpan(Bb("e4"), BLACK), Bb("e1 e2 e3")},
      {"rear span e4 white", GetRearSpan(Bb("e4"), WHITE), Bb("e1 e2 e3")},
      {"rear span e4 black", GetRearSpan(Bb("e4"), BLACK), Bb("e5 e6 e7 e8")},
      {"white pawns a2", GetWPControl(Bb("a2")), Bb("b3")},
      {"black pawns h7", GetBPControl(Bb("h7")), Bb("g6")},
      {"pawn attacks white e4 h2", GetPawnAttacks(WHITE, Bb("e4 h2")), Bb("d5 f5 g3")},
      {"pawn attacks black e4 a7", GetPawnAttacks(BLACK, Bb("e4 a7")), Bb("d3 f3 b6")},
      {"FillOcclNorth a1", FillOcclNorth(Bb("a1"), ~Bb("a5")), Bb("a1 a2 a3 a4")},
      {"FillOcclSouth e8", FillOcclSouth(Bb("e8"), ~Bb("e2")), Bb("e8 e7 e6 e5 e4 e3")},
      {"FillOcclEast f2 no wrap", FillOcclEast(Bb("f2"), ~0ULL), Bb("f2 g2 h2")},
      {"FillOcclWest c2 no wrap", FillOcclWest(Bb("c2"), ~0ULL), Bb("a2 b2 c2")},
      {"FillOcclNE b1", FillOcclNE(Bb("b1"), ~Bb("e4")), Bb("b1 c2 d3")},
      {"FillOcclNW g1 no wrap", FillOcclNW(Bb("g1"), ~0ULL), Bb("g1 f2 e3 d4 c5 b6 a7")},
      {"FillOcclSE b8 no wrap", FillOcclSE(Bb("b8"), ~0ULL), Bb("b8 c7 d6 e5 f4 g3 h2")},
      {"FillOcclSW h3 no wrap", FillOcclSW(Bb("h3"), ~0ULL), Bb("h3 g2 f1")},
      {"RookAttacks d4 empty", RookAttacks(Bb("d4"), ~Bb("d4")), 0x08080808ff080808ULL},
      {"BishAttacks d4 b2 blocks", BishAttacks(Bb("d4"), ~Bb("d4 b2 f6")), Bb("d4 c3 e5 e3 f2 g1 c5 b6 a7")},
      {"QueenAttacks a1 empty", QueenAttacks(Bb("a1"), ~Bb("a1")),
       0x8040201008040201ULL | FILE_A_BB | RANK_1_BB},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
  for (const BbCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(BbPrimitives, PopCounts) {
  EXPECT_EQ(PopCnt(~0ULL), 64);
  EXPECT_EQ(PopCnt(0), 0);
  // The two end bits, a1 and h8, one in each 32-bit half.
  EXPECT_EQ(PopCnt(0x8000000000000001ULL), 2);
  EXPECT_EQ(PopCntSparse(0), 0);
  EXPECT_EQ(PopCnt15(0), 0);
  // Fifteen bits spread over both halves and every nibble position.
  U64 fifteen = Bb("a1 h1 c2 d3 e4 f4 b5 g5 a6 h6 c7 d7 e8 f8 h8");
  EXPECT_EQ(PopCnt15(fifteen), 15);
  // The long diagonal has 8 bits and 0xfe adds b1 to h1, which makes 15 with the lowest byte
  // completely full.
  EXPECT_EQ(PopCnt15(0x8040201008040201ULL | 0x00000000000000feULL), 15);

  // The fixed seed gives the same boards on every run, so a failure can be repeated.
  std::mt19937_64 rng(1234);
  for (int i = 0; i < 2000; i++) {
    U64 bb = rng() & rng();
    int n = 0;
    // The reference count takes one bit at a time and shares no code with the counters it checks.
    for (int sq = 0; sq < 64; sq++) n += (bb >> sq) & 1;
    ASSERT_EQ(PopCnt(bb), n) << std::hex << bb;
    ASSERT_EQ(PopCntSparse(bb), n) << std::hex << bb;
    // The mask is the two long diagonals, two squares on each of eight ranks.
    U64 small = bb & 0x8142241818244281ULL & rng();  // at most 16 bits
    int m = 0;
    for (int sq = 0; sq < 64; sq++) m += (small >> sq) & 1;
    // Sixteen bits are possible here, one more than PopCnt15 is checked for, so such a board is
    // skipped.
    if (m <= 15) {
      ASSERT_EQ(PopCnt15(small), m) << std::hex << small;
    }
  }
}

TEST(BbPrimitives, BitScanFindsLowestSquare) {
  EXPECT_EQ(BitScan(0x8000000000000000ULL), 63);
  EXPECT_EQ(BitScan(~0ULL), 0);
  EXPECT_EQ(BitScan(Bb("a1 e4 h8")), 0);
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(BitScan(SqBb(sq)), sq);
    // The extra bit on h8 would show up a scan from the wrong end: for e4 the answer must stay 28,
    // not become 63. At square 63 both boards are the same.
    EXPECT_EQ(BitScan(SqBb(sq) | 0x8000000000000000ULL), sq);
  }
}

TEST(BbPrimitives, PrintBbLayout) {
  // Each capture must be ended by GetCapturedStdout before the next one starts, since gtest allows
  // only one stdout capture at a time.
  testing::internal::CaptureStdout();
  PrintBb(0);
  std::string empty = testing::internal::GetCapturedStdout();
  std::string expected;
  // Rank 8 is printed first. Each square is a character and a space, so one further space makes
  // the two before the rank number.
  for (int rank = 8; rank >= 1; rank--) expected += ". . . . . . . .  " + std::to_string(rank) + "\n";
  expected += "\na b c d e f g h\n";
  EXPECT_EQ(empty, expected);

  testing::internal::CaptureStdout();
  PrintBb(Bb("e4"));
  std::string e4 = testing::internal::GetCapturedStdout();
  // The string still holds the empty board's text, and the loop below only appends.
  expected.clear();
  for (int rank = 8; rank >= 1; rank--)
    expected += (rank == 4 ? ". . . . + . . .  " : ". . . . . . . .  ") + std::to_string(rank) + "\n";
  expected += "\na b c d e f g h\n";
  EXPECT_EQ(e4, expected);
}

}  // namespace
