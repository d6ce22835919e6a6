"""Another application's window: xev, which reports every key (and, when asked,
every button press) it gets, read as it comes."""

import re
import subprocess
import threading
import time

_START = re.compile(r"^(KeyPress|KeyRelease|ButtonPress|ButtonRelease) event")
_ROOT = re.compile(r"root:\((-?\d+),(-?\d+)\)")
_KEYSYM = re.compile(r"keysym 0x[0-9a-f]+, (\w+)\)")
_BUTTON = re.compile(r"button (\d+)")


class KeyWindow:
    NAME = "orv-key-window"

    def __init__(self, desk, name=NAME, geometry="300x200+40+40", events=("keyboard",),
                 focus=True, timeout=20):
        """focus: give it the keyboard focus at once (X input focus: right
        without a window manager; under one, focus through the manager).
        timeout: how long to wait for it to show."""
        self.desk, self.name = desk, name
        args = ["stdbuf", "-oL", "xev", "-name", name, "-geometry", geometry]
        for e in events:
            args += ["-event", e]
        self.proc = desk.spawn(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
        # (event, detail, (root x, root y)): detail is the keysym name or the button.
        self.events = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            self.wid = desk.wait_for(self._search, timeout, "the xev window " + name)
        except AssertionError:
            if self.proc.poll() is None:
                raise
            raise AssertionError("xev %s ended (%s): %s" % (name, self.proc.returncode,
                                                           self.proc.stderr.read().strip()))
        if focus:
            desk.xdotool("windowfocus", "--sync", self.wid)
            assert desk.xdotool("getwindowfocus").strip() == self.wid, \
                "xev has not got the focus"

    def _search(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % self.name],
                           env=self.desk.env, capture_output=True, text=True)
        return r.stdout.split()[0] if r.returncode == 0 and r.stdout.split() else None

    def _read(self):
        event, root = None, None
        for line in self.proc.stdout:
            m = _START.match(line)
            if m:
                event, root = m.group(1), None
                continue
            if not event:
                continue
            r = _ROOT.search(line)
            if r:
                root = (int(r.group(1)), int(r.group(2)))
            detail = _KEYSYM.search(line) if event.startswith("Key") else _BUTTON.search(line)
            if detail:
                self.events.append((event, detail.group(1), root))
                event = None

    def presses(self, button=None):
        """Root positions of the button presses so far (of `button` only, if given)."""
        return [at for e, b, at in list(self.events)
                if e == "ButtonPress" and (button is None or b == str(button))]

    def key_presses(self):
        return [k for e, k, _ in list(self.events) if e == "KeyPress"]

    def keys(self):
        """Ends xev and returns the (event, keysym name) pairs it received, in order."""
        # Time for the last events to come through xev's output before it ends:
        # the caller compares the whole list, so there is no one event to wait for.
        time.sleep(0.2)
        self.proc.terminate()
        self._reader.join(5)
        return [(e, k) for e, k, _ in self.events if e.startswith("Key")]


def opened(desk, *args, **kw):
    """A KeyWindow (same arguments), opened again when it does not show within
    8 s, up to three times: a window mapped while a window manager is still
    starting up may be lost by it, although the manager announces itself early."""
    for attempt in range(3):
        try:
            return KeyWindow(desk, *args, timeout=8, **kw)
        except AssertionError:
            if attempt == 2:
                raise
            desk.others[-1].kill()
