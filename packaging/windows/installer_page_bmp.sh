#!/bin/sh
# Renders the orb icon (SVG) into the picture of the installer's Welcome and
# Finish pages: 164x314, the orb centred in the upper part on white, as a
# 24-bit BMP (NSIS shows no other kind there).
#   installer_page_bmp.sh ICON.svg OUT.bmp
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert --width 132 --height 132 --format png "$1" -o "$tmp/orb.png"
convert -size 164x314 xc:white "$tmp/orb.png" -geometry +16+60 -composite \
  -alpha off -type TrueColor "BMP3:$2"
