#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (.clang-format), and
# names the files. `scripts/check-format.sh --fix` formats them instead.
set -euo pipefail
usage="usage: scripts/check-format.sh [--fix]"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  "" | --fix) [ $# -le 1 ] || { echo "$usage" >&2; exit 2; } ;;
  *) echo "scripts/check-format.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--fix" ]; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -n 50 -P "$(nproc)" clang-format -i
  exit 0
fi
drift=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$drift" ]; then
  echo "Not formatted as .clang-format says (run scripts/check-format.sh --fix):" >&2
  echo "$drift" | sed 's/^/  /' >&2
  exit 1
fi
