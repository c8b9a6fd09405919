// Evaluation driver and king safety. Every term is summed from White's point
// of view; the three evaluations return the side to move's view.
#include <cstring>

#include "ostrel.h"

// Percentage of the gathered king-attack units that count, by the number of
// attacking pieces: a single attacker rarely mates.
const int attMult[8] = {0, 10, 55, 75, 83, 86, 92, 100};

const int tempoMg = 5;              // the side to move has a small initiative
const int bareKingPenalty = 50;     // a side with no pieces or pawns at all
const int blockedCPawnKnight = 15;  // knight on c3/c6 in front of the c-pawn in a d-pawn opening
const int fullPhase = 24;

// Each side's second rank, where a shield pawn counts extra.
const U64 bbRank2Mask = 0x000000000000FF00ULL;
const U64 bbRank7Mask = 0x00FF000000000000ULL;

int sEvaluator::Normalize(int val, int limit) {
  if (val > limit) return limit;
  if (val < -limit) return -limit;
  return val;
}

void sEvaluator::ScaleValue(int* value, int factor) { *value = *value * factor / 100; }

void sEvaluator::InitStatic() {
  mgScore = egScore = 0;
  pawnScoreMg[WHITE] = pawnScoreMg[BLACK] = 0;
  pawnScoreEg[WHITE] = pawnScoreEg[BLACK] = 0;
  degradation = 64;
}

void sEvaluator::InitDynamic() {
  for (int c = WHITE; c <= BLACK; c++) {
    woodCount[c] = attCount[c] = attScore[c] = 0;
    mgMisc[c] = egMisc[c] = 0;
    mgMobility[c] = egMobility[c] = 0;
  }
}

void sEvaluator::SetScaleFactor(sPosition* p) {
  mgFact = p->phase < fullPhase ? p->phase : fullPhase;
  egFact = fullPhase - mgFact;
}

// The two halves are truncated separately before they are added.
int sEvaluator::Interpolate() { return mgScore * mgFact / fullPhase + egScore * egFact / fullPhase; }

int sEvaluator::ReturnMaterial(sPosition* p) {
  int score = GetMaterialScore(p);
  return p->side == WHITE ? score : -score;
}

// A side left with a bare king can at best hope for a draw.
static int BareKingScore(sPosition* p) {
  int score = 0;
  if (p->pcCount[WHITE][P] == 0 && p->pieceMat[WHITE] == 0) score -= bareKingPenalty;
  if (p->pcCount[BLACK][P] == 0 && p->pieceMat[BLACK] == 0) score += bareKingPenalty;
  return score;
}

// In queen's pawn openings a knight on c3 (c6) in front of the unmoved
// c-pawn, with no e-pawn on the fourth (fifth) rank, blocks the c-pawn break.
static int OpeningScore(sPosition* p) {
  int score = 0;
  if (p->pc[C3] == Pc(WHITE, N) && p->pc[C2] == Pc(WHITE, P) && p->pc[D4] == Pc(WHITE, P) &&
      p->pc[E4] != Pc(WHITE, P))
    score -= blockedCPawnKnight;
  if (p->pc[C6] == Pc(BLACK, N) && p->pc[C7] == Pc(BLACK, P) && p->pc[D5] == Pc(BLACK, P) &&
      p->pc[E5] != Pc(BLACK, P))
    score += blockedCPawnKnight;
  return score;
}

// Material, then the blended sums reset and started with the pawn
// structure: how both evaluations begin.
static int StaticPart(sEvaluator* e, sPosition* p) {
  int score = e->GetMaterialScore(p) + e->AdjustMaterial(p);
  if (e->trace) e->trace->material = score;
  e->InitStatic();
  e->SetScaleFactor(p);
  e->EvalPawns(p);
  return score;
}

static void AddPieceSquare(sEvaluator* e, sPosition* p) {
  int tempo = p->side == WHITE ? tempoMg : -tempoMg;
  e->mgScore += p->pstMg[WHITE] - p->pstMg[BLACK] + tempo;
  e->egScore += p->pstEg[WHITE] - p->pstEg[BLACK];
  if (e->trace) {
    for (int c = WHITE; c <= BLACK; c++) {
      e->trace->pstMg[c] = p->pstMg[c] + (c == p->side ? tempoMg : 0);
      e->trace->pstEg[c] = p->pstEg[c];
    }
  }
}

int sEvaluator::Return(sPosition* p, int alpha, int beta) {
  // 1-3. Material, phase and pawn structure.
  int score = StaticPart(this, p);

  // 4. Trapped pieces weigh the same in every phase.
  int trapped = EvalTrappedKnight(p) + EvalTrappedBishop(p) + EvalTrappedRook(p);
  score += trapped;
  if (trace) trace->trapped = trapped;

  // 5. Piece-square tables and tempo.
  AddPieceSquare(this, p);

  // 6-7. Lazy exit: far outside the window the piece terms cannot bring the
  // score back, so they are skipped.
  int lazy = score + Interpolate();
  int v = p->side == WHITE ? lazy : -lazy;
  if (v <= alpha - Data.lazyMargin || v >= beta + Data.lazyMargin) {
    score = lazy;
    if (trace) trace->lazy = 1;
  } else {
    // 8. King zones and pawn attack maps for the piece terms.
    SetKingZones(p);
    InitPawnData(p);
    InitDynamic();

    // 9. Knights, bishops, rooks and queens of both sides.
    ScorePieces(p);

    // 10. King shelter, open files and the king-attack scores.
    EvalKings(p);

    // 11. Own/opp percentages, fixed for the whole search.
    for (int c = WHITE; c <= BLACK; c++) {
      ScaleValue(&mgMobility[c], Data.mobSidePercentage[c]);
      ScaleValue(&egMobility[c], Data.mobSidePercentage[c]);
      ScaleValue(&attScore[c], Data.attSidePercentage[c]);
    }

    // 12. Piece terms join the blended sums.
    mgScore += mgMobility[WHITE] - mgMobility[BLACK] + mgMisc[WHITE] - mgMisc[BLACK];
    egScore += egMobility[WHITE] - egMobility[BLACK] + egMisc[WHITE] - egMisc[BLACK];

    // 13. King attack is not blended; then the opening pattern.
    int opening = OpeningScore(p);
    score = score + attScore[WHITE] - attScore[BLACK] + Interpolate() + opening;

    if (trace) {
      for (int c = WHITE; c <= BLACK; c++) {
        trace->mobilityMg[c] = mgMobility[c];
        trace->mobilityEg[c] = egMobility[c];
        trace->miscMg[c] = mgMisc[c];
        trace->miscEg[c] = egMisc[c];
        trace->attack[c] = attScore[c];
      }
      trace->opening = opening;
    }
  }

  // 14. Bare king.
  int bare = BareKingScore(p);
  score += bare;

  // 15. A score of exactly 0 is kept for true draws.
  if (score == 0) score = 1;

  // 16. Drawish endings shrink the score toward zero.
  SetScoreDegradation(p, score);
  int result = score * degradation / 64;
  if (result > MAX_EVAL) result = MAX_EVAL;

  if (trace) {
    trace->bareKing = bare;
    trace->mgTotal = mgScore;
    trace->egTotal = egScore;
    trace->score = score;
    trace->mgFact = mgFact;
    trace->degradation = degradation;
  }

  // 17. Side to move's view.
  return p->side == WHITE ? result : -result;
}

int sEvaluator::ReturnFast(sPosition* p) {
  int score = StaticPart(this, p);
  AddPieceSquare(this, p);
  score += Interpolate();
  score += BareKingScore(p);

  // Unlike the full evaluation, the score is tested for 0 only after the
  // drawish scaling.
  SetScoreDegradation(p, score);
  int result = score * degradation / 64;
  if (result > MAX_EVAL) result = MAX_EVAL;
  if (result == 0) result = 1;
  return p->side == WHITE ? result : -result;
}

// King zones (the squares around each king the enemy attacks), shelter
// zones and the squares from which sliders would check each king.
void sEvaluator::SetKingZones(sPosition* p) {
  int kW = p->kingSquare[WHITE];
  int kB = p->kingSquare[BLACK];
  U64 bbOcc = Occupied(p);

  bbKingZone[WHITE] = bbKingAttacks[kB] | (bbKingAttacks[kB] << 8);
  bbKingZone[BLACK] = bbKingAttacks[kW] | (bbKingAttacks[kW] >> 8);

  // A side's shelter is counted around its own king: the king's ring (the
  // pawns beside it and directly in front, which for a king on its first
  // rank is the whole second rank f2-h2 of a g1 king) together with that
  // ring moved one rank toward the enemy (pawns that have stepped forward
  // once, such as h3). Counting pawns around the enemy king instead would
  // credit White for pawns that shelter nothing, and a side's second rank
  // would never be reached.
  bbShieldZone[WHITE] = bbKingAttacks[kW] | (bbKingAttacks[kW] << 8);
  bbShieldZone[BLACK] = bbKingAttacks[kB] | (bbKingAttacks[kB] >> 8);

  for (int c = WHITE; c <= BLACK; c++) {
    int k = p->kingSquare[c];
    kingStraightChecks[c] = LineReach(HOR, bbOcc, k) | LineReach(VER, bbOcc, k);
    kingDiagChecks[c] = LineReach(DIAG_AH, bbOcc, k) | LineReach(DIAG_HA, bbOcc, k);
  }
}

// Shelter and open files around one king, a credit for its own side
// (middle game only).
static int KingShelter(sEvaluator* e, sPosition* p, int side) {
  U64 bbPawns = PcBb(p, side, P);
  U64 bbShield = bbPawns & e->bbShieldZone[side];
  U64 bbSecond = side == WHITE ? bbRank2Mask : bbRank7Mask;
  int score = Data.shieldBase * PopCntSparse(bbShield) +
              (Data.shieldSecond + Data.shieldThird) * PopCntSparse(bbShield & bbSecond);

  // A file at the king with no own pawn ahead of it lets heavy pieces in.
  // The king's own file is always examined, even with nothing ahead of it.
  U64 bbFront = GetFrontSpan(SqBb(p->kingSquare[side]), side);
  if (!(bbFront & bbPawns)) score += Data.shieldMissing;
  U64 bbEast = ShiftEast(bbFront);
  if (bbEast && !(bbEast & bbPawns)) score += Data.shieldMissing;
  U64 bbWest = ShiftWest(bbFront);
  if (bbWest && !(bbWest & bbPawns)) score += Data.shieldMissing;
  return score;
}

void sEvaluator::EvalKings(sPosition* p) {
  int shelter[2];
  for (int c = WHITE; c <= BLACK; c++) shelter[c] = KingShelter(this, p, c);
  mgScore += shelter[WHITE] - shelter[BLACK];

  for (int c = WHITE; c <= BLACK; c++) {
    if (woodCount[c] > 7) woodCount[c] = 7;
    attScore[c] = attCount[c] * attMult[woodCount[c]] / 100;
  }

  if (trace) {
    trace->shelterMg[WHITE] = shelter[WHITE];
    trace->shelterMg[BLACK] = shelter[BLACK];
  }
}

// ---------------------------------------------------------------------------
// The "eval" command
// ---------------------------------------------------------------------------

// One line of the table, built in a buffer so that it is written at once.
struct sLine {
  char text[160];
  int len;

  void Start(const char* name) { len = snprintf(text, sizeof(text), "%-28s", name); }
  void Cell(int used, int value) {
    if (used)
      len += snprintf(text + len, sizeof(text) - len, "%6d", value);
    else
      len += snprintf(text + len, sizeof(text) - len, "%6s", "-");
  }
  void Gap() { len += snprintf(text + len, sizeof(text) - len, "  "); }
  void Print() { ::Print("%s\n", text); }
};

// White's and Black's middle- and end-game parts, then the net effect in
// White's view; hasEg is 0 for a middle-game-only term.
static void PrintBlendedRow(const char* name, const int mg[2], const int eg[2], int hasEg) {
  sLine line;
  line.Start(name);
  for (int c = WHITE; c <= BLACK; c++) {
    line.Cell(1, mg[c]);
    line.Cell(hasEg, eg[c]);
    line.Cell(0, 0);
    line.Gap();
  }
  line.Cell(1, mg[WHITE] - mg[BLACK]);
  line.Cell(hasEg, eg[WHITE] - eg[BLACK]);
  line.Cell(0, 0);
  line.Print();
}

// A term of each side that is the same in every phase.
static void PrintSidedRow(const char* name, const int value[2]) {
  sLine line;
  line.Start(name);
  for (int c = WHITE; c <= BLACK; c++) {
    line.Cell(0, 0);
    line.Cell(0, 0);
    line.Cell(1, value[c]);
    line.Gap();
  }
  line.Cell(0, 0);
  line.Cell(0, 0);
  line.Cell(1, value[WHITE] - value[BLACK]);
  line.Print();
}

// A term known only as White's advantage, the same in every phase.
static void PrintWhiteViewRow(const char* name, int value) {
  sLine line;
  line.Start(name);
  for (int i = 0; i < 8; i++) {
    line.Cell(0, 0);
    if (i == 2 || i == 5) line.Gap();
  }
  line.Cell(1, value);
  line.Print();
}

static void PrintTable(const sEvalTrace& t) {
  Print("%-28s%-18s  %-18s  %s\n", "", "       White", "       Black", "   White - Black");
  Print("%-28s%6s%6s%6s  %6s%6s%6s  %6s%6s%6s\n", "Term", "mg", "eg", "all", "mg", "eg", "all", "mg", "eg",
        "all");
  PrintWhiteViewRow("Material and imbalance", t.material);
  PrintBlendedRow("Pawn structure", t.pawnsMg, t.pawnsEg, 1);
  PrintWhiteViewRow("Trapped pieces", t.trapped);
  PrintBlendedRow("Piece-square tables, tempo", t.pstMg, t.pstEg, 1);
  PrintBlendedRow("Mobility", t.mobilityMg, t.mobilityEg, 1);
  PrintBlendedRow("Other piece terms", t.miscMg, t.miscEg, 1);
  PrintBlendedRow("King shelter, open files", t.shelterMg, t.shelterMg, 0);
  PrintSidedRow("King attack", t.attack);
  PrintWhiteViewRow("Opening patterns", t.opening);
  PrintWhiteViewRow("Bare king", t.bareKing);
}

// Prints the full evaluation of p term by term, as a search started here
// would see it, and as the last line the score Return gives.
void PrintEval(sPosition* p) {
  sEvalTrace t;
  memset(&t, 0, sizeof(t));
  Data.InitAsymmetric(p->side);

  Eval.trace = &t;
  int result = Eval.Return(p, -INF, INF);
  Eval.trace = nullptr;

  PrintTable(t);
  Print("Blended sums (White's view): mg %d, eg %d\n", t.mgTotal, t.egTotal);
  Print("Pawn structure from the pawn hash: %s\n", t.pawnHashHit ? "yes" : "no");
  if (t.lazy) Print("Lazy exit taken: piece and king terms skipped\n");
  Print("Phase (mgFact): %d of %d (egFact %d)\n", t.mgFact, fullPhase, fullPhase - t.mgFact);
  Print("Score before scaling (White's view): %d\n", t.score);
  Print("Drawish scale (degradation): %d of 64\n", t.degradation);
  Print("Final evaluation: %d (side to move)\n", result);
}
