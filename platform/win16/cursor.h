// Cursors: the platform's stock cursors and the one cursor shown over the program.
//
// SetCursor changes the cursor at once (Qt's override cursor); the busy cursor of the
// program is IDC_WAIT. Tests read the current cursor back with GetCursor.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
                     IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644,
                     IDC_SIZENS = 32645;

// A stock cursor (any instance); null for an id the platform does not have.
HCURSOR LoadCursor(HINSTANCE inst, int id);
// The previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display count: the cursor shows while it is 0 or more.
int ShowCursor(BOOL show);
void SetCursorPos(int x, int y);

}  // namespace win
