"""What windows of Wine's desktop show, as the system holds it, read by the
window_texts helper (window_texts.cpp; its path in ORV_WINDOW_TEXTS)."""

import os
import subprocess

from wine_desk import WINE_EXEC


class Control:
    """One line of window_texts: a window's class, place, scroll bar and text."""

    def __init__(self, line):
        cls, left, top, right, bottom, hscroll, text = line.split("\t", 6)
        self.cls, self.text = cls, text.replace("\\n", "\n")
        self.left, self.top, self.right, self.bottom = int(left), int(top), int(right), int(bottom)
        self.hscroll = hscroll == "1"

    def centre(self):
        return (self.left + self.right) // 2, (self.top + self.bottom) // 2


def window_texts(d, *args):
    """The Controls window_texts prints for `args` on WineDesktop `d`."""
    # Note: into a file, not a pipe: a Wine helper process that this call
    # happens to start (its services, while the first program of the prefix
    # comes up) inherits the output and holds a pipe open for good.
    path = os.path.join(d.tmp, "window_texts.txt")
    with open(path, "w") as out:
        subprocess.run([WINE_EXEC, d.prefix, os.environ["ORV_WINDOW_TEXTS"]] + list(args),
                       env=d.wine_env, stdin=subprocess.DEVNULL, stdout=out,
                       stderr=subprocess.DEVNULL, timeout=60)
    with open(path, encoding="utf-8", errors="replace") as f:
        return [Control(l) for l in f.read().splitlines() if l.count("\t") >= 6]
