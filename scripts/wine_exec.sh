#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in the given Wine prefix:
#   scripts/wine_exec.sh PREFIX PROGRAM.exe [ARGS...]
# The prefix is made on first use (one wineboot, serialised by a lock so tests
# started in parallel wait for it instead of racing). The exit code is the
# program's.
#
# When ProgramData is set in the environment (a Unix path is turned into its Z:
# drive form), the program sees that value: Wine itself sets ProgramData from
# its prefix for a process started from Unix, so the program is started through
# cmd, whose children inherit the environment it is given.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 PREFIX PROGRAM [ARGS...]" >&2; exit 2; }
prefix=$1
shift

wine=/usr/lib/wine/wine64
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko: without them wineboot offers to download them and waits.
export WINEDLLOVERRIDES="mscoree,mshtml="
# UTF-8 command lines and environment, whatever the caller's locale.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      # A first boot takes about ten seconds; far longer means it hangs.
      timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || {
        echo "wineboot failed for $prefix" >&2
        exit 1
      }
      WINEPREFIX=$prefix timeout 60 /usr/lib/wine/wineserver -w || true
    fi
  ) 9>"$prefix.lock"
fi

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
