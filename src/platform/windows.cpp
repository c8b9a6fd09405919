// The Windows console build's clock, input readiness test and table memory.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "ostrel.h"

namespace {

// What standard input is, learned on the first poll and kept: the handle
// does not change during a run, nor does whether a person types or a front
// end pipes.
enum InputKind {
  INPUT_CONSOLE,     // a person at the keyboard
  INPUT_PIPE,        // a front end's Windows pipe, which a peek sees into
  INPUT_LINUX_PIPE,  // under wine, a Linux front end's pipe: Linux is asked
  INPUT_FILE,        // a file or a device such as NUL: a read never waits
  INPUT_UNTESTABLE,  // a pipe nothing can look into without waiting
};

int inputInitialised = 0;
HANDLE inputHandle = nullptr;
InputKind inputKind = INPUT_PIPE;

const DWORD WINDOW_AND_MOUSE_INPUT = 0x18;  // ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT
const char CTRL_Z = 0x1a;                   // the end of text input on Windows

// Under wine on Linux the program is a Linux process, and a Linux front end's pipe is
// its descriptor 0, which Linux tests without waiting (poll, no timeout):
// 1 when a read would not wait (a line, or the end of input), 0 when it
// would, -1 when Linux cannot be asked.
int LinuxInputReady() {
#if defined(__i386__) || defined(__x86_64__)
  struct {
    int fd;
    short events, revents;
  } request = {0, 0x1 /* POLLIN */, 0};
  intptr_t result;
#if defined(__i386__)
  __asm__ volatile("int $0x80"
                   : "=a"(result)
                   : "a"(168 /* poll */), "b"(&request), "c"(1), "d"(0)
                   : "memory");
#else
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(7 /* poll */), "D"(&request), "S"(1), "d"(0)
                   : "rcx", "r11", "memory");
#endif
  if (result < 0 || (request.revents & 0x20 /* POLLNVAL */)) return -1;
  return result > 0;
#else
  return -1;
#endif
}

// Under wine on a Linux host only: wine on macOS or FreeBSD runs on a kernel
// whose system calls have other numbers, and there standard input is left
// to the search's clock. Wine names its host through ntdll.
bool UnderWineOnLinux() {
  typedef void(__cdecl * HostVersion)(const char** sysname, const char** release);
  FARPROC found = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_host_version");
  if (!found) return false;
  const char* sysname = nullptr;
  const char* release = nullptr;
  reinterpret_cast<HostVersion>(reinterpret_cast<void*>(found))(&sysname, &release);
  return sysname && strcmp(sysname, "Linux") == 0;
}

// A pipe whose peek is refused as not supported is not one a peek can see
// into; any other failure is a front end that has gone, and the read that
// follows meets the end of input.
InputKind KindOfPipe(HANDLE handle) {
  DWORD bytesAvailable;
  if (PeekNamedPipe(handle, nullptr, 0, nullptr, &bytesAvailable, nullptr) ||
      GetLastError() != ERROR_NOT_SUPPORTED)
    return INPUT_PIPE;
  return UnderWineOnLinux() && LinuxInputReady() >= 0 ? INPUT_LINUX_PIPE : INPUT_UNTESTABLE;
}

void InitInput() {
  DWORD mode;
  inputInitialised = 1;
  inputHandle = GetStdHandle(STD_INPUT_HANDLE);
  if (GetConsoleMode(inputHandle, &mode)) {
    // Only key presses may wake the search; what was typed before the first
    // search is thrown away.
    inputKind = INPUT_CONSOLE;
    SetConsoleMode(inputHandle, mode & ~WINDOW_AND_MOUSE_INPUT);
    FlushConsoleInputBuffer(inputHandle);
  } else if (GetFileType(inputHandle) == FILE_TYPE_PIPE) {
    inputKind = KindOfPipe(inputHandle);
  } else {
    inputKind = INPUT_FILE;
  }
}

// What the last read took from standard input and the program has not yet
// used. One read takes all the pipe holds: a read costs as much for one byte
// as for a whole line of moves.
char inputBuffer[4096];
DWORD inputNext = 0;
DWORD inputEnd = 0;
bool inputEnded = false;

// Refills the used-up buffer with what the input holds, waiting for it if
// it holds nothing yet; false at the end of input or on a read error.
bool FillInput() {
  DWORD got = 0;
  if (inputEnded ||
      !ReadFile(GetStdHandle(STD_INPUT_HANDLE), inputBuffer, sizeof inputBuffer, &got, nullptr) || got == 0) {
    inputEnded = true;
    return false;
  }
  inputNext = 0;
  inputEnd = got;
  return true;
}

}  // namespace

// Non-zero when a read of standard input would not block. Characters already
// in the program's buffer come first, so no waiting command is hidden there.
int InputAvailable() {
  if (!inputInitialised) InitInput();
  if (inputNext < inputEnd || inputEnded) return 1;
  switch (inputKind) {
    case INPUT_CONSOLE: {
      // A single pending event, such as a key press still waiting for its
      // release, is not yet a line.
      DWORD events = 0;
      GetNumberOfConsoleInputEvents(inputHandle, &events);
      return events > 1;
    }
    case INPUT_PIPE: {
      DWORD bytesAvailable;
      if (!PeekNamedPipe(inputHandle, nullptr, 0, nullptr, &bytesAvailable, nullptr)) return 1;
      return bytesAvailable != 0;
    }
    case INPUT_LINUX_PIPE:
      return LinuxInputReady() > 0;
    case INPUT_FILE:
      return 1;
    case INPUT_UNTESTABLE:
      break;
  }
  return 0;  // the search ends on its clock; what was sent waits for the loop
}

// The next character of standard input, or EOF at its end, as text input
// reads on Windows: Ctrl-Z ends the input. A CR before the line feed is
// dropped by the line reader, as on every system.
int ReadInputChar() {
  if (inputNext == inputEnd && !FillInput()) return EOF;
  char c = inputBuffer[inputNext++];
  if (c == CTRL_Z) {
    inputEnded = true;
    inputNext = inputEnd;
    return EOF;
  }
  return (unsigned char)c;
}

// Milliseconds since the system started; wraps after about 49.7 days, which
// is harmless because only differences of two readings are used.
int sTimer::GetMS() { return (int)GetTickCount(); }

// Every reply reaches the front end at once. Standard input is read through
// the program's own buffer (ReadInputChar), which the readiness test sees,
// never through the C library's.
void SetUnbufferedIo() {
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
}

namespace {

// Under wine on Linux the table is Linux memory, and Linux maps it in 2 MB
// pages when asked (madvise, as the Linux build asks): every probe lands on
// a random bucket, and with small pages nearly every one also misses the
// processor's page cache. On Windows itself large pages need a privilege
// that a chess program is seldom given, so the table keeps ordinary pages.
const size_t HUGE_PAGE = 2 * 1024 * 1024;

void LinuxAdviseHugePages(void* block, size_t bytes) {
#if defined(__i386__) || defined(__x86_64__)
  const intptr_t MADV_HUGEPAGE = 14;
  intptr_t result;
#if defined(__i386__)
  __asm__ volatile("int $0x80"
                   : "=a"(result)
                   : "a"(219 /* madvise */), "b"(block), "c"(bytes), "d"(MADV_HUGEPAGE)
                   : "memory");
#else
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(28 /* madvise */), "D"(block), "S"(bytes), "d"(MADV_HUGEPAGE)
                   : "rcx", "r11", "memory");
#endif
  (void)result;  // a kernel without huge pages refuses the advice, and nothing changes
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace

// On a 2 MB boundary everywhere, so that under wine whole huge pages cover
// the table (the heap's own alignment is only 8 or 16 bytes).
void* AllocTable(size_t bytes) {
  void* block = ::operator new[](bytes, std::align_val_t(HUGE_PAGE), std::nothrow);
  if (block != nullptr && UnderWineOnLinux()) LinuxAdviseHugePages(block, bytes);
  return block;
}

void FreeTable(void* block) { ::operator delete[](block, std::align_val_t(HUGE_PAGE)); }
