"""The committed icon renders are those of the committed SVG: every PNG size is
what scripts/render_icons.sh draws from the SVG now, and the Windows .ico holds
exactly the sizes it should, each the same pixels as its PNG. Catches an SVG
edited without re-rendering, and a PNG or .ico replaced by hand."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ICONS = os.path.join(ROOT, "packaging", "icons")
PNG_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
ICO_SIZES = [16, 24, 32, 48, 64, 128, 256]


def png(n, base=ICONS):
    return os.path.join(base, "png", "orvalune-watcher-%d.png" % n)


def differing_pixels(a, b):
    """Pixels whose RGBA differs between two images of one size; the count comes
    from ImageMagick, whatever the PNG encoder chose for the bytes."""
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                       capture_output=True, text=True)
    if r.returncode > 1:
        raise AssertionError("compare %s %s: %s" % (a, b, r.stderr))
    return float(r.stderr.split()[0])


def main():
    missing = [t for t in ("rsvg-convert", "icotool", "compare") if not shutil.which(t)]
    if missing:
        print("skipped: missing %s (scripts/setup.sh test installs them)" % ", ".join(missing))
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([os.path.join(ROOT, "scripts", "render_icons.sh"), tmp], check=True)
        committed = sorted(glob.glob(os.path.join(ICONS, "png", "*")))
        assert committed == sorted(png(n) for n in PNG_SIZES), committed
        stale = [n for n in PNG_SIZES if differing_pixels(png(n), png(n, tmp))]
        assert not stale, "PNGs not rendered from the current SVG: %r (run " \
                          "scripts/render_icons.sh)" % stale

        frames = os.path.join(tmp, "frames")
        os.makedirs(frames)
        subprocess.run(["icotool", "--extract", "--output=" + frames,
                        os.path.join(ICONS, "orvalune-watcher.ico")], check=True)
        got = {}
        for f in glob.glob(os.path.join(frames, "*.png")):
            w = subprocess.run(["identify", "-format", "%w", f], check=True,
                               capture_output=True, text=True).stdout
            got[int(w)] = f
        assert sorted(got) == ICO_SIZES, "the .ico holds sizes %r" % sorted(got)
        stale = [n for n in ICO_SIZES if differing_pixels(got[n], png(n))]
        assert not stale, ".ico images unlike their PNGs: %r" % stale
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
