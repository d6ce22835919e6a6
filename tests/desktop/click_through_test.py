"""The real program on a private X desktop: data directory and start line, the
orb where it must be in the guard colours, and the companion never in the
user's way: only an orb's core takes a press; every click at the pointer it
follows, and on its glow, reaches the window beneath; the user's window keeps
the keyboard focus at start and after presses; the layer is override-redirect,
so no window manager frames, tiles or moves it. Run plain, at QT_SCALE_FACTOR
1.5 and 2, on two screens, and on two screens of different scale factors (one
layer per screen, each drawn at its own factor). Xvfb has no compositing
manager, so this also shows the program cutting its window down to the
companion there (the desktop around it must not turn black)."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk  # noqa: E402
from pointer import HeldPointer  # noqa: E402
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y  # noqa: E402
from xev_presses import XevPresses  # noqa: E402

RING = (0x38, 0xBD, 0xF8)
OFFSET = (CURSOR_OFFSET_X, CURSOR_OFFSET_Y)
CORE = 17.2  # how far from an orb's centre it takes a press
# name, desktop, environment, scale factor of each screen (left to right)
CASES = [
    ("plain", dict(width=1280, height=800), {}, [1]),
    ("scale 1.5", dict(width=1280, height=800), {"QT_SCALE_FACTOR": "1.5"}, [1.5]),
    ("scale 2", dict(width=1280, height=800), {"QT_SCALE_FACTOR": "2"}, [2]),
    ("two screens", dict(screens=[(1280, 800), (1024, 768)]), {}, [1, 1]),
    ("two scale factors", dict(screens=[(1280, 800), (1024, 768)]),
     {"QT_SCREEN_SCALE_FACTORS": "1;2"}, [1, 2]),
]


def root_size(d):
    out = subprocess.run(["xwininfo", "-root"], env=d.env, check=True, capture_output=True,
                         text=True).stdout
    return (int(re.search(r"Width: (\d+)", out).group(1)),
            int(re.search(r"Height: (\d+)", out).group(1)))


class Xev(XevPresses):
    """An ordinary X window under the overlay, covering the desktop, that
    reports the button presses it receives."""

    def __init__(self, d, w, h):
        super().__init__(d, ["-geometry", "%dx%d+0+0" % (w, h)])
        if not self.ready.wait(10):
            raise AssertionError("xev did not start")
        # It says which its window is before it maps it.
        d.wait_for(lambda: "IsViewable" in subprocess.run(
            ["xwininfo", "-id", str(self.wid)], env=d.env, capture_output=True,
            text=True).stdout, 10, "xev's window mapped")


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
    span, at = int(16 * scale), int(round(12 * scale))
    for dx in range(-span, span + 1):
        for dy in (-at, at):
            for px, py in ((cx + dx, cy + dy), (cx + dy, cy + dx)):
                if 0 <= px < shot.width and 0 <= py < shot.height and \
                        desk.near(shot.pixel(px, py), RING, 45):
                    ring += 1
    return (cx, cy) if ring >= 4 else None


def wait_orb(d, expect, scale, what, tol):
    last = [None]

    def found():
        shot = d.screenshot()
        # Inside its ring only the dot is white: a wider box would take in the
        # white window beneath, around the dark disc the orb shows on.
        orb = find_orb(shot, expect, scale, int(9 * scale + tol))
        last[0] = orb
        return orb if orb and abs(orb[0] - expect[0]) <= tol and \
            abs(orb[1] - expect[1]) <= tol else None
    try:
        return d.wait_for(found, 15, what)
    except AssertionError:
        raise AssertionError("%s: expected the orb at %s, last seen at %s" %
                             (what, expect, last[0]))


def move(d, x, y):
    """Moves the pointer and waits until it is there. (Xephyr now and then lands
    a warp onto another of its screens at the edge of the one the pointer was on.)"""
    for _ in range(20):
        d.xdotool("mousemove", x, y)
        if d.xdotool("getmouselocation").startswith("x:%d y:%d " % (x, y)):
            return
        time.sleep(0.1)
    raise AssertionError("the pointer does not reach (%d, %d)" % (x, y))


def focus(d):
    return int(d.xdotool("getwindowfocus").strip())


def overlay_windows(d):
    """The program's windows on the root window: (id, width) of each one named
    after it, bar Qt's helper windows of a few pixels."""
    out = subprocess.run(["xwininfo", "-root", "-children"], env=d.env, check=True,
                         capture_output=True, text=True).stdout
    return [(m.group(1), int(m.group(2))) for m in re.finditer(
        r"^\s+(0x[0-9a-f]+) \"orvalune-watcher\": \(.*?\)\s+(\d+)x\d+", out, re.M)
        if int(m.group(2)) > 100]


class Screen:
    """One screen of the desktop: its left edge and width in device pixels,
    its scale factor, and its left edge in Qt's logical coordinates (Qt keeps
    each screen's top-left where it is and scales its size)."""

    def __init__(self, left, width, scale):
        self.left, self.width, self.scale = left, width, scale

    def device(self, logical):
        """A logical point on this screen in device pixels."""
        return (int(round(self.left + (logical[0] - self.left) * self.scale)),
                int(round(logical[1] * self.scale)))

    def logical(self, device):
        return (self.left + (device[0] - self.left) / self.scale, device[1] / self.scale)


def screens_of(desktop, scales, w):
    widths = [s[0] for s in desktop.get("screens", [(w, 0)])]
    out, left = [], 0
    for width, scale in zip(widths, scales):
        out.append(Screen(left, width, scale))
        left += width
    return out


def run(name, desktop, env, scales):
    with desk.Desktop(**desktop) as d:
        w, h = root_size(d)
        xev = Xev(d, w, h)
        d.xdotool("windowfocus", "--sync", xev.wid)
        pointer = HeldPointer(d, int(max(scales) + 0.5))
        try:
            check(d, name, env, screens_of(desktop, scales, w), (w, h), xev, pointer)
        finally:
            pointer.close()


def check(d, name, env, screens, size, xev, pointer):
    w, h = size
    first = screens[0]
    if first.scale == int(first.scale):
        # The desktop's centre by Qt's integer convention, in logical pixels.
        s = int(first.scale)
        centre = ((w // s - 1) // 2, (h // s - 1) // 2) if len(screens) == 1 or \
            len(set(x.scale for x in screens)) == 1 else None
    else:
        centre = None
    pointer.hold(*(first.device(centre) if centre else (w // 2, h // 2)))

    d.start(env)
    assert os.path.isdir(d.data_dir), name
    start = [l for l in d.log_lines() if "ORVALUNE WATCHER started" in l]
    assert len(start) == 1 and re.fullmatch(
        r"\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ORVALUNE WATCHER started \(observe-only\)",
        start[0]), (name, d.log_lines())
    assert focus(d) == xev.wid, (name, "the program took the focus at start")

    if centre:
        # At start: the centre of the desktop plus the follow offset.
        at = first.device((centre[0] + OFFSET[0], centre[1] + OFFSET[1]))
        wait_orb(d, at, first.scale, name + ": orb at start", 2 * first.scale)

    # Override-redirect: no window manager frames, tiles, moves or resizes it,
    # and it is on every workspace. One layer per screen where the scale
    # factors differ, one over the whole desktop otherwise.
    mixed = len(set(x.scale for x in screens)) > 1
    want = sorted([x.width for x in screens] if mixed else [w])
    try:
        layers = d.wait_for(lambda: (lambda l: l if sorted(x for _, x in l) == want else None)(
            overlay_windows(d)), 5, "the layers")
    except AssertionError:
        raise AssertionError((name, "layers of widths", want, "found", overlay_windows(d)))
    for wid, _ in layers:
        info = subprocess.run(["xwininfo", "-id", wid], env=d.env, check=True,
                              capture_output=True, text=True).stdout
        assert "Override Redirect State: yes" in info, (name, info)

    for screen in screens:
        check_screen(d, name, screen, size, xev, pointer)


def check_screen(d, name, screen, size, xev, pointer):
    w, h = size
    scale = screen.scale
    where = "%s, screen at %d" % (name, screen.left)
    # It glides to the pointer plus the follow offset, drawn at this screen's scale.
    p = screen.device((screen.left + 200, 150))
    with pointer.lock:
        pointer.at = None
        move(d, *p)
    pointer.hold(*p)
    lp = screen.logical(p)
    expect = screen.device((lp[0] + OFFSET[0], lp[1] + OFFSET[1]))
    orb = wait_orb(d, expect, scale, where + ": orb at the pointer", 2 * scale)
    shot = d.screenshot(where.replace(" ", "_").replace(",", ""))
    far = (screen.left + screen.width - 60, min(h, 700) - 60)
    assert shot.pixel(*far) == (255, 255, 255), \
        (where, "the desktop beside the companion shows", shot.pixel(*far))

    # Every click at the pointer the companion follows reaches the window
    # beneath, left and right alike, at every moment of the breathing.
    xev.presses.clear()
    for i in range(24):
        pointer.act("click", "1" if i % 2 == 0 else "3")
        time.sleep(0.11)  # spread over the breathing
    d.wait_for(lambda: len(xev.presses) >= 24, 5,
               "%s: clicks at the pointer at xev (%d of 24 reached it)" %
               (where, len(xev.presses)))
    assert focus(d) == xev.wid, (where, "the clicks moved the focus")

    # The glow just outside the core passes clicks. Note: only on the left: the
    # orb sets out toward the pointer + OFFSET as soon as the pointer moves,
    # which on the right and below brings its core under the click within a
    # frame or two, and a move that fast splits it, which puts the second orb's
    # core up and to the right of the first.
    xev.presses.clear()
    r = (CORE + 5) * scale
    for dx, dy in ((-1, 0), (-0.3, -0.95), (-0.7, -0.7), (-0.7, 0.7)):
        q = (int(round(orb[0] + dx * r)), int(round(orb[1] + dy * r)))
        pointer.act("mousemove", q[0], q[1], "click", "1", "mousemove", p[0], p[1])
        time.sleep(0.3)  # the orb back at rest before the next click beside it
    d.wait_for(lambda: len(xev.presses) >= 4, 5,
               "%s: clicks on the glow at xev (%s reached it)" % (where, xev.presses))

    # A press on the core goes to the program, not to the window beneath, and
    # leaves the focus where it was.
    xev.presses.clear()
    pointer.act("mousemove", orb[0], orb[1], "click", "1", "mousemove", p[0], p[1])
    time.sleep(0.5)  # nothing may arrive: a fixed look
    assert not xev.presses, (where, "a press on the orb reached xev", xev.presses)
    assert focus(d) == xev.wid, (where, "a press on the orb took the focus")

    # A press far from it reaches the window beneath.
    pointer.act("mousemove", far[0], far[1], "click", "1", "mousemove", p[0], p[1])
    d.wait_for(lambda: far in xev.presses, 5, where + ": the far press at xev")


if __name__ == "__main__":
    desk.run_cases(CASES, run)
