#!/usr/bin/env bash
# Builds the Debian package: a release build for /usr with Debian's hardening
# flags (dpkg-buildflags), packed by CPack into build-deb/ (or $ORV_BUILD_DIR).
# Prints the .deb's path last. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORV_BUILD_DIR:-$root/build-deb}
"$root/scripts/setup.sh" run  # build-essential brings dpkg-dev: shlibdeps, buildflags
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
ORV_BUILD_DIR=$build "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DORV_TESTS=OFF -DORV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" "$@" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || (cd "$build" && cpack -G DEB)
ls "$build"/*.deb
