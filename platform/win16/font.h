// Fonts: the LOGFONT a font is asked for by and the TEXTMETRIC a device context reports for
// it.
//
// Windows face names resolve through fontconfig to metric-compatible faces: Arial, Times New
// Roman and Courier New to their Liberation twins, and the old faces without a twin (Helv,
// MS Sans Serif, System, Modern, Tms Rmn, MS Serif, Courier) to the Liberation face of their
// kind (the face map fonts.conf). A negative height asks for the character height, a
// positive one for the cell height, both in the logical units of the context the font is
// selected into; fonts are drawn and measured without kerning, as the platform does.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr int LF_FACESIZE = 32;
inline constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
                     FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255;
inline constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
                      FF_DECORATIVE = 0x50;

struct LOGFONT {
  int lfHeight = 0;  // < 0: character height, > 0: cell height, 0: a default size
  int lfWidth = 0;
  int lfEscapement = 0;
  int lfOrientation = 0;
  int lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = ANSI_CHARSET;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
  BYTE tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0;
  BYTE tmFirstChar = 0x20, tmLastChar = 0xFF, tmDefaultChar = '?', tmBreakChar = ' ';
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = ANSI_CHARSET;
  int tmOverhang = 0;
  int tmDigitizedAspectX = 96, tmDigitizedAspectY = 96;
};

inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;

// tmPitchAndFamily bits: as the platform has them, TMPF_FIXED_PITCH set means variable pitch.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;

// Font types EnumFonts reports.
inline constexpr int RASTER_FONTTYPE = 0x0001;
inline constexpr int DEVICE_FONTTYPE = 0x0002;
inline constexpr int TRUETYPE_FONTTYPE = 0x0004;

using FONTENUMPROC = int (*)(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data);

// Calls `proc` for every face the context's device has (face null: Arial, Courier New and
// Times New Roman first, then the faces installed) or for every style of one face, with
// the metrics of 12 points on the context, until it returns 0. Every face is scalable
// (TRUETYPE_FONTTYPE). The last value `proc` returned; 0 when it was never called.
int EnumFonts(HDC dc, const char* face, FONTENUMPROC proc, LPARAM data);

// Font objects. A font is realised for each device context it is selected into, at the
// context's device units; widths are the characters' advances in whole device units (no
// kerning), and TextOut places each character at those advances, so what is drawn is what
// was measured. The system font (SYSTEM_FONT: message boxes, dialogs without a font of
// their own) is "System" bold, 16 pixels high on the 96-dpi screen.
HFONT CreateFontIndirect(const LOGFONT* lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeout, BYTE charset, BYTE outprec, BYTE clipprec, BYTE quality, BYTE pitchfamily,
                 const char* face);

// Metrics of the font selected into the context, in logical units.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
// The width (low word) and height (high word) of `count` characters.
DWORD GetTextExtent(HDC dc, const char* text, int count);
BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size);
int GetTextFace(HDC dc, int size, char* face);
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths);
// Extra space after every character drawn and measured (logical units); the previous value.
int SetTextCharacterExtra(HDC dc, int extra);
// Spreads `extra` logical units (negative: fewer) over `count` break characters: each blank
// drawn or measured afterwards is wider by extra / count (the division truncates), until
// the next call; 0, 0 turns it off.
BOOL SetTextJustification(HDC dc, int extra, int count);

// The dialog base units of the system font: average character width (low word) and
// character height (high word).
DWORD GetDialogBaseUnits();

}  // namespace win
