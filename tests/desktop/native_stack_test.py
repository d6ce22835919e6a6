"""The companion on Wayland compositors over a NATIVE Wayland window, the kind
of window a Wayland user's programs open (orv-native-window, see
native_window.py), started as a desktop session starts it: WAYLAND_DISPLAY,
the session's DISPLAY (XWayland), a session bus, XDG_CURRENT_DESKTOP. The
native window fills the output and has the keyboard; on each stack:

  shows               the companion shows
  focus at start      the native window keeps the keyboard as it starts
  clicks pass         left and right clicks at a still pointer, held as people
                      hold them, all reach the native window where they were
  glow clicks pass    so do clicks on the glow, 30 px from the resting orb's
                      centre (where the orb follows the pointer there, on the
                      side it moves away from)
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
  off passes clicks   switched off through the popup, clicks where the orb was
                      beside its core and away from it reach the native window
                      (no frames are drawn then, so nothing the last frame
                      sent may be left taking them); switched on again after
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
from native_window import session_window
from patrol import strike_chord
from popup import POPUP_H, POPUP_W, popup_near, wait_out_menu_gap
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y, PATROL_IDLE_MS
from wayland import Sway, Weston

OFFSET = (CURSOR_OFFSET_X, CURSOR_OFFSET_Y)
# s of patrol before the orb is brought to rest again where it had no room:
# a third of a leg of the route.
REST_MOVE_ON = 4
# s a rest is still to last, at the least, when a press is made at it: the
# orb may have set out up to a shot before it was seen to.
REST_LEFT = 0.2
STILL_FOR = 0.15  # s an orb seen within 1.5 px of where it was counts as resting
W, H = 1280, 800
POINTER = (520, 360)  # where the user's pointer rests
ASIDE = (300, 600)  # a spot on the native window, mostly far from where the popup opens
# Where a click closes the popup: the one of these farthest from it (a popup
# opened near ASIDE would be on it).
BESIDE = [ASIDE, (980, 200), (300, 200), (980, 600)]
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
    Stack("kwin", KWin(), "KDE", chord="a KGlobalAccel component", pointer="a KWin script"),
    Stack("gnome-shell", GnomeShell(), "GNOME", chord="the project's shell extension",
          pointer="the project's shell extension"),
    Stack("weston", NativeWeston(), "weston", known={
        name: "weston puts an XWayland window beneath a fullscreen native one"
        for name in ("shows", "glow clicks pass", "core press stays", "core opens popup",
                     "beside closes it", "off passes clicks")}),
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
            # Where it follows the pointer to, kept on the desktop; not where
            # it came to rest following the pointer from an earlier try, near
            # enough for its core to touch the pointer at the last moment.
            rest_at = (min(p[0] + OFFSET[0], W), min(p[1] + OFFSET[1], H))
            seen, k, set_out = [], 0, None  # seen: (time, centre) of each shot
            end = time.time() + 1.5
            while time.time() < end:
                k ^= 1
                self.s.move(self.d, p[0] + k, p[1])
                shot = self.d.screenshot()
                now, t = orb.ringed_centre(shot), time.monotonic()
                last = seen[-1][1] if seen else None
                seen.append((t, now))
                # Seen setting out from under the pointer, not resting already:
                # where the program sees the pointer only on the core (sway),
                # the patrol sets out PATROL_IDLE_MS after that, and a rest
                # about to end is no rest to press at.
                if not set_out and now and last and orb.dist(now, p) - orb.dist(last, p) > 3:
                    set_out = t
                if set_out and not self.stack.pointer and \
                        t - set_out > PATROL_IDLE_MS / 1000 - REST_LEFT:
                    break
                # Still for STILL_FOR at least: on the route's slowest legs the
                # patrol moves 52 px/s, and half that when a loaded machine
                # halves the program's frames, less than 1.5 px between two
                # shots taken quickly. A split pair holds still too, for a while
                # after the pointer's jump onto the core, before it merges: its
                # ringed centre is no orb's centre, and a press 30 px from it
                # may be on a core.
                before = [c for when, c in seen if t - when >= STILL_FOR]
                if set_out and now and before and before[-1] and \
                        orb.dist(now, before[-1]) <= 1.5 and \
                        orb.dist(now, rest_at) <= 6 and \
                        orb.merged(shot, now):
                    if now[0] + room[0] < W and now[1] + room[1] < H:
                        return now
                    # On patrol again, and on along the route: the patrol
                    # stands still while the orb follows the pointer (on a
                    # compositor that says where it is, also to ASIDE), so
                    # it would set out from the same place each time.
                    self.s.move(self.d, *ASIDE)
                    time.sleep(PATROL_IDLE_MS / 1000 + REST_MOVE_ON)
                    break
        self.d.screenshot(self.stack.name + "_no_rest")
        raise AssertionError("the orb never rested beside the pointer brought onto its core")

    def popup_shows(self, at, timeout=5):
        try:
            return self.d.wait_for(lambda: popup_near(self.d.screenshot(), at), timeout, "")
        except AssertionError:
            return False

    # --- the desktop ---------------------------------------------------------
    def start_desktop(self):
        self.user = session_window(self.d, self.stack.desktop, (W, H))
        self.s.move(self.d, *POINTER)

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
        # Where the program hears the pointer everywhere, the orb sets out for
        # the click point + the follow offset as the pointer lands there, and
        # its core passes under a point of the glow less than a right angle
        # from the offset's direction 25 to 90 ms later: a press made then
        # lands on the core. The clicks go round the half of the glow the orb
        # moves away from, on the pointer's side. Elsewhere the orb stays
        # where it rests, and they go all round.
        if self.stack.pointer:
            first, step = math.atan2(OFFSET[1], OFFSET[0]) + math.pi / 2, math.pi / (CLICKS - 1)
        else:
            first, step = 0, 2 * math.pi / CLICKS

        def on_glow():
            # GLOW px from the orb's centre: on the other side where that is
            # off the output.
            # Away from the right and bottom edges, where a popup that a
            # press on the core opened would show.
            c = self.rest_orb((GLOW + POPUP_W + 20, GLOW + POPUP_H + 20))
            a = first + next(turn) * step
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
        self.press(1, max(BESIDE, key=lambda p: math.dist(p, self.popup_at)), 0.1)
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
        assert orb.find(self.d.screenshot()), "the click beside the popup switched the " \
            "companion off"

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

    def popup_button(self, at):
        """The middle of the button of the popup a press at `at` opened, or None."""
        x, y = int(at[0]), int(at[1])
        box = (max(0, x - 40), max(0, y - 40), min(W, x + POPUP_W + 48),
               min(H, y + POPUP_H + 48))
        text = self.d.screenshot().find(lambda p: p[0] > 200 and p[1] > 160 and p[2] < 90, box)
        if not text:
            return None
        return (sum(p[0] for p in text) // len(text), sum(p[1] for p in text) // len(text))

    def switch(self, core, on):
        """Opens the popup with a right press on `core` and clicks its button,
        which turns the companion on or off; returns where the orb was then.
        (While the popup is open the orb goes on following the pointer: it is
        let come to rest beside the button first, one orb again.) The gap the
        program keeps between two popups must have passed."""
        if on:
            # Switched off it stays where it is: the pointer comes onto it first,
            # as people move onto what they then click.
            self.s.move(self.d, *core)
            time.sleep(0.1)
        opened = time.monotonic()
        self.press(3, core, 0.15)
        button = self.d.wait_for(lambda: self.popup_button(core), 5, "the popup at %s" % (core,))
        self.popup_spans.append([opened, None])
        # Moves of a pixel keep it from setting out on patrol while the pair,
        # split by the pointer's jump, merges again.
        last, seen, k = None, None, 0
        merged, end = time.time() + 1.5, time.time() + 4
        while time.time() < end and not (time.time() > merged and seen and last and
                                         orb.dist(seen, last) <= 1):
            k ^= 1
            self.s.move(self.d, button[0] + k, button[1])
            last, seen = seen, orb.ringed_centre(self.d.screenshot())
        self.press(1, button, 0.1)
        self.d.wait_for(lambda: not popup_near(self.d.screenshot(), core), 3, "the popup to close")
        self.popup_spans[-1][1] = time.monotonic()
        self.d.wait_for(lambda: bool(orb.find(self.d.screenshot())) == on, 3,
                        "the companion to be switched %s" % ("on" if on else "off"))
        return seen

    def check_off_passes_clicks(self):
        # Room below it for the popup and, as the orb follows the pointer on
        # its button, for the orb and its glow below that. (The gap between
        # popups waited out first: a resting orb soon sets out on patrol.)
        wait_out_menu_gap()
        at = self.rest_orb((POPUP_W + OFFSET[0] + GLOW + 20, POPUP_H + OFFSET[1] + GLOW + 20))
        seen = self.switch(tuple(map(int, map(round, at))), False)
        assert seen, "no orb beside the open popup"
        core = tuple(map(int, map(round, seen)))
        time.sleep(0.5)  # what the closing popup would leave behind: time to show
        spots = [(core[0] + GLOW, core[1]), (core[0], core[1] + GLOW), ASIDE, POINTER]
        lost = []
        for i, at in enumerate(spots * 2):
            button = 1 if i % 2 == 0 else 3
            mark = self.user.mark()
            self.press(button, at)
            if not self.reached(mark, at, button):
                lost.append("%s at %s" % ("left" if button == 1 else "right", at))
        # Back on, from the core it left where it was switched off.
        try:
            wait_out_menu_gap()
            self.switch(core, True)
            stays_off = ""
        except AssertionError as e:
            stays_off = "not switched on again: %s" % e
        assert not lost, "switched off, %d of %d clicks never reached the native window " \
            "(%s; the orb was at %s)%s" % (len(lost), 2 * len(spots), "; ".join(lost), core,
                                            stays_off and "; " + stays_off)
        assert not stays_off, stays_off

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
        ("off passes clicks", check_off_passes_clicks),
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
