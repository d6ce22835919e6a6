"""The user's own Windows window under Wine (witness.cpp): it takes the
foreground at start and logs every press it receives and every change of the
foreground and of the keyboard focus.

Environment (set by ctest): ORV_WITNESS (the .exe).
"""

import os

from wine_desk import winpath


class Witness:
    def __init__(self, d, x, y, w, h):
        self.d = d
        self.log = os.path.join(d.tmp, "witness.log")
        self.proc = d.run_windows([os.environ["ORV_WITNESS"], str(x), str(y), str(w), str(h),
                                   winpath(self.log)])
        d.others.append(self.proc)
        d.wait_for(lambda: "ready" in self.lines() and self.in_front(), 60,
                   "the witness window in the foreground")

    def lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def presses(self):
        """(button, x, y) of each press it received."""
        out = []
        for line in self.lines():
            words = line.split()
            if words[0] == "press":
                out.append((words[1], int(words[2]), int(words[3])))
        return out

    def in_front(self):
        """Whether it is the foreground window and has the keyboard focus now."""
        state = {}
        for line in self.lines():
            words = line.split()
            if words[0] in ("foreground", "focus"):
                state[words[0]] = words[1] == "1"
        return state.get("foreground", False) and state.get("focus", False)

    def kept_front(self, since=0):
        """Whether it never lost the foreground or the focus after line `since`."""
        return self.in_front() and not any(
            l in ("foreground 0", "focus 0") for l in self.lines()[since:])
