"""The committed THIRD-PARTY-NOTICES is what scripts/third_party_notices.py
makes from this build's link map now: catches a library added to (or dropped
from) the Windows program, a Qt or compiler runtime of another version, and a
hand edit, each of which would ship notices that do not match the program."""

import difflib
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
NOTICES = os.path.join(ROOT, "THIRD-PARTY-NOTICES")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        made = os.path.join(tmp, "notices")
        subprocess.run([os.path.join(ROOT, "scripts", "third_party_notices.py"),
                        os.environ["ORV_LINK_MAP"], made], check=True)
        with open(made, encoding="utf-8") as f:
            want = f.read()
    with open(NOTICES, encoding="utf-8") as f:
        have = f.read()
    if have != want:
        diff = difflib.unified_diff(have.splitlines(), want.splitlines(), "committed",
                                    "from the build", lineterm="", n=1)
        print("\n".join(list(diff)[:60]))
        print("THIRD-PARTY-NOTICES is not current: run scripts/third_party_notices.py "
              "%s and commit it" % os.environ["ORV_LINK_MAP"])
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
