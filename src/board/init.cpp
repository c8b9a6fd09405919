// Start-up: every precomputed table, in a fixed order, and the Zobrist keys.
#include "ostrel.h"

U64 zobPiece[12][64];
U64 zobCastle[16];
U64 zobEp[8];
U64 zobCastleFile[4][8];

// The attack tables come first: the parameter block and the keys use them.
void Init() {
  InitKindergartenBitboards();
  InitPawnAttacks();
  InitKnightAttacks();
  InitKingAttacks();
  InitPassedMask();
  InitAdjacentMask();
  InitPossibleAttacks();
  InitPawnSupport();
  InitZobrist();
  Data.InitBadBishop();
  Data.InitMaterialValues();
  Data.InitPstValues();
  Data.InitMobBonus();
  Data.InitCastleMask();
  Data.InitSearchData();
  Data.InitDistanceBonus();
  Data.InitEvalVars();
}

// A fixed linear congruential sequence, seeded with 1, so that keys (and
// with them the hash table's behaviour) are the same on every run and build.
U64 Random64() {
  static U64 next = 1;
  next = next * 1103515245 + 12345;
  return next;
}

// Draw order is part of the key definition: pieces by code then square,
// then castling rights, then en-passant files; the Chess960 rook files come
// last, so that every standard key stays as it was.
void InitZobrist() {
  for (int code = 0; code < 12; code++)
    for (int sq = 0; sq < 64; sq++) zobPiece[code][sq] = Random64();
  for (int i = 0; i < 16; i++) zobCastle[i] = Random64();
  for (int i = 0; i < 8; i++) zobEp[i] = Random64();
  for (int right = 0; right < 4; right++)
    for (int file = 0; file < 8; file++) zobCastleFile[right][file] = Random64();
}

// Standard chess until a Chess960 position is set up.
void sData::InitCastleMask() { SetStandardCastling(); }

// The side to move is not a key of its own: Black's keys are the complement,
// and every make and unmake complements once more.
U64 sTransTable::InitHashKey(sPosition* p) {
  U64 key = 0;
  for (int sq = 0; sq < 64; sq++)
    if (p->pc[sq] != NO_PC) key ^= zobPiece[p->pc[sq]][sq];
  key ^= castleKey[p->castleFlags];
  if (p->epSquare != NO_SQ) key ^= zobEp[File(p->epSquare)];
  return p->side == BLACK ? ~key : key;
}

// Pawns alone, for the pawn-structure cache: no side, castling or ep part.
U64 sTransTable::InitPawnKey(sPosition* p) {
  U64 key = 0;
  for (int sq = 0; sq < 64; sq++)
    if (Tp(p->pc[sq]) == P) key ^= zobPiece[p->pc[sq]][sq];
  return key;
}
