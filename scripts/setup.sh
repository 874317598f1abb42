#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, make and the compilers included, so
# that it runs first on a bare machine (as root, or as a user who may use sudo).
#
#   scripts/setup.sh            everything: the program, the tests, the benchmarks, the fuzz build
#   scripts/setup.sh program    only what building the program and running the sample needs
#
# Idempotent: runs apt-get update and install only when a package is missing.
set -euo pipefail

# Building kaldorun and sqlite2dbf, making the sample data and running the sample reports.
program=(
  build-essential cmake ninja-build pkg-config bison
  qt6-base-dev libgl1-mesa-dev qt6-image-formats-plugins
  libsqlite3-dev sqlite3 unixodbc-dev unixodbc
  liblua5.4-dev libfreexl-dev pxlib-dev
  fonts-liberation2 fontconfig libfontconfig-dev libxcb1-dev zlib1g-dev
)
# The tests (real ODBC drivers with PostgreSQL and MariaDB servers, CUPS with its PDF
# printer and its library for the tests' own CUPS server, LibreOffice to open RTF exports,
# poppler to read PDF files, the locales the locale tests switch to), the benchmarks and
# the fuzz build's clang and the format check's clang-format; an X server of its own with a window manager and the X tools the
# desktop tests drive and inspect the program's windows with.
tests=(
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqliteodbc odbc-postgresql postgresql
  mariadb-server odbc-mariadb
  poppler-utils qpdf
  cups printer-driver-cups-pdf libcups2-dev
  libreoffice-writer-nogui
  locales
  xvfb openbox xdotool x11-utils
)

case "${1:-all}" in
  all) packages=("${program[@]}" "${tests[@]}") ;;
  program) packages=("${program[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [program]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
asroot=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: not root and no sudo: run scripts/setup.sh as root" >&2; exit 1; }
  asroot=(sudo)
fi
# Through env, since sudo drops the caller's environment.
"${asroot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${asroot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
