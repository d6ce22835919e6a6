"""End to end: the X server ends under the running program (killed, as when a
session's server dies). The program ends as Qt's xcb platform ends it, with
Qt's warning and exit code 1, and its log's last line says why: "X connection
lost"."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desk import Desktop, binary  # noqa: E402


def main():
    with Desktop() as d:
        # Started here rather than by d.start(), to read what it says on stderr.
        d.proc = subprocess.Popen([binary()], env=d.env, cwd=d.tmp,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        d.wait_for(lambda: "ORVALUNE WATCHER started" in d.log(), 10, "the start line")
        x = d.servers[0]
        x.kill()
        x.wait()
        _, err = d.proc.communicate(timeout=10)
        err = err.decode("utf-8", "replace")
        assert d.proc.returncode == 1, "exit code %r: %s" % (d.proc.returncode, err)
        assert "The X11 connection broke" in err, err
        assert d.log_lines()[-1].endswith("] X connection lost"), d.log()
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
