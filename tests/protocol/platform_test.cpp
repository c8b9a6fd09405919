// The Linux platform layer: the readiness test of standard input, the
// millisecond clock and the table memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "ostrel.h"

namespace {

// Puts the read end of a fresh pipe in place of standard input for one test.
class StdinPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    savedStdin_ = dup(0);
    ASSERT_GE(dup2(fds_[0], 0), 0);
  }
  void TearDown() override {
    dup2(savedStdin_, 0);
    close(savedStdin_);
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Write(const char* text) { ASSERT_EQ(write(fds_[1], text, strlen(text)), (ssize_t)strlen(text)); }
  void CloseWriter() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  void Consume(int n) {
    char buf[64];
    ASSERT_EQ(read(0, buf, n), n);
  }

  int fds_[2] = {-1, -1};
  int savedStdin_ = -1;
};

TEST_F(StdinPipe, ReadyOnlyWhileInputWaitsOrHasEnded) {
  EXPECT_EQ(InputAvailable(), 0);
  Write("stop\n");
  EXPECT_NE(InputAvailable(), 0);
  EXPECT_NE(InputAvailable(), 0);  // asking does not consume
  Consume(5);
  EXPECT_EQ(InputAvailable(), 0);
  // The end of input counts as ready, so that the next read meets it.
  CloseWriter();
  EXPECT_NE(InputAvailable(), 0);
}

TEST(Clock, CountsMilliseconds) {
  int before = Timer.GetMS();
  usleep(120 * 1000);
  int elapsed = (int)((unsigned)Timer.GetMS() - (unsigned)before);
  EXPECT_GE(elapsed, 110);
  EXPECT_LT(elapsed, 5000);  // seconds would be off by a factor of a thousand
}

// The table starts on a huge-page boundary, or its first and last pages
// could never be huge ones; every byte of it can be written.
TEST(TableMemory, StartsOnAHugePageAndIsWritable) {
  const size_t bytes = (size_t)16 << 20;
  char* block = static_cast<char*>(AllocTable(bytes));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ((uintptr_t)block % ((uintptr_t)2 << 20), 0u);
  memset(block, 0x5a, bytes);
  EXPECT_EQ(block[bytes - 1], 0x5a);
  FreeTable(block);
}

}  // namespace
