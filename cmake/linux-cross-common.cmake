# What both ARM Linux toolchain files share: they set CMAKE_SYSTEM_PROCESSOR,
# OSTREL_CROSS_TRIPLE (the target triple, also the folder of Debian's cross
# sysroot below /usr), OSTREL_CROSS_PACKAGE (the Debian package of its
# compiler), OSTREL_DEBIAN_ARCH (the architecture the .deb is for) and
# OSTREL_QEMU (the user-mode emulator that runs the programs on this
# machine), then include this file.
set(CMAKE_SYSTEM_NAME Linux)

find_program(OSTREL_CROSS_CXX NAMES ${OSTREL_CROSS_TRIPLE}-g++)
find_program(OSTREL_CROSS_CC NAMES ${OSTREL_CROSS_TRIPLE}-gcc)
if(NOT OSTREL_CROSS_CXX)
  message(FATAL_ERROR "${OSTREL_CROSS_TRIPLE}-g++ not found: install ${OSTREL_CROSS_PACKAGE}")
endif()
set(CMAKE_CXX_COMPILER ${OSTREL_CROSS_CXX})
if(OSTREL_CROSS_CC)
  set(CMAKE_C_COMPILER ${OSTREL_CROSS_CC})
endif()

set(OSTREL_CROSS_SYSROOT /usr/${OSTREL_CROSS_TRIPLE})
# Libraries and packages come from the sysroot, never from this machine's own
# folders; roots given with -DCMAKE_FIND_ROOT_PATH (such as a GoogleTest
# built for the target) are searched as well.
list(APPEND CMAKE_FIND_ROOT_PATH ${OSTREL_CROSS_SYSROOT})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and ctest run the ARM programs through qemu-user, with the
# loader and the libraries of the cross sysroot, which the programs were
# linked against. The library path keeps the loader from taking the C
# library of an installed multiarch package (libc6:arm64) instead, as this
# machine's loader cache would have it: a loader and a C library of two
# versions break fork.
find_program(OSTREL_QEMU_PROGRAM ${OSTREL_QEMU})
if(OSTREL_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_QEMU_PROGRAM} -L ${OSTREL_CROSS_SYSROOT}
    -E LD_LIBRARY_PATH=${OSTREL_CROSS_SYSROOT}/lib)
endif()
