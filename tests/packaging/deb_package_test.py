"""The Debian package end to end: build it, check it with lintian and the
desktop and AppStream validators, install it, check that a session starts it at
login unless the user turned that off, read its licence (a machine-readable
copyright file with LICENSE's text) and its README (the users' part of the
tree's), start the installed program from its menu
entry's and its login entry's command on an Xvfb of its own, find its log and
database in the user's state folder (never in the current folder or an inherited
ProgramData), end it with Esc, then remove and purge the package.

It installs into this machine's /usr and /etc, so it needs root, and it holds a
machine-wide lock so that two copies of it never install at once. Run it in a
network namespace of its own (tests/support/isolated.sh): the real program
watches the connection table, and this test's loopback connections must be the
only ones it sees.
"""

import configparser
import fcntl
import gzip
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "desktop"))
from desk import Desktop  # noqa: E402
from loopback import Loopback  # noqa: E402

PACKAGE = "orvalune-watcher"
MENU_ENTRY = "/usr/share/applications/orvalune-watcher.desktop"
LOGIN_ENTRY = "/etc/xdg/autostart/orvalune-watcher.desktop"
METAINFO = "/usr/share/metainfo/org.orvalune.watcher.metainfo.xml"
DOC = "/usr/share/doc/orvalune-watcher"
GNOME_EXTENSIONS = "/usr/share/gnome-shell/extensions"
SKIP = 77

# How the entry is started, and where its data must land, relative to HOME.
# XDG_STATE_HOME: None leaves it unset; a relative value must be ignored.
# A session normally has no ProgramData; one inherited must not win either.
STARTS = [
    ("menu entry, XDG_STATE_HOME unset", MENU_ENTRY, None, False, ".local/state"),
    ("login entry, XDG_STATE_HOME set", LOGIN_ENTRY, "{home}/state-here", False, "state-here"),
    ("menu entry, XDG_STATE_HOME relative, ProgramData inherited", MENU_ENTRY,
     "relative/state", True, ".local/state"),
]


def run(args, **kw):
    r = subprocess.run(args, capture_output=True, text=True, **kw)
    assert r.returncode == 0, "%s: exit %d\n%s%s" % (" ".join(args), r.returncode, r.stdout,
                                                     r.stderr)
    return r.stdout


def apt_get(*args):
    # Another apt client may hold the lock for a while; wait for it.
    run(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"] + list(args),
        env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def installed():
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE],
                       capture_output=True, text=True)
    return r.returncode == 0 and r.stdout.strip()


def build_package():
    out = run([os.path.join(ROOT, "scripts", "package_deb.sh")])
    return out.strip().splitlines()[-1]


def check_static(deb):
    # Exit code 2: lintian found errors, which the tags name; 1: lintian failed.
    r = subprocess.run(["lintian", "--tag-display-limit", "0", deb], capture_output=True,
                       text=True)
    assert r.returncode in (0, 2), "lintian failed: " + r.stderr
    tags = r.stdout.splitlines()
    errors = [t for t in tags if t.startswith("E:")]
    assert not errors, "lintian errors:\n" + "\n".join(errors)
    print("lintian: %d tags, no error%s" % (len(tags), "".join("\n  " + t for t in tags)))


def dep5(path):
    """The paragraphs of a machine-readable copyright file, each {field: value}
    with continuation lines joined and " ." read as a blank line."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    paragraphs = []
    for block in text.strip("\n").split("\n\n"):
        fields, name = {}, None
        for line in block.splitlines():
            if line.startswith(" "):
                fields[name] += "\n" + ("" if line == " ." else line[1:])
            else:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def check_docs():
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        licence = f.read()
    header, files, text = dep5(os.path.join(DOC, "copyright"))
    assert header["Format"].startswith("https://www.debian.org/doc/packaging-manuals/"
                                       "copyright-format/1.0"), header
    assert files["Files"] == "*" and files["License"] == "Expat", files
    assert "Copyright (c) " + files["Copyright"] + "\n" in licence, files["Copyright"]
    # The licence paragraph: its name, then LICENSE's text below its title and holders.
    assert text["License"].startswith("Expat\n"), text
    assert licence.endswith("\n\n" + text["License"][len("Expat\n"):] + "\n"), text
    with gzip.open(os.path.join(DOC, "README.md.gz"), "rt", encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        users = f.read().split("\n# For developers\n")[0]
    assert readme.startswith("# ORVALUNE WATCHER\n"), readme[:200]
    assert "scripts/test.sh" not in readme, "the README names the developers' commands"
    # All of the users' part after the opening sentence and the commands.
    assert users.endswith(readme[readme.index("\n## Installing\n"):]), "README.md.gz is cut"
    with open(METAINFO, encoding="utf-8") as f:
        assert "<project_license>MIT</project_license>" in f.read()


def check_installed_files():
    for entry in (MENU_ENTRY, LOGIN_ENTRY):
        # Clean means no hint and no warning either: those go to the output.
        out = run(["desktop-file-validate", entry])
        assert not out.strip(), out
    run(["appstreamcli", "validate", "--no-net", METAINFO])
    run(["appstream-util", "validate-relax", "--nonet", METAINFO])
    conffiles = run(["dpkg-query", "-W", "-f=${Conffiles}", PACKAGE])
    assert LOGIN_ENTRY in conffiles, "the login entry is no conffile: %r" % conffiles
    for n in (16, 22, 24, 32, 48, 64, 128, 256):
        assert os.path.isfile("/usr/share/icons/hicolor/%dx%d/apps/orvalune-watcher.png" % (n, n))
    assert os.path.isfile("/usr/share/icons/hicolor/scalable/apps/orvalune-watcher.svg")
    # The shell extension, each form where GNOME Shell looks, with the module both load.
    for uuid in ("orvalune-watcher@orvalune", "orvalune-watcher-legacy@orvalune"):
        for name in ("metadata.json", "extension.js", "watcher_bridge.js"):
            assert os.path.isfile(os.path.join(GNOME_EXTENSIONS, uuid, name)), (uuid, name)


def entry_command(path):
    """The entry's Exec line split into arguments, after its TryExec is checked."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    section = entry["Desktop Entry"]
    try_exec = section.get("TryExec")
    assert not try_exec or os.access(try_exec, os.X_OK), path + ": TryExec " + try_exec
    # No field codes (%f, %u, ...) are expected: the program takes no files.
    args = shlex.split(section["Exec"])
    assert not any(a.startswith("%") for a in args), section["Exec"]
    return args


def check_login_choice():
    """dex, an implementation of the session's autostart, runs the login entry for a
    new user, and no more once the user turned it off the way the README says."""
    home = tempfile.mkdtemp(prefix="orv-home-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env["HOME"] = home
    command = " ".join(entry_command(LOGIN_ENTRY))

    def starts_at_login():
        out = run(["dex", "--autostart", "--dry-run", "--environment", "GNOME"], env=env)
        return "Executing command: " + command in out.splitlines()

    try:
        assert starts_at_login(), "the login entry is not run at login"
        own = os.path.join(home, ".config", "autostart")
        os.makedirs(own)
        with open(LOGIN_ENTRY, encoding="utf-8") as f, \
                open(os.path.join(own, os.path.basename(LOGIN_ENTRY)), "w",
                     encoding="utf-8") as copy:
            copy.write(f.read() + "Hidden=true\n")
        assert not starts_at_login(), "a user's Hidden=true copy does not stop it"
    finally:
        shutil.rmtree(home)


def start_entry(d, name, entry, state_home, inherit_program_data, state_rel):
    """Starts the entry's command the way a session would (its own HOME, a current
    folder of no importance) and checks where the log and the database land and
    that Esc ends it."""
    home = tempfile.mkdtemp(prefix="home-", dir=d.tmp)
    cwd = tempfile.mkdtemp(prefix="cwd-", dir=d.tmp)
    env = dict(d.env, HOME=home)
    env.pop("XDG_STATE_HOME", None)
    if not inherit_program_data:
        env.pop("ProgramData")
    if state_home is not None:
        env["XDG_STATE_HOME"] = state_home.format(home=home)
    data_dir = os.path.join(home, state_rel, "OrvaluneWatcher")
    log_path = os.path.join(data_dir, "OrvaluneWatcher_log.txt")
    db_path = os.path.join(data_dir, "OrvaluneWatcher_ai_db.json")

    def log():
        try:
            with open(log_path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def record():
        try:
            with open(db_path, encoding="utf-8") as f:
                return json.load(f).get("::1")
        except (FileNotFoundError, ValueError):
            return None

    proc = subprocess.Popen(entry_command(entry), env=env, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d.others.append(proc)
    d.wait_for(lambda: "] ORVALUNE WATCHER started (observe-only)" in log(), 15,
               name + ": the start line in " + log_path)
    with Loopback() as lo:
        lo.open(2)
        rec = d.wait_for(record, 10, name + ": the ::1 record in " + db_path)
    assert rec["hits"] >= 4, (name, rec)
    assert os.listdir(cwd) == [], (name, "the current folder got", os.listdir(cwd))
    assert os.listdir(d.program_data) == [], (name, "the inherited ProgramData got",
                                              os.listdir(d.program_data))

    d.xdotool("keydown", "Escape")
    time.sleep(0.15)  # longer than one key poll
    d.xdotool("keyup", "Escape")
    rc = proc.wait(10)
    assert rc == 0, (name, "exit code", rc)
    assert log().splitlines()[-1].endswith("] HARD FORCE EXIT by ESC"), (name, log())
    print("%s: data in %s" % (name, data_dir))
    return data_dir


def check_removed(files, kept):
    left = [f for f in files if os.path.lexists(f) and not os.path.isdir(f)]
    assert left == kept, "left after removal: %r (expected %r)" % (left, kept)


def main():
    if os.geteuid() != 0:
        print("skipped: installing a package needs root")
        return SKIP
    lock_dir = "/run/lock" if os.path.isdir("/run/lock") else tempfile.gettempdir()
    with open(os.path.join(lock_dir, "orvalune-watcher-package-test.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        deb = build_package()
        print("package: %s, %d bytes" % (os.path.basename(deb), os.path.getsize(deb)))
        check_static(deb)
        if installed():
            print("purging the copy already installed")
            apt_get("purge", PACKAGE)
        try:
            apt_get("install", "--no-install-recommends", os.path.abspath(deb))
            files = run(["dpkg-query", "-L", PACKAGE]).splitlines()
            check_installed_files()
            check_docs()
            check_login_choice()
            data_dirs = []
            with Desktop() as d:
                for start in STARTS:
                    data_dirs.append(start_entry(d, *start))
                # The user's data stays when the package goes.
                apt_get("remove", PACKAGE)
                check_removed(files, [LOGIN_ENTRY])
                apt_get("purge", PACKAGE)
                check_removed(files, [])
                for data_dir in data_dirs:
                    assert os.path.isfile(os.path.join(data_dir, "OrvaluneWatcher_log.txt"))
        finally:
            if installed():
                apt_get("purge", PACKAGE)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
