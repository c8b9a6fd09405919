// The Linux side of the platform seam: the millisecond clock, the
// non-blocking test for waiting input, unbuffered standard streams, and the
// transposition table's memory in huge pages.
#include <sys/mman.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <new>

#include "ostrel.h"

namespace {

const size_t HUGE_PAGE = (size_t)2 << 20;

}  // namespace

// Non-zero when a read of standard input would not block: a line is waiting
// or the input has ended (the read then meets the end and the engine exits).
int InputAvailable() {
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(STDIN_FILENO, &readfds);
  struct timeval timeout;
  timeout.tv_sec = 0;
  timeout.tv_usec = 0;
  return select(STDIN_FILENO + 1, &readfds, nullptr, nullptr, &timeout) > 0 &&
         FD_ISSET(STDIN_FILENO, &readfds);
}

// The next character of standard input, or EOF at its end.
int ReadInputChar() { return getc(stdin); }

// Milliseconds from an arbitrary origin as a 32-bit value that wraps; only
// differences of two readings are ever used. The clock is monotonic, so a
// change of the wall clock during a search (a time-sync daemon stepping it)
// cannot shorten or stretch the move. The arithmetic is unsigned so that
// the wrap is defined.
int sTimer::GetMS() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint32_t ms = (uint32_t)ts.tv_sec * 1000u + (uint32_t)(ts.tv_nsec / 1000000);
  return (int)ms;
}

// No program-side buffer may hold characters of a following command, or the
// readiness test would not see them.
void SetUnbufferedIo() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
}

// Every probe of the table lands somewhere new in it; in 4 KB pages nearly
// each one also misses the address translation cache. So the block starts
// on a huge-page boundary and asks the kernel for huge pages; where it has
// none the advice is ignored and the block serves in small pages.
void* AllocTable(size_t bytes) {
  void* block = ::operator new[](bytes, std::align_val_t(HUGE_PAGE), std::nothrow);
#ifdef MADV_HUGEPAGE
  if (block != nullptr) madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeTable(void* block) { ::operator delete[](block, std::align_val_t(HUGE_PAGE)); }
