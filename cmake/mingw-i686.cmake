# Cross-compiles the 32-bit Windows console build with Debian's MinGW-w64
# toolchain (package g++-mingw-w64-i686). Either thread model works: the
# engine runs on one thread.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OSTREL_MINGW_PREFIX i686-w64-mingw32)
set(OSTREL_MINGW_PACKAGE g++-mingw-w64-i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
