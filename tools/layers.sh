#!/usr/bin/env bash
# The layer check. The folders of src/ are layers, bottom first (the one place the order is
# written down):
ORDER="core base data document engine output designer shell"
#
# - A header includes headers of its own folder, of lower folders and of the platform only,
#   so headers form no cycle between folders.
# - A .cpp file includes a higher folder's header only when the header is an entry header
#   listed below for the file's folder, with the reason the callee lives higher up (a
#   higher folder may also register a hook at start-up instead).
# - platform/ includes nothing of src/; src/resources (the program's resource tables)
#   includes nothing of the layers, and only the program entry src/main.cpp includes it.
# - The page composer's files (src/output/bck*) include no window header of the
#   platform: they reach windows through base's helpers (base/windlg.h and its kin).
# - An entry no file needs any more is an error too, so the list stays as short as it is
#   true.
#
# Usage: tools/layers.sh [SOURCE_DIR]; prints every breach and exits 1 when there is one;
# with --list it prints the entry headers and their number.

# Entry headers: the header, the lower folders that may include it, and why.
ENTRIES='
data/frt.h            base                the diagnostic commands switch the fetch layer'"'"'s database call trace
designer/lblsty.h     document            the label report generator loads label stocks and runs the label style dialog
designer/sumfnc.h     document            the crosstab generator writes summary function calls
designer/tolbar.h     base                a tool state that changes redraws its button
designer/winrul.h     document            reading or generating a report applies the page margins to the ruler
document/coldef.h     base                page size, printer change and invalidation work on the table styles
document/crsdef.h     data                the group check reads the crosstab definition
document/datobj.h     base,data           report variables: pictures count their references, queries bind and name them
document/docobj.h     base,data           document objects and frerec, through which lists and query parts are freed
document/qlwsct.h     base,data           sections: the page size lays them out, the group check reads group sections
document/qlwsel.h     base                the Format Character dialog reads and sets the selection'"'"'s format
document/qlwtxt.h     base                the diagnostic commands dump a text object
document/txtobj.h     base                text records: paragraph borders, field and subreport blocks
document/winopn.h     data                the report reader'"'"'s data-file checks and report-query run
engine/engbkt.h       data,document       bucket tables: the fetch layer reads them, texts and copies hold references
engine/engcvt.h       base,data,document  conversions of dates and values between datatypes and pictures
engine/enggen.h       data                the check of a parameter'"'"'s value before its query runs
engine/engllr.h       document            the formula parser and the formulas'"'"' links, which the reader builds
engine/engprs.h       base                the name checks refuse the formula language'"'"'s reserved words
engine/engutl.h       data,document       the engine'"'"'s value records, datatypes and structure types
output/bckrun.h       base,document,engine  the run record: the abort dialog stops it, the RTF export writes for it, the engine hands instances to its composer
output/drwobj.h       base,document       the colour table, the drag feedback and the object painter
output/picimp.h       document            picture-filter entries and pictures, which the document frees
output/twpcrd.h       base,document       twips coordinates on their way to GDI: scroll origin and clipping
output/txtedt.h       base,document       the edited text: insertion point, typing font, table rows, typed characters
output/wintxt.h       document            the text layout into display lines, which editing and the reader need
shell/mcrdef.h        document            the macro records the reader and the writer read and write
shell/mcreng.h        output              run start runs the report'"'"'s automatic macro "ReportStart"
shell/mcrfnc.h        engine              the report'"'"'s macro functions, which formulas call
shell/wincdl.h        data                the Open dialog that finds a missing data file
shell/wincmd.h        document            deleting the selection
shell/windde.h        document,output     the memory output block (handle -1) of DDE replies, clipboard copies and exports
shell/windlgut.h      base,data,designer,document,output  the dialog layer: centring, the nesting stack, lengths as dialogs show them
shell/winfil.h        data,document,engine,output  the report file commands: open, close, the Open dialog'"'"'s filters
shell/winmdi.h        designer,document,output  the report and preview windows and the frame'"'"'s run message
shell/winmdirun.h     output              the page composer pushes a section'"'"'s subreports on the run driver'"'"'s report stack
shell/winntf.h        base,output         client notifications: error and event texts, the section hook
'

# The platform's window headers, which the page composer's files do not include.
WINDOW_HEADERS="win16/window.h win16/message.h win16/mdi.h win16/accel.h win16/dialog.h win16/controls.h win16/menu.h win16/msgbox.h win16/cursor.h"

set -u
list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

declare -A rank entry_from entry_used
n=0
for f in $ORDER; do
  rank[$f]=$n
  n=$((n + 1))
done

count=0
while read -r hdr from why; do
  [ -n "$hdr" ] || continue
  entry_from[$hdr]=$from
  count=$((count + 1))
  [ $list -eq 1 ] && printf '%-20s %-40s %s\n' "$hdr" "$from" "$why"
done <<< "$ENTRIES"
if [ $list -eq 1 ]; then
  echo "$count entry headers"
  exit 0
fi

fail=0
breach() {
  echo "layers: $1" >&2
  fail=1
}

# Every quoted include of src/ and platform/: "file:line:header".
while IFS=: read -r file line text; do
  hdr=${text#*\"}
  hdr=${hdr%%\"*}
  hfold=${hdr%%/*}
  [ "$hfold" != "$hdr" ] || continue
  case $file in
    platform/*)
      if [ -n "${rank[$hfold]+x}" ] || [ "$hfold" = resources ]; then
        breach "$file:$line includes $hdr: the platform includes nothing of src/"
      fi
      continue
      ;;
  esac
  rest=${file#src/}
  ffold=${rest%%/*}
  [ "$ffold" != "$rest" ] || ffold=""   # src/main.cpp: the program, above every layer
  if [ "$ffold" = resources ]; then
    if [ -n "${rank[$hfold]+x}" ]; then
      breach "$file:$line includes $hdr: the resource tables include nothing of the layers"
    fi
    continue
  fi
  if [ "$hfold" = resources ]; then
    [ -z "$ffold" ] || breach "$file:$line includes $hdr: only src/main.cpp includes the resource tables"
    continue
  fi
  if [ "$ffold" = output ] && [[ $file == src/output/bck* ]]; then
    for w in $WINDOW_HEADERS; do
      [ "$hdr" != "$w" ] || breach "$file:$line includes $hdr: the page composer reaches windows through base's helpers"
    done
  fi
  [ -n "$ffold" ] || continue
  [ -n "${rank[$ffold]+x}" ] || { breach "$file: src/$ffold is not in the layer order"; continue; }
  [ -n "${rank[$hfold]+x}" ] || continue   # the platform, generated tables
  [ "${rank[$hfold]}" -gt "${rank[$ffold]}" ] || continue
  case $file in
    *.cpp) ;;
    *)
      breach "$file:$line includes $hdr: a header includes no higher folder ($ffold is below $hfold)"
      continue
      ;;
  esac
  if [ -n "${entry_from[$hdr]+x}" ] && [[ ",${entry_from[$hdr]}," == *",$ffold,"* ]]; then
    entry_used[$hdr:$ffold]=1
  else
    breach "$file:$line includes $hdr: $ffold is below $hfold and $hdr is no entry header for $ffold"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.cpp' --include='*.h' --include='*.inc' src platform)

for hdr in "${!entry_from[@]}"; do
  hfold=${hdr%%/*}
  IFS=, read -ra froms <<< "${entry_from[$hdr]}"
  for f in "${froms[@]}"; do
    if [ -z "${rank[$f]+x}" ] || [ -z "${rank[$hfold]+x}" ] || [ "${rank[$f]}" -ge "${rank[$hfold]}" ]; then
      breach "entry header $hdr: $f is no folder below $hfold"
    elif [ -z "${entry_used[$hdr:$f]+x}" ]; then
      breach "entry header $hdr is listed for $f, but no file of src/$f includes it"
    fi
  done
done

[ $fail -eq 0 ] && echo "layers: $ORDER hold ($count entry headers)"
exit $fail
