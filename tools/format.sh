#!/usr/bin/env bash
# The code's format: every C++ source and header of the project as .clang-format lays it out.
#
#   tools/format.sh [ROOT]           reformats the files in place
#   tools/format.sh --check [ROOT]   lists the files that differ and fails when any does
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
fmt=""
for c in clang-format-14 clang-format; do
  if command -v "$c" >/dev/null 2>&1; then fmt=$c; break; fi
done
if [ -z "$fmt" ]; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'platform/*.cpp' 'platform/*.h' 'tests/*.cpp' 'tests/*.h' \
  'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h' 2>/dev/null || true)
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(find src platform tests tools bench \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
fi
if [ $check -eq 0 ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$fmt" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "format: $f differs from .clang-format's layout (run tools/format.sh)" >&2
    bad=1
  fi
done
exit $bad
