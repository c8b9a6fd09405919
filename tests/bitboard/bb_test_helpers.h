// Small helpers shared by the bitboard tests: square and move text, and the
// full pseudo-legal move list of a position.
#pragma once

#include <string>
#include <vector>

#include "ostrel.h"

// "e4" -> E4.
inline int Sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

// "e7e8" with a type -> the encoded move.
inline int Mv(const char* s, int type = NORMAL) { return Sq(s) | (Sq(s + 2) << 6) | (type << 12); }

// Readable text of any encoding, the type spelled out, for failure messages.
inline std::string MoveName(int move) {
  static const char* types[8] = {"", "/castle", "/ep", "/double", "/n", "/b", "/r", "/q"};
  std::string s;
  s += (char)('a' + File(Fsq(move)));
  s += (char)('1' + Rank(Fsq(move)));
  s += (char)('a' + File(Tsq(move)));
  s += (char)('1' + Rank(Tsq(move)));
  return s + types[MoveType(move) & 7];
}

inline std::vector<int> Captures(sPosition* p) {
  int list[MAX_MOVES];
  int* end = GenerateCaptures(p, list);
  return std::vector<int>(list, end);
}

inline std::vector<int> Quiet(sPosition* p) {
  int list[MAX_MOVES];
  int* end = GenerateQuiet(p, list);
  return std::vector<int>(list, end);
}

inline std::vector<int> AllMoves(sPosition* p) {
  std::vector<int> all = Captures(p);
  std::vector<int> quiet = Quiet(p);
  all.insert(all.end(), quiet.begin(), quiet.end());
  return all;
}

inline std::string Names(const std::vector<int>& moves) {
  std::string s;
  for (int m : moves) s += MoveName(m) + " ";
  return s;
}

// Board from a list of square names, "a1 h8".
inline U64 Bb(const char* squares) {
  U64 bb = 0;
  for (const char* s = squares; s[0] && s[1];) {
    bb |= SqBb(Sq(s));
    s += 2;
    while (*s == ' ') s++;
  }
  return bb;
}
