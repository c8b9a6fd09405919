// Endings where being ahead on the board rarely wins: the score is scaled
// toward zero, in 64ths, by the first rule that fits.
#include "ostrel.h"

static const U64 bbLightSquares = 0x55AA55AA55AA55AAULL;
static const U64 bbDarkSquares = 0xAA55AA55AA55AA55ULL;

// With a queen and a rook or more, or with three pawns, a side keeps winning
// chances enough that no rule below applies.
static const int maxScaledMaterial = 1400;
static const int maxScaledPawns = 2;
// Below this a side has at most one minor piece: it cannot mate.
static const int cannotMateMaterial = 400;

static const int deadDraw = 0;
static const int nearlyDrawn = 8;
static const int mostlyDrawn = 16;
static const int halfDrawn = 32;

void sEvaluator::SetScoreDegradation(sPosition* p, int score) {
  const int w = p->pieceMat[WHITE];
  const int b = p->pieceMat[BLACK];
  const int wp = p->pcCount[WHITE][P];
  const int bp = p->pcCount[BLACK][P];

  // 0.
  if (w > maxScaledMaterial || b > maxScaledMaterial || wp > maxScaledPawns || bp > maxScaledPawns)
    return;

  // 1-2. The side ahead has no pawn and at most a minor piece.
  if (wp == 0 && score > 0 && w < cannotMateMaterial) { degradation = deadDraw; return; }
  if (bp == 0 && score < 0 && b < cannotMateMaterial) { degradation = deadDraw; return; }

  // 3. Pawnless endings of minor pieces.
  if (wp == 0 && bp == 0) {
    // The side ahead of two knights seldom breaks their defence; two knights
    // ahead against a bare king keep their score.
    if (MaterialNN(p, WHITE) && score < 0) { degradation = deadDraw; return; }
    if (MaterialNN(p, BLACK) && score > 0) { degradation = deadDraw; return; }
    if (MaterialBN(p, WHITE) && (MaterialMinor(p, BLACK) || MaterialRook(p, BLACK))) {
      degradation = nearlyDrawn;
      return;
    }
    if (MaterialBN(p, BLACK) && (MaterialMinor(p, WHITE) || MaterialRook(p, WHITE))) {
      degradation = nearlyDrawn;
      return;
    }
    if (MaterialBB(p, WHITE) && (MaterialBishop(p, BLACK) || MaterialRook(p, BLACK))) {
      degradation = nearlyDrawn;
      return;
    }
    if (MaterialBB(p, BLACK) && (MaterialBishop(p, WHITE) || MaterialRook(p, WHITE))) {
      degradation = nearlyDrawn;
      return;
    }
  }

  // 4-5. A lone rook against a piece.
  if (wp == 0 && MaterialRook(p, WHITE) && score > 0 && b > 0) { degradation = halfDrawn; return; }
  if (bp == 0 && MaterialRook(p, BLACK) && score < 0 && w > 0) { degradation = halfDrawn; return; }

  // 6-7. Rook and minor against rook.
  if (wp == 0 && MaterialRookMinor(p, WHITE) && MaterialRook(p, BLACK) && score > 0) {
    degradation = halfDrawn;
    return;
  }
  if (bp == 0 && MaterialRookMinor(p, BLACK) && MaterialRook(p, WHITE) && score < 0) {
    degradation = halfDrawn;
    return;
  }

  // 8-9. Queen and minor against queen. The two colours are scaled
  // differently on purpose (16 for White, 32 for Black): keep it so.
  if (wp == 0 && MaterialQueenMinor(p, WHITE) && MaterialQueen(p, BLACK) && score > 0) {
    degradation = mostlyDrawn;
    return;
  }
  if (bp == 0 && MaterialQueenMinor(p, BLACK) && MaterialQueen(p, WHITE) && score < 0) {
    degradation = halfDrawn;
    return;
  }

  // 10. Bishops of opposite colours.
  if (MaterialBishop(p, WHITE) && MaterialBishop(p, BLACK) && BishopsAreDifferent(p)) {
    degradation = halfDrawn;
    return;
  }

  // 11-14. One pawn, and the defending king already stands in front of it
  // on a square the attacker's bishop can never drive it from.
  int wk = p->kingSquare[WHITE];
  int bk = p->kingSquare[BLACK];
  U64 bbWhiteSpan = GetFrontSpan(PcBb(p, WHITE, P), WHITE);
  U64 bbBlackSpan = GetFrontSpan(PcBb(p, BLACK, P), BLACK);

  if (MaterialBishop(p, WHITE) && MaterialMinor(p, BLACK) && wp == 1 && bp == 0 &&
      (SqBb(bk) & bbWhiteSpan) && NotOnBishColor(p, WHITE, bk)) {
    degradation = deadDraw;
    return;
  }
  if (MaterialBishop(p, BLACK) && MaterialMinor(p, WHITE) && bp == 1 && wp == 0 &&
      (SqBb(wk) & bbBlackSpan) && NotOnBishColor(p, BLACK, wk)) {
    degradation = deadDraw;
    return;
  }
  if (MaterialRook(p, WHITE) && MaterialRook(p, BLACK) && wp == 1 && bp == 0 &&
      (SqBb(bk) & bbWhiteSpan) && NotOnBishColor(p, WHITE, bk)) {
    degradation = halfDrawn;
    return;
  }
  if (MaterialRook(p, WHITE) && MaterialRook(p, BLACK) && bp == 1 && wp == 0 &&
      (SqBb(wk) & bbBlackSpan) && NotOnBishColor(p, BLACK, wk)) {
    degradation = halfDrawn;
    return;
  }
}

int sEvaluator::BishopsAreDifferent(sPosition* p) {
  U64 bbWhite = PcBb(p, WHITE, B);
  U64 bbBlack = PcBb(p, BLACK, B);
  if ((bbWhite & bbLightSquares) && (bbBlack & bbDarkSquares)) return 1;
  if ((bbWhite & bbDarkSquares) && (bbBlack & bbLightSquares)) return 1;
  return 0;
}

// 1 when bishSide's bishops can never attack sq: none of them runs on its colour.
int sEvaluator::NotOnBishColor(sPosition* p, int bishSide, int sq) {
  U64 bbBishops = PcBb(p, bishSide, B);
  if (!(bbBishops & bbLightSquares) && (SqBb(sq) & bbLightSquares)) return 1;
  if (bbBishops & bbDarkSquares) return 0;
  return (SqBb(sq) & bbDarkSquares) != 0;
}

// Each predicate asks whether a side's pieces are exactly the given set; a
// knight and a bishop differ in value, so the sum names the set.
int sEvaluator::MaterialKnight(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[N];
}

int sEvaluator::MaterialBishop(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[B];
}

int sEvaluator::MaterialMinor(sPosition* p, int side) {
  return MaterialKnight(p, side) || MaterialBishop(p, side);
}

int sEvaluator::MaterialRook(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[R];
}

int sEvaluator::MaterialRookMinor(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[R] + Data.matValue[N] ||
         p->pieceMat[side] == Data.matValue[R] + Data.matValue[B];
}

int sEvaluator::MaterialQueen(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[Q];
}

int sEvaluator::MaterialQueenMinor(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[Q] + Data.matValue[N] ||
         p->pieceMat[side] == Data.matValue[Q] + Data.matValue[B];
}

int sEvaluator::MaterialNN(sPosition* p, int side) {
  return p->pieceMat[side] == 2 * Data.matValue[N];
}

int sEvaluator::MaterialBB(sPosition* p, int side) {
  return p->pieceMat[side] == 2 * Data.matValue[B];
}

int sEvaluator::MaterialBN(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[B] + Data.matValue[N];
}
