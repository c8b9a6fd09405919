// Three population counts: any board, small boards (at most 15 bits), and
// sparse boards by clearing one bit at a time.
#include "ostrel.h"

static const U64 k1 = 0x5555555555555555ULL;
static const U64 k2 = 0x3333333333333333ULL;
static const U64 k3 = 0x0f0f0f0f0f0f0f0fULL;
static const U64 k4 = 0x0101010101010101ULL;

int PopCnt(U64 bb) {
  bb = bb - ((bb >> 1) & k1);
  bb = (bb & k2) + ((bb >> 2) & k2);
  bb = (bb + (bb >> 4)) & k3;
  return (int)((bb * k4) >> 56);
}

// Adds the two halves' nibble counts together, so a nibble may overflow
// past 15: only for the reach of one knight, bishop or rook.
int PopCnt15(U64 bb) {
  uint32_t w = (uint32_t)(bb >> 32);
  uint32_t v = (uint32_t)bb;
  v = v - ((v >> 1) & 0x55555555u);
  w = w - ((w >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  v += (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
  return (int)((v * 0x11111111u) >> 28);
}

int PopCntSparse(U64 bb) {
  int count = 0;
  while (bb) {
    count++;
    bb &= bb - 1;
  }
  return count;
}
