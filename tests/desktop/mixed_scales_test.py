"""The real program on two screens side by side (Xephyr, 1280x800 and 1024x768)
at different scale factors: wherever the pointer is, the orb sits at the
pointer plus the follow offset (CURSOR_OFFSET_X, CURSOR_OFFSET_Y) in
device-independent pixels of the pointer's screen, drawn at the factor of the
screen it is on, also where Qt's logical coordinates of the two screens leave a
gap (a screen at factor 2 is 512 logical pixels wide and ends at logical y 384)
and where the orb reaches across the boundary; and dragged across the boundary,
it trails the pointer on the path of the places it belongs at, never off it and
never out of sight; and every screen shows the desktop around the companion,
the screen whose layer Qt paints included. With equal factors it behaves as on
a single screen."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk  # noqa: E402
import orb  # noqa: E402
from pointer import HeldPointer  # noqa: E402
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y  # noqa: E402
from xev_presses import XevPresses  # noqa: E402

RING = (0x38, 0xBD, 0xF8)
OFFSET = (CURSOR_OFFSET_X, CURSOR_OFFSET_Y)
SCREENS = [(1280, 800), (1024, 768)]
# Device pixels: the orb may trail a held pointer (which moves by a pixel or
# two) by a little, and rounds to the pointer's screen's logical pixels.
TOL = 4

# name, QT_SCREEN_SCALE_FACTORS, rows of (what, pointer in device pixels, factor
# the orb is drawn at); the orb belongs at follow_point(pointer), where the
# factor of the pointer's screen scales the offset, also where the orb reaches
# over the boundary and is drawn at the other screen's.
CASES = [
    ("1;2", "1;2", [
        ("inside the first", (200, 150), 1),
        ("inside the second", (1480, 150), 2),
        ("first, at the boundary, above y 384", (1260, 300), 2),
        ("first, at the boundary, below y 384", (1260, 500), 2),
        ("first, short of the boundary, below y 384", (1200, 600), 1),
        ("second, at the boundary, below y 384", (1290, 600), 2),
        ("first, top left corner", (4, 4), 1),
        ("second, top left corner", (1282, 2), 2),
        ("first, bottom left corner", (4, 756), 1),
        ("second, near its bottom right", (2200, 680), 2),
    ]),
    ("2;1", "2;1", [
        ("inside the first", (400, 300), 2),
        ("inside the second", (1480, 150), 1),
        ("first, at the boundary", (1250, 300), 1),
        ("second, at the boundary", (1290, 600), 1),
    ]),
    ("1.5;1", "1.5;1", [
        ("inside the first", (200, 150), 1.5),
        ("inside the second", (1480, 150), 1),
        ("first, at the boundary", (1250, 300), 1),
        ("second, at the boundary", (1290, 600), 1),
    ]),
    # One factor, but not 1: Qt's coordinates leave a gap between the screens
    # here too.
    ("both at 2", "2;2", [
        ("inside the first", (200, 150), 2),
        ("inside the second", (1480, 150), 2),
        ("first, at the boundary", (1250, 300), 2),
    ]),
    ("equal factors", "1;1", [
        ("first, at the boundary", (1260, 500), 1),
        ("second", (1480, 150), 1),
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

# Drags of the pointer over the boundary: (from, to), device pixels.
DRAGS = {"1;2": [((1190, 600), (1300, 600)), ((1300, 200), (1190, 200))],
         "2;1": [((1190, 300), (1300, 300))]}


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


def wait_orb(d, want, factor, factors, what, alone=False):
    """Waits for an orb at `want` drawn at `factor` (None: at any); alone: and
    none elsewhere (not split, not on its way there)."""
    last = [None]

    def there():
        found = orbs(d.screenshot())
        last[0] = [((round(c[0]), round(c[1])), drawn_at(r, factors)) for c, r in found]
        return any(orb.dist(c, want) <= TOL and factor in (None, drawn_at(r, factors))
                   for c, r in found) and not (
                       alone and any(orb.dist(c, want) > TOL for c, _ in found))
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
    if vx == 0 and vy == 0:
        return orb.dist(p, a)
    t = max(0.0, min(1.0, ((p[0] - ax) * vx + (p[1] - ay) * vy) / float(vx * vx + vy * vy)))
    return orb.dist(p, (ax + t * vx, ay + t * vy))


def follow_point(p, factors):
    """Where the orb belongs for the pointer at device pixel `p`: the follow
    offset in the pointer's screen's own pixels."""
    left = 0
    for (w, h), f in zip(SCREENS, factors):
        if left <= p[0] < left + w and p[1] < h:
            return (p[0] + OFFSET[0] * f, p[1] + OFFSET[1] * f)
        left += w
    raise AssertionError("the pointer at %s is on no screen" % (p,))


def drag(d, pointer, factors, start, end, what):
    """Drags the pointer from `start` to `end` in steps of 6 device pixels, as
    a hand would, over the boundary: every orb a shot shows on the way lies on
    the path of the places it belongs at (it trails behind, and crosses from one
    offset to the other in a straight line), and nearly every shot shows one.
    (Without a compositor a shot now and then catches the window's shape grown
    before the frame's pixels are in: the orb missing for that one frame.)"""
    pointer.hold(*start)
    # A jump there splits the orb: the drag starts once it is whole again.
    wait_orb(d, follow_point(start, factors), None, factors, what + ": at the start",
             alone=True)
    steps = max(abs(end[0] - start[0]), abs(end[1] - start[1])) // 6
    path, empty = [], 0
    for i in range(steps + 1):
        p = (start[0] + (end[0] - start[0]) * i // steps,
             start[1] + (end[1] - start[1]) * i // steps)
        path.append(follow_point(p, factors))
        pointer.hold(*p)
        time.sleep(0.03)
        found = [c for c, _ in orbs(d.screenshot())]
        off = [c for c in found
               if min(off_line(c, a, b) for a, b in zip(path, path[1:] + path[-1:])) > 2 * TOL]
        assert not off, (what, "pointer at", p, "an orb off its path", off)
        empty += not found
    assert empty <= max(1, steps // 4), (what, "no orb in", empty, "of", steps + 1, "shots")


class RootPresses(XevPresses):
    """The button presses that reach the root window, where nothing else
    takes them, by where they were."""

    def __init__(self, d, pointer):
        """pointer: the HeldPointer, held where the companion follows it."""
        super().__init__(d, ["-root"])

        # xev on the root window says nothing once it listens: a click where
        # the pointer is held (which the companion passes, and which moves
        # nothing), again until xev reports one.
        def heard():
            if not self.presses:
                pointer.act("click", "1")
                time.sleep(0.2)
            return self.presses
        d.wait_for(heard, 10, "xev to report a click at the pointer on the root window")
        self.presses.clear()


def press(d, pointer, rows, scales, beneath, row, dx, dy, passes, what):
    _, at, where, factor = rows[row]
    pointer.hold(*at)
    wait_orb(d, where, factor, scales, what)
    q = (where[0] + dx, where[1] + dy)
    beneath.presses.clear()
    # In one go, before the orb sets out after the pointer.
    pointer.act("mousemove", q[0], q[1], "click", "1", "mousemove", at[0], at[1])
    if passes:
        d.wait_for(lambda: q in beneath.presses, 5, what + ": the press beneath")
    else:
        time.sleep(0.5)  # nothing may arrive: a fixed look
        assert q not in beneath.presses, (what, "the press on the core went beneath")


def hidden_screens(shot):
    """The screens where black covers much of the desktop: the companion's own
    dark discs and bubble are a small part of a screen, while a layer that
    nothing blends and that is not cut to the companion hides all of it."""
    out, left = [], 0
    for i, (w, h) in enumerate(SCREENS):
        pts = [(x, y) for x in range(left, left + w, 8) for y in range(0, h, 8)]
        black = sum(1 for x, y in pts if shot.pixel(x, y) == (0, 0, 0))
        if black * 4 > len(pts):
            out.append("screen %d: %d %% black" % (i, 100 * black // len(pts)))
        left += w
    return out


def scales_of(factors):
    return [float(f) for f in factors.split(";")]


def run(name, factors, rows):
    rows = [(what, at, tuple(int(round(v)) for v in follow_point(at, scales_of(factors))), factor)
            for what, at, factor in rows]
    with desk.Desktop(screens=SCREENS) as d:
        subprocess.run(["xsetroot", "-solid", "#505050"], env=d.env, check=True)
        pointer = HeldPointer(d, 2)
        try:
            pointer.hold(640, 400)
            d.start({"QT_SCREEN_SCALE_FACTORS": factors})
            scales = tuple(sorted(set(scales_of(factors))))
            by_name = {row[0]: row for row in rows}
            for what, at, want, factor in rows:
                pointer.hold(*at)
                wait_orb(d, want, factor, scales, "%s, %s" % (name, what))
            presses = RootPresses(d, pointer)
            for row, dx, dy, passes in PRESSES.get(name, []):
                press(d, pointer, by_name, scales, presses, row, dx, dy, passes,
                      "%s, %s, press at (%+d, %+d)" % (name, row, dx, dy))
            for start, end in DRAGS.get(name, []):
                drag(d, pointer, scales_of(factors), start, end,
                     "%s, drag from %s to %s" % (name, start, end))
            hidden = hidden_screens(d.screenshot(name.replace(";", "_") + "_last"))
            assert not hidden, "%s: the desktop hidden, %s" % (name, ", ".join(hidden))
        finally:
            pointer.close()


if __name__ == "__main__":
    desk.run_cases(CASES, run)
