// Position setup from FEN, move text and the Zobrist keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"
#include "ostrel.h"

namespace {

// Covers every kind of field SetPosition fills: state, counts, bitboards, board array and keys.
// The two keys are held against a full recomputation from the record, so no key literal is needed
// here.
TEST(Setup, InitialPositionFields) {
  sPosition p = FromFen(START_POS);
  EXPECT_EQ(p.side, WHITE);
  EXPECT_EQ(p.castleFlags, 15);
  EXPECT_EQ(p.epSquare, NO_SQ);
  // 24 is also the total the evaluation divides by when it blends its two halves, so the full
  // starting army counts as pure middle game.
  EXPECT_EQ(p.phase, 24);
  EXPECT_EQ(p.reversibleMoves, 0);
  EXPECT_EQ(p.head, 0);
  EXPECT_EQ(p.kingSquare[WHITE], E1);
  EXPECT_EQ(p.kingSquare[BLACK], E8);
  // Indexed by piece type from P to K, so the order of these numbers must follow the order of the
  // type constants.
  const int expected[6] = {8, 2, 2, 2, 1, 1};
  for (int cl = WHITE; cl <= BLACK; cl++) {
    EXPECT_EQ(p.pieceMat[cl], 3295);
    for (int tp = P; tp <= K; tp++) EXPECT_EQ(p.pcCount[cl][tp], expected[tp]);
  }
  // White's two ranks fill the low sixteen bits and Black's the top sixteen. A type's bitboard
  // holds both colours, so the pawns show up in the second and the seventh byte.
  EXPECT_EQ(p.bbCl[WHITE], 0x000000000000FFFFULL);
  EXPECT_EQ(p.bbCl[BLACK], 0xFFFF000000000000ULL);
  EXPECT_EQ(p.bbTp[P], 0x00FF00000000FF00ULL);
  EXPECT_EQ(p.pc[D1], Pc(WHITE, Q));
  EXPECT_EQ(p.pc[G8], Pc(BLACK, N));
  // Squares are numbered rank by rank, so A3 to H6 runs through the 32 empty squares in the
  // middle.
  for (int sq = A3; sq <= H6; sq++) EXPECT_EQ(Tp(p.pc[sq]), NO_TP);
  EXPECT_EQ(p.hashKey, TransTable.InitHashKey(&p));
  EXPECT_EQ(p.pawnKey, TransTable.InitPawnKey(&p));
}

struct FieldCase {
  const char* fen;
  int side;
  int castleFlags;
  int epSquare;
};

TEST(Setup, SideCastlingAndEnPassantFields) {
  // The rights add up as bits: q alone is 8, Qk is 6 and KQkq is 15, which leaves 1 for K. The
  // last row expects a capital W to be read as Black to move.
  const FieldCase cases[] = {
      // No black pawn can take on e3, so the square is not kept.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", BLACK, 15, NO_SQ},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", BLACK, 15, E3},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", WHITE, 15, D6},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qk -", WHITE, 6, NO_SQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R b q -", BLACK, 8, NO_SQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R W - -", BLACK, 0, NO_SQ},
  };
  for (const FieldCase& c : cases) {
    sPosition p = FromFen(c.fen);
    EXPECT_EQ(p.side, c.side) << c.fen;
    EXPECT_EQ(p.castleFlags, c.castleFlags) << c.fen;
    EXPECT_EQ(p.epSquare, c.epSquare) << c.fen;
    EXPECT_EQ(p.hashKey, TransTable.InitHashKey(&p)) << c.fen;
  }
}

// Each slot gets a different value, so a cleared, overwritten or shifted entry would show. Setting
// a position resets head alone, and the old keys stay behind it.
TEST(Setup, LeavesRepetitionListAlone) {
  sPosition p = FromFen(START_POS);
  for (int i = 0; i < REP_LIST_SIZE; i++) p.repetitionList[i] = 0x1234 + i;
  p.head = 17;
  SetPosition(&p, "4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(p.head, 0);
  for (int i = 0; i < REP_LIST_SIZE; i++) ASSERT_EQ(p.repetitionList[i], (U64)(0x1234 + i));
}

// The text must match exactly, so these inputs stop after the fourth field: BoardToFen writes no
// move counters. The last one shows that castling rights come back as given, even with no rooks on
// the board.
TEST(Setup, BoardToFenGivesTheFourFieldsBack) {
  const char* fens[] = {
      START_POS,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "4k3/8/8/8/8/8/8/4K3 b Kq -",
  };
  for (const char* fen : fens) {
    sPosition p = FromFen(fen);
    char text[128];
    BoardToFen(&p, text);
    EXPECT_STREQ(text, fen);
  }
  // An en-passant square nobody can use is not held, so it is not written.
  sPosition p = FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  char text[128];
  BoardToFen(&p, text);
  EXPECT_STREQ(text, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
}

// The other key tests compare keys with each other or with the tables, and would still pass if the
// numbers changed. These literals pin the generator and the order in which it fills the table.
TEST(Zobrist, FixedSequence) {
  EXPECT_EQ(zobPiece[0][0], 0x0000000041C67EA6ULL);
  EXPECT_EQ(zobPiece[0][1], 0x10E659D4967EB0E7ULL);
  EXPECT_EQ(zobPiece[0][2], 0xD61596462781E494ULL);
}

TEST(Zobrist, SideToMoveComplementsTheKey) {
  sPosition w = FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  sPosition b = FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(w.hashKey, ~b.hashKey);
  EXPECT_EQ(w.pawnKey, b.pawnKey);
}

// XOR of two keys cancels the pieces they share and leaves the castling entries. The whole flag
// value picks one entry, so Kq is entry 9 (1 + 8), and having no rights still brings in entry 0.
TEST(Zobrist, CastlingRightsEnterByTheirValue) {
  sPosition all = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  sPosition some = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w Kq -");
  sPosition none = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w - -");
  EXPECT_EQ(all.hashKey ^ some.hashKey, zobCastle[15] ^ zobCastle[9]);
  EXPECT_EQ(all.hashKey ^ none.hashKey, zobCastle[15] ^ zobCastle[0]);
}

// Kings and rooks leave the pawn key at 0, and a lone pawn gives exactly its own table entry.
TEST(Zobrist, PawnKey) {
  EXPECT_EQ(FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -").pawnKey, 0u);
  EXPECT_EQ(FromFen("4k3/8/8/8/8/8/4P3/4K3 w - -").pawnKey, zobPiece[Pc(WHITE, P)][E2]);
}

// A move of 0 stands for no move. The fen is null where only the move is turned into text and no
// board is needed.
struct TextCase {
  const char* fen;
  const char* text;
  int move;
};

// The engine's move reader takes the type from the board; text that is not a
// legal move's is no move at all.
TEST(MoveText, ReaderTakesTheTypeFromTheBoard) {
  const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char* promotes = "3k4/4P3/8/8/8/8/8/4K3 w - -";
  const char* enPassant = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  // EP_SET marks any double pawn step: e2e4 gets it although no black pawn could take on e3.
  const TextCase cases[] = {
      {START_POS, "e2e4", Mv(E2, E4, EP_SET)},
      {START_POS, "e2e3", Mv(E2, E3, NORMAL)},
      {START_POS, "g1f3", Mv(G1, F3, NORMAL)},
      {START_POS, "e4e5", 0},  // nothing on e4
      {castles, "e1g1", Mv(E1, G1, CASTLE)},
      {castles, "e1c1", Mv(E1, C1, CASTLE)},
      {castles, "e1f1", Mv(E1, F1, NORMAL)},
      {castles, "a1a8", Mv(A1, A8, NORMAL)},
      {promotes, "e7e8q", Mv(E7, E8, Q_PROM)},
      {promotes, "e7e8r", Mv(E7, E8, R_PROM)},
      {promotes, "e7e8b", Mv(E7, E8, B_PROM)},
      {promotes, "e7e8n", Mv(E7, E8, N_PROM)},
      {promotes, "e7e8Q", 0},
      {promotes, "e7e8", 0},  // a promotion names its piece
      {enPassant, "d4e3", Mv(D4, E3, EP_CAP)},
      {enPassant, "d4d3", Mv(D4, D3, NORMAL)},
      // Nor is text that is not two squares.
      {START_POS, "", 0},
      {START_POS, "e2", 0},
      {START_POS, "e2e", 0},
      {START_POS, "i2e4", 0},
      {START_POS, "e2e9", 0},
      {START_POS, "E2E4", 0},
  };
  for (const TextCase& c : cases) {
    sPosition p = FromFen(c.fen);
    EXPECT_EQ(FindLegalMove(&p, c.text), c.move) << c.text;
  }
}

TEST(MoveText, MoveToStr) {
  const TextCase cases[] = {
      {nullptr, "e7e8q", Mv(E7, E8, Q_PROM)},
      {nullptr, "d2d1n", Mv(D2, D1, N_PROM)},
      {nullptr, "b7a8r", Mv(B7, A8, R_PROM)},
      {nullptr, "g2h1b", Mv(G2, H1, B_PROM)},
      {nullptr, "e1g1", Mv(E1, G1, CASTLE)},
      {nullptr, "h7h5", Mv(H7, H5, EP_SET)},
      {nullptr, "a1a1", 0},
  };
  for (const TextCase& c : cases) {
    // Four characters for the squares, one for the promotion piece and the terminator make six.
    char text[6];
    MoveToStr(c.move, text);
    EXPECT_STREQ(text, c.text);
  }
}

// Every legal generated move survives the trip through text, so the types
// the generators write and those the move reader finds agree.
TEST(MoveText, GeneratedMovesRoundTrip) {
  // Between them these cover castling, en passant and promotion. In the last, the g2 pawn alone
  // can promote on f1, g1 or h1 to four pieces each, twelve moves that text must keep apart.
  const char* fens[] = {
      START_POS,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq -",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
  };
  for (const char* fen : fens) {
    sPosition p = FromFen(fen);
    int list[2 * MAX_MOVES];  // captures and quiet moves together
    // GenerateCaptures returns the end of what it wrote, and GenerateQuiet appends from there.
    int* last = GenerateQuiet(&p, GenerateCaptures(&p, list));
    for (int* m = list; m < last; m++) {
      UNDO u;
      // The generators also yield moves that leave the king in check, so each is made and tested.
      // It is undone before the skip, because both the next move and FindLegalMove need the
      // original position.
      DoMove(&p, *m, &u);
      bool legal = !IllegalPosition(&p);
      UndoMove(&p, *m, &u);
      if (!legal) continue;
      char text[6];
      MoveToStr(*m, text);
      EXPECT_EQ(FindLegalMove(&p, text), *m) << fen << " " << text;
    }
  }
}

// Reading stops at the first character that is not a digit, and no digits give 0. Values too large
// are clamped to the same magnitude on both sides, so the lowest result is -2147483647, one above
// the smallest int.
TEST(ReadInt, SignAndLeadingDigits) {
  EXPECT_EQ(ReadInt("42"), 42);
  EXPECT_EQ(ReadInt("-17"), -17);
  EXPECT_EQ(ReadInt("+5"), 5);
  EXPECT_EQ(ReadInt("12abc"), 12);
  EXPECT_EQ(ReadInt("abc"), 0);
  EXPECT_EQ(ReadInt(""), 0);
  EXPECT_EQ(ReadInt("-"), 0);
  EXPECT_EQ(ReadInt("99999999999999999999"), 2147483647);
  EXPECT_EQ(ReadInt("-99999999999999999999"), -2147483647);
}

TEST(PrintBoard, DiagramFenAndKey) {
  sPosition p = FromFen(START_POS);
  testing::internal::CaptureStdout();
  PrintBoard(&p);
  // Output still held in the stdio buffer would miss the capture, so it is flushed before the text
  // is collected.
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  // Rank 8 is drawn first.
  EXPECT_LT(out.find("8 | r | n | b | q | k | b | n | r |"), out.find("1 | R | N | B | Q | K | B | N | R |"));
  EXPECT_NE(out.find("\nFen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"), std::string::npos);
  char key[32];
  snprintf(key, sizeof key, "\nKey: %016llX\n", (unsigned long long)p.hashKey);
  EXPECT_NE(out.find(key), std::string::npos);
  // A key with leading zero digits keeps all sixteen.
  p.hashKey = 0xABCULL;
  testing::internal::CaptureStdout();
  PrintBoard(&p);
  fflush(stdout);
  out = testing::internal::GetCapturedStdout();
  // ABC takes three digits, so thirteen zeros must come before it. The value was written straight
  // into the record, which shows that PrintBoard prints the stored key and does not recompute it.
  EXPECT_NE(out.find("\nKey: 0000000000000ABC\n"), std::string::npos);
}

}  // namespace
