// The multiple-document interface: the MDI client window ("MDIClient"), which fills the
// frame's client area and holds the document windows (MDI children), keeps one of them
// active, lists them at the end of the frame's Window menu (ids from the first child id
// on), arranges them, and shows the active child's title in the frame's caption while
// that child is maximised.
//
// Parameters use the 32-bit packings: WM_MDIACTIVATE sent to the client names the child to
// activate in wParam; the children themselves get it with the child losing the activation
// in wParam and the child gaining it in lParam. WM_MDISETMENU carries the frame menu in
// wParam and the Window menu in lParam (null: that one is kept) and returns the old frame
// menu; WM_MDIGETACTIVE returns the active child (and, when lParam points at a BOOL,
// whether it is maximised). A child's WM_CREATE receives the MDICREATESTRUCT as its
// creation parameter, with the creator's value in lParam.
#pragma once

#include "win16/forward.h"

namespace win {

struct MSG;

inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
inline constexpr UINT WM_MDICREATE = 0x0220, WM_MDIDESTROY = 0x0221, WM_MDIACTIVATE = 0x0222, WM_MDIRESTORE = 0x0223,
                      WM_MDINEXT = 0x0224, WM_MDIMAXIMIZE = 0x0225, WM_MDITILE = 0x0226, WM_MDICASCADE = 0x0227,
                      WM_MDIICONARRANGE = 0x0228, WM_MDIGETACTIVE = 0x0229, WM_MDISETMENU = 0x0230;
inline constexpr UINT MDITILE_VERTICAL = 0x0000, MDITILE_HORIZONTAL = 0x0001, MDITILE_SKIPDISABLED = 0x0002;

// The client's creation parameter.
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = nullptr;
  UINT idFirstChild = 0;
};

// WM_MDICREATE's lParam.
struct MDICREATESTRUCT {
  const char* szClass = nullptr;
  const char* szTitle = nullptr;
  HINSTANCE hOwner = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;  // CW_USEDEFAULT: the client's next cascade place
  DWORD style = 0;                   // WS_MINIMIZE, WS_MAXIMIZE, WS_HSCROLL, WS_VSCROLL
  LPARAM lParam = 0;
};

// The frame's default processing: commands of the Window menu's list activate their child,
// the client is kept as large as the frame's client area, the focus goes to the client.
LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp);
// A child's default processing: closing goes through the client (WM_MDIDESTROY), a click
// or the focus activates the child, the system menu's commands act on it.
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wp, LPARAM lp);
// Ctrl+F4 closes the active child, Ctrl+F6 (Shift for backwards) goes to the next one.
BOOL TranslateMDISysAccel(HWND client, const MSG* msg);

}  // namespace win
