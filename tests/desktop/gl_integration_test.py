"""The program draws no GL, so it loads no GL integration (and with it no GL
driver, tens of MB) unless the user asked for one through QT_XCB_GL_INTEGRATION."""

import sys
import time

import orb
from desk import Desktop

GLX = "qxcb-glx-integration"
# (what the user set, whether Qt's GLX integration may be loaded)
CASES = [
    ({}, False),
    ({"QT_XCB_GL_INTEGRATION": "xcb_glx"}, True),
]


def mapped(pid):
    with open("/proc/%d/maps" % pid) as f:
        return f.read()


def main():
    for env, loaded in CASES:
        with Desktop(640, 480) as d:
            d.start(extra_env=env)
            # Its windows made and the first frames painted.
            d.wait_for(lambda: orb.find(d.screenshot()), 10, "the orb (%s)" % env)
            if loaded:
                d.wait_for(lambda: GLX in mapped(d.proc.pid), 5, "%s loaded (%s)" % (GLX, env))
            else:
                # Nothing is to load: a fixed look at the frames after the first.
                time.sleep(0.5)
                maps = mapped(d.proc.pid)
                assert GLX not in maps, env
                assert "swrast_dri" not in maps and "libLLVM" not in maps, env
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
