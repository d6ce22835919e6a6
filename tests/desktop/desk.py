"""A private X desktop for end-to-end tests of the real program.

Each Desktop starts its own X server on a free display (it picks it, -displayfd),
so tests can run side by side. It runs the real binary with ProgramData in a
fresh temporary folder, drives the real pointer and keyboard with xdotool, and
reads the screen with ImageMagick's `import -window root`.

ORV_SHOTS=DIR keeps the screenshots a test names, each run's in a folder of its
own (DIR/<test>-<time>-<pid>, printed when the run ends), so that a run that
failed and its rerun, or tests side by side, keep theirs apart.
"""

import collections

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from timing import POLL_MS

HERE = os.path.dirname(os.path.abspath(__file__))
# How long a key test holds each key state (down or up): two of the key
# watcher's polls and a little, so that a poll sees it however they fall.
KEY_HOLD = (2 * POLL_MS + 10) / 1000


def binary():
    """Path of the program under test: ORV_BINARY, else the default build tree."""
    path = os.environ.get("ORV_BINARY") or os.path.join(
        HERE, "..", "..", "build", "overlay", "orvalune-watcher")
    return os.path.abspath(path)


# A window of the program in `xwininfo -tree`; under Wine its class is the .exe's name.
_PROGRAM_WINDOW = re.compile(r'^\s*(0x[0-9a-f]+) "orvalune-watcher": '
                             r'\("orvalune-watcher(?:\.exe)?" "orvalune-watcher(?:\.exe)?"\)'
                             r"\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)")


class Desktop:
    def __init__(self, width=1280, height=800, screens=None, session=None):
        """screens: optional list of (w, h), laid out left to right as one desktop.
        session: instead of a bare X server, a desktop that brings its own
        (a Wayland compositor running XWayland): an object whose start(desk,
        width, height) returns the X display, and which may replace how the
        screen is read (grab(desk, png)) and keys are struck (strike(desk,
        actions))."""
        self.tmp = tempfile.mkdtemp(prefix="orv-desk-")
        self.program_data = os.path.join(self.tmp, "ProgramData")
        os.makedirs(self.program_data)
        self.data_dir = os.path.join(self.program_data, "OrvaluneWatcher")
        self.log_path = os.path.join(self.data_dir, "OrvaluneWatcher_log.txt")
        self.db_path = os.path.join(self.data_dir, "OrvaluneWatcher_ai_db.json")
        screens = screens or [(width, height)]
        self.servers = []
        self.proc = None
        self.others = []
        self.session = session
        self.shots = None  # where the named shots of this run are kept (ORV_SHOTS)
        self.bus = None  # the address of the session bus started by start_dbus
        self.env = dict(os.environ, ProgramData=self.program_data, XDG_RUNTIME_DIR=self.tmp)
        self.env.pop("QT_QPA_PLATFORM", None)
        if session:
            self.display = session.start(self, width, height)
        elif len(screens) == 1:
            self.display = self._server(["Xvfb", "-screen", "0", "%dx%dx24" % screens[0]])
        else:
            # Xvfb stacks Xinerama heads at 0,0, and Qt reads RandR before
            # Xinerama; Xephyr lays its screens side by side, and without RandR
            # Qt takes them from Xinerama: a real desktop of several screens.
            host_w = sum(w for w, _ in screens)
            host_h = max(h for _, h in screens)
            host = self._server(["Xvfb", "-screen", "0", "%dx%dx24" % (host_w, host_h)])
            args = ["Xephyr", "-extension", "RANDR", "+xinerama"]
            x = 0
            for w, h in screens:
                args += ["-screen", "%dx%d+%d+0" % (w, h, x)]
                x += w
            self.display = self._server(args, dict(os.environ, DISPLAY=host))
        self.env["DISPLAY"] = self.display

    def start_dbus(self):
        """A D-Bus session bus of this desktop's own, for everything started
        from now on (window managers that keep their settings behind one)."""
        p = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        self.servers.append(p)
        self.bus = self.env["DBUS_SESSION_BUS_ADDRESS"] = p.stdout.readline().decode().strip()

    def _server(self, args, env=None):
        """Starts an X server on a display it picks itself; returns ":N".
        Note: a few tries, because servers starting at the same moment in network
        namespaces of their own (isolated.sh) share /tmp/.X11-unix, and now and
        then one of them gives up on a display another is just taking."""
        for _ in range(3):
            p = subprocess.Popen(args + ["-displayfd", "1", "-nolisten", "tcp", "-noreset"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
            line = p.stdout.readline().decode().strip()
            if line:
                self.servers.append(p)
                return ":" + line
            p.wait()
            time.sleep(0.2)
        raise RuntimeError(args[0] + " did not start")

    # --- the program -----------------------------------------------------
    def start(self, extra_env=None, cwd=None):
        """Starts a copy of the program and waits for its start line. A copy
        already running stays (it is ended with the desktop); `proc` is the new one."""
        env = dict(self.env, **(extra_env or {}))
        started = self.log().count("ORVALUNE WATCHER started")
        if self.proc and self.proc.poll() is None:
            self.others.append(self.proc)
        self.proc = subprocess.Popen([binary()], env=env, cwd=cwd or self.tmp,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(lambda: self.log().count("ORVALUNE WATCHER started") > started, 10,
                      "the start line")
        return self.proc

    def wait_for_window_manager(self, name):
        """Waits until a window manager has taken the screen (it names its
        check window on the root): windows mapped before that may be lost by
        it, and the focus given to one may be taken back as it starts."""
        def managed():
            return "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                capture_output=True, text=True).stdout
        self.wait_for(managed, 20, name + " to manage the screen")

    def spawn(self, args, env=None, **kw):
        """Starts another X client on this desktop (in its environment, or in
        `env`); ended with the desktop."""
        p = subprocess.Popen(args, env=env or self.env, **kw)
        self.others.append(p)
        return p

    def seed_store(self, records):
        """Writes a database file of `records` public IPv4 addresses (9.x.y.1),
        sighted a few times some minutes ago, for the program to load: a large
        store makes each save take a while."""
        now = time.time()
        db = {"9.%d.%d.1" % (i // 250, i % 250): {
            "hits": 3, "score": 1.5, "first": now - 600, "last": now - 60,
            "burst": []} for i in range(records)}
        os.makedirs(os.path.dirname(self.db_path), exist_ok=True)
        with open(self.db_path, "w", encoding="utf-8") as f:
            json.dump(db, f, ensure_ascii=False)

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def log_lines(self):
        return self.log().splitlines()

    def db_record(self, address):
        """The database file's record of `address`, or None (no file yet, or one
        caught mid-write)."""
        try:
            with open(self.db_path, encoding="utf-8") as f:
                return json.load(f).get(address)
        except (FileNotFoundError, ValueError):
            return None

    # --- input and output ------------------------------------------------
    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                              check=True, capture_output=True, text=True).stdout

    def move(self, x, y):
        """Moves the pointer (through the session's own pointer where it has one)."""
        if self.session and hasattr(self.session, "move"):
            return self.session.move(self, x, y)
        self.xdotool("mousemove", x, y)

    def click(self, button, at=None):
        """Presses and releases a button where the pointer is, or moves it to
        `at` first, in one go (the companion moves off as the pointer comes)."""
        if self.session and hasattr(self.session, "click"):
            return self.session.click(self, button, at)
        self.xdotool(*(["mousemove", at[0], at[1]] if at else []) + ["click", button])

    def strike(self, actions, modifiers_as_state=False):
        """Presses and releases keys: actions is a list of ("down" | "up", keysym
        name), each state held KEY_HOLD.
        modifiers_as_state: a session's virtual keyboard may send Ctrl, Alt and
        Shift as modifier state only, no key down (xdotool always presses them)."""
        if self.session and hasattr(self.session, "strike"):
            return self.session.strike(self, actions, modifiers_as_state)
        for act, key in actions:
            self.xdotool("key" + act, key)
            time.sleep(KEY_HOLD)

    def screenshot(self, name=None):
        """Returns a Shot of the whole screen; with ORV_SHOTS set, one given a
        `name` is kept there as a PNG. (Read as a PPM, which holds its size:
        one program per shot, so that a wait under load samples more often.)"""
        if self.session and hasattr(self.session, "grab"):
            png = os.path.join(self.tmp, "shot.png")
            self.session.grab(self, png)
            args = ["convert", png]
        else:
            args = ["import", "-window", "root"]
        shot = Shot(subprocess.run(args + ["-depth", "8", "ppm:-"], env=self.env, check=True,
                                   capture_output=True).stdout)
        if name and os.environ.get("ORV_SHOTS"):
            if not self.shots:
                test = os.path.basename(sys.argv[0]).replace("_test.py", "")
                test = "_".join(filter(None, [test, os.environ.get("ORV_STACK")]))
                self.shots = os.path.join(os.environ["ORV_SHOTS"], "%s-%s-%d" % (
                    test, time.strftime("%H%M%S"), os.getpid()))
                os.makedirs(self.shots, exist_ok=True)
            shot.save(os.path.join(self.shots, name + ".png"))
        return shot

    def program_windows(self):
        """(id, (x, y, w, h)) of every window of the program, from the window tree.
        Note: read again when xwininfo fails: a window that goes while it walks
        the tree makes it fail."""
        for _ in range(5):
            r = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                               capture_output=True, text=True)
            if r.returncode == 0:
                break
        r.check_returncode()
        out = r.stdout
        found = []
        for m in map(_PROGRAM_WINDOW.match, out.splitlines()):
            if m:
                w, h, x, y = map(int, m.groups()[1:])
                found.append((m.group(1), (x, y, w, h)))
        return found

    # --- helpers ---------------------------------------------------------
    @staticmethod
    def wait_for(cond, timeout, what):
        end = time.time() + timeout
        while time.time() < end:
            v = cond()
            if v:
                return v
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what)

    def close_program(self):
        """Ends every copy of the program (and other clients) this desktop started."""
        for p in [self.proc] + self.others:
            if p and p.poll() is None:
                p.kill()
                p.wait()

    def close(self):
        if self.shots:
            print("screenshots of this run:", self.shots)
        self.close_program()
        for server in reversed(self.servers):
            # A compositor asked to end takes its XWayland and clients with it.
            server.terminate()
            try:
                server.wait(3)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def run_cases(cases, run):
    """Runs `run(*case)` for each case of a table whose first column is its
    name, or only for the cases named on the command line."""
    only = sys.argv[1:]
    for case in cases:
        if not only or case[0] in only:
            run(*case)
            print("ok", case[0])


class Shot:
    """An RGB screenshot with pixel access."""

    def __init__(self, ppm):
        """ppm: the screen as a binary PPM of 8-bit samples."""
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        assert m, "not an 8-bit PPM: %r" % ppm[:20]
        self.width, self.height = int(m.group(1)), int(m.group(2))
        self.rgb = ppm[m.end():]
        assert len(self.rgb) == self.width * self.height * 3, "a PPM cut short"

    def save(self, png):
        subprocess.run(["convert", "-size", "%dx%d" % (self.width, self.height), "-depth", "8",
                        "rgb:-", png], input=self.rgb, check=True, capture_output=True)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def find(self, match, box=None, step=1):
        """All (x, y) in box (x0, y0, x1, y1) whose pixel satisfies match(rgb)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return [(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)
                if match(self.pixel(x, y))]

    def _sampled(self, box, step):
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return collections.Counter(self.pixel(x, y) for y in range(y0, y1, step)
                                   for x in range(x0, x1, step))

    def share(self, rgb, box=None, step=4):
        """The share of the pixels in box (sampled every `step`) that are `rgb`."""
        count = self._sampled(box, step)
        return count[rgb] / max(1, sum(count.values()))

    def colours(self, box=None, step=4, top=3):
        """What the screen shows in box: its commonest colours, most first, as
        "(r, g, b) share %" (sampled every `step` pixels), for failure messages."""
        count = self._sampled(box, step)
        total = sum(count.values())
        return ", ".join("%s %d %%" % (rgb, round(100 * n / total))
                         for rgb, n in count.most_common(top))

    def centroid(self, match, box=None, step=1):
        pts = self.find(match, box, step)
        if not pts:
            return None
        return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))


def near(rgb, target, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(rgb, target))
