// Draws the search scores without searching: repetition, fifty moves and
// material too small to mate.
#include <gtest/gtest.h>

#include <ostream>

#include "fixtures.h"
#include "ostrel.h"

namespace {

// The knights go out and come back: the start position occurs again after
// four half-moves.
TEST(Repetition, KnightShuffleRepeatsAfterFourHalfMoves) {
  sPosition p = FromFen(START_POS);
  const int moves[] = {Mv(G1, F3), Mv(G8, F6), Mv(F3, G1), Mv(F6, G8)};
  UNDO undo[4];
  const int expected[] = {0, 0, 0, 1};
  for (int i = 0; i < 4; i++) {
    DoMove(&p, moves[i], &undo[i]);
    EXPECT_EQ(Searcher.IsRepetition(&p), expected[i]) << "after half-move " << i + 1;
  }
}

// A pawn move in between makes the earlier positions unreachable.
TEST(Repetition, IrreversibleMoveCutsTheHistory) {
  sPosition p = FromFen(START_POS);
  const int moves[] = {Mv(G1, F3), Mv(G8, F6), Mv(F3, G1), Mv(E7, E6),
                       Mv(G1, F3), Mv(F8, E7), Mv(F3, G1), Mv(E7, F8)};
  UNDO undo[8];
  for (int i = 0; i < 8; i++) DoMove(&p, moves[i], &undo[i]);
  EXPECT_EQ(p.reversibleMoves, 4);
  EXPECT_EQ(Searcher.IsRepetition(&p), 1);  // the position after e7e6 came back
  UndoMove(&p, moves[7], &undo[7]);
  EXPECT_EQ(Searcher.IsRepetition(&p), 0);
}

struct ListCase {
  const char* name;
  int reversibleMoves;
  int distance;  // half-moves back where the current key is planted
  int expected;
};

// How a case is shown in the test's name and in failures: its fields, never
// its bytes, which hold addresses that change with every build.
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.reversibleMoves << " reversible, key " << c.distance << " back";
}

class RepetitionList : public ::testing::TestWithParam<ListCase> {};

TEST_P(RepetitionList, ComparesEvenDistancesFromFourWithinTheReversibleMoves) {
  const ListCase& c = GetParam();
  sPosition p = FromFen(START_POS);
  p.head = 20;
  p.reversibleMoves = c.reversibleMoves;
  for (int i = 0; i < p.head; i++) p.repetitionList[i] = 0x1234567ULL + i;
  p.repetitionList[p.head - c.distance] = p.hashKey;
  EXPECT_EQ(Searcher.IsRepetition(&p), c.expected);
}

const ListCase kListCases[] = {
    {"four_back", 4, 4, 1},         {"three_reversible_never", 3, 4, 0},
    {"two_back_ignored", 10, 2, 0}, {"odd_distance_ignored", 10, 5, 0},
    {"six_back", 6, 6, 1},          {"beyond_the_reversible_moves", 5, 6, 0},
    {"far_back", 20, 20, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, RepetitionList, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                           return std::string(info.param.name);
                         });

// A reversible count longer than the kept history must not read before
// the start of the list.
TEST(Repetition, NeverLooksBeforeTheKeptHistory) {
  sPosition p = FromFen(START_POS);
  p.head = 10;
  p.reversibleMoves = 150;
  for (int i = 0; i < REP_LIST_SIZE; i++) p.repetitionList[i] = 0x99ULL;
  EXPECT_EQ(Searcher.IsRepetition(&p), 0);
  p.repetitionList[0] = p.hashKey;  // ten back: still inside
  EXPECT_EQ(Searcher.IsRepetition(&p), 1);
}

TEST(FiftyMoves, DrawFromTheHundredAndFirstHalfMove) {
  sPosition p = FromFen(START_POS);
  p.reversibleMoves = 100;
  EXPECT_EQ(Searcher.DrawBy50Moves(&p), 0);
  p.reversibleMoves = 101;
  EXPECT_EQ(Searcher.DrawBy50Moves(&p), 1);
}

struct MaterialCase {
  const char* name;
  const char* fen;
  int expected;
};

void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.fen; }

class MaterialDraw : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialDraw, RecognizesEndingsThatCannotBeWon) {
  sPosition p = FromFen(GetParam().fen);
  EXPECT_EQ(Searcher.RecognizeDraw(&p), GetParam().expected);
}

const MaterialCase kMaterialCases[] = {
    {"bare_kings", "8/8/3k4/8/8/4K3/8/8 w - -", 1},
    {"knight_kings_in_corners", "k7/8/8/8/8/8/8/KN6 w - -", 1},
    {"bishop_kings_in_corners", "7k/8/8/8/8/8/8/KB6 b - -", 1},
    {"bishop_against_knight_central", "8/8/3k4/3n4/8/3KB3/8/8 w - -", 1},
    {"bishop_against_knight_king_on_h4", "8/8/3k4/3n4/7K/4B3/8/8 w - -", 0},
    {"bishop_against_knight_king_on_a8", "k7/8/8/3n4/8/3KB3/8/8 w - -", 0},
    {"bishop_against_bishop_central", "8/8/3kb3/8/8/3KB3/8/8 b - -", 1},
    {"two_knights", "8/8/8/4k3/8/8/8/KNN5 w - -", 0},
    {"rook", "8/8/8/4k3/8/8/8/KR6 w - -", 0},
    {"knight_and_a_pawn", "8/8/8/4k3/8/8/P7/KN6 w - -", 0},
    {"lone_pawn", "8/8/8/4k3/8/8/7p/K7 w - -", 0},
    {"side_to_move_attacks_the_king", "8/8/8/4k3/8/5N2/8/7K w - -", 0},
    {"minor_against_minor_attacking", "8/8/3k4/8/5B2/3K4/2n5/8 w - -", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, MaterialDraw, ::testing::ValuesIn(kMaterialCases),
                         [](const ::testing::TestParamInfo<MaterialCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
