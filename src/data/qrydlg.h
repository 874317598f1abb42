// The query-management dialogs of a report: DB_OPN makes a new query (from a database type
// or as a copy of another query), DELQRY deletes a query no part of the report uses, SETQRY
// chooses the report query. They work on the active session and mark its report changed.
#pragma once

#include "win16/forward.h"

struct appctx;
struct inp;
struct rptses;

// The report's own record behind a session (a child window's copy keeps flags of its own):
// the report window's record, or the session itself.
rptses* rptown(rptses* ses);
// The query a list box of queries has selected (its item data), or null.
inp* selqry(win::HWND dlg, int ctl);

// A new query, made the current one and put first in the session's list (with rpt also the
// report query, marked as made with a new report); DB_OPN (help id 300) names it and gives
// it its source. It is kept when the dialog ends with OK and the query is of no database or
// has an SQL text; otherwise it is freed again and the list is as it was. 1 when kept.
int creqry(appctx* app, int rpt);
win::LRESULT dbopndlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// DELQRY (list 401, Delete 121): the queries but the report query that nothing uses.
win::LRESULT delqrydlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// SETQRY (list 603, OK 604): the chosen query becomes the report query, opened and bound;
// when its binding fails the previous report query is put back.
win::LRESULT setqrydlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
