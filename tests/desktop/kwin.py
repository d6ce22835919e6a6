"""KWin's Wayland session, nested on an Xvfb of its own, as a session for
desk.Desktop.

kwin_wayland runs on its X11 backend inside a private Xvfb, which gives its
seat a real pointer and keyboard: input is the host's, through xdotool on the
Xvfb, and the screen is KWin's output window there. It runs XWayland
(--xwayland) and a session bus of the desktop's own, which KWin's scripting
and kglobalaccel live on. Debian's binary carries a file capability
(cap_sys_resource) that stops it starting in a namespace of its own, as the
tests run; a copy without it starts.
"""

import os
import shutil
import subprocess
import time

from desk import KEY_HOLD


class KWin:
    name = "kwin"

    def start(self, d, width, height):
        self.host = d._server(["Xvfb", "-screen", "0", "%dx%dx24" % (width, height)])
        d.start_dbus()
        kwin = os.path.join(d.tmp, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)  # without its file capability
        display_file = os.path.join(d.tmp, "xwayland-display")
        # Its OpenGL scene needs what Mesa's software rasterizer on an Xvfb
        # lacks (pixmaps bound to EGLImages); its QPainter one draws the same.
        env = dict(d.env, DISPLAY=self.host, XDG_CURRENT_DESKTOP="KDE",
                   KDE_FULL_SESSION="true", HOME=d.tmp, KWIN_COMPOSE="Q")
        env.pop("WAYLAND_DISPLAY", None)
        d.servers.append(subprocess.Popen(
            [kwin, "--x11-display", self.host, "--socket", "wayland-orv", "--xwayland",
             "--width", str(width), "--height", str(height), "--no-lockscreen",
             # Started once XWayland is up, with its DISPLAY (one command line).
             "sh -c 'echo $DISPLAY > %s.part && mv %s.part %s'" % ((display_file,) * 3)],
            env=env, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(d.tmp, "kwin.log"), "w")))
        d.env.update(WAYLAND_DISPLAY="wayland-orv", XDG_CURRENT_DESKTOP="KDE", HOME=d.tmp)
        return d.wait_for(lambda: _read(display_file), 30, "KWin's XWayland display")

    def host_xdotool(self, d, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=dict(d.env, DISPLAY=self.host),
                       check=True, capture_output=True)

    def move(self, d, x, y):
        self.host_xdotool(d, "mousemove", x, y)

    def click(self, d, button, at=None):
        self.host_xdotool(d, *(["mousemove", at[0], at[1]] if at else []) + ["click", button])

    def strike(self, d, actions, modifiers_as_state):
        for act, key in actions:
            self.host_xdotool(d, "key" + act, key)
            time.sleep(KEY_HOLD)

    def grab(self, d, png):
        subprocess.run(["import", "-window", "root", png], env=dict(d.env, DISPLAY=self.host),
                       check=True, capture_output=True)

    def bus(self, d, dest, path, method, *args):
        """A method call on the desktop's session bus (string arguments); its
        answer as dbus-send prints it ("boolean true")."""
        return subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=" + dest, path, method]
            + ["string:" + a for a in args], env=d.env, check=True, capture_output=True,
            text=True).stdout.strip()

def _read(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except FileNotFoundError:
        return None
