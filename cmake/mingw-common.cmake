# What both MinGW-w64 toolchain files share: they set CMAKE_SYSTEM_PROCESSOR,
# OSTREL_MINGW_PREFIX (the target triple) and OSTREL_MINGW_PACKAGE (the
# Debian package of its compiler), then include this file.
set(CMAKE_SYSTEM_NAME Windows)

find_program(OSTREL_MINGW_CXX NAMES ${OSTREL_MINGW_PREFIX}-g++-posix ${OSTREL_MINGW_PREFIX}-g++-win32
  ${OSTREL_MINGW_PREFIX}-g++)
find_program(OSTREL_MINGW_CC NAMES ${OSTREL_MINGW_PREFIX}-gcc-posix ${OSTREL_MINGW_PREFIX}-gcc-win32
  ${OSTREL_MINGW_PREFIX}-gcc)
find_program(OSTREL_MINGW_RC NAMES ${OSTREL_MINGW_PREFIX}-windres)
if(NOT OSTREL_MINGW_CXX)
  message(FATAL_ERROR "${OSTREL_MINGW_PREFIX}-g++ not found: install ${OSTREL_MINGW_PACKAGE}")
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

# Wine runs what this build makes: the Release build then trains its profile
# under it as the Linux build does (cmake/pgo.cmake), which the 32-bit
# program gains most from. Without wine the build goes on untrained.
find_program(OSTREL_WINE NAMES wine)
if(OSTREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_WINE})
endif()
