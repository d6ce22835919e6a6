#!/usr/bin/env bash
# Runs the desktop tests RUNS times, never retried, while busy loops keep half
# the cores busy, and counts the failures per test with each run's failure
# lines. A fault that shows in some runs only hides behind scripts/test.sh's
# one rerun; under load it shows more often.
#
#   scripts/desktop_under_load.sh [RUNS]    (default 5; builds first)
# ORV_BUILD_DIR as for scripts/build.sh. Each run keeps its screenshots in
# $build/under-load/run-N/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORV_BUILD_DIR:-$root/build}
runs=${1:-5}
"$root/scripts/build.sh" -DORV_WERROR=ON >/dev/null

cores=$(nproc)
busy=$(( cores / 2 ))
desktop_jobs=$(( cores > 4 ? cores / 2 : 2 ))
loops=()
stop_loops() { [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true; }
trap stop_loops EXIT
for _ in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  loops+=($!)
done

out=$build/under-load
rm -rf "$out"
mkdir -p "$out"
for run in $(seq "$runs"); do
  echo "== run $run of $runs ($busy of $cores cores busy)"
  (cd "$build" && ORV_SHOTS="$out/run-$run" \
    ctest -L desktop -j"$desktop_jobs" --output-junit "$out/run-$run.xml" >"$out/run-$run.log" 2>&1) || true
  grep -E "tests passed|tests failed" "$out/run-$run.log" || true
done
stop_loops
python3 - "$out" "$runs" <<'PY'
import sys, xml.etree.ElementTree as ET
out, runs = sys.argv[1], int(sys.argv[2])
failures = {}
for run in range(1, runs + 1):
    for case in ET.parse("%s/run-%d.xml" % (out, run)).getroot().iter("testcase"):
        if case.get("status") == "fail":
            lines = [l.strip() for l in (case.findtext("system-out") or "").splitlines() if l.strip()]
            why = [l for l in lines if l.startswith("FAIL")] or lines[-1:] or ["no output"]
            failures.setdefault(case.get("name"), []).append("run %d: %s" % (run, "; ".join(why)))
print("== failures per test in %d unretried runs" % runs)
for name, seen in sorted(failures.items()):
    print("%s: %d of %d" % (name, len(seen), runs))
    for line in seen:
        print("    " + line)
if not failures:
    print("none")
PY
