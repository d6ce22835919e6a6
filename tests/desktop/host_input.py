"""Input for a compositor nested in a private X server (KWin's and weston's X11
backends): XTEST on the host server, which the compositor reads as its seat's
pointer and keyboard, so that presses and keys reach its native Wayland
clients as a real device's do."""

import subprocess
import time

from desk import KEY_HOLD


class HostInput:
    def __init__(self, host=None):
        self.host = host  # the host's display, once it runs

    def xdotool(self, d, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args],
                              env=dict(d.env, DISPLAY=self.host), check=True,
                              capture_output=True, text=True).stdout

    def move(self, d, x, y):
        self.xdotool(d, "mousemove", x, y)

    def button(self, d, button, down, at=None):
        """Presses or lets go of a button, moving the pointer to `at` first in
        the same run."""
        self.xdotool(d, *(["mousemove", at[0], at[1]] if at else []) +
                     ["mousedown" if down else "mouseup", button])

    def click(self, d, button, at=None):
        self.xdotool(d, *(["mousemove", at[0], at[1]] if at else []) + ["click", button])

    def strike(self, d, actions, modifiers_as_state=False):
        # A real keyboard's keys: modifier state alone does not exist there.
        for act, key in actions:
            self.xdotool(d, "key" + act, key)
            time.sleep(KEY_HOLD)
