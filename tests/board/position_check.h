// The record checks as GoogleTest assertions, to hold the incremental make
// and unmake to account.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ostrel.h"
#include "record_check.h"

inline testing::AssertionResult MatchesFromScratch(sPosition* p) {
  std::string fault = RecordFault(p);
  if (!fault.empty()) return testing::AssertionFailure() << fault;
  return testing::AssertionSuccess();
}
