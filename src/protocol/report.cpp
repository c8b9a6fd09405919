// The search's "info" lines and the principal-variation helpers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ostrel.h"

// Above this many nodes the speed is computed as nodes * 10 / (ms / 100),
// so that the product stays well inside 64 bits.
static const U64 NPS_EXACT_NODES = 100000000ULL;

// The win/draw/loss model (see WinDrawLoss), fitted by tools/fit-wdl.py on
// 10000 games of the engine against itself at 10000 nodes a move (1246276
// positions; mean log-loss 0.767, against 0.805 for curves that ignore the
// material). The centre and the spread of the curves are straight lines in
// the material on the board, as a fraction of the full set.
static const double WDL_CENTRE = 187.5;
static const double WDL_CENTRE_PER_MATERIAL = -132.1;
static const double WDL_SPREAD = 98.3;
static const double WDL_SPREAD_PER_MATERIAL = 27.8;
static const double WDL_FULL_MATERIAL = 78.0;  // pawn units of both full sets

// dst becomes move followed by the line src (ended by 0). A line never
// holds more than MAX_PLY - 1 moves, so dst always keeps its ending 0.
void BuildPv(int* dst, int* src, int move) {
  dst[0] = move;
  int i = 0;
  while (src[i] && i < MAX_PLY - 2) {
    dst[i + 1] = src[i];
    i++;
  }
  dst[i + 1] = 0;
}

// Each move's text followed by one blank; the empty line gives "".
void PvToStr(int* pv, char* pv_str) {
  char moveStr[6];
  char* out = pv_str;
  for (int i = 0; i < MAX_PLY && pv[i]; i++) {
    MoveToStr(pv[i], moveStr);
    size_t len = strlen(moveStr);
    memcpy(out, moveStr, len);
    out += len;
    *out++ = ' ';
  }
  *out = 0;
}

// Nodes per second from the two counts as unsigned 64-bit values.
static int Speed(unsigned nodeCount, int elapsed) {
  U64 n = nodeCount;
  U64 ms = (unsigned)elapsed;
  if (ms == 0) return 0;
  if (n <= NPS_EXACT_NODES) return (int)(uint32_t)(n * 1000 / ms);
  U64 hundredths = ms / 100;
  if (hundredths == 0) hundredths = 1;  // a huge count in under 100 ms
  return (int)(uint32_t)(n * 10 / hundredths);
}

// During the search only a single line is printed as it improves; several
// lines are printed together once their iteration is complete.
void sSearcher::DisplayPv(int score, int* pv) {
  if (request.lines > 1) return;
  DisplayLine(score, pv, 0);
}

void sSearcher::DisplayLines() {
  for (int k = 0; k < lineCount; k++) DisplayLine(lineScore[k], linePv[k], k + 1);
}

// A mate score counts moves: the winner's 31999 is mate 1, the loser's
// -31998 is mate -1. "multipv k" follows the depth when several lines are
// shown, "wdl" the score when asked for; without them the line is the one
// every front end already reads.
void sSearcher::DisplayLine(int score, int* pv, int multipv) {
  if (request.quiet) return;
  DisplayLineAt(rootDepth / ONE_PLY, score, pv, multipv);
}

// The line of a search already ended, or of the iteration now running:
// depth is the one it was searched to.
void sSearcher::DisplayLineAt(int depth, int score, int* pv, int multipv) {
  const char* type = "cp";
  int value = score;
  if (score > MAX_EVAL) {
    type = "mate";
    value = (MATE + 1 - score) / 2;
  } else if (score < -MAX_EVAL) {
    type = "mate";
    value = (-MATE - score) / 2;
  }
  char lineText[24] = "";
  if (multipv > 0) snprintf(lineText, sizeof(lineText), " multipv %d", multipv);
  char wdlText[40] = "";
  if (showWdl) {
    int w, d, l;
    WinDrawLoss(score, rootMaterial, &w, &d, &l);
    snprintf(wdlText, sizeof(wdlText), " wdl %d %d %d", w, d, l);
  }
  char pvStr[512];
  PvToStr(pv, pvStr);
  int elapsed = Timer.GetElapsedTime();
  Print("info depth %d%s time %d nodes %u nps %d score %s %d%s pv %s\n", depth, lineText, elapsed,
        (unsigned)nodes, Speed((unsigned)nodes, elapsed), type, value, wdlText, pvStr);
}

void sSearcher::DisplaySavedIterationTime() {
  if (request.quiet) return;
  Print(" info string saving %d ms \n", Timer.GetSavedIterationTime());
}

void sSearcher::DisplayRootInfo() {
  if (request.quiet || !Data.verbose) return;
  DisplayDepth();
  DisplaySpeed();
}

void sSearcher::DisplayDepth() {
  if (request.quiet) return;
  Print("info depth %d \n", rootDepth / ONE_PLY);
}

void sSearcher::DisplaySpeed() {
  if (request.quiet) return;
  int elapsed = Timer.GetElapsedTime();
  Print("info time %d nodes %u nps %d \n", elapsed, (unsigned)nodes, Speed((unsigned)nodes, elapsed));
}

int MaterialCount(const sPosition* p) {
  static const int pawnUnits[6] = {1, 3, 3, 5, 9, 0};
  int count = 0;
  for (int t = P; t < K; t++) count += pawnUnits[t] * (p->pcCount[WHITE][t] + p->pcCount[BLACK][t]);
  return count;
}

// Win, draw and loss odds in per mille for the side to move, from a model
// fitted on the engine's own games (tools/fit-wdl.py): the chance to win
// rises with the score along a logistic curve centred above zero, the
// chance to lose falls along its mirror image, and the draw takes the rest.
// With less material the centre moves further from even and the curve
// steepens: an ending is drawn more often at the same score, and its odds
// turn faster once the advantage passes the centre.
void WinDrawLoss(int score, int material, int* win, int* draw, int* loss) {
  if (score > MAX_EVAL || score < -MAX_EVAL) {
    *win = score > 0 ? 1000 : 0;
    *loss = score > 0 ? 0 : 1000;
    *draw = 0;
    return;
  }
  double t = material / WDL_FULL_MATERIAL;
  double centre = WDL_CENTRE + WDL_CENTRE_PER_MATERIAL * t;
  double spread = WDL_SPREAD + WDL_SPREAD_PER_MATERIAL * t;
  double w = 1000.0 / (1.0 + std::exp(-(score - centre) / spread));
  double l = 1000.0 / (1.0 + std::exp((score + centre) / spread));
  *win = (int)std::lround(w);
  *loss = (int)std::lround(l);
  if (*win + *loss > 1000) *loss = 1000 - *win;  // two roundings up, far from even
  *draw = 1000 - *win - *loss;
}
