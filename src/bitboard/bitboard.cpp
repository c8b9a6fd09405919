// The De Bruijn bit-scan table and a debug printer for boards.
#include "ostrel.h"

// bitTable[((1 << i) * 0x0218a392cd3d5dbf) >> 58] == i for every square i.
// clang-format off
const int bitTable[64] = {
   0,  1,  2,  7,  3, 13,  8, 19,
   4, 25, 14, 28,  9, 34, 20, 40,
   5, 17, 26, 38, 15, 46, 29, 48,
  10, 31, 35, 54, 21, 50, 41, 57,
  63,  6, 12, 18, 24, 27, 33, 39,
  16, 37, 45, 47, 30, 53, 49, 56,
  62, 11, 23, 32, 36, 44, 52, 55,
  61, 22, 43, 51, 60, 42, 59, 58
};
// clang-format on

// Rank 8 on top, "+" for a set square.
void PrintBb(U64 bbTest) {
  for (int rank = RANK_8; rank >= RANK_1; rank--) {
    char line[32];
    int n = 0;
    for (int file = FILE_A; file <= FILE_H; file++) {
      line[n++] = (bbTest & SqBb(rank * 8 + file)) ? '+' : '.';
      line[n++] = ' ';
    }
    line[n] = 0;
    Print("%s %d\n", line, rank + 1);
  }
  Print("\na b c d e f g h\n");
}
