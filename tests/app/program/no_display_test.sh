#!/usr/bin/env bash
# The program started without a graphical session (no DISPLAY, WAYLAND_DISPLAY or
# QT_QPA_PLATFORM): it must say plainly on stderr that it needs one and how to get a
# virtual one, print nothing of Qt's plugin loader, and end with a failing status.
# Usage: no_display_test.sh <program>
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  HOME="$scratch" BRIMVALE_HOME="$scratch/data" BRIMVALE_CONFIG="$scratch/config" \
  XDG_RUNTIME_DIR="$scratch" timeout 60 "$program" >"$scratch/out" 2>"$scratch/err"
status=$?
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$scratch/err"; exit 1; }
[ "$status" -ne 0 ] || fail "the program ended with status 0"
[ "$status" -lt 124 ] || fail "the program crashed, was killed or timed out (status $status)"
grep -q "no graphical session" "$scratch/err" || fail "no message about the missing graphical session"
grep -q "xvfb-run" "$scratch/err" || fail "the message does not name xvfb-run"
if grep -qi "platform plugin" "$scratch/err"; then fail "Qt's plugin message was printed"; fi
[ ! -e "$scratch/data" ] || fail "the program made its data folder before it ended"
echo "PASS: status $status, message: $(head -1 "$scratch/err")"
