# Cross-compiles the 64-bit ARM Linux build (arm64) with Debian's cross
# compiler (package g++-aarch64-linux-gnu); qemu-aarch64 (package qemu-user)
# runs it here.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(OSTREL_CROSS_TRIPLE aarch64-linux-gnu)
set(OSTREL_CROSS_PACKAGE g++-aarch64-linux-gnu)
set(OSTREL_DEBIAN_ARCH arm64)
set(OSTREL_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
