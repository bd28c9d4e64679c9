#!/usr/bin/env bash
# Configures and builds into build/ (or $TARVEK_BUILD_DIR). TARVEK_WERROR=ON makes every compiler
# warning an error, as CI does. TARVEK_TARGETS (names apart by spaces) builds only those targets;
# unset, everything is built.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVEK_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEK_WERROR="${TARVEK_WERROR:-OFF}" "$@" >/dev/null
targets=()
for t in ${TARVEK_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
