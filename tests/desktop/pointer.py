"""Keeping the pointer "in use" without splitting the orb."""

import time


def jiggle(d, x, y, seconds):
    """Moves the pointer between (x, y) and (x + 1, y) for `seconds`, ending at
    (x, y): moves that small keep the companion following (no patrol starts) and
    never split it."""
    end = time.time() + seconds
    flip = 0
    while time.time() < end:
        flip ^= 1
        d.xdotool("mousemove", x + flip, y)
        time.sleep(0.2)
    d.xdotool("mousemove", x, y)
