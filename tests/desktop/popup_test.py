"""The ON/OFF popup on the real desktop: a right-click on the orb opens it
showing "ON"; its click hides the companion completely; a right-click where the
companion was opens it showing "OFF"; its click brings the companion back at
the pointer plus the follow offset (CURSOR_OFFSET_X, CURSOR_OFFSET_Y) at once."""

import sys
import time

import orb
from desk import Desktop
from pointer import jiggle
from popup import POPUP_H, POPUP_W, popup_text_extent, wait_out_menu_gap
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y, PATROL_IDLE_MS

START = (300, 300)


def open_popup(d, at, name):
    """Right-clicks at `at` and returns the text width of the popup that opens."""
    d.xdotool("mousemove", int(at[0]), int(at[1]), "click", "3")
    corner = (int(at[0]) + 8, int(at[1]) + 8)
    return d.wait_for(lambda: popup_text_extent(d.screenshot(name), corner), 5,
                      "the popup (%s)" % name), corner


def click_button(d, corner):
    d.xdotool("mousemove", corner[0] + POPUP_W // 2, corner[1] + POPUP_H // 2, "click", "1")
    return (corner[0] + POPUP_W // 2, corner[1] + POPUP_H // 2)


def follow_point(p):
    return (p[0] + CURSOR_OFFSET_X, p[1] + CURSOR_OFFSET_Y)


def differing_box(a, b):
    """(x0, y0, x1, y1) around the pixels where two shots of one size differ."""
    pts = [i // 3 for i in range(0, len(a.rgb), 3) if a.rgb[i:i + 3] != b.rgb[i:i + 3]]
    xs, ys = [i % a.width for i in pts], [i // a.width for i in pts]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def main():
    with Desktop() as d:
        empty = d.screenshot("popup_empty_desktop")
        d.xdotool("mousemove", *START)
        d.start()
        # In use for as long as a rest that would start the patrol: the orb
        # still follows then, settled at the follow point.
        jiggle(d, START[0], START[1], PATROL_IDLE_MS / 1000)
        at = orb.find(d.screenshot("popup_following"))
        assert at and orb.dist(at, follow_point(START)) <= 3, "orb at %s" % (at,)

        on_width, corner = open_popup(d, at, "popup_on")
        opened = time.time()
        # The orb goes on following the pointer, now on it, and settles at the new
        # follow point (under the popup); small moves keep the patrol from starting.
        jiggle(d, int(at[0]), int(at[1]), 0.8)
        was = follow_point(at)
        click_button(d, corner)
        shot = [None]

        def gone():
            shot[0] = d.screenshot("popup_switched_off")
            return shot[0].rgb == empty.rgb
        try:
            d.wait_for(gone, 3, "")
        except AssertionError:
            box = differing_box(shot[0], empty)
            raise AssertionError("switched off, something of the companion still shows: "
                                 "the screen differs from the empty desktop within %s (%s)" % (
                                     box, shot[0].colours(box, 1)))

        # Where the companion was when it was switched off (the click on the
        # button moved it a frame or two at most), once the gap since the first
        # popup has passed.
        wait_out_menu_gap(opened)
        off_width, corner = open_popup(d, was, "popup_off")
        # "OFF" is a letter wider than "ON" in the same bold font.
        assert off_width > on_width + 4, (on_width, off_width)
        pointer = click_button(d, corner)
        back = d.wait_for(lambda: orb.find(d.screenshot("popup_switched_on")), 2,
                          "the companion back")
        assert orb.dist(back, follow_point(pointer)) <= 2.5, \
            "back at %s, pointer %s" % (back, pointer)
        assert popup_text_extent(d.screenshot(), corner) == 0, "the popup stayed"
        assert d.proc.poll() is None, "closing the popup ended the program"
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
