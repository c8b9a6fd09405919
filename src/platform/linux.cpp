// The Linux side of the platform seam: the millisecond clock, the
// non-blocking test for waiting input, and unbuffered standard streams.
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

#include "ostrel.h"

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

// Milliseconds from an arbitrary origin as a 32-bit value that wraps; only
// differences of two readings are ever used. The arithmetic is unsigned so
// that the wrap is defined.
int sTimer::GetMS() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  uint32_t ms = (uint32_t)tv.tv_sec * 1000u + (uint32_t)(tv.tv_usec / 1000);
  return (int)ms;
}

// No program-side buffer may hold characters of a following command, or the
// readiness test would not see them.
void SetUnbufferedIo() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
}
