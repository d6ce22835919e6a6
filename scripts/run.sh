#!/usr/bin/env bash
# Installs what is missing, builds, and starts the companion on this desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
"$root/scripts/build.sh"
exec "${ORV_BUILD_DIR:-$root/build}/overlay/orvalune-watcher" "$@"
