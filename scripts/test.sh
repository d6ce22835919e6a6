#!/usr/bin/env bash
# Installs what is missing, checks the C++ files are laid out as .clang-format
# says, builds, and runs every test headless: unit and widget tests on Qt's
# offscreen platform, desktop tests each on an Xvfb of their own, then the unit
# and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# from a second build directory, the fuzz targets (clang, a third build
# directory) for a minute each, then the program built as a Windows program
# (mingw-w64, against a static Qt built once from Debian's sources) with its
# installer and zip, and its tests, desktop test and installer test run under Wine.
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
# The desktop tests start whole desktops (X servers, window managers, software-
# rendered compositors): half the cores for them, so that none is starved into
# a timeout. A desktop test that fails is run once more and must then pass (a
# steady fault of the program fails both runs); every test that needed that is
# named at the end of this script's output with its first run's failure, since
# a fault that shows in some runs only is a fault all the same. Each run keeps
# the screenshots it names in a folder of its own, which a failing run's output
# names, so that a failure shows what the screen showed.
desktop_jobs=$(( $(nproc) > 4 ? $(nproc) / 2 : 2 ))
retried=$build/passed-on-retry.txt
rm -f "$retried"
finish() {
  [ ! -s "$retried" ] || cat "$retried"
}
trap finish EXIT
(
  cd "$build"
  ctest --output-on-failure -j"$(nproc)" -LE desktop
  export ORV_SHOTS="$build/desktop-shots"
  rm -f desktop-first.xml desktop-retry.xml
  if ! ctest --output-on-failure -j"$desktop_jobs" -L desktop --output-junit desktop-first.xml; then
    echo "== desktop tests that failed, once more"
    status=0
    ctest --output-on-failure -j"$desktop_jobs" -L desktop --rerun-failed \
      --output-junit desktop-retry.xml || status=$?
    python3 "$root/scripts/retry_report.py" desktop-first.xml desktop-retry.xml >"$retried"
    exit $status
  fi
)

echo "== Debian package (build, install, start from its entries, purge)"
if [ "$(id -u)" -eq 0 ]; then
  PYTHONDONTWRITEBYTECODE=1 ORV_BUILD_DIR="$build-deb" "$root/tests/support/isolated.sh" \
    python3 "$root/tests/packaging/deb_package_test.py"
else
  echo "NOT RUN: installing the package needs root"
fi

echo "== sanitizers"
ORV_BUILD_DIR="$build-asan" "$root/scripts/build.sh" -DORV_WERROR=ON -DORV_SANITIZE=ON -DORV_BENCH=OFF
(
  cd "$build-asan"
  export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
  ctest --output-on-failure -j"$(nproc)" -LE desktop
)

echo "== fuzzing"
ORV_BUILD_DIR="$build-fuzz" "$root/scripts/build.sh" -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON \
  -DORV_WERROR=ON -DORV_WITH_QT=OFF -DORV_TESTS=OFF -DORV_BENCH=OFF
"$root/fuzz/run.sh" "$build-fuzz" "${ORV_FUZZ_SECONDS:-60}"

echo "== windows (mingw-w64, tests under Wine)"
# The whole Windows program needs a static Qt for mingw-w64, built once from
# Debian's sources (scripts/qt_windows.sh) into a cache that later runs reuse.
# Measured here (15 cores, shared): 7.5 to 10 minutes at -j10, 38 CPU-minutes,
# of which about 3.5 minutes run on one core (configure, install): about
# 3.5 + 35 / cores minutes. From 4 cores (some 13 minutes) it fits beside the
# rest of this run within CI's 90 minutes; with fewer only the Qt-free parts
# are built and tested.
QT_BUILD_MIN_CORES=4
qt=$("$root/scripts/qt_windows.sh" --path)
if [ ! -f "$qt/.complete" ] && [ "$(nproc)" -ge $QT_BUILD_MIN_CORES ]; then
  echo "building Qt for Windows into $qt (log: $qt.log)"
  mkdir -p "$(dirname "$qt")"
  "$root/scripts/qt_windows.sh" >"$qt.log" 2>&1 || { tail -40 "$qt.log"; exit 1; }
fi
not_run=""
if [ -f "$qt/.complete" ]; then
  qt_args=(-DORV_WITH_QT=ON "-DORV_QT_WINDOWS=$qt")
else
  not_run="NOT RUN: no Qt for Windows at $qt and $(nproc) cores here (building it takes $QT_BUILD_MIN_CORES or more): the Windows program was not built, and its widget tests, its desktop test under Wine and the installer test did not run."
  echo "$not_run"
  qt_args=(-DORV_WITH_QT=OFF -DORV_QT_WINDOWS=)
fi
# Google Benchmark's sources, beside the Qt cache, for the Windows orvalune-bench.
bench_src=$("$root/scripts/debian_source.sh" benchmark "$(dirname "$qt")/sources")
ORV_BUILD_DIR="$build-windows" "$root/scripts/build.sh" -DORV_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "${qt_args[@]}" \
  "-DORV_BENCHMARK_SOURCE_DIR=$bench_src"
wine_prefix="$build-windows/wine-prefix"
trap '"$root/scripts/wine_exec.sh" "$wine_prefix" --end-session; finish' EXIT
"$root/scripts/wine_exec.sh" "$wine_prefix" --start-session
(cd "$build-windows" && ORV_SHOTS="$build-windows/desktop-shots" \
  ctest --output-on-failure --timeout 400 -j"$(nproc)")
# A frame's allocations on Windows: counted, not timed, so Wine's speed does not
# matter. On a desktop (a Wine prefix of its own on an Xvfb): a window that is
# not shown is not painted, and its frames would count nothing.
bench_prefix="$build-windows/bench-prefix"
"$root/tests/support/on_xvfb.sh" sh -c 'ORV_WINE_DISPLAY=$DISPLAY exec "$@"' - \
  "$root/scripts/wine_exec.sh" "$bench_prefix" "$build-windows/bench/orvalune-bench.exe" \
  --benchmark_filter=BM_Frame
"$root/scripts/wine_exec.sh" "$bench_prefix" --end-session
# What the tests under Wine checked only as far as Wine goes, and why.
grep -h "^not shown under Wine:" "$build-windows/Testing/Temporary/LastTest.log" || true
[ -z "$not_run" ] || echo "$not_run"
