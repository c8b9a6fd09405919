// Attack tables of the move generator: kindergarten line tables for the
// sliders and step tables for pawns, knights and kings. Filled once at
// start-up, read-only afterwards.
#include "ostrel.h"

U64 attacks[4][64][64];
U64 bbLineMask[4][64];
U64 bbPawnAttacks[2][64];
U64 bbKnightAttacks[64];
U64 bbKingAttacks[64];

// The two steps of each line on a 16-wide board, where (x & 0x88) != 0
// means the step left the board.
const int dirs[4][2] = {{1, -1}, {16, -16}, {17, -17}, {15, -15}};

static void InitLineMasks() {
  const U64 bbDIAG_A1H8 = 0x8040201008040201ULL;
  const U64 bbDIAG_A8H1 = 0x0102040810204080ULL;

  for (int sq = 0; sq < 64; sq++) {
    int r = Rank(sq), f = File(sq);
    bbLineMask[HOR][sq] = 0xffULL << (8 * r);
    bbLineMask[VER][sq] = 0x0101010101010101ULL << f;
    int c = f - r;
    bbLineMask[DIAG_AH][sq] = c > 0 ? bbDIAG_A1H8 >> (8 * c) : bbDIAG_A1H8 << (8 * -c);
    c = f + r - 7;
    bbLineMask[DIAG_HA][sq] = c > 0 ? bbDIAG_A8H1 << (8 * c) : bbDIAG_A8H1 >> (8 * -c);
  }
}

// Squares reached from sq along line d when the inner squares whose bits
// are set in index are occupied; the first occupied square is included.
static U64 WalkLine(int d, int sq, int index) {
  U64 bbReach = 0;
  for (int k = 0; k < 2; k++) {
    int x = 16 * Rank(sq) + File(sq) + dirs[d][k];
    while ((x & 0x88) == 0) {
      int target = 8 * (x >> 4) + (x & 7);
      bbReach |= SqBb(target);
      int pos = (d == VER) ? (x >> 4) : (x & 7);
      if (pos >= 1 && pos <= 6 && (index & (1 << (pos - 1)))) break;
      x += dirs[d][k];
    }
  }
  return bbReach;
}

void InitKindergartenBitboards() {
  InitLineMasks();
  for (int d = 0; d < 4; d++)
    for (int sq = 0; sq < 64; sq++)
      for (int i = 0; i < 64; i++) attacks[d][sq][i] = WalkLine(d, sq, i);
}

void InitPawnAttacks() {
  for (int sq = 0; sq < 64; sq++) {
    bbPawnAttacks[WHITE][sq] = GetWPControl(SqBb(sq));
    bbPawnAttacks[BLACK][sq] = GetBPControl(SqBb(sq));
  }
}

void InitKnightAttacks() {
  for (int sq = 0; sq < 64; sq++) {
    U64 b = SqBb(sq);
    bbKnightAttacks[sq] = ShiftNE(ShiftNorth(b)) | ShiftNW(ShiftNorth(b)) | ShiftNE(ShiftEast(b)) |
                          ShiftSE(ShiftEast(b)) | ShiftSW(ShiftSouth(b)) | ShiftSE(ShiftSouth(b)) |
                          ShiftNW(ShiftWest(b)) | ShiftSW(ShiftWest(b));
  }
}

void InitKingAttacks() {
  for (int sq = 0; sq < 64; sq++) bbKingAttacks[sq] = FillKing(SqBb(sq)) & ~SqBb(sq);
}
