#!/usr/bin/env bash
# Runs tests of windows on a real X server (Xvfb) with the xcb platform.
# Usage: run_xvfb_test.sh <test executable> [gtest filter, default 'Xvfb.*']
# Without xvfb-run the run fails in CI (CI=true) and is skipped (exit 77) elsewhere.
set -u
exe=$1
filter=${2:-'Xvfb.*'}
if ! command -v xvfb-run >/dev/null 2>&1; then
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: xvfb-run is not installed (package xvfb); the X11 test cannot run in CI" >&2
    exit 1
  fi
  echo "SKIP: xvfb-run is not installed (package xvfb)"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  env QT_QPA_PLATFORM=xcb "$exe" --gtest_filter="$filter" --gtest_brief=1
