"""The program ended as a session, systemd or `kill` ends it, on the Wayland
desktops where it binds Ctrl+Alt+P through the compositor (sway: a binding
over its IPC, KDE: a KGlobalAccel component), over a NATIVE window that has
the keyboard (orv-native-window), each signal on a copy of its own:

  leaves cleanly  the program ends with exit code 0, as by its menu's Quit
  chord let go    Ctrl+Alt+P struck after it has ended reaches the native
                  window, as it would had the program never run (a binding
                  left behind swallows it in every program)

  session_end_test.py NAME    runs one stack (or the one ORV_STACK names)
  session_end_test.py --list  prints the stack names
"""

import os
import signal
import sys

from desk import Desktop
from kwin import KWin
from native_window import session_window
from patrol import CHORD, strike_chord
from wayland import Sway

W, H = 1280, 800
# (stack, its session, XDG_CURRENT_DESKTOP, whether its keyboard sends Ctrl
# and Alt as modifier state: wtype's virtual keyboard does)
STACKS = {
    "sway": (Sway, "sway", True),
    "kwin": (KWin, "KDE", False),
}
SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(STACKS))
        return 0
    name = (sys.argv[1:] or [os.environ.get("ORV_STACK")])[0]
    session, desktop, as_state = STACKS[name]
    with Desktop(W, H, session=session()) as d:
        user = session_window(d, desktop, (W, H))
        for sig in SIGNALS:
            d.start()
            # Heard through the compositor: the chord is bound.
            strike_chord(d, "PATROL FORCED ON", "before %s" % sig.name, as_state)
            d.proc.send_signal(sig)
            rc = d.proc.wait(10)
            assert rc == 0, "%s on %s: exit code %r" % (sig.name, name, rc)
            mark = user.mark()
            d.strike(CHORD, as_state)
            d.wait_for(lambda: "P" in user.keys(mark), 3,
                       "Ctrl+Alt+P to reach the native window after %s (keys: %s)" % (
                           sig.name, user.keys(mark)))
            print("%s: exit code 0, Ctrl+Alt+P let go" % sig.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
