"""The companion on real desktop stacks, each from a fresh start: bare X, window
managers with and without a compositing manager, and Wayland compositors
running XWayland. On each, the companion must never be in the user's way:

  shows               it shows at the pointer as it starts
  focus at start      the user's window keeps the keyboard focus meanwhile
  desktop around      the desktop shows around the companion (no black screen)
  kept blended        with a compositing manager, the layer asks it never to
                      stop blending it
  clicks pass         left and right clicks at a still pointer, with the
                      companion following it, all reach the window beneath
  core opens popup    a right press on the orb's core opens the ON/OFF popup
  focus after press   a press on the core and the popup's closing leave the
                      keyboard focus with the user's window
  above later window  it stays above a window opened and raised later
  second workspace    it shows on another workspace
  Ctrl+Alt+P          forces the patrol on and off while another window has
                      the focus
  switched off        switched off through the popup it leaves nothing: with a
                      compositor the screen equals the desktop without the
                      program, without one only the core's dark disc remains
  way back            a right press where it was opens the popup again, which
                      switches it back on
  Esc                 ends the program while another window has the focus (and
                      while switched off, if the way back failed)

Each check reports ok, FAIL or (where the stack itself lacks what it needs)
"cannot" with the reason, or KNOWN for a fault of the program on that stack
that is listed in the table as not mended yet; the run fails when any check
fails. The program's CPU while idle (pointer still, ~10 s) is printed too, for
comparison.

  stack_test.py NAME    runs one stack (or the one ORV_STACK names; ctest runs
                        each as a test of its own)
  stack_test.py --list  prints the stack names
"""

import os
import random
import subprocess
import sys
import time

import key_window
import orb
import stack_checks
from stack_checks import Cannot, live_checks, verdict
from key_window import KeyWindow
from pointer import HeldPointer
from popup import POPUP_H, POPUP_W, popup_text_extent
from timing import BUBBLE_MAX_W, CURSOR_OFFSET_X, CURSOR_OFFSET_Y, PATROL_IDLE_MS
from wayland import BACKGROUND, Sway, Weston

OFFSET = (CURSOR_OFFSET_X, CURSOR_OFFSET_Y)
W, H = 1280, 800
POINTER = (520, 360)  # where the user holds the pointer
ASIDE = (300, 600)  # a neutral spot on the user's window, far from the companion
CORE = 17  # radius of the orb's core, the only part of it that takes presses
WHITE = (255, 255, 255)  # the user's window (xev's background)

# No bar and no keys: only the tiling.
I3_CONFIG = "# i3 config file (v4)\nfont pango:monospace 8\n"


class Stack:
    def __init__(self, name, wm=(), session=None, dbus=False, env=None, composited=False,
                 workspaces="ewmh", focus="ewmh", ready=None, known=None):
        """wm: commands started on the X server, in order; ready: names of windows
        they create once running (a compositing manager's selection window);
        workspaces: "ewmh", "i3", "session", or the reason there are none;
        focus: how the user gives a window the focus ("x": the X input focus,
        "ewmh": asking the window manager, "session": the compositor);
        known: checks that still fail on this stack through a fault of the
        program not yet mended, each with what is known of it. They still run
        and print KNOWN with the reason, so the fault stays in sight, but do
        not fail the run; one that passes prints ok and a reminder."""
        self.name, self.wm, self.session, self.dbus = name, wm, session, dbus
        self.env, self.composited = env or {}, composited
        self.workspaces, self.focus, self.ready = workspaces, focus, ready or []
        self.known = known or {}


STACKS = [
    Stack("xvfb", focus="x",
          workspaces="no window manager, so no workspaces"),
    Stack("openbox", wm=[["openbox"]]),
    Stack("openbox-picom", wm=[["openbox"], ["picom", "--backend", "xrender"]],
          composited=True, ready=["picom"]),
    Stack("openbox-xcompmgr", wm=[["openbox"], ["xcompmgr"]], composited=True,
          ready=["xcompmgr"]),
    Stack("i3", wm=[["i3", "-c", "{tmp}/i3.config"]], workspaces="i3"),
    Stack("xfwm4", wm=[["xfwm4", "--compositor=on"]], dbus=True, composited=True),
    Stack("mutter", wm=[["mutter", "--x11", "--replace"]], dbus=True, composited=True,
          env={"LIBGL_ALWAYS_SOFTWARE": "1"}),
    Stack("metacity", wm=[["metacity", "--replace"]], dbus=True, composited=True),
    Stack("sway", session=Sway(), composited=True, workspaces="session", focus="session"),
    Stack("weston", session=Weston(), composited=True, focus="x",
          workspaces="weston's desktop shell has no workspaces"),
]


class Run:
    def __init__(self, stack, d):
        self.stack, self.d = stack, d
        self.results = []
        self.pointer = HeldPointer(d)
        self.user = None
        self.baseline = None
        self.area = None  # the user window's inside, on the screen
        self.invisible = False  # the companion did not show at the start
        self.off_way = None  # between where it was switched off

    # --- the desktop -----------------------------------------------------
    def start_desktop(self):
        s, d = self.stack, self.d
        for var in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            d.env[var] = os.path.join(d.tmp, var.lower())
            os.makedirs(d.env[var], exist_ok=True)
        with open(os.path.join(d.tmp, "i3.config"), "w") as f:
            f.write(I3_CONFIG)
        if not s.session:
            subprocess.run(["xsetroot", "-solid", BACKGROUND], env=d.env, check=True)
        if s.dbus:
            d.start_dbus()
        for cmd in s.wm:
            # What each says goes to a log of its own, shown when a check fails.
            log = open(os.path.join(d.tmp, os.path.basename(cmd[0]) + ".log"), "w")
            d.spawn([a.format(tmp=d.tmp) for a in cmd], env=dict(d.env, **s.env),
                    stdout=log, stderr=subprocess.STDOUT)
            log.close()
        if s.wm:
            d.wait_for_window_manager(s.name)
        for name in s.ready:
            d.wait_for(lambda: search(d, "--name", "^%s$" % name), 10, name)
        # The user's window: a plain white X window that reports keys and buttons.
        self.user = key_window.opened(d, "orv-user", "%dx%d+0+0" % (W, H),
                                      ("keyboard", "button"), focus=False)
        self.give_focus(self.user)
        if hasattr(s.session, "rest_pointer"):
            s.session.rest_pointer(d)
        self.pointer.hold(*POINTER)
        x, y, w, h = geometry(d, self.user.wid)
        # Compared with the desktop: the inside of the user's window, whose
        # frame changes with the focus (checked on its own) and whose panels,
        # if any, show a clock.
        self.area = (max(x, 0) + 2, max(y, 0) + 2, min(x + w, W) - 2, min(y + h, H) - 2)
        # A manager slow to draw the window may leave the screen still without
        # it for a while: the desktop to compare with shows it (xev's white).
        shot = [None]

        def shown():
            shot[0] = d.screenshot()
            return shot[0].share(WHITE, self.area) > 0.9
        try:
            d.wait_for(shown, 10, "")
        except AssertionError:
            raise AssertionError("the user's window does not show: there the screen shows %s"
                                 % shot[0].colours(self.area))
        self.baseline = self.still_screen(s.name + "_baseline")

    def still_screen(self, name):
        """A screenshot once the screen has stopped changing (a manager's map
        and focus animations over), or the last one after 10 s."""
        shots = [self.d.screenshot()]
        end = time.time() + 10
        while time.time() < end:
            time.sleep(0.3)
            shots.append(self.d.screenshot(name))
            if shots[-1].rgb == shots[-2].rgb:
                break
        return shots[-1]

    def give_focus(self, window):
        s, d = self.stack, self.d
        if s.focus == "session":
            s.session.focus(d, window)
        elif s.focus == "ewmh":
            d.xdotool("windowactivate", "--sync", window.wid)
        else:
            d.xdotool("windowfocus", "--sync", window.wid)

    def switch_workspace(self, n):
        s, d = self.stack, self.d
        if s.workspaces == "session":
            s.session.workspace(d, n + 1)
        elif s.workspaces == "i3":
            subprocess.run(["i3-msg", "workspace", str(n + 1)], env=d.env, check=True,
                           capture_output=True)
        else:
            if n >= int(xprop_root(d, "_NET_NUMBER_OF_DESKTOPS").split("=")[-1] or 1):
                subprocess.run(["wmctrl", "-n", str(n + 1)], env=d.env, capture_output=True)
            subprocess.run(["wmctrl", "-s", str(n)], env=d.env, check=True, capture_output=True)

    # --- what the user sees and gets ---------------------------------------
    def orb_near(self, at, what, tol, timeout=10, reach=40):
        """The orb's centre once it rests within tol px of `at` (two screenshots
        in a row agree)."""
        box = (at[0] - reach, at[1] - reach, at[0] + reach, at[1] + reach)
        last = [None, None]

        def seen():
            last[:] = [orb.ring_centre(self.d.screenshot(), box), last[0]]
            now, before = last
            return now if now and before and orb.dist(now, before) <= 1.5 and \
                orb.dist(now, at) <= tol else None
        try:
            return self.d.wait_for(seen, timeout, what)
        except AssertionError:
            anywhere = orb.ring_centre(self.d.screenshot(self.stack.name + "_no_orb"))
            raise AssertionError("%s: no orb at %s (seen near it: %s, on the screen: %s)" % (
                what, at, rounded(last[0]), rounded(anywhere)))

    def follow(self, p, what, tol=20):
        """Holds the pointer at p and returns the orb's centre once it follows
        (within tol px of pointer + offset)."""
        self.pointer.hold(*p)
        return self.orb_near((p[0] + OFFSET[0], p[1] + OFFSET[1]), what, tol)

    def key_reaches_user(self, what):
        # Typed through XTEST, which goes to the X input focus: that is where
        # the window manager (or the compositor's XWayland manager) put it.
        before = self.user.key_presses().count("k")
        self.d.xdotool("key", "k")
        try:
            self.d.wait_for(lambda: self.user.key_presses().count("k") > before, 3, what)
        except AssertionError:
            focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"],
                                   env=self.d.env, capture_output=True, text=True).stdout
            raise AssertionError("%s: a key typed went elsewhere (X focus: %s)" %
                                 (what, focus.strip() or "?"))

    def click(self, button, at=None):
        self.pointer.click(button, at and (int(at[0]), int(at[1])))

    def open_popup(self, at):
        """Right-presses at `at`; returns the popup's top-left corner once it shows."""
        self.click(3, at)
        corner = (int(at[0]) + 8, int(at[1]) + 8)
        try:
            self.d.wait_for(lambda: popup_text_extent(self.d.screenshot(), corner), 5, "")
        except AssertionError:
            self.d.screenshot(self.stack.name + "_no_popup")
            raise AssertionError("no popup after a right press at %s" % (rounded(at),))
        return corner

    def settle(self):
        """After a failed check: no popup left open, the companion back at the
        pointer, so that the next check starts as if none had failed."""
        if not self.d.proc or self.d.proc.poll() is not None:
            return
        try:
            self.close_stray_popup()
            self.core()
        except AssertionError:
            pass

    def close_stray_popup(self):
        """A click aside closes a popup a check may have left open. Waits for
        it to be gone: until then it holds the keyboard, as popups do, and a
        key typed meanwhile reaches no other window."""
        def gone():
            # Hidden at once, a closed popup may stay in the window tree a while.
            return not [wid for wid, r in self.d.program_windows()
                        if r[2:] == (POPUP_W, POPUP_H) and viewable(self.d, wid)]
        for attempt in range(3):
            # Again if a click came before the popup took the pointer.
            self.click(1, ASIDE)
            try:
                self.d.wait_for(gone, 2, "")
                break
            except AssertionError:
                if attempt == 2:
                    self.d.screenshot(self.stack.name + "_popup_stays")
                    raise AssertionError("the popup stays after three clicks aside")
        self.pointer.hold(*POINTER)

    # --- the checks --------------------------------------------------------
    def check_shows(self):
        self.d.start()
        try:
            self.follow(POINTER, "the companion at pointer + %s" % (OFFSET,), tol=3)
        except AssertionError:
            self.invisible = not orb.ring_centre(self.d.screenshot(self.stack.name + "_start"))
            raise

    def check_focus_at_start(self):
        self.key_reaches_user("after the start")

    def differing(self, shot, step, skip=None):
        """Sampled pixels of the user's window that differ from the desktop
        without the program, leaving out the box skip (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = self.area
        # A compositor may draw the pointer into its screenshots: it is at
        # POINTER in the baseline and in every comparison.
        cursor = (POINTER[0] - 4, POINTER[1] - 4, POINTER[0] + 32, POINTER[1] + 32)
        return [(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)
                if not any(b and b[0] <= x < b[2] and b[1] <= y < b[3] for b in (skip, cursor))
                and shot.pixel(x, y) != self.baseline.pixel(x, y)]

    def check_desktop_around(self):
        self.core()
        shot = self.d.screenshot(self.stack.name + "_following")
        # Around the companion and where its bubble goes: that starts 12 px
        # left of the orb, and is as wide as its text (BUBBLE_MAX_W at the
        # most, the longest lines) with 9 px on each side, and its outline.
        cx, cy = POINTER[0] + OFFSET[0], POINTER[1] + OFFSET[1]
        bad = self.differing(shot, 23, (cx - 300, cy - 200, cx - 12 + BUBBLE_MAX_W + 20, cy + 60))
        assert not bad, "%d sampled pixels away from the companion differ from the desktop, " \
            "e.g. at %s: %s instead of %s (the user's window shows %s)" % (
                len(bad), bad[0], shot.pixel(*bad[0]), self.baseline.pixel(*bad[0]),
                shot.colours(self.area))

    def check_kept_blended(self):
        """The layer asks the compositing manager never to show it unblended
        (as it may a window covering the screen that it takes for opaque): the
        desktop around the companion would show black."""
        if not self.stack.composited or self.stack.session:
            raise Cannot("no X compositing manager")
        layers = [wid for wid, (x, y, w, h) in self.d.program_windows() if (w, h) == (W, H)]
        assert layers, "no window of the program covers the screen"
        for wid in layers:
            hint = subprocess.run(["xprop", "-id", wid, "_NET_WM_BYPASS_COMPOSITOR"],
                                  env=self.d.env, capture_output=True, text=True).stdout
            assert hint.strip().endswith("= 2"), "the layer %s: %s" % (wid, hint.strip())

    def core(self, p=POINTER):
        """Holds the pointer at p; returns where the orb's core is once it
        follows: where it shows or, on a stack that does not show it, where
        it would be (pointer + offset), so that what needs no sight of it is
        still checked there."""
        if self.invisible:
            self.pointer.hold(*p)
            time.sleep(0.5)  # it glides there, unseen: nothing to wait for
            return (p[0] + OFFSET[0], p[1] + OFFSET[1])
        return self.follow(p, "the companion following the pointer")

    def check_clicks_pass(self):
        self.core()
        rng = random.Random(self.stack.name)
        lost = []
        for i in range(24):
            button = 1 if i % 2 == 0 else 3
            before = len(self.user.presses(button))
            time.sleep(rng.uniform(0.05, 0.3))  # at any moment of the breathing
            self.click(button)
            try:
                self.d.wait_for(lambda: len(self.user.presses(button)) > before, 2, "")
            except AssertionError:
                lost.append("left" if button == 1 else "right")
                self.close_stray_popup()
                self.core()
        assert not lost, "%d of 24 clicks at the pointer never reached the window " \
            "beneath (%s)" % (len(lost), ", ".join(lost))

    def check_core_opens_popup(self):
        self.open_popup(self.core())
        self.close_stray_popup()

    def check_focus_after_press(self):
        self.click(1, self.core())
        # Time for a focus change the press would cause to take effect: the key
        # below shows where the focus is, not whether it is about to move.
        time.sleep(0.3)
        self.key_reaches_user("after a left press on the core")
        self.open_popup(self.core())
        self.close_stray_popup()
        self.key_reaches_user("after the popup closed")

    def check_above_later_window(self):
        later = KeyWindow(self.d, "orv-later", "500x400+400+250", ("keyboard",), focus=False)
        try:
            self.give_focus(later)
            self.d.xdotool("windowraise", later.wid)
            x, y, w, h = geometry(self.d, later.wid)
            p = (x + w // 3, y + h // 3)
            # The raise goes through the window manager (or the compositor),
            # which tells no one when it is done: time for it, so that the orb
            # is then seen above a window raised already.
            time.sleep(0.3)
            self.follow(p, "the companion over the later window")
        finally:
            later.proc.kill()
            self.give_focus(self.user)
            self.pointer.hold(*POINTER)

    def check_second_workspace(self):
        if self.stack.workspaces not in ("ewmh", "i3", "session"):
            raise Cannot(self.stack.workspaces)
        self.switch_workspace(1)
        try:
            self.pointer.hold(POINTER[0] + 40, POINTER[1])
            shot = [None]

            def seen():
                shot[0] = self.d.screenshot()
                return orb.ring_centre(shot[0])
            try:
                self.d.wait_for(seen, 5, "")
            except AssertionError:
                self.d.screenshot(self.stack.name + "_workspace2")
                raise AssertionError("nothing of the companion shows on workspace 2")
        finally:
            self.switch_workspace(0)
            self.give_focus(self.user)
            self.pointer.hold(*POINTER)

    def check_chord(self):
        d = self.d
        chord = [("down", "Control_L"), ("down", "Alt_L"), ("down", "p"), ("up", "p"),
                 ("up", "Alt_L"), ("up", "Control_L")]

        def patrol_lines():
            return [l for l in d.log_lines() if "PATROL FORCED" in l]
        if self.stack.session:
            # Through a virtual keyboard that sends Ctrl and Alt as modifier
            # state, with a keymap of its own: the program may or may not see
            # the chord, but must not take P for anything else.
            d.strike(chord, modifiers_as_state=True)
            time.sleep(0.5)  # it must not end: a fixed look
            if d.proc.poll() is not None:
                raise AssertionError("Ctrl+Alt+P (Ctrl and Alt as modifier state) ended the "
                                     "program (log: %s)" % d.log_lines()[-1:])
        on = patrol_lines() and patrol_lines()[-1].endswith("PATROL FORCED ON")
        for want in (["PATROL FORCED OFF", "PATROL FORCED ON"] if on else
                     ["PATROL FORCED ON", "PATROL FORCED OFF"]):
            count = len(patrol_lines())
            d.strike(chord)
            try:
                d.wait_for(lambda: len(patrol_lines()) > count and
                           patrol_lines()[-1].endswith("] " + want), 3, want)
            except AssertionError:
                if d.proc.poll() is not None:
                    raise AssertionError("Ctrl+Alt+P ended the program (log: %s)" %
                                         d.log_lines()[-1:])
                raise AssertionError("no %r in the log" % want)
        if on:  # back to following
            d.strike(chord)

    def switch(self, corner, what):
        """Clicks the button of the popup whose top-left is `corner`; returns
        where the pointer clicked."""
        self.pointer.release()
        button = (corner[0] + POPUP_W // 2, corner[1] + POPUP_H // 2)
        self.d.click(1, button)
        self.d.wait_for(lambda: not popup_text_extent(self.d.screenshot(), corner), 3,
                        "the popup to close (" + what + ")")
        return button

    def check_switched_off(self):
        at = self.core()
        corner = self.open_popup(at)
        # It follows the pointer, now on its core, to under the popup, which
        # hides it: a fixed time for the glide.
        time.sleep(1)
        # From there it heads for the button for the few frames the click
        # takes to land: switched off somewhere on that way.
        button = self.switch(corner, "switching off")
        self.off_way = [(at[0] + OFFSET[0], at[1] + OFFSET[1]),
                        (button[0] + OFFSET[0], button[1] + OFFSET[1])]
        self.d.move(*POINTER)
        self.give_focus(self.user)
        seen = [None, None]

        def left_nothing():
            seen[0] = self.d.screenshot(self.stack.name + "_switched_off")
            seen[1] = diff = self.differing(seen[0], 2)
            if self.stack.composited or not diff:
                return not diff
            x0, y0, x1, y1 = bbox(diff)
            return x1 - x0 <= 2 * CORE + 4 and y1 - y0 <= 2 * CORE + 4
        try:
            self.d.wait_for(left_nothing, 10, "")
        except AssertionError:
            shot, diff = seen
            if self.stack.composited:
                raise AssertionError("%d sampled pixels differ from the desktop without the "
                                     "program, within %s (the user's window shows %s)" % (
                                         len(diff), bbox(diff), shot.colours(self.area)))
            raise AssertionError("more than the core's disc remains: pixels differ within %s "
                                 "(the user's window shows %s)" % (bbox(diff),
                                                                   shot.colours(self.area)))

    def check_way_back(self):
        """Where it was switched off, a right press opens the popup; its
        button brings the companion back to the pointer."""
        if not self.off_way:
            raise AssertionError("it was not switched off")
        (x0, y0), (x1, y1) = self.off_way
        steps = int(orb.dist((x0, y0), (x1, y1)) // 10) + 1
        for i in range(steps + 1):
            at = (int(x0 + (x1 - x0) * i / steps), int(y0 + (y1 - y0) * i / steps))
            self.click(3, at)
            corner = (at[0] + 8, at[1] + 8)
            try:
                self.d.wait_for(lambda: popup_text_extent(self.d.screenshot(), corner), 0.8,
                                "")
                break
            except AssertionError:
                continue
        else:
            self.d.screenshot(self.stack.name + "_no_way_back")
            raise AssertionError("no popup after right presses from %s to %s, where it was "
                                 "switched off" % ((x0, y0), (x1, y1)))
        self.switch(corner, "switching on")
        self.core()
        self.off_way = None

    def check_esc(self):
        d = self.d
        d.strike([("down", "Escape"), ("up", "Escape")])
        try:
            rc = d.proc.wait(5)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program still runs after Esc")
        assert rc == 0 and d.log_lines()[-1].endswith("] HARD FORCE EXIT by ESC"), \
            "exit code %s, last log line %s" % (rc, d.log_lines()[-1:])

    def idle_cpu(self):
        """% of one core the program used over 10 s with the pointer still."""
        self.pointer.release()
        time.sleep(PATROL_IDLE_MS / 1000 + 0.3)  # past the rest that starts the patrol
        t0, c0 = time.time(), cpu_seconds(self.d.proc.pid)
        time.sleep(10)  # the span measured
        return 100 * (cpu_seconds(self.d.proc.pid) - c0) / (time.time() - t0)

    # --- running them -------------------------------------------------------
    CHECKS = [
        ("shows", check_shows),
        ("focus at start", check_focus_at_start),
        ("desktop around", check_desktop_around),
        ("kept blended", check_kept_blended),
        ("clicks pass", check_clicks_pass),
        ("core opens popup", check_core_opens_popup),
        ("focus after press", check_focus_after_press),
        ("above later window", check_above_later_window),
        ("second workspace", check_second_workspace),
        ("idle CPU", None),
        ("Ctrl+Alt+P", check_chord),
        ("switched off", check_switched_off),
        ("way back", check_way_back),
        ("Esc", check_esc),
    ]

    def run(self):
        self.start_desktop()
        for name, check in live_checks(self):
            if check is None:
                self.results.append((name, "", "%.1f %% of a core" % self.idle_cpu()))
                continue
            result, failed = verdict(name, lambda: check(self), self.stack.known.get(name))
            self.results.append(result)
            if failed:
                self.settle()
        self.pointer.close()


def xprop_root(d, prop):
    return subprocess.run(["xprop", "-root", prop], env=d.env, capture_output=True,
                          text=True).stdout


def search(d, *args):
    r = subprocess.run(["xdotool", "search"] + list(args), env=d.env, capture_output=True,
                       text=True)
    return r.returncode == 0 and r.stdout.strip()


def viewable(d, wid):
    return "IsViewable" in subprocess.run(["xwininfo", "-id", wid], env=d.env,
                                          capture_output=True, text=True).stdout


def geometry(d, wid):
    """(x, y, width, height) of a window's inside, in root coordinates."""
    out = d.xdotool("getwindowgeometry", wid)
    x, y = [int(v) for v in out.split("Position: ")[1].split()[0].split(",")]
    w, h = [int(v) for v in out.split("Geometry: ")[1].split()[0].split("x")]
    return x, y, w, h


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rounded(p):
    return p and tuple(round(v, 1) for v in p)


def bbox(pts):
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return (min(xs), min(ys), max(xs), max(ys))


def main():
    return stack_checks.main(STACKS, Run, (W, H), (9, 19))


if __name__ == "__main__":
    sys.exit(main())
