// Ostrel: the one shared header. Read it as a table of contents:
// constants and enumerations, records, classes, then one block of
// prototypes per module in the order of the folders under src/.
#pragma once

#include <cstdint>
#include <cstdio>

typedef uint64_t U64;

#define OSTREL_NAME "Ostrel"
// The build gives the version (the project's one version number), so that
// "id name", --version and the packages always agree.
#ifndef OSTREL_VERSION
#error "OSTREL_VERSION must come from the build"
#endif
#define OSTREL_AUTHOR "the Ostrel developers"

// ---------------------------------------------------------------------------
// Constants and enumerations
// ---------------------------------------------------------------------------

enum eColor { WHITE, BLACK, NO_CL };
enum ePiece { P, N, B, R, Q, K, NO_TP };
enum eFile { FILE_A, FILE_B, FILE_C, FILE_D, FILE_E, FILE_F, FILE_G, FILE_H };
enum eRank { RANK_1, RANK_2, RANK_3, RANK_4, RANK_5, RANK_6, RANK_7, RANK_8 };
// clang-format off
enum eSquares {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
  NO_SQ
};
// clang-format on
enum eMoveType { NORMAL, CASTLE, EP_CAP, EP_SET, N_PROM, B_PROM, R_PROM, Q_PROM };
enum eDir { HOR, VER, DIAG_AH, DIAG_HA };
enum eHashEntry { NONE, UPPER, LOWER, EXACT };
enum eMoveFlag { FLAG_NORMAL_MOVE, FLAG_HASH_MOVE, FLAG_KILLER_MOVE, FLAG_GOOD_CAPTURE, FLAG_BAD_CAPTURE };
enum eTimeData {
  W_TIME,
  B_TIME,
  W_INC,
  B_INC,
  TIME,
  INC,
  MOVES_TO_GO,
  MAX_DEPTH,
  FLAG_ROOT_FAIL_LOW,
  FLAG_NO_FIRST_MOVE,
  SIZE_OF_DATA
};

const int NO_PC = 12;  // the coloured piece code of an empty square
const int INF = 32765;
const int MATE = 32000;
const int MAX_EVAL = 29999;
const int ONE_PLY = 4;
const int MAX_PLY = 64;
const int MAX_MOVES = 256;
const int REP_LIST_SIZE = 256;
const int PAWN_TT_SIZE = 16384;      // pawn structures cached, one per slot (256 KB)
const int MAX_MULTI_PV = MAX_MOVES;  // more root lines than moves cannot be asked for
// Milliseconds kept back from every clock decision for the pipes and the
// front end, unless the "Move Overhead" option says otherwise.
const int DEFAULT_MOVE_OVERHEAD = 10;

const char START_POS[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Move encoding helpers: from | to << 6 | type << 12.
#define Fsq(x) ((x)&63)
#define Tsq(x) (((x) >> 6) & 63)
#define MoveType(x) ((x) >> 12)
#define IsProm(x) ((x)&0x4000)
#define Cl(x) ((x)&1)
#define Tp(x) ((x) >> 1)
#define Pc(c, t) (((t) << 1) | (c))
#define Opp(c) ((c) ^ 1)
#define File(x) ((x)&7)
#define Rank(x) ((x) >> 3)
#if defined(__i386__)
// On 32-bit x86 a variable 64-bit shift is half a dozen instructions; one
// load from a table of the 64 squares' boards is cheaper (a constant square
// still folds).
struct sSquareBits {
  U64 bb[64];
  constexpr sSquareBits() : bb() {
    for (int sq = 0; sq < 64; sq++) bb[sq] = (U64)1 << sq;
  }
};
inline constexpr sSquareBits squareBits{};
#define SqBb(x) (squareBits.bb[(x)])
#else
#define SqBb(x) ((U64)1 << (x))
#endif

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// The game position; the search makes and unmakes its moves on it in place.
// repetitionList[head - k] holds the key of the position k half-moves ago
// (null moves counted) for 1 <= k <= head; head >= reversibleMoves always.
struct sPosition {
  U64 bbCl[2];
  U64 bbTp[6];
  int pcCount[2][6];
  int phase;
  int pc[64];
  int kingSquare[2];
  int pieceMat[2];
  int pstMg[2];
  int pstEg[2];
  int side;
  int castleFlags;
  int epSquare;
  int reversibleMoves;
  int head;
  U64 hashKey;
  U64 pawnKey;
  U64 repetitionList[REP_LIST_SIZE];
};

struct UNDO {
  int ttp;
  int castleFlags;
  int epSquare;
  int reversibleMoves;
  U64 hashKey;
  U64 pawnKey;
};

// One castling as the game's start laid it out: king e and rooks a and h in
// standard chess, anywhere on the back rank in Chess960. King and rook
// always land on g and f (king side) or c and d (queen side).
struct sCastling {
  int right;  // its bit in castleFlags
  int kingFrom, kingTo, rookFrom, rookTo;
  U64 bbEmpty;  // must be empty, the king and this rook aside
  U64 bbSafe;   // must not be attacked before the move
};

struct ENTRY {
  U64 key;
  int16_t date;
  int16_t move;
  int16_t score;
  uint8_t flags;
  uint8_t depth;
};

struct MOVES {
  sPosition* p;
  int phase;
  int transMove;
  int killer1;
  int killer2;
  int* next;
  int* last;
  int move[MAX_MOVES];
  int value[MAX_MOVES];
  int* badp;
  int bad[MAX_MOVES];
};

struct sPawnHashEntry {
  U64 pawnKey;
  int mgPawns;
  int egPawns;
};

// What one full evaluation was made of, term by term, for the `eval` command.
// The scorers fill it only while sEvaluator::trace points at one.
struct sEvalTrace {
  int material;                      // GetMaterialScore + AdjustMaterial, White's view
  int pawnsMg[2], pawnsEg[2];        // per side; from a fresh computation
  int trapped;                       // White's view
  int pstMg[2], pstEg[2];            // per side, tempo included in the side to move's mg
  int mobilityMg[2], mobilityEg[2];  // after the percentage scaling
  int miscMg[2], miscEg[2];
  int shelterMg[2];      // shelter and open files at each king
  int attack[2];         // after the percentage scaling
  int opening;           // White's view
  int bareKing;          // White's view
  int lazy;              // 1 when the lazy exit was taken
  int pawnHashHit;       // 1 when the pawn term came from the pawn hash
  int mgTotal, egTotal;  // the blended sums, White's view
  int score;             // White's view, before the drawish scaling
  int mgFact;
  int degradation;
};

// ---------------------------------------------------------------------------
// Classes (one process-wide instance of each)
// ---------------------------------------------------------------------------

struct sData {
  int matValue[7];
  int phaseValue[7];
  int attMultiplier[7];
  int woodCount[7];
  int distance[64][64];
  int pstMg[2][6][64];
  int pstEg[2][6][64];
  int passersMg[2][64];
  int passersEg[2][64];
  int isolatedMg[2][64];
  int isolatedEg[2][64];
  int backwardMg[2][64];
  int backwardEg[2][64];
  int outpostKnight[2][64];
  int outpostBishop[2][64];
  int outpostRook[2][64];
  int mobBonusMg[6][28];
  int mobBonusEg[6][28];
  int mobSidePercentage[2];
  int attSidePercentage[2];
  int ownMobility;
  int oppMobility;
  int ownAttack;
  int oppAttack;
  int bishopPair;
  int knightPair;
  int rookPair;
  int doubledPawnMg;
  int doubledPawnEg;
  int badBishopPenalty[2][64];
  U64 bbBadBishopMasks[2][64];
  int rookOpenMg;
  int rookOpenEg;
  int rookSemiOpenMg;
  int rookSemiOpenEg;
  int rookOpenAttack;
  int rookSemiOpenAttack;
  int rookSeventhMg;
  int rookSeventhEg;
  int pawnIsolatedOnOpen;
  int pawnBackwardOnOpen;
  int shieldBase;
  int shieldSecond;
  int shieldThird;
  int shieldMissing;
  int aspiration;
  int useNull;
  int minimalNullDepth;
  int useLmr;
  int minimalLmrDepth;
  int moveIsLate;
  int lmrStep;
  int useReSearch;
  int useFutility;
  int futilityBase;
  int futilityStep;
  int futilityDepth;
  int useDeltaPruning;
  int deltaMargin;
  int goodCaptMargin;
  int lazyMargin;
  int verbose;

  void InitBadBishop();
  void InitMaterialValues();
  void InitSinglePiece(int pc, int mat, int phase, int att, int wood);
  void InitPstValues();
  void InitMobBonus();
  void InitCastleMask();
  void InitSearchData();
  void InitDistanceBonus();
  void InitEvalVars();
  void InitAsymmetric(int side);
};

struct sEvaluator {
  int attScore[2];
  int mgMobility[2], egMobility[2];
  int mgMisc[2], egMisc[2];
  int pawnScoreMg[2], pawnScoreEg[2];
  U64 bbKingZone[2], bbShieldZone[2];
  U64 bbPawnControl[2], bbPawnCanControl[2];
  U64 kingDiagChecks[2], kingStraightChecks[2], kingKnightChecks[2];
  int woodCount[2], attCount[2];
  int mgFact;
  int egFact;
  int mgScore, egScore;
  int degradation;
  sPawnHashEntry PawnTT[PAWN_TT_SIZE];
  sEvalTrace* trace;  // null except while the `eval` command explains a score

  // eval
  int Return(sPosition* p, int alpha, int beta);
  int ReturnFast(sPosition* p);
  int ReturnMaterial(sPosition* p);
  int Normalize(int val, int limit);
  void ScaleValue(int* value, int factor);
  void InitStatic();
  void InitDynamic();
  void SetScaleFactor(sPosition* p);
  int Interpolate();
  void SetKingZones(sPosition* p);
  void EvalKings(sPosition* p);
  // eval_material
  int GetMaterialScore(sPosition* p);
  int AdjustMaterial(sPosition* p);
  // eval_pawns
  void EvalPawns(sPosition* p);
  void PawnScore(sPosition* p, int side);
  void InitPawnData(sPosition* p);
  // eval_pieces
  void ScorePieces(sPosition* p);
  void ScoreN(sPosition* p, int* attCount, int* woodCount, int side);
  void ScoreB(sPosition* p, int* attCount, int* woodCount, int side);
  void ScoreR(sPosition* p, int* attCount, int* woodCount, int side);
  void ScoreQ(sPosition* p, int* attCount, int* woodCount, int side);
  void AddMobility(int pc, int side, int cnt);
  void AddMiscOne(int side, int val);
  void AddMiscTwo(int side, int mg, int eg);
  // eval_trapped
  int EvalTrappedRook(sPosition* p);
  int EvalTrappedBishop(sPosition* p);
  int EvalTrappedKnight(sPosition* p);
  // eval_degrade
  void SetScoreDegradation(sPosition* p, int score);
  int BishopsAreDifferent(sPosition* p);
  int NotOnBishColor(sPosition* p, int bishSide, int sq);
  int MaterialKnight(sPosition* p, int side);
  int MaterialBishop(sPosition* p, int side);
  int MaterialMinor(sPosition* p, int side);
  int MaterialRook(sPosition* p, int side);
  int MaterialRookMinor(sPosition* p, int side);
  int MaterialQueen(sPosition* p, int side);
  int MaterialQueenMinor(sPosition* p, int side);
  int MaterialNN(sPosition* p, int side);
  int MaterialBB(sPosition* p, int side);
  int MaterialBN(sPosition* p, int side);
};

struct sTimer {
  int data[SIZE_OF_DATA];
  int startTime;
  int iterationTime;
  int moveTime;
  // Limits of the protocol beyond the clock (0 or -1 when not given).
  int hardLimit;  // "movetime": never run past this many ms; -1 if none
  int deadline;   // never run past this many ms, from the clock and movetime; -1 if none
  int nodeLimit;  // "nodes": stop at the first poll at or after it; 0 if none
  int mateLimit;  // "mate": stop after a mate in this many moves; 0 if none
  int infinite;   // "infinite": hold the best move until "stop"
  // "Move Overhead": the latency of one move; the deadline keeps it back
  // from the clock, and the budgets what it will cost the moves to come
  // beyond the DEFAULT_MOVE_OVERHEAD they already keep back.
  int moveOverhead = DEFAULT_MOVE_OVERHEAD;

  void Clear();
  void SetData(int slot, int val);
  int GetData(int slot);
  void SetSideData(int side);
  void SetMoveTiming();
  void SetStartTime();
  void SetIterationTiming();
  int GetMS();  // platform layer
  static int ElapsedBetween(int start, int now);
  int GetElapsedTime();
  int FinishIteration();
  int TimeHasElapsed();
  int HasNoTimeLimit();
  int GetSavedIterationTime();
};

struct sTransTable {
  int tt_size;
  int tt_mask;
  int tt_date;
  ENTRY* tt;

  void Alloc(int mbsize);
  void Clear();
  void ChangeDate();
  int Retrieve(U64 key, int* move, int* score, int alpha, int beta, int depth, int ply);
  int RefineScore(U64 key, int score);
  void Store(U64 key, int move, int score, int flags, int depth, int ply);
  U64 InitHashKey(sPosition* p);
  U64 InitPawnKey(sPosition* p);
  // Starts fetching the bucket of key from memory: right after a move, so
  // that the probe of the next node finds it in the cache.
  void Prefetch(U64 key) { __builtin_prefetch(tt + (key & tt_mask)); }
};

struct sHistory {
  int history[12][64];
  int cutoff[64][64];
  int killer[64][2];

  void OnNewGame();
  void OnNewSearch();
  void OnGoodMove(sPosition* p, int move, int depth, int ply);
  void OnMoveTried(int move);
  void OnMoveReduced(int move);
  int MoveIsBad(int move);
  int GetMoveHistoryValue(int pc, int sq_from, int sq_to);
  int GetFirstKiller(int ply);
  int GetSecondKiller(int ply);
  void Reduce();
};

struct sSelector {
  MOVES m;

  void InitMoves(sPosition* p, int transMove, int ply);
  int NextMove(int refutationSq, int* flag);
  // The move NextMove looks at next among the sorted quiet moves (it may
  // still skip it), or 0 in the other stages.
  int PeekMove() const;
  void InitCaptures(sPosition* p);
  int NextCapture();
  int MvvLva(sPosition* p, int move);
  void ScoreCaptures();
  void ScoreQuiet(int refutationSq);
  int SelectBest();
  void SortMoves();
  int BadCapture(sPosition* p, int move);
};

// What one search is asked for; the caller passes it in and nothing of it
// outlives the search.
struct sSearchRequest {
  int lines;      // root lines searched (MultiPV); 1: the single line, printed as it improves
  int nodeLimit;  // stop at the first poll at or after this many nodes; 0 if none
  int quiet;      // 1: no "info" lines
};

struct sSearcher {
  int flagAbortSearch;
  // "searchmoves": when rootMoveCount > 0 the root plays only these moves.
  int rootMoves[MAX_MOVES];
  int rootMoveCount;
  int noInput;             // 1 when no input may be read (bench, fuzzing): no poll, no wait for "stop"
  int stopReceived;        // "stop" arrived during this search
  int inputEnded;          // the front end closed the input: answer, then end
  int quiet;               // the request's quiet for a search asked without one (tests, tools)
  int multiPv = 1;         // the MultiPV option: the lines a go command asks for
  sSearchRequest request;  // the running search's, as its caller passed it
  // MultiPV: line k is the best root move outside lines 1..k-1. After each
  // iteration linePv and lineScore hold the lines, best first (a single
  // line keeps its variation in the caller's pv; lineScore[0] has its score),
  // and lineDepth the depth in plies each line was last completed at.
  int lineCount;      // lines in this search: the request's, or fewer legal moves
  int excludedLines;  // while line k is searched: k - 1, whose moves leave the root
  int lineScore[MAX_MULTI_PV];
  int lineDepth[MAX_MULTI_PV];
  int linePv[MAX_MULTI_PV][MAX_PLY + 1];
  int showWdl;       // "UCI_ShowWDL": info lines carry win/draw/loss odds
  int rootMaterial;  // both sides' material at the root, for those odds

  // search
  void Think(sPosition* p, int* pv, const sSearchRequest& asked);
  // The go command's search: the MultiPV option's lines and its "nodes".
  void Think(sPosition* p, int* pv);
  void Iterate(sPosition* p, int* pv);
  int SearchRoot(sPosition* p, int val, int marksFailLow, int* pv);
  void SearchLines(sPosition* p);
  void SortLines();
  int AdjustRootDepth(sPosition* p);
  int CountLegalMoves(sPosition* p, int cap);
  int Search(sPosition* p, int ply, int alpha, int beta, int depth, int isPvNode, int wasNull, int lastMove,
             int* pv);
  int SetNullDepth(int depth);
  int SetFutilityMargin(int depth);
  int SetLmrDepth(int move, int movesTried);
  void CheckInput();
  int IsRepetition(sPosition* p);
  int DrawBy50Moves(sPosition* p);
  int RecognizeDraw(sPosition* p);
  // quiescence
  int Quiesce(sPosition* p, int ply, int qDepth, int alpha, int beta, int* pv);
  // report
  void DisplayPv(int score, int* pv);
  void DisplayLine(int score, int* pv, int multipv);               // multipv 0: the single-line format
  void DisplayLineAt(int depth, int score, int* pv, int multipv);  // depth in plies
  void DisplayLines();
  void DisplaySavedIterationTime();
  void DisplayRootInfo();
  void DisplayDepth();
  void DisplaySpeed();
};

// What one read of the input met: its end, a whole line, or the first piece
// of a line longer than the buffer.
enum eReadResult { READ_END, READ_LINE, READ_PIECE };

// The characters that separate words on a command line.
inline bool IsWordBlank(char c) { return c == ' ' || c == '\t'; }

struct sParser {
  void StartSession(sPosition* p);  // streams, initial position, default table
  void UciLoop();
  void ExecuteCommand(sPosition* p, const char* line);  // one command line; "quit" ends the process
  int ReadLine(char* str, int n);                       // READ_END, READ_LINE or READ_PIECE
  char* ParseToken(char* string, char* token);
  void PrintEngineHeader();
  void ParsePosition(sPosition* p, char* ptr);
  void ReadGoLimits(sPosition* p, char* ptr);  // the go command's words, without the search
  void ParseGo(sPosition* p, char* ptr);
  void SetOption(char* ptr);
  void PrintUciOptions();
};

// One level of play below full strength (search/strength.cpp).
struct sLevel {
  int elo;
  int nodes;          // the node budget of the look at each move
  int lines;          // how many of the best root moves compete for the choice
  int temperature;    // centipawns: a move this much worse is chosen e times less often
  int maxLoss;        // centipawns: no move worse than the best by more than this
  int careless;       // per mille of the moves looked at with carelessNodes only
  int carelessNodes;  // the budget of a hasty look
  int blind;          // per mille of the moves played without looking, any legal move alike
};

// A root move with its score for the side to move, its line (the move
// first; null for a move chosen without looking) and the depth in plies it
// was searched to.
struct sRootLine {
  int move;
  int score;
  const int* pv;
  int depth;
};

// A small generator with a 64-bit state: the same seed, the same draws.
struct sRng {
  U64 state;

  void Seed(U64 seed) { state = seed; }
  U64 Next();
  double Unit();  // in [0, 1)
};

// UCI_LimitStrength with UCI_Elo, and Skill Level: the level's choice
// instead of the best move. Where both limit, the weaker decides.
struct sStrength {
  int limit;  // UCI_LimitStrength; 0: UCI_Elo does not limit
  int elo;    // UCI_Elo
  int skill;  // Skill Level; SKILL_FULL: it does not limit
  int games;  // "ucinewgame" commands so far: each game's seed derives from it
  sRng rng;

  void OnNewGame();
  bool Limits() const;      // some option plays below full strength
  int LadderPoint() const;  // the level in play, on the table's scale
  // As Searcher.Think, with the level's choice in pv; the request's node
  // limit binds the level's budget too, its quiet silences the report.
  void Think(sPosition* p, int* pv, const sSearchRequest& asked);
};

// ---------------------------------------------------------------------------
// Singletons and process-wide tables
// ---------------------------------------------------------------------------

extern sData Data;
extern sEvaluator Eval;
extern sSearcher Searcher;
extern sTimer Timer;
extern sTransTable TransTable;
extern sHistory History;
extern sParser Parser;
extern sStrength Strength;

extern int nodes;
extern int rootDepth;
extern int pondering;

extern U64 zobPiece[12][64];
extern U64 zobCastle[16];
extern U64 zobEp[8];
extern int castleMask[64];
extern U64 zobCastleFile[4][8];
extern U64 castleKey[16];
extern int chess960;
extern sCastling castlings[2][2];

extern U64 attacks[4][64][64];
extern U64 bbLineMask[4][64];
extern const int dirs[4][2];
extern U64 bbPawnAttacks[2][64];
extern U64 bbKnightAttacks[64];
extern U64 bbKingAttacks[64];
extern U64 bbPassedMask[2][64];
extern U64 bbAdjacentMask[8];
extern U64 bbPawnSupport[2][64];
extern U64 bbRAttacksOnEmpty[64];
extern U64 bbBAttacksOnEmpty[64];
extern U64 bbRCanAttack[64][64];
extern U64 bbBCanAttack[64][64];
extern U64 bbQCanAttack[64][64];

// Lowest set square of a non-empty board. A 32-bit x86 compiler makes the
// 64-bit scan a library call: the halves are scanned instead, the low one
// first.
#if defined(__i386__)
static inline int BitScan(U64 bb) {
  uint32_t low = (uint32_t)bb;
  return low ? __builtin_ctz(low) : 32 + __builtin_ctz((uint32_t)(bb >> 32));
}
#else
static inline int BitScan(U64 bb) { return __builtin_ctzll(bb); }
#endif

// Counts without the instruction, for boards of at most 15 squares: the two
// halves' nibble counts are added together, so the total must not pass 15.
static inline int PopCnt15ByHalves(U64 bb) {
  uint32_t w = (uint32_t)(bb >> 32);
  uint32_t v = (uint32_t)bb;
  v = v - ((v >> 1) & 0x55555555u);
  w = w - ((w >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  v += (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
  return (int)((v * 0x11111111u) >> 28);
}
// Clears one bit at a time: cheapest for a handful of squares.
static inline int PopCntByClearing(U64 bb) {
  int count = 0;
  while (bb) {
    count++;
    bb &= bb - 1;
  }
  return count;
}

// Population counts: any board; the reach of one knight, bishop or rook (at
// most 15 squares); and sparse boards. With the processor's own instruction
// all three are one; without it each keeps the way that suits its boards
// (the generic builtin would be a slow library call). Every 64-bit ARM
// processor has a vector bit count that the builtin becomes; 32-bit ARM has
// none the compiler uses for 64-bit words. WebAssembly has the instruction.
#if defined(__POPCNT__) || defined(__aarch64__) || defined(__wasm__)
static inline int PopCnt(U64 bb) { return __builtin_popcountll(bb); }
static inline int PopCnt15(U64 bb) { return __builtin_popcountll(bb); }
static inline int PopCntSparse(U64 bb) { return __builtin_popcountll(bb); }
#elif defined(__i386__)
// 32-bit x86 (the 32-bit Windows build): the instruction when this processor
// has it, found once at start-up (false until then, which only costs time),
// one count a half; otherwise counts made of 32-bit words, never a 64-bit
// multiply.
extern const bool cpuHasPopCnt;
static inline int PopCntHw(U64 bb) {
  uint32_t low, high;
  __asm__("popcnt %1, %0" : "=r"(low) : "rm"((uint32_t)bb));
  __asm__("popcnt %1, %0" : "=r"(high) : "rm"((uint32_t)(bb >> 32)));
  return (int)(low + high);
}
// Each half's nibble counts (at most 4 each) are added before the bytes are,
// so no field overflows.
static inline int PopCnt(U64 bb) {
  if (cpuHasPopCnt) return PopCntHw(bb);
  uint32_t w = (uint32_t)(bb >> 32);
  uint32_t v = (uint32_t)bb;
  v = v - ((v >> 1) & 0x55555555u);
  w = w - ((w >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u) + (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
  v = (v & 0x0f0f0f0fu) + ((v >> 4) & 0x0f0f0f0fu);
  return (int)((v * 0x01010101u) >> 24);
}
static inline int PopCnt15(U64 bb) { return cpuHasPopCnt ? PopCntHw(bb) : PopCnt15ByHalves(bb); }
static inline int PopCntSparse(U64 bb) { return cpuHasPopCnt ? PopCntHw(bb) : PopCntByClearing(bb); }
#else
static inline int PopCnt(U64 bb) {
  bb = bb - ((bb >> 1) & 0x5555555555555555ULL);
  bb = (bb & 0x3333333333333333ULL) + ((bb >> 2) & 0x3333333333333333ULL);
  bb = (bb + (bb >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return (int)((bb * 0x0101010101010101ULL) >> 56);
}
#if defined(__x86_64__)
// A 64-bit processor counts the whole word as fast as the halves, and the
// compiler turns this form into the instruction where a scorer may use it
// (OSTREL_POPCNT_CLONES above).
static inline int PopCnt15(U64 bb) { return PopCnt(bb); }
#else
static inline int PopCnt15(U64 bb) { return PopCnt15ByHalves(bb); }
#endif
static inline int PopCntSparse(U64 bb) { return PopCntByClearing(bb); }
#endif

// The piece scorers are made twice in the portable x86-64 program, with and
// without the population count instruction (every x86-64 processor since
// about 2008 has it), and the loader picks the copy this processor runs: one
// file still runs everywhere. g++ recognises the counts above as the
// instruction in the first copy (clang takes no copies of a function whose
// calls are all inlined). Linux only (the loader's choice needs ELF);
// elsewhere, and where the build already counts on the instruction, the
// scorers are made once.
#if defined(__x86_64__) && !defined(__POPCNT__) && defined(__ELF__) && !defined(__clang__) && \
    defined(__has_attribute)
#if __has_attribute(target_clones) && __has_attribute(flatten)
#define OSTREL_POPCNT_CLONES __attribute__((target_clones("popcnt", "default"), flatten))
#endif
#endif
#ifndef OSTREL_POPCNT_CLONES
#define OSTREL_POPCNT_CLONES
#endif

// Squares reached along one line from sq, the first blocker included.
#if defined(__i386__)
// On 32-bit x86 a 64-bit multiply is three and a 64-bit shift a branch or
// two: the same six-bit index is made from the board's halves. A line has at
// most one square on a file (diagonals) or on a rank (files), so the halves
// fold into one word without two squares meeting; the file's ranks 4-7 sit
// between ranks 0-3, and one multiply lifts ranks 1-6 to the top bits with
// no carries.
static inline int LineIndex(int d, U64 occ, int sq) {
  uint32_t low = (uint32_t)occ, high = (uint32_t)(occ >> 32);
  switch (d) {
    case HOR:
      return (int)(((Rank(sq) < 4 ? low : high) >> (8 * (Rank(sq) & 3) + 1)) & 63);
    case VER: {
      uint32_t ranks = ((low >> File(sq)) & 0x01010101u) | (((high >> File(sq)) & 0x01010101u) << 4);
      return (int)((ranks * 0x02040810u) >> 26);
    }
    default: {
      U64 line = occ & bbLineMask[d][sq];
      return (int)((((uint32_t)line | (uint32_t)(line >> 32)) * 0x02020202u) >> 26);
    }
  }
}
static inline U64 LineReach(int d, U64 occ, int sq) { return attacks[d][sq][LineIndex(d, occ, sq)]; }
#else
static inline U64 LineReach(int d, U64 occ, int sq) {
  int index;
  switch (d) {
    case HOR:
      index = (int)((occ >> (8 * Rank(sq) + 1)) & 63);
      break;
    case VER:
      index = (int)((((occ >> File(sq)) & 0x0101010101010101ULL) * 0x0204081020408000ULL) >> 58);
      break;
    default:
      index = (int)(((occ & bbLineMask[d][sq]) * 0x0202020202020202ULL) >> 58);
      break;
  }
  return attacks[d][sq][index];
}
#endif
static inline U64 RookReach(U64 occ, int sq) { return LineReach(HOR, occ, sq) | LineReach(VER, occ, sq); }
static inline U64 BishReach(U64 occ, int sq) {
  return LineReach(DIAG_AH, occ, sq) | LineReach(DIAG_HA, occ, sq);
}
static inline U64 QueenReach(U64 occ, int sq) { return BishReach(occ, sq) | RookReach(occ, sq); }
static inline U64 Occupied(const sPosition* p) { return p->bbCl[WHITE] | p->bbCl[BLACK]; }
static inline U64 PcBb(const sPosition* p, int c, int t) { return p->bbCl[c] & p->bbTp[t]; }
// v held to the range lo..hi.
static inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// ---------------------------------------------------------------------------
// Prototypes, one block per module
// ---------------------------------------------------------------------------

// --- protocol/main.cpp -----------------------------------------------------
int RunBench(int depth);  // searches the bench positions; returns the node total

// --- protocol/parser.cpp ---------------------------------------------------
// (and the members of sParser)
// The legal move whose text is word (any legal move when word is null); 0 when
// there is none.
int FindLegalMove(sPosition* p, const char* word);

// --- protocol/timer.cpp ----------------------------------------------------
// (members of sTimer)

// --- protocol/report.cpp ---------------------------------------------------
void BuildPv(int* dst, int* src, int move);
void PvToStr(int* pv, char* pv_str);
// Per mille odds for the side to move from a score (centipawns or mate) and
// both sides' material; the three always sum to 1000.
void WinDrawLoss(int score, int material, int* win, int* draw, int* loss);
int MaterialCount(const sPosition* p);  // both sides, in pawns: 1, 3, 3, 5, 9

// --- protocol/util.cpp -----------------------------------------------------
// Writes one formatted line (or part of one) to standard output in one write.
#ifdef __MINGW32__
#define OSTREL_PRINTF_FORMAT __attribute__((format(gnu_printf, 1, 2)))
#else
#define OSTREL_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#endif
void Print(const char* format, ...) OSTREL_PRINTF_FORMAT;
void MoveToStr(int move, char* moveString);
int ReadInt(const char* s);               // optional sign and leading digits; 0 without digits
void Perft(sPosition* p, int depth);      // "perft": per-move counts and total
U64 PerftCount(sPosition* p, int depth);  // leaf count of the legal move tree
void PrintBoard(sPosition* p);            // "d"
// The line's first word is word.
bool IsCommand(const char* line, const char* word);

// --- platform (platform/linux.cpp, windows.cpp or web.cpp) ----------------
int InputAvailable();
int ReadInputChar();  // the next character of standard input, EOF at its end
void SetUnbufferedIo();
// The transposition table's block of memory, or null when there is none;
// released only through FreeTable. It starts on a cache line at least, so
// that each bucket of four 16-byte slots is one line: one fetch per probe,
// where a bucket across two lines would cost two.
const size_t CACHE_LINE = 64;
void* AllocTable(size_t bytes);
void FreeTable(void* block);

// --- board/setboard.cpp ----------------------------------------------------
void SetPosition(sPosition* p, const char* epd);
// Checks a FEN text from outside; on success sets *p and returns 1, otherwise
// leaves *p as it was, writes the reason into why and returns 0.
int SetPositionChecked(sPosition* p, const char* epd, char* why, int whySize);
void BoardToFen(sPosition* p, char* fen);  // the four fields as held

// --- board/movedo.cpp ------------------------------------------------------
// (castleMask is defined here; sData::InitCastleMask lives in board/init.cpp)
// Board bookkeeping shared by setup, make and unmake: a piece's square, its
// bitboards, counts, material, phase and piece-square sums change together.
// The keys are the caller's business (unmake restores them from UNDO).
static inline void MovePiece(sPosition* p, int cl, int tp, int fsq, int tsq) {
  U64 bbMove = SqBb(fsq) | SqBb(tsq);
  p->pc[fsq] = NO_PC;
  p->pc[tsq] = Pc(cl, tp);
  p->bbCl[cl] ^= bbMove;
  p->bbTp[tp] ^= bbMove;
  p->pstMg[cl] += Data.pstMg[cl][tp][tsq] - Data.pstMg[cl][tp][fsq];
  p->pstEg[cl] += Data.pstEg[cl][tp][tsq] - Data.pstEg[cl][tp][fsq];
}
static inline void AddPiece(sPosition* p, int cl, int tp, int sq) {
  p->pc[sq] = Pc(cl, tp);
  p->bbCl[cl] ^= SqBb(sq);
  p->bbTp[tp] ^= SqBb(sq);
  p->pcCount[cl][tp]++;
  p->pieceMat[cl] += Data.matValue[tp];
  p->phase += Data.phaseValue[tp];
  p->pstMg[cl] += Data.pstMg[cl][tp][sq];
  p->pstEg[cl] += Data.pstEg[cl][tp][sq];
}
static inline void RemovePiece(sPosition* p, int cl, int tp, int sq) {
  p->pc[sq] = NO_PC;
  p->bbCl[cl] ^= SqBb(sq);
  p->bbTp[tp] ^= SqBb(sq);
  p->pcCount[cl][tp]--;
  p->pieceMat[cl] -= Data.matValue[tp];
  p->phase -= Data.phaseValue[tp];
  p->pstMg[cl] -= Data.pstMg[cl][tp][sq];
  p->pstEg[cl] -= Data.pstEg[cl][tp][sq];
}
void DoMove(sPosition* p, int move, UNDO* u);
void UndoCastle(sPosition* p, int move);  // king and rook back home; the caller restores the rest
void DoNull(sPosition* p, UNDO* u);
// Keeps a long reversible tail of the game inside repetitionList: once head
// passes 128 only the newest 102 keys are kept (older ones can only matter
// past the fifty-move limit, which scores a draw anyway).
void TrimRepetitionList(sPosition* p);

// --- board/moveundo.cpp ----------------------------------------------------
void UndoMove(sPosition* p, int move, UNDO* u);
void UndoNull(sPosition* p, UNDO* u);

// --- board/castling.cpp ---------------------------------------------------
// The castling geometry of the game (castlings, castleMask, castleKey):
// standard chess, or one right set up from where its king and rook stand.
void SetStandardCastling();
void SetCastlingRook(int side, int kingSide, int kingFrom, int rookFrom);
void SetCastleKeys(int flags);  // castleMask and castleKey for the rights in flags
struct sCastlingState {
  sCastling castlings[2][2];
  int castleMask[64];
  U64 castleKey[16];
};
void SaveCastling(sCastlingState* s);
void RestoreCastling(const sCastlingState* s);
// The castling of side whose king lands on kingTo (g or c file).
static inline const sCastling& CastlingTo(int side, int kingTo) {
  return castlings[side][File(kingTo) == FILE_G ? 0 : 1];
}

// --- board/movedo.cpp: the keys of a move -----------------------------------
// What a move does to the keys, the rights and the en-passant square, read
// from the board before it is made. The make applies it; the search uses it
// to start fetching the next position's table bucket before making the move.
// hashKey is xored in before the side's complement.
struct sKeyChange {
  U64 hashKey;
  U64 pawnKey;
  int castleFlags;
  int epSquare;
};
static inline sKeyChange MoveKeys(const sPosition* p, int move) {
  sKeyChange k;
  int side = p->side;
  int opp = Opp(side);
  int fsq = Fsq(move);
  int tsq = Tsq(move);
  int type = MoveType(move);
  U64 key = castleKey[p->castleFlags];

  k.pawnKey = 0;
  k.epSquare = NO_SQ;  // an en-passant chance lasts one half-move only
  if (p->epSquare != NO_SQ) key ^= zobEp[File(p->epSquare)];

  // Castling captures nothing; in Chess960 its to-square may hold its own rook.
  if (type == CASTLE) {
    const sCastling& c = CastlingTo(side, tsq);
    int king = Pc(side, K), rook = Pc(side, R);
    k.castleFlags = p->castleFlags & castleMask[c.kingFrom];
    k.hashKey = key ^ castleKey[k.castleFlags] ^ zobPiece[king][c.kingFrom] ^ zobPiece[king][c.kingTo] ^
                zobPiece[rook][c.rookFrom] ^ zobPiece[rook][c.rookTo];
    return k;
  }

  k.castleFlags = p->castleFlags & castleMask[fsq] & castleMask[tsq];
  key ^= castleKey[k.castleFlags];

  int ftp = Tp(p->pc[fsq]);
  int ttp = Tp(p->pc[tsq]);  // the empty code halves to NO_TP
  if (ttp != NO_TP) {
    U64 victim = zobPiece[Pc(opp, ttp)][tsq];
    key ^= victim;
    if (ttp == P) k.pawnKey ^= victim;
  }
  U64 step = zobPiece[Pc(side, ftp)][fsq] ^ zobPiece[Pc(side, ftp)][tsq];
  key ^= step;
  if (ftp == P) k.pawnKey ^= step;

  if (type == EP_CAP) {
    U64 victim = zobPiece[Pc(opp, P)][tsq ^ 8];
    key ^= victim;
    k.pawnKey ^= victim;
  } else if (type == EP_SET) {
    // Only a square an enemy pawn can really take on counts as en passant,
    // so equal positions keep equal keys.
    int passed = tsq ^ 8;
    if (bbPawnAttacks[side][passed] & p->bbTp[P] & p->bbCl[opp]) {
      k.epSquare = passed;
      key ^= zobEp[File(passed)];
    }
  } else if (type != NORMAL) {  // a promotion: the pawn becomes the new kind
    U64 pawn = zobPiece[Pc(side, P)][tsq];
    key ^= pawn ^ zobPiece[Pc(side, type - 3)][tsq];
    k.pawnKey ^= pawn;
  }
  k.hashKey = key;
  return k;
}
// The key of the position after move, without making it.
static inline U64 KeyAfterMove(const sPosition* p, int move) {
  return ~(p->hashKey ^ MoveKeys(p, move).hashKey);
}

// Nearly the key after move, for fetching its table bucket early: the moved
// piece, its victim and the en-passant chance that ends. A castling, a
// promotion, a change of castling rights or a new en-passant chance makes
// the fetch land in another bucket: a wasted fetch, never a wrong result.
static inline U64 FetchKeyAfterMove(const sPosition* p, int move) {
  int fsq = Fsq(move), tsq = Tsq(move);
  int victim = p->pc[tsq];
  U64 key = p->hashKey ^ zobPiece[p->pc[fsq]][fsq] ^ zobPiece[p->pc[fsq]][tsq];
  if (victim != NO_PC) key ^= zobPiece[victim][tsq];
  if (p->epSquare != NO_SQ) key ^= zobEp[File(p->epSquare)];
  return ~key;
}

// --- board/init.cpp --------------------------------------------------------
void Init();
U64 Random64();
void InitZobrist();

// --- bitboard/bb_shift.cpp -------------------------------------------------
U64 ShiftNorth(U64 bb);
U64 ShiftSouth(U64 bb);
U64 ShiftWest(U64 bb);
U64 ShiftEast(U64 bb);
U64 ShiftNE(U64 bb);
U64 ShiftNW(U64 bb);
U64 ShiftSE(U64 bb);
U64 ShiftSW(U64 bb);

// --- bitboard/bb_fill.cpp --------------------------------------------------
U64 FillNorth(U64 bb);
U64 FillSouth(U64 bb);
U64 FillWest(U64 bb);
U64 FillEast(U64 bb);
U64 FillNE(U64 bb);
U64 FillNW(U64 bb);
U64 FillSE(U64 bb);
U64 FillSW(U64 bb);
U64 FillNorthExcl(U64 bb);
U64 FillSouthExcl(U64 bb);
U64 FillWestExcl(U64 bb);
U64 FillEastExcl(U64 bb);
U64 FillNEExcl(U64 bb);
U64 FillNWExcl(U64 bb);
U64 FillSEExcl(U64 bb);
U64 FillSWExcl(U64 bb);
U64 FillKing(U64 bb);
U64 GetFrontSpan(U64 bb, int side);
U64 GetRearSpan(U64 bb, int side);
U64 GetWPControl(U64 bb);
U64 GetBPControl(U64 bb);
U64 GetPawnAttacks(int side, U64 bb);

// --- bitboard/bb_occl.cpp --------------------------------------------------
U64 FillOcclNorth(U64 bbStart, U64 bbBlock);
U64 FillOcclSouth(U64 bbStart, U64 bbBlock);
U64 FillOcclWest(U64 bbStart, U64 bbBlock);
U64 FillOcclEast(U64 bbStart, U64 bbBlock);
U64 FillOcclNE(U64 bbStart, U64 bbBlock);
U64 FillOcclNW(U64 bbStart, U64 bbBlock);
U64 FillOcclSE(U64 bbStart, U64 bbBlock);
U64 FillOcclSW(U64 bbStart, U64 bbBlock);
U64 RookAttacks(U64 bbStart, U64 bbBlock);
U64 BishAttacks(U64 bbStart, U64 bbBlock);
U64 QueenAttacks(U64 bbStart, U64 bbBlock);

// --- bitboard/bitboard.cpp -------------------------------------------------
void PrintBb(U64 bbTest);

// --- bitboard/bb_init_mgen.cpp ---------------------------------------------
void InitKindergartenBitboards();
void InitPawnAttacks();
void InitKnightAttacks();
void InitKingAttacks();

// --- bitboard/bb_init_masks.cpp --------------------------------------------
void InitPassedMask();
void InitAdjacentMask();
void InitPossibleAttacks();
void InitPawnSupport();

// --- bitboard/attacks.cpp --------------------------------------------------
U64 AttacksFrom(sPosition* p, int sq);
U64 AttacksTo(sPosition* p, int sq);
int IsAttacked(sPosition* p, int sq, int side);
// The side that just moved has left its king attacked.
static inline int IllegalPosition(sPosition* p) {
  return IsAttacked(p, p->kingSquare[Opp(p->side)], p->side);
}
static inline int InCheck(sPosition* p) { return IsAttacked(p, p->kingSquare[p->side], Opp(p->side)); }

// --- bitboard/gen.cpp ------------------------------------------------------
int* GenerateCaptures(sPosition* p, int* list);
int* GenerateQuiet(sPosition* p, int* list);
// side may castle on the king side (kingSide 1) or the queen side (0) here:
// the one test of the generator and of IsLegal.
int CanCastle(sPosition* p, int side, int kingSide);

// --- bitboard/legal.cpp ----------------------------------------------------
int IsLegal(sPosition* p, int move);

// --- bitboard/swap.cpp -----------------------------------------------------
int Swap(sPosition* p, int from, int to);

// Whether the exchange on to gains at least threshold for the side to move;
// stops as soon as the answer is known.
int SwapAtLeast(sPosition* p, int from, int to, int threshold);

// --- bitboard/perft_count.cpp ----------------------------------------------
int LegalMoveCount(sPosition* p);  // legal moves of the side to move, for perft's last ply

// --- eval/data.cpp, eval/pst.cpp -------------------------------------------
extern const int relativeSq[2][64];
extern const int pstPawnMg[64], pstPawnEg[64];
extern const int pstKnightMg[64], pstKnightEg[64];
extern const int pstBishopMg[64], pstBishopEg[64];
extern const int pstRookMg[64], pstRookEg[64];
extern const int pstQueenMg[64], pstQueenEg[64];
extern const int pstKingMg[64], pstKingEg[64];
extern const int pstPasserMg[64], pstPasserEg[64];
extern const int pstIsolatedMg[64], pstIsolatedEg[64];
extern const int pstBackwardMg[64], pstBackwardEg[64];
extern const int pstKnightOutpost[64], pstBishopOutpost[64], pstRookOutpost[64];
extern const int pstBadBishop[64];
extern const int n_mob_mg[28], n_mob_eg[28];
extern const int b_mob_mg[28], b_mob_eg[28];
extern const int r_mob_mg[28], r_mob_eg[28];
extern const int q_mob_mg[28], q_mob_eg[28];

// --- eval/eval_material.cpp ------------------------------------------------
extern const int pawnMat[9];
extern const int imbalance[9][9];

// --- eval/eval.cpp ---------------------------------------------------------
extern const int attMult[8];
void PrintEval(sPosition* p);  // "eval": the full evaluation term by term

// --- search/search.cpp, quiescence.cpp, selector.cpp, hist.cpp, trans.cpp --
// (members of sSearcher, sSelector, sHistory, sTransTable)

// --- search/strength.cpp ---------------------------------------------------
// (and the members of sRng and sStrength)
// The range of UCI_Elo: the ratings anchored to an outside scale, from the
// lowest anchored row to full strength. The table goes on below it in
// measured steps (Skill Level reaches them), so its scale starts lower.
const int STRENGTH_MIN_ELO = 1400;
const int STRENGTH_MAX_ELO = 2075;
const int STRENGTH_DEFAULT_ELO = 1400;
const int LADDER_BOTTOM = -2350;  // the beginner: the table's first row, Skill Levels 0 and 1
const int SKILL_MIN = 0;
const int SKILL_FULL = 20;          // full strength, the default
int LadderPointOfSkill(int skill);  // clamped to SKILL_MIN..SKILL_FULL
sLevel LevelForElo(int elo);        // the table's row, or between two rows; clamped to the table
// The index of the line a level plays among count lines (any order), drawn
// with one value of rng whatever the rule that decides.
int ChooseLine(const sRootLine* lines, int count, const sLevel* level, sRng* rng);
// Up to wanted of the best root moves, searched together with budget nodes
// (or the caller's node limit, if smaller) on the running go command's
// clock, reported only when wanted is 1 and the caller is not quiet.
// Returns the count; the lines' variations live until the next search.
int CollectRootLines(sPosition* p, int budget, int wanted, const sSearchRequest& asked, sRootLine* lines);
