// One-step shifts; the masks drop the squares that would wrap to the far edge.
#include "ostrel.h"

U64 ShiftNorth(U64 bb) { return bb << 8; }
U64 ShiftSouth(U64 bb) { return bb >> 8; }
U64 ShiftWest(U64 bb) { return (bb >> 1) & 0x7f7f7f7f7f7f7f7fULL; }
U64 ShiftEast(U64 bb) { return (bb & 0x7f7f7f7f7f7f7f7fULL) << 1; }
U64 ShiftNW(U64 bb) { return (bb & 0xfefefefefefefefeULL) << 7; }
U64 ShiftNE(U64 bb) { return (bb & 0x7f7f7f7f7f7f7f7fULL) << 9; }
U64 ShiftSW(U64 bb) { return (bb & 0xfefefefefefefefeULL) >> 9; }
U64 ShiftSE(U64 bb) { return (bb & 0x7f7f7f7f7f7f7f7fULL) >> 7; }
