// The tool bar and the tool table: the strip of picture buttons under the frame's menu bar,
// shared by every window kind. Each kind installs its own button list (the frame's
// settolset); every button stands for one entry of the tool table. A command tool sends
// its menu command to the frame; a handler tool becomes the layout window's current tool.
// The bar draws its buttons from one strip bitmap (cell 0 the up frame, cell 1 the down
// frame, cell k + 2 the face of table entry k) and tells its owner what happens through
// the notification callback installed with the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct toldef;
struct tolbtn;

inline constexpr uint16_t TOLCNT = 42;  // entries of the tool table
inline constexpr uint16_t TOLSEL = 7;   // the selection tool's index: current at start
inline constexpr uint16_t BTNWID = 26, BTNHGT = 22, TOLHGT = 28;

// Messages of the tool protocol: a tool was made current (wParam its index), it stops being
// current or its drag is cancelled, and (to the bar) activate the tool of index wParam.
inline constexpr win::UINT WM_TOLSEL = 0x7000, WM_TOLEND = 0x7001, WM_TOLACT = 0x7002;
// The bar's controls.
inline constexpr int IDC_FNTBOX = 50, IDC_SIZBOX = 51, IDC_TOLCLS = 53, IDC_TOLRUN = 54;

// The built-in tool table, in entry order.
extern const toldef toltbl0[TOLCNT];
// The built-in button lists by window kind (BTN_*), each ended by an item with tool id 0,
// and their lengths in items with the end item.
const tolbtn* btnlst0(int kind);
size_t btnlstlen(int kind);

win::LRESULT tolwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);

// Draws every button of the current list; one table entry's button in its state (nothing
// when the list has no button for it); one button from the strip, up or down.
void drwtolbar(appctx* app);
void drwtolbtn(appctx* app, uint16_t idx);
void drwbtnimg(appctx* app, win::HDC dc, win::HDC strip, const tolbtn* itm, uint16_t idx, int down);
// The item of the current list under a point of the bar, or null; the table index of an
// item's tool, or -1.
tolbtn* fndtolitm(appctx* app, win::POINT pt);
int fndtolidx(appctx* app, const tolbtn* itm);

// The edit fields' procedure of the font-name and size boxes: Tab moves between the boxes;
// Enter or Escape applies the face (empty: the current one) or the size (0 or letters: the
// current one) to the selection, else makes it the typing font, and gives the focus back to
// the report's view. Other messages go to the fields' own procedure.
win::LRESULT fntboxprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// Makes the two font boxes of the bar (hidden until a window kind shows them), their edit
// fields handled by fntboxprc.
void crefntbox(appctx* app);

// A mouse or tool message of the window that shows a report (the layout window, the
// preview) handed to the current tool's handler; 0 when the current tool has none.
int16_t tolhdlmsg(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);

// The callback the frame installs with the table (its data is the context).
void tolcllbck(intptr_t data, uint16_t code, uint16_t idx, toldef* tbl);
inline constexpr uint16_t TOL_SELECT = 1, TOL_DESELECT = 2, TOL_CLRTXT = 4, TOL_HLPTXT = 5;
