"""The ON/OFF popup on the real desktop: a right-click on the orb opens it
showing "ON"; its click hides the companion completely; a right-click where the
companion was opens it showing "OFF"; its click brings the companion back at
pointer + (34, 38) at once."""

import sys
import time

import orb
from desk import Desktop
from pointer import jiggle
from popup import POPUP_H, POPUP_W, popup_text_extent

def open_popup(d, at, name):
    """Right-clicks at `at` and returns the text width of the popup that opens."""
    d.xdotool("mousemove", int(at[0]), int(at[1]), "click", "3")
    corner = (int(at[0]) + 8, int(at[1]) + 8)
    return d.wait_for(lambda: popup_text_extent(d.screenshot(name), corner), 5,
                      "the popup (%s)" % name), corner


def click_button(d, corner):
    d.xdotool("mousemove", corner[0] + POPUP_W // 2, corner[1] + POPUP_H // 2, "click", "1")
    return (corner[0] + POPUP_W // 2, corner[1] + POPUP_H // 2)


def main():
    with Desktop() as d:
        empty = d.screenshot("popup_empty_desktop")
        d.xdotool("mousemove", 300, 300)
        d.start()
        jiggle(d, 300, 300, 1.2)
        at = orb.find(d.screenshot("popup_following"))
        assert at and orb.dist(at, (334, 338)) <= 3, "orb at %s" % (at,)

        on_width, corner = open_popup(d, at, "popup_on")
        # The orb goes on following the pointer, now on it, and settles at the new
        # follow point (under the popup); small moves keep the patrol from starting.
        jiggle(d, int(at[0]), int(at[1]), 0.8)
        was = (at[0] + 34, at[1] + 38)
        click_button(d, corner)
        time.sleep(0.4)
        off = d.screenshot("popup_switched_off")
        assert off.rgb == empty.rgb, "something of the companion still shows"

        # Where the companion was when it was switched off (the click on the
        # button moved it a frame or two at most); past the 350 ms gap.
        off_width, corner = open_popup(d, was, "popup_off")
        # "OFF" is a letter wider than "ON" in the same bold font.
        assert off_width > on_width + 4, (on_width, off_width)
        pointer = click_button(d, corner)
        back = d.wait_for(lambda: orb.find(d.screenshot("popup_switched_on")), 2,
                          "the companion back")
        assert orb.dist(back, (pointer[0] + 34, pointer[1] + 38)) <= 2.5, \
            "back at %s, pointer %s" % (back, pointer)
        assert popup_text_extent(d.screenshot(), corner) == 0, "the popup stayed"
        assert d.proc.poll() is None, "closing the popup ended the program"
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
