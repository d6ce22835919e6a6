"""The tray icon in real system trays under openbox, clicked with the real
pointer: an XEmbed tray (trayer) at several edges of the screen, and a
StatusNotifier host (xfce4-panel's tray, over a D-Bus session of the test's
own). The orb shows there in the guard colour; a click on it opens the ON/OFF
popup beside it and wholly on the screen, with the keyboard focus left where it
was; switched off, the icon fades and a click on it opens the popup again,
whose click switches the companion back on.

The other button opens the icon's menu (instant presses and held ones): its
entries switch the companion off and on, force the patrol on and off (with
the chord's log lines), list the run's findings (greyed while there are none;
a window naming one once real loopback connections made one), and end the
program (exit code 0, "EXIT from tray menu"). The first start, with no log
yet, says what the orb is in the tray's message; the second says nothing."""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import key_window  # noqa: E402
import orb  # noqa: E402
from desk import Desktop  # noqa: E402
from loopback import Loopback  # noqa: E402
from pointer import HeldPointer, jiggle  # noqa: E402
from popup import POPUP_H, POPUP_W, popup_text_extent, wait_out_menu_gap  # noqa: E402
from timing import CURSOR_OFFSET_X, CURSOR_OFFSET_Y  # noqa: E402

POPUP = (POPUP_W, POPUP_H)
GAP = 8  # between the icon and the popup
def program_windows(d):
    """(x, y, w, h) of every window of the program on the screen."""
    return [r for _, r in d.program_windows()]


def shown_program_windows(d):
    """The same, leaving out those the program keeps unmapped (a closed menu)."""
    return [r for wid, r in d.program_windows() if "IsViewable" in subprocess.run(
        ["xwininfo", "-id", wid], env=d.env, capture_output=True, text=True).stdout]


def tray_icon(d):
    """The icon's window: the program's one window inside trayer's panel, not the
    desktop-sized overlay and not a popup."""
    for r in program_windows(d):
        if r[2] < 64 and r[3] < 64 and (r[2], r[3]) != POPUP:
            return r
    return None


class Trayer:
    """An XEmbed tray: the icon is a window of the program inside the panel, so
    its place is exact. The menu and the tray's message are the program's own
    windows (Qt draws them)."""
    near = GAP + 1

    def __init__(self, edge, align, late=False):
        """late: the tray starts after the program, as a panel that comes up late
        at login (Qt puts the icon in once the tray is there)."""
        self.edge, self.align, self.late = edge, align, late
        self.name = "tray_%s_%s" % (edge, align)

    def start(self, d):
        d.spawn(["trayer", "--edge", self.edge, "--align", self.align, "--widthtype", "request",
                 "--height", "26"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def locate(self, d):
        return tray_icon(d)

    def menu(self, d):
        """The open menu's rectangle: the program's one window of a menu's size."""
        for r in shown_program_windows(d):
            if 100 <= r[2] < 400 and 100 <= r[3] < 400:
                return r
        return None

    def watch_messages(self, d):
        pass

    def messages(self, d):
        """The tray's messages shown: Qt's balloon, a wide window of the program."""
        return [r for r in shown_program_windows(d) if r[2] >= 300 and r[3] < 300]

    def stop(self):
        pass


PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%d"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


class XfcePanel:
    """A StatusNotifier host: xfce4-panel along the bottom with only its tray.
    The host draws the icon itself and tells the program nothing of its place,
    so the popup goes beside the pointer that clicked; on a right click it
    shows the menu the program exports (drawn by the host, in a window of
    its own), and the tray's message goes to the desktop's notification
    service over the session bus."""
    SIZE = 28
    near = GAP + 12  # the pointer's surroundings against the 16 px the host draws
    name = "tray_statusnotifier"
    late = False  # Qt 5 looks for a StatusNotifier host once a run, at the first icon
    bus = None
    monitor = None

    def start(self, d):
        conf = os.path.join(d.tmp, "config", "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(conf)
        with open(os.path.join(conf, "xfce4-panel.xml"), "w") as f:
            f.write(PANEL_XML % self.SIZE)
        d.env["XDG_CONFIG_HOME"] = os.path.join(d.tmp, "config")
        out = subprocess.run(["dbus-launch", "--sh-syntax"], env=d.env, check=True,
                             capture_output=True, text=True).stdout
        d.env.update(re.findall(r"(\w+)='?([^';\n]*)'?;", out))
        self.bus = int(d.env["DBUS_SESSION_BUS_PID"])
        d.spawn(["xfce4-panel"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d.wait_for(lambda: "org.kde.StatusNotifierWatcher" in self.names(d), 10, "the host")

    @staticmethod
    def names(d):
        out = subprocess.run(["dbus-send", "--session", "--print-reply",
                              "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.ListNames"],
                             env=d.env, capture_output=True, text=True).stdout
        return re.findall(r'string "([^":]+)"', out)

    def locate(self, d):
        # Shown as a StatusNotifier item, not in the host's XEmbed tray.
        if not any(n.startswith("org.kde.StatusNotifierItem-") for n in self.names(d)):
            return None
        top = 800 - self.SIZE
        pts = d.screenshot().find(lambda p: p[2] - p[0] > 60, (0, top, 1280, 800))
        if not pts:
            return None
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)

    def menu(self, d):
        """The host's menu: a window of a menu's size of the tray plugin's
        process (xfce4-panel's plugin wrapper)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "wrapper-2.0"],
                             env=d.env, capture_output=True, text=True).stdout.split()
        for wid in out:
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=d.env,
                                 capture_output=True, text=True).stdout
            g = dict(re.findall(r"(\w+)=(-?\d+)", geo))
            r = tuple(int(g.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            if 100 <= r[2] < 400 and 100 <= r[3] < 400:
                return r
        return None

    def watch_messages(self, d):
        """Watches the session bus for the notifications the program sends."""
        self.log = os.path.join(d.tmp, "notify.log")
        self.monitor = subprocess.Popen(
            ["dbus-monitor", "--session",
             "interface='org.freedesktop.Notifications',member='Notify'"],
            env=d.env, stdout=open(self.log, "w"), stderr=subprocess.DEVNULL)
        time.sleep(0.5)  # the monitor is listening

    def messages(self, d):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return re.findall(r'string "ORVALUNE WATCHER is running"', f.read())

    def stop(self):
        if self.monitor:
            self.monitor.terminate()
        if self.bus:
            os.kill(self.bus, signal.SIGTERM)


# trayer's edges and alignments: the corner of a Windows taskbar, where the
# pointer + (8, 8) of the orb's popup would be off the screen; the top bar of
# many Linux desktops; a panel down the right side.
HOSTS = [Trayer("bottom", "right"), Trayer("top", "left", late=True), Trayer("right", "center"),
         XfcePanel()]


def popup(d):
    found = [r for r in program_windows(d) if (r[2], r[3]) == POPUP]
    assert len(found) <= 1, found
    return found[0] if found else None


def gap(a, b):
    """Distance between two rectangles that do not overlap (0 when they touch)."""
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    dx = max(bx - (ax + aw), ax - (bx + bw), 0)
    dy = max(by - (ay + ah), ay - (by + bh), 0)
    return max(dx, dy)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def blue(shot, rect):
    """How many of the icon's pixels are the guard's blue, full or faded onto the panel."""
    x, y, w, h = rect
    return len(shot.find(lambda p: p[2] - p[0] > 60, (x, y, x + w, y + h)))


def orbs(shot):
    return [c for c in orb.dots(shot) if orb.has_ring(shot, c)]


def orbs_outside(shot, rect):
    """The companion's orbs on the screen, leaving the tray's icon out."""
    x, y, w, h = rect
    return [c for c in orbs(shot)
            if not (x - 4 <= c[0] <= x + w + 4 and y - 4 <= c[1] <= y + h + 4)]


def focus(d):
    return d.xdotool("getwindowfocus").strip()


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


def open_from_icon(d, icon, button, name):
    """Clicks the icon with `button`; returns the popup's rectangle once it shows
    its text."""
    d.xdotool("mousemove", *centre(icon), "click", button)
    at = d.wait_for(lambda: popup(d), 5, "the popup (%s)" % name)
    shot = [None]

    def text():
        shot[0] = d.screenshot(name)
        return popup_text_extent(shot[0], at)
    try:
        width = d.wait_for(text, 5, "")
    except AssertionError:
        x, y, w, h = at
        raise AssertionError("%s: no text in the popup at %s, whose window %s; there the "
                             "screen shows %s" % (
                                 name, at, "is still there" if popup(d) else "is gone",
                                 shot[0].colours((x, y, x + w, y + h), 1)))
    return at, width


def check_beside(at, icon, screen, near, name):
    x, y, w, h = at
    assert x >= 0 and y >= 0 and x + w <= screen[0] and y + h <= screen[1], \
        "%s: popup %s not wholly on the screen" % (name, at)
    assert not overlap(at, icon), "%s: popup %s over the icon %s" % (name, at, icon)
    assert gap(at, icon) <= near, "%s: popup %s not beside the icon %s" % (name, at, icon)


def out_of_the_way(d, icon, name):
    """Holds the pointer in use on the icon (its popup open) until the companion
    rests, two screenshots agreeing, with its core off the icon.
    Note: switched off, the core's input window stays where the orb was (the
    way back) and takes the presses there. Under load the orb glides slowly,
    and switched off while it passes over the icon it would keep the icon's
    presses: a right press then opens the popup at the pointer, off the screen
    in a corner. That fault of the program is not what this test is about."""
    x, y, w, h = icon
    reach = (x - 20, y - 20, x + w + 20, y + h + 20)
    seen = [None, None]

    def rests():
        seen[:] = [orbs(d.screenshot()), seen[0]]
        now, before = seen
        return before is not None and len(now) == len(before) and all(
            orb.dist(a, b) <= 1.5 for a, b in zip(now, before)) and not any(
            reach[0] <= c[0] <= reach[2] and reach[1] <= c[1] <= reach[3] for c in now)
    with HeldPointer(d) as held:
        held.hold(*centre(icon))
        try:
            d.wait_for(rests, 10, "")
        except AssertionError:
            raise AssertionError("%s: the companion never rests off the icon %s (seen at %s)" % (
                name, icon, seen[0]))


def run(host):
    with Desktop() as d:
        try:
            check(d, host)
        finally:
            host.stop()


def check(d, host):
    name = host.name
    screen = (1280, 800)
    d.spawn(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d.wait_for_window_manager("openbox")
    if not host.late:
        host.start(d)
        host.watch_messages(d)
    keys = key_window.opened(d)
    d.xdotool("mousemove", 640, 400)
    d.start()
    if host.late:
        time.sleep(1)  # no icon may show: a fixed look
        assert host.locate(d) is None, "%s: an icon without a tray" % name
        host.start(d)
    jiggle(d, 640, 400, 0.6)
    icon = d.wait_for(lambda: host.locate(d), 10, "the tray icon (%s)" % name)
    if not host.late:  # (a first start without a tray says it in a bubble)
        first_message(d, host, name)
    # Another window has the focus before every click.
    d.xdotool("windowfocus", "--sync", keys.wid)
    shot = [None]

    def shows():
        shot[0] = d.screenshot(name + "_on")
        return blue(shot[0], icon) > icon[2] * icon[3] // 8 and orb.dots(shot[0])
    with HeldPointer(d) as held:
        held.hold(640, 400)
        try:
            d.wait_for(shows, 10, "")
        except AssertionError:
            raise AssertionError("%s: %d px of the guard's blue in the icon %s, orbs seen: %s" % (
                name, blue(shot[0], icon), icon, orb.dots(shot[0])))
    on_blue = blue(shot[0], icon)

    # A left click: the popup beside the icon; the focus stays.
    at, on_width = open_from_icon(d, icon, 1, name + "_popup_on")
    check_beside(at, icon, screen, host.near, name)
    assert focus(d) == keys.wid, "%s: the icon's click took the focus" % name

    # Its button switches the companion off: nothing of it shows but the
    # icon, which fades; the focus stays.
    out_of_the_way(d, icon, name)
    d.xdotool("mousemove", *centre(at), "click", 1)
    d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)
    assert focus(d) == keys.wid, "%s: closing the popup took the focus" % name

    def off():
        shot[0] = d.screenshot(name + "_off")
        return not orbs_outside(shot[0], icon) and blue(shot[0], icon) < on_blue * 0.8
    try:
        d.wait_for(off, 3, "")
    except AssertionError:
        raise AssertionError("%s: switched off, the companion shows at %s and the icon has %d "
                             "px of blue (%d on)" % (name, orbs_outside(shot[0], icon),
                                                     blue(shot[0], icon), on_blue))

    # The way back: a click on the icon opens the popup, now "OFF" ("OFF" is
    # a letter wider than "ON"), at the same place.
    wait_out_menu_gap()
    again, off_width = open_from_icon(d, icon, 1, name + "_popup_off")
    assert again == at, "%s: popup at %s, before at %s" % (name, again, at)
    assert off_width > on_width + 4, (name, on_width, off_width)
    assert focus(d) == keys.wid, "%s: the second click took the focus" % name
    d.xdotool("mousemove", *centre(again), "click", 1)
    d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)
    assert focus(d) == keys.wid, "%s: switching on took the focus" % name
    d.wait_for(lambda: blue(d.screenshot(), icon) > on_blue * 0.9, 3,
               "the icon back to full colour (%s)" % name)
    # Held in use: a pointer left still sends the companion on patrol.
    with HeldPointer(d) as held:
        held.hold(640, 400)
        home = (640 + CURSOR_OFFSET_X, 400 + CURSOR_OFFSET_Y)

        def back():
            shot[0] = orb.find(d.screenshot(name + "_back"))
            return shot[0] and orb.dist(shot[0], home) <= 3
        try:
            d.wait_for(back, 10, "")
        except AssertionError:
            raise AssertionError("%s: switched on, no companion at %s, last seen at %s"
                                 % (name, home, shot[0]))

    # A click beside the open popup closes it, switching nothing; the focus stays.
    wait_out_menu_gap()
    open_from_icon(d, icon, 1, name + "_popup_dismissed")
    d.xdotool("mousemove", 640, 400, "click", 1)
    d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)
    assert focus(d) == keys.wid, "%s: dismissing the popup took the focus" % name
    jiggle(d, 640, 400, 0.6)
    assert orb.find(d.screenshot()), "%s: dismissing the popup switched off" % name

    # A click on the icon while its popup is open closes it, and that is all.
    wait_out_menu_gap()
    open_from_icon(d, icon, 1, name + "_popup_clicked_again")
    d.xdotool("mousemove", *centre(icon), "click", 1)
    d.wait_for(lambda: popup(d) is None, 5, "the popup closing (%s)" % name)
    time.sleep(0.6)  # it must not open again: a fixed look
    assert popup(d) is None, "%s: the click that closed the popup opened it again" % name
    assert d.proc.poll() is None, "%s: the program ended" % name
    # The focus is real: a key goes to the other window.
    d.xdotool("key", "a")
    d.wait_for(lambda: "a" in keys.key_presses(), 3, "the key a at the other window (%s)" % name)

    check_menu(d, host, icon, on_blue, name)
    if not host.late:
        # The second start, the log there now: no message.
        shown = len(host.messages(d))
        d.start()
        d.wait_for(lambda: host.locate(d), 10, "the tray icon again (%s)" % name)
        time.sleep(5)  # longer than the first start took to say it: a fixed look
        assert len(host.messages(d)) == shown, "%s: a second start said it again" % name


def first_message(d, host, name):
    """The first start's message, once; Qt's balloon is clicked away."""
    shown = d.wait_for(lambda: host.messages(d), 10, "the first start's message (%s)" % name)
    assert len(shown) == 1, (name, shown)
    if isinstance(shown[0], tuple):
        x, y, w, h = shown[0]
        d.screenshot(name + "_first_message")
        d.xdotool("mousemove", x + w // 2, y + h // 2, "click", 1)
        d.wait_for(lambda: not host.messages(d), 5, "the message closing (%s)" % name)


# The menu's entries, top to bottom.
ENTRIES = ["switch", "patrol", "findings", "folder", "about", "quit"]


def menu_rows(shot, rect):
    """The menu's entries as (y of the text's middle, usable): bands of text
    pixels (darker than the menu's light face) taller than a separator; a usable
    entry's text is near black, a greyed one's light grey."""
    x0, y0, w, h = rect
    rows, band = [], []
    for y in range(y0 + 2, y0 + h - 2):
        darkest = min(max(shot.pixel(x, y)) for x in range(x0 + 4, x0 + w - 4))
        if darkest < 215:
            band.append((y, darkest))
            continue
        if len(band) >= 6:
            rows.append(((band[0][0] + band[-1][0]) // 2, min(v for _, v in band) < 110))
        band = []
    return rows


def open_menu(d, host, icon, name, hold=None):
    """Right-clicks the icon (held `hold` seconds); returns the menu's rectangle
    and its entries by name once all of them show."""
    x, y = centre(icon)
    if hold:
        d.xdotool("mousemove", x, y, "mousedown", 3, "sleep", hold, "mouseup", 3)
    else:
        d.xdotool("mousemove", x, y, "click", 3)
    at = d.wait_for(lambda: host.menu(d), 5, "the menu (%s)" % name)
    # The hand goes on from the icon, beside the menu: a pointer left resting
    # on the icon brings up the host's tooltip, over the menu.
    d.xdotool("mousemove", at[0] - 40 if at[0] > 60 else at[0] + at[2] + 40,
              at[1] + at[3] // 2)
    seen = [None]

    def rows():
        seen[0] = menu_rows(d.screenshot(name), at)
        return seen[0] if len(seen[0]) == len(ENTRIES) else None
    try:
        # Note: the companion passes over the desktop on patrol, and its layer
        # is above every window, the menu of another program (a StatusNotifier
        # host's) included: a glimpse of the menu may miss an entry it covers.
        return at, dict(zip(ENTRIES, d.wait_for(rows, 10, "")))
    except AssertionError:
        raise AssertionError("%s: the menu at %s shows %s" % (name, at, seen[0]))


def choose(d, host, icon, entry, name, hold=None):
    """Opens the menu and clicks `entry`, which must be usable."""
    at, rows = open_menu(d, host, icon, name, hold)
    y, usable = rows[entry]
    assert usable, "%s: %s is greyed" % (name, entry)
    d.xdotool("mousemove", at[0] + at[2] // 2, y, "click", 1)
    d.wait_for(lambda: host.menu(d) is None, 5, "the menu closing (%s)" % name)


def check_menu(d, host, icon, on_blue, name):
    # Nothing found yet: the findings entry is greyed. Left alone, a click
    # beside it closes the menu.
    at, rows = open_menu(d, host, icon, name + "_menu")
    assert not rows["findings"][1], "%s: findings usable with none" % name
    assert all(u for e, (_, u) in rows.items() if e != "findings"), (name, rows)
    d.xdotool("mousemove", 640, 300, "click", 1)
    d.wait_for(lambda: host.menu(d) is None, 5, "the menu closing (%s)" % name)
    assert popup(d) is None, "%s: the right click also opened the popup" % name

    # Off and on again, the presses held as a hand holds them.
    for hold in ("0.05", "0.3"):
        wait_out_menu_gap()
        choose(d, host, icon, "switch", name + "_menu_off", hold)
        d.wait_for(lambda: blue(d.screenshot(), icon) < on_blue * 0.8, 5,
                   "the icon fading (%s)" % name)
        choose(d, host, icon, "switch", name + "_menu_on", hold)
        d.wait_for(lambda: blue(d.screenshot(), icon) > on_blue * 0.9, 5,
                   "the icon back to full colour (%s)" % name)

    lines = len(d.log_lines())
    choose(d, host, icon, "patrol", name + "_menu_patrol_on")
    choose(d, host, icon, "patrol", name + "_menu_patrol_off", "0.15")
    d.wait_for(lambda: [l.split("] ", 1)[1] for l in d.log_lines()[lines:]] ==
               ["PATROL FORCED ON", "PATROL FORCED OFF"], 3,
               "the patrol's two lines (%s): %s" % (name, d.log_lines()[lines:]))

    # Real connections to a public-looking address: a finding, then listed.
    with Loopback() as conns:
        conns.open(7)
        d.wait_for(lambda: any("ALERT(" in l for l in d.log_lines()), 10,
                   "an ALERT line (%s)" % name)
    choose(d, host, icon, "findings", name + "_menu_findings")
    found = d.wait_for(lambda: d.xdotool("search", "--name", "^Recent findings").split(), 5,
                       "the findings window (%s)" % name)
    title = d.xdotool("getwindowname", found[0]).strip()
    assert re.fullmatch(r"Recent findings \(([1-9]|10)\)", title), (name, title)
    subprocess.run(["wmctrl", "-c", "Recent findings"], env=d.env, check=True)
    d.wait_for(lambda: not subprocess.run(["xdotool", "search", "--name", "^Recent findings"],
                                          env=d.env, capture_output=True).stdout,
               5, "the findings window closing (%s)" % name)
    assert d.proc.poll() is None, "%s: closing the window ended the program" % name

    # The way out: exit code 0 and the line.
    choose(d, host, icon, "quit", name + "_menu_quit")
    assert d.proc.wait(5) == 0, "%s: exit code %s" % (name, d.proc.returncode)
    assert d.log_lines()[-1].endswith("] EXIT from tray menu"), (name, d.log_lines()[-3:])


def main():
    for host in HOSTS:
        run(host)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
