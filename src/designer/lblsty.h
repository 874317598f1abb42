// Label stocks: the label template file "qlwlabel.dat" and the layout of a label report
// for one of its stocks.
//
// The file is plain text, one stock a line: ten comma-separated fields (name, a word that
// is not used, top margin, left margin, labels across, labels down, label width, label
// height, column gap, continuous), lengths in inches; a line that begins with "*" is a
// comment. It is looked for in the current folder, then beside the program.
#pragma once

#include "win16/forward.h"

struct appctx;

// Lays out the active report for the stock (names compared ignoring case, over the
// name's own length). 1 when one line matched; 0 when the file is missing (message S_NOLBLFIL),
// no line matches, or a second line matches too (the first one's layout stays).
int lodlblsty(appctx* app, const char* name);
// The label style dialog "LABSTY": the stocks of the file in list 162 (OK once one is
// selected, a double click is OK); OK lays the report out for the selected stock and ends
// with 1, Cancel with 2; a missing file gives message S_NOLBLFIL and ends it with 2.
win::LRESULT labstydlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
