"""The real program on two screens side by side (Xephyr, 1280x800 and 1024x768)
at different scale factors: wherever the pointer is, the orb sits at the
pointer plus (34, 38) device-independent pixels of the pointer's screen, drawn
at the factor of the screen it is on, also where Qt's logical coordinates of
the two screens leave a gap (a screen at factor 2 is 512 logical pixels wide
and ends at logical y 384) and where the orb reaches across the boundary; and
it glides across the boundary without leaving the line between where it was
and where it goes. Equal factors behave as they always did."""

import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk  # noqa: E402
import orb  # noqa: E402
from pointer import HeldPointer  # noqa: E402

RING = (0x38, 0xBD, 0xF8)
SCREENS = [(1280, 800), (1024, 768)]
# Device pixels: the orb may trail a held pointer (which moves by a pixel or
# two) by a little, and rounds to the pointer's screen's logical pixels.
TOL = 4

# name, QT_SCREEN_SCALE_FACTORS, rows of (what, pointer, orb, factor it is drawn at),
# every point in device pixels.
CASES = [
    ("1;2", "1;2", [
        ("inside the first", (200, 150), (234, 188), 1),
        ("inside the second", (1480, 150), (1548, 226), 2),
        ("first, at the boundary, above y 384", (1260, 300), (1294, 338), 2),
        ("first, at the boundary, below y 384", (1260, 500), (1294, 538), 2),
        ("first, short of the boundary, below y 384", (1200, 600), (1234, 638), 1),
        ("second, at the boundary, below y 384", (1290, 600), (1358, 676), 2),
        ("first, top left corner", (4, 4), (38, 42), 1),
        ("second, top left corner", (1282, 2), (1350, 78), 2),
        ("first, bottom left corner", (4, 756), (38, 794), 1),
        ("second, near its bottom right", (2200, 680), (2268, 756), 2),
    ]),
    ("2;1", "2;1", [
        ("inside the first", (400, 300), (468, 376), 2),
        ("inside the second", (1480, 150), (1514, 188), 1),
        ("first, at the boundary", (1250, 300), (1318, 376), 1),
        ("second, at the boundary", (1290, 600), (1324, 638), 1),
    ]),
    # One factor, but not 1: Qt's coordinates leave a gap between the screens
    # here too.
    ("both at 2", "2;2", [
        ("inside the first", (200, 150), (268, 226), 2),
        ("inside the second", (1480, 150), (1548, 226), 2),
        ("first, at the boundary", (1250, 300), (1318, 376), 2),
    ]),
    ("equal factors", "1;1", [
        ("first, at the boundary", (1260, 500), (1294, 538), 1),
        ("second", (1480, 150), (1514, 188), 1),
    ]),
]

# Presses near the orb of a pointer row: (row, dx, dy from the orb in device
# pixels, whether the press passes to what is beneath). The core is 17.2
# device-independent pixels of the orb's screen: 34.4 device pixels at 2, also
# where it reaches over the screen at 1.
PRESSES = {"1;2": [
    ("first, at the boundary, above y 384", -26, 0, False),
    ("first, at the boundary, above y 384", -46, 0, True),
    ("inside the second", 30, 0, False),
    ("inside the second", 0, 42, True),
]}

# Glides across the boundary: (from, to) pointer rows of the case, by what.
GLIDES = {"1;2": [("first, short of the boundary, below y 384",
                   "second, at the boundary, below y 384"),
                  ("inside the second", "inside the first")]}


def ring_radius(shot, centre):
    """Mean distance from `centre` of the guard-ring pixels on eight rays out to
    36 px, or None when fewer than five rays meet the ring."""
    cx, cy = centre
    found = []
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7071, 0.7071), (-0.7071, 0.7071),
                   (0.7071, -0.7071), (-0.7071, -0.7071)):
        hits = []
        for r in range(4, 37):
            x, y = int(round(cx + dx * r)), int(round(cy + dy * r))
            if 0 <= x < shot.width and 0 <= y < shot.height and \
                    desk.near(shot.pixel(x, y), RING, 45):
                hits.append(r)
        if hits:
            found.append(sum(hits) / len(hits))
    return sum(found) / len(found) if len(found) >= 5 else None


def orbs(shot):
    """(centre, ring radius) of every orb drawn: a white dot with a guard ring."""
    out = []
    for dot in orb.dots(shot):
        r = ring_radius(shot, dot)
        if r:
            out.append((dot, r))
    return out


def drawn_at(r, factors):
    """The factor, of `factors`, whose orb has a ring of radius `r` (12, give or
    take the breathing, of its device-independent pixels)."""
    best = min(factors, key=lambda f: abs(r / 12 - f))
    return best if abs(r / 12 - best) < 0.25 * best else None


def wait_orb(d, want, factor, factors, what):
    last = [None]

    def there():
        found = orbs(d.screenshot())
        last[0] = [((round(c[0]), round(c[1])), drawn_at(r, factors)) for c, r in found]
        return any(orb.dist(c, want) <= TOL and drawn_at(r, factors) == factor for c, r in found)
    try:
        d.wait_for(there, 15, what)
    except AssertionError:
        raise AssertionError("%s: want the orb at %s drawn at %s, found (centre, factor) %s" %
                             (what, want, factor, last[0]))


def off_line(p, a, b):
    """Distance of p from the segment a-b."""
    ax, ay = a
    bx, by = b
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((p[0] - ax) * vx + (p[1] - ay) * vy) / float(vx * vx + vy * vy)))
    return orb.dist(p, (ax + t * vx, ay + t * vy))


def split_off_line(p, a, b):
    """Distance of p from the segment a-b, for the first orb or the second of a
    split one, which sits up to 15.4 device-independent pixels (30.8 device
    pixels at factor 2) right of and above the first."""
    return min(off_line((p[0] - t, p[1] + t), a, b) for t in range(0, 32))


def glide(d, pointer, rows, start, end, what):
    """Moves the pointer from row `start` to row `end` and checks shots taken
    while the orb glides: each one shows an orb on the line between the two
    places."""
    a, b = rows[start], rows[end]
    pointer.hold(*a[1])
    wait_orb(d, a[2], a[3], (1, 2), what + ": at the start")
    pointer.hold(*b[1])
    shots = 0
    end_time = time.time() + 1.2
    while time.time() < end_time:
        found = orbs(d.screenshot())
        near = [c for c, _ in found if split_off_line(c, a[2], b[2]) <= 2 * TOL]
        assert near, (what, "no orb on the way from", a[2], "to", b[2], "shot", shots,
                      "found", [c for c, _ in found])
        shots += 1
    wait_orb(d, b[2], b[3], (1, 2), what + ": at the end")


class RootPresses:
    """The button presses that reach the root window, where nothing else
    takes them, by where they were."""

    def __init__(self, d):
        self.proc = d.spawn(["stdbuf", "-oL", "xev", "-root", "-event", "button"],
                            stdout=subprocess.PIPE, text=True)
        self.at = []
        threading.Thread(target=self._read, daemon=True).start()
        time.sleep(0.5)

    def _read(self):
        pressed = False
        for line in self.proc.stdout:
            if line.startswith("ButtonPress"):
                pressed = True
            m = re.search(r"root:\((-?\d+),(-?\d+)\)", line)
            if pressed and m:
                self.at.append((int(m.group(1)), int(m.group(2))))
                pressed = False


def press(d, pointer, rows, presses, row, dx, dy, passes, what):
    _, at, where, factor = rows[row]
    pointer.hold(*at)
    wait_orb(d, where, factor, (1, 2), what)
    q = (where[0] + dx, where[1] + dy)
    presses.at.clear()
    # In one go, before the orb sets out after the pointer.
    pointer.act("mousemove", q[0], q[1], "click", "1", "mousemove", at[0], at[1])
    if passes:
        d.wait_for(lambda: q in presses.at, 5, what + ": the press beneath")
    else:
        time.sleep(0.5)
        assert q not in presses.at, (what, "the press on the core went beneath")


def run(name, factors, rows):
    with desk.Desktop(screens=SCREENS) as d:
        subprocess.run(["xsetroot", "-solid", "#505050"], env=d.env, check=True)
        pointer = HeldPointer(d, 2)
        try:
            pointer.hold(640, 400)
            d.start({"QT_SCREEN_SCALE_FACTORS": factors})
            scales = tuple(sorted(set(float(f) for f in factors.split(";"))))
            by_name = {row[0]: row for row in rows}
            for what, at, want, factor in rows:
                pointer.hold(*at)
                wait_orb(d, want, factor, scales, "%s, %s" % (name, what))
            presses = RootPresses(d)
            for row, dx, dy, passes in PRESSES.get(name, []):
                press(d, pointer, by_name, presses, row, dx, dy, passes,
                      "%s, %s, press at (%+d, %+d)" % (name, row, dx, dy))
            for start, end in GLIDES.get(name, []):
                glide(d, pointer, by_name, start, end, "%s, from %s to %s" % (name, start, end))
            d.screenshot(name.replace(";", "_") + "_last")
        finally:
            pointer.close()


if __name__ == "__main__":
    desk.run_cases(CASES, run)
