# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model):
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         [-DORV_QT_WINDOWS=$(scripts/qt_windows.sh)]
#
# Debian packages no Qt for mingw-w64: scripts/qt_windows.sh builds a static one
# from Debian's sources. Given it (ORV_QT_WINDOWS), the whole program is built
# (orvalune-watcher.exe); without it only the Qt-free parts (core/, watch/ and
# their tests). GoogleTest is built from Debian's source package.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_orv_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_orv_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_orv_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_orv_triple}-windres)

set(ORV_QT_WINDOWS "" CACHE PATH "Static Qt 5 for mingw-w64, as scripts/qt_windows.sh installs it")
set(CMAKE_FIND_ROOT_PATH /usr/${_orv_triple})
if(ORV_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ORV_QT_WINDOWS})
else()
  set(ORV_WITH_QT OFF CACHE BOOL "No Qt for mingw-w64 given (ORV_QT_WINDOWS)")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Note: linked statically so that Wine (or a bare Windows machine) needs none of
# the compiler's DLLs (libstdc++, libgcc, winpthread) beside the executables.
# The static Qt is built with a section per function: unused ones are dropped.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")

# orvalune-bench, for what is counted rather than timed under Wine (a frame's
# allocations), given Google Benchmark's sources (Debian package benchmark:
# scripts/debian_source.sh benchmark DIR).
set(ORV_BENCHMARK_SOURCE_DIR "" CACHE PATH "Google Benchmark sources, built for the target")
if(NOT ORV_BENCHMARK_SOURCE_DIR)
  set(ORV_BENCH OFF CACHE BOOL "No Google Benchmark sources given (ORV_BENCHMARK_SOURCE_DIR)")
endif()
set(ORV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources (Debian package googletest), built for the target")
# Each test runs under Wine, in a Wine prefix kept in the build tree, and
# fails where it ended before its tests were done (tests/support/wine_gtest.sh).
set(ORV_TEST_LAUNCHER
    "${CMAKE_CURRENT_LIST_DIR}/../tests/support/wine_gtest.sh;${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_exec.sh;${CMAKE_BINARY_DIR}/wine-prefix"
    CACHE STRING "Runs a cross-built test: the launcher and its arguments")
