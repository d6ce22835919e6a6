#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in the given Wine prefix:
#   scripts/wine_exec.sh PREFIX PROGRAM.exe [ARGS...]   exit code: the program's
#   scripts/wine_exec.sh PREFIX --start-session         one Wine session for a test run
#   scripts/wine_exec.sh PREFIX --end-session
# ORV_WINE_DISPLAY=:N runs it on that X display (a session started so serves
# only programs on that display); otherwise no display at all.
# The prefix is made on first use (one wineboot, serialised by a lock so tests
# started in parallel wait for it instead of racing).
#
# A session keeps one wineserver, and Wine's helper processes (services, device
# drivers), for all tests, started with no output attached. Without it the first
# test to need them starts them, they inherit that test's output pipe, and ctest
# waits for them to go; and every test pays for starting Wine anew.
#
# When ProgramData is set in the environment (a Unix path is turned into its Z:
# drive form), the program sees that value: Wine itself sets ProgramData from
# its prefix for a process started from Unix, so the program is started through
# cmd, whose children inherit the environment it is given.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 PREFIX PROGRAM [ARGS...] | --start-session | --end-session" >&2; exit 2; }
prefix=$1
shift

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko: without them wineboot offers to download them and waits.
export WINEDLLOVERRIDES="mscoree,mshtml="
# UTF-8 command lines and environment, whatever the caller's locale.
export LC_ALL=C.UTF-8
# Headless, unless a desktop test names the X display its Wine is to use.
unset WAYLAND_DISPLAY
if [ -n "${ORV_WINE_DISPLAY:-}" ]; then export DISPLAY=$ORV_WINE_DISPLAY; else unset DISPLAY; fi

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      # A first boot takes about ten seconds; far longer means it hangs.
      timeout 300 "$wine" wineboot --init </dev/null >/dev/null 2>&1 || {
        echo "wineboot failed for $prefix" >&2
        exit 1
      }
      timeout 60 "$wineserver" -w || true
    fi
  ) 9>"$prefix.lock"
fi

case "$1" in
  --start-session)
    "$wineserver" -k 2>/dev/null || true  # one left by an interrupted run
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    exit 0
    ;;
  --end-session)
    "$wineserver" -k 2>/dev/null || true
    exit 0
    ;;
esac

if [ -n "${ProgramData:-}" ]; then
  winpath() { if [[ $1 == /* ]]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi; }
  # Note: Wine hands cmd an inner quote as \", which cmd does not read, so the
  # program and its arguments go unquoted and must hold no blank.
  for a in "$@"; do
    [[ $a != *[[:space:]]* ]] || { echo "$0: blank in '$a' with ProgramData set" >&2; exit 2; }
  done
  cmdline="set ProgramData=$(winpath "$ProgramData")&& $(winpath "$1")"
  shift
  [ $# -eq 0 ] || cmdline+=" $*"
  unset ProgramData
  exec "$wine" cmd /c "$cmdline"
fi
exec "$wine" "$@"
