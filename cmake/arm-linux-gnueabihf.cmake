# Cross-compiles the 32-bit ARM Linux build (armhf: ARMv7, hardware floating
# point) with Debian's cross compiler (package g++-arm-linux-gnueabihf);
# qemu-arm (package qemu-user) runs it here.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(OSTREL_CROSS_TRIPLE arm-linux-gnueabihf)
set(OSTREL_CROSS_PACKAGE g++-arm-linux-gnueabihf)
set(OSTREL_DEBIAN_ARCH armhf)
set(OSTREL_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
