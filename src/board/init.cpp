// Start-up: every precomputed table, in a fixed order, and the Zobrist keys.
#include "ostrel.h"

U64 zobPiece[12][64];
U64 zobCastle[16];
U64 zobEp[8];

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
