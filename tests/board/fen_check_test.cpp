// FEN text from outside: refused, mended or accepted.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "fixtures.h"
#include "ostrel.h"

namespace {

// The record that a refused text must leave untouched: a full middlegame board with all four
// castling rights, so a partly applied FEN has much to disturb.
const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Compares every field but the repetition list, whose stale keys setup
// leaves alone.
bool SameRecord(const sPosition& a, const sPosition& b) {
  // The comparison is bytewise and stops where repetitionList begins, so it covers only members
  // laid out before that list. A new member that setup must fill is checked here only if it is
  // declared ahead of the list.
  return memcmp(&a, &b, offsetof(sPosition, repetitionList)) == 0;
}

struct RefusedCase {
  const char* fen;
  // Matched as a substring with strstr, so the rest of the message may be reworded freely as long
  // as this word stays.
  const char* reason;  // a word the reason must contain
};

TEST(FenCheck, MalformedTextIsRefusedAndLeavesThePosition) {
  // Each text is paired with the complaint that must win. The digit 9 is reported as a bad
  // character, while 81 is made of valid characters but describes nine squares and so is a rank
  // error.
  const RefusedCase cases[] = {
      {"", "fields"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "fields"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "fields"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "fields"},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "character"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "character"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR_w KQkq - 0", "character"},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank"},
      {"rnbqkbnr/pppppppp/81/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank"},
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank"},
      {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank"},
      {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -", "rank"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -", "king"},
      {"k7/8/8/8/8/8/8/K6k w - -", "king"},
      {"kk6/8/8/8/8/8/8/K7 w - -", "king"},
      {"P3k3/8/8/8/8/8/8/4K3 w - -", "pawn"},
      {"4k3/8/8/8/8/8/8/p3K3 b - -", "pawn"},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", "pawns"},
      {"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - -", "promoted"},
      {"4k3/ppppppp1/nnnn4/8/8/8/8/4K3 w - -", "promoted"},
      {"QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K6k w - -", "promoted"},
      {"4k3/8/8/8/8/8/4R3/4K3 w - -", "check"},
      {"4k3/8/8/8/8/8/8/3qK3 b - -", "check"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -", "side"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq -", "side"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wb KQkq -", "side"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq -", "castling"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -K -", "castling"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9", "passant"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z6", "passant"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", "passant"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e63", "passant"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "clocks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 9", "fields"},
  };
  for (const RefusedCase& c : cases) {
    sPosition p, before;
    SetPosition(&p, kiwipete);
    // Gives head a value set outside the FEN, so that a refusal which still reset this field would
    // show in the comparison below.
    p.head = 5;
    // Taken after head is changed and just before the call, so any later difference comes from
    // SetPositionChecked.
    before = p;
    char why[200] = "";
    testing::internal::CaptureStdout();
    int accepted = SetPositionChecked(&p, c.fen, why, sizeof why);
    // The capture works on the output descriptor, so text still held in the stdio buffer is pushed
    // out before it is read back.
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(accepted, 0) << c.fen;
    // The whole record is compared, repetition list included, which is stricter than SameRecord: a
    // refusal may write nothing at all.
    EXPECT_EQ(memcmp(&p, &before, sizeof p), 0) << c.fen;
    EXPECT_NE(strstr(why, c.reason), nullptr) << c.fen << " gave: " << why;
    EXPECT_EQ(out, "") << c.fen;  // the caller says why, once
  }
}

TEST(FenCheck, ReasonFitsTheBufferGiven) {
  sPosition p;
  SetPosition(&p, START_POS);
  char why[8];
  // The fill makes every byte the call writes visible. The array is two bytes longer than the size
  // passed below, so the first byte past the limit can be inspected within the array.
  memset(why, 'x', sizeof why);
  EXPECT_EQ(SetPositionChecked(&p, "8/8/8 w - -", why, 6), 0);
  // A size of 6 leaves five characters and the terminator in why[5]; why[6] must still hold the
  // fill.
  EXPECT_EQ(strlen(why), 5u);
  EXPECT_EQ(why[6], 'x');
  // A caller that wants no reason may pass a null buffer with size 0 and still gets the refusal.
  EXPECT_EQ(SetPositionChecked(&p, "8/8/8 w - -", nullptr, 0), 0);
}

// Every position of the perft suite is accepted and set up exactly as the
// trusted reader sets it up.
TEST(FenCheck, WellFormedTextMatchesTheFastReader) {
  std::vector<PerftCase> suite = LoadPerftSuite();
  // Without a minimum count, a suite that loaded empty or cut short would let the loop pass having
  // compared little or nothing.
  ASSERT_GE(suite.size(), 100u);
  for (const PerftCase& c : suite) {
    sPosition checked, plain;
    char why[200] = "";
    ASSERT_EQ(SetPositionChecked(&checked, c.fen.c_str(), why, sizeof why), 1) << c.fen << why;
    SetPosition(&plain, c.fen.c_str());
    EXPECT_TRUE(SameRecord(checked, plain)) << c.fen;
  }
}

TEST(FenCheck, LenientForms) {
  // Castling letters may come in any order, spaces may be doubled, leading or trailing, both
  // clocks or just one may be left out, and 44 is as good as 8 for an empty rank.
  const char* variants[] = {
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",     "r3k2r/8/8/8/8/8/8/R3K2R w qkQK -",
      "r3k2r/8/8/8/8/8/8/R3K2R w kKqQ - 0 1", "  r3k2r/8/8/8/8/8/8/R3K2R   w  KQkq  -  12  ",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7",   "r3k2r/8/44/8/8/8/8/R3K2R w KQkq -",
  };
  sPosition expected;
  SetPosition(&expected, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  for (const char* fen : variants) {
    sPosition p;
    char why[200] = "";
    ASSERT_EQ(SetPositionChecked(&p, fen, why, sizeof why), 1) << fen << " " << why;
    // The variants carry different clock numbers yet must equal a text with none, so those numbers
    // may not reach the compared part of the record.
    EXPECT_TRUE(SameRecord(p, expected)) << fen;
  }
}

struct DropCase {
  const char* fen;
  // The rights left after dropping, as bits: K is 1, Q is 2, k is 4 and q is 8. Losing only K from
  // 15 gives 14; losing K and Q gives 12.
  int castleFlags;
  // The complete standard output, one line for each dropped right in the order K, Q, k, q, and
  // empty when nothing is dropped.
  const char* output;
};

TEST(FenCheck, CastlingRightWithoutKingOrRookIsDropped) {
  const DropCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq -", 14, "info string castling right K dropped: no rook on h1\n"},
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq -", 7, "info string castling right q dropped: no rook on a8\n"},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 12,
       "info string castling right K dropped: no king on e1\n"
       "info string castling right Q dropped: no king on e1\n"},
      {"4k3/8/8/8/8/8/8/4K3 b KQkq -", 0,
       "info string castling right K dropped: no rook on h1\n"
       "info string castling right Q dropped: no rook on a1\n"
       "info string castling right k dropped: no rook on h8\n"
       "info string castling right q dropped: no rook on a8\n"},
      // A black rook on h1 is not White's rook.
      {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq -", 14, "info string castling right K dropped: no rook on h1\n"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15, ""},
  };
  for (const DropCase& c : cases) {
    sPosition p;
    char why[200] = "";
    testing::internal::CaptureStdout();
    int accepted = SetPositionChecked(&p, c.fen, why, sizeof why);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // A right that the board cannot support is not a reason for refusal: the position is accepted
    // and only that right goes.
    ASSERT_EQ(accepted, 1) << c.fen << " " << why;
    EXPECT_EQ(p.castleFlags, c.castleFlags) << c.fen;
    // The key is computed again from the finished record, so one that still held a dropped right
    // would differ.
    EXPECT_EQ(p.hashKey, TransTable.InitHashKey(&p)) << c.fen;
    EXPECT_EQ(out, c.output) << c.fen;
  }
}

struct EpCase {
  const char* fen;
  // NO_SQ where the field names a real square that the board does not bear out. Such a text is
  // still accepted, whereas a malformed square like e9 is refused.
  int epSquare;
};

TEST(FenCheck, EnPassantFieldMustFitADoubleStep) {
  // For e3 with Black to move, a white pawn must stand on e4 while e3 and e2 are empty. For d6
  // with White to move, the same holds for a black pawn on d5 with d6 and d7 empty.
  const EpCase cases[] = {
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", E3},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", D6},
      // Wrong rank for the side to move.
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e6", NO_SQ},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e4", NO_SQ},
      // No enemy pawn in front of the square.
      {"rnbqkbnr/ppp1pppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", NO_SQ},
      {"rnbqkbnr/ppp1pppp/8/8/3pN3/8/PPPP1PPP/RNBQKB1R b KQkq e3", NO_SQ},
      // The passed square or the pawn's home square is taken.
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/4N3/PPPP1PPP/RNBQKB1R b KQkq e3", NO_SQ},
      {"rnbqkb1r/pppnpppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", NO_SQ},
  };
  for (const EpCase& c : cases) {
    sPosition p;
    char why[200] = "";
    ASSERT_EQ(SetPositionChecked(&p, c.fen, why, sizeof why), 1) << c.fen << " " << why;
    EXPECT_EQ(p.epSquare, c.epSquare) << c.fen;
    // When the square is discarded the key must agree with a record that has none; otherwise the
    // same position would carry two different keys.
    EXPECT_EQ(p.hashKey, TransTable.InitHashKey(&p)) << c.fen;
  }
}

}  // namespace
