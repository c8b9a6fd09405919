// A test with Chess960 on, standard chess again after it, whichever way the
// test ends (the castling squares are the program's own, so a test left in
// Chess960 would spoil the standard tests after it).
#pragma once

#include <gtest/gtest.h>

#include "ostrel.h"

class Chess960Test : public testing::Test {
 protected:
  void SetUp() override { chess960 = 1; }
  void TearDown() override {
    chess960 = 0;
    SetStandardCastling();
  }
};
