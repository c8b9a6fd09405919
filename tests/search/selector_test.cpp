// The move selector: the staged order, the lazy stable selection, capture
// values and the losing-capture test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "ostrel.h"

namespace {

std::string Text(int move) {
  std::string s;
  s += (char)('a' + File(Fsq(move)));
  s += (char)('1' + Rank(Fsq(move)));
  s += (char)('a' + File(Tsq(move)));
  s += (char)('1' + Rank(Tsq(move)));
  if (IsProm(move)) s += "nbrq"[MoveType(move) - N_PROM];
  return s;
}

std::string Texts(const std::vector<int>& moves) {
  std::string s;
  for (int move : moves) s += (s.empty() ? "" : " ") + Text(move);
  return s;
}

// Every pseudo-legal move of the position, in generation order.
std::vector<int> Generated(sPosition* p, bool quietToo) {
  int list[MAX_MOVES];
  std::vector<int> moves(list, GenerateCaptures(p, list));
  if (quietToo) moves.insert(moves.end(), list, GenerateQuiet(p, list));
  return moves;
}

// The generated move with this text; fails the test if there is none.
int Find(sPosition* p, const char* text) {
  for (int move : Generated(p, true))
    if (Text(move) == text) return move;
  ADD_FAILURE() << "no move " << text;
  return 0;
}

struct Handed {
  int move, flag;
};

// Runs NextMove to the end; after the last move it must keep answering 0
// and leave the flag alone.
std::vector<Handed> RunSelector(sPosition* p, int transMove, int ply, int refutationSq) {
  sSelector selector;
  selector.InitMoves(p, transMove, ply);
  std::vector<Handed> out;
  int flag = -1;
  for (int move; (move = selector.NextMove(refutationSq, &flag)) != 0;) {
    out.push_back({move, flag});
    if (out.size() > MAX_MOVES) break;
  }
  int before = flag;
  EXPECT_EQ(selector.NextMove(refutationSq, &flag), 0);
  EXPECT_EQ(flag, before);
  return out;
}

std::vector<int> Moves(const std::vector<Handed>& handed) {
  std::vector<int> moves;
  for (const Handed& h : handed) moves.push_back(h.move);
  return moves;
}

class SelectorTest : public ::testing::Test {
 protected:
  void SetUp() override { History.OnNewGame(); }
  void TearDown() override { History.OnNewGame(); }
};

TEST_F(SelectorTest, SelectBestIsALazyStableSort) {
  struct Case {
    std::vector<int> values;
    std::vector<int> order;  // indices into the generated list
  } cases[] = {
      {{5, 7, 7, 3}, {1, 2, 0, 3}},
      {{0, 0, 0}, {0, 1, 2}},
      {{1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
      {{-4, -1, -3, -2, -1}, {1, 4, 3, 2, 0}},
      {{9}, {0}},
  };
  for (const Case& c : cases) {
    sSelector s;
    for (size_t i = 0; i < c.values.size(); i++) {
      s.m.move[i] = 100 + (int)i;
      s.m.value[i] = c.values[i];
    }
    s.m.next = s.m.move;
    s.m.last = s.m.move + c.values.size();
    for (size_t i = 0; i < c.order.size(); i++) EXPECT_EQ(s.SelectBest(), 100 + c.order[i]) << "pick " << i;
    EXPECT_EQ(s.m.next, s.m.last);
  }
}

// Long lists with many equal values (history scores are mostly equal): the
// moves leave exactly as a stable sort by falling value hands them out.
TEST_F(SelectorTest, SelectBestMatchesAStableSortOnLongListsWithTies) {
  unsigned seed = 12345;
  for (int length : {2, 7, 40, 218, MAX_MOVES}) {
    for (int range : {1, 3, 50}) {
      sSelector s;
      std::vector<std::pair<int, int>> expected;  // (value, move)
      for (int i = 0; i < length; i++) {
        seed = seed * 1103515245u + 12345u;
        int value = (int)((seed >> 16) % (unsigned)range) - range / 2;
        s.m.move[i] = 1000 + i;
        s.m.value[i] = value;
        expected.push_back({value, 1000 + i});
      }
      std::stable_sort(
          expected.begin(), expected.end(),
          [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first > b.first; });
      s.m.next = s.m.move;
      s.m.last = s.m.move + length;
      for (int i = 0; i < length; i++)
        ASSERT_EQ(s.SelectBest(), expected[i].second)
            << "length " << length << " range " << range << " pick " << i;
      EXPECT_EQ(s.m.next, s.m.last);
    }
  }
}

TEST_F(SelectorTest, MvvLvaOrdersVictimsThenAttackers) {
  Board b;
  b.Put(E4, WHITE, P).Put(D5, BLACK, Q).Put(E1, WHITE, K).Put(E2, BLACK, P).Put(B7, WHITE, P);
  b.Put(A8, BLACK, R).Put(G1, WHITE, N).Put(H3, BLACK, B).Put(C4, WHITE, Q).Put(C7, BLACK, N);
  struct Case {
    int move, value;
  } cases[] = {
      {Mv(E4, D5), 29},          // pawn takes queen
      {Mv(C4, D5), 25},          // queen takes queen
      {Mv(E1, E2), 0},           // king takes pawn
      {Mv(G1, H3), 16},          // knight takes bishop
      {Mv(C4, C7), 7},           // queen takes knight
      {Mv(B7, A8, Q_PROM), 23},  // a capturing promotion is a pawn capture
      {Mv(B7, A8, N_PROM), 23},  // whatever the new piece
      {Mv(B7, B8, Q_PROM), -1},  // quiet promotions: below every capture, the queen first
      {Mv(B7, B8, R_PROM), -2},  // then the rook
      {Mv(B7, B8, B_PROM), -3},  // the bishop
      {Mv(B7, B8, N_PROM), -4},  // and the knight last
      {Mv(E4, F5, EP_CAP), 5},   // en passant: pawn takes pawn
  };
  sSelector s;
  for (const Case& c : cases) EXPECT_EQ(s.MvvLva(&b.p, c.move), c.value) << Text(c.move);
}

TEST_F(SelectorTest, BadCaptureTrustsClearGainsAndElseTheExchange) {
  struct Case {
    const char* fen;
    const char* move;
    int bad;
  } cases[] = {
      {"4k3/8/5p2/4p3/8/8/8/4Q1K1 w - -", "e1e5", 1},  // queen takes a defended pawn
      {"4k3/8/8/4p3/8/8/8/4Q1K1 w - -", "e1e5", 0},    // ... an undefended one
      {"4k3/8/5p2/4n3/8/8/8/4R1K1 w - -", "e1e5", 1},  // rook for knight: -175
      {"4k3/8/5p2/4b3/8/3N4/8/6K1 w - -", "d3e5", 0},  // knight for bishop: +10 by exchange
      {"4k3/8/5p2/4p3/8/3N4/8/6K1 w - -", "d3e5", 1},  // knight for a defended pawn
      {"4k3/8/5p2/4r3/8/8/1B6/6K1 w - -", "b2e5", 0},  // bishop takes rook: good at once
      {"4k3/8/5p2/4n3/8/8/1B6/6K1 w - -", "b2e5", 0},  // bishop for knight: -10 is within the margin
      {"4k3/8/8/8/8/5p2/4p3/4K3 w - -", "e1e2", 1},    // the king takes a defended pawn
      {"4k3/2p5/8/3pP3/8/8/8/6K1 w - d6", "e5d6", 0},  // en passant is never losing
      {"4k3/3P4/8/8/8/8/8/3r3K w - -", "d7d8q", 0},    // a promotion counts as a pawn move
  };
  for (const Case& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    sSelector s;
    EXPECT_EQ(s.BadCapture(&p, Find(&p, c.move)), c.bad) << c.fen << " " << c.move;
  }
}

// The fixture of the staged order. White has three good captures of the
// queen on d5 (exd5, Ncxd5, Qxd5), one losing capture (Nxe5, the pawn is
// guarded twice), castling, and plenty of quiet moves.
const char STAGED_FEN[] = "r3k2r/ppp2ppp/2n5/3qp3/4P3/2N2N2/PPP2PPP/R2QK2R w KQkq -";

TEST_F(SelectorTest, StagedOrderOnAMiddleGamePosition) {
  sPosition p;
  SetPosition(&p, STAGED_FEN);
  const int ply = 5;
  int hash = Find(&p, "c3d5");
  History.killer[ply][0] = Find(&p, "f3g5");
  History.killer[ply][1] = Find(&p, "f3e5");  // now a capture: not a killer here
  History.history[Pc(WHITE, R)][B1] = 50;
  History.history[Pc(WHITE, P)][H3] = 20;

  std::vector<Handed> handed = RunSelector(&p, hash, ply, NO_SQ);
  std::vector<int> moves = Moves(handed);

  // Quiet moves: the two with history first, then generation order.
  std::vector<int> quiet;
  int list[MAX_MOVES];
  int* end = GenerateQuiet(&p, list);
  for (int* m = list; m < end; m++)
    if (Text(*m) != "f3g5" && Text(*m) != "a1b1" && Text(*m) != "h2h3") quiet.push_back(*m);
  std::vector<int> expected = {
      hash, Find(&p, "e4d5"), Find(&p, "d1d5"), Find(&p, "f3g5"), Find(&p, "a1b1"), Find(&p, "h2h3")};
  expected.insert(expected.end(), quiet.begin(), quiet.end());
  expected.push_back(Find(&p, "f3e5"));
  EXPECT_EQ(Texts(moves), Texts(expected));
  EXPECT_EQ(Text(quiet.front()), "e1g1");

  std::vector<int> flags;
  for (const Handed& h : handed) flags.push_back(h.flag);
  std::vector<int> expectedFlags = {FLAG_HASH_MOVE, FLAG_GOOD_CAPTURE, FLAG_GOOD_CAPTURE, FLAG_KILLER_MOVE};
  expectedFlags.insert(expectedFlags.end(), quiet.size() + 2, FLAG_NORMAL_MOVE);
  expectedFlags.push_back(FLAG_BAD_CAPTURE);
  EXPECT_EQ(flags, expectedFlags);
}

TEST_F(SelectorTest, IllegalHashMoveIsDroppedAndCapturesLead) {
  sPosition p;
  SetPosition(&p, STAGED_FEN);
  std::vector<Handed> handed = RunSelector(&p, Mv(E2, E4, EP_SET), 0, NO_SQ);  // e2 is empty
  ASSERT_GE(handed.size(), 3u);
  EXPECT_EQ(Text(handed[0].move), "e4d5");
  EXPECT_EQ(handed[0].flag, FLAG_GOOD_CAPTURE);
  EXPECT_EQ(Text(handed[1].move), "c3d5");
  EXPECT_EQ(Text(handed[2].move), "d1d5");
  EXPECT_EQ(handed.size(), Generated(&p, true).size());
  for (const Handed& h : handed) EXPECT_NE(h.move, Mv(E2, E4, EP_SET));
}

// Without captures the killers come straight after the hash move; a killer
// equal to the hash move or illegal here is not handed out, and neither a
// hash move nor a killer is ever handed out twice.
TEST_F(SelectorTest, KillersInTheInitialPosition) {
  sPosition p;
  SetPosition(&p, START_POS);
  int nf3 = Find(&p, "g1f3"), nc3 = Find(&p, "b1c3");
  int blackMove = Mv(E7, E5, EP_SET);
  struct Case {
    int hash, killer1, killer2;
    std::vector<int> lead;
    std::vector<int> leadFlags;
  } cases[] = {
      {0, nf3, nc3, {nf3, nc3}, {FLAG_KILLER_MOVE, FLAG_KILLER_MOVE}},
      {nf3, nf3, nc3, {nf3, nc3}, {FLAG_HASH_MOVE, FLAG_KILLER_MOVE}},
      {0, blackMove, nc3, {nc3}, {FLAG_KILLER_MOVE}},
      {nc3, nf3, blackMove, {nc3, nf3}, {FLAG_HASH_MOVE, FLAG_KILLER_MOVE}},
  };
  for (const Case& c : cases) {
    History.killer[2][0] = c.killer1;
    History.killer[2][1] = c.killer2;
    std::vector<Handed> handed = RunSelector(&p, c.hash, 2, NO_SQ);
    ASSERT_EQ(handed.size(), 20u) << Texts(Moves(handed));
    std::vector<int> rest;
    for (int move : Generated(&p, true))
      if (std::find(c.lead.begin(), c.lead.end(), move) == c.lead.end()) rest.push_back(move);
    std::vector<int> expected = c.lead;
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Texts(Moves(handed)), Texts(expected));
    for (size_t i = 0; i < handed.size(); i++)
      EXPECT_EQ(handed[i].flag, i < c.leadFlags.size() ? c.leadFlags[i] : FLAG_NORMAL_MOVE) << i;
  }
}

TEST_F(SelectorTest, CapturesOnlyFormNeverHandsOutLosingCaptures) {
  struct Case {
    const char* fen;
    const char* expected;
  } cases[] = {
      {STAGED_FEN, "e4d5 c3d5 d1d5"},
      {"4k3/8/5p2/4p3/8/8/8/4Q1K1 w - -", ""},
      {"4k3/8/8/4p3/8/8/8/4Q1K1 w - -", "e1e5"},
      {"7k/3P4/8/8/8/8/8/4K3 w - -", "d7d8q d7d8r d7d8b d7d8n"},
      {START_POS, ""},
  };
  for (const Case& c : cases) {
    sPosition p;
    SetPosition(&p, c.fen);
    sSelector s;
    s.InitCaptures(&p);
    std::vector<int> moves;
    for (int move; (move = s.NextCapture()) != 0 && moves.size() <= MAX_MOVES;) moves.push_back(move);
    EXPECT_EQ(Texts(moves), c.expected) << c.fen;
    EXPECT_EQ(s.NextCapture(), 0);
  }
}

// A quiet move of the piece standing where the null-move reply lands gets
// the bonus unless the move itself loses more than 100.
TEST_F(SelectorTest, RefutationBonusStopsBelowMinusOneHundred) {
  sPosition p;
  SetPosition(&p, "4k3/8/8/3p4/8/2N5/8/4K3 w - -");  // the d5 pawn guards e4
  History.history[Pc(WHITE, N)][E4] = 7;
  int savedKnight = Data.matValue[N];
  struct Case {
    int refutationSq, knightValue;
    const char* move;
    int value;
  } cases[] = {
      {C3, 100, "c3e4", 2 * 7 + 10000},  // the knight loses exactly 100 on e4: still the bonus
      {C3, 101, "c3e4", 7},              // it loses 101: no bonus
      {NO_SQ, 100, "c3e4", 7},           // no refutation square
      {E1, 100, "c3e4", 7},              // the reply threatens another piece
      {C3, 325, "c3b5", 10000},          // a safe square, no history
      {E1, 325, "e1d1", 10000},          // the threatened king steps aside
  };
  for (const Case& c : cases) {
    Data.matValue[N] = c.knightValue;
    sSelector s;
    s.m.p = &p;
    s.m.move[0] = Find(&p, c.move);
    s.m.last = s.m.move + 1;
    s.ScoreQuiet(c.refutationSq);
    EXPECT_EQ(s.m.value[0], c.value) << c.move << " refutation " << c.refutationSq << " knight "
                                     << c.knightValue;
  }
  Data.matValue[N] = savedKnight;
}

}  // namespace
