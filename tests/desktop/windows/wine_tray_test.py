"""The Windows program's tray icon in the notification area of Wine's desktop
(explorer's taskbar, the Windows shell's own way of showing it), clicked with
the real pointer:

- the icon shows the orb in the guard colour;
- a left click on it opens the ON/OFF popup beside it, wholly on the screen;
- a click on the taskbar beside it (another process's window, which Qt on
  Windows never sees) closes the popup, switching nothing; so does a click on
  the icon itself, which does not open it again;
- switched off through the orb's own popup, the icon fades, and a click on it
  opens the popup, now "OFF", whose click switches the companion back on;
- switched off through the popup opened from the icon, the icon fades again;
- the first start (no log yet) says what the orb is and how to pause and end
  it in the shell's balloon beside the icon, once; a second start says nothing;
- a right click on the icon (instant and held) opens its menu, with the
  findings entry greyed while there are none; its entries switch the
  companion off and on and force the patrol on and off, and Quit ends the
  program with exit code 0 and its log line.

The program is started directly on Wine's desktop with its taskbar (the
prefix's default desktop), not inside "explorer /desktop", so that its exit
code is its own.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desk import WineDesktop  # noqa: E402
from desk import near  # noqa: E402
import orb  # noqa: E402
from pointer import HeldPointer, jiggle  # noqa: E402
from popup import POPUP_H, POPUP_W, wait_out_menu_gap  # noqa: E402
from popup_test import open_popup  # noqa: E402
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y  # noqa: E402
from window_texts import window_texts  # noqa: E402
from tray_test import (Trayer, blue, centre, check_beside, choose, open_menu,  # noqa: E402
                       open_from_icon, popup)

SCREEN = (1280, 800)
TASKBAR = 30  # the strip along the bottom that holds Wine's taskbar
# Whether the shell tells the program the icon's place or not, the popup opens
# within this of the 16 px the taskbar draws.
NEAR = 8 + 12
# Where the pointer is held while the companion must follow it.
HOME = (640, 400)
# The first start's message, as the shell's balloon holds it (its title,
# "ORVALUNE WATCHER is running", is drawn, not the window's text).
FIRST_RUN_TEXT = ("The orb follows your pointer and watches this machine's internet connections.\n"
                  "Right-click it, or click this icon, to switch it off; "
                  "Esc or Quit in this icon's menu ends it.")


def balloons(d):
    """The shell's balloons showing the first start's message (Wine's explorer
    shows a tray's message as a tooltip window)."""
    return [c for c in window_texts(d, "--class", "tooltips_class32") if c.text == FIRST_RUN_TEXT]


def first_message(d):
    """The first start's message, once, beside the icon. (It stays its time: a
    click passes through a tooltip.)"""
    shown = d.wait_for(lambda: balloons(d), 15, "the first start's balloon")
    assert len(shown) == 1, [(b.left, b.top, b.right, b.bottom) for b in shown]
    b = shown[0]
    d.screenshot("wine_tray_first_message")
    assert b.bottom <= SCREEN[1] - TASKBAR + 12 and b.right >= SCREEN[0] - 200, \
        "the balloon at %s, not by the tray" % ((b.left, b.top, b.right, b.bottom),)


def locate(d):
    """The icon's ring (the desktop's background is blue as well)."""
    top = SCREEN[1] - TASKBAR
    pts = d.screenshot().find(lambda p: near(p, (0x38, 0xBD, 0xF8), 60),
                              (0, top, SCREEN[0], SCREEN[1]))
    if not pts:
        return None
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def back_at_pointer(d, name, what):
    """Holds the pointer in use at HOME until the orb shows at the follow point
    (HOME plus CURSOR_OFFSET_X, CURSOR_OFFSET_Y): a pointer left still sends
    the orb on patrol PATROL_IDLE_MS later, sooner than a few slow screenshots
    under Wine may see it settle there."""
    want = (HOME[0] + CURSOR_OFFSET_X, HOME[1] + CURSOR_OFFSET_Y)
    seen = [None]

    def at_pointer():
        seen[0] = orb.find(d.screenshot(name))
        return seen[0] if seen[0] and orb.dist(seen[0], want) <= 3 else None
    with HeldPointer(d) as held:
        held.hold(*HOME)
        try:
            return d.wait_for(at_pointer, 10, "")
        except AssertionError:
            raise AssertionError("%s: no orb at %s, last seen at %s" % (what, want, seen[0]))


def switch_at(d, at, name):
    """Clicks the button of the popup at `at` and waits for it to close."""
    d.xdotool("mousemove", *centre(at), "click", 1)
    d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)


def main():
    with WineDesktop(shell=SCREEN) as d:
        d.xdotool("mousemove", *HOME)
        d.start()
        jiggle(d, HOME[0], HOME[1], 1.0)
        icon = d.wait_for(lambda: locate(d), 20, "the tray icon")
        first_message(d)
        on_blue = blue(d.screenshot("wine_tray_on"), icon)

        at, on_width = open_from_icon(d, icon, 1, "wine_tray_popup_on")
        check_beside(at, icon, SCREEN, NEAR, "taskbar")
        d.xdotool("mousemove", icon[0] - 200, centre(icon)[1], "click", 1)
        d.wait_for(lambda: popup(d) is None, 5, "the popup closing on a taskbar click")
        assert blue(d.screenshot(), icon) > on_blue * 0.9, "a click beside it switched off"

        # A click on the icon while its popup is open closes it, and that is all.
        wait_out_menu_gap()
        open_from_icon(d, icon, 1, "wine_tray_popup_clicked_again")
        # As long as a hand holds a click: the popup has closed before the release.
        d.xdotool("mousemove", *centre(icon), "mousedown", 1, "sleep", "0.15", "mouseup", 1)
        d.wait_for(lambda: popup(d) is None, 5, "the popup closing on a click on the icon")
        time.sleep(0.6)  # it must not open again: a fixed look
        assert popup(d) is None, "the click that closed the popup opened it again"

        # Off through the orb's own popup, far from the taskbar. The pointer is
        # held in use until the press, so the orb cannot set out on patrol
        # while a slow screenshot is taken: only its core takes the press.
        wait_out_menu_gap()
        here = back_at_pointer(d, "wine_tray_following", "the companion at the pointer")
        _, corner = open_popup(d, here, "wine_tray_orb_popup")
        d.xdotool("mousemove", corner[0] + POPUP_W // 2, corner[1] + POPUP_H // 2, "click", 1)
        d.wait_for(lambda: blue(d.screenshot(), icon) < on_blue * 0.8, 5, "the icon fading")

        # The way back: the icon.
        wait_out_menu_gap()
        again, off_width = open_from_icon(d, icon, 1, "wine_tray_popup_off")
        assert again == at, "popup at %s, before at %s" % (again, at)
        assert off_width > on_width + 4, (on_width, off_width)
        switch_at(d, again, "on")
        d.wait_for(lambda: blue(d.screenshot(), icon) > on_blue * 0.9, 5,
                   "the icon back to full colour")
        back_at_pointer(d, "wine_tray_back", "switched on from the tray")

        # Off through the popup opened from the icon.
        wait_out_menu_gap()
        at, _ = open_from_icon(d, icon, 1, "wine_tray_popup_on_again")
        switch_at(d, at, "off")
        d.wait_for(lambda: blue(d.screenshot("wine_tray_off"), icon) < on_blue * 0.8, 5,
                   "the icon fading")

        check_menu(d, icon, on_blue)

        # The second start, the log there now: no message.
        d.start()
        d.wait_for(lambda: locate(d), 20, "the tray icon again")
        time.sleep(6)  # longer than the first start took to say it: a fixed look
        assert not balloons(d), "a second start said it again"
    print("ok")


class Taskbar(Trayer):
    """Wine's taskbar: the menu is a window of the program, as in an XEmbed tray."""

    def __init__(self):
        pass


def check_menu(d, icon, on_blue):
    host = Taskbar()
    wait_out_menu_gap()
    at, rows = open_menu(d, host, icon, "wine_tray_menu")
    assert not rows["findings"][1], "findings usable with none: %s" % rows
    d.xdotool("mousemove", 640, 300, "click", 1)
    d.wait_for(lambda: host.menu(d) is None, 5, "the menu closing")
    # Switched off before: on again, off and on, the presses held too.
    choose(d, host, icon, "switch", "wine_tray_menu_on", "0.15")
    d.wait_for(lambda: blue(d.screenshot(), icon) > on_blue * 0.9, 5, "the icon back")
    choose(d, host, icon, "switch", "wine_tray_menu_off", "0.05")
    d.wait_for(lambda: blue(d.screenshot(), icon) < on_blue * 0.8, 5, "the icon fading")
    choose(d, host, icon, "switch", "wine_tray_menu_on_again", "0.3")
    d.wait_for(lambda: blue(d.screenshot(), icon) > on_blue * 0.9, 5, "the icon back")
    lines = len(d.log_lines())
    choose(d, host, icon, "patrol", "wine_tray_menu_patrol_on")
    choose(d, host, icon, "patrol", "wine_tray_menu_patrol_off")
    d.wait_for(lambda: [l.split("] ", 1)[1] for l in d.log_lines()[lines:]] ==
               ["PATROL FORCED ON", "PATROL FORCED OFF"], 3,
               "the patrol's two lines: %s" % d.log_lines()[lines:])
    choose(d, host, icon, "quit", "wine_tray_menu_quit")
    d.wait_for(lambda: d.log_lines()[-1].endswith("] EXIT from tray menu"), 5,
               "the EXIT line: %s" % d.log_lines()[-3:])
    rc = d.proc.wait(20)
    assert rc == 0, "Quit: exit code %r" % rc
    d.wait_for(lambda: not d.program_windows(), 10, "the program's windows gone")


if __name__ == "__main__":
    sys.exit(main())
