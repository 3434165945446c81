#!/usr/bin/env bash
# Runs a command with a settings folder on a read-only mount, as a person's may be: in a
# private mount namespace (unshare -m) a tmpfs of mode 0700 is mounted on a fresh folder,
# given the file `BRIMVALE.INI` from $READONLY_INI (when set), and made read-only; the
# command finds the folder in BRIMVALE_READONLY_SETTINGS. Read-only holds for root too. The
# mount lives only in the namespace, so it is gone when the command ends, on every path;
# the folder is removed by the trap.
# Usage: run_readonly_settings.sh <command> [arguments...]
# Where mounts cannot be made (no unshare, no right to mount) the run fails in CI
# (CI=true) and is skipped (exit 77) elsewhere.
set -u
folder=$(mktemp -d)
trap 'rmdir "$folder" 2>/dev/null' EXIT

refuse() {
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: $1" >&2
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

command -v unshare >/dev/null 2>&1 || refuse "unshare is missing (util-linux)"
unshare -m --propagation private true 2>/dev/null || refuse "no private mount namespace can be made here (needs root)"

# The inner shell mounts, checks that the folder refuses writes, then becomes the command.
unshare -m --propagation private bash -c '
  set -eu
  folder=$1
  shift
  mount -t tmpfs -o mode=0700,size=1m brimvale-settings "$folder"
  if [ -n "${READONLY_INI:-}" ]; then cp "$READONLY_INI" "$folder/BRIMVALE.INI"; chmod 0600 "$folder/BRIMVALE.INI"; fi
  mount -o remount,ro,bind "$folder" 2>/dev/null || mount -o remount,ro "$folder"
  if touch "$folder/.probe" 2>/dev/null; then echo "FAIL: the folder still takes writes" >&2; exit 1; fi
  export BRIMVALE_READONLY_SETTINGS="$folder"
  exec "$@"
' bash "$folder" "$@"
