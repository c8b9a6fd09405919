// Material balance and its corrections: piece pairs, minor pieces against
// major ones, and driving the lone king in endings without pawns.
#include "ostrel.h"

// Each pawn is worth 90; a side with no pawn at all loses a further 40,
// because it can hardly win whatever its pieces.
const int pawnMat[9] = {-40, 90, 180, 270, 360, 450, 540, 630, 720};

// Indexed [major balance + 4][minor balance + 4], a queen counting as two
// majors; index 4 is equality. The table is antisymmetric through its centre,
// so swapping the colours negates the value.
// clang-format off
const int imbalance[9][9] = {
  /* minor:  -4   -3   -2   -1    0   +1   +2   +3   +4 */
  /* -4 */ { -80, -80, -80, -80, -50,   0,   0,   0,   0 },
  /* -3 */ { -80, -80, -80, -80, -50,   0,   0,   0,   0 },
  /* -2 */ { -80, -80, -80, -80, -50,   0,   0,   0,   0 },
  /* -1 */ { -80, -80, -80, -80, -50, -10,  60,   0,   0 },
  /*  0 */ { -40, -40, -40, -40,   0,  40,  40,  40,  40 },
  /* +1 */ {   0,   0, -60,  10,  50,  80,  80,  80,  80 },
  /* +2 */ {   0,   0,   0,   0,  50,  80,  80,  80,  80 },
  /* +3 */ {   0,   0,   0,   0,  50,  80,  80,  80,  80 },
  /* +4 */ {   0,   0,   0,   0,  50,  80,  80,  80,  80 },
};
// clang-format on

// Above this correction the stronger side has enough to mate a lone defender,
// provided the defender keeps little material (below kingDriveMaxMaterial).
static const int kingDriveThreshold = 100;
static const int kingDriveMaxMaterial = 600;
static const int kingDriveBonus = 40;

// A balance becomes a table index; four or more pieces either way all count
// as the edge of the table.
static int ImbalanceIndex(int balance) {
  if (balance < -3) return 0;
  if (balance > 4) return 8;
  return balance + 4;
}

int sEvaluator::GetMaterialScore(sPosition* p) {
  return p->pieceMat[WHITE] + pawnMat[p->pcCount[WHITE][P]] - p->pieceMat[BLACK] -
         pawnMat[p->pcCount[BLACK][P]];
}

int sEvaluator::AdjustMaterial(sPosition* p) {
  const int* w = p->pcCount[WHITE];
  const int* b = p->pcCount[BLACK];
  int r = 0;

  if (w[B] >= 2) r += Data.bishopPair;
  if (b[B] >= 2) r -= Data.bishopPair;
  if (w[N] >= 2) r += Data.knightPair;
  if (b[N] >= 2) r -= Data.knightPair;
  if (w[R] >= 2) r += Data.rookPair;
  if (b[R] >= 2) r -= Data.rookPair;

  int minorBalance = w[N] + w[B] - b[N] - b[B];
  int majorBalance = w[R] - b[R] + 2 * (w[Q] - b[Q]);
  r += imbalance[ImbalanceIndex(majorBalance)][ImbalanceIndex(minorBalance)];

  if (w[P] || b[P]) return r;

  // Without pawns, the side that can mate gains by bringing its king close
  // and by pushing the lone king to the edge, where its table rates it low.
  int wk = p->kingSquare[WHITE];
  int bk = p->kingSquare[BLACK];
  if (r > kingDriveThreshold && p->pieceMat[BLACK] < kingDriveMaxMaterial)
    r += kingDriveBonus + Data.distance[wk][bk] - Data.pstEg[BLACK][K][bk];
  if (r < -kingDriveThreshold && p->pieceMat[WHITE] < kingDriveMaxMaterial)
    r += Data.pstEg[WHITE][K][wk] - kingDriveBonus - Data.distance[wk][bk];
  return r;
}
