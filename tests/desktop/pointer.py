"""Keeping the pointer "in use" without splitting the orb."""

import threading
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


class HeldPointer:
    """Keeps the pointer in use at a point (one logical pixel back and forth,
    every 0.1 s, from a thread of its own), so the companion follows it instead
    of setting out on patrol. act() runs input with the pointer still."""

    def __init__(self, d, scale=1):
        self.d, self.scale, self.at, self.stop = d, scale, None, False
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def close(self):
        self.stop = True
        self.thread.join()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def hold(self, x, y):
        with self.lock:
            self.at = (x, y)
            self.d.move(x, y)

    def release(self):
        """Leaves the pointer where it is, still."""
        with self.lock:
            if self.at:
                self.d.move(*self.at)
            self.at = None

    def _run(self):
        k = 0
        while not self.stop:
            with self.lock:
                if self.at:
                    k ^= 1
                    self.d.move(self.at[0] + k * self.scale, self.at[1])
            time.sleep(0.1)

    def act(self, *args):
        """Runs one xdotool command with the pointer held still meanwhile."""
        with self.lock:
            self.d.xdotool(*args)

    def click(self, button, at=None):
        """Clicks where the pointer is held, or moves it to `at` first (and
        holds it there)."""
        with self.lock:
            if at:
                self.at = at
            self.d.click(button, at)
