// The platform's Open dialog for files, over Qt's file dialog.
//
// GetOpenFileName shows the filter pairs of lpstrFilter (display text, zero, patterns
// separated by ';', zero, ..., a second zero; the pair nFilterIndex, from 1, chosen first),
// starts in lpstrInitialDir (a DOS name or a path) with lpstrFile as the proposed name, and
// takes lpstrTitle as its caption. With OFN_FILEMUSTEXIST only an existing file can be
// chosen. OK puts the chosen path (the platform's own, as Windows-1252 text) into lpstrFile
// (at most nMaxFile - 1 characters; a longer one fails), its base name into lpstrFileTitle
// when given, nFileOffset and nFileExtension, and the chosen filter into nFilterIndex, and
// gives TRUE; Cancel gives FALSE. Without a screen to show it on (the offscreen platform)
// the dialog is cancelled at once, unless a test answers it through the hook.
#pragma once

#include <functional>
#include <string>

#include "win16/forward.h"
#include "win16/types.h"

namespace win {

inline constexpr DWORD OFN_READONLY = 0x0001, OFN_OVERWRITEPROMPT = 0x0002, OFN_HIDEREADONLY = 0x0004,
                       OFN_NOCHANGEDIR = 0x0008, OFN_SHOWHELP = 0x0010, OFN_ENABLEHOOK = 0x0020,
                       OFN_ENABLETEMPLATE = 0x0040, OFN_PATHMUSTEXIST = 0x0800, OFN_FILEMUSTEXIST = 0x1000;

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
};

BOOL GetOpenFileName(OPENFILENAME* ofn);

// Tests answer the Open dialog in its place: the hook sees the record, and returns the path
// to choose, or an empty text for Cancel. An empty hook restores the dialog.
using FileDialogHook = std::function<std::string(const OPENFILENAME& ofn)>;
void setfiledialoghook(FileDialogHook hook);

}  // namespace win
