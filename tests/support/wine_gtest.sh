#!/usr/bin/env bash
# Runs a GoogleTest program under Wine through the given command (the program
# and its arguments last), and fails when the program ended before its tests
# were done, whatever its exit code says:
#   tests/support/wine_gtest.sh scripts/wine_exec.sh PREFIX PROGRAM.exe [ARGS...]
#
# Note: the exit code alone cannot tell. Wine hands Unix only the low byte of
# a Windows exit code, and an unhandled exception whose code ends in a zero
# byte (Wine's own for a call to a function it lacks, 0x80000100) comes out
# as 0, so a test program that died half-way would pass. GoogleTest removes
# the file TEST_PREMATURE_EXIT_FILE names once its tests are done; one still
# there afterwards says the program ended early.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 COMMAND... PROGRAM [ARGS...]" >&2; exit 2; }
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
export TEST_PREMATURE_EXIT_FILE="Z:${marker//\//\\}"
status=0
"$@" || status=$?
if [ "$status" -eq 0 ] && [ -e "$marker" ]; then
  echo "$0: the test program ended before its tests were done (exit code 0)" >&2
  exit 1
fi
exit "$status"
