// The clipboard over the desktop's: CF_TEXT and the formats the program registers by name.
//
// The formats travel as MIME types: CF_TEXT as "text/plain" (Windows-1252 here, UTF-8 on
// the desktop), a format registered as "Rich Text Format" as "text/rtf", any other
// registered name as "application/x-kaldorun-" and the name in lower case with blanks as
// '-', its bytes as they stand. A text format's data ends at its first zero; the block given
// back carries that zero again.
//
// As on the platform, the clipboard is opened by one window at a time. SetClipboardData
// takes the global block over (the caller must not use it again; the clipboard frees it
// when it is next emptied) and the data is on the desktop's clipboard at once; the block
// GetClipboardData gives belongs to the clipboard and stays valid until the clipboard is
// closed or emptied.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_DIB = 8;

// The number of a format registered by name (an atom: 0xC000 and up; the same name gives
// the same number); 0 for an empty name.
UINT RegisterClipboardFormat(const char* name);
// The name of a registered format, cut to the buffer; the characters copied.
int GetClipboardFormatName(UINT format, char* buf, int size);

BOOL OpenClipboard(HWND wnd);
BOOL CloseClipboard();
// Empties the clipboard and makes the opener its owner; fails while it is not open.
BOOL EmptyClipboard();
// The block, now the clipboard's; null when the clipboard is not open or the format is
// neither CF_TEXT nor registered.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

}  // namespace win
