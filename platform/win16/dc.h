// Device contexts and drawing.
//
// GetDC and BeginPaint give a context on a window's client area in its backing image, so a
// window can be painted at any time (drag feedback drawn in XOR modes and drawn again to
// erase it); GetWindowDC covers the whole window. A memory context draws into the bitmap
// selected into it. Drawing follows GDI's pixel rules: Rectangle(l, t, r, b) covers the
// pixels l..r-1 and t..b-1 (outline in the pen, inside in the brush; with the null pen the
// inside alone, l..r-2 and t..b-2), LineTo leaves out its end point, FillRect covers
// l..r-1 and t..b-1 and ignores the raster-operation code, and the raster-operation code
// of SetROP2 combines the pen colour with what is there (R2_XORPEN or R2_NOT drawn twice
// gives the image back). Coordinates are logical; MM_TEXT maps one unit to one pixel from
// the window and viewport origins.
#pragma once

#include "win16/forward.h"

namespace win {

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // the background still needs erasing (WM_ERASEBKGND returned 0)
  RECT rcPaint;
  BOOL fRestore = FALSE, fIncUpdate = FALSE;
};

HDC GetDC(HWND wnd);
HDC GetWindowDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
// Sends WM_ERASEBKGND when the invalid area asks for it, clips to the invalid area and
// validates it.
HDC BeginPaint(HWND wnd, PAINTSTRUCT* ps);
void EndPaint(HWND wnd, const PAINTSTRUCT* ps);
HDC CreateCompatibleDC(HDC dc);  // null: compatible with the screen
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);                 // the saved level, 0 on failure
BOOL RestoreDC(HDC dc, int level);  // -1: the last saved state
HWND WindowFromDC(HDC dc);

// Device capabilities.
inline constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
                     BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24,
                     ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, LOGPIXELSX = 88, LOGPIXELSY = 90, RASTERCAPS = 38,
                     SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108;
inline constexpr int DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5;
int GetDeviceCaps(HDC dc, int index);

// Attributes; each setter returns the previous value.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
                     R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
                     R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
inline constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
                      TA_BOTTOM = 8, TA_BASELINE = 24;
COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Mapping: MM_TEXT with the window and viewport origins; the other modes keep their
// extents (MM_ANISOTROPIC, MM_ISOTROPIC) or derive them from the device's resolution.
inline constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
                     MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
DWORD SetWindowOrg(HDC dc, int x, int y);  // the previous origin, x low and y high
DWORD SetViewportOrg(HDC dc, int x, int y);
DWORD GetWindowOrg(HDC dc);
DWORD GetViewportOrg(HDC dc);
DWORD SetWindowExt(HDC dc, int cx, int cy);
DWORD SetViewportExt(HDC dc, int cx, int cy);
DWORD GetWindowExt(HDC dc);
DWORD GetViewportExt(HDC dc);
BOOL LPtoDP(HDC dc, POINT* pts, int count);
BOOL DPtoLP(HDC dc, POINT* pts, int count);

// Clipping (logical rectangles; the clip area lives in device space).
int IntersectClipRect(HDC dc, int l, int t, int r, int b);
int ExcludeClipRect(HDC dc, int l, int t, int r, int b);
int SelectClipRgn(HDC dc, HRGN rgn);  // null: no clip area of its own
int GetClipBox(HDC dc, RECT* rc);

// Lines and shapes.
DWORD MoveTo(HDC dc, int x, int y);  // the previous position, x low and y high
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
DWORD GetCurrentPosition(HDC dc);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL Polygon(HDC dc, const POINT* pts, int count);
BOOL Rectangle(HDC dc, int l, int t, int r, int b);
BOOL RoundRect(HDC dc, int l, int t, int r, int b, int ew, int eh);
BOOL Ellipse(HDC dc, int l, int t, int r, int b);
int FillRect(HDC dc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rc, HBRUSH brush);
void InvertRect(HDC dc, const RECT* rc);
void DrawFocusRect(HDC dc, const RECT* rc);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the context's area
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Raster operations of PatBlt and BitBlt.
inline constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                       SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
                       MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                       DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);
// The source rectangle stretched or shrunk onto the target one (each target pixel takes the
// source pixel it falls on).
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop);

// Text. ExtTextOut: ETO_OPAQUE fills the rectangle in the background colour first,
// ETO_CLIPPED clips to it; `dx` (may be null) gives each character's advance.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
inline constexpr UINT ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rc, const char* text, UINT count, const int* dx);
// DrawText: left, centred or right-aligned text in a rectangle, on one line or broken at
// blanks (DT_WORDBREAK); '&' underlines the next character unless DT_NOPREFIX. Returns the
// height of the text.
inline constexpr UINT DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002, DT_VCENTER = 0x0004,
                      DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010, DT_SINGLELINE = 0x0020, DT_EXPANDTABS = 0x0040,
                      DT_NOCLIP = 0x0100, DT_EXTERNALLEADING = 0x0200, DT_CALCRECT = 0x0400, DT_NOPREFIX = 0x0800;
int DrawText(HDC dc, const char* text, int count, RECT* rc, UINT format);
// Grey text (disabled controls).
BOOL GrayString(HDC dc, HBRUSH brush, const char* text, int x, int y);

}  // namespace win
