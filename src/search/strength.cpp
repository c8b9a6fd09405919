// Playing below full strength (UCI_LimitStrength with UCI_Elo, Skill Level).
//
// A level looks at each move with a small node budget, as a weaker player
// sees less, scores its best few moves, and draws one of them with weight
// exp((score - best) / temperature): close alternatives are chosen often, a
// move that drops a piece rarely, and none that loses more than maxLoss. Now
// and then it looks with a much smaller budget, as a player who moves too
// fast. So its mistakes are those of a short look: a tactic beyond the budget
// is missed because the search never saw it.
//
// Every draw comes from a generator seeded per game ("ucinewgame" counts the
// games), so the same commands give the same game, move for move.
#include <algorithm>
#include <cmath>

#include "ostrel.h"

namespace {

// One row per level. nodes is the budget of all its root lines together;
// careless moves get a hasty look at carelessNodes, blind ones none at all,
// any legal move alike: how a beginner misses a mate in one or leaves a
// piece to be taken. The blind share grows a little each row down as the
// hasty one fades, since switching it on at once is a gap of three steps.
// Measured with tools/calibrate-elo.mjs (the README has the table): from
// 1400 up the first column is a rating against an outside scale; below it
// it counts measured steps of about 64 % each, 150 to a step, so it is a
// place on the ladder and no rating. Between two rows the budgets grow
// geometrically and the rest linearly. The top is full strength: the clock
// alone limits it.
const int FULL_NODES = 1 << 30;
// clang-format off
constexpr sLevel levelTable[] = {
  //  elo       nodes  lines  temp  maxLoss  careless  carelessNodes  blind
  { -2350,          1,   256,  600,    5000,        0,            1,   250 },
  { -2200,          1,   175,  472,    3720,        0,            1,   218 },
  { -2050,          2,   116,  374,    2780,        0,            1,   193 },
  { -1900,          6,    77,  296,    2130,        0,            1,   171 },
  { -1750,         17,    45,  229,    1570,        0,            1,   153 },
  { -1600,         36,    32,  191,    1280,        0,            1,   132 },
  { -1450,         64,    23,  163,    1068,        0,            1,   114 },
  { -1300,         82,    19,  150,     972,        0,            1,   106 },
  { -1150,        108,    16,  137,     880,        5,            1,    94 },
  { -1000,        140,    15,  127,     808,       24,            1,    70 },
  {  -850,        172,    14,  118,     752,       39,            1,    51 },
  {  -700,        208,    12,  110,     700,       53,            1,    34 },
  {  -550,        263,    11,  101,     636,       70,            1,    12 },
  {  -400,        304,    10,   95,     598,       80,            1,     0 },
  {  -250,        405,    10,   88,     554,       77,            1,     0 },
  {  -100,        487,    10,   83,     526,       76,            2,     0 },
  {    50,        547,     9,   80,     508,       74,            2,     0 },
  {   200,        740,     9,   72,     462,       71,            3,     0 },
  {   350,        841,     8,   70,     445,       70,            3,     0 },
  {   500,       1091,     8,   65,     416,       68,            6,     0 },
  {   650,       1237,     7,   62,     402,       67,            7,     0 },
  {   800,       1600,     7,   57,     373,       65,           10,     0 },
  {   950,       1828,     6,   55,     357,       64,           15,     0 },
  {  1100,       3496,     6,   43,     292,       60,           49,     0 },
  {  1250,       4087,     5,   36,     259,       60,           62,     0 },
  {  1400,       6000,     5,   35,     250,       60,          100,     0 },
  {  1700,      20000,     4,   16,     150,       50,          500,     0 },
  {  2075, FULL_NODES,     1,    0,       0,        0,   FULL_NODES,     0 },
};
// clang-format on
constexpr int LEVEL_COUNT = sizeof(levelTable) / sizeof(levelTable[0]);

// Skill Level 0..20, each on a measured row: the beginner at 0 and at 1, the
// anchored rows at 18 and 19, full strength at 20. 1 is the beginner too
// because PyChess's lowest level sends Skill Level 1 and never 0. Above it
// one level is one row, or two where the two steps together were among the
// smallest measured.
// clang-format off
constexpr int skillLadder[SKILL_FULL + 1] = {
  -2350, -2350, -2200, -1900, -1600, -1450, -1300,
  -1000,  -700,  -550,  -400,  -100,   200,   350,
    650,   950,  1100,  1250,  1400,  1700,  2075,
};
// clang-format on

constexpr bool IsTableRow(int point) {
  for (const sLevel& row : levelTable)
    if (row.elo == point) return true;
  return false;
}

constexpr bool EverySkillOnARow() {
  for (int point : skillLadder)
    if (!IsTableRow(point)) return false;
  return true;
}

constexpr bool RisesFromLevelOne() {
  for (int s = SKILL_MIN + 2; s <= SKILL_FULL; s++)
    if (skillLadder[s] <= skillLadder[s - 1]) return false;
  return true;
}

// A mate outranks every material score, and a quicker mate a slower one by
// more than any level's cap on the loss: a level never prefers a slow mate.
const int MATE_VALUE = 100000;
const int MATE_STEP = 1000;

int Interpolate(int a, int b, int num, int den) { return a + (int)((long long)(b - a) * num / den); }

int Geometric(int a, int b, int num, int den) {
  if (a <= 0 || b <= 0) return Interpolate(a, b, num, den);
  return (int)std::lround(a * std::pow((double)b / a, (double)num / den));
}

// A score as one number to compare moves by.
int ScoreValue(int score) {
  if (score > MAX_EVAL) return MATE_VALUE - MATE_STEP * ((MATE + 1 - score) / 2);
  if (score < -MAX_EVAL) return -MATE_VALUE + MATE_STEP * ((MATE + score) / 2);
  return score;
}

U64 SeedOfGame(int game) { return 0x4f7374726c000000ULL + (U64)game; }

}  // namespace

static_assert(levelTable[0].elo == LADDER_BOTTOM, "the table starts at the beginner");
static_assert(levelTable[LEVEL_COUNT - 1].elo == STRENGTH_MAX_ELO, "the table ends at full strength");
static_assert(IsTableRow(STRENGTH_MIN_ELO), "UCI_Elo starts on a measured row");
static_assert(EverySkillOnARow(), "every Skill Level plays a measured row");
static_assert(skillLadder[SKILL_MIN] == LADDER_BOTTOM && skillLadder[SKILL_FULL] == STRENGTH_MAX_ELO,
              "Skill Level spans the whole table");
static_assert(skillLadder[SKILL_MIN + 1] == LADDER_BOTTOM,
              "a front end's lowest level, 1, plays the beginner");
static_assert(RisesFromLevelOne(), "each Skill Level from 1 up plays stronger than the one below");

sStrength Strength = {0, STRENGTH_DEFAULT_ELO, SKILL_FULL, 0, {SeedOfGame(0)}};

int LadderPointOfSkill(int skill) { return skillLadder[Clamp(skill, SKILL_MIN, SKILL_FULL)]; }

// splitmix64: every seed, even 0, gives a well-mixed stream.
U64 sRng::Next() {
  U64 z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

double sRng::Unit() { return (double)(Next() >> 11) / 9007199254740992.0; }

sLevel LevelForElo(int elo) {
  if (elo <= levelTable[0].elo) return levelTable[0];
  for (int i = 1; i < LEVEL_COUNT; i++) {
    const sLevel& lo = levelTable[i - 1];
    const sLevel& hi = levelTable[i];
    if (elo > hi.elo) continue;
    int num = elo - lo.elo, den = hi.elo - lo.elo;
    sLevel l;
    l.elo = elo;
    l.nodes = Geometric(lo.nodes, hi.nodes, num, den);
    l.lines = Interpolate(lo.lines, hi.lines, num, den);
    l.temperature = Interpolate(lo.temperature, hi.temperature, num, den);
    l.maxLoss = Interpolate(lo.maxLoss, hi.maxLoss, num, den);
    l.careless = Interpolate(lo.careless, hi.careless, num, den);
    l.carelessNodes = Geometric(lo.carelessNodes, hi.carelessNodes, num, den);
    l.blind = Interpolate(lo.blind, hi.blind, num, den);
    return l;
  }
  return levelTable[LEVEL_COUNT - 1];
}

int ChooseLine(const sRootLine* lines, int count, const sLevel* level, sRng* rng) {
  double r = rng->Unit();
  if (count <= 0) return -1;
  int bestIndex = 0;
  for (int i = 1; i < count; i++)
    if (ScoreValue(lines[i].score) > ScoreValue(lines[bestIndex].score)) bestIndex = i;
  if (level->temperature <= 0) return bestIndex;

  int best = ScoreValue(lines[bestIndex].score);
  double weight[MAX_MOVES], total = 0;
  for (int i = 0; i < count; i++) {
    int loss = best - ScoreValue(lines[i].score);
    weight[i] = loss > level->maxLoss ? 0 : std::exp(-(double)loss / level->temperature);
    total += weight[i];
  }
  double left = r * total;
  for (int i = 0; i < count; i++) {
    if (weight[i] == 0) continue;
    left -= weight[i];
    if (left < 0) return i;
  }
  return bestIndex;  // rounding left a sliver: the best move takes it
}

// The root moves that may be searched: the go command's "searchmoves" list,
// or every legal move.
static int AllowedRootMoves(sPosition* p, int* moves) {
  if (Searcher.rootMoveCount > 0) {
    for (int i = 0; i < Searcher.rootMoveCount; i++) moves[i] = Searcher.rootMoves[i];
    return Searcher.rootMoveCount;
  }
  int list[2 * MAX_MOVES];
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  int count = 0;
  for (int* m = list; m < last && count < MAX_MOVES; m++) {
    UNDO u;
    DoMove(p, *m, &u);
    if (!IllegalPosition(p)) moves[count++] = *m;
    UndoMove(p, *m, &u);
  }
  return count;
}

// Every allowed root move as a line of its own, all alike: a move chosen
// without looking.
static int BlindLines(sPosition* p, sRootLine* lines) {
  int moves[MAX_MOVES];
  int count = AllowedRootMoves(p, moves);
  for (int i = 0; i < count; i++) lines[i] = {moves[i], 0, nullptr, 0};
  return count;
}

// The lines come from one search of several root lines (MultiPV) at the
// level's budget, silent unless there is only one line; a stop or the clock may end it between two lines of
// an iteration, which leaves lines of two depths: all still count, each move once.
int CollectRootLines(sPosition* p, int budget, int wanted, const sSearchRequest& asked, sRootLine* lines) {
  static int singlePv[MAX_PLY + 1];
  sSearchRequest look;
  look.lines = Clamp(wanted, 1, MAX_MULTI_PV);
  look.nodeLimit = asked.nodeLimit > 0 && asked.nodeLimit < budget ? asked.nodeLimit : budget;
  look.quiet = asked.quiet || look.lines > 1;  // one line reports itself, as at full strength

  singlePv[0] = 0;
  Searcher.Think(p, singlePv, look);
  int count = 0;
  if (look.lines == 1) {
    if (singlePv[0]) lines[count++] = {singlePv[0], 0, singlePv, Searcher.lineDepth[0]};
    return count;
  }
  for (int k = 0; k < Searcher.lineCount; k++) {
    const int* pv = Searcher.linePv[k];
    bool seen = pv[0] == 0;
    for (int i = 0; i < count; i++) seen |= lines[i].move == pv[0];
    if (!seen) lines[count++] = {pv[0], Searcher.lineScore[k], pv, Searcher.lineDepth[k]};
  }
  return count;
}

void sStrength::OnNewGame() {
  games++;
  rng.Seed(SeedOfGame(games));
}

// UCI_Elo counts only with UCI_LimitStrength; then the weaker of the two plays.
int sStrength::LadderPoint() const {
  int point = LadderPointOfSkill(skill);
  if (limit) point = std::min(point, Clamp(elo, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO));
  return point;
}

bool sStrength::Limits() const { return limit || skill < SKILL_FULL; }

// One report for the move played, as the single-line search gives it, so
// that a front end shows the line of the move it gets.
static void ReportChoice(const sRootLine* line, const sSearchRequest& asked) {
  if (line->pv == nullptr || asked.quiet) return;
  int pv[MAX_PLY + 1];
  int i = 0;
  do pv[i] = line->pv[i];
  while (line->pv[i++] && i < MAX_PLY);
  pv[MAX_PLY] = 0;
  Searcher.DisplayLineAt(line->depth, line->score, pv, 0);
}

void sStrength::Think(sPosition* p, int* pv, const sSearchRequest& asked) {
  sLevel level = LevelForElo(LadderPoint());
  // Both draws are made on every move, so one move's rule never shifts the
  // draws of the moves after it. One value decides a blind move, then a
  // hasty one: the blind share grows from nothing as the hasty one fades.
  double hurry = rng.Unit() * 1000;
  bool blind = hurry < level.blind;
  bool careless = !blind && hurry < level.blind + level.careless;
  int budget = blind ? 0 : careless ? level.carelessNodes : level.nodes;
  sRootLine lines[MAX_MOVES];
  int count = budget <= 0 ? BlindLines(p, lines) : CollectRootLines(p, budget, level.lines, asked, lines);
  int k = ChooseLine(lines, count, &level, &rng);
  if (k < 0) return;  // no legal move: pv stays as it was
  if (level.lines > 1) ReportChoice(&lines[k], asked);
  pv[0] = lines[k].move;
  pv[1] = lines[k].pv ? lines[k].pv[1] : 0;
  pv[2] = 0;
}
