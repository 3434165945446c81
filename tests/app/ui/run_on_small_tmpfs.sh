#!/bin/bash
# Runs a test with a small tmpfs of its own mounted in a private mount namespace, its folder
# named by $BRIMVALE_FULL_DISK: the mount lives and goes with the namespace, whatever way
# the test ends, and the host's mounts never see it. Needs root and unshare(1); without
# them it skips (77) on a developer's machine and fails in CI.
# Usage: run_on_small_tmpfs.sh <test program> [arguments...]
set -u
TMPFS_SIZE=1m
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null || ! command -v mount >/dev/null; then
  echo "needs root, unshare and mount to mount a small tmpfs"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
mountpoint=$(mktemp -d "${TMPDIR:-/tmp}/brimvale-tmpfs-XXXXXX") || exit 1
unshare --mount --propagation private sh -c '
  folder=$1; shift
  mount -t tmpfs -o size='"$TMPFS_SIZE"',mode=0700 brimvale-full-disk "$folder" || exit 1
  BRIMVALE_FULL_DISK=$folder "$@"' sh "$mountpoint" "$@"
status=$?
rmdir "$mountpoint"
exit $status
