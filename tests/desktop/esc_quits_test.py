"""Esc pressed while another application has the focus ends the program with
exit code 0 and its log line, and the focused application still gets the key."""

import sys
import time

from desk import KEY_HOLD, Desktop
from key_window import KeyWindow


def main():
    with Desktop() as d:
        d.start()
        other = KeyWindow(d)
        # A fixed look: another window taking the focus must not end it.
        time.sleep(0.3)
        assert d.proc.poll() is None, "the program ended before Esc"
        d.xdotool("keydown", "Escape")
        time.sleep(KEY_HOLD)
        d.xdotool("keyup", "Escape")
        rc = d.proc.wait(10)
        assert rc == 0, "exit code %r" % rc
        assert d.log_lines()[-1].endswith("] HARD FORCE EXIT by ESC"), d.log()
        got = other.keys()
        assert got == [("KeyPress", "Escape"), ("KeyRelease", "Escape")], got
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
