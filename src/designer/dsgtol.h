// The design tools: the handler tools of the tool table, which the layout window hands its
// mouse messages and the tool messages (WM_TOLSEL when a tool is made current, WM_TOLEND when
// it stops being current). A one-shot tool does its work on WM_TOLSEL and gives control
// back to the selection tool.
#pragma once

#include "win16/forward.h"

struct appctx;

// The view toggle: posts Normal view to the frame when the active report is in page view,
// else Page View; then the selection tool is current again. 1 for WM_TOLSEL, else 0.
int16_t vwtol(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
