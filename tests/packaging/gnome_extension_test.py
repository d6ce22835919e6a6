"""The GNOME Shell extension as the shells will read it, from the build tree
(ORV_GNOME_EXTENSIONS): each form's metadata as the shell checks it (a uuid
other than its folder's name, or a version list that does not say which shells
take it, and the shell refuses it), the module form and the shared module
parsed by node as ES modules (GNOME 45 and later import them), the older form
as a plain script (GNOME 43 and 44 evaluate it; an `import` statement there is
a syntax error), and the uuids the program turns on those that are built.

Exits 77 (skipped) without node.
"""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
# The first GNOME Shell version whose extensions are ES modules.
MODULES_FROM = 45


def node_check(path, module):
    """node --check on `path`, as an ES module or as a script; the error, or None."""
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, os.path.basename(path)[:-3] + (".mjs" if module else ".cjs"))
        shutil.copy(path, copy)
        r = subprocess.run(["node", "--check", copy], capture_output=True, text=True)
        return r.stderr.strip() if r.returncode else None


def program_uuids():
    with open(os.path.join(SOURCE, "overlay", "platform", "wayland", "gnome_extension.cpp")) as f:
        body = f.read().split("gnome_extension_uuids()", 1)[1].split("}", 1)[0]
    return set(re.findall(r'"([^"]+@[^"]+)"', body))


def main():
    if not shutil.which("node"):
        print("no node here")
        return 77
    built = os.environ["ORV_GNOME_EXTENSIONS"]
    folders = sorted(glob.glob(os.path.join(built, "*@*")))
    assert folders, "no extension built in " + built
    failures = []
    forms = set()
    for folder in folders:
        uuid = os.path.basename(folder)
        with open(os.path.join(folder, "metadata.json")) as f:
            meta = json.load(f)
        for key in ("uuid", "name", "description", "shell-version"):
            if not meta.get(key):
                failures.append("%s: no %s in metadata.json" % (uuid, key))
        if meta.get("uuid") != uuid:
            failures.append("%s: metadata.json names uuid %r" % (uuid, meta.get("uuid")))
        versions = [int(v.split(".")[0]) for v in meta.get("shell-version", [])]
        module = all(v >= MODULES_FROM for v in versions)
        if not module and any(v >= MODULES_FROM for v in versions):
            failures.append("%s: one form for shells on both sides of %d: %r"
                            % (uuid, MODULES_FROM, versions))
        forms.add(module)
        error = node_check(os.path.join(folder, "extension.js"), module)
        if error:
            failures.append("%s: extension.js as %s: %s"
                            % (uuid, "a module" if module else "a script", error))
        error = node_check(os.path.join(folder, "watcher_bridge.js"), True)
        if error:
            failures.append("%s: watcher_bridge.js: %s" % (uuid, error))
        print("checked", uuid, "module" if module else "script", versions)
    if forms != {True, False}:
        failures.append("not one form for GNOME 43-44 and one for 45 and later: %r" % forms)
    turned_on = program_uuids()
    if turned_on != {os.path.basename(f) for f in folders}:
        failures.append("the program turns on %r; built: %r"
                        % (sorted(turned_on), [os.path.basename(f) for f in folders]))
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
