// GDI objects: colours, pens, brushes, stock objects, bitmaps and regions.
//
// Objects are handles of their own type (HPEN, HBRUSH, HFONT, HBITMAP, HRGN), all of them
// also an HGDIOBJ for SelectObject and DeleteObject. Stock objects are shared and never
// deleted; GetStockPen, GetStockBrush and GetStockFont give them typed. A handle that is
// not a live object of the right kind makes the call fail.
#pragma once

#include "win16/forward.h"

namespace win {

inline constexpr COLORREF RGB(int r, int g, int b) {
  return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
inline constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
inline constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }

// Pens.
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                     PS_INSIDEFRAME = 6;
struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  POINT lopnWidth;  // x alone counts
  COLORREF lopnColor = 0;
};
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);

// Brushes.
inline constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3;
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
                     HS_DIAGCROSS = 5;
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  int lbHatch = 0;
};
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bmp);  // an 8 × 8 piece of the bitmap
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);

// Stock objects.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
                     NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
                     ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
                     SYSTEM_FIXED_FONT = 16;
HGDIOBJ GetStockObject(int index);
HPEN GetStockPen(int index);
HBRUSH GetStockBrush(int index);
HFONT GetStockFont(int index);

// Bitmaps (device-dependent, in the screen's colours).
HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int cx, int cy);
// A new bitmap of the instance's resources, by name or by number (its '.' pixels are the
// light grey of button faces); null when there is none.
HBITMAP LoadBitmap(HINSTANCE inst, const char* name);
HBITMAP LoadBitmap(HINSTANCE inst, int id);
struct BITMAP {
  int bmType = 0;
  int bmWidth = 0, bmHeight = 0;
  int bmWidthBytes = 0;
  BYTE bmPlanes = 1, bmBitsPixel = 32;
  void* bmBits = nullptr;
};

// Regions.
HRGN CreateRectRgn(int l, int t, int r, int b);
HRGN CreateRectRgnIndirect(const RECT* rc);
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
inline constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);
int GetRgnBox(HRGN rgn, RECT* rc);

// The size of what was copied (LOGPEN, LOGBRUSH, LOGFONT, BITMAP), 0 for a bad handle.
// Stock objects and objects still selected into a context are not deleted (FALSE). Each
// call takes any kind of object, typed or as an HGDIOBJ.
int GetObject(HGDIOBJ obj, int size, void* out);
BOOL DeleteObject(HGDIOBJ obj);
BOOL IsGDIObject(HGDIOBJ obj);
HGDIOBJ gdiobject(HPEN h);
HGDIOBJ gdiobject(HBRUSH h);
HGDIOBJ gdiobject(HFONT h);
HGDIOBJ gdiobject(HBITMAP h);
HGDIOBJ gdiobject(HRGN h);
HGDIOBJ gdiobject(HPALETTE h);
template <class T>
int GetObject(T* obj, int size, void* out) {
  return GetObject(gdiobject(obj), size, out);
}
template <class T>
BOOL DeleteObject(T* obj) {
  return DeleteObject(gdiobject(obj));
}
template <class T>
BOOL IsGDIObject(T* obj) {
  return IsGDIObject(gdiobject(obj));
}

// Selecting: the previous object of that kind, null for a bad handle. A region selects a
// copy of itself as the clip area and returns the region type.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
HBITMAP SelectObject(HDC dc, HBITMAP bmp);
HGDIOBJ SelectObject(HDC dc, HRGN rgn);

}  // namespace win
