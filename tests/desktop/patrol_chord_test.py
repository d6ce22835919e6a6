"""Ctrl+Alt+P, pressed while another application has the focus, forces the
patrol on and off, once per press however the chord is struck; the keys still
reach the focused application; turning patrol off puts the companion back at
pointer + (34, 38) at once."""

import sys
import time

import orb
from desk import Desktop
from key_window import KeyWindow

# Each chord as xdotool actions; every one completes Ctrl, Alt and P once. The
# odd ones turn patrol off and are checked soon after, before the resting pointer
# (1.2 s) starts the patrol again.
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
            time.sleep(0.1)  # every state lasts longer than one 45 ms poll


def main():
    with Desktop() as d:
        d.xdotool("mousemove", 500, 400)
        d.start()
        other = KeyWindow(d)
        want = []
        for i, (name, actions) in enumerate(CHORDS):
            strike(d, actions)
            want.append("PATROL FORCED ON" if i % 2 == 0 else "PATROL FORCED OFF")
            time.sleep(0.2)
            got = [l.split("] ", 1)[1] for l in d.log_lines() if "PATROL FORCED" in l]
            assert got == want, "%s: %s" % (name, got)
            if i % 2 == 1:
                # Off: the companion jumped back to the pointer at once.
                at = orb.find(d.screenshot("chord_off_%d" % i))
                assert at and orb.dist(at, (534, 438)) <= 2.5, "%s: orb at %s" % (name, at)
        # Every key still reached the focused window (a held P repeats there).
        got = other.keys()
        pressed = {k for e, k in got if e == "KeyPress"}
        assert {"Control_L", "Control_R", "Alt_L", "Alt_R", "Shift_L", "p"} <= pressed, got
        assert sum(1 for e, k in got if e == "KeyPress" and k in ("p", "P")) >= len(CHORDS), got
        assert d.proc.poll() is None, "the program ended"
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
