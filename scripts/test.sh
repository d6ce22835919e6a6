#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: unit and widget
# tests on Qt's offscreen platform, desktop tests each on an Xvfb of their own,
# then the unit and widget tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer from a second build directory, and the fuzz targets
# (clang, a third build directory) for a minute each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORV_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" test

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
