// The query commands that reach windows: a query opened for editing in the query window, and
// a new report made around a query (a copy of the active report's, or a new one).
#pragma once

#include "win16/forward.h"

struct appctx;
struct inp;

// Opens the query in the session's query window (made when there is none): the query
// becomes the current one and shows its rows when the program shows query results; the
// caption names the query, the report and the database type. A query of no database gives
// 1 at once; 0 when the query cannot be opened.
int opnqrywnd(appctx* app, inp* q);
// Command 301, a query opened for editing: the query given, else the report's only query
// (those of no database left out), else the one picked in dialog PCKQRY (list 503, Edit
// 152 or a double click). A bucket-table query picks its bucket table; any other opens in
// the query window.
void pckqry(appctx* app, inp* q);
win::LRESULT pckqrydlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The new-report command: a report window whose report query is a copy of the active
// report's (after the question "Use current database query?") or a new query (the DB_OPN
// dialog). A query of no database makes a blank report; any other goes through the column
// and report-style dialogs. 1, or 0 with the new window gone.
int crerpt(appctx* app, win::HWND wnd);

// The dialogs the new-report command needs from the query builder and the designer, which
// they register (null: not there, the command fails): the choice of a query's report
// columns (help id 698) and of the report's style; each gives 1 for OK.
struct newrptdlg {
  int (*qrycol)(appctx* app, inp* q) = nullptr;
  int (*rptsty)(appctx* app) = nullptr;
};
extern newrptdlg newrpthook;
