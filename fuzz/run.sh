#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers into build-fuzz/ (or $TARVEK_FUZZ_BUILD_DIR)
# and runs each for a fixed time (default 5 s) from its seed corpus. New inputs found go to a
# scratch folder, not into the repository. Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
usage="usage: fuzz/run.sh [SECONDS] [TARGET...]"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  -*) echo "fuzz/run.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
case "${1:-5}" in
  *[!0-9]*) echo "fuzz/run.sh: SECONDS is a whole number: $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVEK_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-5}
shift || true
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEK_FUZZ=ON -DTARVEK_TESTS=OFF -DTARVEK_BENCH=OFF >/dev/null
# A target is named with or without its "_fuzz" ending (numbers or numbers_fuzz).
targets=()
for t in "$@"; do targets+=("${t%_fuzz}_fuzz"); done
if [ "${#targets[@]}" -eq 0 ]; then
  for f in "$here"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  mkdir -p "$scratch/$name"
  echo "== $t (${seconds}s)"
  mkdir -p "$build/fuzz/artifacts"
  status=0
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/artifacts/$name-" "$scratch/$name" "$here/fuzz/corpus/$name" \
    >"$scratch/$name.log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|==[0-9]+==ERROR|invariant|SUMMARY)" "$scratch/$name.log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$scratch/$name.log"
    exit "$status"
  fi
done
