// Move text, small text helpers, and the developer commands perft and d.
#include <climits>
#include <cstdarg>
#include <cstring>

#include "ostrel.h"

static const char promotionLetters[] = "nbrq";

// Formats one line and hands it to standard output in a single write, so a
// front end reading the pipe never sees a line in pieces.
void Print(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  if (n >= (int)sizeof line) n = (int)sizeof line - 1;
  fwrite(line, 1, (size_t)n, stdout);
}

// In Chess960 castling is written as the king taking its own rook (e1h1),
// the one text that cannot be mistaken for a king move.
void MoveToStr(int move, char* moveString) {
  int to = Tsq(move);
  if (chess960 && MoveType(move) == CASTLE) to = CastlingTo(Rank(to) == RANK_1 ? WHITE : BLACK, to).rookFrom;
  moveString[0] = (char)('a' + File(Fsq(move)));
  moveString[1] = (char)('1' + Rank(Fsq(move)));
  moveString[2] = (char)('a' + File(to));
  moveString[3] = (char)('1' + Rank(to));
  moveString[4] = 0;
  if (IsProm(move)) {
    moveString[4] = promotionLetters[MoveType(move) & 3];
    moveString[5] = 0;
  }
}

int ReadInt(const char* s) {
  long long value = 0;
  int sign = 1;
  while (*s == ' ') s++;
  if (*s == '-' || *s == '+') {
    if (*s == '-') sign = -1;
    s++;
  }
  for (; *s >= '0' && *s <= '9'; s++) {
    value = value * 10 + (*s - '0');
    if (value > INT_MAX) value = INT_MAX;  // a huge number means "as much as possible"
  }
  return (int)(sign * value);
}

// Only the first word of a line decides, as in the command loop; blanks
// around it do not matter ("stop " or a tab from a front end's padding).
bool IsCommand(const char* line, const char* word) {
  while (IsWordBlank(*line)) line++;
  size_t length = strlen(word);
  return strncmp(line, word, length) == 0 && (line[length] == 0 || IsWordBlank(line[length]));
}

// Counts the leaves of the legal move tree with the search's own tools:
// both generators, make, the king test, unmake; the last ply is counted
// without generating its moves (LegalMoveCount).
U64 PerftCount(sPosition* p, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return LegalMoveCount(p);
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  U64 count = 0;
  UNDO u;
  for (int* m = list; m < last; m++) {
    DoMove(p, *m, &u);
    if (!IllegalPosition(p)) count += PerftCount(p, depth - 1);
    UndoMove(p, *m, &u);
  }
  return count;
}

void Perft(sPosition* p, int depth) {
  // A private copy with an empty repetition list: the walk stores a key per
  // ply and must not run past the list or overwrite the game's keys.
  static sPosition walk;
  if (depth > REP_LIST_SIZE - 1) depth = REP_LIST_SIZE - 1;
  walk = *p;
  walk.head = 0;

  U64 total = depth <= 0 ? 1 : 0;
  if (depth > 0) {
    int list[2 * MAX_MOVES];  // captures and quiet moves together
    int* last = GenerateQuiet(&walk, GenerateCaptures(&walk, list));
    UNDO u;
    char moveString[6];
    for (int* m = list; m < last; m++) {
      DoMove(&walk, *m, &u);
      if (!IllegalPosition(&walk)) {
        U64 count = PerftCount(&walk, depth - 1);
        MoveToStr(*m, moveString);
        Print("%s: %llu\n", moveString, (unsigned long long)count);
        total += count;
      }
      UndoMove(&walk, *m, &u);
    }
  }
  Print("\n");
  Print("Nodes searched: %llu\n", (unsigned long long)total);
}

// The board with rank 8 on top, then its FEN and key.
void PrintBoard(sPosition* p) {
  static const char pieceLetters[] = "PpNnBbRrQqKk";
  const char* border = "  +---+---+---+---+---+---+---+---+";
  char line[64];
  char fen[96];

  Print("\n");
  Print("%s\n", border);
  for (int rank = 7; rank >= 0; rank--) {
    char* s = line;
    *s++ = (char)('1' + rank);
    *s++ = ' ';
    for (int file = 0; file < 8; file++) {
      int code = p->pc[rank * 8 + file];
      *s++ = '|';
      *s++ = ' ';
      *s++ = code == NO_PC ? ' ' : pieceLetters[code];
      *s++ = ' ';
    }
    *s++ = '|';
    *s = 0;
    Print("%s\n", line);
    Print("%s\n", border);
  }
  Print("    a   b   c   d   e   f   g   h\n");
  Print("\n");
  BoardToFen(p, fen);
  Print("Fen: %s\n", fen);
  Print("Key: %016llX\n", (unsigned long long)p->hashKey);
}
