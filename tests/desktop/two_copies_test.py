"""End to end: two copies of the real program share one data directory for a
minute while they watch real loopback connections, both saving the one
database file. Polled all the while, the file always loads as a whole JSON
object; every line of the shared event log has the log's line form (a line of
one copy never lands inside a line of the other); neither save ever fails.
"""

import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desk import Desktop  # noqa: E402
from loopback import Loopback  # noqa: E402

SECONDS = 60
LINE = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] .*$")


def main():
    with Desktop() as d, Loopback() as lo:
        lo.churn(keep=4, every=0.1)
        first = d.start()
        second = d.start()
        reads = distinct = 0
        last = None
        end = time.time() + SECONDS
        while time.time() < end:
            try:
                with open(d.db_path, "rb") as f:
                    raw = f.read()
            except FileNotFoundError:
                continue  # before the first save
            db = json.loads(raw.decode("utf-8"))  # raises on a torn file
            assert isinstance(db, dict), raw[:200]
            reads += 1
            if raw != last:
                distinct += 1
                last = raw
            time.sleep(0.002)
        assert first.poll() is None and second.poll() is None, "a copy ended"

        with open(d.log_path, "rb") as f:
            text = f.read().decode("utf-8")
        assert text.endswith("\n")
        lines = text.split("\n")[:-1]
        bad = [l for l in lines if not LINE.match(l)]
        assert not bad, bad[:5]
        assert text.count("ORVALUNE WATCHER started") == 2
        assert not [l for l in lines if "fail" in l], [l for l in lines if "fail" in l][:5]
        findings = [l for l in lines if " ip=::1" in l]
        assert findings, "neither copy saw the loopback connections"
        assert distinct > SECONDS // 4, distinct
        print("%d reads of the file, %d distinct versions, all whole; %d log lines, "
              "%d of them findings, all well-formed" % (reads, distinct, len(lines),
                                                        len(findings)))


if __name__ == "__main__":
    main()
