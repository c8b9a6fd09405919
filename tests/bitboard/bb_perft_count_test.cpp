// LegalMoveCount, perft's last ply: pins, checks, en passant and castling
// counted without generating the moves. The perft tables (tests/board)
// check it over whole trees; these positions each show one rule.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "ostrel.h"

namespace {

struct CountCase {
  const char* what;
  const char* fen;
  int legal;  // counted by making every generated move and testing the king
};

const CountCase kCases[] = {
    {"a pawn pinned on a diagonal cannot advance", "k7/8/8/8/1b6/8/3P4/4K3 w - -", 4},
    {"a pinned pawn may take its pinner", "k7/8/8/8/8/2b5/3P4/4K3 w - -", 5},
    {"a pinned pawn takes its pinner promoting, four ways", "2r5/1P6/K7/8/8/8/8/7k w - -", 12},
    {"a pinned rook moves along its file only", "4r2k/8/8/8/4R3/8/8/4K3 w - -", 11},
    {"in check along the rank, a knight may block", "4k3/8/8/8/8/3N4/8/r3K3 w - -", 4},
    {"double check: only the king moves", "4k3/8/8/8/8/5n2/8/4r1K1 w - -", 2},
    {"double check: taking one checker is no answer", "4k3/8/8/8/8/5n2/8/3Qr1K1 w - -", 2},
    {"a double advance blocks the check", "4k3/8/8/b7/8/8/1P6/4K3 w - -", 5},
    {"en passant takes the checking pawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3", 9},
    {"en passant that bares the king on its rank", "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3", 6},
    {"no castling onto an attacked square", "4k3/8/8/8/8/8/6r1/4K2R w K -", 11},
    {"no castling out of check", "4k3/8/8/8/4q3/8/8/R3K2R w KQ -", 4},
    {"both castlings and every rook move", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 26},
    {"promotions by advance and by capture", "r3k3/1P6/8/8/8/8/8/4K3 w - -", 13},
    {"Black's pawn pinned on its file may advance", "4k3/4p3/8/8/8/8/8/4RK2 b - -", 6},
    {"a king may not step along the line of its check", "8/8/3k4/8/8/8/3R4/3K4 b - -", 6},
};

TEST(LegalMoveCount, EachRule) {
  for (const CountCase& c : kCases) {
    sPosition p;
    SetPosition(&p, c.fen);
    sPosition before = p;
    EXPECT_EQ(LegalMoveCount(&p), c.legal) << c.what << ": " << c.fen;
    // En passant and castling are made and taken back (the list of keys
    // past the game's end is scratch space).
    EXPECT_EQ(memcmp(&p, &before, offsetof(sPosition, repetitionList)), 0) << c.what;
  }
}

}  // namespace
