// The start-up and the failure report shared by the three libFuzzer programs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ostrel.h"

namespace fuzz {

// The engine's tables, as the program's own start fills them; the output of
// the commands goes nowhere, so that printing costs next to nothing.
inline void StartEngine() {
  Init();
  History.OnNewGame();
  if (!freopen("/dev/null", "w", stdout)) exit(1);
}

// A broken check is a crash for the fuzzer: it keeps the input.
inline void Require(const std::string& fault) {
  if (fault.empty()) return;
  fprintf(stderr, "check failed: %s\n", fault.c_str());
  abort();
}

}  // namespace fuzz
