#!/usr/bin/env bash
# Runs a command inside a headless sway of its own (no input devices, software
# rendering), with SWAYSOCK and WAYLAND_DISPLAY set for it, and ends sway
# after it. sway will not run as root: as root it runs in a user namespace as
# someone else.
set -u
dir=$(mktemp -d)
printf 'output HEADLESS-1 resolution 640x480\n' >"$dir/config"
run=(sway -c "$dir/config")
[ "$(id -u)" -eq 0 ] && run=(unshare --user --map-user=1000 --map-group=1000 "${run[@]}")
XDG_RUNTIME_DIR=$dir WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${run[@]}" >/dev/null 2>"$dir/sway.log" &
server=$!
for _ in $(seq 200); do
  sock=$(ls "$dir"/sway-ipc.*.sock 2>/dev/null | head -1)
  wl=$(ls "$dir" | grep -m1 '^wayland-[0-9]*$')
  [ -n "$sock" ] && [ -n "$wl" ] && break
  sleep 0.05
done
if [ -z "$sock" ]; then
  echo "on_sway.sh: sway did not start:" >&2
  cat "$dir/sway.log" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
XDG_RUNTIME_DIR=$dir SWAYSOCK=$sock WAYLAND_DISPLAY=$wl "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
