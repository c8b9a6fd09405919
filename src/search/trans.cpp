// The transposition table: one cache of search results for the whole
// process, in buckets of four slots, kept across searches and games.
// (InitHashKey and InitPawnKey, the keys from scratch, live in board/init.cpp.)
#include <cstdint>
#include <cstring>

#include "ostrel.h"

namespace {

const int SLOTS_PER_MB = 65536;  // 1 MB of 16-byte slots
const int MIN_MB = 1;
const int MAX_MB = 4096;  // the largest "Hash" announced
const int BUCKET = 4;

// The last resort when the heap refuses even 1 MB and no earlier table is
// left: a fixed 1 MB array, so the table always has slots and neither the
// probe nor the store ever needs to test for a missing one.
alignas(CACHE_LINE) ENTRY fallbackTable[SLOTS_PER_MB];

// Largest power of two not above mb (1 below 2), after holding mb to 1..4096.
int TableMegabytes(int mbsize) {
  if (mbsize < MIN_MB) mbsize = MIN_MB;
  if (mbsize > MAX_MB) mbsize = MAX_MB;
  int count = 2;
  while (count <= mbsize) count *= 2;
  return count / 2;
}

// The slot array of mb megabytes, or null when the heap cannot give it.
// The byte count is worked out in 64 bits: on a 32-bit build 4096 MB does
// not fit a size_t, and such a request must fail cleanly (and be halved),
// not wrap round to a small block.
ENTRY* TryAllocate(int mb) {
  U64 slots = (U64)mb * SLOTS_PER_MB;
  U64 bytes = slots * sizeof(ENTRY);
  if (bytes > (U64)PTRDIFF_MAX) return nullptr;
  return static_cast<ENTRY*>(AllocTable((size_t)bytes));  // Alloc clears it before use
}

void Release(ENTRY* table) {
  if (table != fallbackTable) FreeTable(table);
}

}  // namespace

// Holds the size to the option's range and takes the largest power of two
// not above it; when the memory is not there the size is halved until it
// is, so the table never goes without slots.
void sTransTable::Alloc(int mbsize) {
  int mb = TableMegabytes(mbsize);
  if (tt != nullptr && tt_size == mb * SLOTS_PER_MB) {
    Clear();  // same size: the slots we hold are as good as new ones
    return;
  }
  Release(tt);
  tt = nullptr;
  for (; mb >= MIN_MB && tt == nullptr; mb /= 2) {
    tt = TryAllocate(mb);
    if (tt != nullptr) tt_size = mb * SLOTS_PER_MB;
  }
  if (tt == nullptr) {
    tt = fallbackTable;
    tt_size = SLOTS_PER_MB;
  }
  tt_mask = tt_size - BUCKET;
  Clear();
}

void sTransTable::Clear() {
  tt_date = 0;
  if (tt != nullptr) std::memset(tt, 0, sizeof(ENTRY) * (size_t)tt_size);
}

// Once per search: entries written in earlier searches grow older and are
// replaced first.
void sTransTable::ChangeDate() { tt_date = (tt_date + 1) & 255; }

// Gives the stored move of a matching slot always, and its score only when
// deep enough; answers 1 when that score settles the node for this window.
int sTransTable::Retrieve(U64 key, int* move, int* score, int alpha, int beta, int depth, int ply) {
  ENTRY* entry = tt + (key & tt_mask);
  for (int i = 0; i < BUCKET; i++, entry++) {
    if (entry->key != key) continue;
    *move = entry->move;
    entry->date = (int16_t)tt_date;  // a position met again in this search is worth keeping
    if (entry->depth < depth) return 0;

    // Mates are stored as a distance from the storing node; give it back
    // as a distance from the root of this search.
    int s = entry->score;
    if (s < -MAX_EVAL)
      s += ply;
    else if (s > MAX_EVAL)
      s -= ply;
    *score = s;

    if ((entry->flags & UPPER) && s <= alpha) return 1;
    if (entry->flags & LOWER) return s >= beta;
    return 0;
  }
  return 0;
}

// Blends a static score with a stored bound of the same position, for the
// futility decision. Deliberately the larger of the two for an upper bound
// and the smaller for a lower one, the reverse of clamping to the bound:
// the search's pruning and node count rest on this rule, so leave it be.
// Neither depth nor date is looked at, and mate scores are taken as stored.
int sTransTable::RefineScore(U64 key, int score) {
  ENTRY* entry = tt + (key & tt_mask);
  for (int i = 0; i < BUCKET; i++, entry++) {
    if (entry->key != key) continue;
    if (entry->flags & UPPER) return score > entry->score ? score : entry->score;
    if (entry->flags & LOWER) return score < entry->score ? score : entry->score;
    return score;
  }
  return score;
}

// Writes over the slot of the same position if the bucket has one, else
// over the oldest slot: one from an earlier search before any of this one,
// then the shallowest in whole plies, the earliest of the bucket on a tie.
void sTransTable::Store(U64 key, int move, int score, int flags, int depth, int ply) {
  if (score < -MAX_EVAL)
    score -= ply;
  else if (score > MAX_EVAL)
    score += ply;

  ENTRY* entry = tt + (key & tt_mask);
  ENTRY* replace = entry;
  int oldest = -1;
  for (int i = 0; i < BUCKET; i++, entry++) {
    if (entry->key == key) {
      replace = entry;
      break;
    }
    int age = ((tt_date - entry->date) & 255) * 256 + 255 - entry->depth / ONE_PLY;
    if (age > oldest) {
      oldest = age;
      replace = entry;
    }
  }

  // A bound without a move (a null-move cutoff, a fail low) keeps the
  // move an earlier search of this position found.
  if (replace->key == key && move == 0) move = replace->move;

  replace->key = key;
  replace->date = (int16_t)tt_date;
  replace->move = (int16_t)move;
  replace->score = (int16_t)score;
  replace->flags = (uint8_t)flags;
  replace->depth = (uint8_t)depth;
}
