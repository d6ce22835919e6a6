"""The program draws no GL, so it loads no GL integration (and with it no GL
driver, tens of MB) unless the user asked for one through QT_XCB_GL_INTEGRATION."""

import sys
import time

from desk import Desktop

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
            time.sleep(0.5)  # past the first frames
            maps = mapped(d.proc.pid)
            assert ("qxcb-glx-integration" in maps) == loaded, (env, loaded)
            if not loaded:
                assert "swrast_dri" not in maps and "libLLVM" not in maps, env
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
