"""Esc and Ctrl+Alt+P follow the keyboard mapping as it changes while the program
runs: after a remap the keys that now carry Escape, Control, Alt and P act, and
the keys that carried them before do nothing. xdotool names keys by keysym and
looks them up in the mapping of the moment, so "Escape" is always the key that
now carries Escape."""

import subprocess
import sys
import time

from desk import KEY_HOLD, Desktop


def setxkbmap(*args):
    def remap(d):
        subprocess.run(["setxkbmap"] + list(args), env=d.env, check=True, capture_output=True)
    return remap


def chord(ctrl, alt, p):
    return [("keydown", ctrl), ("keydown", alt), ("keydown", p),
            ("keyup", p), ("keyup", alt), ("keyup", ctrl)]


# Each row: how the mapping changes (setxkbmap uploads a new XKB keymap, as a
# desktop's keyboard settings do), then strokes on the keys that carried Escape,
# Control, Alt or P before it (nothing may happen), and the chord on the keys
# that carry them now (it must toggle the patrol). Esc is then pressed where
# Escape now is, and must end the program.
CASES = [
    ("caps:swapescape", setxkbmap("-option", "caps:swapescape"),
     [[("keydown", "Caps_Lock"), ("keyup", "Caps_Lock")]],
     chord("Control_L", "Alt_L", "p")),
    # Dvorak puts L where P was, ctrl:swapcaps Caps Lock where Control_L was:
    # Caps Lock + Alt + L is the old chord's place.
    ("dvorak with ctrl:swapcaps",
     setxkbmap("-layout", "us", "-variant", "dvorak", "-option", "ctrl:swapcaps"),
     [chord("Caps_Lock", "Alt_L", "l")],
     chord("Control_L", "Alt_L", "p")),
]


def strike(d, actions):
    for act, key in actions:
        d.xdotool(act, key)
        time.sleep(KEY_HOLD)


def patrol_lines(d):
    return [l.split("] ", 1)[1] for l in d.log_lines() if "PATROL FORCED" in l]


def main():
    for name, remap, stale, fresh in CASES:
        with Desktop() as d:
            d.start()
            remap(d)
            # The program takes the change from its event stream, which shows
            # nothing outside it: the strokes below are the proof, after a
            # fixed time for the event to arrive.
            time.sleep(0.3)
            for i, actions in enumerate(stale):
                strike(d, actions)
                # Nothing may happen: a fixed look.
                time.sleep(0.2)
                assert d.proc.poll() is None, "%s: stale stroke %d ended the program" % (name, i)
                assert patrol_lines(d) == [], "%s: stale stroke %d: %s" % (name, i,
                                                                          patrol_lines(d))
            strike(d, fresh)
            try:
                d.wait_for(lambda: patrol_lines(d), 3, "")
            except AssertionError:
                raise AssertionError("%s: the chord on the keys that now carry it did nothing"
                                     % name)
            assert patrol_lines(d) == ["PATROL FORCED ON"], "%s: %s" % (name, patrol_lines(d))
            strike(d, [("keydown", "Escape"), ("keyup", "Escape")])
            rc = d.proc.wait(10)
            assert rc == 0, "%s: exit code %r" % (name, rc)
            assert d.log_lines()[-1].endswith("] HARD FORCE EXIT by ESC"), d.log()
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
