"""End to end: real IPv6 loopback connections drive the real program to "alert"
by burst, with its log lines, its database record and the orange orb with the
pulse ring; once they are closed and the alert's hold (STATE_HOLD_ALERT_SEC)
has passed, back to "guard".

The connections go to a listener of this test's own on ::1, which the address
rules do not call private. Every connection is two established sockets (both
ends), so four connections are eight sightings of "::1" per scan: a burst
alert on the first scan.
"""

import math
import os
import re
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desk import Desktop, near  # noqa: E402
from timing import SCAN_INTERVAL_MS, STATE_HOLD_ALERT_SEC  # noqa: E402

CONNECTIONS = 4
ALERT_LINE = re.compile(r"\] ALERT\(h=\d+, s=\d+\.\d, b=\d+, p=\d+\) ip=::1$")
ORANGE_RING = (255, 140, 0)
BLUE_RING = (56, 189, 248)


def open_loopback_connections(n):
    lst = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    lst.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    lst.bind(("::1", 0))
    lst.listen(n)
    # 5000 and 8000 are never watched; an ephemeral port is neither, but be sure.
    assert lst.getsockname()[1] not in (5000, 8000)
    socks = [lst]
    for _ in range(n):
        c = socket.create_connection(("::1", lst.getsockname()[1]), timeout=5)
        s, _ = lst.accept()
        socks += [c, s]
    return socks


class PointerNudger(threading.Thread):
    """Moves the pointer by one pixel and back every 0.3 s, so the orb keeps
    following it (no patrol) at a place where the bubble above it leaves the
    orb and its pulse ring uncovered; one pixel is far too slow for a split."""

    def __init__(self, d, x, y):
        super().__init__(daemon=True)
        self.d, self.x, self.y = d, x, y
        self.stopped = threading.Event()

    def run(self):
        dx = 0
        while not self.stopped.wait(0.3):
            dx = 1 - dx
            self.d.xdotool("mousemove", self.x + dx, self.y)

    def stop(self):
        self.stopped.set()
        self.join()


def orb_parts(shot):
    """(ring pixels in orange, in blue, pulse ring pixels) of the orb; None
    while something covers its white dot."""
    centre = shot.centroid(lambda p: min(p) >= 235)
    if not centre:
        return None
    cx, cy = centre
    box = (max(0, int(cx) - 50), max(0, int(cy) - 50),
           min(shot.width, int(cx) + 51), min(shot.height, int(cy) + 51))

    def within(lo, hi, match):
        return [(x, y) for (x, y) in shot.find(match, box)
                if lo <= math.hypot(x - cx, y - cy) <= hi]

    # The ring sits at radius 9 to 15.2, the pulse ring at radius + 18 to + 28
    # in (255, 183, 3) at alpha 90: yellower than the orange ring.
    orange = within(7, 17, lambda p: near(p, ORANGE_RING, 60))
    blue = within(7, 17, lambda p: near(p, BLUE_RING, 60))
    pulse = within(25, 46, lambda p: p[0] > 60 and p[2] < 40 and 0.62 < p[1] / p[0] < 0.85)
    return orange, blue, pulse


def alert_orb(d, name):
    parts = orb_parts(d.screenshot(name))
    if not parts:
        return False
    orange, blue, pulse = parts
    return len(orange) >= 10 and not blue and len(pulse) >= 10


def guard_orb(d):
    parts = orb_parts(d.screenshot("guard"))
    if not parts:
        return False
    orange, blue, pulse = parts
    return len(blue) >= 10 and not orange and not pulse


def main():
    with Desktop() as d:
        d.start()
        d.xdotool("mousemove", 600, 400)
        nudger = PointerNudger(d, 600, 400)
        nudger.start()
        socks = open_loopback_connections(CONNECTIONS)
        try:
            d.wait_for(lambda: any(ALERT_LINE.search(l) for l in d.log_lines()), 10,
                       "an ALERT line for ::1 in the log")
            first = [l for l in d.log_lines() if ALERT_LINE.search(l)][0]
            assert "ALERT(h=%d," % (2 * CONNECTIONS) in first, first

            rec = d.wait_for(lambda: d.db_record("::1"), 10, "the ::1 record in the database file")
            assert rec["hits"] >= 2 * CONNECTIONS, rec
            assert len(rec["burst"]) >= 7 and rec["score"] >= 9.5, rec

            d.wait_for(lambda: alert_orb(d, "alert"), 5, "the orange orb with its pulse ring")
        finally:
            for s in socks:
                s.close()
        closed = time.time()

        # No sighting any more, but the last alert holds for STATE_HOLD_ALERT_SEC:
        # still orange well inside the hold (this far into it is the point, so
        # a fixed sleep), blue on the first scan after it.
        time.sleep(STATE_HOLD_ALERT_SEC / 2)
        d.wait_for(lambda: alert_orb(d, "held"), 3, "the alert held")
        alerts = sum(1 for l in d.log_lines() if ALERT_LINE.search(l))
        d.wait_for(lambda: guard_orb(d), STATE_HOLD_ALERT_SEC + 10, "the blue guard orb")
        back = time.time() - closed
        # The hold counts from the last sighting, on the last scan before the
        # close: up to a scan interval before it (and half a second to spare).
        least = STATE_HOLD_ALERT_SEC - SCAN_INTERVAL_MS / 1000 - 0.5
        assert back >= least, "back to guard after only %.1f s (%.1f s at least)" % (back, least)
        assert sum(1 for l in d.log_lines() if ALERT_LINE.search(l)) == alerts, d.log()
        assert d.proc.poll() is None, "the program ended"
        nudger.stop()
    print("ok")


if __name__ == "__main__":
    main()
