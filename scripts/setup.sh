#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build ccache pkg-config clang-format
  # fuzz targets: clang with the libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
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
  # foreign Access databases (read only, through its command-line tools)
  mdbtools
  # tests: the printed barcodes are decoded with zbarimg
  zbar-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
