#!/usr/bin/env bash
# Configures and builds into build/ (or $TARVEK_BUILD_DIR). TARVEK_WERROR=ON makes every compiler
# warning an error, as CI does. TARVEK_TARGETS (names apart by spaces) builds only those targets;
# unset, everything is built.
set -euo pipefail
usage="usage: scripts/build.sh [-DNAME=VALUE...]"
# Only cmake's cache settings pass; anything else is refused before cmake runs.
for a in "$@"; do
  case "$a" in
    -h | --help) echo "$usage"; exit 0 ;;
    -D?*) ;;
    *) echo "scripts/build.sh: unknown option $a" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVEK_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEK_WERROR="${TARVEK_WERROR:-OFF}" "$@" >/dev/null
targets=()
for t in ${TARVEK_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
