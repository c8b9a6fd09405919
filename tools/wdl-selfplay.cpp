// Self-play games for the win/draw/loss model of "UCI_ShowWDL": the engine
// plays itself at a fixed node budget per move from openings of a few plies
// drawn at random among the moves a shallow search of several lines finds
// nearly as good as the best (no opening gives a piece away), and every
// position after the opening is written with the search's
// score, the material on the board and, once the game is over, its result,
// all from the side to move's view:
//
//   <score cp> <material in pawns> <ply> <result: 1 win, 0 draw, -1 loss>
//
//   ostrel_wdl_selfplay GAMES NODES SEED > positions.txt
//
// Games end by mate, stalemate, threefold repetition, the fifty-move rule,
// bare material, or (scored a draw) after MAX_PLIES. tools/fit-wdl.py fits
// the model on the output of several such runs.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ostrel.h"

namespace {

const int OPENING_PLIES = 8;
const int OPENING_LINES = 5;
const int OPENING_DEPTH = 4;
const int OPENING_SLACK = 40;  // centipawns below the best an opening move may be
const int MAX_PLIES = 400;

U64 rng;

U64 NextRandom() {  // xorshift64*: the same games for the same seed
  rng ^= rng >> 12;
  rng ^= rng << 25;
  rng ^= rng >> 27;
  return rng * 2685821657736338717ULL;
}

std::vector<int> LegalMoves(sPosition* p) {
  int list[2 * MAX_MOVES];
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  std::vector<int> legal;
  for (int* m = list; m < last; m++) {
    UNDO u;
    DoMove(p, *m, &u);
    if (!IllegalPosition(p)) legal.push_back(*m);
    UndoMove(p, *m, &u);
  }
  return legal;
}

void Play(sPosition* p, int move) {
  UNDO u;
  DoMove(p, move, &u);
  if (p->reversibleMoves == 0) p->head = 0;
  TrimRepetitionList(p);
}

bool BareMaterial(const sPosition* p) {
  if (p->bbTp[P] | p->bbTp[R] | p->bbTp[Q]) return false;
  U64 minors = p->bbTp[N] | p->bbTp[B];
  return (minors & (minors - 1)) == 0;
}

bool Repeated(const sPosition* p) {
  int seen = 1;
  int reach = p->reversibleMoves < p->head ? p->reversibleMoves : p->head;
  for (int k = 2; k <= reach; k += 2)
    if (p->repetitionList[p->head - k] == p->hashKey) seen++;
  return seen >= 3;
}

// A move at random among the lines of a shallow search that are close to
// the best; 0 when there is no legal move.
int OpeningMove(sPosition* p) {
  Timer.Clear();
  Timer.SetData(MAX_DEPTH, OPENING_DEPTH);
  Timer.SetSideData(p->side);
  Timer.SetMoveTiming();
  pondering = 0;
  Searcher.rootMoveCount = 0;
  int pv[MAX_PLY + 1] = {0};
  Searcher.Think(p, pv, {OPENING_LINES, 0, 1});
  int close = 0;
  while (close < Searcher.lineCount && Searcher.lineScore[close] >= Searcher.lineScore[0] - OPENING_SLACK)
    close++;
  if (close == 0) return 0;
  return Searcher.linePv[NextRandom() % close][0];
}

// The best move after a search of nodes, and its score for the side to move.
int Search(sPosition* p, int nodeBudget, int* score) {
  Timer.Clear();
  Timer.SetSideData(p->side);
  Timer.SetMoveTiming();
  pondering = 0;
  Searcher.rootMoveCount = 0;
  int pv[MAX_PLY + 1] = {0};
  Searcher.Think(p, pv, {1, nodeBudget, 1});
  *score = Searcher.lineScore[0];
  return pv[0];
}

struct Record {
  int score, material, ply, side;
};

// Plays one game and prints its positions; returns White's result.
int PlayGame(int nodeBudget) {
  sPosition p[1] = {};
  SetPosition(p, START_POS);
  for (int i = 0; i < OPENING_PLIES; i++) {
    int move = OpeningMove(p);
    if (move == 0) return 2;  // over before it began: not a game
    Play(p, move);
  }
  TransTable.Clear();
  History.OnNewGame();

  std::vector<Record> records;
  int whiteResult = 0;
  for (int ply = 0;; ply++) {
    std::vector<int> legal = LegalMoves(p);
    if (legal.empty()) {
      whiteResult = InCheck(p) ? (p->side == WHITE ? -1 : 1) : 0;
      break;
    }
    if (Repeated(p) || p->reversibleMoves >= 100 || BareMaterial(p) || ply >= MAX_PLIES) break;
    int score;
    int move = Search(p, nodeBudget, &score);
    if (move == 0) move = legal[0];
    records.push_back({score, MaterialCount(p), ply + OPENING_PLIES, p->side});
    Play(p, move);
  }
  for (const Record& r : records) {
    if (r.score > MAX_EVAL || r.score < -MAX_EVAL) continue;  // mates need no model
    int result = r.side == WHITE ? whiteResult : -whiteResult;
    printf("%d %d %d %d\n", r.score, r.material, r.ply, result);
  }
  fflush(stdout);  // whole games only, should the run be cut short
  return whiteResult;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s GAMES NODES SEED\n", argv[0]);
    return 2;
  }
  int games = atoi(argv[1]);
  int nodeBudget = atoi(argv[2]);
  rng = strtoull(argv[3], nullptr, 10) * 0x9E3779B97F4A7C15ULL + 1;

  Init();
  TransTable.Alloc(16);
  Searcher.noInput = 1;
  int played = 0, score[3] = {0, 0, 0};
  while (played < games) {
    int r = PlayGame(nodeBudget);
    if (r == 2) continue;
    played++;
    score[r + 1]++;
    if (played % 100 == 0) fprintf(stderr, "%d games: +%d =%d -%d\n", played, score[2], score[1], score[0]);
  }
  return 0;
}
