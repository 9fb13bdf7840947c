# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compiler
# against a folder holding Debian's arm64 libraries (an unpacked root).
# Usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#          -DTESSAREL_ARM64_SYSROOT=ROOT ...
# scripts/build-arm64.sh sets everything up and uses this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triple}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${arm64_triple})

# Through the environment too: CMake 3.18 (Debian 11, the release build)
# does not hand the variable to the projects of check_ipo_supported.
if(TESSAREL_ARM64_SYSROOT)
  set(ENV{TESSAREL_ARM64_SYSROOT} "${TESSAREL_ARM64_SYSROOT}")
elseif(DEFINED ENV{TESSAREL_ARM64_SYSROOT})
  set(TESSAREL_ARM64_SYSROOT "$ENV{TESSAREL_ARM64_SYSROOT}")
endif()
if(NOT TESSAREL_ARM64_SYSROOT)
  message(FATAL_ERROR "TESSAREL_ARM64_SYSROOT: the folder with the arm64 libraries is not set")
endif()
set(CMAKE_SYSROOT ${TESSAREL_ARM64_SYSROOT})
# Try-compiles see the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSAREL_ARM64_SYSROOT)

# Libraries and headers are the root's, programs the build machine's own;
# pkg-config reads only the root's .pc files and prefixes their paths.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_SYSROOT}/usr/lib/${arm64_triple}/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})

# Programs of the target run under qemu's user-mode emulator, which takes
# the dynamic loader, the libraries and any other file it finds there from
# the root. Test discovery happens when ctest runs. (A release build, with
# no tests, needs no emulator.)
find_program(TESSAREL_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(TESSAREL_QEMU_AARCH64)
  set(TESSAREL_TARGET_EMULATOR ${TESSAREL_QEMU_AARCH64} -L ${CMAKE_SYSROOT})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSAREL_TARGET_EMULATOR})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
