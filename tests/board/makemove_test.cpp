// Making and unmaking moves and null moves.
#include <gtest/gtest.h>

#include <cstring>

#include "board/position_check.h"
#include "fixtures.h"
#include "ostrel.h"

namespace {

// The text is resolved against p as it stands, so the move type (castling, en passant, promotion)
// comes from the position. Look the move up before making it.
int Move(sPosition* p, const char* text) { return FindLegalMove(p, text); }

struct MoveCase {
  const char* fen;
  const char* move;
};

// One move of every kind: make keeps the derived fields true, unmake gives
// back the record exactly, and the key made before stays in the list.
TEST(MakeMove, EveryKindIsUndoneExactly) {
  // Both pawns can step straight on or take a corner rook, so b7a8 has to book a promotion, a
  // capture and a lost castling right at once.
  const char* promo = "r3k2r/1P6/8/8/8/8/1p6/R3K2R w KQkq -";
  const MoveCase cases[] = {
      {START_POS, "e2e4"},
      {START_POS, "g1f3"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "d4e3"},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", "e5d6"},
      {promo, "b7b8q"},
      {promo, "b7b8r"},
      {promo, "b7b8b"},
      {promo, "b7b8n"},
      {promo, "b7a8q"},
      {promo, "b7a8n"},
      {"r3k2r/1P6/8/8/8/8/1p6/R3K2R b KQkq -", "b2a1q"},
      {"r3k2r/1P6/8/8/8/8/1p6/R3K2R b KQkq -", "b2b1r"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "e5f7"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "f3h3"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "d5e6"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "e2a6"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -", "e6d5"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -", "h3g2"},
  };
  for (const MoveCase& c : cases) {
    sPosition p = FromFen(c.fen);
    // A list that starts at 3 shows that make appends at head: the old key must land in slot 3 and
    // head become 4.
    p.head = 3;
    sPosition before = p;
    UNDO u;
    int move = Move(&p, c.move);
    DoMove(&p, move, &u);
    EXPECT_TRUE(MatchesFromScratch(&p)) << c.fen << " " << c.move;
    EXPECT_EQ(p.side, Opp(before.side));
    EXPECT_EQ(p.head, 4);
    EXPECT_EQ(p.repetitionList[3], before.hashKey);
    UndoMove(&p, move, &u);
    EXPECT_TRUE(SameLiveRecord(p, before)) << c.fen << " " << c.move;
    EXPECT_EQ(p.repetitionList[3], before.hashKey);
  }
}

// castleFlags has a bit for each right: 1 and 2 for White's king and queen side, 4 and 8 for
// Black's. From 15, a1a2 clears 2 and leaves 13, while a1a8 clears 2 and 8, since the taken rook's
// right goes too, and leaves 5.
struct FlagsCase {
  const char* fen;
  const char* move;
  int castleFlags;
  int reversibleMoves;
};

TEST(MakeMove, CastlingRightsAndFiftyMoveCount) {
  const FlagsCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", 0, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R b kq -", "e8c8", 0, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a2", 13, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h2", 14, 1},
      {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq -", "b2h8", 11, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", 5, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8e7", 3, 1},
      {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq -", "g2h1", 14, 0},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "d4e3", 15, 0},
      {START_POS, "e2e3", 15, 0},
  };
  for (const FlagsCase& c : cases) {
    sPosition p = FromFen(c.fen);
    // Starting from 0, an expected 1 means the move was counted and 0 means a capture or pawn move
    // restarted the count. Castling counts as reversible.
    p.reversibleMoves = 0;
    UNDO u;
    DoMove(&p, Move(&p, c.move), &u);
    EXPECT_EQ(p.castleFlags, c.castleFlags) << c.fen << " " << c.move;
    EXPECT_EQ(p.reversibleMoves, c.reversibleMoves) << c.fen << " " << c.move;
    EXPECT_TRUE(MatchesFromScratch(&p)) << c.fen << " " << c.move;
  }
}

TEST(MakeMove, DoubleStepSetsEnPassantOnlyWhenItCanBeTaken) {
  sPosition p = FromFen(START_POS);
  UNDO u;
  DoMove(&p, Move(&p, "e2e4"), &u);
  // No black pawn stands on d4 or f4, so nothing could take on e3.
  EXPECT_EQ(p.epSquare, NO_SQ);

  // One black pawn on each side of e4 in turn, as either neighbour alone is enough to set the
  // square.
  const char* neighbours[] = {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "4k3/8/8/8/5p2/8/4P3/4K3 w - -"};
  for (const char* fen : neighbours) {
    p = FromFen(fen);
    DoMove(&p, Move(&p, "e2e4"), &u);
    EXPECT_EQ(p.epSquare, E3) << fen;
    EXPECT_TRUE(MatchesFromScratch(&p)) << fen;
    // XOR with a from-scratch key that differs only in the en-passant square cancels everything
    // else, so just the file's term, zobEp[FILE_E], may remain.
    sPosition noEp = p;
    noEp.epSquare = NO_SQ;
    EXPECT_EQ(p.hashKey ^ TransTable.InitHashKey(&noEp), zobEp[FILE_E]);
  }
}

TEST(MakeMove, UnusedEnPassantIsClearedByAnyMove) {
  const char* fen = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  sPosition p = FromFen(fen);
  ASSERT_EQ(p.epSquare, E3);
  UNDO u;
  DoMove(&p, Move(&p, "g8f6"), &u);
  EXPECT_EQ(p.epSquare, NO_SQ);
  EXPECT_TRUE(MatchesFromScratch(&p));

  p = FromFen(fen);
  sPosition before = p;
  // A null move has to drop the en-passant square as well, and its undo has to bring E3 back.
  DoNull(&p, &u);
  EXPECT_EQ(p.epSquare, NO_SQ);
  EXPECT_EQ(p.side, WHITE);
  EXPECT_TRUE(MatchesFromScratch(&p));
  UndoNull(&p, &u);
  EXPECT_TRUE(SameLiveRecord(p, before));
}

TEST(MakeMove, QueenPromotionBooks) {
  sPosition p = FromFen("3k4/4P3/8/8/8/8/8/4K3 w - -");
  sPosition before = p;
  UNDO u;
  DoMove(&p, Move(&p, "e7e8q"), &u);
  // The queen adds 4 to phase and 975 to pieceMat with nothing taken off for the pawn, so pawns
  // count in neither.
  EXPECT_EQ(p.phase, before.phase + 4);
  EXPECT_EQ(p.pieceMat[WHITE], before.pieceMat[WHITE] + 975);
  EXPECT_EQ(p.pcCount[WHITE][P], 0);
  EXPECT_EQ(p.pcCount[WHITE][Q], 1);
  EXPECT_EQ(p.pc[E8], Pc(WHITE, Q));
  EXPECT_EQ(p.pawnKey, 0u);
}

TEST(MakeMove, NullThenMoveKeepsBothKeys) {
  sPosition p = FromFen(START_POS);
  U64 first = p.hashKey;
  UNDO nullUndo, moveUndo;
  DoNull(&p, &nullUndo);
  // A null move flips the whole key, here with no en-passant term to remove as well.
  EXPECT_EQ(p.hashKey, ~first);
  EXPECT_EQ(p.reversibleMoves, 1);
  U64 second = p.hashKey;
  int move = Move(&p, "g8f6");
  DoMove(&p, move, &moveUndo);
  EXPECT_EQ(p.head, 2);
  EXPECT_EQ(p.repetitionList[0], first);
  EXPECT_EQ(p.repetitionList[1], second);
  EXPECT_EQ(p.reversibleMoves, 2);
  EXPECT_TRUE(MatchesFromScratch(&p));
  // Undo runs in reverse order, each step with its own UNDO record.
  UndoMove(&p, move, &moveUndo);
  UndoNull(&p, &nullUndo);
  sPosition fresh = FromFen(START_POS);
  // The comparison stops before repetitionList because undo leaves the written keys there.
  EXPECT_EQ(memcmp(&p, &fresh, offsetof(sPosition, repetitionList)), 0);
}

// Knights shuffling for hundreds of plies, trimmed after each move as the
// position command does: head stays inside the list and the repetition of
// the position four plies back is still seen.
TEST(RepetitionList, TrimKeepsRecentKeys) {
  sPosition p = FromFen(START_POS);
  const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  UNDO u;
  for (int ply = 0; ply < 600; ply++) {
    int headBefore = p.head;
    // Holds the newest keys as they were before the trim. It is compared only after a trim, when
    // head was 129 and all 102 entries have been filled.
    U64 newest[102];
    DoMove(&p, Move(&p, shuffle[ply % 4]), &u);
    memcpy(newest, p.repetitionList + (p.head > 102 ? p.head - 102 : 0),
           sizeof(U64) * (p.head < 102 ? p.head : 102));
    TrimRepetitionList(&p);
    ASSERT_LE(p.head, 128);
    // The reversible count must not reach back past the start of the list.
    ASSERT_GE(p.head, p.reversibleMoves);
    // The move took head from 128 to 129, so the trim dropped the oldest 27 keys and moved the
    // other 102 to the front.
    if (headBefore == 128) {
      ASSERT_EQ(p.head, 102);
      ASSERT_EQ(memcmp(newest, p.repetitionList, sizeof newest), 0);
    }
    // Every fourth ply the knights are home again. The list holds keys from before each move, so
    // the same position four plies back is at head - 4. At ply 155 this is checked straight after
    // a trim, in slot 98.
    if (ply % 4 == 3) {
      ASSERT_EQ(p.repetitionList[p.head - 4], p.hashKey);
    }
  }
  // Every move was reversible, so the count and the list grew and were cut together.
  EXPECT_EQ(p.reversibleMoves, p.head);
}

TEST(RepetitionList, ShortListsAreLeftAlone) {
  sPosition p = FromFen(START_POS);
  p.head = 128;
  p.reversibleMoves = 128;
  // Each slot holds its own index, so any shift can be read from the values.
  for (int i = 0; i < 128; i++) p.repetitionList[i] = i;
  TrimRepetitionList(&p);
  EXPECT_EQ(p.head, 128);
  EXPECT_EQ(p.reversibleMoves, 128);
  // One key over the limit starts the trim. The count is still 128, and 128 - 27 would be 101, so
  // the expected 102 shows that it is capped at the new head and not lowered by the number of keys
  // dropped.
  p.head = 129;
  p.repetitionList[128] = 128;
  TrimRepetitionList(&p);
  EXPECT_EQ(p.head, 102);
  EXPECT_EQ(p.reversibleMoves, 102);
  // 129 - 102 = 27 keys are gone, so slot 0 holds 27 and slot 101 holds 128, the newest.
  for (int i = 0; i < 102; i++) EXPECT_EQ(p.repetitionList[i], (U64)(27 + i));
}

}  // namespace
