"""The orb coming to rest at the pointer plus the follow offset."""

import orb
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y


def check_follows(d, points, what, timeout=3):
    """Rests the pointer at each point in turn; fails unless the orb comes to
    rest within 3 px of it + the offset. The orb is found by its ring, which
    shows over any window (its white dot does not over a white one)."""
    for i, (x, y) in enumerate(points):
        d.move(x, y)
        want = (x + CURSOR_OFFSET_X, y + CURSOR_OFFSET_Y)
        box = (want[0] - 60, want[1] - 60, want[0] + 60, want[1] + 60)
        seen = [None]

        def there():
            seen[0] = orb.ring_centre(d.screenshot(), box)
            return seen[0] and orb.dist(seen[0], want) <= 3
        try:
            d.wait_for(there, timeout, "")
        except AssertionError:
            d.screenshot("%s_not_following_%d" % (what.replace(" ", "_"), i))
            raise AssertionError("%s: pointer at %s, orb at %s, not at %s" % (
                what, (x, y), seen[0], want))
