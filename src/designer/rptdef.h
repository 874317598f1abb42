// The layout window of a report ("QLWReportDef", the report window's child): the report's
// page at the session's zoom, scrolled in steps of 360 twips (a quarter inch). Its scroll
// operation also scrolls the preview, on the preview's own copy of the session.
//
// The runtime never shows it (its report window is hidden): it is the report session's view
// window, the keyboard focus of the report window, and the window the tools act in.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;

// The window procedure of "QLWReportDef" (creation parameter: the context). Every message
// makes the session of its report window active; mouse and tool messages go to the current
// tool's handler; sizes and scroll bars set the session's view.
win::LRESULT rptdefprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The active session's view size from a WM_SIZE's client size (lParam): in twips of the
// normal view (with snap, rounded to the layout grid), and the scroll ranges it leaves.
void setvwsiz(appctx* app, win::HWND wnd, win::LPARAM lp, int snap);

// Scrolls the active session's view window by a scroll-bar code (SB_LINEUP and down by one
// step, SB_PAGEUP and down by `page` steps, SB_THUMBPOSITION to `newpos`, SB_TOP and
// SB_BOTTOM to 0 and `max`; the others do nothing) within 0..max: the scroll origin moves
// (never past the page's edges), the window's pixels move with it and only the strip
// uncovered is painted again; the rulers and the section band table follow. `pos` is the
// session's position word, horizontal or vertical by `hrz`.
void scrrptwnd(appctx* app, int code, int newpos, uint16_t* pos, uint16_t page, uint16_t max, int hrz);
