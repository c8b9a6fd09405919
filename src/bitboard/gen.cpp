// Pseudo-legal move generation in two groups: captures with every promotion,
// then quiet moves with castling. The order of writing is fixed (the
// selector's ties fall back on it): squares ascend, pawns go by whole groups.
#include "ostrel.h"

static const U64 bbNotA = 0xfefefefefefefefeULL;
static const U64 bbNotH = 0x7f7f7f7f7f7f7f7fULL;

static inline int* SerializeMoves(int* list, U64 bbMoves, int from, int type) {
  while (bbMoves) {
    int to = BitScan(bbMoves);
    *list++ = from | (to << 6) | (type << 12);
    bbMoves &= bbMoves - 1;
  }
  return list;
}

// A group of pawns whose from-square is the target minus a fixed offset.
static inline int* SerializePawns(int* list, U64 bbMoves, int offset, int type) {
  while (bbMoves) {
    int to = BitScan(bbMoves);
    *list++ = (to - offset) | (to << 6) | (type << 12);
    bbMoves &= bbMoves - 1;
  }
  return list;
}

// Queen first, then the knight (it can give the checks a queen cannot).
static inline int* SerializePromotions(int* list, U64 bbMoves, int offset) {
  while (bbMoves) {
    int to = BitScan(bbMoves);
    int move = (to - offset) | (to << 6);
    *list++ = move | (Q_PROM << 12);
    *list++ = move | (N_PROM << 12);
    *list++ = move | (R_PROM << 12);
    *list++ = move | (B_PROM << 12);
    bbMoves &= bbMoves - 1;
  }
  return list;
}

// Knights, bishops, rooks, queens, then the king, onto bbTargets.
static int* GeneratePieces(sPosition* p, int* list, U64 bbTargets) {
  int side = p->side;
  U64 bbOccupied = Occupied(p);
  U64 bbPieces;

  for (bbPieces = PcBb(p, side, N); bbPieces; bbPieces &= bbPieces - 1) {
    int from = BitScan(bbPieces);
    list = SerializeMoves(list, bbKnightAttacks[from] & bbTargets, from, NORMAL);
  }
  for (bbPieces = PcBb(p, side, B); bbPieces; bbPieces &= bbPieces - 1) {
    int from = BitScan(bbPieces);
    list = SerializeMoves(list, BishReach(bbOccupied, from) & bbTargets, from, NORMAL);
  }
  for (bbPieces = PcBb(p, side, R); bbPieces; bbPieces &= bbPieces - 1) {
    int from = BitScan(bbPieces);
    list = SerializeMoves(list, RookReach(bbOccupied, from) & bbTargets, from, NORMAL);
  }
  for (bbPieces = PcBb(p, side, Q); bbPieces; bbPieces &= bbPieces - 1) {
    int from = BitScan(bbPieces);
    list = SerializeMoves(list, QueenReach(bbOccupied, from) & bbTargets, from, NORMAL);
  }
  int from = p->kingSquare[side];
  return SerializeMoves(list, bbKingAttacks[from] & bbTargets, from, NORMAL);
}

static int* WhitePawnCaptures(sPosition* p, int* list) {
  U64 bbPieces = PcBb(p, WHITE, P);
  U64 bbEnemy = p->bbCl[BLACK];
  U64 bbMoves;

  list = SerializePromotions(list, ((bbPieces & 0x00fe000000000000ULL) << 7) & bbEnemy, 7);
  list = SerializePromotions(list, ((bbPieces & 0x007f000000000000ULL) << 9) & bbEnemy, 9);
  list = SerializePromotions(list, ((bbPieces & 0x00ff000000000000ULL) << 8) & ~Occupied(p), 8);
  bbMoves = ShiftNW(bbPieces & 0xff00ffffffffffffULL) & bbEnemy;
  list = SerializePawns(list, bbMoves, 7, NORMAL);
  bbMoves = ShiftNE(bbPieces & 0xff00ffffffffffffULL) & bbEnemy;
  list = SerializePawns(list, bbMoves, 9, NORMAL);
  if (p->epSquare != NO_SQ) {
    U64 bbEp = SqBb(p->epSquare);
    if (bbEp & ((bbPieces & bbNotA) << 7)) *list++ = (p->epSquare - 7) | (p->epSquare << 6) | (EP_CAP << 12);
    if (bbEp & ((bbPieces & bbNotH) << 9)) *list++ = (p->epSquare - 9) | (p->epSquare << 6) | (EP_CAP << 12);
  }
  return list;
}

static int* BlackPawnCaptures(sPosition* p, int* list) {
  U64 bbPieces = PcBb(p, BLACK, P);
  U64 bbEnemy = p->bbCl[WHITE];
  U64 bbMoves;

  list = SerializePromotions(list, ((bbPieces & 0x000000000000fe00ULL) >> 9) & bbEnemy, -9);
  list = SerializePromotions(list, ((bbPieces & 0x0000000000007f00ULL) >> 7) & bbEnemy, -7);
  list = SerializePromotions(list, ((bbPieces >> 8) & 0xffULL) & ~Occupied(p), -8);
  bbMoves = ShiftSW(bbPieces & 0xffffffffffff00ffULL) & bbEnemy;
  list = SerializePawns(list, bbMoves, -9, NORMAL);
  bbMoves = ShiftSE(bbPieces & 0xffffffffffff00ffULL) & bbEnemy;
  list = SerializePawns(list, bbMoves, -7, NORMAL);
  if (p->epSquare != NO_SQ) {
    U64 bbEp = SqBb(p->epSquare);
    if (bbEp & ((bbPieces & bbNotA) >> 9)) *list++ = (p->epSquare + 9) | (p->epSquare << 6) | (EP_CAP << 12);
    if (bbEp & ((bbPieces & bbNotH) >> 7)) *list++ = (p->epSquare + 7) | (p->epSquare << 6) | (EP_CAP << 12);
  }
  return list;
}

// Every capture and every promotion; returns one past the last move written.
int* GenerateCaptures(sPosition* p, int* list) {
  int side = p->side;
  list = side == WHITE ? WhitePawnCaptures(p, list) : BlackPawnCaptures(p, list);
  return GeneratePieces(p, list, p->bbCl[Opp(side)]);
}

// Castling is judged from the rights alone (they vanish once king or rook
// has moved); a king may not castle out of check or across an attacked
// square, and landing in check is left for the search to reject wherever
// its after-move test sees it (the game's castlings say which squares).
int CanCastle(sPosition* p, int side, int kingSide) {
  const sCastling& c = castlings[side][kingSide ? 0 : 1];
  if (!(p->castleFlags & c.right) || (Occupied(p) & c.bbEmpty)) return 0;
  for (U64 bbSafe = c.bbSafe; bbSafe; bbSafe &= bbSafe - 1)
    if (IsAttacked(p, BitScan(bbSafe), Opp(side))) return 0;
  return 1;
}

// King side first, then queen side; the move goes to the king's landing square.
static int* AddCastling(sPosition* p, int side, int* list) {
  for (int kingSide = 1; kingSide >= 0; kingSide--) {
    const sCastling& c = castlings[side][kingSide ? 0 : 1];
    if (CanCastle(p, side, kingSide)) *list++ = c.kingFrom | (c.kingTo << 6) | (CASTLE << 12);
  }
  return list;
}

static int* WhiteQuiet(sPosition* p, int* list) {
  U64 bbPieces = PcBb(p, WHITE, P);
  U64 bbOccupied = Occupied(p);
  U64 bbEmptySq = ~bbOccupied;
  U64 bbMoves;

  list = AddCastling(p, WHITE, list);
  bbMoves = ((((bbPieces & 0x000000000000ff00ULL) << 8) & bbEmptySq) << 8) & bbEmptySq;
  list = SerializePawns(list, bbMoves, 16, EP_SET);
  bbMoves = ((bbPieces & 0xff00ffffffffffffULL) << 8) & bbEmptySq;
  return SerializePawns(list, bbMoves, 8, NORMAL);
}

static int* BlackQuiet(sPosition* p, int* list) {
  U64 bbPieces = PcBb(p, BLACK, P);
  U64 bbOccupied = Occupied(p);
  U64 bbEmptySq = ~bbOccupied;
  U64 bbMoves;

  list = AddCastling(p, BLACK, list);
  bbMoves = ((((bbPieces & 0x00ff000000000000ULL) >> 8) & bbEmptySq) >> 8) & bbEmptySq;
  list = SerializePawns(list, bbMoves, -16, EP_SET);
  bbMoves = ((bbPieces & 0xffffffffffff00ffULL) >> 8) & bbEmptySq;
  return SerializePawns(list, bbMoves, -8, NORMAL);
}

// Castling, pawn advances that do not promote, and piece moves to empty
// squares; returns one past the last move written.
int* GenerateQuiet(sPosition* p, int* list) {
  list = p->side == WHITE ? WhiteQuiet(p, list) : BlackQuiet(p, list);
  return GeneratePieces(p, list, ~Occupied(p));
}
