#!/usr/bin/env bash
# Runs a command on an Xvfb of its own (1024x768, no compositing manager), on a
# display the server picks, and ends the server after it. ORV_XVFB_ARGS adds
# arguments for the server (e.g. "-extension MIT-SHM" for one without it);
# ORV_XVFB_TCP=1 has the command reach it over TCP, as a remote display is.
set -u
dir=$(mktemp -d)
listen=-nolisten
[ "${ORV_XVFB_TCP:-}" = 1 ] && listen=-listen
Xvfb -displayfd 3 "$listen" tcp -noreset -screen 0 1024x768x24 ${ORV_XVFB_ARGS:-} 3>"$dir/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
display="${ORV_XVFB_TCP:+127.0.0.1}:$(tr -d '[:space:]' <"$dir/display")"
DISPLAY=$display "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
