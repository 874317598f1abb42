// The platform's common dialogs but the file dialogs (filedlg.h): the font dialog, the
// print and print-setup dialogs and the colour dialog, each our own template dialog.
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

#include "win16/cdlids.h"
#include "win16/font.h"
#include "win16/forward.h"

namespace win {

inline constexpr DWORD CF_SCREENFONTS = 0x0001, CF_PRINTERFONTS = 0x0002, CF_SHOWHELP = 0x0004,
                       CF_ENABLETEMPLATE = 0x0010, CF_INITTOLOGFONTSTRUCT = 0x0040, CF_EFFECTS = 0x0100;

// Control ids of the font dialog's templates (cdlids.h): cmb1 face, cmb2 style, cmb3 size,
// cmb4 colour, chx1 strike-out, chx2 underline.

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

// The print dialogs.
//
// PrintDlg shows the Print dialog (with PD_ENABLEPRINTTEMPLATE the program's template
// lpPrintTemplateName, else the platform's of the same ids), or with PD_PRINTSETUP the
// Print Setup dialog, for the printer hDevNames names (else WIN.INI's default printer)
// with the settings of hDevMode (else the printer's defaults). Print: the printer's name
// (stc1), the range All (rad1) or Pages (rad3) from edt1 to edt2 (whole numbers from
// nMinPage to nMaxPage, from not after to), the print quality (cmb1), the copies (edt3,
// 1-999; into the DEVMODE with PD_USEDEVMODECOPIES, else nCopies), print to file (chx1),
// Setup... (psh1) the Print Setup dialog inside it. Print Setup: the default printer (rad3)
// or one of WIN.INI [devices] (rad4 and the list cmb1, "device on port"; the CUPS queues
// among them), portrait (rad1) or landscape (rad2), the paper (cmb2, the sizes the printer
// lists). OK gives TRUE with the DEVMODE and a new DEVNAMES block in the record (the old
// blocks given are freed when replaced), PD_PAGENUMS when pages were chosen, and with
// PD_RETURNDC a printing context; Cancel gives FALSE with CommDlgExtendedError 0, a dialog
// that cannot be shown FALSE with its error code.
inline constexpr DWORD PD_ALLPAGES = 0x0000, PD_SELECTION = 0x0001, PD_PAGENUMS = 0x0002, PD_NOSELECTION = 0x0004,
                       PD_NOPAGENUMS = 0x0008, PD_PRINTTOFILE = 0x0020, PD_PRINTSETUP = 0x0040, PD_RETURNDC = 0x0100,
                       PD_SHOWHELP = 0x0800, PD_ENABLEPRINTTEMPLATE = 0x4000, PD_USEDEVMODECOPIES = 0x40000;
inline constexpr DWORD CDERR_FINDRESFAILURE = 0x0006, CDERR_MEMALLOCFAILURE = 0x0009, PDERR_NODEFAULTPRN = 0x1008,
                       PDERR_PRINTERNOTFOUND = 0x100B;

struct PRINTDLG {
  DWORD lStructSize = sizeof(PRINTDLG);
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;
  HGLOBAL hDevNames = nullptr;
  HDC hDC = nullptr;
  DWORD Flags = 0;
  WORD nFromPage = 0, nToPage = 0, nMinPage = 0, nMaxPage = 0, nCopies = 1;
  HINSTANCE hInstance = nullptr;
  LPARAM lCustData = 0;
  const char* lpPrintTemplateName = nullptr;
};

BOOL PrintDlg(PRINTDLG* pd);
// The error of the last common dialog that failed; 0 after OK or Cancel.
DWORD CommDlgExtendedError();

// ChooseColor shows the colour dialog: the 16 basic colours (cmb1) and the red, green and
// blue parts (edt1, edt2, edt3, 0-255), starting from rgbResult with CC_RGBINIT. OK gives
// TRUE with the colour in rgbResult; a part that is no number from 0 to 255 beeps and
// keeps the dialog up.
inline constexpr DWORD CC_RGBINIT = 0x0001, CC_SHOWHELP = 0x0008;

struct CHOOSECOLOR {
  DWORD lStructSize = sizeof(CHOOSECOLOR);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;
  DWORD Flags = 0;
  LPARAM lCustData = 0;
};

BOOL ChooseColor(CHOOSECOLOR* cc);

}  // namespace win
