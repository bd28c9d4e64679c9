#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program on a root folder
# (the first argument; the user's home folder when none is given).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
exec "${TARVEK_BUILD_DIR:-$here/build}/tarvek" "$@"
