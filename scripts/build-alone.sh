#!/usr/bin/env bash
# Compiles every source with clang alone (no unity batches), without optimisation or debug
# information, into build-alone/ (or $TARVEK_ALONE_BUILD_DIR), every warning an error. It shows a
# source that compiles only inside its batch (a missing #include) and code that only GCC takes.
# Only the sources are compiled (with the code generated for them, moc's): nothing is linked, which
# the everyday build does. ccache, when installed, serves what was compiled before. No test is run.
set -euo pipefail
usage="usage: scripts/build-alone.sh"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  ?*) echo "scripts/build-alone.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVEK_ALONE_BUILD_DIR:-$here/build-alone}
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
  -DTARVEK_UNITY=OFF -DTARVEK_WERROR=ON >/dev/null
# Every object file of the build, and nothing that links them.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p')
[ "${#objects[@]}" -gt 0 ] || { echo "scripts/build-alone.sh: no source to compile in $build" >&2; exit 1; }
ninja -C "$build" -j "$(nproc)" "${objects[@]}"
