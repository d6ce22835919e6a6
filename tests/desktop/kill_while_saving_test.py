"""End to end: the real program, watching real loopback connections and saving
its store every two seconds, is killed (SIGKILL) at random moments and started
again, many times. After every kill the database file is a whole JSON object
that loads, and every start loads it ("WATCHER AI DB loaded (n)", never a load
failure). The store starts large, so each save takes a while.
"""

import json
import os
import random
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desk import Desktop  # noqa: E402
from loopback import Loopback  # noqa: E402

KILLS = 20
RECORDS = 3000  # a file of some 400 KB


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.loads(f.read())


def main():
    rng = random.Random(7)
    with Desktop() as d, Loopback() as lo:
        d.seed_store(RECORDS)
        lo.churn(keep=3, every=0.2)
        hits = 0
        for k in range(KILLS):
            p = d.start()
            time.sleep(rng.uniform(0.2, 2.5))
            os.kill(p.pid, signal.SIGKILL)
            p.wait()
            db = load(d.db_path)  # raises on a torn file
            assert isinstance(db, dict) and len(db) >= RECORDS, (k, len(db))
            if "::1" in db:
                assert db["::1"]["hits"] >= hits, (k, db["::1"], hits)
                hits = db["::1"]["hits"]
        lines = d.log_lines()
        loads = [l for l in lines if "WATCHER AI DB load" in l]
        assert len(loads) == KILLS, loads
        assert all("WATCHER AI DB loaded (" in l for l in loads), \
            [l for l in loads if "fail" in l]
        assert not [l for l in lines if "save fail" in l]
        assert hits > 0, "no save reached the file"
        print("%d kills; every file whole; ::1 sighted %d times in the last saved version"
              % (KILLS, hits))


if __name__ == "__main__":
    main()
