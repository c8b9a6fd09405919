// Chess960 on the board: castling rights read from Shredder letters and
// X-FEN, written back as X-FEN, hashed by rook file; castling text as the
// king taking its own rook; the legality test for stored castling moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/chess960_fixture.h"
#include "fixtures.h"
#include "ostrel.h"

namespace {

using Chess960Board = Chess960Test;

struct RightsCase {
  const char* fen;
  int castleFlags;
  int rookFrom[4];    // white king side, white queen side, black king side, black queen side
  const char* shown;  // what BoardToFen writes back
};

TEST_F(Chess960Board, ReadsShredderAndXFenRights) {
  const RightsCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha -",
       15,
       {H1, A1, H8, A8},
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {"rkr5/8/8/8/3pP3/8/8/RKR5 b CAca e3", 15, {C1, A1, C8, A8}, "rkr5/8/8/8/3pP3/8/8/RKR5 b KQkq e3"},
      // Any order; a right of each colour on each side.
      {"1r1k2r1/p1pppp1p/8/8/8/8/P1PPPP1P/1R1K2R1 b bG -",
       9,
       {G1, A1, H8, B8},
       "1r1k2r1/p1pppp1p/8/8/8/8/P1PPPP1P/1R1K2R1 b Kq -"},
      // K names the outer rook; the inner one needs its file, and keeps it.
      {"4k3/8/8/8/8/8/8/4KR1R w K -", 1, {H1, A1, H8, A8}, "4k3/8/8/8/8/8/8/4KR1R w K -"},
      {"4k3/8/8/8/8/8/8/4KR1R w F -", 1, {F1, A1, H8, A8}, "4k3/8/8/8/8/8/8/4KR1R w F -"},
      {"r1r1k3/8/8/8/8/8/8/R1R1K3 w Cc -", 10, {H1, C1, H8, C8}, "r1r1k3/8/8/8/8/8/8/R1R1K3 w Cc -"},
      // A letter with no rook there gives no right.
      {"4k3/8/8/8/8/8/8/4K2R w HA -", 1, {H1, A1, H8, A8}, "4k3/8/8/8/8/8/8/4K2R w K -"},
  };
  for (const RightsCase& c : cases) {
    sPosition p = FromFen(c.fen);
    EXPECT_EQ(p.castleFlags, c.castleFlags) << c.fen;
    for (int i = 0; i < 4; i++) {
      if (c.castleFlags & (1 << i)) {
        EXPECT_EQ(castlings[i >> 1][i & 1].rookFrom, c.rookFrom[i]) << c.fen << " " << i;
      }
    }
    char text[96];
    BoardToFen(&p, text);
    EXPECT_STREQ(text, c.shown) << c.fen;
    EXPECT_EQ(p.hashKey, TransTable.InitHashKey(&p)) << c.fen;
  }
}

// The same board and rights with another castling rook is another position.
TEST_F(Chess960Board, RightsAreHashedByRookFile) {
  sPosition outer = FromFen("4k3/8/8/8/8/8/8/4KR1R w K -");
  sPosition inner = FromFen("4k3/8/8/8/8/8/8/4KR1R w F -");
  sPosition none = FromFen("4k3/8/8/8/8/8/8/4KR1R w - -");
  EXPECT_NE(outer.hashKey, inner.hashKey);
  EXPECT_NE(inner.hashKey, none.hashKey);
  EXPECT_EQ(outer.hashKey ^ none.hashKey, zobCastle[1] ^ zobCastle[0]);  // the corner adds nothing
}

struct TextCase {
  const char* fen;
  const char* text;
  int move;
};

TEST_F(Chess960Board, CastlingTextIsTheKingTakingItsRook) {
  const TextCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", Mv(E1, G1, CASTLE)},
      {"7k/8/8/8/8/8/8/RK5R w HA -", "b1a1", Mv(B1, C1, CASTLE)},
      {"7k/8/8/8/8/8/8/RK5R w HA -", "b1h1", Mv(B1, G1, CASTLE)},
      {"4k2r/8/8/8/8/8/8/4K1R1 w G -", "e1g1", Mv(E1, G1, CASTLE)},  // the rook on the king's square
      {"6kr/8/8/8/8/8/8/6KR b Hh -", "g8h8", Mv(G8, G8, CASTLE)},    // the king stays
      {"r1k5/8/8/8/8/8/8/R1K5 w Aa -", "c1a1", Mv(C1, C1, CASTLE)},
      {"7k/8/8/8/8/8/8/RK5R w HA -", "b1b2", Mv(B1, B2)},
  };
  for (const TextCase& c : cases) {
    sPosition p = FromFen(c.fen);
    char text[6];
    MoveToStr(c.move, text);
    EXPECT_STREQ(text, c.text) << c.fen;
    EXPECT_EQ(FindLegalMove(&p, c.text), c.move) << c.fen << " " << c.text;
  }
  chess960 = 0;
  char text[6];
  MoveToStr(Mv(E1, G1, CASTLE), text);
  EXPECT_STREQ(text, "e1g1");
}

struct StoredCase {
  const char* fen;
  int move;
  int legal;
};

// A castling move from the hash table or a killer is judged by the game's
// castlings, even where its to-square holds the rook or the king itself.
TEST_F(Chess960Board, LegalityTestForStoredCastling) {
  const StoredCase cases[] = {
      {"4k1r1/8/8/8/8/8/8/4K1R1 w Gg -", Mv(E1, G1, CASTLE), 1},
      {"4k1r1/8/8/8/8/8/8/4K1R1 w g -", Mv(E1, G1, CASTLE), 0},   // the right is gone
      {"4k1r1/8/8/8/8/8/8/4KNR1 w Gg -", Mv(E1, G1, CASTLE), 0},  // f1 taken
      {"4k1r1/8/8/8/8/8/8/4K1R1 w Gg -", Mv(E1, C1, CASTLE), 0},  // no queen-side right
      {"6kr/8/8/8/8/8/8/6KR w Hh -", Mv(G1, G1, CASTLE), 1},
      {"6rk/8/8/8/8/8/8/6KR w H -", Mv(G1, G1, CASTLE), 0},    // out of check
      {"5r1k/8/8/8/8/8/8/6KR w H -", Mv(G1, G1, CASTLE), 1},   // the rook may cross an attacked square
      {"6rk/8/8/8/8/8/8/1K5R w H -", Mv(B1, G1, CASTLE), 1},   // into check: the search rejects it
      {"4r2k/8/8/8/8/8/8/1K5R w H -", Mv(B1, G1, CASTLE), 0},  // across an attacked e1
      {"7k/8/8/8/8/8/8/RK5R w HA -", Mv(B1, C1, CASTLE), 1},
      {"rkr5/8/8/8/8/8/8/RKR5 w CAca -", Mv(B1, C1, CASTLE), 0},  // the other rook stands on c1
      {"rkr5/8/8/8/8/8/8/RKR5 w CAca -", Mv(B1, B1, CASTLE), 0},  // no such castling
  };
  for (const StoredCase& c : cases) {
    sPosition p = FromFen(c.fen);
    EXPECT_EQ(IsLegal(&p, c.move), c.legal) << c.fen;
  }
}

// A refused FEN leaves the game's castlings as they were.
TEST_F(Chess960Board, RefusedFenKeepsTheGamesCastlings) {
  sPosition p;
  char why[128];
  ASSERT_EQ(SetPositionChecked(&p, "4k2r/8/8/8/8/8/8/4K1R1 w G - 0 1", why, sizeof why), 1) << why;
  EXPECT_EQ(SetPositionChecked(&p, "4k3/8/8/8/8/8/4Q3/R3K2R w KQ - 0 1", why, sizeof why), 0);
  EXPECT_EQ(castlings[WHITE][0].rookFrom, G1);
  EXPECT_EQ(FindLegalMove(&p, "e1g1"), Mv(E1, G1, CASTLE));
}

}  // namespace
