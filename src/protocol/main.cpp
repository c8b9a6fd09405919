// Entry point and the process-wide singletons.
#include "ostrel.h"

sData Data;
sEvaluator Eval;
sSearcher Searcher;
sTimer Timer;
sTransTable TransTable;
sHistory History;
sParser Parser;
sGenCache GenCache;

int nodes;
int rootDepth;
int pondering;
char ponder_str[6];

#ifndef OSTREL_NO_ENTRY_POINT
int main() {
  Init();
  History.OnNewGame();
  Parser.UciLoop();
  return 0;
}
#endif
