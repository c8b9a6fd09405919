# Cross-compiles the 64-bit Windows console build with Debian's MinGW-w64
# toolchain (package g++-mingw-w64-x86-64). Either thread model works: the
# engine runs on one thread.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OSTREL_MINGW_PREFIX x86_64-w64-mingw32)
set(OSTREL_MINGW_PACKAGE g++-mingw-w64-x86-64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
