#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only a loopback device,
# so the program under test sees only the connections its test opens: the
# connection table is otherwise the machine's, shared with every other copy.
# The loopback also carries 2001:db8::1, a documentation address the address
# rules take for a public one, so tests can make connections the scan watches
# without any leaving the machine.
# Falls back to running it as it is where namespaces cannot be made.
set -u
if [ "${ORV_IN_NETNS:-}" != 1 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    unshare --net true 2>/dev/null && exec env ORV_IN_NETNS=1 unshare --net "$0" "$@"
  else
    unshare -rn true 2>/dev/null && exec env ORV_IN_NETNS=1 unshare -rn "$0" "$@"
  fi
  echo "isolated.sh: no network namespace here; sharing the machine's connection table" >&2
  exec "$@"
fi
ip link set lo up
ip -6 addr add 2001:db8::1/64 dev lo nodad 2>/dev/null || true
exec "$@"
