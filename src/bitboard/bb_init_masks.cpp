// Masks of the evaluation: passed-pawn fronts, neighbouring files, pawn
// support, empty-board slider reach and the "can it reach the king's
// neighbourhood at all" flags.
#include "ostrel.h"

U64 bbPassedMask[2][64];
U64 bbAdjacentMask[8];
U64 bbPawnSupport[2][64];
U64 bbRAttacksOnEmpty[64];
U64 bbBAttacksOnEmpty[64];
U64 bbRCanAttack[64][64];
U64 bbBCanAttack[64][64];
U64 bbQCanAttack[64][64];

// A pawn is passed when no enemy pawn stands ahead of it on its own file or
// on a neighbouring file.
void InitPassedMask() {
  for (int sq = 0; sq < 64; sq++) {
    U64 b = SqBb(sq);
    U64 files = b | ShiftWest(b) | ShiftEast(b);
    bbPassedMask[WHITE][sq] = FillNorthExcl(files);
    bbPassedMask[BLACK][sq] = FillSouthExcl(files);
  }
}

void InitAdjacentMask() {
  for (int f = FILE_A; f <= FILE_H; f++) {
    U64 file = 0x0101010101010101ULL << f;
    bbAdjacentMask[f] = ShiftWest(file) | ShiftEast(file);
  }
}

// Reads attacks and bbKingAttacks: runs after both are filled.
void InitPossibleAttacks() {
  for (int sq = 0; sq < 64; sq++) {
    bbBAttacksOnEmpty[sq] = attacks[DIAG_HA][sq][0] | attacks[DIAG_AH][sq][0];
    bbRAttacksOnEmpty[sq] = attacks[VER][sq][0] | attacks[HOR][sq][0];
    for (int k = 0; k < 64; k++) {
      bbRCanAttack[sq][k] = 0;
      bbBCanAttack[sq][k] = 0;
      bbQCanAttack[sq][k] = 0;
      if (bbRAttacksOnEmpty[sq] & bbKingAttacks[k]) {
        bbRCanAttack[sq][k] = 1;
        bbQCanAttack[sq][k] = 1;
      }
      if (bbBAttacksOnEmpty[sq] & bbKingAttacks[k]) {
        bbBCanAttack[sq][k] = 1;
        bbQCanAttack[sq][k] = 1;
      }
    }
  }
}

// Own pawns beside a pawn or ahead of it on the neighbouring files are the
// only ones it can still come under the protection of by advancing.
void InitPawnSupport() {
  for (int sq = 0; sq < 64; sq++) {
    U64 b = SqBb(sq);
    U64 s = ShiftWest(b) | ShiftEast(b);
    bbPawnSupport[WHITE][sq] = s | FillNorth(s);
    bbPawnSupport[BLACK][sq] = s | FillSouth(s);
  }
}
