"""The tray icon in a real XEmbed system tray (trayer, under openbox), clicked
with the real pointer: the orb shows there in the guard colour; a click on it
opens the ON/OFF popup beside it and wholly on the screen, with the keyboard
focus left where it was; switched off, the icon fades and a right click on it
opens the popup again, whose click switches the companion back on. Run with
the tray at several edges of the screen."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orb  # noqa: E402
from desk import Desktop  # noqa: E402
from key_window import KeyWindow  # noqa: E402
from pointer import jiggle  # noqa: E402
from popup_test import popup_text_extent  # noqa: E402

POPUP = (84, 34)
GAP = 8  # between the icon and the popup
# trayer's edge and alignment: the corner of a Windows taskbar, where the
# pointer + (8, 8) of the orb's popup would be off the screen; the top bar of
# many Linux desktops; a panel down the right side.
CASES = [("bottom", "right"), ("top", "left"), ("right", "center")]
NAME = re.compile(r'^\s*0x[0-9a-f]+ "orvalune-watcher": \("orvalune-watcher" "orvalune-watcher"\)'
                  r"\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)")


def program_windows(d):
    """(x, y, w, h) of every window of the program on the screen, from the window tree."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], env=d.env, check=True,
                         capture_output=True, text=True).stdout
    rects = []
    for line in out.splitlines():
        m = NAME.match(line)
        if m:
            w, h, x, y = map(int, m.groups())
            rects.append((x, y, w, h))
    return rects


def tray_icon(d):
    """The icon's window: the program's one window inside trayer's panel, not the
    desktop-sized overlay and not a popup."""
    for r in program_windows(d):
        if r[2] < 64 and r[3] < 64 and (r[2], r[3]) != POPUP:
            return r
    return None


def popup(d):
    found = [r for r in program_windows(d) if (r[2], r[3]) == POPUP]
    assert len(found) <= 1, found
    return found[0] if found else None


def gap(a, b):
    """Distance between two rectangles that do not overlap (0 when they touch)."""
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    dx = max(bx - (ax + aw), ax - (bx + bw), 0)
    dy = max(by - (ay + ah), ay - (by + bh), 0)
    return max(dx, dy)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def blue(shot, rect):
    """How many of the icon's pixels are the guard's blue, full or faded onto the panel."""
    x, y, w, h = rect
    return len(shot.find(lambda p: p[2] - p[0] > 60, (x, y, x + w, y + h)))


def orbs_outside(shot, rect):
    """The companion's orbs on the screen, leaving the tray's icon out."""
    x, y, w, h = rect
    return [c for c in orb.dots(shot)
            if not (x - 4 <= c[0] <= x + w + 4 and y - 4 <= c[1] <= y + h + 4)
            and orb.has_ring(shot, c)]


def focus(d):
    return d.xdotool("getwindowfocus").strip()


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


def open_from_icon(d, icon, button, name):
    """Clicks the icon with `button`; returns the popup's rectangle once it shows
    its text."""
    d.xdotool("mousemove", *centre(icon), "click", button)
    at = d.wait_for(lambda: popup(d), 5, "the popup (%s)" % name)
    width = d.wait_for(lambda: popup_text_extent(d.screenshot(name), at), 5,
                       "the popup's text (%s)" % name)
    return at, width


def check_beside(at, icon, screen, name):
    x, y, w, h = at
    assert x >= 0 and y >= 0 and x + w <= screen[0] and y + h <= screen[1], \
        "%s: popup %s not wholly on the screen" % (name, at)
    assert not overlap(at, icon), "%s: popup %s over the icon %s" % (name, at, icon)
    assert gap(at, icon) <= GAP + 1, "%s: popup %s not beside the icon %s" % (name, at, icon)


def run(edge, align):
    name = "tray_%s_%s" % (edge, align)
    with Desktop() as d:
        screen = (1280, 800)
        d.spawn(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        d.spawn(["trayer", "--edge", edge, "--align", align, "--widthtype", "request",
                 "--height", "26"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        keys = KeyWindow(d)
        d.xdotool("mousemove", 640, 400)
        d.start()
        icon = d.wait_for(lambda: tray_icon(d), 10, "the tray icon (%s)" % name)
        # Another window has the focus before every click.
        d.xdotool("windowfocus", "--sync", keys.wid)
        jiggle(d, 640, 400, 0.6)
        on = d.screenshot(name + "_on")
        on_blue = blue(on, icon)
        assert on_blue > icon[2] * icon[3] // 8, "%s: no orb in the icon %s" % (name, icon)
        assert orb.dots(on), "%s: the companion does not show" % name

        # A left click: the popup beside the icon; the focus stays.
        at, on_width = open_from_icon(d, icon, 1, name + "_popup_on")
        check_beside(at, icon, screen, name)
        assert focus(d) == keys.wid, "%s: the icon's click took the focus" % name

        # Its button switches the companion off: nothing of it shows but the
        # icon, which fades; the focus stays.
        d.xdotool("mousemove", *centre(at), "click", 1)
        d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)
        time.sleep(0.3)
        off = d.screenshot(name + "_off")
        assert focus(d) == keys.wid, "%s: closing the popup took the focus" % name
        assert not orbs_outside(off, icon), "%s: the companion still shows" % name
        assert blue(off, icon) < on_blue * 0.8, "%s: the icon did not fade (%d, %d)" % (
            name, blue(off, icon), on_blue)

        # The way back: a right click on the icon opens the popup, now "OFF"
        # ("OFF" is a letter wider than "ON"), at the same place.
        time.sleep(0.4)  # past the gap between two openings
        again, off_width = open_from_icon(d, icon, 3, name + "_popup_off")
        assert again == at, "%s: popup at %s, before at %s" % (name, again, at)
        assert off_width > on_width + 4, (name, on_width, off_width)
        assert focus(d) == keys.wid, "%s: the right click took the focus" % name
        d.xdotool("mousemove", *centre(again), "click", 1)
        d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)
        assert focus(d) == keys.wid, "%s: switching on took the focus" % name
        d.wait_for(lambda: blue(d.screenshot(), icon) > on_blue * 0.9, 3,
                   "the icon back to full colour (%s)" % name)
        jiggle(d, 640, 400, 1.0)
        back = d.wait_for(lambda: orb.find(d.screenshot(name + "_back")), 3,
                          "the companion back (%s)" % name)
        assert orb.dist(back, (674, 438)) <= 3, "%s: companion at %s" % (name, back)

        # A click beside the open popup closes it, switching nothing; the focus stays.
        time.sleep(0.4)
        open_from_icon(d, icon, 1, name + "_popup_dismissed")
        d.xdotool("mousemove", 640, 400, "click", 1)
        d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)
        assert focus(d) == keys.wid, "%s: dismissing the popup took the focus" % name
        jiggle(d, 640, 400, 0.6)
        assert orb.find(d.screenshot()), "%s: dismissing the popup switched off" % name
        assert d.proc.poll() is None, "%s: the program ended" % name
        # The focus is real: a key goes to the other window.
        d.xdotool("key", "a")
        assert ("KeyPress", "a") in keys.keys(), "%s: the other window lost the keyboard" % name


def main():
    for edge, align in CASES:
        run(edge, align)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
