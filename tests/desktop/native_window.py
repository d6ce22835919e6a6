"""The user's window on a Wayland compositor: orv-native-window, a native
Wayland client (QT_QPA_PLATFORM=wayland) that fills the output and reports
what it gets, read as it comes. Its coordinates are the output's.

ORV_NATIVE_WINDOW: the probe's path (ctest sets it), else the default build tree.
"""

import os
import subprocess
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def binary():
    path = os.environ.get("ORV_NATIVE_WINDOW") or os.path.join(
        HERE, "..", "..", "build", "tests", "desktop", "orv-native-window")
    return os.path.abspath(path)


class NativeWindow:
    NAME = "orv-native"

    def __init__(self, desk, name=NAME, timeout=20):
        """Opens the window on desk's Wayland display (desk.env's
        WAYLAND_DISPLAY) and waits until it is shown."""
        self.desk, self.name = desk, name
        env = dict(desk.env, QT_QPA_PLATFORM="wayland")
        env.pop("QT_WAYLAND_SHELL_INTEGRATION", None)
        self.proc = desk.spawn([binary(), name], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        # (time, words): each reported line, split; words[0] is what it was.
        self.events = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        try:
            desk.wait_for(lambda: self.size, timeout, "the native window " + name)
        except AssertionError:
            if self.proc.poll() is None:
                raise
            raise AssertionError("orv-native-window ended (%s): %s" % (
                self.proc.returncode, self.proc.stderr.read().strip()))

    def _read(self):
        for line in self.proc.stdout:
            words = line.split()
            if words:
                with self._lock:
                    self.events.append((time.monotonic(), words))

    @property
    def size(self):
        sizes = [(int(w[1]), int(w[2])) for _, w in self.since(0) if w[0] == "ready"]
        return sizes[-1] if sizes else None

    def mark(self):
        """A point in its reports: since(mark) gives what came after it."""
        with self._lock:
            return len(self.events)

    def since(self, mark):
        with self._lock:
            return list(self.events[mark:])

    def presses(self, mark=0):
        """(x, y, button) of each press after `mark`."""
        return [(int(w[1]), int(w[2]), int(w[3])) for _, w in self.since(mark)
                if w[0] == "press"]

    def keys(self, mark=0):
        return [w[1] for _, w in self.since(mark) if w[0] == "key"]

    def focus_changes(self, mark=0):
        """'in' or 'out' for each focus change after `mark`."""
        return [w[1] for _, w in self.since(mark) if w[0] == "focus"]

    def has_focus(self):
        changes = self.focus_changes()
        return bool(changes) and changes[-1] == "in"


def session_window(d, desktop, size):
    """The desktop `d` made a session as a desktop starts one (a home and
    config folders of its own, a session bus, XDG_CURRENT_DESKTOP=`desktop`),
    and a NativeWindow opened in it, once it fills the output (`size`) and has
    the keyboard."""
    for var in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        d.env[var] = os.path.join(d.tmp, var.lower())
        os.makedirs(d.env[var], exist_ok=True)
    if not d.bus:
        d.start_dbus()
    d.env["XDG_CURRENT_DESKTOP"] = desktop
    user = NativeWindow(d)
    d.wait_for(lambda: user.size == size, 10, "the native window to fill the output")
    d.wait_for(user.has_focus, 10, "the native window to have the keyboard")
    return user
