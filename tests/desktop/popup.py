"""Finding the ON/OFF popup on a screenshot: its button text is bright #FFD700."""

POPUP_W, POPUP_H = 84, 34


def popup_text_extent(shot, at):
    """Width of the button text (bright #FFD700) in the popup whose top-left is
    `at`, or 0 when no popup shows there."""
    x0, y0 = int(at[0]), int(at[1])
    box = (x0 + 3, y0 + 3, min(x0 + POPUP_W - 3, shot.width), min(y0 + POPUP_H - 3, shot.height))
    pts = shot.find(lambda p: p[0] > 200 and p[1] > 160 and p[2] < 90, box)
    if not pts:
        return 0
    return max(p[0] for p in pts) - min(p[0] for p in pts) + 1
