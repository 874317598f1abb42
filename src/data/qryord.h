// The sort dialog QRYORD: a query's sort list edited directly. The available columns of
// every table (437) move into the sort list (436) and back; a sort line moves up and down
// and is made ascending or descending; OK builds the query's sort entries from the lines in
// order and generates its SQL text again. And the list routines the dialog is built from,
// which other list dialogs share.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct inp;

// The dialog procedure (help id 653); it works on the active session's current query.
win::LRESULT qryorddlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// Runs the sort dialog on the active session's current query; 1 for OK.
int runqryord(appctx* app);

// The selected line of list `from` moved to the end of list `to` with its item data, unless
// `to` already has a line of that text (ignoring case); the next line of `from` is selected,
// or, when it is empty, button `frombtn` disabled; the moved line is selected and button
// `tobtn` enabled. The line's index in `to`, or -1 when none was moved there.
int xfrlstitm(win::HWND dlg, int from, int to, int frombtn, int tobtn);
// The selected line of a list moved one place up (dir -1) or down (+1) with its item data,
// and kept selected; nothing at the list's end.
void movlstitm(win::HWND dlg, int lst, int dir);
// Sort lines: the line's item data, a column, becomes a new sort item {column, ascending};
// unwrapped again, its plain column text is written back when it was descending, the item
// freed and the column its item data again.
int wrpsrtitm(appctx* app, win::HWND dlg, int lst, int idx);
void unwsrtitm(appctx* app, win::HWND dlg, int lst, int idx);
// The selected sort line made descending (desc 1) or ascending: its text rebuilt with or
// without " DESC" at the same place, the list's horizontal extent widened when needed.
void setsrtdir(appctx* app, win::HWND dlg, int lst, int desc);

// Reloads the rows of the query window that shows the query and repaints it; the shell
// registers it at start-up (null: no query window).
extern void (*qryrowhook)(appctx* app, inp* q);
