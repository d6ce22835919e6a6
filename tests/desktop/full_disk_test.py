"""End to end: the data directory on a tiny file system of its own (a tmpfs this
test mounts; it needs root and is skipped when the mount is refused).

1. The file system fills up: every save fails with its log line ("WATCHER AI DB
   save fail: ... No space left on device"), the database file stays byte for
   byte as it was, and the program keeps running and logging; once space comes
   back, the next save succeeds.
2. The file system turns read-only: saves fail (their log lines are lost with
   the log), the database file stays byte for byte, the program keeps running;
   once it is writable again, the next save succeeds and the log goes on.
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desk import Desktop  # noqa: E402
from loopback import Loopback  # noqa: E402

SKIP = 77  # ctest's SKIP_RETURN_CODE for this test
SIZE_KB = 2048
RECORDS = 2000  # a file of some 250 KB, more than is left once the disk fills
LOG_ROOM = 64 * 1024  # left free on the full disk: room for log lines, not for a save
FAIL = "WATCHER AI DB save fail: "


def mount(point, *opts):
    return subprocess.run(["mount"] + list(opts) + [point], capture_output=True, text=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fill(path, leave):
    """Fills the file system of `path` with one file, then frees `leave` bytes."""
    with open(path, "wb", buffering=0) as f:
        block = b"\0" * 65536
        try:
            while True:
                f.write(block)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass
        f.truncate(max(0, f.tell() - leave))


def pad_log(path, page=4096):
    """Appends one well-formed line that brings the log to a page boundary."""
    size = os.path.getsize(path)
    stamp = time.strftime("[%Y-%m-%d %H:%M:%S] ")
    n = (-(size + len(stamp) + 1)) % page
    with open(path, "ab") as f:
        f.write((stamp + "p" * n + "\n").encode())


def saved_after(d, t, old):
    """The database file changed (a save got through) after time t."""
    raw = read(d.db_path)
    return raw != old and os.path.getmtime(d.db_path) > t and raw


def hold_unchanged(d, p, old, seconds):
    """Over `seconds` (several even-second saves) the file stays `old`."""
    end = time.time() + seconds
    while time.time() < end:
        assert read(d.db_path) == old, "the database file changed while saves fail"
        assert p.poll() is None, "the program ended"
        time.sleep(0.05)


def main():
    with Desktop() as d:
        point = d.program_data
        r = mount(point, "-t", "tmpfs", "-o", "size=%dk" % SIZE_KB, "tmpfs")
        if r.returncode != 0:
            print("SKIP: cannot mount a tmpfs for the data directory: " + r.stderr.strip())
            return SKIP
        try:
            return run(d, point)
        finally:
            d.close_program()
            mount(point, "-o", "remount,rw")
            subprocess.run(["umount", point])


def run(d, point):
    d.seed_store(RECORDS)
    with Loopback() as lo:
        lo.churn(keep=3, every=0.2)
        p = d.start()
        d.wait_for(lambda: b"::1" in read(d.db_path), 10, "a first save with ::1")

        # 1. Full. Once the first save has failed, the log is padded to a whole
        # number of pages, so every line it gets from then on needs space that
        # the full disk must still have: a failed save must not keep any.
        filler = os.path.join(point, "filler")
        fill(filler, LOG_ROOM)
        old = read(d.db_path)
        fails = len([l for l in d.log_lines() if FAIL in l])
        d.wait_for(lambda: len([l for l in d.log_lines() if FAIL in l]) > fails, 10,
                   "a save-fail line on the full disk")
        pad_log(d.log_path)
        d.wait_for(lambda: len([l for l in d.log_lines() if FAIL in l]) >= fails + 3, 10,
                   "two more save-fail lines on the full disk, the log needing new space")
        hold_unchanged(d, p, old, 4.5)
        msgs = [l for l in d.log_lines() if FAIL in l]
        assert all("No space left on device" in l for l in msgs[fails:]), msgs[fails:]
        assert read(d.db_path) == old
        json.loads(old.decode("utf-8"))
        os.remove(filler)
        t = time.time()
        d.wait_for(lambda: saved_after(d, t, old), 6, "a save once space is back")
        json.loads(read(d.db_path).decode("utf-8"))
        full_fails = len(msgs) - fails

        # 2. Read-only.
        r = mount(point, "-o", "remount,ro")
        assert r.returncode == 0, r.stderr
        old = read(d.db_path)
        log_before = d.log()
        hold_unchanged(d, p, old, 5)
        assert d.log() == log_before  # nothing can be written, not even the log
        r = mount(point, "-o", "remount,rw")
        assert r.returncode == 0, r.stderr
        t = time.time()
        d.wait_for(lambda: saved_after(d, t, old), 6, "a save once the disk is writable")
        d.wait_for(lambda: len(d.log()) > len(log_before), 6, "the log going on")
        assert p.poll() is None
        print("full disk: %d failed saves logged, file unchanged, next save after space "
              "returned succeeded; read-only: saves failed silently, file unchanged, "
              "next save after remount succeeded" % full_fails)
    return 0


if __name__ == "__main__":
    sys.exit(main())
