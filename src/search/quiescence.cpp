// Capture search below the last ply, so that no exchange is left half done.
#include "ostrel.h"

// Fail-soft capture-only search: the side to move may stand pat on the
// static evaluation; losing captures are never tried and captures that
// cannot reach alpha even with a margin are skipped. qDepth only counts the
// capture plies. pv receives the line when the score lies inside the window.
// There is no check test: a side in check stands pat like any other (the
// full search never hands over a node in check, it extends it first).
int sSearcher::Quiesce(sPosition* p, int ply, int qDepth, int alpha, int beta, int* pv) {
  int best, score, move;
  int newPv[MAX_PLY];
  sSelector Selector;
  UNDO undoData[1];

  // 1. Count the node and poll input and clock
  nodes++;
  CheckInput();

  // The stand-pat score is worked out before the table is read: its bucket,
  // fetched by the move that led here, arrives meanwhile. The window is the
  // one step 6 uses, so the score is the same.
  int standPat = Eval.Return(p, alpha, beta);

  // 2. Any stored entry of this position will do
  if (TransTable.Retrieve(p->hashKey, &move, &score, alpha, beta, 1, ply)) {
    pv[0] = 0;
    return score;
  }

  // 3. Stopped, or a repetition (only possible right below the full search)
  if (flagAbortSearch) return 0;
  if (IsRepetition(p)) {
    pv[0] = 0;
    return 0;
  }

  // 4.
  pv[0] = 0;

  // 5. Too deep for another level
  if (ply > MAX_PLY - 2) return standPat;

  // 6. Stand pat
  best = standPat;
  if (best >= beta) return best;

  // 7.
  if (best > alpha) alpha = best;

  // 8. Captures and promotions that do not lose material
  Selector.InitCaptures(p);
  // The replies' table buckets start coming from memory together, as most
  // of them stand pat too soon for a fetch started after their move.
  for (const int* m = Selector.m.move; m < Selector.m.last; m++)
    TransTable.Prefetch(FetchKeyAfterMove(p, *m));
  while ((move = Selector.NextCapture())) {
    // 8.1 Delta pruning: even winning the victim and a margin stays below
    // alpha. It uses the rising best, so once best reaches alpha it is off.
    int tsq = Tsq(move);
    int victimValue = Data.matValue[Tp(p->pc[tsq])];
    if (Data.useDeltaPruning && best + victimValue + Data.deltaMargin < alpha) continue;

    // 8.2
    DoMove(p, move, undoData);
    if (IllegalPosition(p)) {
      UndoMove(p, move, undoData);
      continue;
    }

    // 8.3
    score = -Quiesce(p, ply + 1, qDepth + 1, -beta, -alpha, newPv);

    // 8.4
    UndoMove(p, move, undoData);
    if (flagAbortSearch) return 0;

    // 8.5 Beta cutoff
    if (score >= beta) {
      TransTable.Store(p->hashKey, move, score, LOWER, 1, ply);
      return score;
    }

    // 8.6
    if (score > best) {
      best = score;
      if (score > alpha) {
        BuildPv(pv, newPv, move);
        alpha = score;
      }
    }
  }

  // 9. Exact when a capture raised alpha, otherwise an upper bound
  TransTable.Store(p->hashKey, pv[0], best, pv[0] ? EXACT : UPPER, 1, ply);
  return best;
}
