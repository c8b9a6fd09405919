// A debug printer for boards, and what the processor offers the bit counts.
#include "ostrel.h"

#if defined(__i386__) && !defined(__POPCNT__)
static bool ProcessorHasPopCnt() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt");
}
extern const bool cpuHasPopCnt = ProcessorHasPopCnt();
#endif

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
