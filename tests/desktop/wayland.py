"""Wayland compositors running XWayland, as sessions for desk.Desktop.

The program reaches them through XWayland (it runs on Qt's xcb platform there),
so its X clients and xdotool talk to the XWayland display each one starts.

- sway, headless (WLR_BACKENDS=headless, no input devices). wayvnc, run only
  for its virtual pointer and keyboard, gives the seat a pointer, so `swaymsg
  seat - cursor` moves and presses reach the clients as a real mouse's do. Keys
  go through wtype's virtual keyboard, which brings a keymap of its own, as a
  remote desktop or an on-screen keyboard does. The screen is read with grim.
- weston with --xwayland. Its headless backend gives the seat neither pointer
  nor keyboard: XTEST pointer motion then crashes XWayland 22 and XTEST keys
  reach no window. So weston runs on its X11 backend inside a private Xvfb, which
  gives it a real seat; input goes through XTEST inside XWayland (weston 10
  places X windows elsewhere than X says, so its own pointer would land beside
  them), and the screen is weston's output window on that Xvfb.
"""

import glob
import json
import os
import re
import subprocess

from desk import KEY_HOLD
from x_close import close_window, name_close_atoms

BACKGROUND = "#4a6b8a"


class Sway:
    name = "sway"
    output = "HEADLESS-1"  # the first output's name

    def backend(self, d, width, height):
        """What sway's environment adds to run its outputs on its backend."""
        return {"WLR_BACKENDS": "headless"}

    def start(self, d, width, height):
        display_file = os.path.join(d.tmp, "xwayland-display")
        config = os.path.join(d.tmp, "sway.config")
        with open(config, "w") as f:
            f.write("output * bg %s solid_color\n"
                    "output %s resolution %dx%d\n"
                    "xwayland force\n"
                    "exec sh -c 'echo $DISPLAY > %s.part && mv %s.part %s'\n" %
                    (BACKGROUND, self.output, width, height, display_file, display_file,
                     display_file))
        env = dict(d.env, WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                   **self.backend(d, width, height))
        args = ["sway", "-c", config]
        if os.getuid() == 0:
            # sway will not run as root; a user namespace makes it someone else.
            args = ["unshare", "--user", "--map-user=1000", "--map-group=1000"] + args
        d.servers.append(subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                          stderr=open(os.path.join(d.tmp, "sway.log"), "w")))
        display = d.wait_for(lambda: _read(display_file), 20, "sway's XWayland display")
        d.env["WAYLAND_DISPLAY"] = os.path.basename(d.wait_for(
            lambda: (glob.glob(os.path.join(d.tmp, "wayland-[0-9]")) or [None])[0], 10,
            "sway's Wayland socket"))
        d.env["SWAYSOCK"] = d.wait_for(
            lambda: (glob.glob(os.path.join(d.tmp, "sway-ipc.*.sock")) or [None])[0], 10,
            "sway's IPC socket")
        # A pointer and a keyboard that are always there, as on a real seat:
        # wayvnc's virtual ones (no VNC client is needed). Without a pointer
        # the seat offers none, and no client gets the presses of `swaymsg
        # seat - cursor`; without a keyboard between two wtype runs XWayland
        # drops the first keys each new one sends.
        d.servers.append(subprocess.Popen(
            ["wayvnc", "127.0.0.1", str(5900 + os.getpid() % 1000)], env=d.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        d.wait_for(lambda: "virtual_pointer" in self.msg(d, "-t", "get_inputs"), 10,
                   "wayvnc's virtual pointer")
        return display

    def grab(self, d, png):
        subprocess.run(["grim", png], env=d.env, check=True, capture_output=True)

    def strike(self, d, actions, modifiers_as_state):
        # One wtype run for the whole sequence: its virtual keyboard releases
        # every key when it goes. Ctrl and Alt go as keys pressed (-P), as on
        # a keyboard, or as modifier state alone (-M), as remote desktops do.
        mods = {"Control_L": "ctrl", "Alt_L": "alt", "Shift_L": "shift"}
        args = ["wtype"]
        for act, key in actions:
            if modifiers_as_state and key in mods:
                args += ["-M" if act == "down" else "-m", mods[key]]
            else:
                args += ["-P" if act == "down" else "-p", key]
            args += ["-s", str(round(KEY_HOLD * 1000))]  # ms, each state held
        subprocess.run(args, env=d.env, check=True, capture_output=True)

    def move(self, d, x, y):
        self.msg(d, "seat", "-", "cursor", "set", str(x), str(y))

    def click(self, d, button, at=None):
        # One IPC message: the move and the press land together.
        command = ["seat - cursor set %d %d" % at] if at else []
        command += ["seat - cursor %s button%s" % (a, button) for a in ("press", "release")]
        self.msg(d, ", ".join(command))

    def button(self, d, button, down, at=None):
        """Presses or lets go of a button, moving the pointer to `at` first in
        the same message."""
        command = ["seat - cursor set %d %d" % at] if at else []
        command.append("seat - cursor %s button%d" % ("press" if down else "release", button))
        self.msg(d, ", ".join(command))

    def msg(self, d, *command):
        return subprocess.run(["swaymsg"] + list(command), env=d.env, check=True,
                              capture_output=True, text=True).stdout

    def workspace(self, d, n):
        self.msg(d, "workspace", str(n))

    def focus(self, d, window):
        self.msg(d, '[title="^%s$"] focus' % window.name)


class SwayOnX(Sway):
    """sway with its outputs as windows on a private Xvfb (its X11 backend): an
    output goes as one unplugged does (its wl_output leaves the registry) when
    its window is closed, which the headless backend of wlroots 0.15 cannot do
    (nor disable an output)."""
    output = "X11-1"

    def backend(self, d, width, height):
        self.host = d._server(["Xvfb", "-screen", "0", "%dx%dx24" % (4 * width, 2 * height)])
        name_close_atoms(self.host)
        return {"WLR_BACKENDS": "x11", "DISPLAY": self.host}

    def output_windows(self, d):
        """The ids of the outputs' windows on the host, oldest first (sway
        is the only client there, and X gives its windows rising ids)."""
        out = subprocess.run(["xwininfo", "-root", "-children"],
                             env=dict(d.env, DISPLAY=self.host), check=True,
                             capture_output=True, text=True).stdout
        return sorted(int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M))

    def add_output(self, d):
        """Adds an output beside the others (1024x768); returns its name."""
        before = self.outputs(d)
        self.msg(d, "create_output")
        return d.wait_for(lambda: ([o for o in self.outputs(d) if o not in before] or [None])[0],
                          10, "the new output")

    def remove_output(self, d, name):
        """Unplugs output `name`: its window on the host is closed."""
        names = self.outputs(d)
        close_window(self.host, self.output_windows(d)[
            sorted(names, key=_output_number).index(name)])
        d.wait_for(lambda: name not in self.outputs(d), 10, "output %s to go" % name)

    def outputs(self, d):
        return [o["name"] for o in json.loads(self.msg(d, "-t", "get_outputs", "-r"))]

    def grab_output(self, d, name, png):
        subprocess.run(["grim", "-o", name, png], env=d.env, check=True, capture_output=True)

    def bring_orb(self, d, name):
        """Nothing: sway tells no program where the pointer is, so the orb
        comes onto output `name` on its patrol."""


def _output_number(name):
    return int(name.rsplit("-", 1)[1])


class Weston:
    name = "weston"

    def start(self, d, width, height):
        self.host = d._server(["Xvfb", "-screen", "0", "%dx%dx24" % (width, height)])
        ini = os.path.join(d.tmp, "weston.ini")
        with open(ini, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\nbackground-color=0xff%s\n"
                    "panel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n"
                    "focus-animation=none\n" % BACKGROUND[1:])
        log = os.path.join(d.tmp, "weston.log")
        env = dict(d.env, DISPLAY=self.host)
        d.servers.append(subprocess.Popen(
            ["weston", "--config=" + ini, "--backend=x11-backend.so", "--width=%d" % width,
             "--height=%d" % height, "--use-pixman", "--xwayland", "--socket=wayland-orv",
             "--log=" + log], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        d.env["WAYLAND_DISPLAY"] = "wayland-orv"
        self.size = (width, height)
        return d.wait_for(
            lambda: (re.findall(r"xserver listening on display (:\d+)", _read(log) or "") or
                     [None])[0], 20, "weston's XWayland display")

    def rest_pointer(self, d):
        """The seat's pointer moved once to the middle of the output, over the
        windows open now, as a user's mouse rests on the screen: weston then
        gives the pointer focus to the window beneath it (it does not for a
        window that opens under a pointer that never moved), so XWayland has
        it. The X11 backend moves weston's pointer by the host pointer's
        steps, so it goes to the corner first."""
        w, h = self.size
        for x, y in ((0, 0), (w // 2, h // 2)):
            subprocess.run(["xdotool", "mousemove", str(x), str(y)],
                           env=dict(d.env, DISPLAY=self.host), check=True)

    def grab(self, d, png):
        subprocess.run(["import", "-window", "root", png], env=dict(d.env, DISPLAY=self.host),
                       check=True, capture_output=True)


def _read(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except FileNotFoundError:
        return None
