#!/usr/bin/env bash
# Saving and loading 4,000 pattern records: orvalune-bench's BM_StoreSave/4000 and
# BM_StoreLoad/4000 beside python3's json.dumps / json.loads with the file write /
# read, on the same records (same addresses, four sightings a second apart each).
#   bench/store_vs_python.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ORV_BUILD_DIR:-$root/build}}
bench="$build/bench/orvalune-bench"
[ -x "$bench" ] || { echo "build $bench first (ninja -C $build orvalune-bench)" >&2; exit 1; }

ours=$("$bench" --benchmark_filter='^BM_Store(Save|Load)/4000$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json)

ORV_OURS="$ours" python3 - <<'PY'
import json, os, statistics, tempfile, time

# The records the benchmark builds: the scan's update rule applied four times, one
# second apart, to each of 4,000 addresses (see bench/store_bench.cpp).
def address(i):
    return "%d.%d.%d.%d" % (11 + i % 200, i // 200 % 256, i % 7 * 31, i % 251)

SUSPICIOUS = ("45.", "46.", "58.", "60.", "61.", "80.", "81.", "91.", "101.", "103.", "110.",
              "150.", "151.", "180.", "185.", "188.", "194.")
db = {}
now = 1765000000.123
for _ in range(4):
    for i in range(4000):
        ip, port = address(i), (443 if i % 3 else 50000 + i % 1000)
        d = db.get(ip) or {"hits": 0, "score": 0.0, "first": now, "last": 0.0, "burst": []}
        db[ip] = d
        dt = max(0, now - d["last"])
        score = max(0.0, d["score"] - dt * 0.06)
        burst = [t for t in d["burst"] + [now] if now - t <= 10]
        pts = 0.8 + (1.8 if ip.startswith(SUSPICIOUS) else 0.0)
        pts += 2.2 if len(burst) >= 4 else 0.0
        pts += 0.3 if port >= 20000 else 0.0
        d.update(hits=d["hits"] + 1, score=score + pts, last=now, burst=burst)
    now += 1.0

folder = tempfile.mkdtemp()
path = os.path.join(folder, "OrvaluneWatcher_ai_db.json")

def save():
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(json.dumps(db, ensure_ascii=False))
    os.replace(path + ".tmp", path)

def load():
    with open(path, encoding="utf-8") as f:
        return json.loads(f.read())

def median_us(fn, rounds=5, per_round=20):
    times = []
    for _ in range(rounds):
        t = time.perf_counter()
        for _ in range(per_round):
            fn()
        times.append((time.perf_counter() - t) / per_round * 1e6)
    return statistics.median(times)

save()
size = os.path.getsize(path)
py = {"save": median_us(save), "load": median_us(load)}
os.remove(path)
os.rmdir(folder)

ours = {}
for b in json.loads(os.environ["ORV_OURS"])["benchmarks"]:
    if b.get("aggregate_name") == "median":
        kind = "save" if "Save" in b["name"] else "load"
        ours[kind] = (b["real_time"], b.get("bytes", 0))

targets = {"save": 5.0, "load": 4.0}
print("4,000 records, file %d bytes (ours %d)" % (size, ours["save"][1]))
print("%-6s %12s %12s %8s %8s" % ("", "ours (us)", "python (us)", "ratio", "target"))
for kind in ("save", "load"):
    ratio = py[kind] / ours[kind][0]
    print("%-6s %12.0f %12.0f %7.1fx %7.1fx %s" % (kind, ours[kind][0], py[kind], ratio,
          targets[kind], "ok" if ratio >= targets[kind] else "BELOW TARGET"))
PY
