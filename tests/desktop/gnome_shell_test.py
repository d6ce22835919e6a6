"""The companion on GNOME Shell (Wayland, nested on an Xvfb: gnome_shell.py)
with a native Wayland window as the user's window, filling the output and
focused. Each case starts a shell of its own:

  known at start   the project's extension is installed before the shell
                   starts, as the Debian package leaves it for the next login.
                   The program turns it on in GNOME's settings and the shell
                   loads it at once; then
                     follows   the orb trails the pointer over the native
                               window by the follow offset, within a few pixels
                     chord     Ctrl+Alt+P struck with the native window focused
                               forces the patrol on and off; the native window
                               keeps the keyboard, gets no P, and the next key
                               typed reaches it
                     released  once the program is gone, Ctrl+Alt+P reaches the
                               native window again
                     clicks    clicks at the still pointer reach the native
                               window (KNOWN: not mended yet; printed, not failed)
  installed late   the extension is installed while the shell runs, as by a
                   package installed in this session: the program turns it on,
                   and says once, in its log, that it follows from the next login

  gnome_shell_test.py [CASE...]   runs the cases named (all by default)
"""

import os
import shutil
import sys
import time

import orb
from desk import Desktop, run_cases
from gnome_shell import GnomeShell, extensions_dir
from native_window import NativeWindow
from pointer import HeldPointer
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y

UUIDS = ("orvalune-watcher@orvalune", "orvalune-watcher-legacy@orvalune")
CHORD = [("down", "Control_L"), ("down", "Alt_L"), ("down", "p"), ("up", "p"),
         ("up", "Alt_L"), ("up", "Control_L")]
# Where the user holds the pointer: over the native window, clear of the top bar.
POINTS = [(400, 300), (760, 420), (300, 560)]
FOLLOW_TOL = 4  # px between the orb's centre and pointer + offset


def turned_on(shell):
    settings = shell.settings()
    return all(uuid in settings for uuid in UUIDS)


def patrol_lines(d):
    return [l.split("] ", 1)[1] for l in d.log_lines() if "PATROL FORCED" in l]


def orb_at(d, want, timeout=5):
    box = (want[0] - 40, want[1] - 40, want[0] + 40, want[1] + 40)
    seen = [None]

    def there():
        seen[0] = orb.ring_centre(d.screenshot(), box)
        return seen[0] and orb.dist(seen[0], want) <= FOLLOW_TOL
    try:
        d.wait_for(there, timeout, "")
    except AssertionError:
        d.screenshot("follow-%d-%d" % want)
        raise AssertionError("orb at %s, want %s (pointer + offset) within %d px" % (
            seen[0], want, FOLLOW_TOL))


def known_at_start():
    shell = GnomeShell()
    with Desktop(session=shell) as d:
        user = NativeWindow(d)
        d.wait_for(user.has_focus, 10, "the native window to have the keyboard")
        d.start()
        d.wait_for(lambda: turned_on(shell), 10, "the extension turned on in GNOME's settings")

        # follows
        with HeldPointer(d) as pointer:
            for p in POINTS:
                pointer.hold(*p)
                orb_at(d, (p[0] + CURSOR_OFFSET_X, p[1] + CURSOR_OFFSET_Y))
        print("ok follows")

        # chord
        mark = user.mark()
        for want in ("PATROL FORCED ON", "PATROL FORCED OFF"):
            d.strike(CHORD)
            d.wait_for(lambda: patrol_lines(d)[-1:] == [want], 5, want)
        d.strike([("down", "a"), ("up", "a")])
        d.wait_for(lambda: "A" in user.keys(mark), 5, "the next key at the native window")
        assert user.focus_changes(mark) == [], "focus moved: %r" % user.focus_changes(mark)
        assert "P" not in user.keys(mark), "the chord's P reached the native window"
        print("ok chord")

        # clicks
        mark = user.mark()
        d.move(*POINTS[0])
        time.sleep(0.5)
        for _ in range(4):
            d.click(1)
            time.sleep(0.3)
        got = len(user.presses(mark))
        print("%s clicks: %d of 4 reached the native window%s" % (
            "ok" if got == 4 else "KNOWN", got, "" if got == 4 else
            " (mutter 43 sets an XWayland window's input region back to the whole window at"
            " each commit of new pixels; near the orb the layer's shape sent anew after every"
            " frame does not win that race yet)"))

        # released
        d.proc.kill()
        d.proc.wait()
        mark = user.mark()
        d.strike(CHORD)
        d.wait_for(lambda: "P" in user.keys(mark), 5,
                   "Ctrl+Alt+P at the native window once the program is gone")
        print("ok released")


def installed_late():
    shell = GnomeShell(install_extension=False)
    with Desktop(session=shell) as d:
        NativeWindow(d)
        target = os.path.join(d.env["XDG_DATA_HOME"], "gnome-shell", "extensions")
        shutil.copytree(extensions_dir(), target, dirs_exist_ok=True)
        d.start()
        d.wait_for(lambda: turned_on(shell), 10, "the extension turned on in GNOME's settings")
        d.wait_for(lambda: any("starts at the next login" in l for l in d.log_lines()), 10,
                   "the log line saying it follows from the next login")
        time.sleep(1)
        said = [l for l in d.log_lines() if "GNOME Shell extension" in l]
        assert len(said) == 1, "said %d times: %r" % (len(said), said)
        print("ok installed late")


CASES = [("known at start", known_at_start), ("installed late", installed_late)]


def main():
    run_cases(CASES, lambda name, run: run())
    return 0


if __name__ == "__main__":
    sys.exit(main())
