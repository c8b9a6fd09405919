# Cross-compiles the 32-bit Windows console build with Debian's MinGW-w64
# toolchain (package g++-mingw-w64-i686). Either thread model works: the
# engine runs on one thread.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OSTREL_MINGW_PREFIX i686-w64-mingw32)
set(OSTREL_MINGW_PACKAGE g++-mingw-w64-i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Every Windows that still runs (Windows 8 and later) requires SSE2, so the
# 32-bit build counts on it: the compiler then does much of the 64-bit board
# arithmetic in SSE2 registers instead of in pairs of 32-bit ones, and the
# floating point in SSE2 as the 64-bit builds do. Tuned for today's
# processors: the Pentium 4's own tuning moves 64-bit values between the
# register kinds through the stack.
#
# MinGW-w64 realigns every function's stack by default, as Windows promises
# a caller only 4-byte alignment, and then makes no 64-bit arithmetic in
# SSE2 registers at all. main realigns its stack to 16 bytes whatever the
# flag (g++ does that for main), the engine starts no thread and Windows calls
# none of its functions back, and every function below main keeps the 16
# bytes: without the per-function realignment the board arithmetic goes
# into SSE2 registers again. OSTREL_ARCH still overrides the processor.
set(CMAKE_CXX_FLAGS_INIT "-march=pentium4 -mtune=generic -mfpmath=sse -mno-stackrealign")
