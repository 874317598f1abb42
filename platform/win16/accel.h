// Accelerator tables: keys that stand for menu commands. The message loop hands every
// message to TranslateAccelerator first; a key-down that matches an entry of the table
// (its virtual key with exactly the shift, control and alt keys the entry names) becomes a
// WM_COMMAND (id in the low word, 1 in the high word of wParam) sent to the window, unless
// the command is a greyed item of that window's menu.
#pragma once

#include "win16/forward.h"

namespace win {

struct MSG;

inline constexpr BYTE FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

// The instance's table of that name (loaded once and shared); null when there is none.
HACCEL LoadAccelerators(HINSTANCE inst, const char* name);
// TRUE when the message was a key of the table and its command was sent.
BOOL TranslateAccelerator(HWND wnd, HACCEL accel, const MSG* msg);

}  // namespace win
