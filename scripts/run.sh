#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program on a root folder: the first argument,
# or else the demo root (demo/ beside the sources), whose catalogue is imported from a generated
# demo price list the first time.
set -euo pipefail
usage="usage: scripts/run.sh [ROOT]"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  -*) echo "scripts/run.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "$usage" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
# Only what the window needs; scripts/test.sh builds the tests and benchmarks.
TARVEK_TARGETS="tarvek demo_root" "$here/scripts/build.sh"
build=${TARVEK_BUILD_DIR:-$here/build}
if [ $# -eq 0 ]; then
  root="$here/demo"
  if [ ! -d "$root" ]; then
    # Made aside and put in place whole, so a failed run leaves no half-made root.
    rm -rf "$root.new"
    "$build/bench/demo_root" "$root.new"
    mv "$root.new" "$root"
  fi
  set -- "$root"
fi
exec "$build/tarvek" "$@"
