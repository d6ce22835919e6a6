"""xev as a window of another application that reports the button presses it
receives, read as they come."""

import re
import subprocess
import threading


class XevPresses:
    """xev started on desktop `d` with `args`; `presses` holds the root
    position of every button press it reported, `wid` its window once it has
    said which (`ready` is set then)."""

    def __init__(self, d, args):
        self.proc = d.spawn(["stdbuf", "-oL", "xev", "-event", "button"] + args,
                            stdout=subprocess.PIPE, text=True)
        self.presses = []
        self.wid = None
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pressed = False
        for line in self.proc.stdout:
            if line.startswith("Outer window"):
                self.wid = int(line.split()[-1], 16)
                self.ready.set()
            if line.startswith("ButtonPress"):
                pressed = True
            m = re.search(r"root:\((-?\d+),(-?\d+)\)", line)
            if pressed and m:
                self.presses.append((int(m.group(1)), int(m.group(2))))
                pressed = False
