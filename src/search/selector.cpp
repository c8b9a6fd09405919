// The move selector: hands out a node's moves best-looking first, and
// generates each group only when the one before is used up, so a node that
// is cut off early never pays for its quiet moves.
#include "ostrel.h"

namespace {

// A quiet move that takes a piece away from where the opponent's null-move
// reply would land goes first, unless the piece would simply be lost there.
const int ESCAPE_MAX_LOSS = -100;
const int ESCAPE_BONUS = 10000;

// The stages of the full order, in the order they are run.
enum eStage {
  STAGE_HASH,
  STAGE_GEN_CAPTURES,
  STAGE_CAPTURES,
  STAGE_KILLER1,
  STAGE_KILLER2,
  STAGE_GEN_QUIET,
  STAGE_QUIET,
  STAGE_BAD_CAPTURES
};

}  // namespace

void sSelector::InitMoves(sPosition* p, int transMove, int ply) {
  m.p = p;
  m.transMove = transMove;
  m.phase = STAGE_HASH;
  m.killer1 = History.GetFirstKiller(ply);
  m.killer2 = History.GetSecondKiller(ply);
}

// A killer came from another position: it is tried only while it is still
// quiet and legal here, and never twice after the hash move. A castling's
// to-square may hold its own rook (Chess960): the legality test judges it.
static int KillerFits(MOVES* m, int killer) {
  return killer && killer != m->transMove && (m->p->pc[Tsq(killer)] == NO_PC || MoveType(killer) == CASTLE) &&
         IsLegal(m->p, killer);
}

// Returns the next move of the staged order, or 0 when all are used up;
// its kind goes to *flag. Moves are pseudo-legal: the caller tests the king.
int sSelector::NextMove(int refutationSq, int* flag) {
  int move;

  switch (m.phase) {
    case STAGE_HASH:
      if (m.transMove && IsLegal(m.p, m.transMove)) {
        m.phase = STAGE_GEN_CAPTURES;
        *flag = FLAG_HASH_MOVE;
        return m.transMove;
      }
      [[fallthrough]];

    case STAGE_GEN_CAPTURES:
      m.last = GenerateCaptures(m.p, m.move);
      // The replies' table buckets start coming from memory together: near
      // the leaves most replies end (a stand pat, a table cut) too soon for
      // a fetch started after their move.
      for (const int* move = m.move; move < m.last; move++)
        TransTable.Prefetch(FetchKeyAfterMove(m.p, *move));
      ScoreCaptures();
      m.next = m.move;
      m.badp = m.bad;
      m.phase = STAGE_CAPTURES;
      [[fallthrough]];

    case STAGE_CAPTURES:
      while (m.next < m.last) {
        move = SelectBest();
        if (move == m.transMove) continue;
        if (BadCapture(m.p, move)) {
          *m.badp++ = move;  // kept for the very end
          continue;
        }
        *flag = FLAG_GOOD_CAPTURE;
        return move;
      }
      [[fallthrough]];

    case STAGE_KILLER1:
      if (KillerFits(&m, m.killer1)) {
        m.phase = STAGE_KILLER2;
        *flag = FLAG_KILLER_MOVE;
        return m.killer1;
      }
      [[fallthrough]];

    case STAGE_KILLER2:
      if (KillerFits(&m, m.killer2)) {
        m.phase = STAGE_GEN_QUIET;
        *flag = FLAG_KILLER_MOVE;
        return m.killer2;
      }
      [[fallthrough]];

    case STAGE_GEN_QUIET:
      m.last = GenerateQuiet(m.p, m.move);
      ScoreQuiet(refutationSq);
      m.next = m.move;
      m.phase = STAGE_QUIET;
      [[fallthrough]];

    case STAGE_QUIET:
      while (m.next < m.last) {
        move = SelectBest();
        // Killers are skipped whether or not they were handed out: one that
        // failed the test above would fail it again.
        if (move == m.transMove || move == m.killer1 || move == m.killer2) continue;
        *flag = FLAG_NORMAL_MOVE;
        return move;
      }
      m.next = m.bad;
      m.phase = STAGE_BAD_CAPTURES;
      [[fallthrough]];

    case STAGE_BAD_CAPTURES:
      // Set aside in decreasing victim order already: no sorting needed.
      if (m.next < m.badp) {
        *flag = FLAG_BAD_CAPTURE;
        return *m.next++;
      }
      return 0;
  }
  return 0;
}

int sSelector::PeekMove() const {
  if (m.phase != STAGE_QUIET) return 0;
  return m.next < m.last ? *m.next : 0;
}

// The captures-only form, for the quiescence search.
void sSelector::InitCaptures(sPosition* p) {
  m.p = p;
  m.last = GenerateCaptures(p, m.move);
  ScoreCaptures();
  m.next = m.move;
}

// The next capture that does not lose material, or 0.
int sSelector::NextCapture() {
  while (m.next < m.last) {
    int move = SelectBest();
    if (!BadCapture(m.p, move)) return move;
  }
  return 0;
}

// Most valuable victim, least valuable attacker. Promotions without a
// capture sort below every capture, the queen first; en passant is pawn
// takes pawn.
int sSelector::MvvLva(sPosition* p, int move) {
  int victim = p->pc[Tsq(move)];
  if (victim != NO_PC) return 6 * Tp(victim) + 5 - Tp(p->pc[Fsq(move)]);
  if (IsProm(move)) return MoveType(move) - 8;
  return 5;
}

void sSelector::ScoreCaptures() {
  for (int* move = m.move; move < m.last; move++) m.value[move - m.move] = MvvLva(m.p, *move);
}

void sSelector::ScoreQuiet(int refutationSq) {
  for (int* move = m.move; move < m.last; move++) {
    int from = Fsq(*move);
    int to = Tsq(*move);
    int value = History.GetMoveHistoryValue(m.p->pc[from], from, to);
    if (from == refutationSq && SwapAtLeast(m.p, from, to, ESCAPE_MAX_LOSS)) value = 2 * value + ESCAPE_BONUS;
    m.value[move - m.move] = value;
  }
}

// Hands out the first of the highest remaining values: the list is sorted
// by falling value at its first pick, equal values kept in generation order.
// Sorting at once costs less than searching for the best move at each pick,
// even though many nodes are cut off after a move or two.
int sSelector::SelectBest() {
  if (m.next == m.move) SortMoves();
  return *m.next++;
}

// An insertion sort by falling value: a move never passes one of equal value.
void sSelector::SortMoves() {
  int count = (int)(m.last - m.move);
  for (int i = 1; i < count; i++) {
    int value = m.value[i];
    int move = m.move[i];
    int j = i;
    for (; j > 0 && m.value[j - 1] < value; j--) {
      m.value[j] = m.value[j - 1];
      m.move[j] = m.move[j - 1];
    }
    m.value[j] = value;
    m.move[j] = move;
  }
}

// A capture loses when the victim is not clearly worth more than the
// attacker and the exchange on the square costs more than the margin.
int sSelector::BadCapture(sPosition* p, int move) {
  int from = Fsq(move);
  int to = Tsq(move);
  if (Data.matValue[Tp(p->pc[to])] >= Data.matValue[Tp(p->pc[from])] + Data.goodCaptMargin) return 0;
  if (MoveType(move) == EP_CAP) return 0;
  return !SwapAtLeast(p, from, to, -Data.goodCaptMargin);
}
