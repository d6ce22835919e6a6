#!/usr/bin/env bash
# Installs what is missing, checks the C++ files are laid out as .clang-format
# says, builds, and runs every test headless: unit and widget tests on Qt's
# offscreen platform, desktop tests each on an Xvfb of their own, then the unit
# and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# from a second build directory, the fuzz targets (clang, a third build
# directory) for a minute each, then the Qt-free parts built as Windows
# programs (mingw-w64) and their tests run under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORV_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" test

echo "== format"
# Every C++ file of the project, committed or not (the build folders are ignored).
git -C "$root" ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' |
  (cd "$root" && xargs -0 clang-format --dry-run --Werror)

echo "== build and test"
"$root/scripts/build.sh" -DORV_WERROR=ON
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

echo "== sanitizers"
ORV_BUILD_DIR="$build-asan" "$root/scripts/build.sh" -DORV_WERROR=ON -DORV_SANITIZE=ON -DORV_BENCH=OFF
(
  cd "$build-asan"
  export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
  ctest --output-on-failure -j"$(nproc)" -LE desktop
)

echo "== fuzzing"
ORV_BUILD_DIR="$build-fuzz" "$root/scripts/build.sh" -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON \
  -DORV_WERROR=ON -DORV_WITH_QT=OFF -DORV_TESTS=OFF -DORV_BENCH=OFF
"$root/fuzz/run.sh" "$build-fuzz" "${ORV_FUZZ_SECONDS:-60}"

echo "== windows (mingw-w64, tests under Wine)"
ORV_BUILD_DIR="$build-windows" "$root/scripts/build.sh" -DORV_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
wine_prefix="$build-windows/wine-prefix"
trap '"$root/scripts/wine_exec.sh" "$wine_prefix" --end-session' EXIT
"$root/scripts/wine_exec.sh" "$wine_prefix" --start-session
(cd "$build-windows" && ctest --output-on-failure --timeout 300 -j"$(nproc)")
