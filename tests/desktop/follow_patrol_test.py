"""The orb trails a moving pointer at the pointer plus the follow offset
(CURSOR_OFFSET_X, CURSOR_OFFSET_Y) and, once the pointer rests, leaves it for
the patrol route, whose first leg runs along the top of the desktop ROUTE_INSET
px in from its edges, with a patrol line in a bubble."""

import sys
import time

import orb
from desk import Desktop, near
from pointer import jiggle
from timing import BUBBLE_SHOW_MS, CURSOR_OFFSET_X, CURSOR_OFFSET_Y, PATROL_IDLE_MS, ROUTE_INSET

W, H = 1280, 800
# Fill of the bubble, rgba(255, 80, 80, 55), as it lands on the black screen.
BUBBLE_FILL = (55, 17, 17)
# Where the pointer comes to rest.
REST = (700, 500)


def main():
    with Desktop(W, H) as d:
        d.xdotool("mousemove", 300, 300)
        d.start()
        # Along a path in steps under 32 px, so the orb stays merged.
        for step in range(1, 21):
            d.xdotool("mousemove", 300 + step * 20, 300 + step * 10)
            time.sleep(0.03)
        jiggle(d, REST[0], REST[1], 0.8)
        rested = time.time()
        at = orb.find(d.screenshot("follow_stopped"))
        want = (REST[0] + CURSOR_OFFSET_X, REST[1] + CURSOR_OFFSET_Y)
        assert at and orb.dist(at, want) <= 3, "orb at %s, want %s" % (at, want)
        assert len(orb.dots(d.screenshot())) == 1, "the orb is split"

        # Rest: the patrol starts PATROL_IDLE_MS after the last move, heading for
        # waypoint 0 (ROUTE_INSET, ROUTE_INSET) and on toward waypoint 1 (its
        # right-hand twin), saying its first line on its first frame; the line
        # shows for BUBBLE_SHOW_MS. The orb must be seen on the first leg with
        # that bubble (held 8 px below the top of the screen, above the orb)
        # before the bubble goes. Timed from the rest, not after the screenshots
        # above, which take a while on a loaded machine.
        top = ROUTE_INSET
        bubble_until = rested + (PATROL_IDLE_MS + BUBBLE_SHOW_MS) / 1000
        seen = [None, 0]

        def on_first_leg():
            shot = d.screenshot("patrol")
            at = orb.find(shot)
            fill = shot.find(lambda p: near(p, BUBBLE_FILL, 6),
                             (max(0, int(at[0]) - 20), 8, min(W, int(at[0]) + 400), 30),
                             step=2) if at else []
            seen[:] = [at, len(fill)]
            return at if at and abs(at[1] - top) <= 6 and top <= at[0] <= 400 and \
                len(fill) > 50 else None
        try:
            at = d.wait_for(on_first_leg, max(1.0, bubble_until - time.time()), "")
        except AssertionError:
            raise AssertionError("no orb on the patrol's first leg with its bubble while the "
                                 "first line shows: last seen at %s, %d px of bubble near it" %
                                 tuple(seen))
        # On along the leg, to the right.
        later = [None]

        def moved_on():
            later[0] = orb.find(d.screenshot())
            return later[0] and later[0][0] > at[0] + 10
        try:
            d.wait_for(moved_on, 5, "")
        except AssertionError:
            raise AssertionError("the patrol is not moving: %s, then %s" % (at, later[0]))
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
