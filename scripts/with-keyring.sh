#!/usr/bin/env bash
# Runs a command inside its own D-Bus session with an unlocked gnome-keyring, so that the tests
# exercise the real keyring path. The keyring lives in a temporary folder, never the user's.
set -euo pipefail
# Options are read before the command only: what follows the command is the command's own.
usage="usage: scripts/with-keyring.sh [--] COMMAND [ARGUMENT...]"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  --) shift ;;
  -*) echo "scripts/with-keyring.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
if [ -z "${TARVEK_KEYRING_SESSION:-}" ]; then
  exec dbus-run-session -- env TARVEK_KEYRING_SESSION=1 "$0" -- "$@"
fi
# The keyring and the command's temporary files (TMPDIR, where the tests make their folders) are
# kept in memory where /dev/shm is: the program syncs every file it writes whole, and on a disk
# that other builds and suites are writing to, each sync waited seconds.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
tmp=$(mktemp -d -p "$base" tarvek-keyring.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp/tmp"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Passed through, never listed, by others: an FTP server a test starts runs as nobody when root runs
# the tests, and must reach its account's folder in TMPDIR.
chmod 711 "$tmp"
eval "$(printf 'tarvek-test' | gnome-keyring-daemon --daemonize --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"
