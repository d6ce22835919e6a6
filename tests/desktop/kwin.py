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
import re
import shutil
import subprocess
import time

from host_input import HostInput
from wayland import _read
from x_close import close_window, name_close_atoms

SOCKET = "wayland-kwin"


class KWin(HostInput):
    name = "kwin"
    count = 1  # outputs, side by side

    def start(self, d, width, height):
        self.host = d._server(["Xvfb", "-screen", "0", "%dx%dx24" % (self.count * width, height)])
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
                "--width", str(width), "--height", str(height), "--output-count", str(self.count),
                "--no-lockscreen",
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


class KWinOutputs(KWin):
    """KWin with three outputs, named "1" to "3" from the left, whose windows
    lie side by side on the host, so that a host position is the same in
    KWin's layout. KWin 5.27 nested makes its outputs at the start only; one
    goes as one unplugged does when its window is closed (the last one ends
    KWin)."""
    count = 3
    output = "1"

    def start(self, d, width, height):
        display = KWin.start(self, d, width, height)
        name_close_atoms(self.host)
        self.width, self.height = width, height
        self.windows = d.wait_for(lambda: len(self._windows(d)) == self.count and
                                  self._windows(d), 10, "KWin's output windows")
        for i, window in enumerate(self.windows):
            self.xdotool(d, "windowmove", hex(window), i * width, 0)
        return display

    def _windows(self, d):
        out = subprocess.run(["xwininfo", "-root", "-children"],
                             env=dict(d.env, DISPLAY=self.host), check=True,
                             capture_output=True, text=True).stdout
        return sorted(int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M))

    def outputs(self, d):
        return [str(i + 1) for i, w in enumerate(self.windows) if w in self._windows(d)]

    def remove_output(self, d, name):
        close_window(self.host, self.windows[int(name) - 1])
        d.wait_for(lambda: name not in self.outputs(d), 10, "output %s to go" % name)

    def grab_output(self, d, name, png):
        subprocess.run(["import", "-window", hex(self.windows[int(name) - 1]), png],
                       env=dict(d.env, DISPLAY=self.host), check=True, capture_output=True)

    def bring_orb(self, d, name):
        """The pointer moved to output `name`: the orb follows it there."""
        x = (int(name) - 1) * self.width + self.width // 2
        for dx in (0, 1):
            self.move(d, x + dx, self.height // 2)
            time.sleep(0.1)
