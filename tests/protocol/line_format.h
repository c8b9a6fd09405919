// Small checks of the engine's output lines, word by word.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

inline bool IsNumber(const std::string& s, bool allowSign = false) {
  size_t i = allowSign && !s.empty() && s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); i++)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Long algebraic move text: e2e4, e7e8q.
inline bool IsMoveText(const std::string& s) {
  if (s.size() != 4 && s.size() != 5) return false;
  for (int i = 0; i < 4; i++)
    if (s[i] < (i % 2 ? '1' : 'a') || s[i] > (i % 2 ? '8' : 'h')) return false;
  return s.size() == 4 || std::string("nbrq").find(s[4]) != std::string::npos;
}

// "info depth D time T nodes N nps S score cp|mate V pv M1 M2 ... " with
// single blanks and the blank after the last move.
inline bool IsPvLine(const std::string& line) {
  std::vector<std::string> w = Words(line);
  if (w.size() < 14) return false;
  const char* fixed[] = {"info",  "depth", nullptr, "time",  nullptr,
                         "nodes", nullptr, "nps",   nullptr, "score"};
  for (int i = 0; i < 10; i++) {
    if (fixed[i] ? w[i] != fixed[i] : !IsNumber(w[i])) return false;
  }
  if ((w[10] != "cp" && w[10] != "mate") || !IsNumber(w[11], true) || w[12] != "pv") return false;
  std::string rebuilt;
  for (size_t i = 0; i < w.size(); i++) {
    if (i >= 13 && !IsMoveText(w[i])) return false;
    rebuilt += w[i] + " ";
  }
  return rebuilt == line;
}

// "bestmove M" or "bestmove M ponder M2".
inline bool IsBestMoveLine(const std::string& line) {
  std::vector<std::string> w = Words(line);
  std::string rebuilt;
  for (const std::string& x : w) rebuilt += (rebuilt.empty() ? "" : " ") + x;
  if (rebuilt != line || w.empty() || w[0] != "bestmove") return false;
  if (w.size() == 2) return IsMoveText(w[1]) || w[1] == "0000";
  return w.size() == 4 && IsMoveText(w[1]) && w[2] == "ponder" && IsMoveText(w[3]);
}
