// Help: WinHelp opens the program's help document at a topic. The help file a call names
// ("kaldo.hlp") stands for a document of the same name with the extension .html, .htm or
// .pdf, beside the program or in the settings folder; an HTML document opens at the anchor
// of the context number ("#10512"). On a machine without the document nothing is shown
// and the call gives FALSE. Tests see each opening through the hook instead.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr UINT HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_HELPONHELP = 0x0004,
                      HELP_SETINDEX = 0x0005, HELP_KEY = 0x0101;

BOOL WinHelp(HWND wnd, const char* file, UINT cmd, DWORD data);

// The hook gets the document's path (UTF-8; empty when there is none), the command and the
// context number, and decides whether the call succeeded.
using HelpHook = BOOL (*)(const char* path, UINT cmd, DWORD data);
void sethelphook(HelpHook hook);

}  // namespace win
