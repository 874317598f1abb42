// The platform's Open and Save As dialogs for files: dialogs of the dialog manager whose
// browsing pane is Qt's own (non-native) file dialog.
//
// GetOpenFileName and GetSaveFileName show the filter pairs of lpstrFilter (display text,
// zero, patterns separated by ';', zero, ..., a second zero; the pair nFilterIndex, from 1,
// chosen first) in the type box (cmb1), start in lpstrInitialDir (a DOS name or a path)
// with lpstrFile as the proposed name in the name field (edt1), and take lpstrTitle as the
// caption. The browsing pane (lst1) puts the file clicked into the name field, and a double
// click chooses it. OK takes the name field: a name without a folder lies in the pane's
// folder, a folder is entered, a pattern (with '*' or '?') becomes the filter, a name
// without an extension takes lpstrDefExt. With OFN_FILEMUSTEXIST only an existing file, and
// with OFN_PATHMUSTEXIST (always for Save As) only one in an existing folder, is taken;
// with OFN_OVERWRITEPROMPT an existing file is replaced only after the question. The
// read-only box (chx1) is hidden with OFN_HIDEREADONLY; its state comes back as OFN_READONLY.
//
// With OFN_ENABLETEMPLATE the controls of the template lpTemplateName of hInstance are added
// beneath the dialog's own (a control of an id the dialog has, such as chx1, takes that
// control's place). With OFN_ENABLEHOOK lpfnHook sees every message of the dialog first
// (WM_INITDIALOG with the record as lParam; WM_COMMAND of the template's controls by their
// ids); a nonzero answer means it handled the message. Before OK ends the dialog the hook
// is sent the registered message "commdlg_FileNameOK" with the record: a nonzero answer
// keeps the dialog up.
//
// OK puts the chosen path (the platform's own, as Windows-1252 text) into lpstrFile (at
// most nMaxFile - 1 characters; a longer one keeps the dialog up), its base name into
// lpstrFileTitle when given, nFileOffset and nFileExtension, and the chosen filter into
// nFilterIndex, and gives TRUE; Cancel gives FALSE. Tests answer the dialogs through the
// dialog hook of dialog.h, by the control ids below.
#pragma once

#include <string>

#include "win16/cdlids.h"
#include "win16/forward.h"
#include "win16/types.h"

namespace win {

inline constexpr DWORD OFN_READONLY = 0x0001, OFN_OVERWRITEPROMPT = 0x0002, OFN_HIDEREADONLY = 0x0004,
                       OFN_NOCHANGEDIR = 0x0008, OFN_SHOWHELP = 0x0010, OFN_ENABLEHOOK = 0x0020,
                       OFN_ENABLETEMPLATE = 0x0040, OFN_PATHMUSTEXIST = 0x0800, OFN_FILEMUSTEXIST = 0x1000;

// Control ids (cdlids.h): cmb1 the file types, edt1 the file name, lst1 the browsing pane,
// chx1 read only, pshHelp, stc2 and stc3 the labels of the type box and the name field.

struct OPENFILENAME {
  DWORD lStructSize = sizeof(OPENFILENAME);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  const char* lpstrFilter = nullptr;
  DWORD nFilterIndex = 0;
  char* lpstrFile = nullptr;  // in: the proposed name; out: the chosen path
  DWORD nMaxFile = 0;
  char* lpstrFileTitle = nullptr;  // out: the chosen file's base name
  DWORD nMaxFileTitle = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  const char* lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  DLGPROC lpfnHook = nullptr;
  const char* lpTemplateName = nullptr;
};

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

// The folder the browsing pane of a file dialog shows (the platform's path as
// Windows-1252 text), for a hook that wants to know it; empty for another window.
std::string filedlgfolder(HWND dlg);

}  // namespace win
