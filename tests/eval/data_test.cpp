// The parameter block after start-up and the constant tables it is built from.
#include <gtest/gtest.h>

#include "ostrel.h"

namespace {

// Checks the evaluation and search parameters in two layers: the constant tables, written from
// White's side, and the global Data block filled from them at start-up. Data holds a copy per
// colour, and Black's entry for a square is the constant table's entry for the square with its
// rank mirrored. Further tests cover the values worked out from geometry, the scalar defaults and
// the percentages set for the side to move at the root. Data is shared by all these tests, so a
// test that changes it has to put it back.
struct TableSpot {
  const char* name;
  const int* table;
  int sq;
  int value;
};

// Values a transposed, shifted or mistyped table would get wrong.
const TableSpot tableSpots[] = {
    {"pstKnightMg a8", pstKnightMg, A8, -135},
    {"pstKnightMg h8", pstKnightMg, H8, -135},
    {"pstKnightMg a1", pstKnightMg, A1, -50},
    {"pstKnightMg d2", pstKnightMg, D2, -10},
    {"pstKnightEg e5", pstKnightEg, E5, 10},
    {"pstPawnMg d4", pstPawnMg, D4, 25},
    {"pstPawnMg c2", pstPawnMg, C2, 0},
    {"pstPawnMg a7", pstPawnMg, A7, -15},
    {"pstBishopMg c1", pstBishopMg, C1, -16},
    {"pstBishopMg b2", pstBishopMg, B2, 3},
    {"pstBishopEg b3", pstBishopEg, B3, 0},
    {"pstBishopEg g3", pstBishopEg, G3, 5},
    {"pstRookMg d1", pstRookMg, D1, 4},
    {"pstRookMg a8", pstRookMg, A8, 4},
    {"pstRookMg a7", pstRookMg, A7, -4},
    {"pstQueenMg h1", pstQueenMg, H1, -5},
    {"pstQueenMg h2", pstQueenMg, H2, 0},
    {"pstQueenEg a8", pstQueenEg, A8, -24},
    {"pstQueenEg d5", pstQueenEg, D5, 8},
    {"pstKingMg b1", pstKingMg, B1, 25},
    {"pstKingMg g1", pstKingMg, G1, 25},
    {"pstKingMg d1", pstKingMg, D1, -15},
    {"pstKingMg f1", pstKingMg, F1, -15},
    {"pstKingMg e1", pstKingMg, E1, 0},
    {"pstKingMg e2", pstKingMg, E2, -15},
    {"pstKingMg a5", pstKingMg, A5, -40},
    {"pstKingEg a1", pstKingEg, A1, -10},
    {"pstKingEg d4", pstKingEg, D4, 60},
    {"pstPasserMg b7", pstPasserMg, B7, 120},
    {"pstPasserMg b2", pstPasserMg, B2, 10},
    {"pstPasserEg c5", pstPasserEg, C5, 63},
    {"pstPasserEg c4", pstPasserEg, C4, 38},
    {"pstPasserEg h8", pstPasserEg, H8, 0},
    {"pstIsolatedMg d3", pstIsolatedMg, D3, -12},
    {"pstIsolatedEg b6", pstIsolatedEg, B6, -18},
    {"pstBackwardMg c4", pstBackwardMg, C4, -9},
    {"pstBackwardEg h2", pstBackwardEg, H2, -8},
    {"pstKnightOutpost d6", pstKnightOutpost, D6, 12},
    {"pstKnightOutpost b4", pstKnightOutpost, B4, 2},
    {"pstBishopOutpost c5", pstBishopOutpost, C5, 4},
    {"pstRookOutpost a6", pstRookOutpost, A6, 10},
    {"pstRookOutpost d4", pstRookOutpost, D4, 2},
    {"pstBadBishop c1", pstBadBishop, C1, -20},
    {"pstBadBishop b3", pstBadBishop, B3, -10},
    {"pstBadBishop a2", pstBadBishop, A2, -10},
    {"pstBadBishop f4", pstBadBishop, F4, -3},
};

// The chosen squares differ from their mirror images where they can: a8 is -135 for the knight but
// a1 is -50, so a table read upside down fails at once.
TEST(DataTables, SpotValues) {
  for (const TableSpot& s : tableSpots) EXPECT_EQ(s.table[s.sq], s.value) << s.name;
}

TEST(DataTables, UniformTables) {
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(pstRookEg[sq], 0) << sq;
    EXPECT_EQ(pstPawnEg[sq], 10) << sq;
  }
}

// The evaluation may look up any square, so the ranks where no outpost is meant must hold 0 and
// not merely go unused.
TEST(DataTables, OutpostsOnlyOnRanksFourToSix) {
  for (int sq = 0; sq < 64; sq++) {
    if (Rank(sq) >= RANK_4 && Rank(sq) <= RANK_6) continue;
    EXPECT_EQ(pstKnightOutpost[sq], 0) << sq;
    EXPECT_EQ(pstBishopOutpost[sq], 0) << sq;
    EXPECT_EQ(pstRookOutpost[sq], 0) << sq;
  }
}

// Black's view keeps the file and turns the rank round, so c4 becomes c5. Applying it twice gives
// the first square back.
TEST(DataTables, RelativeSquareMirrorsRanks) {
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(relativeSq[WHITE][sq], sq);
    EXPECT_EQ(File(relativeSq[BLACK][sq]), File(sq));
    EXPECT_EQ(Rank(relativeSq[BLACK][sq]), 7 - Rank(sq));
  }
}

TEST(DataTables, MobilityEdges) {
  EXPECT_EQ(n_mob_mg[8], 16);
  EXPECT_EQ(b_mob_eg[14], 16);
  EXPECT_EQ(r_mob_eg[14], 30);
  EXPECT_EQ(r_mob_mg[8], 9);
  for (int n = 19; n <= 22; n++) {
    EXPECT_EQ(q_mob_mg[n], 5) << n;
    // The endgame value still rises by one between 19 and 20, while the middlegame value stays at
    // 5.
    EXPECT_EQ(q_mob_eg[n], n < 20 ? 9 : 10) << n;
  }
  for (int n = 23; n < 28; n++) {
    EXPECT_EQ(q_mob_mg[n], 0) << n;
    EXPECT_EQ(q_mob_eg[n], 0) << n;
  }
}

// NO_TP has a row of zeros like the king, so a lookup for an empty square has an entry to read and
// adds nothing. The pawn's 0 in matValue is why piece material leaves pawns out.
TEST(DataInit, PieceRows) {
  struct Row {
    int kind, mat, phase, att, wood;
  };
  const Row rows[] = {{P, 0, 0, 0, 0},    {N, 325, 1, 20, 1}, {B, 335, 1, 20, 1}, {R, 500, 2, 40, 1},
                      {Q, 975, 4, 80, 1}, {K, 0, 0, 0, 0},    {NO_TP, 0, 0, 0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(Data.matValue[r.kind], r.mat) << r.kind;
    EXPECT_EQ(Data.phaseValue[r.kind], r.phase) << r.kind;
    EXPECT_EQ(Data.attMultiplier[r.kind], r.att) << r.kind;
    EXPECT_EQ(Data.woodCount[r.kind], r.wood) << r.kind;
  }
}

// Ties the phase values to the setup code: the full set of pieces must reach 24, so changing one
// phase value moves this total too.
TEST(DataInit, InitialPositionPhaseIs24) {
  sPosition p;
  SetPosition(&p, START_POS);
  EXPECT_EQ(p.phase, 24);
}

// Black's a8 is read from White's a1, which gives -50, and Black's a1 from a8, which gives -135.
// In the same way a black passer on c4 has the c5 value, 63, where a white one has 38.
TEST(DataInit, KnightCornerPerColour) {
  EXPECT_EQ(Data.pstMg[WHITE][N][A8], -135);
  EXPECT_EQ(Data.pstMg[BLACK][N][A8], -50);
  EXPECT_EQ(Data.pstMg[BLACK][N][A1], -135);
  EXPECT_EQ(Data.pstEg[BLACK][K][E8], 30);
  EXPECT_EQ(Data.passersEg[BLACK][C4], 63);
  EXPECT_EQ(Data.passersEg[WHITE][C4], 38);
}

// White's copies equal the constant tables; Black's are them mirrored.
TEST(DataInit, PerColourCopiesMirror) {
  // Entries must stand in the order of the piece types from P to K, because the loop below uses
  // the type as the index.
  const int* mg[6] = {pstPawnMg, pstKnightMg, pstBishopMg, pstRookMg, pstQueenMg, pstKingMg};
  const int* eg[6] = {pstPawnEg, pstKnightEg, pstBishopEg, pstRookEg, pstQueenEg, pstKingEg};
  struct Copy {
    const char* name;
    // Points at the first colour's row of 64, so the first index chooses the colour and the second
    // the square.
    int (*data)[64];
    const int* table;
  };
  const Copy copies[] = {
      {"passersMg", Data.passersMg, pstPasserMg},
      {"passersEg", Data.passersEg, pstPasserEg},
      {"isolatedMg", Data.isolatedMg, pstIsolatedMg},
      {"isolatedEg", Data.isolatedEg, pstIsolatedEg},
      {"backwardMg", Data.backwardMg, pstBackwardMg},
      {"backwardEg", Data.backwardEg, pstBackwardEg},
      {"outpostKnight", Data.outpostKnight, pstKnightOutpost},
      {"outpostBishop", Data.outpostBishop, pstBishopOutpost},
      {"outpostRook", Data.outpostRook, pstRookOutpost},
      {"badBishopPenalty", Data.badBishopPenalty, pstBadBishop},
  };
  for (int sq = 0; sq < 64; sq++) {
    for (int k = P; k <= K; k++) {
      EXPECT_EQ(Data.pstMg[WHITE][k][sq], mg[k][sq]) << k << " " << sq;
      EXPECT_EQ(Data.pstEg[WHITE][k][sq], eg[k][sq]) << k << " " << sq;
      // Squares are numbered rank by rank, so flipping the three rank bits with 56 mirrors the
      // board and keeps the file: a1 is 0 and becomes 56, a8.
      EXPECT_EQ(Data.pstMg[BLACK][k][sq], mg[k][sq ^ 56]) << k << " " << sq;
      EXPECT_EQ(Data.pstEg[BLACK][k][sq], eg[k][sq ^ 56]) << k << " " << sq;
    }
    for (const Copy& c : copies) {
      EXPECT_EQ(c.data[WHITE][sq], c.table[sq]) << c.name << " " << sq;
      EXPECT_EQ(c.data[BLACK][sq], c.table[sq ^ 56]) << c.name << " " << sq;
    }
  }
}

// Every row has 28 entries, enough for a queen's 27 squares and zero, and the source tables are
// read over that same length even for a knight, which has at most 8. King rows stay 0, since kings
// earn no mobility bonus.
TEST(DataInit, MobilityRows) {
  for (int n = 0; n < 28; n++) {
    EXPECT_EQ(Data.mobBonusMg[P][n], 0);
    EXPECT_EQ(Data.mobBonusEg[K][n], 0);
    EXPECT_EQ(Data.mobBonusMg[K][n], 0);
    EXPECT_EQ(Data.mobBonusMg[N][n], n_mob_mg[n]);
    EXPECT_EQ(Data.mobBonusEg[B][n], b_mob_eg[n]);
    EXPECT_EQ(Data.mobBonusMg[R][n], r_mob_mg[n]);
    EXPECT_EQ(Data.mobBonusEg[Q][n], q_mob_eg[n]);
  }
}

// Larger means closer: the value is 14 less the file steps and the rank steps between the squares.
// B2 to G3 is 5 files and 1 rank, so 14 - 6 = 8; a square with itself gives 14 and opposite
// corners give 0.
TEST(DataInit, Distance) {
  struct Case {
    int a, b, d;
  };
  const Case cases[] = {{A1, A1, 14}, {A1, H8, 0}, {H1, A8, 0}, {E4, D5, 12},
                        {E4, E5, 13}, {B2, G3, 8}, {C7, C2, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(Data.distance[c.a][c.b], c.d) << c.a << "-" << c.b;
    // The table is filled both ways round, so callers need not order the two squares.
    EXPECT_EQ(Data.distance[c.b][c.a], c.d) << c.b << "-" << c.a;
  }
}

// A mask holds one or two squares next along a diagonal: C1 has D2 alone, H2 has G3 and F4. Zero
// means that the square has no pattern for that colour, as with C1 for Black.
TEST(DataInit, BadBishopMasks) {
  EXPECT_EQ(Data.bbBadBishopMasks[WHITE][C1], SqBb(D2));
  EXPECT_EQ(Data.bbBadBishopMasks[BLACK][C8], SqBb(D7));
  EXPECT_EQ(Data.bbBadBishopMasks[WHITE][D1], 0u);
  EXPECT_EQ(Data.bbBadBishopMasks[WHITE][H2], SqBb(G3) | SqBb(F4));
  EXPECT_EQ(Data.bbBadBishopMasks[BLACK][A7], SqBb(B6) | SqBb(C5));
  EXPECT_EQ(Data.bbBadBishopMasks[BLACK][H6], SqBb(G5) | SqBb(F4));
  EXPECT_EQ(Data.bbBadBishopMasks[BLACK][C1], 0u);
}

// A mask exists exactly where the penalty table is non-zero, for both colours.
TEST(DataInit, BadBishopMasksMatchPenalties) {
  for (int c = WHITE; c <= BLACK; c++) {
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
      EXPECT_EQ(Data.bbBadBishopMasks[c][sq] != 0, Data.badBishopPenalty[c][sq] != 0) << c << " " << sq;
      count += Data.bbBadBishopMasks[c][sq] != 0;
    }
    EXPECT_EQ(count, 20);
  }
}

TEST(DataInit, Defaults) {
  struct Field {
    const char* name;
    // Points into the live Data block, so the test sees whatever the program holds now and passes
    // only while nothing has altered the defaults.
    int* field;
    int value;
  };
  const Field fields[] = {
      {"ownMobility", &Data.ownMobility, 100},
      {"oppAttack", &Data.oppAttack, 100},
      {"bishopPair", &Data.bishopPair, 30},
      {"knightPair", &Data.knightPair, -10},
      {"rookPair", &Data.rookPair, -10},
      {"doubledPawnMg", &Data.doubledPawnMg, -20},
      {"doubledPawnEg", &Data.doubledPawnEg, -10},
      {"rookOpenMg", &Data.rookOpenMg, 10},
      {"rookSemiOpenEg", &Data.rookSemiOpenEg, 5},
      {"rookOpenAttack", &Data.rookOpenAttack, 10},
      {"rookSemiOpenAttack", &Data.rookSemiOpenAttack, 5},
      {"rookSeventhMg", &Data.rookSeventhMg, 20},
      {"pawnIsolatedOnOpen", &Data.pawnIsolatedOnOpen, -10},
      {"pawnBackwardOnOpen", &Data.pawnBackwardOnOpen, -10},
      {"shieldBase", &Data.shieldBase, 5},
      {"shieldSecond", &Data.shieldSecond, 5},
      {"shieldThird", &Data.shieldThird, 2},
      {"shieldMissing", &Data.shieldMissing, -15},
      {"aspiration", &Data.aspiration, 30},
      {"minimalNullDepth", &Data.minimalNullDepth, 4},
      {"minimalLmrDepth", &Data.minimalLmrDepth, 8},
      {"moveIsLate", &Data.moveIsLate, 6},
      {"lmrStep", &Data.lmrStep, 4},
      {"futilityBase", &Data.futilityBase, 100},
      {"futilityStep", &Data.futilityStep, 20},
      {"futilityDepth", &Data.futilityDepth, 4},
      {"deltaMargin", &Data.deltaMargin, 150},
      {"goodCaptMargin", &Data.goodCaptMargin, 30},
      {"lazyMargin", &Data.lazyMargin, 180},
      {"verbose", &Data.verbose, 0},
  };
  for (const Field& f : fields) EXPECT_EQ(*f.field, f.value) << f.name;
}

// "Own" follows the side to move at the root.
TEST(DataInit, AsymmetricPercentages) {
  // The whole block is copied because InitAsymmetric writes further fields besides the four set
  // here. Four different percentages make a swap of colours, or of mobility and attack, visible.
  sData saved = Data;
  Data.ownMobility = 150;
  Data.oppMobility = 50;
  Data.ownAttack = 120;
  Data.oppAttack = 80;

  // The percentages must be set before this call, which hands them out by colour: Black is at the
  // root, so own mobility 150 goes to Black and the opponent's 50 to White.
  Data.InitAsymmetric(BLACK);
  EXPECT_EQ(Data.mobSidePercentage[WHITE], 50);
  EXPECT_EQ(Data.mobSidePercentage[BLACK], 150);
  EXPECT_EQ(Data.attSidePercentage[WHITE], 80);
  EXPECT_EQ(Data.attSidePercentage[BLACK], 120);

  // A second call must overwrite everything the first one stored, as the root side can change
  // between searches.
  Data.InitAsymmetric(WHITE);
  EXPECT_EQ(Data.mobSidePercentage[WHITE], 150);
  EXPECT_EQ(Data.mobSidePercentage[BLACK], 50);
  EXPECT_EQ(Data.attSidePercentage[WHITE], 120);
  EXPECT_EQ(Data.attSidePercentage[BLACK], 80);

  // The checks above are EXPECT, which carries on after a failure, so this line is still reached
  // and later tests find the defaults.
  Data = saved;
}

}  // namespace
