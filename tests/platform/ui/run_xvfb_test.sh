#!/usr/bin/env bash
# Runs tests of windows on a private X server (Xvfb, on a display it picks free) with the
# xcb platform; the server is stopped by its process id on every path. Xvfb picks the
# display itself (-displayfd): tests started side by side never race for one number.
# Usage: run_xvfb_test.sh <test executable> [gtest filter, default 'Xvfb.*']
# Without Xvfb the run fails in CI (CI=true) and is skipped (exit 77) elsewhere.
set -u
exe=$1
filter=${2:-'Xvfb.*'}
if ! command -v Xvfb >/dev/null 2>&1; then
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: Xvfb is not installed (package xvfb); the X11 test cannot run in CI" >&2
    exit 1
  fi
  echo "SKIP: Xvfb is not installed (package xvfb)"
  exit 77
fi

scratch=$(mktemp -d)
xvfb_pid=""
stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number it took to the pipe once it listens (a loaded machine may
# take long to start it).
# The server does not reset when its last client leaves (-noreset): a reset after a poll
# dropped the connection of a client being set up at that moment.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 60 number <"$scratch/displayfd" || { echo "FAIL: Xvfb did not start" >&2; exit 1; }

DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$exe" --gtest_filter="$filter" --gtest_brief=1
