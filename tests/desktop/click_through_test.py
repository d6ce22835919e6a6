"""The real program on a private X desktop: data directory and start line, the
orb where it must be in the guard colours, and clicks that go through the
overlay everywhere except on the companion. Run plain, with QT_SCALE_FACTOR=2
and with two screens. Xvfb has no compositing manager, so this also shows the
program cutting its window down to the companion there (the desktop around it
must not turn black)."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk  # noqa: E402
from key_window import KeyWindow  # noqa: E402
from pointer import HeldPointer  # noqa: E402

RING = (0x38, 0xBD, 0xF8)
OFFSET = (34, 38)
CASES = [
    ("plain", dict(width=1280, height=800), {}, 1),
    ("scale 2", dict(width=1280, height=800), {"QT_SCALE_FACTOR": "2"}, 2),
    ("two screens", dict(screens=[(1280, 800), (1024, 768)]), {}, 1),
]


def root_size(d):
    out = subprocess.run(["xwininfo", "-root"], env=d.env, check=True, capture_output=True,
                         text=True).stdout
    return (int(re.search(r"Width: (\d+)", out).group(1)),
            int(re.search(r"Height: (\d+)", out).group(1)))


def find_orb(shot, near, scale, reach):
    """The orb's dot centre near `near`, if a white dot ringed in the guard
    colour is there."""
    x, y = near
    box = (max(0, x - reach), max(0, y - reach), min(shot.width, x + reach),
           min(shot.height, y + reach))
    dot = shot.centroid(lambda p: min(p) > 225, box)
    if not dot:
        return None
    cx, cy = int(round(dot[0])), int(round(dot[1]))
    ring = 0
    for dx in range(-16 * scale, 16 * scale + 1):
        for dy in (-12 * scale, 12 * scale):
            for px, py in ((cx + dx, cy + dy), (cx + dy, cy + dx)):
                if 0 <= px < shot.width and 0 <= py < shot.height and \
                        desk.near(shot.pixel(px, py), RING, 45):
                    ring += 1
    return (cx, cy) if ring >= 4 else None


def wait_orb(d, expect, scale, what, tol):
    last = [None]

    def found():
        shot = d.screenshot()
        orb = find_orb(shot, expect, scale, 40 * scale)
        last[0] = orb
        return orb if orb and abs(orb[0] - expect[0]) <= tol and \
            abs(orb[1] - expect[1]) <= tol else None
    try:
        return d.wait_for(found, 15, what)
    except AssertionError:
        raise AssertionError("%s: expected the orb at %s, last seen at %s" %
                             (what, expect, last[0]))


def run(name, desktop, env, scale):
    with desk.Desktop(**desktop) as d:
        w, h = root_size(d)
        lw, lh = w // scale, h // scale
        # The desktop's centre by Qt's integer convention, in logical pixels.
        centre = ((lw - 1) // 2, (lh - 1) // 2)
        # An ordinary window under the overlay, covering the desktop.
        xev = KeyWindow(d, "orv-buttons", "%dx%d+0+0" % (w, h), ("button",), focus=False)
        pointer = HeldPointer(d, scale)
        try:
            check(d, name, env, scale, (w, h), centre, xev, pointer)
        finally:
            pointer.close()


def check(d, name, env, scale, size, centre, xev, pointer):
    w, h = size
    pointer.hold(centre[0] * scale, centre[1] * scale)

    d.start(env)
    assert os.path.isdir(d.data_dir), name
    start = [l for l in d.log_lines() if "ORVALUNE WATCHER started" in l]
    assert len(start) == 1 and re.fullmatch(
        r"\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ORVALUNE WATCHER started \(observe-only\)",
        start[0]), (name, d.log_lines())

    # At start: the centre of the desktop plus the follow offset.
    at = ((centre[0] + OFFSET[0]) * scale, (centre[1] + OFFSET[1]) * scale)
    wait_orb(d, at, scale, name + ": orb at start", 2 * scale)

    # It glides to the pointer plus the follow offset.
    p = (200, 150)
    pointer.hold(p[0] * scale, p[1] * scale)
    orb = wait_orb(d, ((p[0] + OFFSET[0]) * scale, (p[1] + OFFSET[1]) * scale), scale,
                   name + ": orb at the pointer", 2 * scale)
    shot = d.screenshot(name.replace(" ", "_"))
    far = (w - 60, h - 60)
    assert shot.pixel(*far) == (255, 255, 255), \
        (name, "the desktop beside the companion shows", shot.pixel(*far))

    # A press on the orb goes to the program, not to the window beneath.
    pointer.act("mousemove", orb[0], orb[1], "click", "1")
    time.sleep(0.5)
    assert not xev.presses(), (name, "a press on the orb reached xev", xev.presses())

    # A press far from it reaches the window beneath.
    pointer.act("mousemove", far[0], far[1], "click", "1")
    d.wait_for(lambda: far in xev.presses(), 5, name + ": the far press at xev")


def main():
    only = sys.argv[1:]
    for case in CASES:
        if not only or case[0] in only:
            run(*case)
            print("ok", case[0])


if __name__ == "__main__":
    main()
