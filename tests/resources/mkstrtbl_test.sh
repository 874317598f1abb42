#!/usr/bin/env bash
# The string-table generator (src/resources/build/mkstrtbl.cpp) over small strings files:
# a name takes its text's number and leaves the text whole; a text that begins like a name
# writes its first letter escaped; a repeated name or id stops the build.
# Usage: mkstrtbl_test.sh MKSTRTBL
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
bad() {
  echo "mkstrtbl: $1" >&2
  fail=1
}

printf '%s\n' '# a comment' \
  '1228 S_OPNFIL Unable to open file %s.' \
  '1381 S_PCTUSD  PercentOfTotal used.' \
  '522 KALDO' \
  '7 S_EMPTY' \
  '8 \x53_LIKE a name' \
  '9 S_BKSL ends in \\' > "$dir/a.txt"
printf '%s\n' '1250 Preview for ' > "$dir/b.txt"
if ! "$tool" "$dir/t.inc" "$dir/n.h" "$dir/a.txt" "$dir/b.txt"; then
  bad "refused good strings files"
else
  want_tbl='// Generated from src/resources/strings/*.txt: do not edit.
{7, ""},
{8, "\x53_LIKE a name"},
{9, "ends in \\"},
{522, "KALDO"},
{1228, "Unable to open file %s."},
{1250, "Preview for "},
{1381, " PercentOfTotal used."},'
  [ "$(cat "$dir/t.inc")" = "$want_tbl" ] || bad "table: $(cat "$dir/t.inc")"
  want_hdr='inline constexpr unsigned S_EMPTY = 7;      // ""
inline constexpr unsigned S_BKSL = 9;       // "ends in \\"
inline constexpr unsigned S_OPNFIL = 1228;  // "Unable to open file %s."
inline constexpr unsigned S_PCTUSD = 1381;  // " PercentOfTotal used."'
  [ "$(grep constexpr "$dir/n.h")" = "$want_hdr" ] || bad "header: $(cat "$dir/n.h")"
  # The header compiles, and a name is its text's number.
  printf '#include "n.h"\nstatic_assert(S_OPNFIL == 1228 && S_BKSL == 9);\nint main() { return 0; }\n' > "$dir/use.cpp"
  ${CXX:-c++} -std=c++20 -fsyntax-only -Werror -Wall -I"$dir" "$dir/use.cpp" || bad "the header does not compile"
fi

for dup in '1228 S_OPNFIL again' '1229 S_OPNFIL other text'; do
  printf '%s\n' "$dup" > "$dir/c.txt"
  if "$tool" "$dir/t2.inc" "$dir/n2.h" "$dir/a.txt" "$dir/c.txt" 2> "$dir/err"; then
    bad "accepted a repeated id or name: $dup"
  elif ! grep -q "twice\|given twice" "$dir/err"; then
    bad "no reason for: $dup"
  fi
done

[ $fail -eq 0 ] && echo "mkstrtbl: names and texts as written"
exit $fail
