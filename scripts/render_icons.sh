#!/usr/bin/env bash
# Renders the program's icon, packaging/icons/orvalune-watcher.svg, into the PNG
# sizes of the hicolor theme and a Windows .ico made of the same PNGs.
#   scripts/render_icons.sh [DIR]   writes DIR/png/orvalune-watcher-N.png and
#                                   DIR/orvalune-watcher.ico (DIR: packaging/icons)
# The renders are committed beside the SVG, so that neither the Debian package nor
# a Windows build (whose resource file names the .ico) needs librsvg or icoutils;
# run this after changing the SVG (tests/packaging checks that nobody forgot).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/packaging/icons/orvalune-watcher.svg
out=${1:-$root/packaging/icons}
png_sizes=(16 22 24 32 48 64 128 256)
# Windows shows 16, 24, 32, 48 and 256; 64 and 128 serve its large views at high DPI.
ico_sizes=(16 24 32 48 64 128 256)

mkdir -p "$out/png"
for n in "${png_sizes[@]}"; do
  rsvg-convert --width "$n" --height "$n" --format png "$src" -o "$out/png/orvalune-watcher-$n.png"
done
ico_args=()
for n in "${ico_sizes[@]}"; do
  # The large images go in as PNG (Windows reads PNG entries since Vista), the rest as bitmaps.
  if [ "$n" -ge 128 ]; then ico_args+=(--raw="$out/png/orvalune-watcher-$n.png")
  else ico_args+=("$out/png/orvalune-watcher-$n.png"); fi
done
icotool --create --output="$out/orvalune-watcher.ico" "${ico_args[@]}"
