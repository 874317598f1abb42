#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the sample run need.
# Idempotent: runs apt-get update and install only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev bison
  qt6-base-dev libgl1-mesa-dev
  libsqlite3-dev sqlite3 unixodbc-dev unixodbc libsqliteodbc odbc-postgresql postgresql
  mariadb-server odbc-mariadb
  liblua5.4-dev libfreexl-dev pxlib-dev
  fonts-liberation2 fontconfig libfontconfig-dev poppler-utils
  cups printer-driver-cups-pdf libcups2-dev
  libreoffice-writer-nogui
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
