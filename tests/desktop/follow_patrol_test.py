"""The orb trails a moving pointer at pointer + (34, 38) and, once the pointer
rests, leaves it for the patrol route, whose first leg runs along the top of the
desktop 40 px in from its edges, with a patrol line in a bubble."""

import sys
import time

import orb
from desk import Desktop, near
from pointer import jiggle

W, H = 1280, 800
# Fill of the bubble, rgba(255, 80, 80, 55), as it lands on the black screen.
BUBBLE_FILL = (55, 17, 17)


def main():
    with Desktop(W, H) as d:
        d.xdotool("mousemove", 300, 300)
        d.start()
        # Along a path in steps under 32 px, so the orb stays merged.
        for step in range(1, 21):
            d.xdotool("mousemove", 300 + step * 20, 300 + step * 10)
            time.sleep(0.03)
        jiggle(d, 700, 500, 0.8)
        rested = time.time()
        at = orb.find(d.screenshot("follow_stopped"))
        assert at and orb.dist(at, (734, 538)) <= 3, "orb at %s" % (at,)
        assert len(orb.dots(d.screenshot())) == 1, "the orb is split"

        # Rest: patrol starts 1.2 s after the last move, heading for waypoint 0
        # (40, 40) and on toward waypoint 1 (1239, 40); its first line shows
        # until 3.8 s. Timed from the rest, not after the screenshots above,
        # which take a while on a loaded machine.
        time.sleep(max(0.0, rested + 2.4 - time.time()))
        shot = d.screenshot("patrol")
        at = orb.find(shot)
        assert at, "no orb on the patrol"
        assert abs(at[1] - 40) <= 6 and 40 <= at[0] <= 400, "orb at %s" % (at,)
        # The bubble of the first patrol line (spoken on the first patrol frame)
        # is held 8 px below the top of the screen, above the orb.
        fill = shot.find(lambda p: near(p, BUBBLE_FILL, 6),
                         (max(0, int(at[0]) - 20), 8, min(W, int(at[0]) + 400), 30), step=2)
        assert len(fill) > 50, "no patrol bubble near %s" % (at,)
        time.sleep(0.5)
        later = orb.find(d.screenshot())
        assert later and later[0] > at[0] + 10, "the patrol is not moving: %s, %s" % (at, later)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
