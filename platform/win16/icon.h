// Icons: the program's own icons (resources by name, drawn from their pixel pictures) and
// the platform's stock icons (IDI_*, drawn by the platform), 32 × 32 pixels.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr int IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_QUESTION = 32514, IDI_EXCLAMATION = 32515,
                     IDI_ASTERISK = 32516;

// An icon of the instance's resources; null when it has none of that name.
HICON LoadIcon(HINSTANCE inst, const char* name);
// A stock icon of the platform.
HICON LoadIcon(HINSTANCE inst, int id);
// Draws the icon with its top-left corner at the logical point.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);

}  // namespace win
