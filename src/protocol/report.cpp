// The search's "info" lines and the principal-variation helpers.
#include <cstdio>
#include <cstring>

#include "ostrel.h"

// Above this many nodes the speed is computed as nodes * 10 / (ms / 100),
// so that the product stays well inside 64 bits.
static const U64 NPS_EXACT_NODES = 100000000ULL;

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
  if (multiPv > 1) return;
  DisplayLine(score, pv, 0);
}

void sSearcher::DisplayLines() {
  for (int k = 0; k < lineCount; k++) DisplayLine(lineScore[k], linePv[k], k + 1);
}

// A mate score counts moves: the winner's 31999 is mate 1, the loser's
// -31998 is mate -1. "multipv k" follows the depth when several lines are
// shown; without it the line is the one every front end already reads.
void sSearcher::DisplayLine(int score, int* pv, int multipv) {
  if (quiet) return;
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
  char pvStr[512];
  PvToStr(pv, pvStr);
  int elapsed = Timer.GetElapsedTime();
  Print("info depth %d%s time %d nodes %u nps %d score %s %d pv %s\n", rootDepth / ONE_PLY, lineText, elapsed,
        (unsigned)nodes, Speed((unsigned)nodes, elapsed), type, value, pvStr);
}

void sSearcher::DisplaySavedIterationTime() {
  if (quiet) return;
  Print(" info string saving %d ms \n", Timer.GetSavedIterationTime());
}

void sSearcher::DisplayRootInfo() {
  if (quiet || !Data.verbose) return;
  DisplayDepth();
  DisplaySpeed();
}

void sSearcher::DisplayDepth() {
  if (quiet) return;
  Print("info depth %d \n", rootDepth / ONE_PLY);
}

void sSearcher::DisplaySpeed() {
  if (quiet) return;
  int elapsed = Timer.GetElapsedTime();
  Print("info time %d nodes %u nps %d \n", elapsed, (unsigned)nodes, Speed((unsigned)nodes, elapsed));
}
