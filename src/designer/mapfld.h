// The field-mapping dialogs: the question about a report field that no result column feeds
// (BADMAP), and the field-mapping dialog MAPFLD it leads to, in which each database field
// of the report is given a column of the report query, or none.
#pragma once

#include "win16/forward.h"

struct appctx;

// The BADMAP dialog (help id 952): 100 edit the query, 101 go on, 102 map the fields, 2
// cancelled (also when no one can answer).
int badmapdlg(appctx* app);
win::LRESULT badmapdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);

// MAPFLD (help id 212) on the active session: 1 for OK, 2 cancelled.
int mapflddlg(appctx* app);
win::LRESULT mapflddlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The text that names a query column in the dialog: "table.column" with a table name, else
// the column name, a blank, "#" and its number; cut to the buffer.
void fmtcolref(const char* tbl, const char* col, int num, char* out, int size);
