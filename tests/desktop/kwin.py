"""KWin's Wayland session, as a session for desk.Desktop: kwin_wayland nested
in a private Xvfb (its X11 windowed backend), with XWayland, a session bus of
its own and XDG_CURRENT_DESKTOP=KDE, as Plasma starts it.

- Debian's kwin_wayland carries a file capability (cap_sys_resource) that
  stops it starting inside a namespace (isolated.sh's), so a copy of it runs:
  `cp` drops the capability. The copy keeps the name kwin_wayland: KWin's own
  Qt platform plugin, built into the binary, serves only a program of that name.
- Input is the host Xvfb's, through XTEST: the nested output is a window
  filling the host screen, which KWin reads as a seat's pointer and keyboard,
  so pointer positions on the host are the output's and every press and key
  reaches Wayland and X clients as a real device's do.
- The screen is the output's window on the host, read with ImageMagick.
- XWayland's display is read from a child KWin starts once XWayland runs
  (KWin gives the programs it starts DISPLAY and WAYLAND_DISPLAY).
"""

import os
import shutil
import subprocess

from host_input import HostInput
from wayland import _read

SOCKET = "wayland-kwin"


class KWin(HostInput):
    name = "kwin"

    def start(self, d, width, height):
        self.host = d._server(["Xvfb", "-screen", "0", "%dx%dx24" % (width, height)])
        # Its settings and caches the test's own, from the start, not the machine's.
        for var in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            d.env[var] = os.path.join(d.tmp, var.lower())
            os.makedirs(d.env[var], exist_ok=True)
        d.start_dbus()
        binary = os.path.join(d.tmp, "kwin", "kwin_wayland")
        os.makedirs(os.path.dirname(binary), exist_ok=True)
        shutil.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", binary)
        display_file = os.path.join(d.tmp, "xwayland-display")
        d.env["XDG_CURRENT_DESKTOP"] = "KDE"
        d.env["KDE_FULL_SESSION"] = "true"
        d.env["KDE_SESSION_VERSION"] = "5"
        env = dict(d.env, DISPLAY=self.host,
                   # QPainter compositing: Xvfb has no GL for the windowed backend.
                   KWIN_COMPOSE="Q")
        args = [binary, "--x11-display", self.host, "--xwayland", "--socket", SOCKET,
                "--width", str(width), "--height", str(height), "--no-lockscreen",
                # One command line per argument, split as a shell would.
                """sh -c 'echo "$DISPLAY" > %s.part && mv %s.part %s'"""
                % (display_file, display_file, display_file)]
        d.servers.append(subprocess.Popen(
            args, env=env, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(d.tmp, "kwin.log"), "w")))
        d.env["WAYLAND_DISPLAY"] = SOCKET
        return d.wait_for(lambda: _read(display_file), 30, "KWin's XWayland display")

    def grab(self, d, png):
        subprocess.run(["import", "-window", "root", png],
                       env=dict(d.env, DISPLAY=self.host), check=True, capture_output=True)
