// Dialogs: templates, modal and modeless dialogs, the dialog manager's keys, dialog items.
//
// A dialog template has the platform's binary layout, packed, little-endian:
//   header: DWORD style, BYTE item count, WORD x, y, cx, cy (dialog units); the menu
//     (0, or 0xFF and a WORD id, or a zero-terminated name); the class (0 = the dialog
//     class, or a name); the caption (zero-terminated); with DS_SETFONT a WORD point size
//     and the face name.
//   each item: WORD x, y, cx, cy; WORD id; DWORD style; the class (one byte 0x80 Button,
//     0x81 Edit, 0x82 Static, 0x83 ListBox, 0x84 ScrollBar, 0x85 ComboBox, or a name); the
//     text (zero-terminated, or 0xFF and a WORD ordinal); BYTE extra count and extra bytes.
// Dialog units are a quarter of the dialog font's average character width across and an
// eighth of its height down; the dialog font is the template's (DS_SETFONT, bold) or the
// system font. The dialog lies at (x, y) of its owner's client area (DS_ABSALIGN: of the
// screen); (cx, cy) is its client size.
//
// A dialog procedure returns TRUE for a message it handled (the message's result then
// comes from DWLP_MSGRESULT) and FALSE for the default handling; for WM_CTLCOLOR and
// WM_INITDIALOG its return value is the result itself. The modal loop gives keys to
// IsDialogMessage: Tab and Shift+Tab move through the WS_TABSTOP controls, the arrows
// through a WS_GROUP group, Enter presses the focused push button or the default one,
// Esc sends IDCANCEL, a mnemonic letter presses its button. Each time the modal loop is
// idle it sends WM_ENTERIDLE (MSGF_DIALOGBOX) to the owner and calls the dialog hook.
#pragma once

#include <span>

#include "win16/message.h"

namespace win {

inline constexpr DWORD DS_ABSALIGN = 0x01, DS_SYSMODAL = 0x02, DS_LOCALEDIT = 0x20, DS_SETFONT = 0x40,
                       DS_MODALFRAME = 0x80, DS_NOIDLEMSG = 0x100;
inline constexpr UINT DM_GETDEFID = 0x0400, DM_SETDEFID = 0x0401;
inline constexpr WORD DC_HASDEFID = 0x534B;
// The dialog class's window bytes: the result of a message, the dialog procedure, one
// pointer for the program.
inline constexpr int DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16, DLGWINDOWEXTRA = 24;
inline constexpr const char* WC_DIALOG = "#32770";

// Modal dialogs: the value EndDialog gave, -1 when the dialog could not be made.
int DialogBox(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc, LPARAM param);
int DialogBoxIndirect(HINSTANCE inst, std::span<const BYTE> tmpl, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE inst, std::span<const BYTE> tmpl, HWND owner, DLGPROC proc, LPARAM param);
// Modeless dialogs; the program runs them through its own loop with IsDialogMessage.
HWND CreateDialog(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE inst, const char* tmpl, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE inst, std::span<const BYTE> tmpl, HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog with the value once its procedure returns.
BOOL EndDialog(HWND dlg, int result);
BOOL IsDialogMessage(HWND dlg, MSG* msg);
// The dialog class's procedure: the dialog procedure first, then the default handling.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// Dialog units to pixels of this dialog.
void MapDialogRect(HWND dlg, RECT* rc);

HWND GetDlgItem(HWND dlg, int id);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
void SetDlgItemText(HWND dlg, int id, const char* text);
int GetDlgItemText(HWND dlg, int id, char* buf, int size);
void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL signedvalue);
// The number the item's text holds; *ok (when given) says whether it was one.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL signedvalue);
void CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
// Checks `check` and clears the others of first..last.
void CheckRadioButton(HWND dlg, int first, int last, int check);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);

// Tests answer modal dialogs through the hook: it runs each time a modal dialog's loop is
// idle (pass 0, 1, ...) and acts on the dialog's controls by id, for example pressing a
// button with SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0). A dialog still up after 50
// passes is ended with IDCANCEL, so that no test waits for a person.
using DialogHook = void (*)(HWND dlg, int pass);
void setdialoghook(DialogHook hook);

}  // namespace win
