// The control classes: "Button", "Edit", "Static", "ListBox", "ComboBox" and "ScrollBar"
// (class names compare ignoring case), their styles, the messages they answer and the
// notifications they send. Buttons, edits, list boxes, combo boxes and scroll bars are Qt
// controls; statics are drawn by the platform. A control notifies its parent with
// WM_COMMAND (id and code in wParam, the control in lParam), a scroll bar with WM_VSCROLL
// or WM_HSCROLL. Notifications come from what the user does; a control changed by a
// message of the program sends none, except that WM_SETTEXT to an edit sends EN_CHANGE.
// Texts are Windows-1252; list items keep a pointer-sized item data value.
#pragma once

#include "win16/forward.h"

namespace win {

// ---- Button ----
inline constexpr DWORD BS_PUSHBUTTON = 0x00, BS_DEFPUSHBUTTON = 0x01, BS_CHECKBOX = 0x02, BS_AUTOCHECKBOX = 0x03,
                       BS_RADIOBUTTON = 0x04, BS_3STATE = 0x05, BS_AUTO3STATE = 0x06, BS_GROUPBOX = 0x07,
                       BS_USERBUTTON = 0x08, BS_AUTORADIOBUTTON = 0x09, BS_OWNERDRAW = 0x0B, BS_LEFTTEXT = 0x20;
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
                      BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
inline constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
inline constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8;

// ---- Edit ----
inline constexpr DWORD ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004,
                       ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010, ES_PASSWORD = 0x0020, ES_AUTOVSCROLL = 0x0040,
                       ES_AUTOHSCROLL = 0x0080, ES_NOHIDESEL = 0x0100, ES_OEMCONVERT = 0x0400, ES_READONLY = 0x0800,
                       ES_WANTRETURN = 0x1000;
inline constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SCROLL = 0x00B5,
                      EM_LINESCROLL = 0x00B6, EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA,
                      EM_LINEINDEX = 0x00BB, EM_LINELENGTH = 0x00C1, EM_REPLACESEL = 0x00C2, EM_GETLINE = 0x00C4,
                      EM_LIMITTEXT = 0x00C5, EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_LINEFROMCHAR = 0x00C9,
                      EM_SETPASSWORDCHAR = 0x00CC, EM_EMPTYUNDOBUFFER = 0x00CD, EM_GETFIRSTVISIBLELINE = 0x00CE,
                      EM_SETREADONLY = 0x00CF;
inline constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
                      EN_ERRSPACE = 0x0500, EN_MAXTEXT = 0x0501, EN_HSCROLL = 0x0601, EN_VSCROLL = 0x0602;

// ---- Static ----
inline constexpr DWORD SS_LEFT = 0x00, SS_CENTER = 0x01, SS_RIGHT = 0x02, SS_ICON = 0x03, SS_BLACKRECT = 0x04,
                       SS_GRAYRECT = 0x05, SS_WHITERECT = 0x06, SS_BLACKFRAME = 0x07, SS_GRAYFRAME = 0x08,
                       SS_WHITEFRAME = 0x09, SS_SIMPLE = 0x0B, SS_LEFTNOWORDWRAP = 0x0C, SS_NOPREFIX = 0x80;
inline constexpr UINT STM_SETICON = 0x0170, STM_GETICON = 0x0171;

// ---- ListBox ----
inline constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOREDRAW = 0x0004, LBS_MULTIPLESEL = 0x0008,
                       LBS_OWNERDRAWFIXED = 0x0010, LBS_OWNERDRAWVARIABLE = 0x0020, LBS_HASSTRINGS = 0x0040,
                       LBS_USETABSTOPS = 0x0080, LBS_NOINTEGRALHEIGHT = 0x0100, LBS_MULTICOLUMN = 0x0200,
                       LBS_WANTKEYBOARDINPUT = 0x0400, LBS_EXTENDEDSEL = 0x0800, LBS_DISABLENOSCROLL = 0x1000;
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | 0x00200000 /*WS_VSCROLL*/ | 0x00800000 /*WS_BORDER*/;
inline constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                      LB_SELITEMRANGEEX = 0x0183, LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186,
                      LB_GETSEL = 0x0187, LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A,
                      LB_GETCOUNT = 0x018B, LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F,
                      LB_GETSELCOUNT = 0x0190, LB_GETSELITEMS = 0x0191, LB_SETTABSTOPS = 0x0192,
                      LB_GETHORIZONTALEXTENT = 0x0193, LB_SETHORIZONTALEXTENT = 0x0194, LB_SETTOPINDEX = 0x0197,
                      LB_GETITEMRECT = 0x0198, LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A,
                      LB_SETCARETINDEX = 0x019E, LB_GETCARETINDEX = 0x019F, LB_SETITEMHEIGHT = 0x01A0,
                      LB_GETITEMHEIGHT = 0x01A1, LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LBN_ERRSPACE = UINT(-2), LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4,
                      LBN_KILLFOCUS = 5;
inline constexpr LRESULT LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;

// ---- ComboBox ----
inline constexpr DWORD CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003,
                       CBS_OWNERDRAWFIXED = 0x0010, CBS_OWNERDRAWVARIABLE = 0x0020, CBS_AUTOHSCROLL = 0x0040,
                       CBS_OEMCONVERT = 0x0080, CBS_SORT = 0x0100, CBS_HASSTRINGS = 0x0200,
                       CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr UINT CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143,
                      CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
                      CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
                      CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F,
                      CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_GETDROPPEDCONTROLRECT = 0x0152,
                      CB_SETITEMHEIGHT = 0x0153, CB_GETITEMHEIGHT = 0x0154, CB_GETDROPPEDSTATE = 0x0157,
                      CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CBN_ERRSPACE = UINT(-1), CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4,
                      CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9,
                      CBN_SELENDCANCEL = 10;
inline constexpr LRESULT CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2;
// The edit field of a combo box with an edit field is a child window with this id.
inline constexpr int CB_EDITID = 1001;

// ---- ScrollBar ----
inline constexpr DWORD SBS_HORZ = 0x0000, SBS_VERT = 0x0001;
inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
inline constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
                      SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6,
                      SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
inline constexpr UINT SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2, SBM_GETRANGE = 0x00E3;
// Scroll bars of a window (SB_HORZ, SB_VERT: the WS_HSCROLL and WS_VSCROLL bars) or of a
// scroll-bar control (SB_CTL). Nothing moves the thumb but these calls: the window answers
// WM_VSCROLL and WM_HSCROLL by setting the position it wants.
int SetScrollPos(HWND wnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND wnd, int bar);
void SetScrollRange(HWND wnd, int bar, int min, int max, BOOL redraw);
void GetScrollRange(HWND wnd, int bar, int* min, int* max);
void ShowScrollBar(HWND wnd, int bar, BOOL show);

// What a control tells the dialog manager about the keys it wants (WM_GETDLGCODE).
inline constexpr UINT DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
                      DLGC_WANTMESSAGE = 0x0004, DLGC_HASSETSEL = 0x0008, DLGC_DEFPUSHBUTTON = 0x0010,
                      DLGC_UNDEFPUSHBUTTON = 0x0020, DLGC_RADIOBUTTON = 0x0040, DLGC_WANTCHARS = 0x0080,
                      DLGC_STATIC = 0x0100, DLGC_BUTTON = 0x2000;

// Message beeps: the sound of a message type (MB_ICONxxx), or -1 / 0 the plain beep. Tests
// see each beep through the hook.
BOOL MessageBeep(UINT type);
using BeepHook = void (*)(UINT type);
void setbeephook(BeepHook hook);

}  // namespace win
