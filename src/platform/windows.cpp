// The Windows console build's clock, input readiness test and table memory.
#include <windows.h>

#include <cstdio>
#include <new>

#include "ostrel.h"

namespace {

// Learned on the first poll and kept: the input handle does not change
// during a run, nor does whether a person types or a front end pipes.
int inputInitialised = 0;
HANDLE inputHandle = nullptr;
int inputIsPipe = 0;

const DWORD WINDOW_AND_MOUSE_INPUT = 0x18;  // ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT

void InitInput() {
  DWORD mode;
  inputInitialised = 1;
  inputHandle = GetStdHandle(STD_INPUT_HANDLE);
  inputIsPipe = !GetConsoleMode(inputHandle, &mode);
  if (!inputIsPipe) {
    // Only key presses may wake the search; what was typed before the first
    // search is thrown away.
    SetConsoleMode(inputHandle, mode & ~WINDOW_AND_MOUSE_INPUT);
    FlushConsoleInputBuffer(inputHandle);
  }
}

}  // namespace

// Non-zero when a read of standard input would not block. A failed peek means
// the front end has gone: the read that follows meets the end of input.
int InputAvailable() {
  if (!inputInitialised) InitInput();
  if (inputIsPipe) {
    DWORD bytesAvailable;
    if (!PeekNamedPipe(inputHandle, nullptr, 0, nullptr, &bytesAvailable, nullptr)) return 1;
    return bytesAvailable != 0;
  }
  // A single pending event, such as a key press still waiting for its
  // release, is not yet a line.
  DWORD events = 0;
  GetNumberOfConsoleInputEvents(inputHandle, &events);
  return events > 1;
}

// Milliseconds since the system started; wraps after about 49.7 days, which
// is harmless because only differences of two readings are used.
int sTimer::GetMS() { return (int)GetTickCount(); }

// No program-side buffer may hold characters of a following command, or the
// readiness test would not see them.
void SetUnbufferedIo() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
}

// The table in ordinary pages: large pages on Windows need a privilege that
// a chess program is seldom given.
void* AllocTable(size_t bytes) { return ::operator new[](bytes, std::nothrow); }

void FreeTable(void* block) { ::operator delete[](block); }
