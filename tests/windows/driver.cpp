// Plays the part of a Windows chess front end: starts the engine on real
// Windows pipes (CreatePipe, CreateProcess), talks UCI to it and checks every
// answer. Under wine a Unix pipe handed straight to the engine is no named
// pipe, so the engine's input poll could not tell whether a line waits; this
// program gives it the pipes a Windows GUI would.
//
// Usage: ostrel-win-driver.exe [engine.exe]   (default: the engine built
// beside this program, ostrel-win.exe or ostrel-win64.exe). Prints one line
// per check and "N passed, N failed"; the exit status is 1 when a check failed.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../uci_answer.h"
#include "ostrel.h"

#ifndef OSTREL_ENGINE_FILE
#define OSTREL_ENGINE_FILE "ostrel-win.exe"
#endif

namespace {

typedef std::vector<std::string> Lines;

const int START_MS = 10000;        // an engine that has not answered by then hangs
const int SEARCH_MS = 120000;      // bound for a depth-limited search under wine
const int REACTION_MS = 3000;      // "stop", "ponderhit", "quit", end of input
const int BUDGET_SLACK_MS = 1000;  // scheduling noise of a shared machine and wine
const int PAUSE_MS = 500;          // lets the engine read what it was sent so far

std::string failure;

bool Fail(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  failure = text;
  return false;
}

int Now() { return (int)GetTickCount(); }

// One engine process and the two pipes to it.
class Engine {
 public:
  ~Engine() { Kill(); }

  bool Start(const std::string& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &toEngine_, &inherit, 0)) return Fail("CreatePipe failed");
    if (!CreatePipe(&fromEngine_, &childOut, &inherit, 0)) return Fail("CreatePipe failed");
    // Our ends stay with us, or the engine would never see its input end.
    SetHandleInformation(toEngine_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromEngine_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    si.hStdError = childOut;
    PROCESS_INFORMATION pi;
    std::string commandLine = "\"" + path + "\"";
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    BOOL started =
        CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started) return Fail("CreateProcess(%s) failed, error %lu", path.c_str(), GetLastError());
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    return true;
  }

  bool Send(const std::string& line) { return SendText(line + "\n"); }

  // Exactly these bytes, in one write.
  bool SendText(const std::string& text) {
    DWORD written = 0;
    if (!WriteFile(toEngine_, text.data(), (DWORD)text.size(), &written, nullptr) || written != text.size())
      return Fail("writing \"%s\" to the engine failed", text.c_str());
    return true;
  }

  // One output line without its line end; false when none came within the
  // time or the engine's output ended.
  bool ReadLine(std::string* line, int timeoutMs) {
    int start = Now();
    for (;;) {
      size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        *line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        // The C runtime writes text mode: "\r\n" at every line end.
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return true;
      }
      DWORD available = 0;
      if (!PeekNamedPipe(fromEngine_, nullptr, 0, nullptr, &available, nullptr)) return false;
      if (available > 0) {
        char chunk[4096];
        DWORD got = 0;
        if (!ReadFile(fromEngine_, chunk, available < sizeof chunk ? available : sizeof chunk, &got, nullptr))
          return false;
        pending_.append(chunk, got);
        continue;
      }
      if (Now() - start >= timeoutMs) return false;
      Sleep(1);
    }
  }

  // Lines up to and including the first one that begins with prefix.
  bool ReadUntil(const char* prefix, Lines* lines, int timeoutMs) {
    int start = Now();
    std::string line;
    for (;;) {
      int left = timeoutMs - (Now() - start);
      if (left < 0 || !ReadLine(&line, left))
        return Fail("no \"%s\" within %d ms (%d lines before)", prefix, timeoutMs, (int)lines->size());
      lines->push_back(line);
      if (line.compare(0, strlen(prefix), prefix) == 0) return true;
    }
  }

  // Everything the engine writes within the time, without waiting longer.
  void Drain(Lines* lines, int ms) {
    int start = Now();
    std::string line;
    while (Now() - start < ms)
      if (ReadLine(&line, 10)) lines->push_back(line);
  }

  void CloseInput() {
    if (toEngine_) CloseHandle(toEngine_);
    toEngine_ = nullptr;
  }

  bool WaitExit(int timeoutMs, DWORD* status) {
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(process_, status);
    return true;
  }

  void Kill() {
    if (process_) {
      DWORD status;
      if (!WaitExit(0, &status)) TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
    CloseInput();
    if (fromEngine_) CloseHandle(fromEngine_);
    process_ = fromEngine_ = nullptr;
    pending_.clear();
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE toEngine_ = nullptr;
  HANDLE fromEngine_ = nullptr;
  std::string pending_;
};

// --- Chess knowledge, from the engine's own perft-proven generator ---------

// Plays one move given as text; false when it is not legal here.
bool Play(sPosition* p, const std::string& text) {
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* end = GenerateQuiet(p, GenerateCaptures(p, list));
  for (int* m = list; m < end; m++) {
    char mine[6];
    MoveToStr(*m, mine);
    if (text != mine) continue;
    UNDO u;
    DoMove(p, *m, &u);
    if (!IllegalPosition(p)) return true;
    UndoMove(p, *m, &u);
  }
  return false;
}

Lines Words(const std::string& text) {
  Lines words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') i++;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') j++;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// The position every search below starts from, as the engine is told it.
const char GAME_MOVES[] = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6";

sPosition GamePosition() {
  sPosition p;
  SetPosition(&p, START_POS);
  for (const std::string& move : Words(GAME_MOVES)) Play(&p, move);
  return p;
}

// "bestmove X" or "bestmove X ponder Y", both moves legal in turn.
bool CheckBestMove(const std::string& line, std::string* best) {
  Lines words = Words(line);
  bool shapeOk = (words.size() == 2 || (words.size() == 4 && words[2] == "ponder")) && words[0] == "bestmove";
  if (!shapeOk) return Fail("malformed best-move line \"%s\"", line.c_str());
  sPosition p = GamePosition();
  if (!Play(&p, words[1])) return Fail("illegal best move in \"%s\"", line.c_str());
  if (words.size() == 4 && !Play(&p, words[3])) return Fail("illegal ponder move in \"%s\"", line.c_str());
  if (best) *best = line.substr(9);
  return true;
}

struct Info {
  int depth, time, nps, score;
  unsigned nodes;
  std::string type;
  Lines pv;
};

// An "info depth" line must be exactly what the engine's format writes:
// re-rendering the parsed values gives the line back, and its line is legal.
bool ParseInfo(const std::string& line, Info* info) {
  char type[16];
  int used = 0;
  if (sscanf(line.c_str(), "info depth %d time %d nodes %u nps %d score %15s %d pv %n", &info->depth,
             &info->time, &info->nodes, &info->nps, type, &info->score, &used) != 6 ||
      used == 0)
    return Fail("malformed info line \"%s\"", line.c_str());
  info->type = type;
  info->pv = Words(line.substr(used));
  char head[256];
  snprintf(head, sizeof head, "info depth %d time %d nodes %u nps %d score %s %d pv ", info->depth,
           info->time, info->nodes, info->nps, type, info->score);
  std::string rebuilt = head;
  for (const std::string& move : info->pv) rebuilt += move + " ";
  if (rebuilt != line || info->pv.empty() || (info->type != "cp" && info->type != "mate"))
    return Fail("info line not in the engine's format: \"%s\"", line.c_str());
  sPosition p = GamePosition();
  for (const std::string& move : info->pv)
    if (!Play(&p, move)) return Fail("illegal move %s in the line \"%s\"", move.c_str(), line.c_str());
  return true;
}

// All lines of one search: info lines (and the saving line), then bestmove.
bool CheckSearchOutput(const Lines& lines, std::vector<Info>* infos) {
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    const std::string& line = lines[i];
    if (line.compare(0, 11, "info depth ") == 0) {
      Info info;
      if (!ParseInfo(line, &info)) return false;
      if (!infos->empty() && (info.depth < infos->back().depth || info.nodes < infos->back().nodes))
        return Fail("depth or nodes went back at \"%s\"", line.c_str());
      infos->push_back(info);
    } else if (line.compare(0, 20, " info string saving ") != 0 && line != "readyok") {
      return Fail("unexpected line during a search: \"%s\"", line.c_str());
    }
  }
  if (infos->empty() || infos->front().depth != 1) return Fail("the search printed no info line for depth 1");
  return CheckBestMove(lines.back(), nullptr);
}

bool Contains(const Lines& lines, const char* text) {
  for (const std::string& line : lines)
    if (line == text) return true;
  return false;
}

// --- The checks ---------------------------------------------------------------

std::string enginePath;

bool StartEngine(Engine* e) {
  if (!e->Start(enginePath)) return false;
  Lines lines;
  return e->Send("isready") && e->ReadUntil("readyok", &lines, START_MS);
}

bool CheckUci(Engine* e) {
  const char* const* expected = kUciAnswerAfterName;
  const int count = sizeof kUciAnswerAfterName / sizeof kUciAnswerAfterName[0];
  Lines lines;
  if (!e->Send("uci") || !e->ReadUntil("uciok", &lines, START_MS)) return false;
  if ((int)lines.size() != count + 1)
    return Fail("\"uci\" gave %d lines, not %d", (int)lines.size(), count + 1);
  if (lines[0].compare(0, 14, "id name Ostrel") != 0) return Fail("first line \"%s\"", lines[0].c_str());
  for (int i = 0; i < count; i++)
    if (lines[i + 1] != expected[i])
      return Fail("line %d is \"%s\", not \"%s\"", i + 2, lines[i + 1].c_str(), expected[i]);
  return true;
}

bool CheckIsReady(Engine* e) {
  std::string line;
  if (!e->Send("isready") || !e->ReadLine(&line, START_MS)) return Fail("no answer to isready");
  return line == "readyok" || Fail("isready answered \"%s\"", line.c_str());
}

// Windows front ends often end their lines with CR LF; the C runtime's text
// mode hands the engine a plain line feed, so the command is understood.
bool CheckCrLf(Engine* e) {
  std::string line;
  if (!e->Send("isready\r") || !e->ReadLine(&line, START_MS))
    return Fail("no answer to isready ended by CR LF");
  return line == "readyok" || Fail("isready ended by CR LF answered \"%s\"", line.c_str());
}

// The CR and the LF of one line end may come in two reads: the engine,
// having read "isready" and the CR, must wait for what follows before it
// knows that the CR is part of the line end, not of the command.
bool CheckCrLfInTwoReads(Engine* e) {
  std::string line;
  if (!e->SendText("isready\r")) return false;
  Sleep(PAUSE_MS);  // the engine reads what has come so far
  if (!e->SendText("\n") || !e->ReadLine(&line, START_MS))
    return Fail("no answer to isready whose CR and LF came apart");
  return line == "readyok" || Fail("isready whose CR and LF came apart answered \"%s\"", line.c_str());
}

// Ctrl-Z ends text input on Windows, even in the middle of a read: the
// line before it is still carried out, nothing after it is. A fresh engine,
// since this one's input is over.
bool CheckCtrlZEndsTheInput(Engine*) {
  Engine e;
  Lines lines;
  if (!StartEngine(&e) || !e.SendText("isready\x1a"
                                      "isready\nisready\n"))
    return false;
  DWORD status = 1;
  if (!e.WaitExit(REACTION_MS, &status)) return Fail("still running %d ms after Ctrl-Z", REACTION_MS);
  e.Drain(&lines, 100);
  int answers = 0;
  for (const std::string& line : lines) answers += line == "readyok";
  if (answers != 1) return Fail("%d answers to isready around Ctrl-Z, not 1", answers);
  return status == 0 || Fail("exit status %lu after Ctrl-Z", status);
}

bool SendGamePosition(Engine* e) { return e->Send(std::string("position startpos moves ") + GAME_MOVES); }

// A game late in its course, as a front end sends it before every move: 232
// knight moves there and back, then 1. e4 e5 2. Nf3 Nc6, 1,203 characters in
// all. The time to "readyok" is what the engine loses reading it; the board
// shows whether the whole line arrived.
bool CheckLongPosition(Engine* e) {
  static const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  Lines moves;
  for (int i = 0; i < 232; i++) moves.push_back(shuffle[i % 4]);
  for (const std::string& move : Words("e2e4 e7e5 g1f3 b8c6")) moves.push_back(move);
  std::string line = "position startpos moves";
  sPosition p;
  SetPosition(&p, START_POS);
  for (const std::string& move : moves) {
    line += " " + move;
    Play(&p, move);
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  Lines lines;
  if (!e->Send(line) || !e->Send("isready") || !e->ReadUntil("readyok", &lines, START_MS)) return false;
  QueryPerformanceCounter(&end);
  printf("      %d characters and isready: readyok after %.2f ms\n", (int)line.size(),
         1000.0 * (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart);
  char fen[96];
  BoardToFen(&p, fen);
  std::string expected = std::string("Fen: ") + fen;
  lines.clear();
  if (!e->Send("d") || !e->ReadUntil("Key: ", &lines, START_MS)) return false;
  return Contains(lines, expected.c_str()) || Fail("the board after it is not \"%s\"", expected.c_str());
}

// The search is shown whole ("> " sent, "< " received), so that the test
// script can replay it to the Linux build and compare line by line.
bool CheckGoDepth(Engine* e) {
  const std::string position = std::string("position startpos moves ") + GAME_MOVES;
  Lines lines;
  std::vector<Info> infos;
  if (!e->Send(position) || !e->Send("go depth 6")) return false;
  bool ended = e->ReadUntil("bestmove", &lines, SEARCH_MS);
  printf("      > %s\n      > go depth 6\n", position.c_str());
  for (const std::string& line : lines) printf("      < %s\n", line.c_str());
  if (!ended || !CheckSearchOutput(lines, &infos)) return false;
  if (infos.back().depth != 6) return Fail("the last info line is for depth %d", infos.back().depth);
  // The best move and the ponder move are the head of the last line shown.
  const Lines& pv = infos.back().pv;
  std::string expected = "bestmove " + pv[0] + (pv.size() > 1 ? " ponder " + pv[1] : "");
  if (lines.back() != expected)
    return Fail("\"%s\" after the line \"%s ...\"", lines.back().c_str(), expected.c_str());
  return true;
}

// 2000 ms on each clock: the budget is 2000 / 40 - 10 = 40 ms, half as much
// again while the root is in trouble, and the first iteration always ends.
bool CheckGoClock(Engine* e) {
  Lines lines;
  std::vector<Info> infos;
  if (!SendGamePosition(e)) return false;
  int start = Now();
  if (!e->Send("go wtime 2000 btime 2000") || !e->ReadUntil("bestmove", &lines, SEARCH_MS)) return false;
  int elapsed = Now() - start;
  if (!CheckSearchOutput(lines, &infos)) return false;
  if (elapsed > 60 + BUDGET_SLACK_MS) return Fail("took %d ms for a 40 ms budget", elapsed);
  printf("      go wtime 2000 btime 2000: bestmove after %d ms, depth %d, engine's time %d ms\n", elapsed,
         infos.back().depth, infos.back().time);
  return true;
}

// Nothing but info lines (and readyok) within ms: the search is still running.
bool StillSearching(Engine* e, int ms, Lines* lines) {
  e->Drain(lines, ms);
  for (const std::string& line : *lines)
    if (line.compare(0, 8, "bestmove") == 0) return Fail("the search ended by itself: \"%s\"", line.c_str());
  return true;
}

bool CheckStopInfinite(Engine* e) {
  Lines lines;
  std::vector<Info> infos;
  if (!SendGamePosition(e) || !e->Send("go infinite") || !StillSearching(e, 1500, &lines)) return false;
  // A front end asks whether the engine is alive during long searches.
  if (!e->Send("isready") || !StillSearching(e, 1000, &lines)) return false;
  if (!Contains(lines, "readyok")) return Fail("no readyok during the search");
  int start = Now();
  if (!e->Send("stop") || !e->ReadUntil("bestmove", &lines, REACTION_MS)) return false;
  printf("      stop answered after %d ms\n", Now() - start);
  return CheckSearchOutput(lines, &infos);
}

// A front end may write several commands at once: the engine then reads
// "stop" together with "go infinite", and its poll must find it waiting in
// the engine's own buffer, where no peek at the pipe can see it.
bool CheckStopInSameWrite(Engine* e) {
  Lines lines;
  std::vector<Info> infos;
  int start = Now();
  if (!SendGamePosition(e) || !e->Send("go infinite\nstop") || !e->ReadUntil("bestmove", &lines, REACTION_MS))
    return false;
  printf("      bestmove after %d ms\n", Now() - start);
  return CheckSearchOutput(lines, &infos);
}

// While pondering the clock does not count; after ponderhit the 40 ms budget,
// counted from the start of the search, is long spent.
bool CheckPonderHit(Engine* e) {
  Lines lines;
  std::vector<Info> infos;
  if (!SendGamePosition(e) || !e->Send("go ponder wtime 2000 btime 2000") || !StillSearching(e, 1500, &lines))
    return false;
  int start = Now();
  if (!e->Send("ponderhit") || !e->ReadUntil("bestmove", &lines, REACTION_MS)) return false;
  printf("      ponderhit answered after %d ms\n", Now() - start);
  return CheckSearchOutput(lines, &infos);
}

// A 32-bit process cannot have 4096 MB: the table must shrink, not crash. A
// 64-bit one takes it (or shrinks, where the memory is not there).
bool CheckHugeHash(Engine* e) {
  Lines lines;
  std::vector<Info> infos;
  if (!e->Send("setoption name Hash value 4096") || !e->Send("isready") ||
      !e->ReadUntil("readyok", &lines, 60000))
    return false;
  lines.clear();
  if (!SendGamePosition(e) || !e->Send("go depth 5") || !e->ReadUntil("bestmove", &lines, SEARCH_MS) ||
      !CheckSearchOutput(lines, &infos))
    return false;
  lines.clear();
  return e->Send("setoption name Hash value 16") && e->Send("isready") &&
         e->ReadUntil("readyok", &lines, START_MS);
}

bool CheckQuit(Engine* e) {
  DWORD status = 1;
  if (!e->Send("quit")) return false;
  if (!e->WaitExit(REACTION_MS, &status)) return Fail("still running %d ms after quit", REACTION_MS);
  return status == 0 || Fail("exit status %lu after quit", status);
}

// A fresh engine for the checks that end it in the middle of a search.
bool EndDuringSearch(bool byQuit) {
  Engine e;
  Lines lines;
  if (!StartEngine(&e) || !SendGamePosition(&e) || !e.Send("go infinite") ||
      !StillSearching(&e, 1000, &lines))
    return false;
  if (byQuit) {
    if (!e.Send("quit")) return false;
  } else {
    e.CloseInput();
  }
  DWORD status = 1;
  int start = Now();
  if (!e.WaitExit(REACTION_MS, &status))
    return Fail("still running %d ms after the %s", REACTION_MS, byQuit ? "quit" : "end of input");
  printf("      process ended %d ms after the %s\n", Now() - start, byQuit ? "quit" : "end of input");
  return status == 0 || Fail("exit status %lu", status);
}

bool CheckQuitDuringSearch(Engine*) { return EndDuringSearch(true); }
bool CheckEndOfInputDuringSearch(Engine*) { return EndDuringSearch(false); }

struct Check {
  const char* name;
  bool (*run)(Engine* e);
};

// The table is allocated in this process, as the engine allocates its own:
// each bucket of four slots must be one cache line.
bool CheckTableOnCacheLine(Engine*) {
  for (int mb : {1, 16}) {
    TransTable.Alloc(mb);
    if (reinterpret_cast<uintptr_t>(TransTable.tt) % CACHE_LINE != 0) {
      failure = "the " + std::to_string(mb) + " MB table does not start on a cache line";
      return false;
    }
  }
  return true;
}

const Check checks[] = {
    {"uci answer", CheckUci},
    {"isready", CheckIsReady},
    {"isready ended by CR LF", CheckCrLf},
    {"isready ended by CR LF in two writes", CheckCrLfInTwoReads},
    {"Ctrl-Z ends the input in the middle of a read", CheckCtrlZEndsTheInput},
    {"a position line of 1,203 characters, then isready", CheckLongPosition},
    {"position with moves, go depth 6", CheckGoDepth},
    {"go wtime 2000 btime 2000 within its budget", CheckGoClock},
    {"stop during go infinite (isready answered)", CheckStopInfinite},
    {"stop written together with go infinite", CheckStopInSameWrite},
    {"ponderhit during go ponder", CheckPonderHit},
    {sizeof(void*) == 4 ? "Hash 4096 falls back in a 32-bit process" : "Hash 4096 in a 64-bit process",
     CheckHugeHash},
    {"the table starts on a cache line", CheckTableOnCacheLine},
    {"quit ends with status 0", CheckQuit},
    {"quit during a search ends with status 0", CheckQuitDuringSearch},
    {"end of input during a search ends with status 0", CheckEndOfInputDuringSearch},
};

std::string DefaultEnginePath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, n);
  size_t slash = self.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + OSTREL_ENGINE_FILE;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  enginePath = argc > 1 ? argv[1] : DefaultEnginePath();
  Init();

  Engine engine;
  int passed = 0, failed = 0;
  bool started = StartEngine(&engine);
  if (!started) printf("FAIL  start %s: %s\n", enginePath.c_str(), failure.c_str());
  for (const Check& check : checks) {
    if (!started) break;
    failure.clear();
    int start = Now();
    bool ok = check.run(&engine);
    int ms = Now() - start;
    if (ok) {
      passed++;
      printf("ok    %s (%d ms)\n", check.name, ms);
    } else {
      failed++;
      printf("FAIL  %s: %s (%d ms)\n", check.name, failure.c_str(), ms);
      // The next check gets an engine in a known state.
      engine.Kill();
      started = StartEngine(&engine);
      if (!started) printf("FAIL  restart %s: %s\n", enginePath.c_str(), failure.c_str());
    }
  }
  if (!started) failed++;
  printf("driver: %d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
