#!/usr/bin/env bash
# Runs a Windows program under Wine on an Xvfb of its own, in the Wine prefix
# $ORV_WINE_PREFIX (made on first use), with a Wine session for that display
# alone, started before the program and ended after it:
#   ORV_WINE_PREFIX=DIR tests/support/on_wine_desktop.sh PROGRAM.exe [ARGS...]
# Wine shows a layered window's pixels only on a display: without one it takes none.
set -euo pipefail
[ $# -ge 1 ] && [ -n "${ORV_WINE_PREFIX:-}" ] || {
  echo "usage: ORV_WINE_PREFIX=DIR $0 PROGRAM [ARGS...]" >&2
  exit 2
}
root=$(cd "$(dirname "$0")/../.." && pwd)
exec "$root/tests/support/on_xvfb.sh" bash -c '
  export ORV_WINE_DISPLAY=$DISPLAY
  wine_exec=$1/scripts/wine_exec.sh
  shift
  "$wine_exec" "$ORV_WINE_PREFIX" --start-session
  status=0
  "$wine_exec" "$ORV_WINE_PREFIX" "$@" || status=$?
  "$wine_exec" "$ORV_WINE_PREFIX" --end-session
  exit $status' - "$root" "$@"
