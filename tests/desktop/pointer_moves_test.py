"""The companion follows the pointer however it is moved: by a device (XTest's
relative motion, which the X server reports as raw device motion, as it does a
mouse's) and by a warp (`xdotool mousemove`, XWarpPointer, which moves it
without any motion event). After each move, and after rests in between, the
orb settles at the pointer plus the follow offset (CURSOR_OFFSET_X,
CURSOR_OFFSET_Y)."""

import sys
import time

import orb
from desk import Desktop
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y, PATROL_IDLE_MS

START = (300, 300)
PATH = [(520, 410), (700, 300), (701, 300), (640, 560)]


def relative(d, at, to):
    d.xdotool("mousemove_relative", "--", to[0] - at[0], to[1] - at[1])


def warp(d, at, to):
    d.xdotool("mousemove", to[0], to[1])


CASES = [("device motion", relative), ("warp", warp)]


def hold(d, move, at, seconds):
    """Keeps the pointer in use for `seconds` with 1 px moves, ending at `at`,
    so that the patrol (after PATROL_IDLE_MS of rest) does not start."""
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(0.2)
        nudge = (at[0] + 1, at[1])
        move(d, at, nudge)
        time.sleep(0.2)
        move(d, nudge, at)


def main():
    for name, move in CASES:
        with Desktop() as d:
            d.xdotool("mousemove", *START)
            d.start()
            at = START
            for i, to in enumerate(PATH):
                move(d, at, to)
                at = to
                # In use for longer than a rest that starts the patrol: the
                # orb still at the follow point then has seen every 1 px move.
                hold(d, move, at, PATROL_IDLE_MS / 1000 + 0.4)
                want = (at[0] + CURSOR_OFFSET_X, at[1] + CURSOR_OFFSET_Y)
                got = orb.find(d.screenshot("%s_%d" % (name.replace(" ", "_"), i)))
                assert got and orb.dist(got, want) <= 3, "%s, move %d: orb at %s, want %s" % (
                    name, i, got, want)
                time.sleep(0.4)  # a rest: the source goes back to waiting for motion
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
