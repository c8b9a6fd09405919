# Cross-compiles the 64-bit Windows console build with Debian's MinGW-w64
# toolchain (package g++-mingw-w64-x86-64). Either thread model works: the
# engine runs on one thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTREL_MINGW_PREFIX x86_64-w64-mingw32)
find_program(OSTREL_MINGW_CXX NAMES ${OSTREL_MINGW_PREFIX}-g++-posix ${OSTREL_MINGW_PREFIX}-g++-win32
  ${OSTREL_MINGW_PREFIX}-g++)
find_program(OSTREL_MINGW_CC NAMES ${OSTREL_MINGW_PREFIX}-gcc-posix ${OSTREL_MINGW_PREFIX}-gcc-win32
  ${OSTREL_MINGW_PREFIX}-gcc)
find_program(OSTREL_MINGW_RC NAMES ${OSTREL_MINGW_PREFIX}-windres)
if(NOT OSTREL_MINGW_CXX)
  message(FATAL_ERROR "x86_64-w64-mingw32-g++ not found: install g++-mingw-w64-x86-64")
endif()
set(CMAKE_CXX_COMPILER ${OSTREL_MINGW_CXX})
if(OSTREL_MINGW_CC)
  set(CMAKE_C_COMPILER ${OSTREL_MINGW_CC})
endif()
if(OSTREL_MINGW_RC)
  set(CMAKE_RC_COMPILER ${OSTREL_MINGW_RC})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
