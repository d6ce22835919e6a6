"""Compositing managers come and go while the companion runs: on openbox,
xcompmgr, then picom started and killed, then mutter replacing openbox and
killed. Without one, the companion's window is on the screen's own visual and
shows on a dark disc over the user's window; with one, it is made again on a
translucent visual and blended: its glow tints the window, no dark disc.
Through every change:

  visual        the layer is 24 bits deep, 32 with the compositor, 24 again
  look          dark disc without the compositor (about as wide before as after),
                none with it, the desktop around unchanged
  shown         the companion is on every screenshot taken during a change
                (but those still showing the window manager before mutter:
                mutter's first frames are older than the windows)
  clicks        clicks at the pointer reach the window beneath, also while the
                windows are being made again; a right press on the core opens
                the ON/OFF popup
"""

import subprocess
import sys
import time

import orb
from desk import Desktop
from stack_test import H, Run, Stack, W, rounded, viewable

BOX = 90  # half the side of the square around the orb's centre that is looked at
# Each started under the running companion, then killed: (name, command,
# environment, whether it replaces the window manager).
COMPOSITORS = [
    ("xcompmgr", ["xcompmgr"], {}, False),
    ("picom", ["picom", "--backend", "xrender"], {}, False),
    ("mutter", ["mutter", "--x11", "--replace"], {"LIBGL_ALWAYS_SOFTWARE": "1"}, True),
]
# A window manager that composites shows, while it starts, a few frames that are
# older than the windows: the user's window still in openbox's frame, and the
# companion's layer black at a shape it had a moment before, while the layer's
# own pixels (read from the window at that moment) hold the companion. Such a
# screenshot shows the compositor's first frames, not the program: it is
# known by openbox's title bar, at this point of the screen in this colour.
OLD_TITLE_BAR = ((300, 9), (139, 175, 219))
# How much the dark disc may differ in width: the shape cut to what is drawn
# keeps some room, 12 to 24 px a side by what came before, and the orbs may
# have split apart a little (window_shape_x11.cpp).
DISC_SLACK = 48


def layer_depths(d):
    """The depths of the program's mapped windows as large as the screen."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(d.proc.pid)],
                         env=d.env, capture_output=True, text=True).stdout.split()
    depths = []
    for wid in ids:
        info = subprocess.run(["xwininfo", "-id", wid], env=d.env, capture_output=True,
                              text=True).stdout
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines()
                      if ": " in line)
        if fields.get("Width") == str(W) and fields.get("Height") == str(H):
            depths.append(int(fields["Depth"]))
    return depths


def frame_of(d, wid):
    """The window that `wid` lies in, the window manager's frame under one."""
    tree = subprocess.run(["xwininfo", "-id", wid, "-children"], env=d.env, capture_output=True,
                          text=True).stdout
    for line in tree.splitlines():
        if line.strip().startswith("Parent window id:"):
            return line.split(":", 1)[1].split()[0]
    return None


def dark(shot, centre):
    """The pure black pixels around `centre`: the dark disc of an unblended layer
    over the white user window."""
    cx, cy = int(centre[0]), int(centre[1])
    return shot.find(lambda p: p == (0, 0, 0), (cx - BOX, cy - BOX, cx + BOX, cy + BOX))


def span(pts):
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return max(xs) - min(xs), max(ys) - min(ys)


class Change:
    def __init__(self, d):
        self.d = d
        self.run = Run(Stack("openbox", wm=[["openbox"]]), d)
        self.compositor = None
        self.failures = []

    def check(self, what, fn):
        try:
            fn()
            print("ok    ", what)
        except AssertionError as e:
            print("FAIL  ", what + ":", e)
            self.failures.append(what)
            self.run.settle()

    def wait_depth(self, depth, what):
        self.d.wait_for(lambda: layer_depths(self.d) == [depth], 10,
                        "a %d-bit layer %s (have %s)" % (depth, what, layer_depths(self.d)))

    def look(self, name):
        """The orb's centre and the dark pixels around it, once it follows."""
        at = self.run.core()
        shot = self.d.screenshot(name)
        return at, dark(shot, at)

    def clicks_during(self, change, what, replaces_wm=False):
        """Clicks at the pointer every 0.1 s while `change` runs and for 1.5 s
        after, each checked on the user's window, and screenshots meanwhile,
        each of which must show the companion, but those of a window manager
        that replaces openbox still showing openbox (OLD_TITLE_BAR)."""
        user = self.run.user
        before = len(user.presses(1))
        change()
        clicks, missing, stale = 0, [], 0
        end = time.time() + 1.5
        while time.time() < end:
            self.run.click(1)
            clicks += 1
            shot = self.d.screenshot()
            if orb.ring_centre(shot):
                pass
            elif replaces_wm and shot.pixel(*OLD_TITLE_BAR[0]) == OLD_TITLE_BAR[1]:
                stale += 1
            else:
                missing.append(round(end - time.time(), 2))
            time.sleep(0.1)
        # mutter taking over from openbox loses a click now and then while it
        # frames the windows again, with or without the program (one of 7
        # clicks in 1 of 16 runs each way): one lost there is mutter's.
        try:
            self.d.wait_for(lambda: len(user.presses(1)) >= before + clicks, 3, "")
        except AssertionError:
            reached = len(user.presses(1)) - before
            if not (replaces_wm and reached == clicks - 1):
                raise AssertionError("%d clicks %s to reach the window beneath (%d did)" % (
                    clicks, what, reached))
            print("       1 of %d clicks %s lost, as mutter loses one alone" % (clicks, what))
        if stale:
            print("       %d screenshots %s still showed openbox: not counted" % (stale, what))
        assert not missing, "no companion on %d screenshots %s" % (len(missing), what)

    def start_compositor(self, cmd, env, replaces_wm):
        """Starts `cmd`. One that replaces the window manager takes every window
        into a frame of its own, and a click into a window on its way between
        two frames is lost whatever lies above it: its clicks wait until the
        user's window is viewable in its new frame."""
        user = self.run.user.wid
        old_frame = frame_of(self.d, user)
        self.compositor = self.d.spawn(cmd, env=dict(self.d.env, **env),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if replaces_wm:
            self.d.wait_for(lambda: frame_of(self.d, user) not in (None, old_frame) and
                            viewable(self.d, user), 20, "the user's window in a new frame")

    def stop_compositor(self):
        self.compositor.kill()
        self.compositor.wait()

    def cycle(self, name, cmd, env, replaces_wm, before):
        """`cmd` started as the compositing manager, then killed; `before`: the
        dark pixels around the orb before any compositor came."""
        run = self.run

        def blended():
            at, disc = self.look("compositor_change_%s_blended" % name)
            assert not disc, "%d black pixels around the orb at %s, e.g. %s" % (
                len(disc), rounded(at), disc[0])

        def dark_again():
            at, after = self.look("compositor_change_%s_after" % name)
            assert after, "no dark disc around the orb at %s after the compositor" % (at,)
            grown = [abs(a - b) for a, b in zip(span(after), span(before))]
            assert max(grown) <= DISC_SLACK, "the dark disc spans %s, before the change %s" % (
                span(after), span(before))

        for what, check in [
                ("clicks while it comes", lambda: self.clicks_during(
                    lambda: self.start_compositor(cmd, env, replaces_wm), "while it comes",
                    replaces_wm)),
                ("32-bit layer", lambda: self.wait_depth(32, "with the compositor")),
                ("blended, no dark disc", blended),
                ("desktop around, blended", run.check_desktop_around),
                ("clicks pass, blended", run.check_clicks_pass),
                ("core opens popup, blended", run.check_core_opens_popup),
                ("clicks while it goes", lambda: self.clicks_during(
                    self.stop_compositor, "while it goes")),
                ("24-bit layer again", lambda: self.wait_depth(24, "after the compositor")),
                ("the same look as before", dark_again),
                ("desktop around, again", run.check_desktop_around),
                ("clicks pass, again", run.check_clicks_pass),
                ("core opens popup, again", run.check_core_opens_popup)]:
            self.check(name + ": " + what, check)

    def main(self):
        run, d = self.run, self.d
        d.start_dbus()  # for mutter
        run.start_desktop()
        run.check_shows()
        self.wait_depth(24, "without a compositor")
        at, before = self.look("compositor_change_before")
        assert before, "no dark disc around the orb at %s without a compositor" % (at,)

        for name, cmd, env, replaces_wm in COMPOSITORS:
            self.cycle(name, cmd, env, replaces_wm, before)
        run.pointer.close()
        return 1 if self.failures else 0


def main():
    with Desktop(W, H) as d:
        return Change(d).main()


if __name__ == "__main__":
    sys.exit(main())
