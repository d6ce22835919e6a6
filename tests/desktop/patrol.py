"""Forced patrol as the log shows it, and Ctrl+Alt+P struck as a user strikes it."""

import time

CHORD = [("down", "Control_L"), ("down", "Alt_L"), ("down", "p"), ("up", "p"), ("up", "Alt_L"),
         ("up", "Control_L")]


def patrol_lines(d):
    return [l.split("] ", 1)[1] for l in d.log_lines() if "PATROL FORCED" in l]


def strike_chord(d, want, what, modifiers_as_state=False):
    """Strikes Ctrl+Alt+P once; fails unless it gives exactly the log line `want`.
    modifiers_as_state: as Desktop.strike's."""
    before = len(patrol_lines(d))
    d.strike(CHORD, modifiers_as_state)
    d.wait_for(lambda: len(patrol_lines(d)) > before, 3, "%s after Ctrl+Alt+P (%s)" % (want, what))
    time.sleep(0.5)  # a second line, had the chord been taken twice
    got = patrol_lines(d)[before:]
    assert got == [want], "Ctrl+Alt+P (%s): %s" % (what, got)
