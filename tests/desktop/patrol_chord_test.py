"""Ctrl+Alt+P, pressed while another application has the focus, forces the
patrol on and off, once per press however the chord is struck; the keys still
reach the focused application; turning patrol off puts the companion back at
the pointer plus the follow offset (CURSOR_OFFSET_X, CURSOR_OFFSET_Y) at once."""

import sys
import time

import orb
from desk import KEY_HOLD, Desktop
from key_window import KeyWindow
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y

# Each chord as xdotool actions; every one completes Ctrl, Alt and P once. The
# odd ones turn patrol off and are checked soon after, before the resting pointer
# (PATROL_IDLE_MS) starts the patrol again.
CHORDS = [
    ("left Ctrl and Alt", [("keydown", "Control_L"), ("keydown", "Alt_L"), ("keydown", "p"),
                           ("keyup", "p"), ("keyup", "Alt_L"), ("keyup", "Control_L")]),
    # xdotool also presses the left key of a modifier; releasing it at once leaves
    # only the right-hand key down when the chord completes.
    ("right Ctrl and Alt", [("keydown", "Control_R"), ("keyup", "Control_L"),
                            ("keydown", "Alt_R"), ("keyup", "Alt_L"), ("keydown", "p"),
                            ("keyup", "p"), ("keyup", "Alt_R"), ("keyup", "Control_R")]),
    ("with Shift, held a second", [("keydown", "Control_L"), ("keydown", "Shift_L"),
                                   ("keydown", "Alt_L"), ("keydown", "p"), ("sleep", 1.0),
                                   ("keyup", "p"), ("keyup", "Alt_L"), ("keyup", "Shift_L"),
                                   ("keyup", "Control_L")]),
    ("P first", [("keydown", "p"), ("keydown", "Control_L"), ("keydown", "Alt_L"),
                 ("keyup", "Alt_L"), ("keyup", "Control_L"), ("keyup", "p")]),
]


def strike(d, actions):
    for act, arg in actions:
        if act == "sleep":
            time.sleep(arg)
        else:
            d.xdotool(act, arg)
            time.sleep(KEY_HOLD)


def patrol_lines(d):
    return [l.split("] ", 1)[1] for l in d.log_lines() if "PATROL FORCED" in l]


def main():
    pointer = (500, 400)
    with Desktop() as d:
        d.xdotool("mousemove", *pointer)
        d.start()
        other = KeyWindow(d)
        want = []
        for i, (name, actions) in enumerate(CHORDS):
            strike(d, actions)
            want.append("PATROL FORCED ON" if i % 2 == 0 else "PATROL FORCED OFF")
            # Once per press: a chord taken twice shows as a line too many, here
            # or at the next chord (and after the last, below).
            try:
                got = d.wait_for(lambda: len(patrol_lines(d)) >= len(want) and patrol_lines(d),
                                 3, "")
            except AssertionError:
                raise AssertionError("%s: no PATROL FORCED line for it: %s" % (
                    name, patrol_lines(d)))
            assert got == want, "%s: %s" % (name, got)
            if i % 2 == 1:
                # Off: the companion jumped back to the pointer at once.
                at = orb.find(d.screenshot("chord_off_%d" % i))
                home = (pointer[0] + CURSOR_OFFSET_X, pointer[1] + CURSOR_OFFSET_Y)
                assert at and orb.dist(at, home) <= 2.5, "%s: orb at %s" % (name, at)
        # Every key still reached the focused window (a held P repeats there).
        got = other.keys()
        pressed = {k for e, k in got if e == "KeyPress"}
        assert {"Control_L", "Control_R", "Alt_L", "Alt_R", "Shift_L", "p"} <= pressed, got
        assert sum(1 for e, k in got if e == "KeyPress" and k in ("p", "P")) >= len(CHORDS), got
        assert patrol_lines(d) == want, patrol_lines(d)
        assert d.proc.poll() is None, "the program ended"
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
