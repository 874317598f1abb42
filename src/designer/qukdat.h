// The quick data options dialog (template "DBSIDXOPT", command 608): whether the active report
// uses quick data, and the largest number of rows it reads (0: no limit), the two values the
// automation commands SET.USEQUICKDATA and SET.MAXROWS set too.
#pragma once

#include "win16/forward.h"

inline constexpr unsigned CMD_QUKDAT = 608;  // the command that opens it, also its help id
inline constexpr int IDC_QUKDAT = 596, IDC_MAXROW = 598;

// Ends with IDOK (the values stored) or IDCANCEL (nothing changed). An empty row field, or
// one without a number, stores 0; a number outside 0 to 65535 is refused with message
// S_VALRNG and keeps the dialog open.
win::LRESULT qukdatdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
