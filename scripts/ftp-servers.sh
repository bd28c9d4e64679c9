#!/usr/bin/env bash
# Fetches proftpd (with its TLS module) and pure-ftpd from Debian's archive and unpacks them into a
# folder of the build, for the FTP tests that start them beside vsftpd as their own processes: as FTP
# servers their packages conflict with vsftpd's, so they are never installed. Where they cannot be
# fetched (no archive reached, a package gone) nothing is unpacked, it says so, and those tests skip.
# An unpacked set is kept.
set -euo pipefail
usage="usage: scripts/ftp-servers.sh [FOLDER]   (default: the build folder's ftp-servers)"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  -*) echo "scripts/ftp-servers.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-${TARVEK_BUILD_DIR:-$here/build}/ftp-servers}
if [ -x "$dest/usr/sbin/proftpd" ] && [ -x "$dest/usr/sbin/pure-ftpd" ]; then
  exit 0
fi
packages=(proftpd-core proftpd-mod-crypto pure-ftpd pure-ftpd-common libhashkit2 libmemcached11
  libmemcachedutil2 libhiredis0.14 libpcre2-posix3)
debs=$(mktemp -d)
trap 'rm -rf "$debs" "$dest.new"' EXIT
# apt's own download user writes there.
chmod 755 "$debs"
fetch() { (cd "$debs" && apt-get download -q "${packages[@]}" >/dev/null 2>&1); }
if ! fetch; then
  # The package lists may be missing or old on a new machine.
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q >/dev/null 2>&1 || true
  if ! fetch; then
    echo "scripts/ftp-servers.sh: proftpd and pure-ftpd could not be fetched; their tests skip" >&2
    exit 0
  fi
fi
rm -rf "$dest.new"
mkdir -p "$dest.new"
for deb in "$debs"/*.deb; do
  dpkg-deb -x "$deb" "$dest.new"
done
rm -rf "$dest"
mv "$dest.new" "$dest"
echo "scripts/ftp-servers.sh: proftpd and pure-ftpd unpacked into $dest"
