// Move generation: the exact order of writing, promotions, en passant,
// castling conditions and leaf counts of the legal move tree.
#include <gtest/gtest.h>

#include <algorithm>

#include "bb_test_helpers.h"

namespace {

std::vector<int> Moves(std::initializer_list<const char*> texts, int type = NORMAL) {
  std::vector<int> moves;
  for (const char* t : texts) moves.push_back(Mv(t, type));
  return moves;
}

std::vector<int> Promotions(const char* text) {
  return {Mv(text, Q_PROM), Mv(text, N_PROM), Mv(text, R_PROM), Mv(text, B_PROM)};
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const std::vector<int>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(BbGen, InitialPositionOrder) {
  sPosition p;
  SetPosition(&p, START_POS);
  int list[MAX_MOVES];
  EXPECT_EQ(GenerateCaptures(&p, list), list);
  std::vector<int> expected = Join({
      Moves({"a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"}, EP_SET),
      Moves({"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"}),
      Moves({"b1a3", "b1c3", "g1f3", "g1h3"}),
  });
  EXPECT_EQ(Names(Quiet(&p)), Names(expected));

  SetPosition(&p, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  expected = Join({
      Moves({"a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5", "g7g5", "h7h5"}, EP_SET),
      Moves({"a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6"}),
      Moves({"b8a6", "b8c6", "g8f6", "g8h6"}),
  });
  EXPECT_EQ(Names(Quiet(&p)), Names(expected));
}

struct OrderCase {
  const char* fen;
  std::vector<int> captures;
  std::vector<int> quiet;
};

TEST(BbGen, PawnAndPieceOrder) {
  const OrderCase cases[] = {
      // Promotions: towards the a-file, towards the h-file, then by advance.
      {"n1n1k3/1P6/8/8/8/8/8/K7 w - -", Join({Promotions("b7a8"), Promotions("b7c8"), Promotions("b7b8")}),
       Moves({"a1b1", "a1a2", "a1b2"})},
      {"k7/8/8/8/8/8/1p6/N1N1K3 b - -", Join({Promotions("b2a1"), Promotions("b2c1"), Promotions("b2b1")}),
       Moves({"a8a7", "a8b7", "a8b8"})},
      // En passant: the pawn on the h-file side first.
      {"4k3/8/8/3PpP2/8/8/8/4K3 w - e6", Moves({"f5e6", "d5e6"}, EP_CAP),
       Join({Moves({"d5d6", "f5f6"}), Moves({"e1d1", "e1f1", "e1d2", "e1e2", "e1f2"})})},
      {"4k3/8/8/8/3pPp2/8/8/4K3 b - e3", Moves({"f4e3", "d4e3"}, EP_CAP),
       Join({Moves({"d4d3", "f4f3"}), Moves({"e8d7", "e8e7", "e8f7", "e8d8", "e8f8"})})},
      // Pawn captures by group (towards a, then h), then pieces N, B, R, Q, K.
      {"4k3/8/8/1p1p1n2/B1P1PQ2/8/8/4K1N1 w - -",
       Join({Moves({"c4b5", "e4d5", "c4d5", "e4f5"}), Moves({"a4b5", "f4f5"})}),
       {}},
      // A pawn with rank 3 free and rank 4 taken has its single step only.
      {"4k3/8/8/8/4n3/8/4P3/4K3 w - -", {}, Moves({"e2e3", "e1d1", "e1f1", "e1d2", "e1f2"})},
      // A rook on open lines gets all 14 squares in ascending order.
      {"7k/8/8/8/3R4/8/8/K7 w - -",
       {},
       Join({Moves({"d4d1", "d4d2", "d4d3", "d4a4", "d4b4", "d4c4", "d4e4", "d4f4", "d4g4", "d4h4", "d4d5",
                    "d4d6", "d4d7", "d4d8"}),
             Moves({"a1b1", "a1a2", "a1b2"})})},
  };
  for (const OrderCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(Names(Captures(&p)), Names(c.captures)) << c.fen;
    if (!c.quiet.empty()) {
      EXPECT_EQ(Names(Quiet(&p)), Names(c.quiet)) << c.fen;
    }
  }
}

// A slider's moves come in rising square order, before the king's.
TEST(BbGen, RookMovesComeInSquareOrder) {
  sPosition p;
  SetPosition(&p, "7k/8/8/8/3R4/8/8/K7 w - -");
  std::vector<int> quiet = Quiet(&p);
  ASSERT_EQ(quiet.size(), 17u);
  for (size_t i = 1; i < 14; i++) EXPECT_LT(Tsq(quiet[i - 1]), Tsq(quiet[i])) << Names(quiet);
  EXPECT_EQ(Fsq(quiet[14]), A1);
}

struct CastleCase {
  const char* fen;
  bool kingSide, queenSide;
};

// Castling needs the right, empty squares between king and rook, and a king
// neither in check nor passing an attacked square; the destination may be
// attacked (the search throws that move out). IsLegal applies the same
// conditions.
TEST(BbGen, CastlingConditions) {
  const CastleCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", true, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", false, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq -", false, false},
      {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq -", false, true},
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq -", false, true},
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", true, false},
      {"r3k2r/8/8/8/8/8/8/R1B1K2R w KQkq -", true, false},
      {"r3k2r/8/8/8/8/8/8/R2QK2R w KQkq -", true, false},
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", false, false},  // in check
      {"4k3/5r2/8/8/8/8/8/R3K2R w KQ -", false, true},   // f1 attacked
      {"4k3/6r1/8/8/8/8/8/R3K2R w KQ -", true, true},    // only g1 attacked
      {"4k3/3r4/8/8/8/8/8/R3K2R w KQ -", true, false},   // d1 attacked
      {"4k3/2r5/8/8/8/8/8/R3K2R w KQ -", true, true},    // c1 attacked: allowed
      {"4k3/1r6/8/8/8/8/8/R3K2R w KQ -", true, true},    // b1 attacked: allowed
      {"4k3/8/8/8/8/8/6b1/R3K2R w KQ -", false, true},   // a bishop on f1's diagonal
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQk -", true, false},
      {"r3k2r/8/8/8/8/8/5R2/4K3 b kq -", false, true},   // f8 attacked
      {"r3k2r/8/8/8/8/8/3R4/4K3 b kq -", true, false},   // d8 attacked
      {"r3k2r/8/8/8/8/8/4R3/4K3 b kq -", false, false},  // in check
      {"r3k2r/8/8/8/8/8/6R1/4K3 b kq -", true, true},    // only g8 attacked
      {"rn2k1nr/8/8/8/8/8/8/4K3 b kq -", false, false},
  };
  for (const CastleCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    int king = p.side == WHITE ? E1 : E8;
    int shortMove = king | ((king + 2) << 6) | (CASTLE << 12);
    int longMove = king | ((king - 2) << 6) | (CASTLE << 12);
    std::vector<int> quiet = Quiet(&p);
    bool hasShort = std::count(quiet.begin(), quiet.end(), shortMove) == 1;
    bool hasLong = std::count(quiet.begin(), quiet.end(), longMove) == 1;
    EXPECT_EQ(hasShort, c.kingSide) << c.fen;
    EXPECT_EQ(hasLong, c.queenSide) << c.fen;
    EXPECT_EQ(IsLegal(&p, shortMove), c.kingSide ? 1 : 0) << c.fen;
    EXPECT_EQ(IsLegal(&p, longMove), c.queenSide ? 1 : 0) << c.fen;
    // Castling comes before every other quiet move.
    size_t castles = (hasShort ? 1 : 0) + (hasLong ? 1 : 0);
    for (size_t i = 0; i < castles; i++) EXPECT_EQ(MoveType(quiet[i]), CASTLE) << c.fen;
    if (hasShort && hasLong) {
      EXPECT_EQ(quiet[0], shortMove) << c.fen;
    }
  }
  EXPECT_EQ(E1 | (G1 << 6) | (CASTLE << 12), 4484);
  EXPECT_EQ(E1 | (C1 << 6) | (CASTLE << 12), 4228);
  EXPECT_EQ(E8 | (G8 << 6) | (CASTLE << 12), 8124);
  EXPECT_EQ(E8 | (C8 << 6) | (CASTLE << 12), 7868);
}

// Captures hold exactly the moves onto enemy pieces, en passant and every
// promotion; quiet moves the rest; nothing twice.
TEST(BbGen, GroupsSplitTheMovesOnce) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
  };
  for (const char* fen : fens) {
    sPosition p;
    SetPosition(&p, fen);
    for (int m : Captures(&p))
      EXPECT_TRUE(p.pc[Tsq(m)] != NO_PC || MoveType(m) == EP_CAP || IsProm(m)) << fen << " " << MoveName(m);
    for (int m : Quiet(&p)) EXPECT_TRUE(p.pc[Tsq(m)] == NO_PC && !IsProm(m)) << fen << " " << MoveName(m);
    std::vector<int> all = AllMoves(&p);
    std::sort(all.begin(), all.end());
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << fen;
  }
}

// Leaf count of the legal move tree, rejecting moves that leave the king
// attacked, as the search does.
U64 CountLeaves(sPosition* p, int depth) {
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* end = GenerateQuiet(p, GenerateCaptures(p, list));
  U64 leaves = 0;
  for (int* m = list; m < end; m++) {
    UNDO u;
    DoMove(p, *m, &u);
    if (!IllegalPosition(p)) leaves += depth <= 1 ? 1 : CountLeaves(p, depth - 1);
    UndoMove(p, *m, &u);
  }
  return leaves;
}

struct PerftCase {
  const char* fen;
  int depth;
  U64 leaves;
};

TEST(BbGen, LeafCountsOfKnownPositions) {
  const PerftCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3, 8902},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 3, 9467},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3, 89890},
  };
  for (const PerftCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(CountLeaves(&p, c.depth), c.leaves) << c.fen;
  }
}

}  // namespace
