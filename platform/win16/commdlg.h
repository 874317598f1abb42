// The platform's common dialogs: the font dialog.
//
// ChooseFont runs a modal dialog from the program's template that CF_ENABLETEMPLATE names
// (with the control ids below; without a template it gives FALSE): the faces of the
// context given (the printer's with CF_PRINTERFONTS, else the screen's), the style, the
// size in points and, with CF_EFFECTS, underline, strike-out and one of the 16 colours.
// With CF_INITTOLOGFONTSTRUCT the dialog starts from the LOGFONT and iPointSize (tenths of
// a point; 0 takes the size from the LOGFONT's height on the context, a height of 0 leaves
// the size empty). OK fills the LOGFONT
// (the height for the context's resolution), iPointSize and rgbColors and gives TRUE; a
// size that is no number from 1 to 999, or an empty face, beeps and keeps the dialog up.
#pragma once

#include "win16/font.h"
#include "win16/forward.h"

namespace win {

inline constexpr DWORD CF_SCREENFONTS = 0x0001, CF_PRINTERFONTS = 0x0002, CF_SHOWHELP = 0x0004,
                       CF_ENABLETEMPLATE = 0x0010, CF_INITTOLOGFONTSTRUCT = 0x0040, CF_EFFECTS = 0x0100;

// Control ids of the font dialog's templates.
inline constexpr int chx1 = 0x410, chx2 = 0x411;  // strike-out, underline
inline constexpr int pshHelp = 0x40E;
inline constexpr int cmb1 = 0x470, cmb2 = 0x471, cmb3 = 0x472, cmb4 = 0x473;  // face, style, size, colour

struct CHOOSEFONT {
  DWORD lStructSize = sizeof(CHOOSEFONT);
  HWND hwndOwner = nullptr;
  HDC hDC = nullptr;  // the printer's context with CF_PRINTERFONTS
  LOGFONT* lpLogFont = nullptr;
  int iPointSize = 0;  // tenths of a point
  DWORD Flags = 0;
  COLORREF rgbColors = 0;
  LPARAM lCustData = 0;
  const char* lpTemplateName = nullptr;
  HINSTANCE hInstance = nullptr;
};

BOOL ChooseFont(CHOOSEFONT* cf);

}  // namespace win
