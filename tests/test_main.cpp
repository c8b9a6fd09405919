// Shared entry point of the test programs: the engine's tables are filled
// once, in start-up order, before any test runs.
#include <gtest/gtest.h>

#include "ostrel.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Init();
  History.OnNewGame();
  TransTable.Alloc(16);
  return RUN_ALL_TESTS();
}
