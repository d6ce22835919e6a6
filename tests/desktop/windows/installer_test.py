"""The Windows installer under Wine, in a fresh prefix on an Xvfb desktop:

- setup.exe /S installs the program per machine under Program Files, with a
  Start-menu entry, the start-at-login entry (on by default) and an Apps &
  features entry naming the version and the uninstaller;
- at the next login (a new Wine session: wineboot runs the Run entries, as
  Windows' logon does) the installed program starts and writes its start line
  into the machine's data folder (C:\\ProgramData\\OrvaluneWatcher);
- uninstall.exe /S, with the program still running, ends it and leaves no
  program file and no entry behind, but keeps the data folder;
- installed again, the program started as the Start menu starts it runs, and
  uninstall.exe /S /REMOVEDATA ends it and removes the data folder too;
- the portable zip holds the shipped executable, whose version block names
  the version, and beside it, as in the install folder, the licence, the
  third-party notices and the users' README, each the tree's text with
  Windows line ends (the README also on the Start menu).
What Wine cannot show is printed with the result (NOT_SHOWN).
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desk import WINE, WINESERVER, WineDesktop  # noqa: E402

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvaluneWatcher"
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
START_MENU = ("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")
SHORTCUTS = ["ORVALUNE WATCHER.lnk", "ORVALUNE WATCHER Read Me.lnk"]
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
EXE = "orvalune-watcher.exe"
DOCS = ["LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt"]


NOT_SHOWN = [
    "the administrator prompt (UAC) and the installer's pages: Wine runs everything "
    "as one user with full rights, and the installer runs silently",
    "the data folder writable by every user (icacls): Wine keeps no access rights",
    "Start menu and Apps & features as the Windows shell shows them: checked as the "
    "shortcut file and the registry entries they are made of",
    "a Windows logon: the Run entry is started by wineboot at a new Wine session",
]


def reg_query(d, key, value=None):
    """The data of `value` under `key` (or True for the key itself), None when missing."""
    args = [WINE, "reg", "query", key] + (["/v", value] if value else [])
    out = subprocess.run(args, env=d.wine_env, capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        return None
    if not value:
        return True
    for line in out.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == value:
            return parts[2].strip()
    return None


def run_to_end(d, args, what):
    rc = d.run_windows(args, program_data=False).wait(120)
    assert rc == 0, "%s: exit code %d" % (what, rc)


def uninstall(d, *options):
    """Runs the uninstaller silently and waits until it is done: it copies
    itself to a temporary folder and runs from there, so the first process
    ends at once; the install folder goes last."""
    install_dir = d.drive_c("Program Files", "OrvaluneWatcher")
    run_to_end(d, [os.path.join(install_dir, "uninstall.exe"), "/S"] + list(options),
               "uninstall")
    d.wait_for(lambda: not os.path.exists(install_dir), 60, "the install folder to go")


def tree_text(name):
    """What a shipped text file must say: LICENSE and THIRD-PARTY-NOTICES as
    they are; of README.md its users' part, up to its developers' heading and
    without the developers' commands after its opening sentence."""
    with open(os.path.join(ROOT, name), encoding="utf-8") as f:
        text = f.read()
    if name != "README.md":
        return text
    text = text[:text.index("\n# For developers\n")]
    return re.sub(r"\n\n(    [^\n]*\n)+", "\n", text, count=1)


def check_docs(read):
    """The shipped text files, read(name) giving each one's bytes."""
    for name, source in (("LICENSE.txt", "LICENSE"), ("README.txt", "README.md"),
                         ("THIRD-PARTY-NOTICES.txt", "THIRD-PARTY-NOTICES")):
        data = read(name)
        assert b"\n" not in data.replace(b"\r\n", b""), name + ": a line not ended by CRLF"
        assert data.decode("utf-8").replace("\r\n", "\n") == tree_text(source), \
            name + " is not the tree's " + source
    readme = read("README.txt").decode("utf-8")
    assert "## Uninstalling" in readme and "scripts/test.sh" not in readme, readme[:400]


def check_installed(d, version):
    install_dir = d.drive_c("Program Files", "OrvaluneWatcher")
    assert sorted(os.listdir(install_dir)) == sorted([EXE, "uninstall.exe"] + DOCS), \
        os.listdir(install_dir)

    def read(name):
        with open(os.path.join(install_dir, name), "rb") as f:
            return f.read()
    check_docs(read)
    for link in SHORTCUTS:
        assert os.path.isfile(d.drive_c(*START_MENU, link)), "no Start-menu entry " + link
    exe = r"C:\Program Files\OrvaluneWatcher\orvalune-watcher.exe"
    assert reg_query(d, RUN_KEY, "OrvaluneWatcher") == '"%s"' % exe, \
        reg_query(d, RUN_KEY, "OrvaluneWatcher")
    want = {
        "DisplayName": "ORVALUNE WATCHER",
        "DisplayVersion": version,
        "UninstallString": r'"C:\Program Files\OrvaluneWatcher\uninstall.exe"',
        "QuietUninstallString": r'"C:\Program Files\OrvaluneWatcher\uninstall.exe" /S',
    }
    for value, data in want.items():
        assert reg_query(d, UNINSTALL_KEY, value) == data, (value, reg_query(d, UNINSTALL_KEY, value))


def check_gone(d):
    assert not os.path.exists(d.drive_c("Program Files", "OrvaluneWatcher"))
    for link in SHORTCUTS:
        assert not os.path.exists(d.drive_c(*START_MENU, link)), "stayed: " + link
    assert reg_query(d, RUN_KEY, "OrvaluneWatcher") is None, "the start-at-login entry stayed"
    assert reg_query(d, UNINSTALL_KEY) is None, "the Apps & features entry stayed"


def installed_running(d):
    """True while a process of this prefix runs the installed executable (its
    Wine process shows the Windows path on its command line)."""
    mine = b"WINEPREFIX=" + d.prefix.encode() + b"\0"
    for proc in glob.glob("/proc/[0-9]*"):
        try:
            with open(proc + "/cmdline", "rb") as f:
                if b"OrvaluneWatcher\\orvalune-watcher.exe" not in f.read():
                    continue
            with open(proc + "/environ", "rb") as f:
                if mine in f.read():
                    return True
        except OSError:
            pass
    return False


def log_in_again(d):
    """Ends the Wine session and starts a new one the way a login does."""
    subprocess.run([WINESERVER, "-k"], env=d.wine_env, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-w"], env=d.wine_env, timeout=30)
    subprocess.run([WINESERVER, "-p"], env=d.wine_env, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run_to_end(d, ["wineboot"], "wineboot")


def check_zip(path, shipped, version):
    with open(shipped, "rb") as f:
        exe = f.read()
    with zipfile.ZipFile(path) as z:
        assert sorted(z.namelist()) == sorted([EXE] + DOCS), z.namelist()
        assert z.read(EXE) == exe, "the zip's executable differs"
        check_docs(z.read)
    # The version block's strings are UTF-16, each key followed by its value.
    for key, value in (("ProductName", "ORVALUNE WATCHER"), ("ProductVersion", version)):
        pair = (key + "\0").encode("utf-16-le")
        at = exe.find(pair)
        assert at >= 0, "no %s in the version block" % key
        assert exe[at + len(pair):].lstrip(b"\0").startswith(value.encode("utf-16-le")), key


def main():
    setup, version = os.environ["ORV_SETUP"], os.environ["ORV_VERSION"]
    check_zip(os.environ["ORV_ZIP"], os.environ["ORV_SHIPPED"], version)
    # A fresh prefix: nothing left from an earlier run counts as installed.
    shutil.rmtree(os.environ["ORV_WINE_PREFIX"], ignore_errors=True)
    with WineDesktop() as d:
        run_to_end(d, [setup, "/S"], "setup /S")
        check_installed(d, version)

        data_dir = d.drive_c("ProgramData", "OrvaluneWatcher")
        d.data_dir, d.log_path = data_dir, os.path.join(data_dir, "OrvaluneWatcher_log.txt")
        log_in_again(d)
        d.wait_for(lambda: "ORVALUNE WATCHER started" in d.log(), 60,
                   "the start line of the program started at login")
        assert installed_running(d), "the program started at login is not running"

        uninstall(d)
        check_gone(d)
        d.wait_for(lambda: not installed_running(d), 10, "the running program to be ended")
        assert "ORVALUNE WATCHER started" in d.log(), "the data folder was not kept"

        run_to_end(d, [setup, "/S"], "setup /S again")
        check_installed(d, version)
        d.start(d.drive_c("Program Files", "OrvaluneWatcher", "orvalune-watcher.exe"),
                program_data=False)
        uninstall(d, "/REMOVEDATA")
        check_gone(d)
        d.wait_for(lambda: d.proc.poll() is not None, 10, "the running program to be ended")
        assert not os.path.exists(data_dir), "the data folder stayed: %s" % os.listdir(data_dir)
    for what in NOT_SHOWN:
        print("not shown under Wine:", what)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
