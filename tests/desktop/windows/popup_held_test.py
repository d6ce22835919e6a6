"""The Windows program's ON/OFF popup under Wine, opened by right presses on
the orb's core as people press (held 50 to 300 ms, the button let go after the
popup shows) and instant ones, over and over: each time a click beside it, on
the user's window, must close it again, and the user's window must keep the
foreground.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desk import WineDesktop  # noqa: E402
from witness import Witness  # noqa: E402
from click_through_test import wait_orb  # noqa: E402
from pointer import HeldPointer  # noqa: E402
from popup import check_held_tries, held_popup_tries, popup_near  # noqa: E402
from popup_test import follow_point  # noqa: E402

TRIES = 32
# The user's window, under the companion and the popup.
WITNESS = (0, 0, 900, 600)
HOME = (400, 300)  # where the pointer is held
ASIDE = (150, 500)  # on the user's window, away from the companion and the popup


def main():
    with WineDesktop() as d:
        witness = Witness(d, *WITNESS)
        pointer = HeldPointer(d, 1)
        try:
            pointer.hold(*HOME)
            d.start()

            def core():
                pointer.hold(*HOME)
                return wait_orb(d, follow_point(HOME), 1, "the orb at the pointer", 3)

            def close_aside(at):
                for _ in range(3):
                    # Again if a click came before the popup watched for it.
                    pointer.click(1, ASIDE)
                    try:
                        d.wait_for(lambda: not popup_near(d.screenshot(), at), 2, "")
                        return
                    except AssertionError:
                        pass
                raise AssertionError("the popup near %s stays after three clicks aside" % (at,))

            def kept_front(hold):
                assert witness.kept_front(), "held %.2f s: the user's window lost the " \
                    "foreground: %s" % (hold, witness.lines())

            stuck, missing = held_popup_tries(d, TRIES, core, pointer, close_aside, kept_front)
        finally:
            pointer.close()
    check_held_tries("wine", TRIES, stuck, missing)
    return 0


if __name__ == "__main__":
    sys.exit(main())
