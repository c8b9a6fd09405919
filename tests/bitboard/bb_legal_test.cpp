// The legality test for moves from elsewhere (hash move, killers): single
// cases, and a full comparison with the generators over every encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bb_test_helpers.h"
#include "fixtures.h"

namespace {

struct LegalCase {
  const char* fen;
  const char* move;
  int type;
  int expected;
};

TEST(BbLegal, SingleCases) {
  const char* start = START_POS;
  const LegalCase cases[] = {
      {start, "e3e4", NORMAL, 0},  // nothing on the from-square
      {start, "e7e5", EP_SET, 0},  // the opponent's pawn
      {start, "d1d2", NORMAL, 0},  // onto an own piece
      {start, "g1f3", NORMAL, 1},
      {start, "g1f3", N_PROM, 0},  // a knight cannot promote
      {start, "g1g3", NORMAL, 0},  // no knight step
      {start, "f1c4", NORMAL, 0},  // the bishop is shut in
      {start, "e2e4", EP_SET, 1},
      {start, "e2e4", NORMAL, 0},  // sixteen is no single pawn step
      {start, "e2e3", NORMAL, 1},
      {start, "e2d3", NORMAL, 0},  // a pawn capture onto an empty square
      {"rnbqkbnr/pppppppp/8/8/8/4N3/PPPPPPPP/RNBQKB1R w KQkq -", "e2e4", EP_SET, 0},  // e3 taken
      {"rnbqkbnr/pppppppp/8/8/4n3/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", EP_SET, 0},  // e4 taken
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8", NORMAL, 0},                              // must promote
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8", Q_PROM, 1},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8", N_PROM, 1},
      {"k3r3/4P3/8/8/8/8/8/4K3 w - -", "e7e8", Q_PROM, 0},  // no capture straight ahead
      {"k2r4/4P3/8/8/8/8/8/4K3 w - -", "e7d8", R_PROM, 1},
      {"4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1", B_PROM, 1},
      {"4k3/8/8/8/8/8/4p3/K7 b - -", "e2e1", NORMAL, 0},
      {"r3k3/8/8/8/8/8/8/R3K3 w - -", "a1a8", NORMAL, 1},   // an enemy on a8
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1a8", NORMAL, 1},    // a8 empty
      {"r3k3/8/8/p7/8/8/8/R3K3 w - -", "a1a8", NORMAL, 0},  // a5 in the way
      {"r3k3/P7/8/8/8/8/8/R3K3 w - -", "a1a8", NORMAL, 0},  // own a7 in the way
      {"R3k3/8/8/8/8/8/8/R3K3 w - -", "a1a8", NORMAL, 0},   // own rook on a8
      {"4k3/8/p7/8/7P/8/8/4K3 w - -", "h4a6", NORMAL, 0},   // no capture round the edge
      {"4k3/8/8/p7/8/7P/8/4K3 b - -", "a5h3", NORMAL, 0},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4d5", NORMAL, 1},
      {"4k3/8/8/3p4/4P3/8/8/4K3 b - -", "d5e4", NORMAL, 1},
      {"4k3/8/8/3p4/4P3/8/8/4K3 b - -", "d5d4", NORMAL, 1},
      {"4k3/8/8/3p4/4P3/8/8/4K3 b - -", "d5d6", NORMAL, 0},  // backwards
      {"4k3/8/8/3PpP2/8/8/8/4K3 w - e6", "d5e6", EP_CAP, 1},
      {"4k3/8/8/3PpP2/8/8/8/4K3 w - e6", "d5e6", NORMAL, 0},
      {"4k3/8/8/3PpP2/8/8/8/4K3 w - -", "d5e6", EP_CAP, 0},   // no en-passant square
      {"4k3/8/8/3PpP2/8/8/8/4K3 w - e6", "e1e2", EP_CAP, 0},  // not a pawn
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", "e2d3", NORMAL, 1},   // pinned: the search rejects it
      // Any target above e1 is judged by the king-side conditions.
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1f2", CASTLE, 1},
      {"4k3/8/8/8/8/8/8/4K2R w - -", "e1f2", CASTLE, 0},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1e2", NORMAL, 1},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g2", NORMAL, 0},
  };
  for (const LegalCase& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    EXPECT_EQ(IsLegal(&p, Mv(c.move, c.type)), c.expected) << c.fen << " " << MoveName(Mv(c.move, c.type));
  }
}

// The encodings that IsLegal may accept although no generator writes them:
// all have a geometry no generator ever produces, so a stored move (always
// written by a generator somewhere) never falls among them.
bool KnownLooseness(sPosition* p, int move) {
  int side = p->side, fsq = Fsq(move), tsq = Tsq(move);
  int ftp = Tp(p->pc[fsq]);
  switch (MoveType(move)) {
    case EP_CAP:
      return ftp == P && !(bbPawnAttacks[Opp(side)][tsq] & SqBb(fsq));
    case EP_SET: {
      int fromRank = side == WHITE ? RANK_2 : RANK_7;
      return ftp == P && !(Rank(fsq) == fromRank && tsq == fsq + (side == WHITE ? 16 : -16));
    }
    case CASTLE:
      return !(ftp == K && (tsq == fsq + 2 || tsq == fsq - 2));
    case NORMAL:
      return false;
  }
  return ftp == P && Rank(fsq) != (side == WHITE ? RANK_7 : RANK_2);
}

// Every generated move passes IsLegal; every encoding IsLegal accepts is
// generated or falls among the known loosenesses above.
void CompareWithGenerators(const std::string& fen) {
  sPosition p;
  SetPosition(&p, fen.c_str());
  std::vector<int> generated = AllMoves(&p);
  std::sort(generated.begin(), generated.end());
  for (int m : generated) ASSERT_EQ(IsLegal(&p, m), 1) << fen << " " << MoveName(m);
  for (int move = 0; move < 64 * 64 * 8; move++) {
    if (!IsLegal(&p, move)) continue;
    if (std::binary_search(generated.begin(), generated.end(), move)) continue;
    ASSERT_TRUE(KnownLooseness(&p, move)) << fen << " accepts " << MoveName(move);
  }
}

const char* const legalFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/8/8/8/4q3/8/8/R3K2R w KQkq -",
    "r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq -",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    "4k3/8/8/3PpP2/8/8/8/4K3 w - e6",
    "n1n1k3/1P1P4/8/8/8/8/1p4p1/R3K2N b Q -",
    "4k3/8/8/8/3pPp2/8/8/4K3 b - e3",
};

TEST(BbLegal, AgreesWithGeneratorsOnEveryEncoding) {
  for (const char* fen : legalFens) CompareWithGenerators(fen);
}

// The shared perft list, when present.
TEST(BbLegal, AgreesWithGeneratorsOnPerftSuite) {
  std::vector<std::string> fens = SuiteFens();
  if (fens.empty()) GTEST_SKIP() << "no perft_suite.epd";
  for (const std::string& fen : fens) {
    CompareWithGenerators(fen);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
