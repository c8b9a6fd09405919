// The evaluation driver: the three evaluation forms, the lazy exit, the
// unblended terms, the trace behind the "eval" command and its output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "ostrel.h"

namespace {

int Full(const char* fen) {
  sPosition p = AtRoot(fen);
  return Eval.Return(&p, -INF, INF);
}

// Return with the trace switched on.
int Traced(sPosition* p, sEvalTrace* t, int alpha = -INF, int beta = INF) {
  memset(t, 0, sizeof(*t));
  Eval.trace = t;
  int score = Eval.Return(p, alpha, beta);
  Eval.trace = nullptr;
  return score;
}

const char kKiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
const char kKiwipeteBlack[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -";

TEST(EvalDriver, InitialPositionIsTheTempo) {
  EXPECT_EQ(Full(START_POS), 5);
  EXPECT_EQ(Full("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"), 5);
}

TEST(EvalDriver, DeadDrawsScoreZero) {
  const char* fens[] = {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 b - -",
                        "4k3/8/8/8/8/8/8/4KN2 w - -", "4k3/8/8/8/8/8/8/4KN2 b - -",
                        "1n2k3/8/8/8/8/8/8/4K3 w - -"};
  for (const char* fen : fens) EXPECT_EQ(Full(fen), 0) << fen;
}

TEST(EvalDriver, FastFormNeverReturnsZero) {
  // King against king sums to 0; the fast form turns the scaled 0 into 1.
  sPosition w = AtRoot("4k3/8/8/8/8/8/8/4K3 w - -");
  sPosition b = AtRoot("4k3/8/8/8/8/8/8/4K3 b - -");
  EXPECT_EQ(Eval.ReturnFast(&w), 1);
  EXPECT_EQ(Eval.ReturnFast(&b), -1);
  // Knight against king scales to a dead draw, and still gives 1.
  sPosition n = AtRoot("4k3/8/8/8/8/8/8/4KN2 w - -");
  EXPECT_EQ(Eval.ReturnFast(&n), 1);
}

TEST(EvalDriver, MaterialOnlyForm) {
  sPosition start = AtRoot(START_POS);
  EXPECT_EQ(Eval.ReturnMaterial(&start), 0);
  // A queen up, both sides without pawns, seen by Black.
  sPosition q = AtRoot("4k3/8/8/8/8/8/8/3QK3 b - -");
  EXPECT_EQ(Eval.ReturnMaterial(&q), -975);
}

TEST(EvalDriver, Normalize) {
  EXPECT_EQ(Eval.Normalize(40000, MAX_EVAL), MAX_EVAL);
  EXPECT_EQ(Eval.Normalize(-40000, MAX_EVAL), -MAX_EVAL);
  EXPECT_EQ(Eval.Normalize(-123, MAX_EVAL), -123);
}

TEST(EvalDriver, BlendTruncatesEachHalf) {
  Eval.mgScore = 7;
  Eval.egScore = 7;
  Eval.mgFact = 12;
  Eval.egFact = 12;
  EXPECT_EQ(Eval.Interpolate(), 6);  // 3 + 3, not 84 / 12 = 7
  Eval.mgScore = -7;
  Eval.egScore = -7;
  EXPECT_EQ(Eval.Interpolate(), -6);  // toward zero on both halves
  int value = -199;
  Eval.ScaleValue(&value, 50);
  EXPECT_EQ(value, -99);
}

TEST(EvalDriver, PhaseIsCappedAfterPromotions) {
  sPosition p = AtRoot("qqqqk3/8/8/8/8/8/8/QQQK4 w - -");  // phase 28
  ASSERT_GT(p.phase, 24);
  sEvalTrace t;
  Traced(&p, &t);
  EXPECT_EQ(t.mgFact, 24);
  EXPECT_EQ(Eval.egFact, 0);
}

// Around the window by exactly the margin: the provisional score of this
// position (no trapped piece, no scaling) is what the fast form returns.
TEST(EvalDriver, LazyExitAtTheMargin) {
  struct Window {
    int alphaOffset, betaOffset;
    int lazy;
  };
  const Window windows[] = {{180, 181, 1},   {179, 181, 0},   {-181, -180, 1},
                            {-182, -179, 0}, {1000, 1001, 1}, {-30, 30, 0}};
  for (const char* fen : {kKiwipete, kKiwipeteBlack}) {
    sPosition p = AtRoot(fen);
    sEvalTrace t;
    int full = Traced(&p, &t);
    ASSERT_EQ(t.trapped, 0);
    ASSERT_EQ(t.degradation, 64);
    int fast = Eval.ReturnFast(&p);
    ASSERT_NE(full, fast) << "the piece terms must matter here";
    for (const Window& w : windows) {
      int score = Traced(&p, &t, fast + w.alphaOffset, fast + w.betaOffset);
      EXPECT_EQ(t.lazy, w.lazy) << fen << " window " << w.alphaOffset << ", " << w.betaOffset;
      EXPECT_EQ(score, w.lazy ? fast : full) << fen << " window " << w.alphaOffset;
    }
  }
}

TEST(EvalDriver, WorkedLazyExample) {
  // A window of 999..1000 around a score of about 100: the piece terms are
  // skipped, and the result is the provisional score, scaled as usual.
  sPosition p = AtRoot("4k3/pppp4/8/8/8/8/PPPPP3/4K3 w - -");
  sEvalTrace t;
  int score = Traced(&p, &t, 999, 1000);
  EXPECT_EQ(t.lazy, 1);
  EXPECT_EQ(score, Eval.ReturnFast(&p));
}

// A knight and then the queen attack the zone around g8: 220 units from
// two attackers (see the piece tests), 55 % of them, then the percentage of
// the attacking side. Scored in any other order the queen would not join.
TEST(EvalDriver, KingAttackInTheDriversOrderAndScaled) {
  struct Case {
    const char* fen;
    int ownAttack, oppAttack;
    int attack;
  };
  const Case cases[] = {
      {"6k1/8/8/5N2/6Q1/8/8/4K3 w - -", 100, 100, 121},
      {"6k1/8/8/5N2/6Q1/8/8/4K3 w - -", 50, 100, 60},  // White is "own"
      // With Black to move the exchange on g7 is judged as if the queen
      // were Black's, so the knight "answers" and the contact is lost:
      // 190 units, 104 after 55 %, and White is "opp".
      {"6k1/8/8/5N2/6Q1/8/8/4K3 b - -", 50, 200, 208},
  };
  int saved[2] = {Data.ownAttack, Data.oppAttack};
  for (const Case& c : cases) {
    Data.ownAttack = c.ownAttack;
    Data.oppAttack = c.oppAttack;
    sPosition p = AtRoot(c.fen);
    sEvalTrace t;
    Traced(&p, &t);
    EXPECT_EQ(t.attack[WHITE], c.attack) << c.fen << " " << c.ownAttack << "/" << c.oppAttack;
    EXPECT_EQ(t.attack[BLACK], 0) << c.fen;
  }
  Data.ownAttack = saved[0];
  Data.oppAttack = saved[1];
  Data.InitAsymmetric(WHITE);
}

// The mobility percentages scale both halves of the mobility, the end game's
// as well as the middle game's: at 200 % for the side to move ("own") and
// 0 % for the other its terms double and the other side's vanish.
TEST(EvalDriver, MobilityScaledInBothHalves) {
  int saved[2] = {Data.ownMobility, Data.oppMobility};
  for (const char* fen : {kKiwipete, kKiwipeteBlack}) {
    sPosition p = AtRoot(fen);
    sEvalTrace plain, scaled;
    Traced(&p, &plain);
    Data.ownMobility = 200;
    Data.oppMobility = 0;
    Data.InitAsymmetric(p.side);
    Traced(&p, &scaled);
    int own = p.side, opp = p.side ^ 1;
    EXPECT_NE(plain.mobilityEg[own], 0) << fen;
    EXPECT_EQ(scaled.mobilityMg[own], 2 * plain.mobilityMg[own]) << fen;
    EXPECT_EQ(scaled.mobilityEg[own], 2 * plain.mobilityEg[own]) << fen;
    EXPECT_EQ(scaled.mobilityMg[opp], 0) << fen;
    EXPECT_EQ(scaled.mobilityEg[opp], 0) << fen;
    Data.ownMobility = saved[0];
    Data.oppMobility = saved[1];
  }
  Data.InitAsymmetric(WHITE);
}

struct UnblendedCase {
  const char* what;
  const char* fen;
  int opening;
  int bareKing;
};

const UnblendedCase unblendedCases[] = {
    {"knight in front of the c-pawn", "rnbqkbnr/pppppppp/8/8/3P4/2N5/PPP1PPPP/R1BQKBNR b KQkq -", -15, 0},
    {"the e-pawn has come to e4", "rnbqkbnr/pppppppp/8/8/3PP3/2N5/PPP2PPP/R1BQKBNR b KQkq -", 0, 0},
    {"the c-pawn has moved", "rnbqkbnr/pppppppp/8/8/3P4/2N5/PP2PPPP/R1BQKBNR b KQkq -", 0, 0},
    {"Black's knight on c6", "r1bqkbnr/ppp1pppp/2n5/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 15, 0},
    {"both knights", "r1bqkbnr/ppp1pppp/2n5/3p4/3P4/2N5/PPP1PPPP/R1BQKBNR w KQkq -", 0, 0},
    {"White's bare king", "4k3/8/8/8/8/8/r7/4K3 w - -", 0, -50},
    {"Black's bare king", "4k3/8/8/8/8/8/P7/4K3 b - -", 0, 50},
    {"a pawn is no bare king", "4k3/p7/8/8/8/8/8/4KR2 w - -", 0, 0},
    {"both bare", "4k3/8/8/8/8/8/8/4K3 w - -", 0, 0},
};

TEST(EvalDriver, OpeningPatternAndBareKing) {
  for (const UnblendedCase& c : unblendedCases) {
    sPosition p = AtRoot(c.fen);
    sEvalTrace t;
    Traced(&p, &t);
    EXPECT_EQ(t.opening, c.opening) << c.what;
    EXPECT_EQ(t.bareKing, c.bareKing) << c.what;
  }
}

// The breakdown adds up: every term the trace shows is what the score is
// made of, with nothing left out and nothing counted twice.
void ExpectTraceAddsUp(const char* fen) {
  sPosition p = AtRoot(fen);
  sEvalTrace t;
  int result = Traced(&p, &t);
  ASSERT_EQ(t.lazy, 0);
  int mg = 0, eg = 0;
  for (int c = WHITE; c <= BLACK; c++) {
    int sign = c == WHITE ? 1 : -1;
    mg += sign * (t.pawnsMg[c] + t.pstMg[c] + t.mobilityMg[c] + t.miscMg[c] + t.shelterMg[c]);
    eg += sign * (t.pawnsEg[c] + t.pstEg[c] + t.mobilityEg[c] + t.miscEg[c]);
  }
  EXPECT_EQ(mg, t.mgTotal) << fen;
  EXPECT_EQ(eg, t.egTotal) << fen;
  int blended = mg * t.mgFact / 24 + eg * (24 - t.mgFact) / 24;
  int score = t.material + t.trapped + t.attack[WHITE] - t.attack[BLACK] + t.opening + t.bareKing + blended;
  if (score == 0) score = 1;
  EXPECT_EQ(score, t.score) << fen;
  int scaled = t.score * t.degradation / 64;
  EXPECT_EQ(p.side == WHITE ? scaled : -scaled, result) << fen;
}

TEST(EvalTrace, AddsUpOverTheSuite) {
  std::vector<std::string> fens = SuiteFens();
  ASSERT_FALSE(fens.empty()) << "tests/data/perft_suite.epd is missing";
  for (const std::string& fen : fens) ExpectTraceAddsUp(fen.c_str());
}

TEST(EvalTrace, ChangesNothing) {
  // The same score with and without the trace, and the trace is off again.
  for (const std::string& fen : SuiteFens()) {
    sPosition p = AtRoot(fen);
    int plain = Eval.Return(&p, -INF, INF);
    sEvalTrace t;
    EXPECT_EQ(Traced(&p, &t), plain) << fen;
    EXPECT_EQ(Eval.trace, nullptr);
  }
}

std::string CaptureEval(sPosition* p) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  PrintEval(p);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST(EvalCommand, PrintsTheTableAndTheFinalScore) {
  const char* fens[] = {START_POS, kKiwipeteBlack, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
                        "4k3/8/8/8/8/8/8/4KN2 b - -"};
  const char* rows[] = {"Material and imbalance",
                        "Pawn structure",
                        "Trapped pieces",
                        "Piece-square tables, tempo",
                        "Mobility",
                        "Other piece terms",
                        "King shelter, open files",
                        "King attack",
                        "Opening patterns",
                        "Bare king",
                        "Phase (mgFact): ",
                        "Drawish scale (degradation): "};
  for (const char* fen : fens) {
    sPosition p;
    SetPosition(&p, fen);
    std::string out = CaptureEval(&p);
    for (const char* row : rows) EXPECT_NE(out.find(row), std::string::npos) << row << "\n" << out;
    Data.InitAsymmetric(p.side);
    int score = Eval.Return(&p, -INF, INF);
    EXPECT_EQ(LastLine(out), "Final evaluation: " + std::to_string(score) + " (side to move)") << out;
  }
}

TEST(EvalCommand, SetsThePercentagesForTheSideToMove) {
  int saved[2] = {Data.ownMobility, Data.oppMobility};
  Data.ownMobility = 150;
  Data.oppMobility = 50;
  sPosition p;
  SetPosition(&p, kKiwipeteBlack);
  Data.InitAsymmetric(WHITE);
  std::string out = CaptureEval(&p);
  EXPECT_EQ(Data.mobSidePercentage[WHITE], 50);
  EXPECT_EQ(Data.mobSidePercentage[BLACK], 150);
  int score = Eval.Return(&p, -INF, INF);
  EXPECT_EQ(LastLine(out), "Final evaluation: " + std::to_string(score) + " (side to move)");
  Data.ownMobility = saved[0];
  Data.oppMobility = saved[1];
  Data.InitAsymmetric(WHITE);
}

}  // namespace
