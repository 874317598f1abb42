// Handles of the Windows model. Each is a distinct pointer type to one of our own objects,
// so a window handle can never be passed where a font is meant. Handles are never reused
// while their object lives; a call given a stale or foreign handle fails, it never crashes.
#pragma once

#include "win16/types.h"

namespace win {

struct Window;
struct Instance;
struct GlobalObject;
struct Module;
struct DeviceContext;
struct GdiObject;
struct Pen;
struct Brush;
struct Font;
struct Bitmap;
struct Region;
struct Palette;
struct Icon;
struct Cursor;
struct Menu;
struct AccelTable;
struct DdeString;
struct DdeData;
struct DdeConv;

using HWND = Window*;
using HINSTANCE = Instance*;
using HGLOBAL = GlobalObject*;
using HMODULE = Module*;
using HDC = DeviceContext*;
// GDI objects share one base, so SelectObject and DeleteObject take any of them; each kind
// keeps a type of its own.
using HGDIOBJ = GdiObject*;
using HPEN = Pen*;
using HBRUSH = Brush*;
using HFONT = Font*;
using HBITMAP = Bitmap*;
using HRGN = Region*;
using HPALETTE = Palette*;
using HICON = Icon*;
using HCURSOR = Cursor*;
using HMENU = Menu*;
using HACCEL = AccelTable*;
// DDE string handles, data handles and conversations (ddeml.h).
using HSZ = DdeString*;
using HDDEDATA = DdeData*;
using HCONV = DdeConv*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure returns TRUE or FALSE, or a value of its own where dialog.h says so.
using DLGPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

}  // namespace win
