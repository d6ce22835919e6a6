"""KDE Plasma's Wayland session (KWin, nested): the program learns where the
pointer is from a KWin script of its own and hears Ctrl+Alt+P through a
KGlobalAccel component of its own, with a native Wayland window as the user's
window. The script and the binding last as long as the program does: gone
when it quits, and a killed copy's script is unloaded by the next start."""

import os
import subprocess
import time

from desk import Desktop
from following import check_follows
from key_window import KeyWindow
from kwin import KWin
from native_window import NativeWindow
from patrol import strike_chord


def bus(d, dest, path, method, *args):
    """A method call on the desktop's session bus (string arguments); its
    answer as dbus-send prints it ("boolean true")."""
    return subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=" + dest, path, method] +
        ["string:" + a for a in args], env=d.env, check=True, capture_output=True,
        text=True).stdout.strip()


def plugins(d):
    """The program's KWin scripts by their files: one per running copy."""
    folder = os.path.join(d.tmp, "orvalune-watcher")
    return sorted(f[:-3] for f in os.listdir(folder)) if os.path.isdir(folder) else []


def loaded(d, plugin):
    return bus(d, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.isScriptLoaded",
                 plugin) == "boolean true"


def chord_bound(d):
    return bus(d, "org.kde.kglobalaccel", "/component/orvalune_watcher",
                 "org.kde.kglobalaccel.Component.isActive") == "boolean true"


def main():
    with Desktop(session=KWin()) as d:
        d.move(300, 300)
        # As a session starts it, before the user opens a window. (KWin keeps
        # an XWayland layer started later beneath a full-screen native window.)
        d.start()
        user = NativeWindow(d)
        d.wait_for(user.has_focus, 10, "the native window's focus")
        first = d.wait_for(lambda: plugins(d), 5, "the program's KWin script")
        assert len(first) == 1 and loaded(d, first[0]), first
        assert chord_bound(d)

        check_follows(d, [(400, 300), (900, 520), (150, 650)], "over the native window")

        # With an X window focused the key watcher hears the keys too; the
        # chord still toggles once. (With the native window focused: the
        # "chord toggles" check of native_stack_test.py.)
        other = KeyWindow(d, geometry="300x200+700+100")
        strike_chord(d, "PATROL FORCED ON", "an X window focused")
        strike_chord(d, "PATROL FORCED OFF", "an X window focused")

        # A copy killed keeps its script in KWin; the next start unloads it,
        # and its own script is the one that follows.
        d.proc.kill()
        d.proc.wait()
        assert loaded(d, first[0]), "the killed copy's script went by itself"
        d.start()
        second = d.wait_for(lambda: [p for p in plugins(d) if p not in first], 5,
                            "the new copy's KWin script")
        assert plugins(d) == second, "the killed copy's file stayed: %s" % plugins(d)
        assert not loaded(d, first[0]), "the killed copy's script is still loaded"
        assert loaded(d, second[0])
        check_follows(d, [(640, 400), (820, 260)], "after a killed copy")

        # Quitting (Esc, heard while the X window has the focus) unloads the
        # script and leaves the chord to other programs.
        d.xdotool("windowfocus", "--sync", other.wid)
        d.strike([("down", "Escape"), ("up", "Escape")])
        d.wait_for(lambda: d.proc.poll() is not None, 5, "the program to quit on Esc")
        assert plugins(d) == [], plugins(d)
        assert not loaded(d, second[0]), "its script is still loaded after it quit"
        assert not chord_bound(d), "Ctrl+Alt+P still taken after it quit"
    print("ok")


if __name__ == "__main__":
    main()
