"""The Windows program under Wine on a private X desktop.

A WineDesktop is a desk.Desktop (its own Xvfb, ProgramData in a fresh temporary
folder) whose program is a Windows executable run by scripts/wine_exec.sh in a
Wine prefix of the test's own, with a wineserver started for this desktop's
display and ended with it: Wine's desktop process keeps the display of the
first program it serves, so a session is never shared between displays.

With shell=(w, h), every program started here opens on Wine's desktop with
its taskbar (explorer's shell, where the notification area is) of that size:
the prefix's default desktop is made that one, so a program is started
directly, not inside "explorer /desktop", and its exit code is its own.

Environment (set by ctest): ORV_WIN_BINARY (the .exe), ORV_SEND_KEYS (the
SendInput helper), ORV_WINE_PREFIX (a folder; made on first use).
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import desk  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
WINE_EXEC = os.path.join(ROOT, "scripts", "wine_exec.sh")
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
START_TIMEOUT = 60  # Wine's first window on a fresh server takes a while
# The default desktop of a prefix: "shell" is the name by which Wine's explorer
# gives a desktop its taskbar.
SHELL_REG = """Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="shell"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"shell"="%dx%d"
"""


def winpath(path):
    """The Z: drive form of a Unix path, as Wine's programs see it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineDesktop(desk.Desktop):
    def __init__(self, prefix=None, shell=None, **kw):
        super().__init__(**kw)
        self.prefix = prefix or os.environ["ORV_WINE_PREFIX"]
        self.wine_env = dict(self.env, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                             WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8",
                             ORV_WINE_DISPLAY=self.display)
        try:
            # Makes the prefix on first use and ends a server left by an earlier run.
            subprocess.run([WINE_EXEC, self.prefix, "--end-session"], check=True,
                           env=self.wine_env, timeout=400)
            if shell:
                self._default_desktop(shell)
            subprocess.run([WINESERVER, "-p"], check=True, env=self.wine_env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        except BaseException:
            super().close()
            raise

    def _default_desktop(self, size):
        """Makes the shell of `size` the prefix's default desktop, with no
        display (a desktop process keeps the display it first served) and no
        server left running."""
        reg = os.path.join(self.tmp, "shell.reg")
        with open(reg, "w", newline="\r\n") as f:
            f.write(SHELL_REG % size)
        env = dict(self.wine_env)
        env.pop("DISPLAY", None)
        env.pop("ORV_WINE_DISPLAY", None)
        subprocess.run([WINE, "reg", "import", winpath(reg)], check=True, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        subprocess.run([WINESERVER, "-k"], env=env, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=env, stderr=subprocess.DEVNULL, timeout=30)

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def run_windows(self, args, program_data=True, **kw):
        """Starts a Windows program (a Unix path to it, then its arguments) on this
        desktop, with ProgramData in this desktop's folder unless told otherwise
        (then the prefix's own C:\\ProgramData)."""
        env = dict(self.wine_env)
        if program_data:
            env["ProgramData"] = self.program_data
        else:
            env.pop("ProgramData", None)
        return subprocess.Popen([WINE_EXEC, self.prefix] + list(args), env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, **kw)

    def start(self, exe=None, program_data=True):
        """Starts the program and waits for its start line (in this desktop's
        ProgramData, or with program_data=False in the prefix's)."""
        started = self.log().count("ORVALUNE WATCHER started")
        if self.proc and self.proc.poll() is None:
            self.others.append(self.proc)
        self.proc = self.run_windows([exe or os.environ["ORV_WIN_BINARY"]], program_data)
        self.wait_for(lambda: self.log().count("ORVALUNE WATCHER started") > started,
                      START_TIMEOUT, "the start line")
        return self.proc

    def send_keys(self, *keys):
        """Strikes a key chord through Windows' SendInput (see send_keys.cpp)."""
        rc = subprocess.run([WINE, os.environ["ORV_SEND_KEYS"]] + list(keys),
                            env=self.wine_env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=60).returncode
        assert rc == 0, "send_keys %s: exit code %d" % (" ".join(keys), rc)

    def log_bytes(self, path=None):
        try:
            with open(path or self.log_path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.wine_env, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=self.wine_env, stderr=subprocess.DEVNULL,
                       timeout=30)
        super().close()
