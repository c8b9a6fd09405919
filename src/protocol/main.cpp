// Entry point, the process-wide singletons, and the bench.
#include <cstdlib>
#include <cstring>

#include "ostrel.h"

sData Data;
sEvaluator Eval;
sSearcher Searcher;
sTimer Timer;
sTransTable TransTable;
sHistory History;
sParser Parser;

int nodes;
int rootDepth;
int pondering;

// The bench is the search's fingerprint: a fixed list searched to a fixed
// depth from an empty hash table and fresh history, so its node total is the
// same on every run and every build. A pure speed-up leaves it unchanged.
// (It lives outside the entry point so that the tests' own programs have it.)
namespace {

const int BENCH_DEPTH = 9;
const int BENCH_HASH_MB = 16;  // whatever the Hash option says, so the count never depends on it

// clang-format off
const char* const benchPositions[] = {
  // Openings
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
  "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
  "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -",
  "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq -",
  "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ -",
  "rnbqk1nr/ppp2ppp/4p3/3p4/1b1PP3/2N5/PPP2PPP/R1BQKBNR w KQkq -",
  "rn1qkbnr/pp2pppp/2p5/3pPb2/3P4/8/PPP2PPP/RNBQKBNR w KQkq -",
  "r1bqkb1r/pppp1ppp/2n2n2/4p3/2P5/2N2NP1/PP1PPP1P/R1BQKB1R b KQkq -",
  "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
  // Middle games
  "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - -",
  "r1bq1rk1/pp3ppp/2n1pn2/2pp4/2PP4/P1PBPN2/5PPP/R1BQK2R w KQ -",
  "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - -",
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
  "2kr3r/ppp2ppp/2n1b3/2b1p3/4P3/2N1BN2/PPP2PPP/2KR1B1R w - -",
  "r1b2rk1/2q1bppp/p2ppn2/1p6/3NP3/1BN1BQ2/PPP2PPP/R4RK1 w - -",
  "3r1rk1/p4ppp/1qp1b3/2p5/4P3/1PN2Q2/P1P2PPP/R4RK1 b - -",
  "r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BP2N1P/PP1N1PP1/R1BQR1K1 w - -",
  "rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/2P1PN2/PP1N1PPP/R1BQKB1R b KQkq -",
  // Endings
  "8/8/8/4k3/8/8/4P3/4K3 w - -",
  "8/5pk1/6p1/8/R7/6P1/r4PK1/8 w - -",
  "1K1k4/1P6/8/8/8/8/r7/2R5 w - -",
  "8/8/8/3k4/8/8/2KQ4/6r1 b - -",
  "8/pp3k2/8/2P5/1P6/P7/5K2/8 w - -",
  "8/5k2/3b4/8/2P5/3B2K1/8/8 w - -",
  "8/8/8/4k3/8/8/8/KBN5 w - -",
  "8/8/2p5/1pPp4/1P1P2k1/8/4K3/8 w - -",
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  "6k1/5p2/6p1/3n3p/7P/5PP1/4B1K1/8 b - -",
  // Mates to find
  "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
  "6k1/8/8/8/8/2K5/8/RR6 w - -",
  "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
  // Draws, and positions without a legal move
  "8/8/4k3/8/8/8/8/1N1K1N2 w - -",
  "8/8/4k3/8/8/3BK3/8/8 w - -",
  "7k/5Q2/6K1/8/8/8/8/8 b - -",
  "7k/6Q1/6K1/8/8/8/8/8 b - -",
};
// clang-format on

const int BENCH_COUNT = sizeof(benchPositions) / sizeof(benchPositions[0]);

// The fingerprint is the single-line search's, to the depth alone, silent.
const sSearchRequest BENCH_REQUEST = {1, 0, 1};

// Sets the timer for a search limited only by depth, as "go depth N" does.
void SetBenchLimits(sPosition* p, int depth) {
  Timer.Clear();  // also drops the limits beyond the clock
  Timer.SetData(MAX_DEPTH, depth);
  Timer.SetSideData(p->side);
  Timer.SetMoveTiming();
  pondering = 0;
  Searcher.rootMoveCount = 0;
  Searcher.stopReceived = 0;
}

}  // namespace

// Searches every bench position to depth (the bench's own depth when 0 or
// less) and prints one line per position and the total with the speed.
// Returns the node total. Reads no input and prints no "info" lines. The
// transposition table is left empty, at the size it had.
int RunBench(int depth) {
  if (depth <= 0) depth = BENCH_DEPTH;
  int savedNoInput = Searcher.noInput;
  Searcher.noInput = 1;
  int savedSlots = TransTable.tt_size;
  TransTable.Alloc(BENCH_HASH_MB);
  int benchSlots = TransTable.tt_size;

  U64 total = 0;
  unsigned start = (unsigned)Timer.GetMS();
  for (int i = 0; i < BENCH_COUNT; i++) {
    sPosition p[1] = {};
    SetPosition(p, benchPositions[i]);
    TransTable.Clear();
    History.OnNewGame();
    SetBenchLimits(p, depth);

    int pv[MAX_PLY + 1];
    pv[0] = 0;
    Searcher.Think(p, pv, BENCH_REQUEST);
    char best[6] = "0000";
    if (pv[0] != 0) MoveToStr(pv[0], best);
    total += (unsigned)nodes;
    Print("position %d: %u nodes bestmove %s\n", i + 1, (unsigned)nodes, best);
  }
  unsigned elapsed = (unsigned)Timer.GetMS() - start;  // right across a clock wrap
  U64 nps = elapsed > 0 ? total * 1000 / elapsed : 0;
  Print("%llu nodes %llu nps\n", (unsigned long long)total, (unsigned long long)nps);

  Searcher.noInput = savedNoInput;
  int slotsPerMb = benchSlots / BENCH_HASH_MB > 0 ? benchSlots / BENCH_HASH_MB : 1;
  if (savedSlots > 0 && savedSlots != benchSlots) TransTable.Alloc(savedSlots / slotsPerMb);
  return (int)total;
}

#ifndef OSTREL_NO_ENTRY_POINT
#ifndef OSTREL_PROGRAM_NAME
#define OSTREL_PROGRAM_NAME "ostrel"
#endif

namespace {

void PrintUsage(FILE* out) {
  fprintf(out,
          "Usage: %s [bench [depth] | --help | --version]\n"
          "A UCI chess engine. Without arguments it reads UCI commands on standard input and\n"
          "answers on standard output, for a chess front end (xboard, cutechess, Scid, ...).\n"
          "  bench [depth]  search the bench positions (to depth, default %d), print the node\n"
          "                 count and exit\n"
          "  -h, --help     print this help and exit\n"
          "  --version      print the version and exit\n",
          OSTREL_PROGRAM_NAME, BENCH_DEPTH);
}

// A depth for "bench" is a whole number, as on the command loop.
bool IsWholeNumber(const char* s) {
  if (*s == '-' || *s == '+') s++;
  if (*s == 0) return false;
  for (; *s != 0; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

enum eRunMode { RUN_UCI, RUN_BENCH, RUN_HELP, RUN_VERSION, RUN_MISTAKE };

eRunMode ReadArguments(int argc, char** argv) {
  if (argc == 1) return RUN_UCI;
  const char* first = argv[1];
  if (strcmp(first, "bench") == 0)
    return argc == 2 || (argc == 3 && IsWholeNumber(argv[2])) ? RUN_BENCH : RUN_MISTAKE;
  if (argc > 2) return RUN_MISTAKE;
  if (strcmp(first, "--help") == 0 || strcmp(first, "-h") == 0) return RUN_HELP;
  if (strcmp(first, "--version") == 0) return RUN_VERSION;
  return RUN_MISTAKE;
}

}  // namespace

// Without arguments the engine speaks UCI on its standard streams;
// "ostrel bench [depth]" runs the bench and exits, as testing tools expect.
// Any other argument is a mistake: the usage goes to standard error, status 2.
int main(int argc, char** argv) {
  eRunMode mode = ReadArguments(argc, argv);
  if (mode == RUN_HELP || mode == RUN_MISTAKE) {
    PrintUsage(mode == RUN_HELP ? stdout : stderr);
    return mode == RUN_HELP ? 0 : 2;
  }
  if (mode == RUN_VERSION) {
    printf("%s %s\n", OSTREL_NAME, OSTREL_VERSION);
    return 0;
  }
  Init();
  History.OnNewGame();
  if (mode == RUN_BENCH) {
    SetUnbufferedIo();
    RunBench(argc > 2 ? ReadInt(argv[2]) : 0);
    return 0;
  }
  Parser.UciLoop();
  return 0;
}
#endif
