// The field-mapping dialogs: the question about a report field that no result column feeds
// (BADMAP). The field-mapping dialog MAPFLD it leads to is not part of the runtime yet.
#pragma once

#include "win16/forward.h"

struct appctx;

// The BADMAP dialog (help id 952): 100 edit the query, 101 go on, 102 map the fields, 2
// cancelled (also when no one can answer).
int badmapdlg(appctx* app);
win::LRESULT badmapdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
