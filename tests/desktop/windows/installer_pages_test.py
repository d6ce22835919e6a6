"""The Windows installer's and uninstaller's pages as a user clicks through
them under Wine, each read from the dialog itself (window_texts.cpp) and from
screenshots:

- setup.exe shows Welcome (with the orb's picture), the licence (the tree's
  LICENSE, to the letter), the install folder, the components, and Finish
  (with the orb's picture), in that order, each left with a click on its
  default button;
- the program its Finish starts takes no activation once setup's window has
  gone: the foreground is never one of the program's windows (under Wine the
  system hands the activation to the first window it finds from the top);
- uninstall.exe shows its confirmation and then its components, where "My
  data" stands in full (its text ends inside the list, which has no
  horizontal scroll bar) and has a description of its own under the pointer.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desk import WineDesktop  # noqa: E402
from window_texts import window_texts  # noqa: E402
from desk import near  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
# How the dialogs' titles start (one word: wine_exec.sh hands it on through cmd).
TITLE = "ORVALUNE"
RING = (56, 189, 248)  # the orb's ring, in its pictures as on the screen
DEFAULT_DESCRIPTION = "Position your mouse over a component to see its description."
SETUP_PAGES = [
    ("Welcome to ORVALUNE WATCHER Setup", "&Next >"),
    ("License Agreement", "I &Agree"),
    ("Choose Install Location", "&Next >"),
    ("Choose Components", "&Install"),
    ("Completing ORVALUNE WATCHER Setup", "&Finish"),
]


def controls(d):
    return window_texts(d, TITLE)


def page(d, heading):
    """The controls of the page whose heading is `heading`, once it shows."""
    found = [None]

    def shown():
        found[0] = controls(d)
        return any(c.text == heading for c in found[0])
    try:
        d.wait_for(shown, 60, "")
    except AssertionError:
        d.screenshot("installer_pages_not_" + heading.split()[0].lower())
        raise AssertionError("no page %r: the dialog shows %s" % (
            heading, [c.text for c in found[0] if c.text][:8]))
    return found[0]


def click(d, at):
    """A left click as a hand makes it: the button held 0.1 s."""
    d.xdotool("mousemove", at[0], at[1], "mousedown", "1")
    time.sleep(0.1)
    d.xdotool("mouseup", "1")


def next_page(d, ctrls, text, heading):
    """Clicks the button `text` and waits for the page `heading`."""
    click(d, button(ctrls, text).centre())
    try:
        d.wait_for(lambda: any(c.text == heading for c in controls(d)), 5, "")
    except AssertionError:
        d.screenshot("installer_pages_lost_click")
        raise AssertionError("a click on %r did not lead to %r" % (text, heading))


def button(ctrls, text):
    matches = [c for c in ctrls if c.cls == "Button" and c.text == text]
    assert matches, "no button %r on the page: %s" % (text, [c.text for c in ctrls])
    return matches[0]


def check_picture(d, ctrls, name):
    """The page's picture (the tall one at its left) shows the orb's ring."""
    pictures = [c for c in ctrls if c.cls == "Static" and not c.text and
                c.bottom - c.top > 250 and c.right - c.left > 150]
    assert pictures, "%s: no picture on the page" % name
    p = pictures[0]
    shot = d.screenshot("installer_pages_" + name)
    ring = shot.find(lambda px: near(px, RING, 40), (p.left, p.top, p.right, p.bottom), 2)
    assert len(ring) > 20, "%s: the picture shows no orb (%s)" % (
        name, shot.colours((p.left, p.top, p.right, p.bottom)))


def licence_text():
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        return f.read()


def squeezed(text):
    return [line.rstrip() for line in text.strip().splitlines()]


def check_setup(d):
    d.run_windows([os.environ["ORV_SETUP"]], program_data=False)
    for heading, next_button in SETUP_PAGES:
        ctrls = page(d, heading)
        if heading.startswith(("Welcome", "Completing")):
            check_picture(d, ctrls, heading.split()[0].lower())
        if heading == "License Agreement":
            texts = [c.text for c in ctrls if c.cls.startswith("RichEdit")]
            assert texts and squeezed(texts[0]) == squeezed(licence_text()), \
                "the licence page shows %r" % (texts[:1],)
        if heading != SETUP_PAGES[-1][0]:
            following = SETUP_PAGES[SETUP_PAGES.index((heading, next_button)) + 1][0]
            next_page(d, ctrls, next_button, following)
        else:
            click(d, button(ctrls, next_button).centre())
    d.wait_for(lambda: not controls(d), 30, "the installer to close")
    check_no_activation(d)


# The classes of the program's windows: Qt's, and its cores'.
PROGRAM_CLASSES = ("Qt5", "OrvaluneCore")
# How long the foreground is watched once setup has gone and the program runs:
# setup's process ends a moment after its window, and the system then looks
# for a window to activate.
WATCH_FOREGROUND_S = 4


def check_no_activation(d):
    log = d.drive_c("ProgramData", "OrvaluneWatcher", "OrvaluneWatcher_log.txt")
    d.wait_for(lambda: "ORVALUNE WATCHER started" in d.log_bytes(log).decode("utf-8", "replace"),
               30, "the program started by setup's last page")
    end = time.time() + WATCH_FOREGROUND_S
    while time.time() < end:
        front = window_texts(d, "--foreground")
        assert not any(c.cls.startswith(PROGRAM_CLASSES) for c in front), \
            "the program's window %s is the foreground window" % [c.cls for c in front]


def check_uninstaller_components(d):
    uninstaller = os.path.join(d.prefix, "drive_c", "Program Files", "OrvaluneWatcher",
                               "uninstall.exe")
    d.run_windows([uninstaller], program_data=False)
    next_page(d, page(d, "Uninstall ORVALUNE WATCHER"), "&Next >", "Choose Components")
    ctrls = page(d, "Choose Components")
    tree = [c for c in ctrls if c.cls == "SysTreeView32"]
    assert tree, "no list of components"
    tree = tree[0]
    assert not tree.hscroll, "the list of components scrolls sideways: a label is cut off"
    shot = d.screenshot("installer_pages_uninstall_components")
    # The list's rows of text (dark pixels on its white), top to bottom.
    box = (tree.left + 2, tree.top + 2, tree.right - 2, tree.bottom - 2)
    dark = shot.find(lambda px: max(px) < 110, box)
    rows = sorted({y for _, y in dark})
    bands = []
    for y in rows:
        if bands and y - bands[-1][1] <= 2:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    assert bands, "no component's label in the list"
    # "My data" is the last row: its text ends before the list's edge.
    top, bottom = bands[-1]
    row = [x for x, y in dark if top <= y <= bottom]
    assert max(row) < tree.right - 6, "the last component's label reaches the list's " \
        "edge (%d of %d): cut off" % (max(row), tree.right)
    # Its own description under the pointer.
    d.xdotool("mousemove", (min(row) + max(row)) // 2, (top + bottom) // 2)
    description = [None]

    box = button(ctrls, "Description")

    def described():
        texts = [c.text for c in controls(d) if c.cls == "Static" and box.left <= c.left and
                 c.right <= box.right and box.top <= c.top and c.bottom <= box.bottom]
        description[0] = texts
        return texts and texts[0] and texts[0] != DEFAULT_DESCRIPTION
    d.wait_for(described, 10, "a description of \"My data\" (shown: %s)" % description[0])
    assert "data" in description[0][0].lower(), description[0]
    click(d, button(ctrls, "Cancel").centre())


def main():
    with WineDesktop() as d:
        check_setup(d)
        check_uninstaller_components(d)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
