// The web side of the platform seam: the engine runs as a blocking program in
// a Web Worker (or under node), and its standard input is a byte queue in
// shared memory that web.js, the loader's own prelude, reads and that the
// page (or node's standard input) fills.
#include <emscripten.h>

#include <cstdio>
#include <new>

#include "ostrel.h"

// clang-format off
EM_JS(int, WebInputWaiting, (), { return Module["ostrelInputWaiting"]() ? 1 : 0; });
// clang-format on

// Non-zero when a read of standard input would not block: a byte of a line is
// in the queue or the writer has closed it (the read then meets the end).
int InputAvailable() { return WebInputWaiting(); }

// The next character of standard input, or EOF at its end.
int ReadInputChar() { return getc(stdin); }

// Milliseconds from the start of the page or process, a monotonic clock that
// the user's changes to the wall clock cannot move. Kept as a 32-bit value
// that wraps, as on the other systems: only differences are ever used.
int sTimer::GetMS() {
  double ms = emscripten_get_now();
  return (int)(uint32_t)(uint64_t)ms;
}

// No program-side buffer may hold characters of a following command, or the
// readiness test would not see them.
void SetUnbufferedIo() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
}

// The table in the module's ordinary memory: WebAssembly has no page sizes
// to choose from, but the allocator's own alignment is only 8 or 16 bytes.
void* AllocTable(size_t bytes) { return ::operator new[](bytes, std::align_val_t(CACHE_LINE), std::nothrow); }

void FreeTable(void* block) { ::operator delete[](block, std::align_val_t(CACHE_LINE)); }

// Message mode, for a page that cannot have shared memory: the program's own
// command loop never runs (the loader is told not to start it); the worker
// hands over one command line at a time between searches instead. Nothing
// can reach a running search, so it reads no input and ends by its own
// limits alone, and an infinite search or a ponder search does not wait for
// "stop": the worker is ended and a fresh one started instead.
namespace {

sPosition messagePosition[1];

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void OstrelMessageStart() {
  Init();
  History.OnNewGame();
  Parser.StartSession(messagePosition);
  Searcher.noInput = 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void OstrelMessageCommand(const char* line) {
  Parser.ExecuteCommand(messagePosition, line);
}
