// The parameter block: every evaluation weight, the per-colour tables built
// from the constant tables, and the search's switches and margins.
#include "ostrel.h"

// Material, phase weight, king-attack units per attacked zone square, and how
// much one attacker adds to the count of pieces bearing on the enemy king.
static const int knightValue = 325, bishopValue = 335, rookValue = 500, queenValue = 975;
static const int knightPhase = 1, bishopPhase = 1, rookPhase = 2, queenPhase = 4;
static const int knightAttack = 20, bishopAttack = 20, rookAttack = 40, queenAttack = 80;
static const int pieceWood = 1;

// Closeness of two squares: 14 on the same square, 0 for opposite corners.
static const int maxDistance = 14;

// The king has no material value anywhere: its row is left at the zero of a
// freshly loaded block. Pawns are valued by count in the material score.
void sData::InitMaterialValues() {
  InitSinglePiece(P, 0, 0, 0, 0);
  InitSinglePiece(N, knightValue, knightPhase, knightAttack, pieceWood);
  InitSinglePiece(B, bishopValue, bishopPhase, bishopAttack, pieceWood);
  InitSinglePiece(R, rookValue, rookPhase, rookAttack, pieceWood);
  InitSinglePiece(Q, queenValue, queenPhase, queenAttack, pieceWood);
  InitSinglePiece(NO_TP, 0, 0, 0, 0);
}

void sData::InitSinglePiece(int pc, int mat, int phase, int att, int wood) {
  matValue[pc] = mat;
  phaseValue[pc] = phase;
  attMultiplier[pc] = att;
  woodCount[pc] = wood;
}

// The constant tables are written from White's side; Black's copy is the same
// table mirrored top to bottom, so the evaluation never flips a square itself.
void sData::InitPstValues() {
  static const int* const tablesMg[6] = {pstPawnMg, pstKnightMg, pstBishopMg,
                                         pstRookMg, pstQueenMg,  pstKingMg};
  static const int* const tablesEg[6] = {pstPawnEg, pstKnightEg, pstBishopEg,
                                         pstRookEg, pstQueenEg,  pstKingEg};

  for (int i = 0; i < 64; i++) {
    for (int c = WHITE; c <= BLACK; c++) {
      int s = relativeSq[c][i];
      for (int k = P; k <= K; k++) {
        pstMg[c][k][s] = tablesMg[k][i];
        pstEg[c][k][s] = tablesEg[k][i];
      }
      passersMg[c][s] = pstPasserMg[i];
      passersEg[c][s] = pstPasserEg[i];
      isolatedMg[c][s] = pstIsolatedMg[i];
      isolatedEg[c][s] = pstIsolatedEg[i];
      backwardMg[c][s] = pstBackwardMg[i];
      backwardEg[c][s] = pstBackwardEg[i];
      outpostKnight[c][s] = pstKnightOutpost[i];
      outpostBishop[c][s] = pstBishopOutpost[i];
      outpostRook[c][s] = pstRookOutpost[i];
      badBishopPenalty[c][s] = pstBadBishop[i];
    }
  }
}

// Pawns and kings have no mobility term: their rows stay 0.
void sData::InitMobBonus() {
  for (int n = 0; n < 28; n++) {
    mobBonusMg[N][n] = n_mob_mg[n];
    mobBonusEg[N][n] = n_mob_eg[n];
    mobBonusMg[B][n] = b_mob_mg[n];
    mobBonusEg[B][n] = b_mob_eg[n];
    mobBonusMg[R][n] = r_mob_mg[n];
    mobBonusEg[R][n] = r_mob_eg[n];
    mobBonusMg[Q][n] = q_mob_mg[n];
    mobBonusEg[Q][n] = q_mob_eg[n];
  }
}

void sData::InitDistanceBonus() {
  for (int i = 0; i < 64; i++) {
    for (int j = 0; j < 64; j++) {
      int rankGap = Rank(i) > Rank(j) ? Rank(i) - Rank(j) : Rank(j) - Rank(i);
      int fileGap = File(i) > File(j) ? File(i) - File(j) : File(j) - File(i);
      distance[i][j] = maxDistance - rankGap - fileGap;
    }
  }
}

// A bishop is bad when its own pawns stand on the diagonals it needs to get
// out: for each bishop square of White's first three ranks (and c4, f4), the
// pawn squares that block it. Black's masks are the same, mirrored.
void sData::InitBadBishop() {
  struct sBadBishop {
    int bishop;
    U64 bbPawns;
  };
  // clang-format off
  static const sBadBishop whiteMasks[] = {
    {C1, SqBb(D2)},             {F1, SqBb(E2)},
    {A2, SqBb(B3) | SqBb(C4)},  {B2, SqBb(C3)},
    {C2, SqBb(D3) | SqBb(E4)},  {D2, SqBb(E3)},
    {E2, SqBb(D3)},             {F2, SqBb(E3) | SqBb(D4)},
    {G2, SqBb(F3)},             {H2, SqBb(G3) | SqBb(F4)},
    {A3, SqBb(B4) | SqBb(C5)},  {B3, SqBb(C4) | SqBb(D5)},
    {C3, SqBb(D4)},             {D3, SqBb(E4)},
    {E3, SqBb(D4)},             {F3, SqBb(E4)},
    {G3, SqBb(F4) | SqBb(E5)},  {H3, SqBb(G4) | SqBb(F5)},
    {C4, SqBb(D5)},             {F4, SqBb(E5)},
  };
  // clang-format on

  for (int c = WHITE; c <= BLACK; c++)
    for (int s = 0; s < 64; s++) bbBadBishopMasks[c][s] = 0;

  for (const sBadBishop& m : whiteMasks) {
    bbBadBishopMasks[WHITE][m.bishop] = m.bbPawns;
    U64 bbMirror = 0;
    for (int sq = 0; sq < 64; sq++)
      if (m.bbPawns & SqBb(sq)) bbMirror |= SqBb(sq ^ 56);
    bbBadBishopMasks[BLACK][m.bishop ^ 56] = bbMirror;
  }
}

void sData::InitSearchData() {
  aspiration = 30;
  useNull = 1;
  minimalNullDepth = 4;
  useLmr = 1;
  minimalLmrDepth = 8;
  moveIsLate = 6;
  lmrStep = 4;
  useReSearch = 1;
  useFutility = 1;
  futilityBase = 100;
  futilityStep = 20;
  futilityDepth = 4;
  useDeltaPruning = 1;
  deltaMargin = 150;
  goodCaptMargin = 30;
  lazyMargin = 180;
  verbose = 0;
}

void sData::InitEvalVars() {
  ownMobility = 100;
  oppMobility = 100;
  ownAttack = 100;
  oppAttack = 100;
  bishopPair = 30;
  knightPair = -10;
  rookPair = -10;
  doubledPawnMg = -20;
  doubledPawnEg = -10;
  rookOpenMg = 10;
  rookOpenEg = 10;
  rookSemiOpenMg = 5;
  rookSemiOpenEg = 5;
  rookOpenAttack = 10;
  rookSemiOpenAttack = 5;
  rookSeventhMg = 20;
  rookSeventhEg = 20;
  pawnIsolatedOnOpen = -10;
  pawnBackwardOnOpen = -10;
  shieldBase = 5;
  shieldSecond = 5;
  shieldThird = 2;
  shieldMissing = -15;
}

// "Own" is the side to move at the root for the whole search, whichever side
// is to move at the node being evaluated.
void sData::InitAsymmetric(int side) {
  mobSidePercentage[side] = ownMobility;
  attSidePercentage[side] = ownAttack;
  mobSidePercentage[Opp(side)] = oppMobility;
  attSidePercentage[Opp(side)] = oppAttack;
}
