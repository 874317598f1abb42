// The status bar: the frame's bottom strip for tool help, status and progress texts. The
// text itself is kept and drawn by setststxt; the window repaints it and draws the bar's
// frame. Window long 0 holds the text shown (a heap copy, null when none), the next one
// the application context.
#pragma once

#include "base/windlg.h"
#include "win16/forward.h"

inline constexpr int GWLP_STSAPP = int(sizeof(void*));
inline constexpr int STSBAREXTRA = 2 * int(sizeof(void*));

win::LRESULT stsbarprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
