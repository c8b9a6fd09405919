// The command loop and the UCI commands: position, go, setoption, and the
// developer commands (perft, d, eval, bench).
//
// Lines and words have no fixed length: a long game's move list arrives as
// one line and is read whole. Word buffers are sized from the text they are
// cut from, so a word can never overrun its buffer.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ostrel.h"

// The first legal move in generation order whose text is word, or with any
// text when word is null; 0 when there is none (for no word: checkmate or
// stalemate). Only moves the side to move can really play get onto the board.
int FindLegalMove(sPosition* p, const char* word) {
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  for (int* m = list; m < last; m++) {
    if (word) {
      char text[6];
      MoveToStr(*m, text);
      if (strcmp(text, word) != 0) continue;
    }
    UNDO u;
    DoMove(p, *m, &u);
    int illegal = IllegalPosition(p);
    UndoMove(p, *m, &u);
    if (!illegal) return *m;
  }
  return 0;
}

namespace {

const int BENCH_DEFAULT_DEPTH = 0;  // 0: RunBench picks its own depth
const int SHOWN_WORD_LENGTH = 40;   // how much of a rejected word "info string" repeats

const int LINE_PIECE = 4096;

// Reads one whole line of any length into line, without its line end (a
// Windows front end's CR LF as well as a plain line feed). False at the end
// of the input with nothing read; a last line without its line feed is
// still a command.
bool ReadWholeLine(std::string* line) {
  char piece[LINE_PIECE];
  line->clear();
  for (;;) {
    int result = Parser.ReadLine(piece, LINE_PIECE);
    if (result == READ_END) {
      if (line->empty()) return false;
      break;
    }
    *line += piece;
    if (result == READ_LINE) break;
  }
  // A CR that was the last character of a piece is only now known to end the line.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// A word buffer big enough for any word of text.
std::vector<char> WordBuffer(const char* text) { return std::vector<char>(strlen(text) + 1); }

// Prints "info string <what> <word>", shortening a very long word.
void ReportWord(const char* what, const char* word) {
  if ((int)strlen(word) > SHOWN_WORD_LENGTH)
    Print("info string %s %.*s...\n", what, SHOWN_WORD_LENGTH, word);
  else
    Print("info string %s %s\n", what, word);
}

int FirstLegalMove(sPosition* p) { return FindLegalMove(p, nullptr); }

bool IsGoKeyword(const char* word) {
  static const char* const keywords[] = {"ponder", "wtime", "btime", "winc",     "binc",     "movestogo",
                                         "depth",  "nodes", "mate",  "movetime", "infinite", "searchmoves"};
  for (const char* k : keywords)
    if (strcmp(word, k) == 0) return true;
  return false;
}

// Stores the value of one "go" keyword that takes a number.
void SetGoLimit(const char* key, int val) {
  static const struct {
    const char* key;
    int slot;
  } clockWords[] = {{"wtime", W_TIME}, {"btime", B_TIME}, {"winc", W_INC}, {"binc", B_INC}};
  // A clock that was given is a clock, however little it holds: below zero
  // the side is already late, and must move at once, not think for ever.
  for (const auto& c : clockWords) {
    if (strcmp(key, c.key) != 0) continue;
    bool isClock = c.slot == W_TIME || c.slot == B_TIME;
    Timer.SetData(c.slot, isClock && val < 0 ? 0 : val);
  }

  if (strcmp(key, "movestogo") == 0 && val > 0) Timer.SetData(MOVES_TO_GO, val);  // 0 or less: not given
  if (strcmp(key, "depth") == 0) Timer.SetData(MAX_DEPTH, val < 1 ? 1 : val);     // always one ply at least
  if (strcmp(key, "movetime") == 0) Timer.hardLimit = val < 0 ? 0 : val;
  if (strcmp(key, "nodes") == 0) Timer.nodeLimit = val < 0 ? 0 : val;
  if (strcmp(key, "mate") == 0) Timer.mateLimit = val < 0 ? 0 : val;
}

// The nine settings of the parameter block that the front end may change.
struct SpinOption {
  const char* name;
  int* field;
  int min, max;  // announced only; any integer is stored as given
};

const SpinOption spinOptions[] = {
    {"OwnMobility", &Data.ownMobility, 0, 300},   {"OppMobility", &Data.oppMobility, 0, 300},
    {"OwnAttack", &Data.ownAttack, 0, 300},       {"OppAttack", &Data.oppAttack, 0, 300},
    {"LMRbase", &Data.moveIsLate, 1, 100},        {"LMRstep", &Data.lmrStep, 0, 100},
    {"FutilityDepth", &Data.futilityDepth, 0, 8}, {"FutilityBase", &Data.futilityBase, 0, 1000},
    {"FutilityStep", &Data.futilityStep, 0, 100},
};

// The options this engine adds to the eleven: announced after them in the
// order of this table, their names matched whatever their case (front ends
// write "MultiPv"), a check set by "true" or "false", a spin clamped to its
// range. Each starts at its default, and at its default nothing changes.
// Adding one is one line here and a field that holds it.
enum AddedType { CHECK, SPIN };

struct AddedOption {
  const char* name;
  AddedType type;
  int* field;
  int def, min, max;
};

const int MOVE_OVERHEAD_MAX = 5000;

// "Ponder": the front end may send "go ponder". Pondering works without it;
// the option only tells front ends that it does.
int ponderAnnounced;

const AddedOption addedOptions[] = {
    {"Ponder", CHECK, &ponderAnnounced, 0, 0, 1},
    {"MultiPV", SPIN, &Searcher.multiPv, 1, 1, MAX_MULTI_PV},
    {"UCI_Chess960", CHECK, &chess960, 0, 0, 1},  // set before "position": it decides how the FEN reads
    {"UCI_LimitStrength", CHECK, &Strength.limit, 0, 0, 1},
    {"UCI_Elo", SPIN, &Strength.elo, STRENGTH_DEFAULT_ELO, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO},
    {"Move Overhead", SPIN, &Timer.moveOverhead, DEFAULT_MOVE_OVERHEAD, 0, MOVE_OVERHEAD_MAX},
    {"UCI_ShowWDL", CHECK, &Searcher.showWdl, 0, 0, 1},
    {"Skill Level", SPIN, &Strength.skill, SKILL_FULL, SKILL_MIN, SKILL_FULL},
};

bool SameTextAnyCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return false;
  return *a == *b;
}

bool IsNumberText(const char* s) {
  if (*s == '-' || *s == '+') s++;
  return *s >= '0' && *s <= '9';
}

// A value that is neither "true"/"false" nor a number leaves the option as it was.
void SetAddedOption(const AddedOption& o, const char* value) {
  if (o.type == CHECK) {
    if (SameTextAnyCase(value, "true")) *o.field = 1;
    if (SameTextAnyCase(value, "false")) *o.field = 0;
    return;
  }
  if (!IsNumberText(value)) return;
  int val = ReadInt(value);
  *o.field = Clamp(val, o.min, o.max);
}

void PrintSpin(const char* name, int def, int min, int max) {
  Print("option name %s type spin default %d min %d max %d\n", name, def, min, max);
}

void PrintAddedOption(const AddedOption& o) {
  if (o.type == CHECK)
    Print("option name %s type check default %s\n", o.name, o.def ? "true" : "false");
  else
    PrintSpin(o.name, o.def, o.min, o.max);
}

const int SPIN_SAFE_LIMIT = 10000;  // far beyond every announced range
const int HASH_DEFAULT_MB = 16;
const int HASH_MIN_MB = 1;
const int HASH_MAX_MB = 4096;

// Joins the words of text, from ptr up to the end or up to the word stop,
// with single blanks. Returns where reading stopped (after the stop word) and
// sets *stopped when the stop word was met.
char* JoinWords(char* ptr, const char* stop, std::string* out, bool* stopped) {
  std::vector<char> word = WordBuffer(ptr);
  out->clear();
  *stopped = false;
  for (;;) {
    ptr = Parser.ParseToken(ptr, word.data());
    if (word[0] == 0) return ptr;
    if (stop != nullptr && strcmp(word.data(), stop) == 0) {
      *stopped = true;
      return ptr;
    }
    if (!out->empty()) *out += ' ';
    *out += word.data();
  }
}

// After a ponder search or "go infinite" that ended by itself, the best move
// must wait for "stop" (or "ponderhit" when pondering); the front end would
// take an early best move as the answer to a question it has not asked yet.
// A front end that closes the input gets its move before the engine ends.
void HoldBestMove() {
  if (Searcher.noInput || Searcher.inputEnded) return;  // no "stop" can come
  std::string line;
  for (;;) {
    if (!ReadWholeLine(&line)) {
      Searcher.inputEnded = 1;
      return;
    }
    if (IsCommand(line.c_str(), "stop")) return;
    if (IsCommand(line.c_str(), "isready")) {
      Print("readyok\n");
    } else if (IsCommand(line.c_str(), "quit")) {
      exit(0);
    } else if (IsCommand(line.c_str(), "ponderhit") && pondering) {
      pondering = 0;
      if (!Timer.infinite) return;
    }
  }
}

// The developer command "bench [depth]".
void ParseBench(char* ptr) {
  std::vector<char> word = WordBuffer(ptr);
  Parser.ParseToken(ptr, word.data());
  int depth = word[0] ? ReadInt(word.data()) : BENCH_DEFAULT_DEPTH;
  RunBench(depth);
}

// The developer command "perft N".
void ParsePerft(sPosition* p, char* ptr) {
  std::vector<char> word = WordBuffer(ptr);
  Parser.ParseToken(ptr, word.data());
  int depth = ReadInt(word.data());
  if (depth < 1) depth = 1;
  Perft(p, depth);
}

// True when the words after "go" start with "perft".
bool IsGoPerft(char* ptr) {
  std::vector<char> word = WordBuffer(ptr);
  Parser.ParseToken(ptr, word.data());
  return strcmp(word.data(), "perft") == 0;
}

}  // namespace

// What the command loop starts from: unbuffered streams, the initial
// position and the table at its default size.
void sParser::StartSession(sPosition* p) {
  SetUnbufferedIo();
  SetPosition(p, START_POS);
  TransTable.Alloc(HASH_DEFAULT_MB);
  for (const AddedOption& o : addedOptions) *o.field = o.def;
}

void sParser::UciLoop() {
  sPosition p[1] = {};
  std::string line;

  StartSession(p);
  for (;;) {
    // The end of the input, met here or during a search, ends the engine
    // once the search it interrupted has given its best move.
    if (Searcher.inputEnded || !ReadWholeLine(&line)) exit(0);
    ExecuteCommand(p, line.c_str());  // a NUL inside the line ends the command there
  }
}

// Carries out one command line on the game position p. Unknown words are
// ignored, as front ends expect; "quit" ends the process.
void sParser::ExecuteCommand(sPosition* p, const char* line) {
  std::vector<char> command(line, line + strlen(line) + 1);
  std::vector<char> token = WordBuffer(command.data());
  char* ptr = ParseToken(command.data(), token.data());
  if (IsWordBlank(*ptr)) ptr++;  // the argument text starts after the word's end
  const char* t = token.data();

  if (strcmp(t, "uci") == 0) {
    PrintEngineHeader();
    PrintUciOptions();
    Print("uciok\n");
  } else if (strcmp(t, "isready") == 0) {
    Print("readyok\n");
  } else if (strcmp(t, "setoption") == 0) {
    SetOption(ptr);
  } else if (strcmp(t, "position") == 0) {
    ParsePosition(p, ptr);
  } else if (strcmp(t, "ucinewgame") == 0) {
    History.OnNewGame();
    Strength.OnNewGame();
  } else if (strcmp(t, "go") == 0 && IsGoPerft(ptr)) {
    ParsePerft(p, ParseToken(ptr, token.data()));  // "go perft N", as some tools send it
  } else if (strcmp(t, "go") == 0) {
    ParseGo(p, ptr);
  } else if (strcmp(t, "quit") == 0) {
    exit(0);
  } else if (strcmp(t, "perft") == 0) {
    ParsePerft(p, ptr);
  } else if (strcmp(t, "d") == 0) {
    PrintBoard(p);
  } else if (strcmp(t, "eval") == 0) {
    PrintEval(p);
  } else if (strcmp(t, "bench") == 0) {
    ParseBench(ptr);
  }
}

// Reads one line of at most n - 1 characters without its line end (the line
// feed, and a CR before it); a longer line is left in pieces for the
// following reads, each READ_PIECE but the last. READ_END at the end of the
// input with nothing read.
int sParser::ReadLine(char* str, int n) {
  int length = 0;
  int result = READ_PIECE;
  while (length < n - 1) {
    int c = ReadInputChar();
    if (c == EOF) {
      result = length == 0 ? READ_END : READ_LINE;
      break;
    }
    if (c == '\n') {
      result = READ_LINE;
      break;
    }
    str[length++] = (char)c;
  }
  if (result == READ_LINE && length > 0 && str[length - 1] == '\r') length--;
  str[length] = 0;
  return result;
}

// Skips blanks (spaces and tabs), copies the next word into token, and
// returns the position just after the word. token must have room for
// strlen(string) + 1 characters; the end of the text gives the empty word.
char* sParser::ParseToken(char* string, char* token) {
  while (IsWordBlank(*string)) string++;
  while (!IsWordBlank(*string) && *string != 0) *token++ = *string++;
  *token = 0;
  return string;
}

void sParser::PrintEngineHeader() {
  Print("id name %s %s\n", OSTREL_NAME, OSTREL_VERSION);
  Print("id author %s\n", OSTREL_AUTHOR);
}

// "position [startpos | fen <fields>] [moves <m1> <m2> ...]". A refused FEN
// leaves the game as it was; a move list stops at the first word that is not
// a legal move.
void sParser::ParsePosition(sPosition* p, char* ptr) {
  std::vector<char> word = WordBuffer(ptr);
  ptr = ParseToken(ptr, word.data());

  if (strcmp(word.data(), "fen") == 0) {
    std::string fen;
    bool sawMoves;
    ptr = JoinWords(ptr, "moves", &fen, &sawMoves);
    char why[256];
    if (!SetPositionChecked(p, fen.c_str(), why, sizeof(why))) {
      Print("info string %s\n", why);
      return;
    }
    if (!sawMoves) return;
  } else {
    ptr = ParseToken(ptr, word.data());
    SetPosition(p, START_POS);
    if (strcmp(word.data(), "moves") != 0) return;
  }

  for (;;) {
    ptr = ParseToken(ptr, word.data());
    if (word[0] == 0) break;
    int move = FindLegalMove(p, word.data());
    if (move == 0) {
      ReportWord("illegal move, rest of the list ignored:", word.data());
      break;
    }
    UNDO u;
    DoMove(p, move, &u);
    // Positions before a capture or a pawn move can never come back, so the
    // repetition list restarts there.
    if (p->reversibleMoves == 0) p->head = 0;
    TrimRepetitionList(p);
  }
}

// The words after "go" into the timer, "ponder" and the root-move list, and
// the budget of the move worked out from them; nothing is searched.
void sParser::ReadGoLimits(sPosition* p, char* ptr) {
  std::vector<char> word = WordBuffer(ptr);

  Timer.Clear();  // also drops the limits beyond the clock
  pondering = 0;
  Searcher.rootMoveCount = 0;
  Searcher.stopReceived = 0;

  ptr = ParseToken(ptr, word.data());
  while (word[0] != 0) {
    const char* w = word.data();
    if (strcmp(w, "ponder") == 0) {
      pondering = 1;
    } else if (strcmp(w, "infinite") == 0) {
      Timer.infinite = 1;
    } else if (strcmp(w, "searchmoves") == 0) {
      // The listed moves run up to the next keyword; words that are not legal
      // moves are dropped.
      for (;;) {
        ptr = ParseToken(ptr, word.data());
        if (word[0] == 0 || IsGoKeyword(word.data())) break;
        int move = FindLegalMove(p, word.data());
        bool known = false;
        for (int i = 0; i < Searcher.rootMoveCount; i++) known |= Searcher.rootMoves[i] == move;
        if (move != 0 && !known && Searcher.rootMoveCount < MAX_MOVES)
          Searcher.rootMoves[Searcher.rootMoveCount++] = move;
      }
      continue;  // the word that ended the list is examined as a keyword
    } else if (IsGoKeyword(w)) {
      std::string key = w;  // the word after a keyword is always its value
      ptr = ParseToken(ptr, word.data());
      SetGoLimit(key.c_str(), ReadInt(word.data()));
    }
    ptr = ParseToken(ptr, word.data());
  }

  Timer.SetSideData(p->side);
  Timer.SetMoveTiming();
}

// "go" with its limits; searches and prints exactly one "bestmove" line.
void sParser::ParseGo(sPosition* p, char* ptr) {
  int pv[MAX_PLY + 1];
  char bestStr[6], ponderStr[6];

  ReadGoLimits(p, ptr);
  // The search runs even without a legal move: it ages the history and the
  // table's date, which the next searches depend on.
  int fallback = FirstLegalMove(p);
  pv[0] = pv[1] = 0;
  const sSearchRequest asked = {Searcher.multiPv, Timer.nodeLimit, Searcher.quiet};
  if (Strength.Limits())
    Strength.Think(p, pv, asked);
  else
    Searcher.Think(p, pv, asked);
  // Still pondering means no "ponderhit" came: the front end has not asked yet.
  if ((pondering || Timer.infinite) && !Searcher.stopReceived) HoldBestMove();

  if (fallback == 0) {
    Print("bestmove 0000\n");
    return;
  }
  if (pv[0] == 0) {  // no iteration left a line: any legal move beats none
    pv[0] = fallback;
    pv[1] = 0;
  }
  MoveToStr(pv[0], bestStr);
  if (pv[1] != 0) {
    MoveToStr(pv[1], ponderStr);
    Print("bestmove %s ponder %s\n", bestStr, ponderStr);
  } else {
    Print("bestmove %s\n", bestStr);
  }
}

// "setoption name <name words> [value <value words>]".
void sParser::SetOption(char* ptr) {
  std::vector<char> word = WordBuffer(ptr);
  std::string name, value;
  bool hasValue;

  ptr = ParseToken(ptr, word.data());  // "name", not checked
  ptr = JoinWords(ptr, "value", &name, &hasValue);
  if (hasValue) {
    bool unused;
    JoinWords(ptr, nullptr, &value, &unused);
  }

  if (name == "Clear Hash") {
    TransTable.Clear();
    return;
  }
  if (!hasValue) return;  // a setting without a value keeps what it has
  for (const AddedOption& o : addedOptions)
    if (SameTextAnyCase(name.c_str(), o.name)) SetAddedOption(o, value.c_str());
  int val = ReadInt(value.c_str());

  // Values outside the announced ranges are stored as given, but only up to a
  // size at which no weight, margin or step can overflow the search's or the
  // evaluation's arithmetic.
  int safe = Clamp(val, -SPIN_SAFE_LIMIT, SPIN_SAFE_LIMIT);
  for (const SpinOption& o : spinOptions)
    if (name == o.name) *o.field = safe;
  if (name == "Hash") TransTable.Alloc(Clamp(val, HASH_MIN_MB, HASH_MAX_MB));
}

void sParser::PrintUciOptions() {
  for (const SpinOption& o : spinOptions) PrintSpin(o.name, *o.field, o.min, o.max);
  PrintSpin("Hash", HASH_DEFAULT_MB, HASH_MIN_MB, HASH_MAX_MB);
  Print("option name Clear Hash type button\n");
  for (const AddedOption& o : addedOptions) PrintAddedOption(o);
}
