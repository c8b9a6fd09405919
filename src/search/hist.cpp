// History, cutoff counters and killers: what the search has learnt about
// quiet moves, for ordering them and for deciding which ones to reduce.
#include "ostrel.h"

namespace {

const int CUTOFF_START = 100;   // every move starts a search with this credit
const int CUTOFF_GAIN = 8;      // a cutoff earns back more than a try costs
const int CUTOFF_REDUCED = 51;  // a reduced move gets two more tries before it is bad again
const int CUTOFF_BAD = 50;
const int HISTORY_AGEING = 16;    // old searches count one sixteenth in the next
const int HISTORY_LIMIT = 32768;  // beyond it the whole table is halved
const int KILLER_PLIES = 62;      // plies whose killers are cleared and shifted

int From(int move) { return Fsq(move); }
int To(int move) { return Tsq(move); }

void SetCutoffs(int cutoff[64][64], int value) {
  for (int from = 0; from < 64; from++)
    for (int to = 0; to < 64; to++) cutoff[from][to] = value;
}

}  // namespace

// Killers of plies 62 and 63 are left alone here and in OnNewSearch.
void sHistory::OnNewGame() {
  SetCutoffs(cutoff, CUTOFF_START);
  for (int pc = 0; pc < 12; pc++)
    for (int sq = 0; sq < 64; sq++) history[pc][sq] = 0;
  for (int ply = 0; ply < KILLER_PLIES; ply++) killer[ply][0] = killer[ply][1] = 0;
}

// Between two searches the game has moved on by the engine's move and the
// reply, so the killers of ply p + 2 belong to the new ply p.
void sHistory::OnNewSearch() {
  SetCutoffs(cutoff, CUTOFF_START);
  for (int pc = 0; pc < 12; pc++)
    for (int sq = 0; sq < 64; sq++) history[pc][sq] /= HISTORY_AGEING;
  for (int ply = 0; ply < KILLER_PLIES; ply++) {
    killer[ply][0] = killer[ply + 2][0];
    killer[ply][1] = killer[ply + 2][1];
  }
}

// Credits a quiet move that refuted the opponent or raised alpha; p is the
// position before the move, depth in whole plies. Captures and promotions
// are ordered by their material, so they take no part. Castling is quiet
// even where its king lands on the rook's square (Chess960).
void sHistory::OnGoodMove(sPosition* p, int move, int depth, int ply) {
  if ((p->pc[To(move)] != NO_PC && MoveType(move) != CASTLE) || IsProm(move) || MoveType(move) == EP_CAP)
    return;
  cutoff[From(move)][To(move)] += CUTOFF_GAIN;
  history[p->pc[From(move)]][To(move)] += depth * depth;
  if (move != killer[ply][0]) {
    killer[ply][1] = killer[ply][0];
    killer[ply][0] = move;
  }
}

void sHistory::OnMoveTried(int move) { cutoff[From(move)][To(move)]--; }

void sHistory::OnMoveReduced(int move) { cutoff[From(move)][To(move)] = CUTOFF_REDUCED; }

// A move that keeps failing to cut is a candidate for reduction.
int sHistory::MoveIsBad(int move) { return cutoff[From(move)][To(move)] < CUTOFF_BAD; }

// The value as read, even when reading it halves the table: the overflow
// test lives here, where values are used, rather than where they grow.
int sHistory::GetMoveHistoryValue(int pc, int sq_from, int sq_to) {
  (void)sq_from;
  int val = history[pc][sq_to];
  if (val > HISTORY_LIMIT) Reduce();
  return val;
}

int sHistory::GetFirstKiller(int ply) { return killer[ply][0]; }

int sHistory::GetSecondKiller(int ply) { return killer[ply][1]; }

void sHistory::Reduce() {
  for (int pc = 0; pc < 12; pc++)
    for (int sq = 0; sq < 64; sq++) history[pc][sq] /= 2;
}
