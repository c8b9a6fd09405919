// Unoccluded fills: parallel prefix, doubling the reach three times. The
// masks keep a shift from wrapping round the board's side edges.
#include "ostrel.h"

// Spreads every set square to the board's edge in one of eight directions, then builds spans, pawn
// control and king zones on top. Plain fills keep their start squares, while the Excl variants
// shift one step first. Occupancy plays no part, so pieces in the way stop nothing.
U64 FillNorth(U64 bb) {
  bb |= bb << 8;
  bb |= bb << 16;
  bb |= bb << 32;
  return bb;
}

U64 FillSouth(U64 bb) {
  bb |= bb >> 8;
  bb |= bb >> 16;
  bb |= bb >> 32;
  return bb;
}

// Steps of 1, 2 and 4 add up to the 7 a rank needs. Each mask clears the files where wrapped bits
// land: H, then G and H, then E to H.
U64 FillWest(U64 bb) {
  bb |= 0x7f7f7f7f7f7f7f7fULL & (bb >> 1);
  bb |= 0x3f3f3f3f3f3f3f3fULL & (bb >> 2);
  bb |= 0x0f0f0f0f0f0f0f0fULL & (bb >> 4);
  return bb;
}

U64 FillEast(U64 bb) {
  bb |= 0xfefefefefefefefeULL & (bb << 1);
  bb |= 0xfcfcfcfcfcfcfcfcULL & (bb << 2);
  bb |= 0xf0f0f0f0f0f0f0f0ULL & (bb << 4);
  return bb;
}

U64 FillNW(U64 bb) {
  bb |= 0x7f7f7f7f7f7f7f7fULL & (bb << 7);
  bb |= 0x3f3f3f3f3f3f3f00ULL & (bb << 14);
  bb |= 0x0f0f0f0f0f000000ULL & (bb << 28);
  return bb;
}

U64 FillNE(U64 bb) {
  bb |= 0xfefefefefefefefeULL & (bb << 9);
  bb |= 0xfcfcfcfcfcfcfc00ULL & (bb << 18);
  bb |= 0xf0f0f0f0f0000000ULL & (bb << 36);
  return bb;
}

U64 FillSW(U64 bb) {
  bb |= 0x7f7f7f7f7f7f7f7fULL & (bb >> 9);
  bb |= 0x003f3f3f3f3f3f3fULL & (bb >> 18);
  bb |= 0x0000000f0f0f0f0fULL & (bb >> 36);
  return bb;
}

U64 FillSE(U64 bb) {
  bb |= 0xfefefefefefefefeULL & (bb >> 7);
  bb |= 0x00fcfcfcfcfcfcfcULL & (bb >> 14);
  bb |= 0x000000f0f0f0f0f0ULL & (bb >> 28);
  return bb;
}

// Strictly beyond: the fill of the one-step shift.
U64 FillNorthExcl(U64 bb) { return FillNorth(ShiftNorth(bb)); }
U64 FillSouthExcl(U64 bb) { return FillSouth(ShiftSouth(bb)); }
U64 FillWestExcl(U64 bb) { return FillWest(ShiftWest(bb)); }
U64 FillEastExcl(U64 bb) { return FillEast(ShiftEast(bb)); }
U64 FillNEExcl(U64 bb) { return FillNE(ShiftNE(bb)); }
U64 FillNWExcl(U64 bb) { return FillNW(ShiftNW(bb)); }
U64 FillSEExcl(U64 bb) { return FillSE(ShiftSE(bb)); }
U64 FillSWExcl(U64 bb) { return FillSW(ShiftSW(bb)); }

// The squares themselves and every square a king step away.
U64 FillKing(U64 bb) {
  // From e4 the row grows to d4-e4, then d4-f4; copying it up and down completes the 3x3 block.
  U64 a = bb | ShiftWest(bb);
  U64 b = a | ShiftEast(a);
  return b | ShiftNorth(b) | ShiftSouth(b);
}

// One pawn can lie in another's span: white pawns on a2 and a4 give a3 to a8, a4 included.
U64 GetFrontSpan(U64 bb, int side) { return side == WHITE ? FillNorthExcl(bb) : FillSouthExcl(bb); }
U64 GetRearSpan(U64 bb, int side) { return side == WHITE ? FillSouthExcl(bb) : FillNorthExcl(bb); }
U64 GetWPControl(U64 bb) { return ShiftNE(bb) | ShiftNW(bb); }
U64 GetBPControl(U64 bb) { return ShiftSE(bb) | ShiftSW(bb); }
U64 GetPawnAttacks(int side, U64 bb) { return side == WHITE ? GetWPControl(bb) : GetBPControl(bb); }
