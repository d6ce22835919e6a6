#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: unit and widget
# tests on Qt's offscreen platform, desktop tests each on an Xvfb of their own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
"$root/scripts/build.sh" -DORV_WERROR=ON
cd "${ORV_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)"
