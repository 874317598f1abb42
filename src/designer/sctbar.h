// The section bar (class "QLWStructure"): the strip beside a report's layout window that
// names each section beside its band. A click selects the section under it. Window long 0
// holds the application context.
#pragma once

#include "win16/forward.h"

win::LRESULT sctbarprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
