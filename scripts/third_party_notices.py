#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES: every library the shipped Windows programs
contain, with its copyright and licence text.

    scripts/third_party_notices.py MAP [OUT]

MAP is the linker's map of orvalune-watcher.exe (the Windows build writes it
as packaging/windows/orvalune-watcher.map); OUT defaults to THIRD-PARTY-NOTICES
at the root of the tree. What is listed comes from the build, not from a list
kept by hand:

- Qt, and each part of qtbase's source that Qt's qt_attribution.json files
  name, when an object compiled from it (or from a file that includes it, or
  a resource made of it) is an archive member the map shows linked (a header
  counts through Qt's own files only when it holds tables: holds_data);
- every other linked archive or object, through the Debian package that
  installed it (dpkg -S) and that package's copyright file;
- NSIS, which makes the installer and its uninstaller.

The Qt source is Debian's qtbase-opensource-src, fetched once beside the Qt
cache (scripts/debian_source.sh); its configure options are those
scripts/qt_windows.sh builds with.
"""

import glob
import json
import os
import re
import subprocess
import sys
import textwrap

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
RULE = "-" * 78
SOURCE_SUFFIXES = (".c", ".cc", ".cpp")


def sh(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout.strip()


def wrap(text, indent=""):
    return "\n".join(textwrap.fill(p, 78, initial_indent=indent, subsequent_indent=indent,
                                   break_on_hyphens=False) for p in text.split("\n"))


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace("\r\n", "\n").strip("\n")


# --- what the map says is linked ----------------------------------------------

def linked(map_path):
    """(members of other projects' archives as {real archive path: {member}},
    their objects loaded whole)."""
    members, loaded = {}, set()
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            for archive, member in re.findall(r"(\S+\.a)\(([^)\s]+)\)", line):
                # Relative paths are the program's own libraries, in the build.
                if os.path.isabs(archive):
                    members.setdefault(os.path.realpath(archive), set()).add(member)
            m = re.match(r"LOAD (/\S+\.o)$", line.strip())
            if m:
                loaded.add(os.path.realpath(m.group(1)))
    return members, loaded


# --- Qt and the parts of its source ---------------------------------------------

def qt_source():
    cache = sh(os.path.join(ROOT, "scripts", "qt_windows.sh"), "--path")
    sources = os.path.join(os.path.dirname(cache), "sources")
    tree = sh(os.path.join(ROOT, "scripts", "debian_source.sh"), "qtbase-opensource-src",
              sources)
    dsc = glob.glob(os.path.join(sources, "qtbase-opensource-src_*.dsc"))
    assert len(dsc) == 1, dsc
    version = re.search(r"^Version: (\S+)$", read(dsc[0]), re.M).group(1)
    return cache, tree, version


def object_name(path):
    return os.path.splitext(os.path.basename(path))[0] + ".o"


def holds_data(header):
    """Whether a header defines initialised tables (the CLDR and public-suffix
    data are such headers). Another header is followed only to the third-party
    sources that include it: many of Qt's own files include a header only for
    another platform or configuration (#if), which reading the text alone
    cannot tell."""
    if not header.endswith(".h"):
        return False
    with open(header, encoding="utf-8", errors="replace") as f:
        return re.search(r"\]\s*=\s*\{", f.read()) is not None


class QtTree:
    """Which objects of the Qt build each file of qtbase's src/ ends up in."""

    def __init__(self, tree):
        self.third_party = os.path.join(tree, "src", "3rdparty") + "/"
        self.includers = {}  # basename -> objects of the sources including it
        self.resources = {}  # basename -> objects of the .qrc files naming it
        for path in glob.glob(os.path.join(tree, "src", "**", "*"), recursive=True):
            if path.endswith(SOURCE_SUFFIXES + (".h",)):
                with open(path, encoding="utf-8", errors="replace") as f:
                    for name in re.findall(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', f.read(),
                                           re.M):
                        self.includers.setdefault(os.path.basename(name), set()).add(path)
            elif path.endswith(".qrc"):
                obj = "qrc_" + object_name(path)
                for name in re.findall(r">([^<]+)</file>", read(path)):
                    self.resources.setdefault(os.path.basename(name), set()).add(obj)

    def objects_of(self, path, seen=None):
        """The objects a file goes into: its own, those of the files that include
        it (through headers too), those of resources made of it."""
        seen = set() if seen is None else seen
        if path in seen:
            return set()
        seen.add(path)
        name = os.path.basename(path)
        objs = {object_name(path)} if path.endswith(SOURCE_SUFFIXES) else set()
        objs |= self.resources.get(name, set())
        # qmake names a resource made by a build step after its stem.
        objs.add("qrc_qmake_" + os.path.splitext(name)[0] + ".o")
        follow_all = path.endswith(SOURCE_SUFFIXES) or holds_data(path)
        for includer in self.includers.get(name, ()):
            if follow_all or includer.startswith(self.third_party):
                objs |= self.objects_of(includer, seen)
        return objs


def attributions(tree):
    """Every entry of qtbase's qt_attribution.json files, with its directory."""
    for path in sorted(glob.glob(os.path.join(tree, "src", "**", "qt_attribution.json"),
                                 recursive=True)):
        # Qt writes line breaks raw inside its strings.
        entries = json.loads(read(path), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            yield os.path.dirname(path), entry


def entry_files(tree, base, entry):
    listed = entry.get("Files") or entry.get("Path")
    if not listed:
        paths = [base]
    else:
        paths = [os.path.join(base, n) for n in re.split(r"[\s,]+", listed.strip())]
    files = []
    for p in paths:
        if os.path.isdir(p):
            files += [f for f in glob.glob(os.path.join(p, "**", "*"), recursive=True)
                      if os.path.isfile(f)]
        elif os.path.exists(p):
            files.append(p)
        else:  # some entries name a file that has moved to another folder since
            files += glob.glob(os.path.join(tree, "src", "**", os.path.basename(p)),
                               recursive=True)
    return files


def linked_attributions(tree, qt_objects):
    qt = QtTree(tree)
    for base, entry in attributions(tree):
        objs = set()
        for f in entry_files(tree, base, entry):
            objs |= qt.objects_of(f)
        if objs & qt_objects:
            yield base, entry


def licence_files(base, entry):
    names = entry.get("LicenseFiles") or (
        [entry["LicenseFile"]] if entry.get("LicenseFile") else [])
    return [os.path.normpath(os.path.join(base, n)) for n in names]


# --- the compiler's runtime -----------------------------------------------------

def packages_of(paths):
    """{package: [paths]} for files Debian packages installed; others are left out."""
    out = subprocess.run(["dpkg", "-S"] + sorted(paths), capture_output=True, text=True).stdout
    owners = {}
    for line in out.splitlines():
        pkg, path = line.split(": ", 1)
        owners.setdefault(pkg.split(":")[0], []).append(path)
    return owners


# What each runtime's copyright file (named by its folder) covers.
RUNTIME_TITLES = {
    "gcc-mingw-w64-base": "GCC's runtime libraries (libstdc++, libgcc): "
                          "GPL-3.0-or-later WITH GCC-exception-3.1",
    "mingw-w64-x86-64-dev": "The mingw-w64 runtime (C start-up code, mingwex, winpthreads, "
                            "import libraries): ZPL-2.1, Expat and others",
}

# From GCC's copyright file only what covers the runtime libraries linked into a
# program (the rest is about the compilers and the other languages' libraries).
GCC_RUNTIME_PARTS = [
    ("GCC is Copyright", " - libvtv"),
    ("GCC RUNTIME LIBRARY EXCEPTION", "requirements of the license of GCC."),
]


def between(text, start, end):
    a = text.index(start)
    return text[a:text.index(end, a) + len(end)]


def copyright_text(pkg):
    path = os.path.realpath("/usr/share/doc/%s/copyright" % pkg)
    text = read(path)
    if "GCC RUNTIME LIBRARY EXCEPTION" in text:
        text = "\n\n".join(between(text, a, b) for a, b in GCC_RUNTIME_PARTS)
        text += "\n\nThe GNU General Public License, version 3, is in section 1 above."
    return path, text


# --- NSIS -----------------------------------------------------------------------

# The parts of NSIS in every installer it makes: its stub (exehead) and, as the
# installer is compressed with LZMA, the LZMA decoder.
NSIS_PARTS = ["*", "Source/7zip/*"]


def dep5_parts(text, files):
    """The stanzas of a machine-readable copyright file for the given Files
    values, and the stand-alone licence paragraphs they name."""
    paragraphs = text.split("\n\n")
    kept, licences = [], []
    for p in paragraphs:
        m = re.match(r"Files: (\S+)", p)
        if m and m.group(1) in files:
            kept.append(p)
            licences.append(re.search(r"^License: (.+)$", p, re.M).group(1))
    for p in paragraphs:
        m = re.match(r"License: (.+)$", p, re.M)
        if m and m.group(1) in licences and not p.startswith("Files"):
            kept.append(p)
    return "\n\n".join(kept)


# --- the file -------------------------------------------------------------------

def section(sections, title, lines, texts):
    sections.append((title, lines, texts))


def notices(map_path):
    cache, tree, debian_version = qt_source()
    members, loaded = linked(map_path)
    qt_archives = {a: m for a, m in members.items() if a.startswith(cache + "/")}
    qt_objects = set().union(*qt_archives.values())
    qt_version = os.path.basename(tree).split("-")[-1].split("+")[0]
    sections = []

    modules = sorted(re.sub(r"^libQt5|\.a$", "", os.path.basename(a)) for a in qt_archives
                     if os.path.basename(a).startswith("libQt5"))
    plugins = sorted(os.path.basename(a)[3:-2] for a in qt_archives if "/plugins/" in a)
    options = sh(os.path.join(ROOT, "scripts", "qt_windows.sh"), "--configure-options")
    build_cmd = ("cmake -S . -B build-windows -G Ninja "
                 "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "
                 "-DORV_WITH_QT=ON -DORV_QT_WINDOWS=$qt\n"
                 "cmake --build build-windows")
    section(sections, "Qt %s (qtbase): LGPL-3.0-only" % qt_version, [
        "Copyright (C) The Qt Company Ltd. and other contributors.",
        "Linked statically: Qt modules %s; plugins %s." % (", ".join(modules),
                                                             ", ".join(plugins)),
        "Source: Debian's qtbase-opensource-src %s, unchanged, built by "
        "scripts/qt_windows.sh with mingw-w64 and these configure options:" % debian_version,
        "",
        "    " + " ".join(options.splitlines()),
        "",
        "Qt is used under the GNU Lesser General Public License version 3. You may "
        "replace it with a Qt of your own: the complete source of ORVALUNE WATCHER, "
        "with the scripts and CMake files that build it, is published with it under "
        "the MIT licence, so you can link the program against a changed Qt:",
        "",
        "1. Unpack Debian's qtbase-opensource-src %s (`apt-get source "
        "qtbase-opensource-src=%s`) as DIR/qtbase-opensource-src-%s and make your "
        "changes there." % (debian_version, debian_version, qt_version),
        "2. Build and install it the same way: `qt=$(ORV_QT_SCRATCH=DIR "
        "ORV_QT_CACHE=CACHE scripts/qt_windows.sh)` builds the source it finds in DIR "
        "with the options above, installs it into a folder in CACHE and prints that "
        "folder. It deletes DIR when done: keep your changes elsewhere too.",
        "3. Link the program against it with the same cmake command, in the "
        "program's source tree:",
        "",
        textwrap.indent(build_cmd, "    "),
        "",
        "This makes build-windows/overlay/orvalune-watcher.exe (and the installer and "
        "the zip beside it). The Qt source also carries Qt's own licence files; the "
        "texts of the LGPL 3 and of the GPL 3 it builds on follow.",
    ], [os.path.join(tree, "LICENSE.LGPLv3"), os.path.join(tree, "LICENSE.GPL3")])

    for base, entry in sorted(linked_attributions(tree, qt_objects),
                              key=lambda be: be[1]["Name"].lower()):
        lines = ["Part of Qt (%s): %s" % (os.path.relpath(base, tree), entry["QtUsage"])]
        if entry.get("Version"):
            lines.append("Version: %s" % entry["Version"])
        if entry.get("Homepage"):
            lines.append("Homepage: %s" % entry["Homepage"])
        lines.append("Copyright: " + entry["Copyright"].strip().replace("\n", "\n           "))
        section(sections, "%s: %s" % (entry["Name"], entry.get("LicenseId") or
                                      entry.get("License")),
                lines, licence_files(base, entry))

    others = {a for a in members if not a.startswith(cache + "/")} | loaded
    owners = packages_of(others)
    unknown = others - {p for paths in owners.values() for p in paths}
    assert not unknown, "linked, but of no Debian package: %s" % sorted(unknown)
    by_copyright = {}
    for pkg, paths in owners.items():
        path, text = copyright_text(pkg)
        by_copyright.setdefault((path, text), []).append((pkg, paths))
    for (path, text), pkgs in sorted(by_copyright.items()):
        names = ", ".join("%s %s" % (p, sh("dpkg-query", "-W", "-f=${Version}", p))
                          for p, _ in sorted(pkgs))
        files = sorted(os.path.basename(f) for _, paths in pkgs for f in paths)
        upstream = os.path.basename(os.path.dirname(path))
        section(sections, RUNTIME_TITLES.get(upstream, "The runtime from " + upstream), [
            "From the Debian packages %s, linked statically: %s." % (names, ", ".join(files)),
            "What follows is from %s." % path,
        ], [text])

    nsis = "nsis-common"
    section(sections, "NSIS %s: Zlib, LZMA with the CPL exception"
            % sh("dpkg-query", "-W", "-f=${Version}", nsis).split("-")[0], [
        "The installer (orvalune-watcher-<version>-setup.exe) and the uninstaller it "
        "installs (uninstall.exe) are made with NSIS (Debian package nsis), whose stub "
        "program and LZMA decoder they contain. What follows is from "
        "/usr/share/doc/%s/copyright." % nsis,
    ], [dep5_parts(read("/usr/share/doc/%s/copyright" % nsis), NSIS_PARTS)])

    out = [
        "ORVALUNE WATCHER for Windows: third-party notices",
        "",
        wrap("orvalune-watcher.exe, in the installer, the install folder and the zip, is "
             "linked statically: besides the program's own code (MIT licence, in LICENSE) "
             "it contains the libraries below, as the linker's map of the shipped build "
             "names them. The installer and its uninstaller are made with NSIS. The "
             "Debian package links Debian's own shared Qt instead; its notices are in "
             "/usr/share/doc/orvalune-watcher/copyright."),
        "",
        "Made by scripts/third_party_notices.py from the build; not edited by hand.",
        "",
    ]
    out += ["%3d. %s" % (i, title) for i, (title, _, _) in enumerate(sections, 1)]
    for i, (title, lines, texts) in enumerate(sections, 1):
        out += ["", RULE, "%d. %s" % (i, title), RULE, ""]
        out += [wrap(line) if not line.startswith(" ") else line for line in lines]
        for t in texts:
            out += ["", read(t) if os.path.isfile(t) else t]
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    out = argv[2] if len(argv) == 3 else os.path.join(ROOT, "THIRD-PARTY-NOTICES")
    text = notices(argv[1])
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
