#!/usr/bin/env bash
# Runs the browser's X11 test on a real X server (Xvfb) with the xcb platform.
# Usage: run_xvfb_browser.sh <test executable>
set -u
exe=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: xvfb-run is not installed (package xvfb); the X11 test cannot run in CI" >&2
    exit 1
  fi
  echo "SKIP: xvfb-run is not installed (package xvfb)"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  env QT_QPA_PLATFORM=xcb "$exe" --gtest_filter='Xvfb.*' --gtest_brief=1
