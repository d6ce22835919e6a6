"""The companion on Wayland compositors over a NATIVE Wayland window, the kind
of window a Wayland user's programs open (orv-native-window, see
native_window.py), started as a desktop session starts it: WAYLAND_DISPLAY,
the session's DISPLAY (XWayland), a session bus, XDG_CURRENT_DESKTOP. The
native window fills the output and has the keyboard; on each stack:

  shows               the companion shows
  focus at start      the native window keeps the keyboard as it starts
  clicks pass         left and right clicks at a still pointer, held as people
                      hold them, all reach the native window where they were
  glow clicks pass    so do clicks on the glow, 30 px from the orb's centre
  core press stays    a left press on the core reaches the program, not the
                      native window, and leaves it the keyboard
  core opens popup    a right press on the core opens the ON/OFF popup and
                      does not reach the native window
  beside closes it    a click beside the open popup closes it
  keyboard kept       the native window lost the keyboard only while the popup
                      was open, has it back, and the next key typed reaches it
  chord toggles       Ctrl+Alt+P with the native window focused turns forced
                      patrol on and then off (PATROL FORCED ON / OFF), and the
                      native window keeps the keyboard
  follows pointer     the orb comes to rest at the pointer + the follow offset
                      over the native window, where the compositor tells the
                      program where the pointer is
  Esc in an X window  Esc ends the program while an X (XWayland) window has
                      the keyboard, and that window gets the key too (in a
                      native window it is not heard: hearing it there would
                      take it from every program); last, as it ends the program
  patrols unseen      where the compositor tells no program where the pointer
                      is (sway), the companion patrols while the pointer rests
                      and moves over the native window, and never stands at a
                      place the pointer is or was

Verdicts as in stack_test.py: ok, FAIL, "cannot" (the stack lacks what the
check needs) or KNOWN (a fault of the program on that stack, listed with what
is known of it, not mended yet).

  native_stack_test.py NAME    runs one stack (or the one ORV_STACK names)
  native_stack_test.py --list  prints the stack names
"""

import math
import os
import random
import subprocess
import sys
import time

import orb
import stack_checks
from following import check_follows
from gnome_shell import GnomeShell
from stack_checks import Cannot, live_checks, verdict
from host_input import HostInput
from key_window import KeyWindow
from kwin import KWin
from native_window import NativeWindow
from patrol import strike_chord
from popup import POPUP_H, POPUP_W, popup_near, wait_out_menu_gap
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y, PATROL_IDLE_MS
from wayland import Sway, Weston

OFFSET = (CURSOR_OFFSET_X, CURSOR_OFFSET_Y)
# s of patrol before the orb is brought to rest again where it had no room:
# a third of a leg of the route.
REST_MOVE_ON = 4
W, H = 1280, 800
POINTER = (520, 360)  # where the user's pointer rests
ASIDE = (300, 600)  # a spot on the native window, away from the orb at rest
# Spots on the native window a click beside the open popup is made at: the
# first clear of the popup and of the orb it was opened from. (A click on
# the popup's button would switch the companion off.)
BESIDE = [ASIDE, (1000, 150)]
CLEAR = 80  # px a spot beside keeps from the popup
GLOW = 30  # px from the orb's centre: on its glow, well outside the core
MAX_SPEED = 400  # px/s: faster than the companion patrols or glides after the pointer
CLICKS = 24
# How long each click's button is held, in turn: instant, then as people hold it.
HOLDS = [0, 0.05, 0.1, 0.15, 0.2, 0.3]
# Where the pointer rests in turn for "follows pointer": clear of the popup's place.
FOLLOW_POINTS = [(400, 300), (900, 520), (150, 650)]


class NativeWeston(Weston):
    """weston with its input through the host X server: the X11 backend reads
    the host pointer's moves as steps, so the two are put in step once, by
    pushing weston's pointer into a corner, before any absolute move."""

    def start(self, d, width, height):
        display = Weston.start(self, d, width, height)
        self.input = HostInput(self.host)
        for x, y in ((0, 0), (width - 1, height - 1), (0, 0)):
            self.input.move(d, x, y)
        return display

    def move(self, d, x, y):
        self.input.move(d, x, y)

    def button(self, d, button, down, at=None):
        self.input.button(d, button, down, at)

    def strike(self, d, actions, modifiers_as_state=False):
        self.input.strike(d, actions)


class Stack:
    def __init__(self, name, session, desktop, known=None, chord=None, pointer=None,
                 modifiers_as_state=False):
        """desktop: XDG_CURRENT_DESKTOP in the session; known: checks that
        still fail on this stack through a fault of the program not yet
        mended, each with what is known of it. chord, pointer: how the
        compositor gives the program Ctrl+Alt+P and where the pointer is, or
        None where it does not. modifiers_as_state: the session's keyboard
        sends Ctrl and Alt as modifier state (wtype's virtual keyboard, whose
        own keymap makes no modifier of a Ctrl key it presses)."""
        self.name, self.session, self.desktop = name, session, desktop
        self.known = known or {}
        self.chord, self.pointer = chord, pointer
        self.modifiers_as_state = modifiers_as_state


STACKS = [
    Stack("sway", Sway(), "sway", chord="a bindsym over sway's IPC", modifiers_as_state=True),
    Stack("kwin", KWin(), "KDE", known={
        "glow clicks pass": "now and then one of the 24 right presses 30 px from the resting "
        "orb's centre opens the popup (1 of 3 runs with the KWin pointer and the native "
        "layer); cause not found"}, chord="a KGlobalAccel component", pointer="a KWin script"),
    Stack("gnome-shell", GnomeShell(), "GNOME", chord="the project's shell extension",
          pointer="the project's shell extension", known={
              name: "mutter 43 sets an XWayland window's input region back to the whole "
                    "window at each commit of new pixels and reads the X input shape again only "
                    "when it changes; the layer sends its input shape anew after every frame, "
                    "which lets clicks at the pointer through (24 of 24 and 18 of 24 in two "
                    "runs), but not yet most of those on the glow"
              for name in ("clicks pass", "glow clicks pass")}),
    Stack("weston", NativeWeston(), "weston", known={
        name: "weston puts an XWayland window beneath a fullscreen native one"
        for name in ("shows", "glow clicks pass", "core press stays", "core opens popup",
                     "beside closes it")}),
]


class Run:
    def __init__(self, stack, d):
        self.stack, self.d, self.s = stack, d, stack.session
        self.results = []
        self.user = None
        self.started = None  # the native window's mark as the program starts
        self.popup_spans = []  # [opened, closed] monotonic times of each open popup
        self.popup_at = None  # where the open popup was opened
        self.rng = random.Random(stack.name)
        self.holds = iter(HOLDS * 100)

    # --- input ------------------------------------------------------------
    def press(self, button, at, hold=None):
        """A click at `at`, its button held `hold` s (by default the next of HOLDS)."""
        hold = next(self.holds) if hold is None else hold
        # The move and the press in one go: the companion moves off as the
        # pointer comes.
        self.s.button(self.d, button, True, at)
        time.sleep(hold)
        self.s.button(self.d, button, False)

    def type_key(self, what):
        """Types k; fails unless the native window gets it."""
        before = self.user.keys().count("K")
        self.d.strike([("down", "k"), ("up", "k")])
        try:
            self.d.wait_for(lambda: self.user.keys().count("K") > before, 3, what)
        except AssertionError:
            raise AssertionError("%s: a key typed did not reach the native window (its "
                                 "focus changes: %s)" % (what, self.user.focus_changes()))

    def reached(self, mark, at, button, timeout=1):
        """Whether a press of `button` at `at` (within a pixel) reached the
        native window after `mark`."""
        def seen():
            return any(abs(x - at[0]) <= 1 and abs(y - at[1]) <= 1 and b == button
                       for x, y, b in self.user.presses(mark))
        try:
            return self.d.wait_for(seen, timeout, "")
        except AssertionError:
            return False

    # --- the companion on the screen -----------------------------------------
    def orb_moving(self):
        """(centre, velocity in px/s, time of the shot) of the orb, from two
        shots in a row."""
        last = None
        end = time.time() + 10
        while time.time() < end:
            t0 = time.monotonic()
            shot = self.d.screenshot()
            t = (t0 + time.monotonic()) / 2  # the shot was taken about then
            centre = orb.ringed_centre(shot)
            if centre and last:
                dt = t - last[0]
                v = ((centre[0] - last[1][0]) / dt, (centre[1] - last[1][1]) / dt)
                # Faster than it ever goes: another orb of a split pair, or
                # one seen across a jump; looked at again.
                if math.hypot(*v) < MAX_SPEED:
                    return centre, v, t
            last = centre and (t, centre)
        self.d.screenshot(self.stack.name + "_no_orb")
        raise AssertionError("no orb on the screen")

    def rest_orb(self, room=(0, 0)):
        """The centre of the orb once it rests beside a still pointer. The
        pointer waits, in one-pixel moves, where the orb is about to be, and so
        comes onto its core: there the program knows where it is on every
        compositor, and the orb follows it to pointer + offset (short of it
        near the desktop's edges), where it stays until the patrol starts.
        room: (w, h) the orb must have to its right and below it (for the popup
        a press on its core opens there); until it has, it is let go on."""
        end_all = time.time() + 40
        while time.time() < end_all:
            (x, y), (vx, vy), t = self.orb_moving()
            ahead = time.monotonic() - t + 0.4
            p = (min(max(int(round(x + vx * ahead)), 1), W - 2),
                 min(max(int(round(y + vy * ahead)), 1), H - 2))
            if p[0] + OFFSET[0] + room[0] >= W or p[1] + OFFSET[1] + room[1] >= H:
                continue  # it would rest too near an edge: met further on its way
            last, k, moved = None, 0, False
            end = time.time() + 1.5
            while time.time() < end:
                k ^= 1
                self.s.move(self.d, p[0] + k, p[1])
                now = orb.ringed_centre(self.d.screenshot())
                # Seen coming to rest, not resting already: a rest about to end
                # (the patrol sets out PATROL_IDLE_MS after the pointer was
                # seen) is no rest to press at.
                moved = moved or bool(now and last and orb.dist(now, last) > 3)
                if moved and now and last and orb.dist(now, last) <= 1.5 and \
                        orb.dist(now, p) <= orb.dist((0, 0), OFFSET) + 6:
                    if now[0] + room[0] < W and now[1] + room[1] < H:
                        return now
                    # On patrol again, and on along the route: the patrol
                    # stands still while the orb follows the pointer (on a
                    # compositor that says where it is, also to ASIDE), so
                    # it would set out from the same place each time.
                    self.s.move(self.d, *ASIDE)
                    time.sleep(PATROL_IDLE_MS / 1000 + REST_MOVE_ON)
                    break
                last = now
        self.d.screenshot(self.stack.name + "_no_rest")
        raise AssertionError("the orb never rested beside the pointer brought onto its core")

    def popup_shows(self, at, timeout=5):
        try:
            return self.d.wait_for(lambda: popup_near(self.d.screenshot(), at), timeout, "")
        except AssertionError:
            return False

    # --- the desktop ---------------------------------------------------------
    def start_desktop(self):
        d = self.d
        for var in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            d.env[var] = os.path.join(d.tmp, var.lower())
            os.makedirs(d.env[var], exist_ok=True)
        if not d.bus:
            d.start_dbus()
        d.env["XDG_CURRENT_DESKTOP"] = self.stack.desktop
        self.user = NativeWindow(d)
        d.wait_for(lambda: self.user.size == (W, H), 10, "the native window to fill the output")
        d.wait_for(self.user.has_focus, 10, "the native window to have the keyboard")
        self.s.move(d, *POINTER)

    # --- the checks --------------------------------------------------------
    def check_shows(self):
        self.started = self.user.mark()
        self.d.start()
        self.orb_moving()

    def check_focus_at_start(self):
        time.sleep(0.5)  # a focus change the start would cause: time to show
        lost = self.user.focus_changes(self.started)
        assert not lost, "the native window's focus changed as the program started: %s" % lost
        self.type_key("after the start")

    def focus_lost(self, mark):
        """The times the native window's keyboard focus went out after `mark`,
        however soon it came back: a key typed meanwhile is lost."""
        return [t for t, w in self.user.since(mark) if w[0] == "focus" and w[1] == "out"]

    def count_clicks(self, where, what):
        """Clicks left and right in turn at where() (a point for each); fails
        unless all reach the native window."""
        lost = []
        for i in range(CLICKS):
            button = 1 if i % 2 == 0 else 3
            time.sleep(self.rng.uniform(0.05, 0.3))  # at any moment of the breathing
            at = where()
            mark, mark_time = self.user.mark(), time.monotonic()
            self.press(button, at)
            if not self.reached(mark, at, button):
                seen = orb.ringed_centre(self.d.screenshot())
                popup = button == 3 and self.popup_shows(at, 0.5)
                lost.append("%s at %s, the orb then at %s%s" % (
                    "left" if button == 1 else "right", at, seen and tuple(map(round, seen)),
                    ", a popup opened" if popup else ""))
                if popup:
                    self.popup_spans.append([mark_time, None])
                    self.popup_at = at
                    self.close_popup()
        print("%s: %d of %d %s reached the native window" % (
            self.stack.name, CLICKS - len(lost), CLICKS, what))
        assert not lost, "%d of %d %s never reached the native window (%s)" % (
            len(lost), CLICKS, what, "; ".join(lost))

    def check_clicks_pass(self):
        self.count_clicks(lambda: POINTER, "clicks at the pointer")

    def check_glow_clicks_pass(self):
        turn = iter(range(CLICKS))

        def on_glow():
            # All round the orb, GLOW px from its centre: on the other side
            # where that is off the output.
            # Away from the right and bottom edges, where a popup that a
            # press on the core opened would show.
            c = self.rest_orb((GLOW + POPUP_W + 20, GLOW + POPUP_H + 20))
            a = next(turn) * 2 * math.pi / CLICKS
            for side in (1, -1):
                at = (int(round(c[0] + side * GLOW * math.cos(a))),
                      int(round(c[1] + side * GLOW * math.sin(a))))
                if 0 <= at[0] < W and 0 <= at[1] < H:
                    return at
            return at
        self.count_clicks(on_glow, "clicks on the glow")

    def check_core_press_stays(self):
        at = tuple(map(int, map(round, self.rest_orb())))
        mark = self.user.mark()
        self.press(1, at, 0.15)
        time.sleep(0.5)  # a focus change the press would cause: time to show
        if self.reached(mark, at, 1, 0.2):
            self.d.screenshot(self.stack.name + "_core_passed")
            raise AssertionError("the press at %s reached the native window: the core passes "
                                 "presses" % (at,))
        assert not self.focus_lost(mark), "the native window lost the keyboard on a press " \
            "on the core (its focus changes: %s)" % self.user.focus_changes(mark)
        self.type_key("after a press on the core")

    def check_core_opens_popup(self):
        wait_out_menu_gap()
        at = tuple(map(int, map(round, self.rest_orb((POPUP_W + 20, POPUP_H + 20)))))
        mark = self.user.mark()
        opened = time.monotonic()
        self.press(3, at, 0.15)
        shown = self.popup_shows(at)
        if shown:
            self.popup_spans.append([opened, None])
        else:
            self.d.screenshot(self.stack.name + "_no_popup")
        assert not self.reached(mark, at, 3, 0.2), "the press at %s reached the native " \
            "window" % (at,)
        assert shown, "no popup after a right press on the core at %s" % (at,)
        self.popup_at = at

    def close_popup(self):
        x, y = self.popup_at  # the popup opens at the press + (8, 8)
        self.press(1, next(b for b in BESIDE if not (
            x - CLEAR <= b[0] <= x + POPUP_W + CLEAR and y - CLEAR <= b[1] <= y + POPUP_H + CLEAR)),
            0.1)
        gone = self.d.wait_for(lambda: not popup_near(self.d.screenshot(), self.popup_at), 3,
                               "the popup to close")
        if self.popup_spans and self.popup_spans[-1][1] is None:
            self.popup_spans[-1][1] = time.monotonic()
        return gone

    def check_beside_closes_it(self):
        if not self.popup_at:
            raise AssertionError("no popup was opened")
        try:
            self.close_popup()
        except AssertionError:
            self.d.screenshot(self.stack.name + "_popup_stays")
            raise AssertionError("the popup stays after a click beside it")

    def check_keyboard_kept(self):
        # A focus change a closing popup gives back is seen a little after
        # the popup is seen gone.
        time.sleep(0.5)
        outside = [round(t, 2) for t in self.focus_lost(self.started) if not any(
            opened <= t <= (closed or math.inf) + 0.5 for opened, closed in self.popup_spans)]
        assert not outside, "the native window lost the keyboard with no popup open, at %s " \
            "(popups open: %s)" % (outside, self.popup_spans)
        assert self.user.has_focus(), "the native window has not got the keyboard back " \
            "(its focus changes: %s)" % self.user.focus_changes(self.started)
        self.type_key("after the popup closed")

    def check_chord_toggles(self):
        if not self.stack.chord:
            raise Cannot("no way to bind Ctrl+Alt+P on this compositor")
        mark = self.user.mark()
        for want in ("PATROL FORCED ON", "PATROL FORCED OFF"):
            strike_chord(self.d, want, "through " + self.stack.chord,
                         self.stack.modifiers_as_state)
        lost = self.user.focus_changes(mark)
        assert not lost, "the native window's focus changed on Ctrl+Alt+P: %s" % lost
        self.type_key("after Ctrl+Alt+P")

    def check_follows_pointer(self):
        if not self.stack.pointer:
            raise Cannot("the compositor tells no program where the pointer is")
        check_follows(self.d, FOLLOW_POINTS, "%s through %s" % (self.stack.name,
                                                                self.stack.pointer))

    def check_patrols_unseen(self):
        if self.stack.pointer:
            raise Cannot("the compositor tells where the pointer is")
        # The pointer resting at each place in turn, longer than the rest
        # that sends the companion on patrol: in every shot the orb is away
        # from where it would follow the pointer to, from this place or one
        # before, and in no two shots in a row at the same place.
        places = [POINTER, (900, 250), (250, 550), (1000, 650)]
        for i, at in enumerate(places):
            self.s.move(self.d, *at)
            follows = [(p[0] + CURSOR_OFFSET_X, p[1] + CURSOR_OFFSET_Y) for p in places[:i + 1]]
            last = None
            end = time.monotonic() + 2.5
            while time.monotonic() < end:
                centre = orb.find(self.d.screenshot())
                if not centre:
                    continue  # between two shots of a split pair, say
                near = min(follows, key=lambda f: math.dist(f, centre))
                if math.dist(near, centre) <= 12:
                    self.d.screenshot("%s_orb_follows" % self.stack.name)
                    raise AssertionError("the orb is at %s, where it follows a pointer at %s, "
                                         "with the pointer at %s" % (
                                             tuple(round(c) for c in centre),
                                             (near[0] - CURSOR_OFFSET_X, near[1] - CURSOR_OFFSET_Y),
                                             at))
                if last and math.dist(last, centre) < 2:
                    raise AssertionError("the orb stands still at %s with the pointer at %s" % (
                        tuple(round(c) for c in centre), at))
                last = centre

    def check_esc_in_x_window(self):
        if not hasattr(self.s, "focus"):
            raise Cannot("the session gives the tests no way to focus a window")
        other = KeyWindow(self.d, focus=False)
        self.s.focus(self.d, other)
        time.sleep(0.3)
        self.d.strike([("down", "Escape"), ("up", "Escape")])
        try:
            rc = self.d.proc.wait(5)
        except subprocess.TimeoutExpired:
            raise AssertionError("Esc in an X window did not end the program")
        assert rc == 0, "exit code %r" % rc
        assert self.d.log_lines()[-1].endswith("] HARD FORCE EXIT by ESC"), self.d.log_lines()[-1]
        assert ("KeyPress", "Escape") in other.keys(), "the X window lost Esc: %s" % other.keys()

    # --- running them -------------------------------------------------------
    # Each stack runs these in order; a check may rely on the state the one
    # before it leaves (the popup open for "beside closes it").
    CHECKS = [
        ("shows", check_shows),
        ("focus at start", check_focus_at_start),
        ("clicks pass", check_clicks_pass),
        ("glow clicks pass", check_glow_clicks_pass),
        ("core press stays", check_core_press_stays),
        ("core opens popup", check_core_opens_popup),
        ("beside closes it", check_beside_closes_it),
        ("keyboard kept", check_keyboard_kept),
        ("chord toggles", check_chord_toggles),
        ("follows pointer", check_follows_pointer),
        ("patrols unseen", check_patrols_unseen),
        ("Esc in an X window", check_esc_in_x_window),
    ]

    def run(self):
        self.start_desktop()
        for name, check in live_checks(self):
            self.results.append(
                verdict(name, lambda: check(self), self.stack.known.get(name))[0])


def print_program_log(d):
    print("--- the program's log:")
    print("\n".join(d.log_lines()[-20:]) or "(nothing)")


def main():
    return stack_checks.main(STACKS, Run, (W, H), (7, 17), print_program_log)


if __name__ == "__main__":
    sys.exit(main())
