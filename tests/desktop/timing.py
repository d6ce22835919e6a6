"""The program's own timing and geometry constants (CURSOR_OFFSET_X,
PATROL_IDLE_MS, MENU_GAP_MS, ...), which the tests wait and measure by rather
than keeping copies of them: product_timing.py, which CMake writes from the C++
headers into the build tree (product_timing.cmake). It is loaded from the
folder that ORV_PRODUCT_TIMING names (ctest sets it), or else from the default
build tree's tests/desktop, as desk.py finds the program there.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.abspath(os.environ.get("ORV_PRODUCT_TIMING") or os.path.join(
    HERE, "..", "..", "build", "tests", "desktop"))
if not os.path.isfile(os.path.join(FOLDER, "product_timing.py")):
    raise ImportError("no product_timing.py in %s: configure the build (cmake writes it), or set "
                      "ORV_PRODUCT_TIMING to the build folder that holds it" % FOLDER)
sys.path.insert(0, FOLDER)
from product_timing import *  # noqa: E402,F401,F403
