// Iterative deepening, the principal search, draw recognition and the
// input poll that runs inside the search.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ostrel.h"

// Kings on these squares can be driven into a corner even with a lone minor
// piece on the board, so such endings are not scored as dead draws.
static const U64 bbEdgeSquares = 0xFF818181818181FFULL;
// Less piece material than this on the whole board cannot mate.
static const int LONE_MINOR_MATERIAL = 400;
// A side needs more than a minor piece before a null move is safe from
// zugzwang; the static test at the last ply only more than a knight.
static const int STATIC_NULL_MATERIAL = 325;
// Null-move verification only where zugzwang is still plausible.
static const int VERIFY_MATERIAL_LIMIT = 1599;
// Static null move: beta + STATIC_NULL_PER_DEPTH * depth + STATIC_NULL_BASE.
static const int STATIC_NULL_PER_DEPTH = 20;
static const int STATIC_NULL_BASE = 150;
// Windows beyond these bounds already hold a mate score.
static const int MATE_BOUND = MAX_EVAL - 1;
static const int POLL_MASK = 4095;

void sSearcher::Think(sPosition* p, int* pv) { Think(p, pv, {multiPv, Timer.nodeLimit, quiet}); }

// Resets the per-search state and deepens until a limit says stop; the best
// line is left in pv (untouched when the root has no legal move).
void sSearcher::Think(sPosition* p, int* pv, const sSearchRequest& asked) {
  request = asked;
  History.OnNewSearch();
  TransTable.ChangeDate();
  nodes = 0;
  flagAbortSearch = 0;
  stopReceived = 0;
  rootMaterial = MaterialCount(p);
  Timer.SetStartTime();
  Iterate(p, pv);
}

// One root search per ply, one root line after the other when several are
// asked for; bestmove comes from the first line.
void sSearcher::Iterate(sPosition* p, int* pv) {
  excludedLines = 0;
  int localDepth = AdjustRootDepth(p);
  Timer.SetIterationTiming();
  Data.InitAsymmetric(p->side);
  Timer.SetData(FLAG_ROOT_FAIL_LOW, 0);
  int lines = Clamp(request.lines, 1, MAX_MULTI_PV);
  lineCount = lines > 1 ? CountLegalMoves(p, lines) : 1;
  int multi = lines > 1 && lineCount > 0;
  for (int k = 0; k < lineCount; k++) lineScore[k] = lineDepth[k] = linePv[k][0] = 0;

  int val = 0;
  for (rootDepth = ONE_PLY; rootDepth <= localDepth; rootDepth += ONE_PLY) {
    DisplayRootInfo();
    int curVal;
    if (multi) {
      SearchLines(p);
      if (flagAbortSearch) return;
      DisplayLines();
      curVal = lineScore[0];
      int i = 0;
      do pv[i] = linePv[0][i];
      while (linePv[0][i++]);
    } else {
      curVal = SearchRoot(p, val, 1, pv);
      if (flagAbortSearch) return;
      lineScore[0] = curVal;
      lineDepth[0] = rootDepth / ONE_PLY;
    }

    if (Timer.FinishIteration()) {
      DisplaySavedIterationTime();
      return;
    }
    // "nodes": no new iteration once the budget is spent.
    if (request.nodeLimit > 0 && nodes >= request.nodeLimit) return;
    // "mate": a mate for the side to move within the asked number of moves.
    if (Timer.mateLimit > 0 && curVal > MAX_EVAL && (MATE + 1 - curVal) / 2 <= Timer.mateLimit) return;
    val = curVal;
  }
}

// One root search at rootDepth with an aspiration window around val, widened
// to 3x and then to the full window when it fails. Only the line that decides
// the move (marksFailLow) may mark the root as failing. Its result means
// nothing once flagAbortSearch is set.
int sSearcher::SearchRoot(sPosition* p, int val, int marksFailLow, int* pv) {
  int aspiration = Data.aspiration;
  int curVal = Search(p, 0, val - aspiration, val + aspiration, rootDepth, 1, 0, 0, pv);
  if (flagAbortSearch) return 0;

  if (curVal >= val + aspiration || curVal <= val - aspiration) {
    // Only the first, narrow window of an iteration marks a failing root.
    if (marksFailLow && curVal <= val - aspiration) Timer.SetData(FLAG_ROOT_FAIL_LOW, 1);
    int wide = 3 * aspiration;
    curVal = Search(p, 0, val - wide, val + wide, rootDepth, 1, 0, 0, pv);
    if (flagAbortSearch) return 0;
    if (curVal >= val + wide || curVal <= val - wide)
      curVal = Search(p, 0, -INF, INF, rootDepth, 1, 0, 0, pv);
  }
  return curVal;
}

// The root lines of one iteration: line k is the best move outside lines
// 1..k-1, each searched around its own score of the last iteration. A root
// search always ends inside its window, so every completed line has written
// its own variation. The lines end sorted best first.
void sSearcher::SearchLines(sPosition* p) {
  for (int k = 0; k < lineCount && !flagAbortSearch; k++) {
    excludedLines = k;
    int score = SearchRoot(p, lineScore[k], k == 0, linePv[k]);
    if (flagAbortSearch) break;
    lineScore[k] = score;
    lineDepth[k] = rootDepth / ONE_PLY;
  }
  excludedLines = 0;
  if (!flagAbortSearch) SortLines();
}

// Best first; lines of equal score keep the order they were found in.
void sSearcher::SortLines() {
  for (int i = 1; i < lineCount; i++)
    for (int j = i; j > 0 && lineScore[j] > lineScore[j - 1]; j--) {
      std::swap(lineScore[j], lineScore[j - 1]);
      std::swap(lineDepth[j], lineDepth[j - 1]);
      std::swap(linePv[j], linePv[j - 1]);
    }
}

// The depth limit in quarter plies; a root with one legal move or none is
// searched only 4 plies deep, enough for a reply to show.
int sSearcher::AdjustRootDepth(sPosition* p) {
  int plies = Timer.GetData(MAX_DEPTH);
  // At least one ply so that a legal move always comes back; the cap only
  // keeps the product in range.
  if (plies < 1) plies = 1;
  if (plies > 1024) plies = 1024;
  if (CountLegalMoves(p, 3) < 2) return 4 * ONE_PLY;
  return plies * ONE_PLY;
}

// A "searchmoves" list restricts the root; without one every move is in.
// The moves of the lines already searched in this iteration are out.
static int IsRootMove(const sSearcher* s, int move) {
  for (int k = 0; k < s->excludedLines; k++)
    if (s->linePv[k][0] == move) return 0;
  if (s->rootMoveCount <= 0) return 1;
  for (int i = 0; i < s->rootMoveCount; i++)
    if (s->rootMoves[i] == move) return 1;
  return 0;
}

// Legal root moves (those a "searchmoves" list allows), counted up to cap.
int sSearcher::CountLegalMoves(sPosition* p, int cap) {
  sSelector Selector;
  UNDO undoData[1];
  int flag, move, count = 0;

  Selector.InitMoves(p, 0, 0);
  Selector.m.killer1 = 0;
  Selector.m.killer2 = 0;
  while ((move = Selector.NextMove(NO_SQ, &flag))) {
    if (!IsRootMove(this, move)) continue;
    DoMove(p, move, undoData);
    int illegal = IllegalPosition(p);
    UndoMove(p, move, undoData);
    if (!illegal && ++count >= cap) break;
  }
  return count;
}

// Fail-soft principal-variation search in quarter plies. pv receives the
// line when the score lies inside the window; the position is unchanged
// on return. Once flagAbortSearch is set every level returns 0 and nothing
// more is stored.
int sSearcher::Search(sPosition* p, int ply, int alpha, int beta, int depth, int isPvNode, int wasNull,
                      int lastMove, int* pv) {
  int best, score, move, newDepth, nodeEval, nullScore, nullRefutation, refutationSq;
  int movesTried, flagInCheck, flagCanPrune, flagIsReduced, flagMoveType, depthChange;
  int newPv[MAX_PLY];
  UNDO undoData[1];
  sSelector Selector;

  // 1. Is the side to move in check?
  nullRefutation = 0;
  flagInCheck = InCheck(p);

  // 2. The root's first move is still open: the clock allows extra time
  // (not for a second line: the first already holds a move to play).
  if (ply == 0 && isPvNode && excludedLines == 0) Timer.SetData(FLAG_NO_FIRST_MOVE, 1);

  // 3. Check extension
  if (flagInCheck) depth += ONE_PLY;

  // 4. Less than one ply left: quiescence search
  if (depth < ONE_PLY) return Quiesce(p, ply, 0, alpha, beta, pv);

  // 5. Count the node, poll input and clock, obey a stop
  nodes++;
  if ((nodes & POLL_MASK) == 0) CheckInput();
  if (flagAbortSearch) return 0;

  if (ply > 0) {
    // 6. Repetition and fifty-move draws (the root is searched anyway)
    if (IsRepetition(p) || DrawBy50Moves(p)) {
      pv[0] = 0;
      return 0;
    }

    // 7. Too little material to mate
    if (!flagInCheck && RecognizeDraw(p)) {
      pv[0] = 0;
      return 0;
    }

    // 8. Below the root the line starts empty; the root keeps the line of
    // the previous iteration until a move improves on it.
    pv[0] = 0;
  }

  // 9. Mate-distance pruning
  move = 0;
  if (alpha < ply - MATE) alpha = ply - MATE;
  if (beta > MATE - ply) beta = MATE - ply;
  if (alpha >= beta) return alpha;

  // Which null-move test this node will make (static or a real pass), and the
  // evaluation it asks for, worked out before the table is read while its
  // bucket (fetched by the move that led here) arrives: the same score,
  // only earlier, wasted when the entry settles the node.
  const bool mayPass = !isPvNode && Data.useNull && !wasNull && !flagInCheck && beta <= MATE_BOUND;
  const bool tryStaticNull =
      mayPass && depth <= Data.minimalNullDepth && p->pieceMat[p->side] > STATIC_NULL_MATERIAL;
  const bool tryNullMove =
      mayPass && depth > Data.minimalNullDepth && p->pieceMat[p->side] > Data.matValue[B];
  const int nullEval = tryStaticNull ? Eval.ReturnFast(p) : tryNullMove ? Eval.Return(p, alpha, beta) : 0;

  // 10. Transposition table probe (also fetches the hash move). The root's
  // entry belongs to its first line: a later line, without those moves, must
  // neither take nor leave one.
  if ((ply > 0 || excludedLines == 0) &&
      TransTable.Retrieve(p->hashKey, &move, &score, alpha, beta, depth, ply))
    return score;

  // 11. Internal iterative deepening: find a move to try first
  if (isPvNode && depth >= 4 * ONE_PLY && move == 0 && !flagInCheck) {
    // At the root the shallow search does not clear its line itself; if no
    // move reaches the window there, it must find an empty one.
    newPv[0] = 0;
    Search(p, ply, alpha, beta, depth - 2 * ONE_PLY, 1, 0, lastMove, newPv);
    if (ply == 0 && excludedLines)
      move = newPv[0];
    else
      TransTable.Retrieve(p->hashKey, &move, &score, alpha, beta, depth, ply);
  }

  // 12. Too deep for another level
  if (ply > MAX_PLY - 2) return Eval.Return(p, alpha, beta);

  // 13. No refutation of a null move known yet
  refutationSq = NO_SQ;

  if (tryStaticNull) {
    // 14. Static null move: far above beta at the last ply, stop here.
    // It returns the threshold, not the evaluation, and stores nothing.
    int threshold = beta + STATIC_NULL_PER_DEPTH * depth + STATIC_NULL_BASE;
    if (nullEval >= threshold) return threshold;
  } else if (tryNullMove && nullEval >= beta) {
    // 15. Null move: if passing still keeps beta, a real move will too
    DoNull(p, undoData);
    TransTable.Prefetch(p->hashKey);
    newDepth = SetNullDepth(depth);
    nullScore = -Search(p, ply + 1, -beta, -beta + 1, newDepth, 0, 1, 0, newPv);

    // The opponent's best reply to the pass shows what is threatened. The
    // probe takes this node's window, depth and ply; only its move is used.
    TransTable.Retrieve(p->hashKey, &nullRefutation, &score, alpha, beta, depth, ply);
    if (nullRefutation) refutationSq = Tsq(nullRefutation);

    UndoNull(p, undoData);
    if (flagAbortSearch) return 0;

    if (nullScore >= beta) {
      if (newDepth > 4 * ONE_PLY && p->pieceMat[p->side] <= VERIFY_MATERIAL_LIMIT) {
        // Deep and with little material, zugzwang is possible: verify. The
        // same side moves, so the score is not negated, and the ply stays
        // the one the null-move search used.
        int v = Search(p, ply + 1, alpha, beta, newDepth - 2 * ONE_PLY, 0, 0, lastMove, newPv);
        // An interrupted verification proves nothing and must not be stored.
        if (flagAbortSearch) return 0;
        if (v >= beta) {
          TransTable.Store(p->hashKey, 0, v, LOWER, depth, ply);
          return Eval.Normalize(v, MAX_EVAL);
        }
      } else {
        TransTable.Store(p->hashKey, 0, nullScore, LOWER, depth, ply);
        return Eval.Normalize(nullScore, MAX_EVAL);
      }
    }
  }

  // 16. Futility: a node hopelessly below beta searches no quiet moves
  flagCanPrune = 0;
  if (Data.useFutility && depth < ONE_PLY * Data.futilityDepth && beta <= MATE_BOUND && !isPvNode &&
      alpha >= -MATE_BOUND && !flagInCheck) {
    nodeEval = TransTable.RefineScore(p->hashKey, Eval.ReturnFast(p));
    if (nodeEval + SetFutilityMargin(depth) < beta) flagCanPrune = 1;
  }

  // 17. Move loop
  Selector.InitMoves(p, move, ply);
  best = -INF;
  movesTried = 0;

  while ((move = Selector.NextMove(refutationSq, &flagMoveType))) {
    // "searchmoves" restricts the root.
    if (ply == 0 && !IsRootMove(this, move)) continue;

    // 17.1 Make the move; drop it if it leaves the king attacked. The next
    // quiet move's bucket is fetched meanwhile (the captures' ones come at
    // their generation): near the leaves a reply is over before a fetch
    // started after the move would arrive.
    int ahead = Selector.PeekMove();
    if (ahead) TransTable.Prefetch(FetchKeyAfterMove(p, ahead));
    DoMove(p, move, undoData);
    TransTable.Prefetch(p->hashKey);
    if (IllegalPosition(p)) {
      UndoMove(p, move, undoData);
      continue;
    }

    // 17.2
    movesTried++;
    History.OnMoveTried(move);

    // 17.3 Futility pruning of quiet moves (checking moves included)
    if (flagCanPrune && movesTried > 1 && flagMoveType == FLAG_NORMAL_MOVE) {
      UndoMove(p, move, undoData);
      continue;
    }

    // 17.4 Late-move reduction, or late-move pruning near the leaves
    flagIsReduced = 0;
    depthChange = 0;
    if (!isPvNode && Data.useLmr) {
      if (depth > Data.minimalLmrDepth) {
        if (movesTried > Data.moveIsLate && !flagInCheck && !InCheck(p) && History.MoveIsBad(move) &&
            flagMoveType == FLAG_NORMAL_MOVE) {
          depthChange = -SetLmrDepth(move, movesTried);
          History.OnMoveReduced(move);
          flagIsReduced = 1;
        }
      } else if (movesTried > 20 && !flagInCheck && !InCheck(p)) {
        // Any kind of move, captures and killers too: this late, near the
        // leaves, only a check, given or escaped, still gets a look.
        UndoMove(p, move, undoData);
        continue;
      }
    }

    // 17.5
    newDepth = depth - ONE_PLY + depthChange;

    for (;;) {
      // 17.6 The first move with the full window, later ones with a null
      // window first and again with the full one if they land inside it
      if (best == -INF) {
        score = -Search(p, ply + 1, -beta, -alpha, newDepth, isPvNode, 0, move, newPv);
      } else {
        score = -Search(p, ply + 1, -alpha - 1, -alpha, newDepth, 0, 0, move, newPv);
        if (!flagAbortSearch && score > alpha && score < beta)
          score = -Search(p, ply + 1, -beta, -alpha, newDepth, 1, 0, move, newPv);
      }

      // 17.7 A reduced move that beats alpha is searched again at full depth
      if (flagIsReduced && Data.useReSearch && score > alpha) {
        newDepth -= depthChange;
        flagIsReduced = 0;
        continue;
      }
      break;
    }

    // 17.8
    UndoMove(p, move, undoData);
    if (ply == 0 && isPvNode) Timer.SetData(FLAG_NO_FIRST_MOVE, 0);

    // 17.9 Stopped: the interrupted move's score means nothing
    if (flagAbortSearch) return 0;

    // 17.10 Beta cutoff
    if (score >= beta) {
      if (ply == 0 && excludedLines) return score;
      History.OnGoodMove(p, move, depth / ONE_PLY, ply);
      TransTable.Store(p->hashKey, move, score, LOWER, depth, ply);
      return score;
    }

    // 17.11 New best move; inside the window it makes the line
    if (score > best) {
      if (score > alpha) {
        if (isPvNode) {
          BuildPv(pv, newPv, move);
          if (ply == 0) DisplayPv(score, pv);
        }
        alpha = score;
      }
      best = score;
    }
  }

  // 18. No legal move: checkmate or stalemate
  if (best == -INF) return flagInCheck ? ply - MATE : 0;
  if (ply == 0 && excludedLines) return best;

  // At the root pv[0] may still be the line of the previous iteration, so a
  // root that failed low is stored as exact with that move, on purpose.
  if (pv[0]) {
    History.OnGoodMove(p, pv[0], depth / ONE_PLY, ply);
    TransTable.Store(p->hashKey, pv[0], best, EXACT, depth, ply);
  } else {
    TransTable.Store(p->hashKey, 0, best, UPPER, depth, ply);
  }
  return best;
}

// Three plies less, and at great depth never more than four plies plus the
// fraction of a ply beyond.
int sSearcher::SetNullDepth(int depth) {
  int newDepth = depth - 3 * ONE_PLY;
  if (newDepth > 4 * ONE_PLY) newDepth = depth - 3 * ONE_PLY - ONE_PLY * ((depth - 7 * ONE_PLY) / ONE_PLY);
  return newDepth;
}

int sSearcher::SetFutilityMargin(int depth) { return Data.futilityBase + Data.futilityStep * depth; }

// The later the move, the deeper the cut: 5 quarter plies, one more per step.
int sSearcher::SetLmrDepth(int move, int movesTried) {
  (void)move;
  int reduction = 5;
  for (int k = 1; k <= 4; k++)
    if (movesTried > Data.moveIsLate + k * Data.lmrStep) reduction++;
  return reduction;
}

// The poll, every 4096 nodes after the first iteration: one waiting line is
// read and acted on, then the node and time budgets are checked.
void sSearcher::CheckInput() {
  if (nodes & POLL_MASK) return;
  if (rootDepth == ONE_PLY) return;  // the first iteration always completes

  if (!noInput && !inputEnded && InputAvailable()) {
    char command[80];
    if (Parser.ReadLine(command, 80) == READ_END) {
      // The front end has gone: stop as on "stop", so that the best move
      // found so far is still given before the engine ends.
      inputEnded = 1;
      flagAbortSearch = 1;
      stopReceived = 1;
    } else if (IsCommand(command, "stop")) {
      flagAbortSearch = 1;
      stopReceived = 1;
    } else if (IsCommand(command, "ponderhit")) {
      pondering = 0;
    } else if (IsCommand(command, "isready")) {
      Print("readyok\n");  // front ends give up on an engine that stays silent
    } else if (IsCommand(command, "quit")) {
      exit(0);
    }
  }

  if (request.nodeLimit > 0 && nodes >= request.nodeLimit) flagAbortSearch = 1;
  if (pondering == 0 && !Timer.HasNoTimeLimit() && Timer.TimeHasElapsed()) flagAbortSearch = 1;
}

// A position seen before since the last irreversible move, with the same
// side to move: the second occurrence is already treated as a draw.
int sSearcher::IsRepetition(sPosition* p) {
  if (p->reversibleMoves <= 3) return 0;
  // Never look past the start of the kept history.
  int reach = p->reversibleMoves < p->head ? p->reversibleMoves : p->head;
  for (int k = 4; k <= reach; k += 2)
    if (p->repetitionList[p->head - k] == p->hashKey) return 1;
  return 0;
}

int sSearcher::DrawBy50Moves(sPosition* p) { return p->reversibleMoves > 100; }

// Pawnless endings that cannot be won: at most one minor piece on the
// board, or one minor against one minor with both kings away from the edge.
// The side to move must not attack the other king (never so after a legal
// move; it guards positions set up from outside).
int sSearcher::RecognizeDraw(sPosition* p) {
  if (p->pcCount[WHITE][P] || p->pcCount[BLACK][P]) return 0;

  if (p->pieceMat[WHITE] + p->pieceMat[BLACK] < LONE_MINOR_MATERIAL && !IllegalPosition(p)) return 1;
  if (p->pieceMat[WHITE] >= LONE_MINOR_MATERIAL || p->pieceMat[BLACK] >= LONE_MINOR_MATERIAL) return 0;
  if (p->bbTp[K] & bbEdgeSquares) return 0;
  return !IllegalPosition(p);
}
