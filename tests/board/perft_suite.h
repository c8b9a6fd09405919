// Reads tests/data/perft_suite.epd: "<fen> ;D1 n ;D2 n ..." per line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ostrel.h"

// Turns each table line that has a semicolon into a position and its leaf counts; a file that
// cannot be opened gives an empty list.
struct PerftCase {
  std::string fen;
  std::vector<U64> counts;  // counts[d - 1] is the count at depth d
};

inline std::vector<PerftCase> LoadPerftSuite() {
  std::vector<PerftCase> suite;
  FILE* file = fopen(OSTREL_TEST_DATA "/perft_suite.epd", "r");
  if (!file) return suite;
  char line[512];
  while (fgets(line, sizeof line, file)) {
    std::string text(line);
    size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) continue;
    PerftCase c;
    c.fen = text.substr(0, semicolon);
    while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
    for (size_t at = semicolon; at != std::string::npos; at = text.find(';', at + 1)) {
      // Two characters on from the semicolon, past the D, the depth number starts.
      int depth = atoi(text.c_str() + at + 2);
      size_t blank = text.find(' ', at);
      // Depths must run 1, 2, 3 without a gap to match their index; the first break ends the
      // line's counts.
      if (depth != (int)c.counts.size() + 1 || blank == std::string::npos) break;
      c.counts.push_back(strtoull(text.c_str() + blank + 1, nullptr, 10));
    }
    suite.push_back(c);
  }
  fclose(file);
  return suite;
}
