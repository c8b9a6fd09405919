// What the fuzz targets do with one input, and the checks made after every
// step. The libFuzzer programs in this folder and the test program that
// replays the kept inputs share it, so an input that once broke a check keeps
// failing the ordinary tests, clang or no clang. Each Run function returns
// what went wrong, or the empty string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ostrel.h"
#include "record_check.h"

namespace fuzz {

// One input must stay cheap: a "go" searches at most GO_MAX_DEPTH plies and
// stops at the first poll past GO_MAX_NODES nodes, "perft" (or "go perft") counts at most
// PERFT_MAX_DEPTH plies, and only the first HEAVY_LINES of either kind run.
const int GO_MAX_DEPTH = 4;
const int GO_MAX_NODES = 4096;
const int PERFT_MAX_DEPTH = 3;
const int HEAVY_LINES = 8;
// The table is cleared for every input; a large one costs only clearing time.
const int HASH_MB = 1;
const int HASH_MAX_MB = 4;
const size_t SHOWN_LENGTH = 80;  // how much of a failing line a report repeats

inline std::string Shown(const std::string& text) {
  return text.size() > SHOWN_LENGTH ? text.substr(0, SHOWN_LENGTH) + "..." : text;
}

// The words of text as the command reader cuts them: runs of anything but
// spaces and tabs. A "go" whose words a tab parts must be capped too, or it
// searches without end.
inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(" \t", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

inline std::string Capped(const std::string& value, int most) {
  return ReadInt(value.c_str()) > most ? std::to_string(most) : value;
}

inline bool IsGoWord(const std::string& w) {
  static const char* const keywords[] = {"ponder", "wtime", "btime", "winc",     "binc",     "movestogo",
                                         "depth",  "nodes", "mate",  "movetime", "infinite", "searchmoves"};
  for (const char* k : keywords)
    if (w == k) return true;
  return false;
}

// The "go" line with every depth and node limit held to the caps, read word
// by word as the engine reads it: a keyword's value is the next word
// whatever it says, a move list runs up to the next keyword. Limits the line
// does not give are added at its end.
inline std::string CappedGo(const std::vector<std::string>& w) {
  std::string out = "go";
  bool sawDepth = false, sawNodes = false;
  for (size_t i = 1; i < w.size(); i++) {
    const std::string& k = w[i];
    out += " " + k;
    if (!IsGoWord(k)) continue;  // a listed move, or a word the engine ignores
    if (k == "searchmoves" || k == "ponder" || k == "infinite") continue;
    std::string value = i + 1 < w.size() ? w[++i] : "0";  // no value reads as 0
    if (k == "depth") {
      value = Capped(value, GO_MAX_DEPTH);
      sawDepth = true;
    } else if (k == "nodes") {
      if (ReadInt(value.c_str()) <= 0) value = std::to_string(GO_MAX_NODES);  // 0 or less: no limit
      value = Capped(value, GO_MAX_NODES);
      sawNodes = true;
    }
    out += " " + value;
  }
  // A keyword added here ends a move list all the same.
  if (!sawDepth) out += " depth " + std::to_string(GO_MAX_DEPTH);
  if (!sawNodes) out += " nodes " + std::to_string(GO_MAX_NODES);
  return out;
}

// "setoption name Hash value N" with N held to HASH_MAX_MB; any other
// setting as it is. The first word after "setoption" is skipped unread, the
// name runs up to "value", the value is all that follows.
inline std::string CappedSetOption(const std::string& line, const std::vector<std::string>& w) {
  std::string name, value;
  size_t i = 2;
  for (; i < w.size() && w[i] != "value"; i++) name += (name.empty() ? "" : " ") + w[i];
  if (name != "Hash" || i >= w.size()) return line;
  for (i++; i < w.size(); i++) value += (value.empty() ? "" : " ") + w[i];
  if (ReadInt(value.c_str()) <= HASH_MAX_MB) return line;
  return "setoption name Hash value " + std::to_string(HASH_MAX_MB);
}

// The line to hand to the command loop in place of raw, or false when raw
// must not run here: "bench" and "quit", and heavy lines past the budget.
inline bool CappedLine(const std::string& raw, int* heavyLeft, std::string* line) {
  std::string text = raw.c_str();  // the loop reads a command only up to a NUL
  std::vector<std::string> w = Words(text);
  std::string command = w.empty() ? "" : w[0];
  if (command == "bench" || command == "quit") return false;
  if (command == "go" || command == "perft") {
    if (*heavyLeft <= 0) return false;
    --*heavyLeft;
  }
  if (command == "go" && w.size() > 1 && w[1] == "perft")  // another spelling of "perft"
    *line = "go perft " + Capped(w.size() > 2 ? w[2] : "", PERFT_MAX_DEPTH);
  else if (command == "go")
    *line = CappedGo(w);
  else if (command == "perft")
    *line = "perft " + Capped(w.size() > 1 ? w[1] : "", PERFT_MAX_DEPTH);
  else if (command == "setoption")
    *line = CappedSetOption(text, w);
  else
    *line = text;
  return true;
}

// Castling rights need their king and rook at home: e1 and the corners in
// standard chess, where the game's castlings put them in Chess960.
inline bool CastlingFits(const sPosition* p) {
  for (int i = 0; i < 4; i++) {
    int cl = i < 2 ? WHITE : BLACK;
    const sCastling& c = castlings[cl][i & 1];
    if ((p->castleFlags & (1 << i)) && (p->pc[c.kingFrom] != Pc(cl, K) || p->pc[c.rookFrom] != Pc(cl, R)))
      return false;
  }
  return true;
}

// What is wrong with a game position: fields out of range, a record that a
// recomputation from the squares does not give (the keys included), the side
// not to move in check, or a castling right without its pieces.
inline std::string PositionFault(sPosition* p) {
  if (p->side != WHITE && p->side != BLACK) return "side";
  if (p->castleFlags < 0 || p->castleFlags > 15) return "castleFlags";
  if (p->epSquare != NO_SQ && (p->epSquare < 0 || p->epSquare > 63)) return "epSquare";
  // The game's list is trimmed to 128 keys, which leaves the search its room.
  if (p->head < 0 || p->head > 128 || p->reversibleMoves < 0 || p->reversibleMoves > p->head)
    return "head " + std::to_string(p->head) + ", reversibleMoves " + std::to_string(p->reversibleMoves);
  std::string fault = RecordFault(p);
  if (!fault.empty()) return fault + " differs from a fresh computation";
  if (IllegalPosition(p)) return "the side not to move is in check";
  if (!CastlingFits(p)) return "a castling right without its king or rook";
  return "";
}

// The state every input starts from: the settings as the engine starts,
// fresh history, an empty table, no input ever read from the real standard
// input (the poll and the wait for "stop" are both off).
inline void ResetEngine() {
  static const sData defaults = Data;  // taken at the first input
  Data = defaults;
  History.OnNewGame();
  TransTable.Alloc(HASH_MB);
  Searcher.noInput = 1;
  Searcher.quiet = 0;
  Searcher.rootMoveCount = 0;
  pondering = 0;
}

inline std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string text((const char*)data, size);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Target 1, the command loop: each line through the engine's own dispatch,
// then the position checked; only "position" may change it.
inline std::string RunSession(const uint8_t* data, size_t size) {
  ResetEngine();
  sPosition p;
  memset(&p, 0, sizeof p);
  SetPosition(&p, START_POS);
  int heavyLeft = HEAVY_LINES;
  for (const std::string& raw : Lines(data, size)) {
    std::string line;
    if (!CappedLine(raw, &heavyLeft, &line)) continue;
    sPosition before = p;
    Parser.ExecuteCommand(&p, line.c_str());
    std::string fault = PositionFault(&p);
    std::vector<std::string> w = Words(line);
    if (fault.empty() && (w.empty() || w[0] != "position") && !SameLiveRecord(p, before))
      fault = "the position changed";
    if (!fault.empty()) return "after \"" + Shown(line) + "\": " + fault;
  }
  return "";
}

// The square a file letter and rank digit name (a1 is 0, h8 63), or -1.
inline int SquareOfText(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  return (rank - '1') * 8 + (file - 'a');
}

// The legal move with this text, found without the move reader or the
// move printer: the text is read here as two squares and a promotion
// letter, and every generated move whose from, to and promotion match is
// counted. Exactly one legal move may match; 0 when none does.
inline int LegalMoveWithText(sPosition* p, const char* word) {
  static const char letters[] = "nbrq";
  static const int promotionOf[4] = {N_PROM, B_PROM, R_PROM, Q_PROM};
  size_t length = strlen(word);
  if (length != 4 && length != 5) return 0;
  int from = SquareOfText(word[0], word[1]), to = SquareOfText(word[2], word[3]);
  if (from < 0 || to < 0) return 0;
  int promotion = 0;  // the move type a fifth letter asks for; 0: none asked
  if (length == 5) {
    const char* letter = strchr(letters, word[4]);
    if (!letter) return 0;
    promotion = promotionOf[letter - letters];
  }
  int list[2 * MAX_MOVES];
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  int found = 0, matches = 0;
  for (int* m = list; m < last; m++) {
    if (Fsq(*m) != from || Tsq(*m) != to) continue;
    if (promotion ? MoveType(*m) != promotion : IsProm(*m) != 0) continue;
    UNDO u;
    DoMove(p, *m, &u);
    int illegal = IllegalPosition(p);
    UndoMove(p, *m, &u);
    if (illegal) continue;
    found = *m;
    matches++;
  }
  return matches == 1 ? found : 0;
}

// A game under way, so that a refused FEN has a history to leave alone.
inline sPosition GameUnderWay() {
  sPosition p;
  memset(&p, 0, sizeof p);
  SetPosition(&p, START_POS);
  for (const char* word : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
    UNDO u;
    DoMove(&p, FindLegalMove(&p, word), &u);
  }
  return p;
}

// Target 2, the FEN reader: a refused text leaves the game exactly as it was;
// an accepted one gives a sound position whose FEN, as "d" prints it, reads
// back to the same record and prints the same again.
inline std::string RunFen(const uint8_t* data, size_t size) {
  static const sPosition game = GameUnderWay();
  std::string fen((const char*)data, size);
  sPosition p = game;
  char why[256] = "";
  if (!SetPositionChecked(&p, fen.c_str(), why, sizeof why)) {
    if (memcmp(&p, &game, sizeof p) != 0) return "a refused FEN changed the position";
    if (strncmp(why, "fen refused: ", 13) != 0) return "refused without a reason";
    return "";
  }
  std::string fault = PositionFault(&p);
  if (!fault.empty()) return "accepted: " + fault;
  char shown[128], again[128];
  BoardToFen(&p, shown);
  sPosition q;
  memset(&q, 0, sizeof q);
  if (!SetPositionChecked(&q, shown, why, sizeof why))
    return std::string("its printed FEN is refused: ") + shown;
  if (!SameLiveRecord(p, q)) return std::string("its printed FEN reads back differently: ") + shown;
  BoardToFen(&q, again);
  if (strcmp(shown, again) != 0) return std::string("printed twice differently: ") + shown + " / " + again;
  return "";
}

// Positions for the move words, picked by the input's first byte: castling
// both ways, en passant (one pinned), promotions, checks, and a bare ending.
const char* const MOVE_POSITIONS[] = {
    START_POS,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6",
    "8/8/3p4/KPp4r/1R3p1k/8/4P1P1/8 w - c6",
    "r3k2r/1P6/8/8/8/8/1p6/R3K2R w KQkq -",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "4k3/8/8/8/8/8/8/4K2R w K -",
};
const int MOVE_POSITION_COUNT = sizeof(MOVE_POSITIONS) / sizeof(MOVE_POSITIONS[0]);

// One word through the move reader. A move it gives must be the legal move of
// that text, from a square holding a piece of the side to move, read the same
// by the board's own text reader, and make and unmake soundly; it is then
// played. A refused word must be no legal move's text.
inline std::string WordFault(sPosition* p, const std::string& word) {
  const char* w = word.c_str();
  int move = FindLegalMove(p, w);
  int expected = LegalMoveWithText(p, w);
  if (move != expected) return move ? "not the legal move of this text" : "a legal move refused";
  if (!move) return "";
  int piece = p->pc[Fsq(move)];
  if (piece == NO_PC || Cl(piece) != p->side) return "a move from a square without a piece to move";
  sPosition before = *p;
  UNDO u;
  DoMove(p, move, &u);
  std::string fault = RecordFault(p);
  if (!fault.empty()) return "after the move: " + fault;
  UndoMove(p, move, &u);
  if (!SameLiveRecord(*p, before)) return "unmake does not give the position back";
  DoMove(p, move, &u);
  if (p->reversibleMoves == 0) p->head = 0;  // as the game does
  TrimRepetitionList(p);
  return PositionFault(p);
}

// Target 3, the move reader: the first byte picks the position, the rest is
// words (blanks and line feeds between them), read and played one by one.
inline std::string RunMoveWords(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  sPosition p;
  memset(&p, 0, sizeof p);
  SetPosition(&p, MOVE_POSITIONS[data[0] % MOVE_POSITION_COUNT]);
  std::string text((const char*)data + 1, size - 1);
  for (char& c : text)
    if (c == '\n') c = ' ';
  for (const std::string& word : Words(text)) {
    std::string fault = WordFault(&p, word);
    if (!fault.empty()) return "word \"" + Shown(word) + "\": " + fault;
  }
  return "";
}

}  // namespace fuzz
