#!/usr/bin/env bash
# The overlay's CPU cost against a full repaint of its window.
#
#   bench/overlay_cpu.sh [build-dir] [seconds] [WxH] [rounds]
#
# Runs the real program and then the full-repaint reference
# (bench/full_repaint_reference.cpp), each on a fresh Xvfb of the given size
# (default 3840x2160), lets each settle for 2 s, then measures for the given time
# (default 10 s) the CPU time of the process plus its X server. That is done
# `rounds` times (default 3), the two taking turns, and the medians are printed
# with their ratio, so that other load on the machine in one round does not
# decide the result. Exits 1 when the ratio is above the target of 0.10.
# The pointer rests, so the companion patrols and speaks its patrol lines.
# Plain Xvfb has no compositing manager, so the program also cuts its window's
# bounding shape there; set ORV_BENCH_COMPOSITOR=1 to run xcompmgr beside both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ORV_BUILD_DIR:-$root/build}}
seconds=${2:-10}
size=${3:-3840x2160}
rounds=${4:-3}
target=0.10
program=$build/overlay/orvalune-watcher
reference=$build/bench/full_repaint_reference
for b in "$program" "$reference"; do
  [ -x "$b" ] || { echo "missing $b: build first" >&2; exit 2; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# CPU seconds (user + system) a process has used so far.
cpu_seconds() {
  # Fields after the ")" that ends the command name: utime is the 12th, stime the 13th.
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($12 + $13) / hz }' <<<"$stat"
}

# measure NAME BINARY: prints "NAME program_s xserver_s total_s".
measure() {
  local name=$1 bin=$2 dir=$tmp/$1
  rm -rf "$dir"; mkdir -p "$dir/ProgramData"
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${size}x24" 3>"$dir/display" \
    2>/dev/null &
  local xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
  local display=":$(tr -d '[:space:]' <"$dir/display")"
  if [ "${ORV_BENCH_COMPOSITOR:-0}" = 1 ]; then
    DISPLAY=$display xcompmgr >/dev/null 2>&1 &
    pids+=("$!")
    sleep 0.5
  fi
  DISPLAY=$display ProgramData=$dir/ProgramData XDG_RUNTIME_DIR=$dir QT_QPA_PLATFORM=xcb \
    "$bin" >/dev/null 2>&1 &
  local app=$!
  pids+=("$app")
  sleep 2
  local a0 x0 a1 x1
  a0=$(cpu_seconds "$app")
  x0=$(cpu_seconds "$xvfb")
  sleep "$seconds"
  a1=$(cpu_seconds "$app")
  x1=$(cpu_seconds "$xvfb")
  kill "$app" "$xvfb" 2>/dev/null || true
  wait "$app" "$xvfb" 2>/dev/null || true
  awk -v n="$name" -v a="$(awk -v p="$a0" -v q="$a1" 'BEGIN{print q-p}')" \
      -v x="$(awk -v p="$x0" -v q="$x1" 'BEGIN{print q-p}')" \
      'BEGIN { printf "%s %.3f %.3f %.3f\n", n, a, x, a + x }'
}

# median FILE COLUMN: the median of one column of the rounds' lines.
median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 }
    END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for _ in $(seq "$rounds"); do
  measure program "$program" >>"$tmp/program.txt"
  measure reference "$reference" >>"$tmp/reference.txt"
done
pa=$(median "$tmp/program.txt" 2) px=$(median "$tmp/program.txt" 3) pt=$(median "$tmp/program.txt" 4)
ra=$(median "$tmp/reference.txt" 2) rx=$(median "$tmp/reference.txt" 3)
rt=$(median "$tmp/reference.txt" 4)
printf 'overlay CPU over %ss at %s, median of %s rounds
' "$seconds" "$size" "$rounds"
printf '(CPU seconds: process + X server = total, and as a share of one core)\n'
printf '  program    %6.3f + %6.3f = %6.3f  (%5.1f %%)\n' "$pa" "$px" "$pt" \
  "$(awk -v t="$pt" -v s="$seconds" 'BEGIN{print 100*t/s}')"
printf '  reference  %6.3f + %6.3f = %6.3f  (%5.1f %%)\n' "$ra" "$rx" "$rt" \
  "$(awk -v t="$rt" -v s="$seconds" 'BEGIN{print 100*t/s}')"
ratio=$(awk -v p="$pt" -v r="$rt" 'BEGIN{ printf "%.3f", (r > 0 ? p / r : 1e9) }')
echo "  ratio      $ratio (target <= $target)"
awk -v q="$ratio" -v t="$target" 'BEGIN{ exit !(q <= t) }'
