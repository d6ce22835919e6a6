"""Finding the companion on a screenshot by its colours.

The orb is a white dot (alpha 250) inside a ring in the colour of its guard
state: #38BDF8, or #FFD700 / #FF8C00 while any copy of the program on this
machine sees connections that raise it (the connection table is the machine's,
not the test desktop's), so all three count. Nothing else the program draws
is white, so white dots locate the orbs (two when split, one when merged). A
bubble drawn over the orb (near the top edge) tints the dot a little red.
"""

import re

# Red at least 235, green and blue at least 200: the dot, also under a bubble's
# fill. The lookahead finds every start position; only pixel boundaries count.
_WHITE = re.compile(rb"(?=[\xeb-\xff][\xc8-\xff][\xc8-\xff])")


def white_pixels(shot):
    return [(i // 3 % shot.width, i // 3 // shot.width)
            for i in (m.start() for m in _WHITE.finditer(shot.rgb)) if i % 3 == 0]


def dots(shot):
    """Centres of the white dots, largest cluster first. A pixel joins the
    first cluster whose first pixel lies within 6 px of it on both axes; the
    first pixels are kept in 7 px cells, so that a screen with large white
    windows takes no longer than one with a few dots."""
    clusters = []
    cells = {}  # (x // 7, y // 7) of a cluster's first pixel -> the clusters' indices
    for x, y in white_pixels(shot):
        cx, cy = x // 7, y // 7
        near = [i for gx in (cx - 1, cx, cx + 1) for gy in (cy - 1, cy, cy + 1)
                for i in cells.get((gx, gy), ())
                if abs(clusters[i]["x"] - x) <= 6 and abs(clusters[i]["y"] - y) <= 6]
        if near:
            clusters[min(near)]["pts"].append((x, y))
        else:
            cells.setdefault((cx, cy), []).append(len(clusters))
            clusters.append({"x": x, "y": y, "pts": [(x, y)]})
    out = []
    for c in sorted(clusters, key=lambda c: -len(c["pts"])):
        xs = [p[0] for p in c["pts"]]
        ys = [p[1] for p in c["pts"]]
        out.append((sum(xs) / len(xs), sum(ys) / len(ys)))
    return out


def _ring_colour(p):
    r, g, b = p
    guard = b > 180 and g > 130 and r < 120  # #38BDF8
    warn = r > 200 and g > 170 and b < 90  # #FFD700
    alert = r > 200 and 100 < g <= 170 and b < 90  # #FF8C00
    return guard or warn or alert


def has_ring(shot, centre):
    """True when ring pixels lie 9 to 16 px around `centre` on at least three sides."""
    cx, cy = centre
    hits = 0
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        for r in range(9, 17):
            x, y = int(round(cx + dx * r)), int(round(cy + dy * r))
            if 0 <= x < shot.width and 0 <= y < shot.height and _ring_colour(shot.pixel(x, y)):
                hits += 1
                break
    return hits >= 3


def find(shot):
    """The first orb's centre (the dot with a ring around it), or None."""
    for d in dots(shot):
        if has_ring(shot, d):
            return d
    return None


def dist(a, b):
    return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5



# A ring pixel in the guard colour #38BDF8 (alpha 240) over any background that
# is not itself sky blue: white, grey, black or a window manager's frame.
_RING = re.compile(rb"(?=[\x10-\x60][\x95-\xe5][\xd0-\xff])")


def ring_coloured(rgb):
    """Whether pixel `rgb` is one of the guard ring's, as ring_pixels finds them."""
    return bool(_RING.match(bytes(rgb)))


def ring_pixels(shot, box=None):
    """(x, y) of the pixels in the guard ring's colour in box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box or (0, 0, shot.width, shot.height)
    pts = [(i // 3 % shot.width, i // 3 // shot.width)
           for i in (m.start() for m in _RING.finditer(shot.rgb)) if i % 3 == 0]
    return [(x, y) for x, y in pts if x0 <= x < x1 and y0 <= y < y1]


def ring_centre(shot, box=None):
    """Centre of the densest cluster of guard-ring pixels in box (x0, y0, x1,
    y1), or None when fewer than 30 such pixels are there: an orb found by its
    ring alone, so also over a white window, where its dot does not show."""
    pts = ring_pixels(shot, box)
    if len(pts) < 30:
        return None
    cells = {}
    for x, y in pts:
        cells.setdefault((x // 48, y // 48), []).append((x, y))
    best = max(cells.values(), key=len)
    cx = sum(p[0] for p in best) / len(best)
    cy = sum(p[1] for p in best) / len(best)
    near = [p for p in pts if abs(p[0] - cx) <= 32 and abs(p[1] - cy) <= 32]
    if len(near) < 30:
        return None
    return (sum(p[0] for p in near) / len(near), sum(p[1] for p in near) / len(near))


def ringed_centre(shot):
    """The centre of an orb found by its ring alone (also over a white window,
    where its dot does not show), as ring_centre, but only a cluster whose
    centre has ring pixels around it on three sides: a bubble's sky-blue text or
    frame is no orb. None when no cluster is one."""
    pts = ring_pixels(shot)
    cells = {}
    for x, y in pts:
        cells.setdefault((x // 48, y // 48), []).append((x, y))
    for cell in sorted(cells.values(), key=len, reverse=True)[:6]:
        cx = sum(p[0] for p in cell) / len(cell)
        cy = sum(p[1] for p in cell) / len(cell)
        near = [p for p in pts if abs(p[0] - cx) <= 32 and abs(p[1] - cy) <= 32]
        if len(near) < 30:
            return None
        c = (sum(p[0] for p in near) / len(near), sum(p[1] for p in near) / len(near))
        if has_ring(shot, c):
            return c
    return None


def merged(shot, centre):
    """Whether the orb ringed at `centre` is one orb, not a split pair: its ring
    pixels (within 32 px on both axes) reach no further from there than one
    orb's ring does (up to 16.5 px seen, with the ring's 13.6 px at the
    deepest breath, its pen, antialiasing and the centre's error). A split
    pair's ringed centre is near the middle of its two orbs, up to 11 px from
    each: no orb's centre. A bubble's sky-blue text beside the orb, which pulls
    the ringed centre off the orb's, is no one orb either."""
    cx, cy = centre
    return all(dist(p, centre) <= 19 for p in ring_pixels(shot)
               if abs(p[0] - cx) <= 32 and abs(p[1] - cy) <= 32)
