#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, side by side, and
# fails on any finding (a crash, a sanitizer report, a failed check, a timeout).
#   fuzz/run.sh BUILD_DIR [SECONDS]
# Each target grows its corpus in BUILD_DIR/corpus/<target>, seeded from
# tests/fixtures; findings are left in BUILD_DIR/findings/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
targets=(pattern_file_fuzz scan_fuzz)

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  # -timeout: one input taking seconds is a finding (a hang); -rss_limit_mb keeps
  # a runaway allocation from taking the machine.
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
    "$build/corpus/$t" "$root/tests/fixtures" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    done_line=$(grep -a 'DONE' "$build/$t.log" | tail -1)
    runs=$(grep -a 'stat::number_of_executed_units' "$build/$t.log" | awk '{print $2}')
    echo "$t: $runs runs, ${done_line#*DONE }"
  else
    status=1
    echo "$t: FINDING (log: $build/$t.log, input: $build/findings/$t/)"
    grep -a -E 'ERROR|SUMMARY|runtime error|^[a-z].*: ' "$build/$t.log" | head -20 || true
  fi
done
exit $status
