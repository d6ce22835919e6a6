#!/usr/bin/env bash
# Installs the Debian packages the project needs and are missing.
#   scripts/setup.sh run    what building and running the program needs
#   scripts/setup.sh test   that, plus what the tests, benchmarks and Windows checks need
set -euo pipefail

run_pkgs=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qttools5-dev-tools libqt5x11extras5-dev libx11-dev libxcb-shape0-dev libxcb-shm0-dev libxext-dev libxi-dev
  qtwayland5 qtwayland5-private-dev qtbase5-private-dev libwayland-dev wayland-protocols liblayershellqtinterface-dev layer-shell-qt libglib2.0-dev
  fonts-noto-cjk fonts-symbola
)
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev qtdeclarative5-dev
  xvfb xauth xserver-xephyr xdotool x11-utils x11-xkb-utils imagemagick python3 iproute2 xcompmgr
  xtrace openbox trayer xfce4-panel dbus dbus-x11 picom i3-wm xfwm4 mutter metacity dbus-daemon
  x11-xserver-utils wmctrl sway xwayland wayvnc wtype grim weston kwin-wayland gnome-shell nodejs
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64-posix wine64 googletest
  dpkg-dev xz-utils nsis
  librsvg2-bin icoutils lintian desktop-file-utils appstream appstream-util dex
)

case "${1:-run}" in
  run) want=("${run_pkgs[@]}") ;;
  test) want=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
