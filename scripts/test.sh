#!/usr/bin/env bash
# Set-up, build and every test on a fresh Debian 12 machine: installs every package the
# project needs (scripts/setup.sh), then `make test` (the normal and sanitizer builds with
# all their tests, and the fuzz targets for a bounded time). JOBS=n sets the parallel jobs
# of the builds and of CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec make test
