#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: installs what the program needs
# (scripts/setup.sh program), builds kaldorun, kaldodde and sqlite2dbf into build/ (no tests, no
# benchmarks), makes the sample data and runs the sample sales listing (examples/listing.kdf)
# to text, RTF and PDF, then prints where the three files are.
#
#   scripts/sample.sh        JOBS=n sets the build's parallel jobs, CMAKE_FLAGS adds cmake options
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh program

# shellcheck disable=SC2086 # CMAKE_FLAGS is a list of options
cmake -S . -B build -G Ninja -DKALDO_TESTS=OFF -DKALDO_BENCH=OFF ${CMAKE_FLAGS:-}
cmake --build build -j "${JOBS:-$(nproc)}" --target kaldorun kaldodde sqlite2dbf

examples/mksampledb.sh examples/sample.db
examples/mksampledata.sh examples/sample.db examples/data

# The reports read data\*.DBF from the current folder; the PDF printer writes the report's
# name with ".pdf" there.
cd examples
outs=(listing.txt listing.rtf listing.pdf)
rm -f "${outs[@]}"
../build/src/kaldorun /T listing.txt listing.kdf
../build/src/kaldorun /R listing.rtf listing.kdf
../build/src/kaldorun /P listing.kdf
echo "sample: the sales listing as text, RTF and PDF:"
for f in "${outs[@]}"; do
  [ -s "$f" ] || { echo "sample: $PWD/$f was not written" >&2; exit 1; }
  echo "  $PWD/$f"
done
