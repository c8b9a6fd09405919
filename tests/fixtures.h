// Fixtures shared by the test programs: positions from FEN text, the perft
// suite in tests/data/perft_suite.epd, mirrored positions, move codes and a
// bare board for the scorers that read only the pieces.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ostrel.h"

// The position of fen, every field zeroed first (the repetition list too).
inline sPosition FromFen(const char* fen) {
  sPosition p;
  memset(&p, 0, sizeof p);
  SetPosition(&p, fen);
  return p;
}

inline sPosition FromFen(const std::string& fen) { return FromFen(fen.c_str()); }

// The position as a search started there would evaluate it.
inline sPosition AtRoot(const char* fen) {
  sPosition p = FromFen(fen);
  Data.InitAsymmetric(p.side);
  return p;
}

inline sPosition AtRoot(const std::string& fen) { return AtRoot(fen.c_str()); }

// A move code from its squares and type.
constexpr int Mv(int from, int to, int type = NORMAL) { return from | (to << 6) | (type << 12); }

// One line of the perft suite: "<fen> ;D1 n ;D2 n ...".
struct PerftCase {
  std::string fen;
  std::vector<U64> counts;  // counts[d - 1] is the count at depth d
};

// The whole suite (or another file of tests/data in its format, such as the
// Chess960 table perft960.epd); empty when the file cannot be read.
inline std::vector<PerftCase> LoadPerftSuite(const char* name = "perft_suite.epd") {
  std::vector<PerftCase> suite;
  FILE* file = fopen((std::string(OSTREL_TEST_DATA "/") + name).c_str(), "r");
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
      int depth = atoi(text.c_str() + at + 2);
      size_t blank = text.find(' ', at);
      if (depth != (int)c.counts.size() + 1 || blank == std::string::npos) break;
      c.counts.push_back(strtoull(text.c_str() + blank + 1, nullptr, 10));
    }
    suite.push_back(c);
  }
  fclose(file);
  return suite;
}

// The FEN texts of the perft suite alone, for tests that walk its positions.
inline std::vector<std::string> SuiteFens() {
  std::vector<std::string> fens;
  for (const PerftCase& c : LoadPerftSuite()) fens.push_back(c.fen);
  return fens;
}

// The first four FEN fields of fen, mirrored top to bottom with the colours
// and the side to move exchanged: the same position for the other side.
inline std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castle, ep;
  in >> board >> side >> castle >> ep;

  std::vector<std::string> ranks;
  std::stringstream ranksIn(board);
  for (std::string rank; std::getline(ranksIn, rank, '/');) ranks.push_back(rank);
  std::string mirrored;
  for (size_t i = ranks.size(); i-- > 0;) {
    for (char& c : ranks[i]) c = isupper((unsigned char)c) ? (char)tolower(c) : (char)toupper(c);
    mirrored += ranks[i];
    if (i) mirrored += '/';
  }

  std::string rights;
  for (char c : std::string("kqKQ"))  // keeps the KQkq order once swapped
    if (castle.find(c) != std::string::npos)
      rights += isupper((unsigned char)c) ? (char)tolower(c) : (char)toupper(c);
  if (rights.empty()) rights = "-";
  if (ep != "-" && ep.size() == 2) ep[1] = (char)('1' + '8' - ep[1]);
  return mirrored + (side == "w" ? " b " : " w ") + rights + " " + ep;
}

// A board holding only the pieces given, for scorers that read nothing else.
struct Board {
  sPosition p;
  Board() {
    memset(&p, 0, sizeof(p));
    for (int sq = 0; sq < 64; sq++) p.pc[sq] = NO_PC;
  }
  Board& Put(int sq, int color, int kind) {
    p.pc[sq] = Pc(color, kind);
    return *this;
  }
};
