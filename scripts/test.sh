#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (headless, in parallel).
set -euo pipefail
usage="usage: scripts/test.sh"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  ?*) echo "scripts/test.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
build=${TARVEK_BUILD_DIR:-$here/build}
# proftpd and pure-ftpd for the FTP tests that start them (they skip without).
"$here/scripts/ftp-servers.sh" "$build/ftp-servers"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# Each ctest entry runs in a D-Bus session with an unlocked keyring of its own
# (scripts/with-keyring.sh, named in the entries).
ctest --output-on-failure -j "$(nproc)" --timeout 300
