#!/usr/bin/env bash
# The companion's standing cost on a desktop, situation by situation, beside a
# program that repaints its whole window every frame (full_repaint_reference).
#
#   bench/overlay_cpu.sh [--build DIR] [--seconds S] [--size WxH] [--rounds N]
#                        [--compositor none|mutter|picom|xcompmgr] [--only a,b]
#                        [--no-trace] [--baseline DIR]... [--window-kinds]
#                        [--llvmpipe-threads N] [--wayland sway,kwin]
#
# Each measurement starts a fresh Xvfb (default 3840x2160), optionally a
# compositing manager on it, then the program driven into one situation (table
# SITUATIONS below); after it settles, the CPU time of the program, its X server
# and the compositor is read over `seconds` (default 10) from /proc, with the
# context switches of every thread (the voluntary ones apart: the program's
# wake-ups) and the program's RSS. A round measures every situation once, the
# reference among them, and the medians of `rounds` (default 3) rounds are
# reported, so that other load on the shared machine in one round does not
# decide a figure. The machine's own load is printed too.
#
# X round trips are counted in a separate pass per situation (after the CPU
# rounds, so the tap costs no CPU figure): the program talks to its X server
# through Debian's `xtrace` proxy, and every reply the server sends it is one
# round trip. The same pass counts Expose events and MIT-SHM PutImage requests.
#
# A situation driven by a hand (the pointer moved, keys pressed through XTest)
# is also measured with the same hand and no program, in the same round: its
# "hand" row. What the X server spends there (taking the fake input, moving the
# pointer, sending the motion to xdotool) is the user's own pointer's cost, spent
# with or without the companion: "X less hand" is the X server's CPU in the
# situation less that, and the targets and the ratio judge program + that. The
# "X" and "prog+X" columns keep the raw figures.
#
# "Compositor extra" is the compositor's CPU in a situation less its CPU on the
# same desktop without the program (the hand's row, or the "desktop" row). mutter runs with
# `--x11 --replace` in a D-Bus session of its own with Mesa's software renderer;
# picom with its xrender backend and no configuration file.
#
# What mutter costs here is set by how many frames it composites, not by how
# much of a frame changed: it repaints only the damaged box of the stage (Mesa's
# software GLX offers GLX_MESA_copy_sub_buffer, so clipped redraws stay on
# without buffer age), but every composited frame wakes all of llvmpipe's
# rasterizer threads, one per core unless --llvmpipe-threads N sets how many
# (LP_NUM_THREADS; a laptop has 4 to 8). Software GLX also binds a window's
# pixmap to a texture by copying the whole pixmap with ShmGetImage, so a
# desktop-sized window costs its X server about one full-screen copy per
# composited frame; with a GPU that binding copies nothing.
#
# Targets, printed as PASS/FAIL lines (exit 1 when any fails): program plus X
# server at most 4 % of a core following a still pointer, patrolling and with a
# bubble up, at most 5 % with the pointer moving, at most 0.5 % switched off;
# every situation at most 0.05 of the reference; RSS at most 64 MB; under mutter
# the compositor's extra at most 10 % of a core.
#
# --window-kinds adds two rows for comparing window kinds under a compositor:
# the same gliding orb drawn on a desktop-sized window with partial repaints and
# on a small window that moves with it (bench/window_kind_probe.cpp).
#
# --wayland sway,kwin adds rows on Wayland compositors (sway headless, KWin
# nested in an Xvfb of its own, both software-rendered, at the same size) with
# a native Wayland window filling the output beneath the companion, as a
# user's: "<compositor> still" (the pointer moved 1 px every 0.4 s over the
# native window, through the compositor's own seat), its hand row, the same
# without the program, and its "client" row: the same hand and, instead of the
# program, an ordinary client that commits small damage at the frame rate
# (weston-smoke: a 200x200 animation redrawn and damaged whole at every frame,
# about as large as the companion's largest commits). The program's
# CPU is judged against its own "still" figure on X11 in the same run (at most
# 1.5 times it), and its RSS as on X11 (at most 64 MB).
#
# The compositor's extra is its CPU less the hand row's. Most of what the
# nested KWin spends there is not the program's: its X11 backend with
# software rendering (KWIN_COMPOSE=Q) repaints the whole output and presents
# all of it at every frame, whatever was damaged (its QPainter layer asks for
# the output's whole rectangle each time, having no buffer age), so at
# 3840x2160 any client that draws 60 times a second costs it about as much:
# the "client" row. So on KWin the judged figure is the extra beyond that
# client's, "beyond" (at most 3 % of a core); both raw extras are printed. (A
# desktop-sized translucent surface would be blended whole at each of those
# repaints, 0.7 ms a frame at 3840x2160: the companion's frames are drawn in
# a small subsurface over a layer that shows one transparent pixel stretched
# over the output.) On sway, which repaints only what is damaged, the extra
# itself is judged (at most 3 %). XWayland's extra (the program asks it where
# the pointer is on sway) is shown apart. A separate pass per compositor runs
# the program with WAYLAND_DEBUG=1 and sums the damage of each commit of its
# surfaces: the largest must be the orbs' boxes, not the output (at most 5 %
# of it). On sway the pointer over another program's window cannot be known,
# so there the companion patrols, where on X11 it follows the still pointer.
#
# --baseline DIR (may be repeated) measures the program of another build tree
# too, taking turns with this one in every round: its rows end in "/" and the
# tree's folder name, and carry no targets.
#
# Runs in a network namespace of its own (tests/support/isolated.sh): the
# program sees only the alert situation's loopback connections.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ORV_ROOT=$root
exec "$root/tests/support/isolated.sh" python3 - "$@" <<'PY'
import argparse
import math
import os
import random
import re
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.environ["ORV_ROOT"]
sys.path.insert(0, os.path.join(ROOT, "tests", "desktop"))
import orb  # noqa: E402
from desk import Desktop, Shot  # noqa: E402
from kwin import KWin  # noqa: E402
from loopback import Loopback  # noqa: E402
from native_window import NativeWindow  # noqa: E402
from wayland import Sway  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")
SETTLE = 2.0
RSS_TARGET_MB = 64
RATIO_TARGET = 0.05
MUTTER_EXTRA_TARGET = 10.0
WAYLAND_RATIO_TARGET = 1.5  # the program on Wayland against its X11 figure
WAYLAND_EXTRA_TARGET = 3.0  # the compositor's extra (beyond an ordinary client's), % of a core
DAMAGE_SHARE_TARGET = 0.05  # the largest commit's damage, share of the output
WAYLAND_SESSIONS = {"sway": (Sway, "sway"), "kwin": (KWin, "KDE")}
# Where the "client" row is measured: on sway the native window is full
# screen, which hides every other window (sway sends a hidden one no frames,
# so it draws nothing), and sway repaints only what is damaged anyway.
CLIENT_ROWS = {"kwin"}


# --- reading /proc -----------------------------------------------------------
def cpu_seconds(pid):
    """CPU time of the process's threads so far. Note: from each thread's
    schedstat (nanoseconds) where the kernel keeps it, instead of utime + stime,
    which count whole clock ticks (10 ms): a few percent of a core over ten
    seconds is then only some tens of ticks, and the figures of two builds
    differ by a tick or two of chance. A thread that ended is not counted, so
    the program's and the servers' threads, which live as long as they do, are."""
    total, found = 0, False
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    total += int(f.read().split()[0])
                    found = True
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended just now
    except FileNotFoundError:
        pass
    if found:
        return total / 1e9
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime, all threads


def context_switches(pid):
    """(all, voluntary) switches, summed over the process's threads. A voluntary
    switch is a thread going to sleep: one per wake-up. The others are threads
    the kernel put aside for other work, which says more of the machine's load."""
    total = voluntary = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                for line in f:
                    if "ctxt_switches:" in line:
                        total += int(line.split()[1])
                        if line.startswith("voluntary"):
                            voluntary += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended just now
    return total, voluntary


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def machine_busy():
    """(busy, total) jiffies of all cores so far."""
    with open("/proc/stat") as f:
        v = [int(x) for x in f.readline().split()[1:]]
    idle = v[3] + v[4]
    return sum(v) - idle, sum(v)


# --- driving the desktop -----------------------------------------------------
def xdotool_script(d, steps):
    """One xdotool process running `steps` (lists of words) in turn: one X
    connection for the whole run, not one per step."""
    words = [str(w) for s in steps for w in s]
    return d.spawn(["xdotool"] + words, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def nudge(d, sit, span):
    """The hand on a resting mouse: one pixel there and back every 0.4 s keeps the
    companion following (patrol needs 1.2 s of rest), far too slow to split it."""
    x, y = sit.pointer
    steps = []
    for i in range(int(span / 0.4) + 1):
        steps += [["mousemove", x + (i % 2), y], ["sleep", 0.4]]
    return xdotool_script(d, steps)


def circle(d, sit, span):
    """A pointer going round a circle of radius 300 px at about 500 px/s, in
    steps of 10 px every 20 ms: moving all the time, never fast enough to split."""
    x, y = sit.pointer
    n = int(2 * math.pi * 300 / 10)
    steps = []
    for i in range(int(span / 0.02) + 1):
        a = 2 * math.pi * i / n
        steps += [["mousemove", int(x - 300 + 300 * math.cos(a)), int(y + 300 * math.sin(a))],
                  ["sleep", 0.02]]
    return xdotool_script(d, steps)


def chords(d, sit, span):
    """Ctrl+Alt+P every 2.4 s: forced patrol on, off, on...; each toggle says a
    bubble that lasts 2.6 s, so one is always up while the orb patrols or glides
    back from its jump to the pointer."""
    steps = []
    for _ in range(int(span / 2.4) + 1):
        steps += [["keydown", "ctrl+alt+p"], ["sleep", 0.1], ["keyup", "ctrl+alt+p"],
                  ["sleep", 2.3]]
    return xdotool_script(d, steps)


def switch_off(d, sit):
    """Through the popup, as a user does: right press on the orb, left click on
    the popup's button (84x34, opened 8 px right of and below the press)."""
    x, y = sit.pointer
    end = time.time() + 1.2
    while time.time() < end:  # following, settled at pointer + (34, 38)
        d.xdotool("mousemove", x + int(time.time() * 5) % 2, y)
        time.sleep(0.2)
    ox, oy = x + 34, y + 38
    d.xdotool("mousemove", ox, oy, "click", "3")
    time.sleep(0.5)
    d.xdotool("mousemove", ox + 8 + 42, oy + 8 + 17, "click", "1")
    time.sleep(0.5)
    ppm = subprocess.run(["import", "-window", "root", "-crop",
                          "400x400+%d+%d" % (ox - 200, oy - 200), "+repage", "-depth", "8",
                          "ppm:-"], env=d.env, check=True, capture_output=True).stdout
    return "switched off" if orb.find(Shot(ppm)) is None else None


class Situation:
    def __init__(self, name, what, target=None, program="program", pointer=None, driver=None,
                 setup=None, loopback=False, log_has=None):
        self.name, self.what, self.target = name, what, target
        # "program", "reference", "probe <kind>" or None (the desktop alone)
        self.program = program
        self.pointer = pointer
        self.driver, self.setup, self.loopback, self.log_has = driver, setup, loopback, log_has


def situations(w, h):
    centre = ((w - 1) // 2, (h - 1) // 2)  # the program's own centre: no move seen at start
    here = (w // 4, h // 4)
    return [
        Situation("desktop", "the desktop alone, no program", program=None, pointer=centre),
        Situation("reference", "a whole-window repaint every 16 ms", program="reference",
                  pointer=centre),
        Situation("still", "following a pointer that moves 1 px every 0.4 s", 4.0,
                  pointer=here, driver=nudge),
        Situation("moving", "following a pointer going round a circle", 5.0,
                  pointer=(w // 2, h // 2), driver=circle),
        Situation("patrol", "the pointer at rest, the orb patrols", 4.0, pointer=centre),
        Situation("bubble", "patrol with a bubble always up (Ctrl+Alt+P every 2.4 s)", 4.0,
                  pointer=centre, driver=chords, log_has="PATROL FORCED OFF"),
        Situation("alert", "loopback connections to ::1 churning, alert held", None,
                  pointer=centre, loopback=True, log_has="ALERT("),
        Situation("off", "switched off through the popup", 0.5, pointer=here, setup=switch_off),
        Situation("big window", "probe: a gliding orb on a desktop-sized window",
                  program="probe desktop", pointer=centre),
        Situation("small window", "probe: the same orb on a small window moving with it",
                  program="probe small", pointer=centre),
    ]


# --- compositors -------------------------------------------------------------
def start_compositor(d, name, llvmpipe_threads=None):
    """Starts the compositing manager `name` on the desktop; returns its pid.
    llvmpipe_threads: how many rasterizer threads mutter's Mesa starts (None:
    Mesa's own choice, one per core)."""
    if name == "none":
        return None
    env = dict(d.env)
    if name == "mutter":
        pidfile = os.path.join(d.tmp, "mutter.pid")
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        if llvmpipe_threads is not None:
            env["LP_NUM_THREADS"] = str(llvmpipe_threads)
        p = subprocess.Popen(["dbus-run-session", "--", "sh", "-c",
                              'echo $$ >"$0"; exec mutter --x11 --replace', pidfile],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d.others.append(p)
        d.wait_for(lambda: os.path.exists(pidfile) and open(pidfile).read().strip(), 10,
                   "mutter to start")
        pid = int(open(pidfile).read())
        d.wait_for(lambda: b"window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=d.env,
            capture_output=True).stdout, 20, "mutter to manage the screen")
        time.sleep(1.0)
        return pid
    args = {"picom": ["picom", "--backend", "xrender", "--config", "/dev/null"],
            "xcompmgr": ["xcompmgr"]}[name]
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d.others.append(p)
    time.sleep(1.0)
    return p.pid


# --- counting X traffic --------------------------------------------------------
class XTap:
    """Debian's xtrace between the program and its X server, on a display number
    of its own (held by a lock file, so that no Xvfb takes it meanwhile)."""

    def __init__(self, d):
        for n in random.sample(range(400, 900), 500):
            lock = "/tmp/.X%d-lock" % n
            if os.path.exists(lock) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            try:
                fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                continue
            self.n, self.lock = n, lock
            break
        self.out = os.path.join(d.tmp, "xtrace.txt")
        self.err = os.path.join(d.tmp, "xtrace.err")
        with open(self.err, "wb") as err:
            self.proc = subprocess.Popen(["xtrace", "-n", "-k", "-d", d.display, "-D",
                                          ":%d" % self.n, "-o", self.out],
                                         stdout=subprocess.DEVNULL, stderr=err)
        os.write(fd, ("%10d\n" % self.proc.pid).encode())
        os.close(fd)
        self.display = ":%d" % self.n
        d.wait_for(lambda: os.path.exists("/tmp/.X11-unix/X%d" % self.n), 10, "xtrace")

    def lines(self):
        with open(self.out, "rb") as f:
            return f.read().decode("latin-1").splitlines()

    def close(self):
        self.proc.kill()
        self.proc.wait()
        for p in (self.lock, "/tmp/.X11-unix/X%d" % self.n):
            try:
                os.unlink(p)
            except FileNotFoundError:
                pass


REPLY = re.compile(r":>:[0-9a-f]+:\s*\d+: Reply to ([^:\s]+)")
REQUEST = re.compile(r":<:[0-9a-f]+:\s*\d+: (\S*)Request\(\d+(?:,(\d+))?\): (\S+)")


def count_traffic(lines, seconds):
    replies, requests, expose, shm_put = {}, 0, 0, 0
    for line in lines:
        m = REPLY.search(line)
        if m:
            replies[m.group(1)] = replies.get(m.group(1), 0) + 1
            continue
        m = REQUEST.search(line)
        if m:
            requests += 1
            if m.group(1) == "MIT-SHM-" and m.group(3) == "PutImage":
                shm_put += 1
        elif "Event Expose(" in line:
            expose += 1
    top = sorted(replies.items(), key=lambda kv: -kv[1])[:3]
    return {"trips": sum(replies.values()) / seconds, "requests": requests / seconds,
            "expose": expose / seconds, "shm_put": shm_put / seconds,
            "top": ", ".join("%s %.1f" % (k, v / seconds) for k, v in top)}


# --- one measurement -----------------------------------------------------------
def measure(sit, args, program, tap=False):
    w, h = args.size
    os.environ["ORV_BINARY"] = program  # what Desktop.start runs
    with Desktop(w, h) as d:
        comp = start_compositor(d, args.compositor, args.llvmpipe_threads)
        d.xdotool("mousemove", *sit.pointer)
        xtap = XTap(d) if tap and sit.program else None
        lo = Loopback().churn(keep=4, every=0.25) if sit.loopback else None
        try:
            env = {"DISPLAY": xtap.display} if xtap else {}
            app = None
            if sit.program == "program":
                app = d.start(env)
            elif sit.program:
                command = [args.reference] if sit.program == "reference" else \
                    [args.probe, sit.program.split()[1]]
                app = subprocess.Popen(command, env=dict(d.env, **env),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                d.others.append(app)
            if sit.driver:
                sit.driver(d, sit, SETTLE + args.seconds + 5)
            note = sit.setup(d, sit) if sit.setup else None
            if sit.setup and note is None:
                raise RuntimeError("%s: the situation was not reached" % sit.name)
            time.sleep(SETTLE)
            pids = {"program": app.pid if app else None, "x": d.servers[0].pid, "comp": comp}
            before = {k: (cpu_seconds(p), context_switches(p)) for k, p in pids.items() if p}
            trace_from = len(xtap.lines()) if xtap else 0
            t0 = time.monotonic()
            time.sleep(args.seconds)
            span = time.monotonic() - t0
            after = {k: (cpu_seconds(p), context_switches(p)) for k, p in pids.items() if p}
            trace = xtap.lines()[trace_from:] if xtap else []
            r = {"rss": rss_mb(app.pid) if app else 0.0}
            for k in ("program", "x", "comp"):
                if k in before:
                    r[k] = 100.0 * (after[k][0] - before[k][0]) / span
                    r[k + "_cs"] = (after[k][1][0] - before[k][1][0]) / span
                    r[k + "_wakes"] = (after[k][1][1] - before[k][1][1]) / span
            if app and app.poll() is not None:
                why = open(xtap.err, errors="replace").read()[-300:].strip() if xtap else ""
                raise RuntimeError("%s: the program ended %s" % (sit.name, why))
            if sit.log_has and sit.log_has not in d.log():
                raise RuntimeError("%s: no %r in the log" % (sit.name, sit.log_has))
            if xtap:
                r.update(count_traffic(trace, span))
            return r
        finally:
            if lo:
                lo.close()
            if xtap:
                xtap.close()


# --- Wayland compositors -----------------------------------------------------
class WaylandHand:
    """The still pointer's hand through the compositor's seat (sway's IPC,
    KWin's host XTEST), one move every 0.4 s on a thread of its own."""

    def __init__(self, d, at):
        self.d, self.at, self.stop = d, at, threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        i = 0
        while not self.stop.wait(0.4):
            i += 1
            self.d.session.move(self.d, self.at[0] + i % 2, self.at[1])

    def close(self):
        self.stop.set()
        self.thread.join()


def xwayland_pid(display):
    """The pid of the XWayland serving `display` (":N"), or None. Note: found
    by its command line, which names the display: wlroots starts it through a
    child that leaves, so it is not the compositor's child there."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    argv = f.read().split(b"\0")
            except (FileNotFoundError, ProcessLookupError):
                continue
            if os.path.basename(argv[0]) == b"Xwayland" and display.encode() in argv[1:2]:
                return int(entry)
    return None


DAMAGE = re.compile(r"-> wl_surface@(\d+)\.damage(?:_buffer)?\((-?\d+), (-?\d+), (\d+), (\d+)\)")
COMMIT = re.compile(r"-> wl_surface@(\d+)\.commit\(\)")


def commit_damage(text):
    """The damaged area (px, overlaps counted twice) of every commit that
    carried damage in a WAYLAND_DEBUG trace."""
    pending, areas = {}, []
    for line in text.splitlines():
        m = DAMAGE.search(line)
        if m:
            pending[m.group(1)] = pending.get(m.group(1), 0) + int(m.group(4)) * int(m.group(5))
            continue
        m = COMMIT.search(line)
        if m and m.group(1) in pending:
            areas.append(pending.pop(m.group(1)))
    return areas


def measure_wayland(name, sit, args, program, damage=False):
    """One measurement of `sit` on the Wayland compositor `name`; with
    `damage`, the program runs with WAYLAND_DEBUG=1 and its commits' damage
    over the span is returned instead of CPU figures."""
    w, h = args.size
    os.environ["ORV_BINARY"] = program
    os.environ["ORV_NATIVE_WINDOW"] = args.native_window
    session, desktop = WAYLAND_SESSIONS[name]
    with Desktop(w, h, session=session()) as d:
        comp = d.servers[-1].pid  # the compositor, started last by the session
        if not d.bus:
            d.start_dbus()
        d.env["XDG_CURRENT_DESKTOP"] = desktop
        NativeWindow(d)
        d.session.move(d, *sit.pointer)
        app, trace = None, None
        if sit.program == "client":
            app = d.spawn(["weston-smoke"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        elif sit.program == "program":
            if damage:
                trace = os.path.join(d.tmp, "wayland-debug.txt")
                app = subprocess.Popen([program], env=dict(d.env, WAYLAND_DEBUG="1"), cwd=d.tmp,
                                       stdout=subprocess.DEVNULL, stderr=open(trace, "w"))
                d.others.append(app)
                d.wait_for(lambda: "ORVALUNE WATCHER started" in d.log(), 10, "the start line")
            else:
                app = d.start()
        hand = WaylandHand(d, sit.pointer)
        try:
            time.sleep(SETTLE)
            xwayland = xwayland_pid(d.display)
            pids = {"program": app.pid if app else None, "comp": comp, "xwayland": xwayland}
            before = {k: cpu_seconds(p) for k, p in pids.items() if p}
            trace_from = os.path.getsize(trace) if trace else 0
            t0 = time.monotonic()
            time.sleep(args.seconds)
            span = time.monotonic() - t0
            if app and app.poll() is not None:
                raise RuntimeError("%s on %s: the program ended" % (sit.name, name))
            if trace:
                with open(trace, "rb") as f:
                    f.seek(trace_from)
                    return {"areas": commit_damage(f.read().decode("latin-1")), "span": span}
            r = {k: 100.0 * (cpu_seconds(p) - before[k]) / span for k, p in pids.items() if p}
            if sit.program == "program":
                r["rss"] = rss_mb(app.pid)
            return r
        finally:
            hand.close()


def wayland_rows(args, program, x11_still, attempt_failed):
    """The rows of --wayland, printed, and their checks."""
    checks = []
    names = [n for n in args.wayland.split(",") if n]
    sit = {s.name: s for s in situations(*args.size)}["still"]
    hand = Situation("still hand", "the same hand, no program", program=None,
                     pointer=sit.pointer)
    client = Situation("still client", "the same hand and an ordinary client drawing",
                       program="client", pointer=sit.pointer)
    kinds = (sit, hand, client)
    runs = {(n, s.name): [] for n in names for s in kinds}
    for _ in range(args.rounds):
        for n in names:
            for s in kinds:
                if s is client and n not in CLIENT_ROWS:
                    continue
                try:
                    runs[(n, s.name)].append(measure_wayland(n, s, args, program))
                except (RuntimeError, AssertionError, OSError) as e:
                    attempt_failed("%s %s: %s" % (n, s.name, e))
    print("on Wayland compositors, at the same size, over a native window filling the output"
          " (client: weston-smoke instead of the program, its CPU in \"program\"):")
    print("%-20s %8s %8s %8s %8s %8s %10s %8s %6s %12s %12s" % (
        "situation", "program", "x X11", "comp", "extra", "beyond", "XWayland", "XW extra",
        "RSS MB", "commits/s", "max damage"))
    for n in names:
        rows, bare, other = (runs[(n, s.name)] for s in kinds)
        damage = {}
        try:
            damage = measure_wayland(n, sit, args, program, damage=True)
        except (RuntimeError, AssertionError, OSError) as e:
            attempt_failed("%s still (damage): %s" % (n, e))
        areas = damage.get("areas") or []
        output = args.size[0] * args.size[1]

        def extra_of(rs, key):
            if not rs or not bare or med(rs, key) is None or med(bare, key) is None:
                return None
            return med(rs, key) - med(bare, key)

        client_extra = extra_of(other, "comp")
        for s, rs in zip(kinds, (rows, bare, other)):
            label = "%s %s" % (n, s.name)
            if s is client and n not in CLIENT_ROWS:
                continue
            if not rs:
                print("%-20s no measurement" % label)
                continue
            pr = med(rs, "program")
            extra = extra_of(rs, "comp") if s is not hand else None
            beyond = extra - client_extra if s is sit and extra is not None and \
                client_extra is not None else None
            xw_extra = extra_of(rs, "xwayland") if s is not hand else None
            mine = s is sit
            print("%-20s %8s %8s %8.2f %8s %8s %10s %8s %6s %12s %12s" % (
                label, "%.2f" % pr if pr is not None else "-",
                "%.2f" % (pr / x11_still) if mine and x11_still else "-", med(rs, "comp"),
                "%.2f" % extra if extra is not None else "-",
                "%.2f" % beyond if beyond is not None else "-",
                "%.2f" % med(rs, "xwayland") if med(rs, "xwayland") is not None else "-",
                "%.2f" % xw_extra if xw_extra is not None else "-",
                "%.0f" % med(rs, "rss") if mine else "-",
                "%.1f" % (len(areas) / damage["span"]) if mine and damage else "-",
                "%d px" % max(areas) if mine and areas else "-"))
            if not mine:
                continue
            if x11_still:
                checks.append((pr <= WAYLAND_RATIO_TARGET * x11_still,
                               "%s still: program %.2f %% of a core, %.2f times its X11 figure "
                               "%.2f %% (target <= %g times)" % (
                                   n, pr, pr / x11_still, x11_still, WAYLAND_RATIO_TARGET)))
            checks.append((med(rs, "rss") <= RSS_TARGET_MB, "%s still: RSS %.0f MB (target <= %d "
                           "MB)" % (n, med(rs, "rss"), RSS_TARGET_MB)))
            if beyond is not None:
                checks.append((beyond <= WAYLAND_EXTRA_TARGET,
                               "%s still: the compositor's extra %.2f %% of a core, %.2f %% beyond "
                               "an ordinary client's %.2f %% (target <= %g %% beyond)" % (
                                   n, extra, beyond, client_extra, WAYLAND_EXTRA_TARGET)))
            elif extra is not None and n not in CLIENT_ROWS:
                checks.append((extra <= WAYLAND_EXTRA_TARGET,
                               "%s still: the compositor's extra %.2f %% of a core (target <= "
                               "%g %%)" % (n, extra, WAYLAND_EXTRA_TARGET)))
            if areas:
                checks.append((max(areas) <= DAMAGE_SHARE_TARGET * output,
                               "%s still: the largest commit damaged %d px, %.2f %% of the "
                               "output (target: the orbs' boxes, <= %g %%); %.0f px on average"
                               % (n, max(areas), 100.0 * max(areas) / output,
                                  100 * DAMAGE_SHARE_TARGET, statistics.mean(areas))))
            elif damage:
                checks.append((False, "%s still: no damage traced (the program is no native "
                               "Wayland client there)" % n))
    return checks


# --- the report ----------------------------------------------------------------
def med(rows, key):
    vals = [r[key] for r in rows if key in r]
    return statistics.median(vals) if vals else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.environ.get("ORV_BUILD_DIR",
                                                      os.path.join(ROOT, "build")))
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--size", default="3840x2160")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--compositor", default="none",
                    choices=["none", "mutter", "picom", "xcompmgr"])
    ap.add_argument("--only", default="", help="comma-separated situations to run")
    ap.add_argument("--llvmpipe-threads", type=int, default=None,
                    help="mutter's software rasterizer threads (default: one per core)")
    ap.add_argument("--no-trace", action="store_true", help="skip the X round-trip pass")
    ap.add_argument("--window-kinds", action="store_true",
                    help="add the desktop-sized and the small moving window probes")
    ap.add_argument("--wayland", default="",
                    help="comma-separated Wayland compositors (sway, kwin) to add rows for")
    ap.add_argument("--baseline", action="append", default=[],
                    help="another build tree whose program takes turns with this one")
    args = ap.parse_args()
    args.size = tuple(int(v) for v in args.size.split("x"))
    programs = [("", os.path.join(args.build, "overlay", "orvalune-watcher"))]
    for tree in args.baseline:
        programs.append(("/" + os.path.basename(os.path.normpath(tree)),
                         os.path.join(tree, "overlay", "orvalune-watcher")))
    args.reference = os.path.join(args.build, "bench", "full_repaint_reference")
    args.probe = os.path.join(args.build, "bench", "window_kind_probe")
    args.native_window = os.path.join(args.build, "tests", "desktop", "orv-native-window")
    for b in [p for _, p in programs] + [args.reference, args.probe]:
        if not os.access(b, os.X_OK):
            sys.exit("missing %s: build first" % b)

    sits = [s for s in situations(*args.size)
            if args.window_kinds or not (s.program or "").startswith("probe")]
    if args.only:
        keep = set(args.only.split(",")) | {"desktop", "reference"}
        sits = [s for s in sits if s.name in keep]
    # Each driven situation's hand alone, measured right after it in every round.
    hands = {s.name: Situation(s.name + " hand", "the same hand, no program", program=None,
                               pointer=s.pointer, driver=s.driver)
             for s in sits if s.program == "program" and s.driver}
    sits = [h for s in sits for h in [s] + ([hands[s.name]] if s.name in hands else [])]
    load0, busy0 = os.getloadavg()[0], machine_busy()
    # Every situation with each program: (row name, situation, program, targets apply).
    plan = [(s.name + tag, s, prog, not tag) for s in sits
            for tag, prog in (programs if s.program == "program" else programs[:1])]
    runs = {row: [] for row, _, _, _ in plan}
    failed = []

    def attempt(row, s, prog, tap=False):
        """One measurement, or None when it failed (noted and reported)."""
        try:
            return measure(s, args, prog, tap)
        except (RuntimeError, AssertionError, OSError) as e:
            failed.append("%s%s: %s" % (row, " (X traffic)" if tap else "", e))
            print("failed: " + failed[-1], file=sys.stderr, flush=True)
            return None

    for rnd in range(args.rounds):
        for row, s, prog, _ in plan:
            r = attempt(row, s, prog)
            if r:
                runs[row].append(r)
        print("round %d of %d done" % (rnd + 1, args.rounds), file=sys.stderr, flush=True)
    traffic = {}
    if not args.no_trace:
        for row, s, prog, _ in plan:
            if s.program:
                traffic[row] = attempt(row, s, prog, tap=True) or {}
    busy1, load1 = machine_busy(), os.getloadavg()[0]
    cores = os.cpu_count()
    busy = (busy1[0] - busy0[0]) / max(1, busy1[1] - busy0[1]) * cores

    print("overlay cost at %dx%d, compositor %s: medians of %d rounds of %.0f s"
          % (args.size + (args.compositor, args.rounds, args.seconds)))
    print("machine: load average %.1f -> %.1f, on average %.1f of %d cores busy"
          % (load0, load1, busy, cores))
    if args.compositor == "mutter":
        print("mutter: Mesa's llvmpipe with %d rasterizer threads"
              % (args.llvmpipe_threads if args.llvmpipe_threads is not None else cores))
    print("(CPU in % of one core; cs/s: context switches a second, all threads; wakes/s: the"
          " program's voluntary ones, its wake-ups; trips/s: X replies to the program a second,"
          " waited for or not)")
    comp = args.compositor != "none"
    head = "%-20s %8s %8s %8s %11s %6s" % ("situation", "program", "X", "prog+X",
                                          "X less hand", "ratio")
    if comp:
        head += " %8s %8s" % ("comp", "extra")
    head += " %8s %8s %8s %6s %8s %8s %8s  %s" % ("prog cs/s", "wakes/s", "X cs/s", "RSS MB",
                                                  "trips/s", "Expose/s", "Put/frm",
                                                  "round trips by kind")
    print(head)
    ref = runs.get("reference")
    ref_total = med(ref, "program") + med(ref, "x") if ref else None
    idle_comp = (med(runs["desktop"], "comp") or 0.0) if comp else None
    checks = []
    for row, s, _, judged in plan:
        rows = runs[row]
        if not rows:
            print("%-20s no measurement" % row)
            continue
        pr, xs = med(rows, "program"), med(rows, "x")
        hand = runs.get(hands[s.name].name) if s.name in hands else None
        x_net = xs - med(hand, "x") if hand else xs
        total = (pr or 0.0) + x_net
        ratio = total / ref_total if ref_total and s.program == "program" else None
        line = "%-20s %8s %8.2f %8.2f %11s %6s" % (
            row, "%.2f" % pr if pr is not None else "-", xs, (pr or 0.0) + xs,
            "%.2f" % x_net if hand else "-", "%.3f" % ratio if ratio is not None else "-")
        extra = None
        if comp:
            c = med(rows, "comp")
            extra = c - (med(hand, "comp") if hand else idle_comp) if s.program else None
            line += " %8.2f %8s" % (c, "%.2f" % extra if extra is not None else "-")
        t = traffic.get(row, {})
        line += " %8s %8s %8.0f %6s %8s %8s %8s  %s" % (
            "%.0f" % med(rows, "program_cs") if s.program else "-",
            "%.0f" % med(rows, "program_wakes") if s.program else "-", med(rows, "x_cs"),
            "%.0f" % med(rows, "rss") if s.program else "-",
            "%.1f" % t["trips"] if t else "-", "%.1f" % t["expose"] if t else "-",
            "%.2f" % (t["shm_put"] / 60.0) if t else "-", t.get("top", ""))
        print(line)
        if s.program != "program" or not judged:
            continue
        if s.target is not None:
            checks.append((total <= s.target, "%s: program + X%s %.2f %% of a core (target <= %g %%)"
                           % (s.name, " less hand" if hand else "", total, s.target)))
        if ratio is not None:
            checks.append((ratio <= RATIO_TARGET, "%s: %.3f of the reference (target <= %g)"
                           % (s.name, ratio, RATIO_TARGET)))
        rss = med(rows, "rss")
        checks.append((rss <= RSS_TARGET_MB, "%s: RSS %.0f MB (target <= %d MB)"
                       % (s.name, rss, RSS_TARGET_MB)))
        if args.compositor == "mutter":
            checks.append((extra <= MUTTER_EXTRA_TARGET,
                           "%s: mutter's extra %.2f %% of a core (target <= %g %%)"
                           % (s.name, extra, MUTTER_EXTRA_TARGET)))
    for s in sits:
        print("  %-20s %s" % (s.name, s.what))
    if args.wayland:
        still = runs.get("still")
        checks += wayland_rows(args, programs[0][1], med(still, "program") if still else None,
                               failed.append)
    checks += [(False, "measurement failed: " + f) for f in failed]
    for ok, text in checks:
        print(("PASS " if ok else "FAIL ") + text)
    return 0 if all(ok for ok, _ in checks) else 1


sys.exit(main())
PY
