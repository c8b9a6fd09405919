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
// to choose from.
void* AllocTable(size_t bytes) { return ::operator new[](bytes, std::nothrow); }

void FreeTable(void* block) { ::operator delete[](block); }
