// The fuzz targets' inputs replayed without clang: every finding kept in
// tests/fuzz/regressions and the seed sessions, FENs and move words in
// tests/fuzz/corpus go through the very checks the targets make; and the
// caps that keep one fuzz input cheap read the lines as the engine does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "ostrel.h"

namespace {

const std::string FUZZ_DIR = OSTREL_TEST_DATA "/../fuzz";

struct Target {
  const char* name;  // the folder of its inputs
  std::string (*run)(const uint8_t* data, size_t size);
};

const Target targets[] = {{"session", fuzz::RunSession}, {"fen", fuzz::RunFen}, {"move", fuzz::RunMoveWords}};

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replays every file under FUZZ_DIR/kind/<target>; returns how many ran.
int Replay(const char* kind, const Target& t) {
  int count = 0;
  for (const std::string& file : FilesIn(FUZZ_DIR + "/" + kind + "/" + t.name)) {
    std::string data = Contents(file);
    testing::internal::CaptureStdout();
    std::string fault = t.run((const uint8_t*)data.data(), data.size());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fault, "") << file;
    count++;
  }
  return count;
}

int Replay(const char* kind) {
  int count = 0;
  for (const Target& t : targets) count += Replay(kind, t);
  return count;
}

class FuzzReplay : public testing::Test {
 protected:
  void TearDown() override {  // what the replay changed, as the other tests expect it
    TransTable.Alloc(16);
    Searcher.noInput = 0;
    pondering = 0;
    Timer.Clear();
  }
};

// Each target keeps inputs that reach deep into it (found by the fuzzers,
// and a few written by hand), so that the replay is never empty.
TEST_F(FuzzReplay, EveryKeptFindingPassesTheChecks) {
  for (const Target& t : targets) EXPECT_GT(Replay("regressions", t), 0) << t.name;
}

TEST_F(FuzzReplay, TheSeedCorpusPassesTheChecks) { EXPECT_GT(Replay("corpus"), 10); }

// A search that would wait for "stop" comes back at once when no input may
// be read, answers with its best move, and leaves the waiting input unread.
TEST_F(FuzzReplay, WaitingSearchesReadNoInput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int savedStdin = dup(0);
  dup2(fds[0], 0);
  ASSERT_EQ(write(fds[1], "stop\nstop\n", 10), 10);  // what a wait would take
  fuzz::ResetEngine();
  sPosition p;
  SetPosition(&p, START_POS);
  for (const char* line : {"go infinite depth 2", "go ponder depth 2"}) {
    testing::internal::CaptureStdout();
    Parser.ExecuteCommand(&p, line);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bestmove "), std::string::npos) << line;
  }
  EXPECT_NE(InputAvailable(), 0);
  dup2(savedStdin, 0);
  close(savedStdin);
  close(fds[0]);
  close(fds[1]);
}

struct CapCase {
  const char* line;
  const char* capped;  // null: not run at all
};

TEST(FuzzCaps, LinesAreHeldToTheirLimitsAsTheEngineReadsThem) {
  const CapCase cases[] = {
      {"go", "go depth 4 nodes 4096"},
      {"go depth 3 nodes 100", "go depth 3 nodes 100"},
      {"go depth 99 nodes 0", "go depth 4 nodes 4096"},
      {"go nodes -5 depth 99999999999", "go nodes 4096 depth 4"},
      {"go  infinite ponder", "go infinite ponder depth 4 nodes 4096"},
      {"go wtime", "go wtime 0 depth 4 nodes 4096"},
      {"go depth nodes 9", "go depth nodes 9 nodes 4096"},  // "nodes" is the depth's value
      {"go searchmoves e2e4 depth 9 d2d4", "go searchmoves e2e4 depth 4 d2d4 nodes 4096"},
      {"go searchmoves e2e4", "go searchmoves e2e4 depth 4 nodes 4096"},
      {"perft 9", "perft 3"},
      {" perft", "perft "},
      {"perft 2 7", "perft 2"},
      {"go perft 9", "go perft 3"},
      {"setoption name Hash value 4096", "setoption name Hash value 4"},
      {"setoption name Hash value 2", "setoption name Hash value 2"},
      {"setoption x Hash value 99 9", "setoption name Hash value 4"},
      {"setoption name Hash Table value 4096", "setoption name Hash Table value 4096"},
      {"bench", nullptr},
      {"  quit now", nullptr},
  };
  for (const CapCase& c : cases) {
    int heavyLeft = 1;
    std::string line;
    bool runs = fuzz::CappedLine(c.line, &heavyLeft, &line);
    EXPECT_EQ(runs, c.capped != nullptr) << c.line;
    if (runs) {
      EXPECT_EQ(line, c.capped) << c.line;
    }
  }
  std::string line;
  int heavyLeft = 1;
  EXPECT_TRUE(fuzz::CappedLine(std::string("go\0depth 99", 11), &heavyLeft, &line));
  EXPECT_EQ(line, "go depth 4 nodes 4096");  // the loop reads a command only up to a NUL
  EXPECT_EQ(heavyLeft, 0);
  EXPECT_FALSE(fuzz::CappedLine("perft 1", &heavyLeft, &line));  // past the budget
}

// The checks see a broken record: each corruption is named.
TEST(FuzzChecks, ABrokenRecordIsReported) {
  sPosition good;
  SetPosition(&good, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  good.head = 0;
  good.reversibleMoves = 0;
  EXPECT_EQ(fuzz::PositionFault(&good), "");
  void (*corruptions[])(sPosition*) = {
      [](sPosition* p) { p->hashKey ^= 1; },        [](sPosition* p) { p->pc[D4] = Pc(WHITE, N); },
      [](sPosition* p) { p->side = BLACK; },  // the key and the check both say so
      [](sPosition* p) { p->epSquare = E3; },       [](sPosition* p) { p->head = 300; },
      [](sPosition* p) { p->reversibleMoves = 1; },
  };
  for (auto corrupt : corruptions) {
    sPosition p = good;
    corrupt(&p);
    EXPECT_NE(fuzz::PositionFault(&p), "");
  }
  sPosition inCheck;
  SetPosition(&inCheck, "4k3/8/8/8/8/8/4R3/4K3 w - -");
  EXPECT_EQ(fuzz::PositionFault(&inCheck), "the side not to move is in check");
  sPosition lostRook;
  SetPosition(&lostRook, "r3k3/8/8/8/8/8/8/R3K2R w KQkq -");
  EXPECT_EQ(fuzz::PositionFault(&lostRook), "a castling right without its king or rook");
}

}  // namespace
