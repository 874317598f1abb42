// Messages and the message queue.
//
// SendMessage calls the window procedure at once. PostMessage appends to the program's one
// queue, which also receives the input that Qt reports (mouse, keys, close requests),
// translated into these messages. GetMessage and PeekMessage take from that queue, then
// make WM_PAINT for a window with an invalid area, then WM_TIMER for a timer that is due;
// both let Qt process its events first, so nested loops (a modal dialog inside a handler,
// a run pumping messages) see everything. An idle GetMessage sleeps until Qt or a timer
// wakes it; a PeekMessage loop that keeps finding nothing is slowed down, so waiting costs
// no processor time.
//
// Parameters have the 32-bit packings: WM_COMMAND carries the id in the low and the
// notification code in the high word of wParam and the control's handle in lParam; the
// scroll messages the code (and position) in wParam and the scroll bar in lParam;
// WM_ACTIVATE the state in wParam and the other window in lParam; EM_SETSEL the start in
// wParam and the end in lParam. Mouse messages pack the client point into lParam.
#pragma once

#include "win16/forward.h"

namespace win {

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F, WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CTLCOLOR = 0x0019;  // wParam the DC, lParam the control
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYFIRST = WM_KEYDOWN;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEFIRST = WM_MOUSEMOVE;
inline constexpr UINT WM_MOUSELAST = WM_MBUTTONDBLCLK;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE states.
inline constexpr UINT WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// WM_SIZE kinds.
inline constexpr UINT SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// WM_SYSCOMMAND commands.
inline constexpr UINT SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060,
                      SC_RESTORE = 0xF120;
// WM_SETCURSOR hit codes (low word of lParam).
inline constexpr int HTERROR = -2, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2;
// WM_ENTERIDLE sources.
inline constexpr UINT MSGF_DIALOGBOX = 0, MSGF_MENU = 2;
// Mouse-message key flags.
inline constexpr UINT MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                      MK_MBUTTON = 0x0010;

// Virtual keys.
inline constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_BACK = 0x08,
                     VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                     VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                     VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                     VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60,
                     VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
                     VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
                     VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B, VK_NUMLOCK = 0x90;

// PeekMessage options.
inline constexpr UINT PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002;

// The queue holds any number of messages; a size of 1 to 120 is accepted (TRUE).
BOOL SetMessageQueue(int size);
// A message number of its own for the name (from 0xC000; the same name, in any case, gives
// the same number); 0 for an empty name.
UINT RegisterWindowMessage(const char* name);

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// False for a window that does not exist; a null window posts to the queue with no window.
BOOL PostMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int code);
// Messages of `filter` alone when it is given, in the range min..max (0, 0 = all). False
// for WM_QUIT.
BOOL GetMessage(MSG* msg, HWND filter, UINT min, UINT max);
BOOL PeekMessage(MSG* msg, HWND filter, UINT min, UINT max, UINT remove);
// Waits until a message is there, without taking it.
void WaitMessage();
// Makes WM_CHAR (WM_SYSCHAR) for a key-down message that carries a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// Timers: WM_TIMER when the time has passed and no WM_TIMER of the timer is waiting; with
// a procedure, DispatchMessage calls it instead of the window's procedure. A null window
// gives the timer a new id, which is returned.
UINT SetTimer(HWND wnd, UINT id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND wnd, UINT id);

// The state of a key as the input read so far left it: the high bit is set while the key
// is down, the low bit toggles with each press.
int GetKeyState(int vk);
// The key as the platform saw it last (Qt hands over input while messages are taken):
// the top bit set while it is down.
int GetAsyncKeyState(int vk);
DWORD GetTickCount();
DWORD GetMessageTime();
void GetCursorPos(POINT* pt);

}  // namespace win
