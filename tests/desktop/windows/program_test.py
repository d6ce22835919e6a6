"""The Windows program under Wine on an Xvfb desktop, end to end, one run:

- with ProgramData pointed at a temporary folder it writes its load and start
  lines, CRLF-terminated, into %ProgramData%\\OrvaluneWatcher;
- the orb shows on a screenshot at the pointer plus the follow offset
  (CURSOR_OFFSET_X, CURSOR_OFFSET_Y);
- the user's own Windows window (witness.cpp, under the companion) keeps the
  foreground and the keyboard focus from start to end: at start, through
  presses on the cores, the popup and its button;
- presses on the glow and on the bubble, either button, reach that window;
- a left click away from the companion reaches an ordinary X window beneath;
- a right press on its core opens the ON/OFF popup; no press on a core or on
  the popup reaches a window beneath;
- Ctrl+Alt+P, struck through Windows' SendInput, forces the patrol on and off;
- real loopback connections (Wine's connection table is the host's, here the
  test's own network namespace) drive it to "alert" with its log line and its
  database file;
- Esc, through SendInput, ends it with exit code 0 and its log line.

Keys go through SendInput because Wine's GetAsyncKeyState follows only keys
that reach Wine: an X key event for another X window never does. What Wine
cannot show is printed with the result (NOT_SHOWN), so no run hides it.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desk import WineDesktop  # noqa: E402
from witness import Witness  # noqa: E402
from click_through_test import Xev, find_orb, wait_orb  # noqa: E402
from desk import near  # noqa: E402
from loopback import Loopback  # noqa: E402
from pointer import HeldPointer, jiggle  # noqa: E402
from popup import wait_out_menu_gap  # noqa: E402
from popup_test import click_button, follow_point, open_popup  # noqa: E402

STAMP = r"\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] "
ALERT_LINE = re.compile(STAMP + r"ALERT\(h=\d+, s=\d+\.\d, b=\d+, p=\d+\) ip=::1$")


# The user's window: under the companion and the popup, clear of the far click.
WITNESS = (0, 0, 900, 600)
# Where the pointer is held while the companion follows it.
HOME = (400, 300)
FAR = (1100, 700)
# Fill of the bubble, rgba(255, 80, 80, 55), as Wine shows it without a compositor.
BUBBLE_FILL = (55, 17, 17)
# What is drawn around a core but must pass every press to the window
# beneath: name, where from the orb's centre, button.
AROUND_CORE = [
    ("the glow below the core", (0, 25), "1"),
    ("the glow's faint edge", (-26, -26), "3"),
]
# Neither button's press on the bubble is the program's.
BUBBLE_BUTTONS = ["1", "3"]

NOT_SHOWN = [
    "Esc and Ctrl+Alt+P pressed in another program: Wine's GetAsyncKeyState sees only "
    "input that reaches Wine, so the keys come from SendInput in a Windows program",
    "the glow blended over the desktop: Xvfb has no compositor, and Wine then cuts the "
    "layered window down to its painted pixels, shown over black",
    "a press on the glow or the bubble reaching another X program's window: Wine takes "
    "the press on the layer's painted pixels (its X shape) and passes it on to Wine's "
    "windows beneath only, so the window beneath is a Windows program",
    "the core windows unseen: they are layered at alpha 1, which Wine shows opaque "
    "without a compositor (the dark disc beneath each core)",
    "high-DPI scaling and several screens: one 96-DPI Xvfb screen",
    "closing the window in front: Windows then activates the next window, which may be "
    "a top-most one; the program's windows are never activated by a press, but the layer "
    "and the popup carry no WS_EX_NOACTIVATE (with it, under Wine, the companion switched "
    "back on from the tray icon's popup can stop following the pointer)",
]


def check_start_lines(d):
    raw = d.log_bytes()
    assert raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n"), \
        "log lines not ended by CRLF: %r" % raw
    lines = raw.decode("utf-8").split("\r\n")[:-1]
    assert len(lines) == 2, lines
    assert re.fullmatch(STAMP + r"WATCHER AI DB loaded \(0\)", lines[0]), lines
    assert re.fullmatch(STAMP + r"ORVALUNE WATCHER started \(observe-only\)", lines[1]), lines


def bubble_centre(d, at):
    """The middle of the bubble above the orb at `at`, once it shows."""
    def found():
        x, y = int(at[0]), int(at[1])
        shot = d.screenshot()
        box = (max(0, x - 250), max(0, y - 200), min(shot.width, x + 250), y - 20)
        pts = shot.find(lambda p: near(p, BUBBLE_FILL, 6), box, step=2)
        if len(pts) < 50:
            return None
        xs, ys = sorted(p[0] for p in pts), sorted(p[1] for p in pts)
        return (xs[len(xs) // 2], ys[len(ys) // 2])
    return d.wait_for(found, 2, "the bubble above the orb")


def check_passes(d, pointer, witness, presses):
    """Every press (name, point, button) on what is drawn around the cores
    reaches the window beneath, which keeps the foreground."""
    for name, p, button in presses:
        p = (int(p[0]), int(p[1]))
        pointer.act("mousemove", p[0], p[1], "click", button)
        press = ("L" if button == "1" else "R", p[0], p[1])
        d.wait_for(lambda: press in witness.presses(), 5,
                   "the press on %s (button %s) at the window beneath" % (name, button))
    assert witness.kept_front(), "the user's window lost the foreground: %s" % witness.lines()


def log_messages(d, word):
    return [l.split("] ", 1)[1] for l in d.log_lines() if word in l]


def main():
    with WineDesktop() as d:
        xev = Xev(d, *screen_size(d))
        witness = Witness(d, *WITNESS)
        # The pointer kept in use, so the companion follows it and never patrols
        # off while a slow screenshot is taken.
        pointer = HeldPointer(d, 1)
        try:
            pointer.hold(*HOME)
            d.start()
            check_start_lines(d)
            at = wait_orb(d, follow_point(HOME), 1, "orb at the pointer", 3)
            d.screenshot("wine_following")
            check_passes(d, pointer, witness, [(name, (at[0] + dx, at[1] + dy), button)
                                               for name, (dx, dy), button in AROUND_CORE])

            far = FAR
            pointer.act("mousemove", far[0], far[1], "click", "1")
            d.wait_for(lambda: far in xev.presses, 5, "the far press at the X window beneath")
            at = wait_orb(d, follow_point(HOME), 1, "orb back at the pointer", 3)
        finally:
            pointer.close()

        # A right press on the core opens the popup showing "ON"; its button
        # switches the companion off; a right press where it was (the place
        # kept hit-testable while nothing is drawn) opens it again, showing
        # "OFF"; its button brings the companion back at the follow point.
        on_width, corner = open_popup(d, at, "wine_popup_on")
        opened = time.time()
        assert witness.kept_front(), "the popup took the foreground: %s" % witness.lines()
        jiggle(d, int(at[0]), int(at[1]), 0.8)
        was = follow_point(at)
        click_button(d, corner)
        # Gone on two shots in a row, so that a shot that catches a frame half
        # drawn does not pass for it.
        shown = [True, True]

        def gone():
            shown[:] = [find_orb(d.screenshot("wine_switched_off"), was, 1, 60), shown[0]]
            return not any(shown)
        d.wait_for(gone, 5, "the companion gone, switched off")
        wait_out_menu_gap(opened)
        off_width, corner = open_popup(d, was, "wine_popup_off")
        assert off_width > on_width + 4, (on_width, off_width)
        pointer = click_button(d, corner)
        wait_orb(d, follow_point(pointer), 1, "the companion back", 3)
        assert xev.presses == [far], "presses on the program reached the window beneath: %s" % \
            xev.presses
        passed = len(AROUND_CORE)
        assert len(witness.presses()) == passed, \
            "presses on the program reached the user's window: %s" % witness.presses()[passed:]
        assert witness.kept_front(), "the user's window lost the foreground: %s" % witness.lines()

        held = HeldPointer(d, 1)
        try:
            held.hold(*pointer)
            d.send_keys("ctrl", "alt", "p")
            d.wait_for(lambda: log_messages(d, "PATROL FORCED") == ["PATROL FORCED ON"], 5,
                       "PATROL FORCED ON")
            d.send_keys("ctrl", "alt", "p")
            d.wait_for(lambda: log_messages(d, "PATROL FORCED") ==
                       ["PATROL FORCED ON", "PATROL FORCED OFF"], 5, "PATROL FORCED OFF")
            # Forced off, it is back at the pointer at once, saying so in a bubble.
            bubble = bubble_centre(d, follow_point(pointer))
            check_passes(d, held, witness, [("the bubble", bubble, b) for b in BUBBLE_BUTTONS])
        finally:
            held.close()

        with Loopback() as conns:
            conns.open(4)
            d.wait_for(lambda: any(ALERT_LINE.fullmatch(l) for l in d.log_lines()), 15,
                       "an ALERT line for ::1")

            rec = d.wait_for(lambda: d.db_record("::1"), 10, "the ::1 record in the database file")
            assert rec["hits"] >= 8, rec
            d.screenshot("wine_alert")

        assert d.proc.poll() is None, "the program ended before Esc"
        d.send_keys("esc")
        rc = d.proc.wait(20)
        assert rc == 0, "exit code %r" % rc
        assert re.fullmatch(STAMP + "HARD FORCE EXIT by ESC", d.log_lines()[-1]), d.log()
        assert d.log_bytes().endswith(b"HARD FORCE EXIT by ESC\r\n")
    for what in NOT_SHOWN:
        print("not shown under Wine:", what)
    print("ok")


def screen_size(d):
    return [int(n) for n in d.xdotool("getdisplaygeometry").split()]


if __name__ == "__main__":
    sys.exit(main())
