#!/usr/bin/env bash
# Lists 18,000 established loopback sockets with `ss` and with the program's own
# lister (BM_ListEstablished) in one run, and prints the ratio.
#
#   bench/lister_vs_ss.sh [path/to/orvalune-bench]
#
# Opens 9,000 TCP connections (both ends in this machine's table) to a listener
# of its own on 127.0.0.1, and closes them all when it ends. Only 127.0.0.1:
# the table is the whole machine's, and a watcher running meanwhile ignores
# private addresses but would score 18,000 sightings of ::1 every second. Needs
# iproute2 (scripts/setup.sh test) and a file limit of 18,100.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$root/build/bench/orvalune-bench}
connections=9000
ss_runs=50
# Every connection holds two descriptors in the holder below, plus a few spare.
want_fds=$((2 * connections + 100))

[ -x "$bench" ] || { echo "no benchmark binary at $bench (build first)" >&2; exit 2; }
command -v ss >/dev/null || { echo "ss not found: scripts/setup.sh test installs iproute2" >&2; exit 2; }
ulimit -n "$want_fds" 2>/dev/null || ulimit -n "$(ulimit -Hn)"
[ "$(ulimit -n)" -ge "$want_fds" ] || { echo "file limit $(ulimit -n) < $want_fds" >&2; exit 2; }

fifo_dir=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
  rm -rf "$fifo_dir"
}
trap cleanup EXIT
mkfifo "$fifo_dir/ready"

# The holder opens the connections, says "ready", and keeps them until killed
# (at most ten minutes, should this script be killed without its trap).
python3 - "$connections" "$fifo_dir/ready" <<'PY' &
import signal, socket, sys
n, ready = int(sys.argv[1]), sys.argv[2]
signal.signal(signal.SIGALRM, lambda *_: sys.exit(0))
signal.alarm(600)
keep = []
lst = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
lst.bind(("127.0.0.1", 0))
lst.listen(1024)
port = lst.getsockname()[1]
for _ in range(n):
    c = socket.create_connection(("127.0.0.1", port))
    s, _ = lst.accept()
    keep += [c, s]
lst.close()
with open(ready, "w") as f:
    f.write("%d\n" % len(keep))
signal.pause()
PY
holder=$!
read -r sockets < "$fifo_dir/ready"
echo "established loopback sockets held: $sockets"

ss_lines=$(ss -Htn state established | wc -l)
start=$(date +%s%N)
for _ in $(seq "$ss_runs"); do ss -Htn state established >/dev/null; done
ss_us=$(( ($(date +%s%N) - start) / ss_runs / 1000 ))

json=$("$bench" --benchmark_filter='^BM_ListEstablished$' --benchmark_repetitions=5 \
                --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)
read -r lister_us lister_seen < <(python3 -c '
import json, sys
d = json.load(sys.stdin)
m = [b for b in d["benchmarks"] if b.get("aggregate_name") == "median"][0]
scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[m["time_unit"]]
print("%.0f %d" % (m["real_time"] * scale, m["established"]))' <<<"$json")

echo "ss -Htn state established: ${ss_us} us per run (${ss_lines} lines, mean of ${ss_runs} runs)"
echo "BM_ListEstablished:        ${lister_us} us per listing (${lister_seen} established, median of 5)"
python3 -c "print('ratio ss / lister: %.2f' % ($ss_us / max($lister_us, 1)))"
