// Windows: classes and window procedures, creation and destruction, parent, owner and child
// links, window longs and words, show, enable, activation and focus, text and geometry,
// invalidation.
//
// A handle is a pointer to one of our own window objects; every call checks it against the
// live windows first, so a stale or foreign handle gives the error result (0, FALSE, null)
// and never a crash. Each window draws into a backing image of its own (non-client frame
// and caption included, drawn by the platform); Qt shows the image, and device contexts
// (dc.h) paint into it at any time. Top-level windows are placed in screen coordinates,
// child windows in their parent's client coordinates.
#pragma once

#include "win16/forward.h"
#include "win16/rect.h"

namespace win {

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x0001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x0004;
inline constexpr DWORD WS_EX_TOPMOST = 0x0008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x0020;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008, CS_OWNDC = 0x0020,
                      CS_CLASSDC = 0x0040, CS_PARENTDC = 0x0080, CS_SAVEBITS = 0x0800, CS_BYTEALIGNCLIENT = 0x1000,
                      CS_BYTEALIGNWINDOW = 0x2000, CS_GLOBALCLASS = 0x4000;

inline constexpr int CW_USEDEFAULT = int(0x80000000);

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  // A brush, or a system colour index + 1 (COLOR_WINDOW + 1) in its place.
  HBRUSH hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0, cx = 0, y = 0, x = 0;
  DWORD style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

// The class atom, 0 when the name is taken or the description is incomplete.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* name, HINSTANCE inst);
BOOL GetClassInfo(HINSTANCE inst, const char* name, WNDCLASS* out);
int GetClassName(HWND wnd, char* buf, int size);

// For a child window `menu` carries its id (cast to HMENU), as in the platform's calls;
// for the other forms, CreateWindowEx takes the id as a number.
HWND CreateWindow(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu,
                  HINSTANCE inst, void* param);
HWND CreateWindowEx(DWORD exstyle, const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menu, HINSTANCE inst, void* param);
// Destroys owned windows first, then hides the window and sends WM_DESTROY to it and its
// children (parent first), then WM_NCDESTROY (children first); the handle is dead after.
BOOL DestroyWindow(HWND wnd);
BOOL IsWindow(HWND wnd);

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallWindowProc(WNDPROC proc, HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

// Window longs and words. Offsets from 0 address the class's extra window bytes; the
// negative ones the window's own fields. GetWindowLongPtr and SetWindowLongPtr read and
// write pointer-sized values (records, procedures).
inline constexpr int GWL_WNDPROC = -4, GWW_HINSTANCE = -6, GWW_HWNDPARENT = -8, GWW_ID = -12, GWL_STYLE = -16,
                     GWL_EXSTYLE = -20;
inline constexpr int GWLP_WNDPROC = GWL_WNDPROC;
LONG GetWindowLong(HWND wnd, int index);
LONG SetWindowLong(HWND wnd, int index, LONG value);
WORD GetWindowWord(HWND wnd, int index);
WORD SetWindowWord(HWND wnd, int index, WORD value);
intptr_t GetWindowLongPtr(HWND wnd, int index);
intptr_t SetWindowLongPtr(HWND wnd, int index, intptr_t value);
inline constexpr int GCW_HBRBACKGROUND = -10, GCW_HCURSOR = -12, GCW_HICON = -14, GCW_STYLE = -26;
WORD GetClassWord(HWND wnd, int index);
intptr_t GetClassLongPtr(HWND wnd, int index);
intptr_t SetClassLongPtr(HWND wnd, int index, intptr_t value);

// Links.
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5;
HWND GetParent(HWND wnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND wnd, HWND parent);
HWND GetWindow(HWND wnd, UINT rel);
BOOL IsChild(HWND parent, HWND wnd);
HWND GetTopWindow(HWND wnd);  // the first child (null: the first top-level window)
HWND GetDesktopWindow();      // null: there is no desktop window
HWND FindWindow(const char* cls, const char* text);
int GetDlgCtrlID(HWND wnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp);

// Show state.
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
                     SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
                     SW_SHOWNA = 8, SW_RESTORE = 9;
// The previous visibility.
BOOL ShowWindow(HWND wnd, int cmd);
BOOL IsWindowVisible(HWND wnd);  // the window and all its parents are shown
BOOL IsIconic(HWND wnd);
BOOL IsZoomed(HWND wnd);
// The previous state: nonzero when the window was disabled.
BOOL EnableWindow(HWND wnd, BOOL enable);
BOOL IsWindowEnabled(HWND wnd);

// Activation (top-level windows) and focus (any window).
HWND SetActiveWindow(HWND wnd);
HWND GetActiveWindow();
BOOL BringWindowToTop(HWND wnd);
HWND SetFocus(HWND wnd);
HWND GetFocus();
HWND SetCapture(HWND wnd);
void ReleaseCapture();
HWND GetCapture();

// Text (Windows-1252).
void SetWindowText(HWND wnd, const char* text);
int GetWindowText(HWND wnd, char* buf, int size);
int GetWindowTextLength(HWND wnd);

// Geometry.
inline constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
                      SWP_NOACTIVATE = 0x0010, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;
BOOL MoveWindow(HWND wnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowPos(HWND wnd, HWND after, int x, int y, int cx, int cy, UINT flags);
void GetClientRect(HWND wnd, RECT* rc);  // from 0, 0
void GetWindowRect(HWND wnd, RECT* rc);  // in screen coordinates
void ClientToScreen(HWND wnd, POINT* pt);
void ScreenToClient(HWND wnd, POINT* pt);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);

// Invalidation: the invalid area of the client collects until a WM_PAINT validates it.
void InvalidateRect(HWND wnd, const RECT* rc, BOOL erase);  // null: the whole client
void ValidateRect(HWND wnd, const RECT* rc);
BOOL GetUpdateRect(HWND wnd, RECT* rc, BOOL erase);
// Sends WM_PAINT at once when the window has an invalid area.
void UpdateWindow(HWND wnd);
// Moves the pixels of the client area (or of `scroll`) by dx, dy within `clip` (null: the
// client area): the backing image is copied, the invalid area moves with it, and the strip
// no pixel moved into is invalidated and erased. Child windows stay where they are.
void ScrollWindow(HWND wnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// System metrics (a VGA screen's frame sizes) and colours.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
                     SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
                     SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
                     SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21,
                     SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33,
                     SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);

inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
                     COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
                     COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
                     COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
                     COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20;
COLORREF GetSysColor(int index);

}  // namespace win
