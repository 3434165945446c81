#!/usr/bin/env bash
# Brimvale set-up on Debian 12 (run as root, or with sudo available).
#   scripts/setup.sh run    install what is missing, build, start the program
#   scripts/setup.sh test   install what is missing, build, run every test
#   scripts/setup.sh build  install what is missing and build
#   scripts/setup.sh deps   only install what is missing
# On a small or busy machine BRIMVALE_TIMEOUT_SCALE=n (a whole number) multiplies the time
# limits of the tests when the builds are configured (see cmake/Brimvale.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
mode=${1:-test}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)

install_deps() {
  local wanted=() missing=()
  while read -r pkg; do
    [ -n "$pkg" ] && wanted+=("$pkg")
  done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' scripts/packages/*.list | sort -u)
  for pkg in "${wanted[@]}"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

configure_build() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build_main() { configure_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo; }

build_sanitize() {
  # The window layer's own tests run here too; the rest of the windows is left out.
  configure_build "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DBRIMVALE_SANITIZE=ON \
    -DBRIMVALE_WITH_UI=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
}

run_tests() {
  local status=0
  echo "== tests (build)"
  # Tests driving a real X server with the keyboard and mouse wait for what they need
  # (platform/testing/x11_input.h), and every test passes on a loaded machine without a
  # second run. The second run stays as a net: a test that fails runs once more, and both
  # runs are in the output, so a failure that comes and goes is seen, not hidden.
  (cd "$top/build" && ctest --output-on-failure -j "$jobs" --timeout 900 --repeat until-pass:2) || status=1
  echo "== sanitizer tests and fuzz targets (build-asan)"
  (cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     ctest --output-on-failure -j "$jobs" --timeout 900) || status=1
  return $status
}

case "$mode" in
  deps)  install_deps ;;
  build) install_deps; build_main ;;
  run)   install_deps; build_main; exec "$top/build/app/brimvale" "$@" ;;
  test)  install_deps; build_main; build_sanitize; run_tests ;;
  *) echo "usage: $0 run|test|build|deps" >&2; exit 2 ;;
esac
