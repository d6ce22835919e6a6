"""The program draws no GL, so it loads no GL integration (and with it no GL
driver, tens of MB) unless the user asked for one through QT_XCB_GL_INTEGRATION:
on X11, and on a Wayland compositor where it is a native client (sway), where
Qt's wayland platform would set up EGL for any window that might hold GL."""

import sys
import time

import orb
from desk import Desktop
from wayland import Sway

GLX = "qxcb-glx-integration"
# (the desktop's session, what the user set, whether Qt's GLX integration may be loaded)
CASES = [
    (None, {}, False),
    (None, {"QT_XCB_GL_INTEGRATION": "xcb_glx"}, True),
    (Sway, {}, False),
]


def mapped(pid):
    with open("/proc/%d/maps" % pid) as f:
        return f.read()


def main():
    for session, env, loaded in CASES:
        with Desktop(640, 480, session=session() if session else None) as d:
            d.start(extra_env=env)
            # Its windows made and the first frames painted.
            d.wait_for(lambda: orb.find(d.screenshot()), 10, "the orb (%s)" % env)
            if loaded:
                d.wait_for(lambda: GLX in mapped(d.proc.pid), 5, "%s loaded (%s)" % (GLX, env))
            else:
                # Nothing is to load: a fixed look at the frames after the first.
                time.sleep(0.5)
                maps = mapped(d.proc.pid)
                assert GLX not in maps, (session, env)
                assert "swrast_dri" not in maps and "libLLVM" not in maps, (session, env)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
