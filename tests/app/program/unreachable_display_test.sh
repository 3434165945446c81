#!/usr/bin/env bash
# The program started with a display named that nothing answers (DISPLAY naming no X
# server, WAYLAND_DISPLAY naming no compositor, or both): it must say which display cannot
# be reached, print nothing of Qt's platform start-up, make no data folder, and end with
# status 1 instead of an abort. Run on a live X server (run_wm_test.sh), a live DISPLAY
# beside a dead WAYLAND_DISPLAY must still start the program.
# Usage: unreachable_display_test.sh <program>
set -u
program=$1
scratch=$(mktemp -d)
live_pid=""
stop() {
  [ -n "$live_pid" ] && kill "$live_pid" 2>/dev/null && wait "$live_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap stop EXIT

# A display number no X server holds (no lock file, no socket).
dead=""
for n in $(seq 90 299); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then dead=":$n"; break; fi
done
[ -n "$dead" ] || { echo "FAIL: no free display number"; exit 1; }
no_compositor="brimvale-no-compositor"
failures=0

# Runs the program in fresh folders with the environment given (NAME=value ... or -u NAME).
run() {
  local home="$scratch/run$RANDOM"
  mkdir -p "$home/runtime"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    HOME="$home" BRIMVALE_HOME="$home/data" BRIMVALE_CONFIG="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    "$@" timeout 60 "$program" >"$scratch/out" 2>"$scratch/err"
  status=$?
  made_data=no
  [ -e "$home/data" ] && made_data=yes
}

check_refused() {  # <case> <names that must be said...>
  local what=$1
  shift
  local problems=""
  [ "$status" -eq 1 ] || problems="$problems; status $status, not 1"
  grep -q "cannot be reached" "$scratch/err" || problems="$problems; no 'cannot be reached'"
  for name in "$@"; do
    grep -qF "\"$name\"" "$scratch/err" || problems="$problems; the display $name is not named"
  done
  if grep -qiE "platform plugin|Reinstalling|could not connect" "$scratch/err"; then
    problems="$problems; Qt's start-up message was printed"
  fi
  [ "$made_data" = no ] || problems="$problems; the data folder was made"
  if [ -n "$problems" ]; then
    echo "FAIL ($what)${problems}"
    echo "--- stderr:"
    cat "$scratch/err"
    failures=$((failures + 1))
  else
    echo "PASS ($what): $(head -1 "$scratch/err")"
  fi
}

run DISPLAY="$dead"
check_refused "DISPLAY=$dead without a server" "$dead"
run WAYLAND_DISPLAY="$no_compositor"
check_refused "WAYLAND_DISPLAY=$no_compositor without a compositor" "$no_compositor"
run DISPLAY="$dead" WAYLAND_DISPLAY="$no_compositor"
check_refused "both named, neither there" "$dead" "$no_compositor"

# A live X server beside a dead compositor: the program comes up and shows its window.
if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null 2>&1; then
  live="$DISPLAY"
  home="$scratch/live"
  mkdir -p "$home/runtime"
  env -u QT_QPA_PLATFORM DISPLAY="$live" WAYLAND_DISPLAY="$no_compositor" HOME="$home" \
    BRIMVALE_HOME="$home/data" BRIMVALE_CONFIG="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    "$program" >"$scratch/live.log" 2>&1 &
  live_pid=$!
  shown=no
  for _ in $(seq 1 600); do
    kill -0 "$live_pid" 2>/dev/null || break
    if DISPLAY="$live" xdotool search --onlyvisible --name "^Brimvale$" >/dev/null 2>&1; then shown=yes; break; fi
    sleep 0.2
  done
  if [ "$shown" = yes ]; then
    echo "PASS (live DISPLAY, dead WAYLAND_DISPLAY): the program showed its window"
  else
    echo "FAIL (live DISPLAY, dead WAYLAND_DISPLAY): the program showed no window"
    cat "$scratch/live.log"
    failures=$((failures + 1))
  fi
else
  echo "note: no live X server here (run under run_wm_test.sh); the live-display case was not run"
fi
[ "$failures" -eq 0 ]
