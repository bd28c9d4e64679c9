#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent: packages already present are left as they are.
set -euo pipefail
usage="usage: scripts/setup.sh"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  ?*) echo "scripts/setup.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
esac

packages=(
  # build
  g++ cmake ninja-build ccache pkg-config clang-format
  # the linker of every program and test (GNU ld takes three times as long)
  lld
  # fuzz targets: clang (its libFuzzer and sanitizer runtimes follow below, for its release)
  clang
  # Qt 6: widgets, SQL (SQLite), print support, Italian translations of Qt's own dialogs
  qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n
  # SQLite's C API: prepared statements of the hot loops, and the import benchmark's floor
  libsqlite3-dev
  # tests
  googletest libgmock-dev libgtest-dev libbenchmark-dev xvfb xauth poppler-utils
  # the printed barcodes are read back by a scanner in the tests
  zbar-tools
  # benchmarks: the sqlite3 shell's .import is the floor of the price-list import
  sqlite3
  # fonts for reports (metric twins of Courier New, Arial, Times New Roman)
  fonts-liberation fonts-dejavu-core
  # outside-world layers: FTP/SMTP, archives, keyring, .xls through LibreOffice, mail hand-over
  libcurl4-openssl-dev libarchive-dev qtkeychain-qt6-dev libreoffice-calc-nogui xdg-utils
  # signatures of the program's releases
  libsodium-dev
  # their test servers and the keyring the tests run against (D-Bus session, gnome-keyring)
  python3-pyftpdlib python3-aiosmtpd python3-openssl gnome-keyring dbus dbus-daemon
  # the FTPS server most shops' distributors run, started by its test on loopback (not as a service)
  vsftpd
  # foreign Access databases (read only, through its command-line tools)
  mdbtools
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
updated=no

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  if [ "$updated" = no ]; then
    $SUDO apt-get update -q
    updated=yes
  fi
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
}

vsftpd_before=$(dpkg-query -W -f='${Status}' vsftpd 2>/dev/null || true)
install_missing "${packages[@]}"
# Installed here only for its test, which starts it itself: the system service the package starts
# (listening on every address) is stopped and left off.
if [[ "$vsftpd_before" != *"install ok installed"* ]] && command -v systemctl >/dev/null; then
  $SUDO systemctl disable --now vsftpd >/dev/null 2>&1 || true
fi
# The sanitizer and libFuzzer runtimes of the clang release installed (libclang-rt-14-dev on
# Debian 12, another number on the next release).
clang_major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-${clang_major}-dev"
