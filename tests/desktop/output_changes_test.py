"""The companion on Wayland compositors while outputs are plugged in,
unplugged and rescaled under it, over a NATIVE Wayland window
(orv-native-window) on the first output, which has the keyboard: sway on its
X11 backend (wayland.SwayOnX), whose outputs can be unplugged, and KWin nested
with three outputs (kwin.KWinOutputs), which makes its outputs at the start
only and whose outputs' scale nothing here sets. Each output is read on
its own, in its device pixels. In turn:

  drawn on a new one  an output plugged in beside the first: the orb, on
                      patrol (sway tells no program where the pointer is),
                      is drawn there when it goes there, and the program
                      keeps one more output's frame buffers
  rescaled crisp      that output rescaled to 2: the orb is drawn twice as
                      large in its device pixels, and at that scale (not a
                      frame at scale 1 the compositor stretches)
  popup on it         there, over an X window (over which the program knows
                      where the pointer is, and the orb follows it), a right
                      press on the orb's core opens the ON/OFF popup beside
                      it and does not reach the window; a click beside the
                      popup closes it
  gone with its orb   that output (on KWin the second) unplugged while the
                      orb is on it (on KWin it follows the pointer there): the
                      orb shows on the first one at once and stays in sight
                      (on KWin once the pointer moves on from the edge), the
                      gone output's frame buffers are freed, clicks at the
                      pointer (held as people hold them) reach the native
                      window, which keeps the keyboard
  first one gone      another output plugged in (on KWin the third), then the
                      first one (where the program's first window is)
                      unplugged while the orb is on it: the orb shows on the
                      one left, and the program runs on

Note: sway 1.7 on wlroots 0.15 cannot disable an output of its headless or
X11 backend; unplugging one of its X11 backend is what takes it away.
"""

import json
import math
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk  # noqa: E402
import orb  # noqa: E402
import stack_checks  # noqa: E402
from key_window import KeyWindow  # noqa: E402
from kwin import KWinOutputs  # noqa: E402
from native_window import session_window  # noqa: E402
from popup import popup_near  # noqa: E402
from stack_checks import live_checks, verdict  # noqa: E402
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y  # noqa: E402
from wayland import SwayOnX  # noqa: E402

W, H = 1280, 800
POINTER = (520, 360)  # where the user's pointer rests, on the first output
# s the orb may take to patrol onto an output: a round of the route passes
# every output's corners.
PATROL_ROUND = 60
# s within which an orb whose output went shows on one still there.
CARRIED = 2
# s the orb is watched after that: in sight in all shots but a few (a bubble
# over it near the top edge).
IN_SIGHT = 8
IN_SIGHT_SHARE = 0.9
RINGS = 6  # shots the ring's radius is measured in, at each scale
# The radius at 2 over that at 1: about 2, give or take the breathing and the
# antialiased edge of a 2 px ring at 1 (a frame drawn at 1 and not stretched
# is 1, one drawn twice too large 4; one stretched is caught by its 2x2 blocks).
SCALED = (1.5, 2.6)
HOLDS = [0, 0.05, 0.1, 0.15, 0.2, 0.3]  # s each click's button is held, in turn
CLICKS = 12


class Stack:
    def __init__(self, name, session, desktop, cannot=None):
        """desktop: XDG_CURRENT_DESKTOP in the session; cannot: the checks
        the compositor gives no way to make, each with why."""
        self.name, self.session, self.desktop = name, session, desktop
        self.cannot = cannot or {}


NO_NEW_OUTPUT = "KWin 5.27 nested makes its outputs at the start only"
STACKS = [
    Stack("sway", SwayOnX(), "sway"),
    Stack("kwin", KWinOutputs(), "KDE", cannot={
        "drawn on a new one": NO_NEW_OUTPUT,
        "rescaled crisp": "nothing here sets a nested KWin output's scale (kscreen-doctor "
                          "5.27 crashes on it)",
        "popup on it": "it is made on the output rescaled"}),
]


def frame_buffers(pid):
    """How many layers of the program hold a pool of frame buffers now."""
    with open("/proc/%d/maps" % pid) as f:
        return sum("orvalune-frames" in line for line in f)


def ring_radius(shot, centre):
    """The orb's ring's radius in the shot's pixels: the median, over eight
    ways out from `centre`, of the middle of the first run of pixels in the
    ring's colour; None unless six ways meet it within 2 px of that (the orb
    partly off the output, or under a bubble, where its ring has another
    colour and the bubble's text the ring's)."""
    def ring(x, y):
        x, y = int(round(x)), int(round(y))
        return 0 <= x < shot.width and 0 <= y < shot.height and orb.ring_coloured(
            shot.pixel(x, y))
    found = []
    for k in range(8):
        dx, dy = math.cos(k * math.pi / 4), math.sin(k * math.pi / 4)
        first = next((r for r in range(3, 90) if ring(centre[0] + r * dx, centre[1] + r * dy)),
                     None)
        if first is not None:
            last = first
            while ring(centre[0] + (last + 1) * dx, centre[1] + (last + 1) * dy):
                last += 1
            found.append((first + last) / 2)
    found.sort()
    median = found[len(found) // 2] if found else 0
    return median if sum(abs(r - median) <= 2 for r in found) >= 6 else None


def stretched_share(shot, centre, r):
    """The share of the aligned 2x2 pixel blocks about the orb's ring, among
    those that differ from the block beside or below them, whose four pixels
    are the same: all of them where the compositor stretched a frame drawn at
    half the scale, few where it was drawn at the output's own."""
    x0, y0 = int(centre[0] - 2 * r) & ~1, int(centre[1] - 2 * r) & ~1
    blocks = {}
    for by in range(max(y0, 0), min(int(centre[1] + 2 * r), shot.height - 2), 2):
        for bx in range(max(x0, 0), min(int(centre[0] + 2 * r), shot.width - 2), 2):
            blocks[bx, by] = [shot.pixel(bx + dx, by + dy) for dy in (0, 1) for dx in (0, 1)]
    edges = same = 0
    for (bx, by), px in blocks.items():
        beside = [blocks.get((bx + 2, by)), blocks.get((bx, by + 2))]
        if not any(b and b[0] != px[0] for b in beside):
            continue
        edges += 1
        same += all(p == px[0] for p in px)
    return same / edges if edges else 1


class Run:
    def __init__(self, stack, d):
        self.stack, self.d, self.s = stack, d, stack.session
        self.results = []
        self.user = None
        self.added = None  # the output plugged in first
        self.radius = None  # the ring's radius there, in its device pixels at scale 1
        self.holds = iter(HOLDS * 10)

    def output_shot(self, name):
        png = os.path.join(self.d.tmp, "output.png")
        self.s.grab_output(self.d, name, png)
        return desk.Shot(subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True,
                                        capture_output=True).stdout)

    def keep(self, shot, name):
        """Keeps `shot` of one output with the run's named shots (ORV_SHOTS)."""
        if os.environ.get("ORV_SHOTS"):
            self.d.screenshot(name + "_all")
            shot.save(os.path.join(self.d.shots, name + ".png"))

    def orb_on(self, name, timeout, what, clear=False):
        """(shot, centre) once the orb shows on output `name`; fails after
        `timeout` s. clear: (shot, centre, ring radius) once it shows whole
        and clear of its bubble, found by its white dot, whose centre is the
        orb's also where a bubble's text beside it has the ring's colour."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            shot = self.output_shot(name)
            centre = orb.find(shot) if clear else orb.ringed_centre(shot)
            if centre and not clear:
                return shot, centre
            r = centre and ring_radius(shot, centre)
            if r:
                return shot, centre, r
        self.keep(self.output_shot(name), "no_orb_" + name)
        raise AssertionError("no orb on output %s within %d s %s" % (name, timeout, what))

    def ring_on(self, name, what):
        """(shot, centre, ring radius) of the orb on output `name`, the radius
        the mean of RINGS shots of it whole and clear of its bubble (it
        breathes), the shot and centre the last of them."""
        seen = [self.orb_on(name, PATROL_ROUND, what, clear=True) for _ in range(RINGS)]
        return seen[-1][0], seen[-1][1], sum(r for _, _, r in seen) / RINGS

    def check_drawn_on_a_new_one(self):
        before = frame_buffers(self.d.proc.pid)
        self.added = self.s.add_output(self.d)
        shot, centre, self.radius = self.ring_on(self.added, "of its plugging in")
        self.keep(shot, "added")
        now = frame_buffers(self.d.proc.pid)
        assert now == before + 1, "frame buffers for %d layers, %d before the output came" % (
            now, before)

    def spare_output(self):
        """An output beside the first: plugged in now, or, where outputs are
        made at the start only, the next one there from the start."""
        if NO_NEW_OUTPUT not in self.stack.cannot.values():
            return self.s.add_output(self.d)
        self.spare = getattr(self, "spare", 1) + 1
        return str(self.spare)

    def check_gone_with_its_orb(self):
        self.added = self.added or self.spare_output()
        self.s.bring_orb(self.d, self.added)
        self.orb_on(self.added, PATROL_ROUND, "to unplug it under")
        self.s.remove_output(self.d, self.added)
        gone = time.monotonic()
        self.keep(self.orb_on(self.s.output, CARRIED, "after the output it was on went")[0],
                  "carried")
        # Where the compositor says where the pointer is (KWin, which keeps it
        # at the edge it was moved to), the orb follows it: moved on as a user
        # moves it, not to be followed partly out of sight beyond the edge.
        self.s.bring_orb(self.d, self.s.output)
        seen = shots = 0
        while time.monotonic() < gone + CARRIED + IN_SIGHT:
            shots += 1
            # By the ring's pixels alone: also a split pair, whose rings overlap.
            shot = self.output_shot(self.s.output)
            if orb.ring_centre(shot):
                seen += 1
            elif shots - seen <= 3:
                self.keep(shot, "unseen_%d" % shots)
        assert seen >= IN_SIGHT_SHARE * shots, "the orb in sight in %d of %d shots of the " \
            "output left" % (seen, shots)
        # A layer holds its frame buffers once it has drawn the orb, and the
        # gone output's layer had: no more are held than there are outputs.
        now = frame_buffers(self.d.proc.pid)
        left = len(self.s.outputs(self.d))
        assert now <= left, "frame buffers for %d layers, %d outputs left" % (now, left)
        lost = []
        mark = self.user.mark()
        for i in range(CLICKS):
            button = 1 if i % 2 == 0 else 3
            click = self.user.mark()
            self.s.button(self.d, button, True, POINTER)
            time.sleep(next(self.holds))
            self.s.button(self.d, button, False)
            try:
                self.d.wait_for(lambda: any(
                    abs(x - POINTER[0]) <= 1 and abs(y - POINTER[1]) <= 1 and b == button
                    for x, y, b in self.user.presses(click)), 1, "")
            except AssertionError:
                lost.append("%s held %s" % ("left" if button == 1 else "right", i))
        assert not lost, "%d of %d clicks at the pointer never reached the native window " \
            "(%s)" % (len(lost), CLICKS, ", ".join(lost))
        assert not self.user.focus_changes(mark), "the native window's focus changed: %s" % (
            self.user.focus_changes(mark))

    def check_first_one_gone(self):
        left = self.spare_output()
        self.s.bring_orb(self.d, left)
        self.orb_on(left, PATROL_ROUND, "of its plugging in")
        self.s.bring_orb(self.d, self.s.output)
        self.orb_on(self.s.output, PATROL_ROUND, "to unplug it under")
        self.s.remove_output(self.d, self.s.output)
        self.keep(self.orb_on(left, CARRIED, "after the first output went")[0], "first_gone")
        # The compositor closes the layers of a gone output; the last of a
        # program's windows closed would end it.
        time.sleep(1)
        assert self.d.proc.poll() is None, "the program ended after the first output went"

    def check_rescaled_crisp(self):
        self.s.msg(self.d, "output", self.added, "scale", "2")
        time.sleep(1)
        shot, centre, r = self.ring_on(self.added, "after its output was rescaled")
        share = stretched_share(shot, centre, r)
        self.keep(shot, "rescaled")
        print("ring radius %.1f device px at scale 1, %.1f at 2; %.0f %% of the edge blocks "
              "uniform" % (self.radius, r, 100 * share))
        assert SCALED[0] <= r / self.radius <= SCALED[1], "the ring's radius is %.1f device " \
            "pixels at scale 2, %.1f at 1" % (r, self.radius)
        assert share <= 0.5, "%.0f %% of the orb's edge blocks are 2x2 pixels of one colour: " \
            "a frame drawn at scale 1, stretched" % (100 * share)

    def output_rect(self, name):
        """(x, y, scale) of output `name` in sway's layout."""
        o = [o for o in json.loads(self.s.msg(self.d, "-t", "get_outputs", "-r"))
             if o["name"] == name][0]
        return o["rect"]["x"], o["rect"]["y"], o["scale"]

    def check_popup_on_it(self):
        x0, y0, scale = self.output_rect(self.added)
        # The X window opens on the focused output, and fills it.
        self.s.msg(self.d, "focus", "output", self.added)
        other = KeyWindow(self.d, events=("button",), focus=False)
        try:
            self.press_core_over(other, (x0, y0), scale)
        finally:
            other.proc.terminate()
            self.s.msg(self.d, "focus", "output", self.s.output)
        self.d.wait_for(self.user.has_focus, 5, "the native window to have the keyboard again")

    def press_core_over(self, other, origin, scale):
        """A right press on the core of the orb resting beside the pointer
        over X window `other` on output self.added, whose top-left is at
        `origin` in the layout and whose scale is `scale`."""
        x0, y0 = origin
        pointer = (x0 + 150, y0 + 100)
        core = (pointer[0] + CURSOR_OFFSET_X, pointer[1] + CURSOR_OFFSET_Y)
        seen = ((core[0] - x0) * scale, (core[1] - y0) * scale)  # on the output's shot
        # Found by its ring alone: its white dot does not show over the white window.
        box = (seen[0] - 60 * scale, seen[1] - 60 * scale, seen[0] + 60 * scale,
               seen[1] + 60 * scale)
        at = [None]

        def resting():
            # One-pixel moves keep the pointer seen moving, so that the orb
            # stays beside it rather than set out on patrol.
            self.s.move(self.d, pointer[0] + int(time.monotonic() * 10) % 2, pointer[1])
            at[0] = orb.ring_centre(self.output_shot(self.added), box)
            return at[0] and orb.dist(at[0], seen) <= 3 * scale
        try:
            self.d.wait_for(resting, 5, "")
        except AssertionError:
            self.keep(self.output_shot(self.added), "not_beside")
            raise AssertionError("the orb is not beside the pointer at %s over the X window "
                                 "(on the output's shot at %s, not %s)" % (pointer, at[0], seen))
        self.s.button(self.d, 3, True, core)
        time.sleep(0.15)
        self.s.button(self.d, 3, False)
        try:
            self.d.wait_for(lambda: popup_near(self.output_shot(self.added), seen), 3, "")
        except AssertionError:
            self.keep(self.output_shot(self.added), "no_popup")
            raise AssertionError("no popup after a right press on the core at %s" % (core,))
        self.keep(self.output_shot(self.added), "popup")
        assert not other.presses(3), "the press on the core reached the X window: %s" % (
            other.presses(3),)
        self.s.button(self.d, 1, True, (x0 + 400, y0 + 300))
        self.s.button(self.d, 1, False)
        self.d.wait_for(lambda: not popup_near(self.output_shot(self.added), seen), 3,
                        "the popup to close after a click beside it")

    CHECKS = [
        ("drawn on a new one", check_drawn_on_a_new_one),
        ("rescaled crisp", check_rescaled_crisp),
        ("popup on it", check_popup_on_it),
        ("gone with its orb", check_gone_with_its_orb),
        ("first one gone", check_first_one_gone),
    ]

    def run(self):
        d = self.d
        # The native window opens on the output the pointer is on.
        self.s.move(d, *POINTER)
        self.user = session_window(d, self.stack.desktop, (W, H))
        d.start()
        self.orb_on(self.s.output, 10, "at the start")
        for name, check in live_checks(self):
            if name in self.stack.cannot:
                self.results.append((name, "cannot", self.stack.cannot[name]))
            else:
                self.results.append(verdict(name, lambda: check(self), None)[0])
        if d.proc.poll() is not None:
            self.results.append(("still runs", "FAIL", "the program ended: %s" % (
                d.log_lines() or ["-"])[-1]))


def main():
    return stack_checks.main(STACKS, Run, (W, H), (4, 18))


if __name__ == "__main__":
    sys.exit(main())
