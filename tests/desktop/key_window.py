"""Another application with the keyboard focus: xev, which reports every key it gets."""

import re
import subprocess
import time


class KeyWindow:
    NAME = "orv-key-window"

    def __init__(self, desk):
        self.desk = desk
        self.proc = desk.spawn(["xev", "-name", self.NAME, "-geometry", "300x200+40+40",
                                "-event", "keyboard"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.wid = desk.wait_for(self._search, 10, "the xev window")
        desk.xdotool("windowfocus", "--sync", self.wid)
        assert desk.xdotool("getwindowfocus").strip() == self.wid, "xev has not got the focus"

    def _search(self):
        r = subprocess.run(["xdotool", "search", "--name", "^%s$" % self.NAME],
                           env=self.desk.env, capture_output=True, text=True)
        return r.stdout.split()[0] if r.returncode == 0 and r.stdout.split() else None

    def keys(self):
        """Ends xev and returns the (event, keysym name) pairs it received, in order."""
        time.sleep(0.2)
        self.proc.terminate()
        out = self.proc.stdout.read()
        return re.findall(r"(KeyPress|KeyRelease) event.*?\n.*?\n.*?keysym 0x[0-9a-f]+, (\w+)\)",
                          out)
