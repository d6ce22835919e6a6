"""The ON/OFF popup opened by right presses on the orb's core as people press:
held 50 to 300 ms (the button let go after the popup shows) and instant, over
and over on one desktop stack. Each time a click beside the popup must close
it again (a second or third only where the first came before the popup took
the pointer), and the keys typed afterwards must reach the user's window.

  popup_held_test.py NAME    the stack NAME of stack_test.py's table (or the
                             one ORV_STACK names)
  popup_held_test.py --list  the stacks this test runs on
"""

import os
import sys

from desk import Desktop
from popup import check_held_tries, held_popup_tries
from stack_test import STACKS, W, H, Run

# A bare X server, and two stacks whose compositing manager blends the layer.
ON = ["xvfb", "openbox-picom", "mutter"]
TRIES = 32


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(ON))
        return 0
    name = (sys.argv[1:] or [os.environ.get("ORV_STACK")])[0]
    stack = {s.name: s for s in STACKS}[name]
    with Desktop(W, H, session=stack.session) as d:
        run = Run(stack, d)
        try:
            run.start_desktop()
            d.start()
            stuck, missing = held_popup_tries(
                d, TRIES, run.core, run.pointer, lambda at: run.close_stray_popup(),
                lambda hold: run.key_reaches_user("after the popup held %.2f s closed" % hold))
        finally:
            run.pointer.close()
    check_held_tries(name, TRIES, stuck, missing)
    return 0


if __name__ == "__main__":
    sys.exit(main())
