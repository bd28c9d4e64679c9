#!/usr/bin/env bash
# Configures and builds into build/ (or $TARVEK_BUILD_DIR). TARVEK_UNITY=ON makes the unity build
# that CI uses (faster from clean; the default build keeps every source compiling alone).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVEK_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEK_UNITY="${TARVEK_UNITY:-OFF}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
