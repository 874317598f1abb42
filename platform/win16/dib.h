// Device-independent bitmaps and palettes: a packed DIB drawn onto a context, and the
// logical palettes pictures bring with them.
//
// A packed DIB (header, colour table, bottom-up rows; filters/dibfmt.h) is checked whole
// before a pixel of it is read: one that fails draws nothing. On this platform's true-colour
// targets a palette changes no colour drawn; it is kept, selected and realised so that the
// program can follow its entries.
#pragma once

#include <cstddef>

#include "win16/forward.h"

namespace win {

// Palettes.
struct PALETTEENTRY {
  BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;  // at most 256
  PALETTEENTRY palPalEntry[256];
};
inline constexpr int DEFAULT_PALETTE = 15;  // the stock palette (GetStockObject)
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE GetStockPalette();
// The palette the context had, null for a bad handle.
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background);
// The entries of the context's palette newly mapped: the count of a palette other than the
// default one the first time it is realised, 0 after that.
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE pal, UINT first, UINT count, PALETTEENTRY* out);

// A part of a packed DIB of `len` bytes stretched onto the logical rectangle; the source
// rectangle counts rows from the bottom, as DIBs do. The rows drawn, 0 when the DIB is not
// whole or of a form that is drawn.
inline constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, const void* dib, size_t len,
                  UINT usage, DWORD rop);

}  // namespace win
