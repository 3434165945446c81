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

# Xvfb writes the display number it took to the pipe once it listens. Keys do not repeat
# (-r): a tool held up between a key's press and its release on a loaded machine would
# otherwise type the key again and again.
# The server does not reset when its last client leaves (-noreset): a reset after a poll
# dropped the connection of a client being set up at that moment.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r -noreset 3>"$scratch/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 60 number <"$scratch/displayfd" || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

# The window manager announces itself on the root window (a loaded machine may take long).
# One that ends while it starts (as happens now and then when many start at once) is
# started again, a few times, before the run fails with what it said.
wm_ready() {
  if command -v xprop >/dev/null 2>&1; then
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
  else
    sleep 2
  fi
}
start_wm() {
  openbox >/dev/null 2>"$scratch/openbox.err" &
  wm_pid=$!
  for _ in $(seq 1 450); do
    wm_ready && return 0
    kill -0 "$wm_pid" 2>/dev/null || { wm_pid=""; return 1; }
    sleep 0.2
  done
  return 0
}
started=""
for attempt in 1 2 3; do
  if start_wm; then started=yes; break; fi
  sleep 0.5
done
if [ -z "$started" ]; then
  echo "FAIL: openbox ended at start three times:" >&2
  cat "$scratch/openbox.err" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
status=$?
exit "$status"
