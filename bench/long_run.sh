#!/usr/bin/env bash
# Runs the real program for ten minutes on an Xvfb of its own while loopback
# connections open and close (the program watches and scores them), and reports
# its memory (VmRSS) and CPU time over the run. PASS when RSS grows by no more
# than 2 MB after the first minute (start-up caches are warm by then). Runs in a
# network namespace of its own (tests/support/isolated.sh), so the program sees
# only these connections.
#
#   bench/long_run.sh [path/to/orvalune-watcher] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ORV_BINARY=${1:-$root/build/overlay/orvalune-watcher}
export ORV_LONG_RUN_SECONDS=${2:-600}
[ -x "$ORV_BINARY" ] || { echo "no program at $ORV_BINARY (build first)" >&2; exit 2; }
export ORV_ROOT=$root
exec "$root/tests/support/isolated.sh" python3 - <<'PY'
import os
import sys
import time

sys.path.insert(0, os.path.join(os.environ.get("ORV_ROOT", "."), "tests", "desktop"))
from desk import Desktop
from loopback import Loopback

SECONDS = int(os.environ["ORV_LONG_RUN_SECONDS"])
SAMPLE = 10          # seconds between samples
WARM = 60            # the first minute is not held against the program
MAX_GROWTH_KB = 2048
TICK = os.sysconf("SC_CLK_TCK")


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime


with Desktop() as d, Loopback() as lo:
    lo.churn(keep=4, every=0.25)
    p = d.start()
    t0 = time.time()
    samples = []
    print("%7s %9s %9s %8s %9s" % ("t(s)", "RSS(kB)", "CPU(s)", "CPU(%)", "conns"))
    last_t, last_cpu = 0.0, 0.0
    while True:
        t = time.time() - t0
        if p.poll() is not None:
            print("FAIL: the program ended (exit %s) after %.0f s" % (p.returncode, t))
            sys.exit(1)
        rss, cpu = rss_kb(p.pid), cpu_seconds(p.pid)
        share = "%.1f" % (100.0 * (cpu - last_cpu) / (t - last_t)) if samples else "-"
        samples.append((t, rss, cpu))
        print("%7.0f %9d %9.2f %8s %9d" % (t, rss, cpu, share, lo.opened), flush=True)
        last_t, last_cpu = t, cpu
        if t >= SECONDS:
            break
        time.sleep(min(SAMPLE, SECONDS - t + 0.01))

    after_warm = [s for s in samples if s[0] >= WARM] or samples[-1:]
    base = after_warm[0][1]
    peak = max(s[1] for s in after_warm)
    growth = peak - base
    total_t, total_cpu = samples[-1][0], samples[-1][2]
    print("RSS at %.0f s: %d kB; peak after: %d kB; growth %d kB (limit %d kB)"
          % (after_warm[0][0], base, peak, growth, MAX_GROWTH_KB))
    print("CPU: %.1f s over %.0f s = %.1f%% of a core; %d connections opened"
          % (total_cpu, total_t, 100.0 * total_cpu / total_t, lo.opened))
    log = d.log()
    fails = log.count("save fail") + log.count("load fail")
    print("log: %d lines, %d store failures" % (len(log.splitlines()), fails))
    ok = growth <= MAX_GROWTH_KB and fails == 0
    print("PASS" if ok else "FAIL")
    sys.exit(0 if ok else 1)
PY
