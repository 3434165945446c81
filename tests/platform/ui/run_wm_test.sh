#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, on a display it picks free) with a window
# manager (openbox), as a person's desktop frames windows: title bars, borders, placement.
# The command gets DISPLAY and QT_QPA_PLATFORM=xcb; the server and the window manager are
# stopped by their process ids on every path.
# Usage: run_wm_test.sh <command> [arguments...]
# Without Xvfb or openbox the run fails in CI (CI=true) and is skipped (exit 77) elsewhere.
set -u
missing=""
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: missing$missing (packages in scripts/packages/app.list)" >&2
    exit 1
  fi
  echo "SKIP: missing$missing (packages in scripts/packages/app.list)"
  exit 77
fi

scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
stop() {
  for pid in $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number it took to the pipe once it listens.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 60 number <"$scratch/displayfd" || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

openbox >/dev/null 2>&1 &
wm_pid=$!
# The window manager announces itself on the root window (a loaded machine may take long).
for _ in $(seq 1 450); do
  if command -v xprop >/dev/null 2>&1; then
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  else
    sleep 2 && break
  fi
  kill -0 "$wm_pid" 2>/dev/null || { echo "FAIL: openbox ended at start" >&2; exit 1; }
  sleep 0.2
done

QT_QPA_PLATFORM=xcb "$@"
status=$?
exit "$status"
