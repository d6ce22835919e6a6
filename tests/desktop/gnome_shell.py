"""GNOME Shell as a session for desk.Desktop: `gnome-shell --nested --wayland`
on a private Xvfb, with XWayland, as GNOME's own session starts it as far as a
test can: a session bus and a system bus of its own (the shell asks the system
bus for logind, accounts and the rest, and goes on without them), settings in a
key file of the test's own (GSETTINGS_BACKEND=keyfile, read again by the shell
when the file changes), XDG_CURRENT_DESKTOP=GNOME.

The project's shell extension is installed into the test's XDG_DATA_HOME
before the shell starts, so the shell knows it (an extension installed later
loads only at the next login), but it is not turned on: the program does that.

The nested shell's window fills the Xvfb at its top-left and its output has the
Xvfb's size, so the host's pixels are the output's. Input is the host's: the
shell takes pointer and keys from its window on the Xvfb as from a seat, so
xdotool on the host moves the one pointer every client sees and types into the
focused window, native or X. The screen is read from the host.

ORV_GNOME_EXTENSIONS: the folder that holds the built extensions (ctest sets
it), else the default build tree's.
"""

import glob
import os
import re
import shutil
import subprocess
import time

from host_input import HostInput

HERE = os.path.dirname(os.path.abspath(__file__))
# A press held as long as people hold one.
CLICK_HOLD = 0.12


def extensions_dir():
    path = os.environ.get("ORV_GNOME_EXTENSIONS") or os.path.join(
        HERE, "..", "..", "build", "packaging", "linux", "gnome-shell", "extensions")
    return os.path.abspath(path)


class GnomeShell:
    name = "gnome-shell"

    def __init__(self, install_extension=True, scale=1):
        """install_extension: the extension in the user's data folder before
        the shell starts (without it, as a user who installed the program in
        this session finds it); scale: the output's scale."""
        self.install_extension, self.scale = install_extension, scale

    def start(self, d, width, height):
        self.host = d._server(["Xvfb", "-screen", "0", "%dx%dx24" % (width, height)])
        self.input = HostInput(self.host)
        for var in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            d.env.setdefault(var, os.path.join(d.tmp, var.lower()))
            os.makedirs(d.env[var], exist_ok=True)
        if self.install_extension:
            target = os.path.join(d.env["XDG_DATA_HOME"], "gnome-shell", "extensions")
            shutil.copytree(extensions_dir(), target, dirs_exist_ok=True)
        self.keyfile = os.path.join(d.env["XDG_CONFIG_HOME"], "glib-2.0", "settings", "keyfile")
        os.makedirs(os.path.dirname(self.keyfile), exist_ok=True)
        with open(self.keyfile, "w") as f:
            # No welcome tour over the desktop.
            # No welcome tour and no banners over the desktop (the shell tells
            # of the screen lock it cannot have without a display manager).
            f.write("[org/gnome/shell]\nwelcome-dialog-last-shown-version='999'\n"
                    "[org/gnome/desktop/notifications]\nshow-banners=false\n")
        d.start_dbus()
        d.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._system_bus(d)
        d.env.update(GSETTINGS_BACKEND="keyfile", XDG_CURRENT_DESKTOP="GNOME",
                     XDG_SESSION_TYPE="wayland", XDG_SESSION_DESKTOP="gnome")
        log = os.path.join(d.tmp, "gnome-shell.log")
        env = dict(d.env, DISPLAY=self.host, WAYLAND_DISPLAY="",
                   MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % (width, height),
                   MUTTER_DEBUG_DUMMY_MONITOR_SCALES=str(self.scale),
                   LIBGL_ALWAYS_SOFTWARE="1")
        d.servers.append(subprocess.Popen(
            ["gnome-shell", "--nested", "--wayland", "--wayland-display", "wayland-orv"],
            env=env, stdout=subprocess.DEVNULL, stderr=open(log, "w")))
        d.env["WAYLAND_DISPLAY"] = "wayland-orv"
        display = d.wait_for(
            lambda: (re.findall(r"Using public X11 display (:\d+)", _read(log)) or [None])[0],
            30, "gnome-shell's XWayland display")
        d.wait_for(lambda: "GNOME Shell started" in _read(log), 30, "gnome-shell to start")
        # XWayland lets in only the clients that have the cookie mutter wrote.
        d.env["XAUTHORITY"] = d.wait_for(lambda: (glob.glob(os.path.join(
            d.env["XDG_RUNTIME_DIR"], ".mutter-Xwaylandauth.*")) or [None])[0], 10,
            "mutter's XWayland cookie")
        self._leave_overview(d)
        return display

    def _system_bus(self, d):
        """A bus of its own where the shell looks for the system's (logind,
        accounts and the others, which it goes on without)."""
        p = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        d.servers.append(p)
        return p.stdout.readline().decode().strip()

    def _leave_overview(self, d):
        """The shell opens on its overview; Esc leaves it for the desktop, as
        a user does."""
        time.sleep(1.0)
        self.input.xdotool(d, "mousemove", "10", "300", "key", "Escape")
        time.sleep(0.5)

    def settings(self):
        with open(self.keyfile) as f:
            return f.read()

    # --- input and output, on the host -------------------------------------
    def move(self, d, x, y):
        self.input.move(d, x, y)

    def button(self, d, button, down, at=None):
        self.input.button(d, button, down, at)

    def click(self, d, button, at=None):
        self.input.button(d, button, True, at)
        time.sleep(CLICK_HOLD)
        self.input.button(d, button, False)

    def strike(self, d, actions, modifiers_as_state=False):
        self.input.strike(d, actions)

    def grab(self, d, png):
        subprocess.run(["import", "-window", "root", png], env=dict(d.env, DISPLAY=self.host),
                       check=True, capture_output=True)


def _read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""
