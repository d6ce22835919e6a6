"""Finding the ON/OFF popup on a screenshot: its button text is bright #FFD700."""

import time

from timing import MENU_GAP_MS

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


def popup_near(shot, at):
    """Whether a popup's button text shows near a press at `at`: the popup
    opens at the pointer + (8, 8) as the program handles the press, which a
    loaded machine may do a pixel or two from where the press was. (Only
    while the companion is blue: a yellow one has the text's colour.)"""
    x, y = int(at[0]), int(at[1])
    box = (max(0, x - 40), max(0, y - 40), min(shot.width, x + POPUP_W + 48),
           min(shot.height, y + POPUP_H + 48))
    return bool(shot.find(lambda p: p[0] > 200 and p[1] > 160 and p[2] < 90, box, 2))


def wait_out_menu_gap(opened=None):
    """Sleeps until MENU_GAP_MS have passed, with a few frames to spare, since
    `opened` (a time.time() taken after the last popup showed; by default now):
    the program opens no popup sooner after the last one, so a click before
    that would be lost."""
    since = time.time() if opened is None else opened
    time.sleep(max(0.0, since + MENU_GAP_MS / 1000 + 0.05 - time.time()))


# How long a right press on the core is held: instant (xdotool's click), then
# as people hold it, the button let go once the popup shows.
HOLDS = [0, 0.05, 0.1, 0.15, 0.2, 0.3]


def right_press(pointer, at, hold):
    """A right press at `at` with `pointer` (a pointer.HeldPointer), the button
    held `hold` seconds (0: xdotool's instant click). The pointer is held at
    `at` meanwhile, as a hand holds it: the popup opens where the pointer is
    when the program handles the press."""
    pointer.hold(int(at[0]), int(at[1]))
    if not hold:
        pointer.act("click", "3")
        return
    pointer.act("mousedown", "3")
    time.sleep(hold)
    pointer.act("mouseup", "3")


def held_popup_tries(d, tries, core, pointer, close_aside, after=None):
    """Opens the popup `tries` times by right presses on the orb's core, held
    each of HOLDS in turn, and closes it each time with `close_aside(at)` (`at`:
    where the press was), which raises AssertionError when it stays; `after(hold)` checks what must
    hold once it is closed. core(): where the core is now; pointer: as for
    right_press. Returns (stuck, missing): the holds of the try whose popup
    stayed (the tries end there: a popup stays until its own button is
    clicked), and of those that opened none."""
    stuck, missing = [], []
    for i in range(tries):
        hold = HOLDS[i % len(HOLDS)]
        try:
            at = core()
        except AssertionError as e:
            d.screenshot("popup_tries_no_core_%d" % i)
            raise AssertionError("try %d of %d, after a popup held %s s: %s" % (
                i + 1, tries, HOLDS[(i - 1) % len(HOLDS)], e))
        right_press(pointer, at, hold)
        try:
            d.wait_for(lambda: popup_near(d.screenshot(), at), 5, "")
        except AssertionError:
            d.screenshot("popup_tries_none_%d" % i)
            missing.append(hold)
            continue
        opened = time.time()
        try:
            close_aside(at)
        except AssertionError:
            stuck.append(hold)
            d.screenshot("popup_stuck_%d" % i)
            break
        if after:
            after(hold)
        wait_out_menu_gap(opened)
    return stuck, missing


def check_held_tries(where, tries, stuck, missing):
    """Prints what held_popup_tries found on `where` and fails on a popup that
    stayed or a press that opened none."""
    print("%s: %d tries, %d stuck (held %s s), %d without a popup (held %s s)" % (
        where, tries, len(stuck), stuck, len(missing), missing))
    assert not stuck, "the popup stayed open after three clicks beside it (held %s s)" % stuck
    assert not missing, "no popup after %d right presses (held %s s)" % (len(missing), missing)
    print("ok")
