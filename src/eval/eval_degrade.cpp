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

static const int noRule = -1;

// Pawnless endings of minor pieces: the scale, or noRule.
static int MinorPiecesScale(sEvaluator* e, sPosition* p, int score) {
  // The side ahead of two knights seldom breaks their defence; two knights
  // ahead against a bare king keep their score.
  if (e->MaterialNN(p, WHITE) && score < 0) return deadDraw;
  if (e->MaterialNN(p, BLACK) && score > 0) return deadDraw;
  if (e->MaterialBN(p, WHITE) && (e->MaterialMinor(p, BLACK) || e->MaterialRook(p, BLACK)))
    return nearlyDrawn;
  if (e->MaterialBN(p, BLACK) && (e->MaterialMinor(p, WHITE) || e->MaterialRook(p, WHITE)))
    return nearlyDrawn;
  if (e->MaterialBB(p, WHITE) && (e->MaterialBishop(p, BLACK) || e->MaterialRook(p, BLACK)))
    return nearlyDrawn;
  if (e->MaterialBB(p, BLACK) && (e->MaterialBishop(p, WHITE) || e->MaterialRook(p, WHITE)))
    return nearlyDrawn;
  return noRule;
}

// One pawn, and the defending king already stands in front of it on a square
// the attacker's bishop can never drive it from: the scale, or noRule.
static int BlockadeScale(sEvaluator* e, sPosition* p, int wp, int bp) {
  int wk = p->kingSquare[WHITE];
  int bk = p->kingSquare[BLACK];
  int blackBlocks = wp == 1 && bp == 0 && (SqBb(bk) & GetFrontSpan(PcBb(p, WHITE, P), WHITE)) &&
                    e->NotOnBishColor(p, WHITE, bk);
  int whiteBlocks = bp == 1 && wp == 0 && (SqBb(wk) & GetFrontSpan(PcBb(p, BLACK, P), BLACK)) &&
                    e->NotOnBishColor(p, BLACK, wk);
  int bothRooks = e->MaterialRook(p, WHITE) && e->MaterialRook(p, BLACK);

  if (blackBlocks && e->MaterialBishop(p, WHITE) && e->MaterialMinor(p, BLACK)) return deadDraw;
  if (whiteBlocks && e->MaterialBishop(p, BLACK) && e->MaterialMinor(p, WHITE)) return deadDraw;
  if (blackBlocks && bothRooks) return halfDrawn;
  if (whiteBlocks && bothRooks) return halfDrawn;
  return noRule;
}

// The first rule that fits gives the scale; noRule when none does.
static int DrawishScale(sEvaluator* e, sPosition* p, int score) {
  const int w = p->pieceMat[WHITE];
  const int b = p->pieceMat[BLACK];
  const int wp = p->pcCount[WHITE][P];
  const int bp = p->pcCount[BLACK][P];

  if (w > maxScaledMaterial || b > maxScaledMaterial || wp > maxScaledPawns || bp > maxScaledPawns)
    return noRule;

  // The side ahead has no pawn and at most a minor piece.
  if (wp == 0 && score > 0 && w < cannotMateMaterial) return deadDraw;
  if (bp == 0 && score < 0 && b < cannotMateMaterial) return deadDraw;

  if (wp == 0 && bp == 0) {
    int scale = MinorPiecesScale(e, p, score);
    if (scale != noRule) return scale;
  }

  // A lone rook against a piece; rook and minor against rook.
  if (wp == 0 && e->MaterialRook(p, WHITE) && score > 0 && b > 0) return halfDrawn;
  if (bp == 0 && e->MaterialRook(p, BLACK) && score < 0 && w > 0) return halfDrawn;
  if (wp == 0 && e->MaterialRookMinor(p, WHITE) && e->MaterialRook(p, BLACK) && score > 0) return halfDrawn;
  if (bp == 0 && e->MaterialRookMinor(p, BLACK) && e->MaterialRook(p, WHITE) && score < 0) return halfDrawn;

  // Queen and minor against queen. The two colours are scaled differently on
  // purpose (a quarter for White, a half for Black): keep it so.
  if (wp == 0 && e->MaterialQueenMinor(p, WHITE) && e->MaterialQueen(p, BLACK) && score > 0)
    return mostlyDrawn;
  if (bp == 0 && e->MaterialQueenMinor(p, BLACK) && e->MaterialQueen(p, WHITE) && score < 0) return halfDrawn;

  // Bishops of opposite colours, with up to two pawns each.
  if (e->MaterialBishop(p, WHITE) && e->MaterialBishop(p, BLACK) && e->BishopsAreDifferent(p))
    return halfDrawn;

  return BlockadeScale(e, p, wp, bp);
}

// Leaves degradation as it was when no rule fits.
void sEvaluator::SetScoreDegradation(sPosition* p, int score) {
  int scale = DrawishScale(this, p, score);
  if (scale != noRule) degradation = scale;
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
int sEvaluator::MaterialKnight(sPosition* p, int side) { return p->pieceMat[side] == Data.matValue[N]; }

int sEvaluator::MaterialBishop(sPosition* p, int side) { return p->pieceMat[side] == Data.matValue[B]; }

int sEvaluator::MaterialMinor(sPosition* p, int side) {
  return MaterialKnight(p, side) || MaterialBishop(p, side);
}

int sEvaluator::MaterialRook(sPosition* p, int side) { return p->pieceMat[side] == Data.matValue[R]; }

int sEvaluator::MaterialRookMinor(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[R] + Data.matValue[N] ||
         p->pieceMat[side] == Data.matValue[R] + Data.matValue[B];
}

int sEvaluator::MaterialQueen(sPosition* p, int side) { return p->pieceMat[side] == Data.matValue[Q]; }

int sEvaluator::MaterialQueenMinor(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[Q] + Data.matValue[N] ||
         p->pieceMat[side] == Data.matValue[Q] + Data.matValue[B];
}

int sEvaluator::MaterialNN(sPosition* p, int side) { return p->pieceMat[side] == 2 * Data.matValue[N]; }

int sEvaluator::MaterialBB(sPosition* p, int side) { return p->pieceMat[side] == 2 * Data.matValue[B]; }

int sEvaluator::MaterialBN(sPosition* p, int side) {
  return p->pieceMat[side] == Data.matValue[B] + Data.matValue[N];
}
