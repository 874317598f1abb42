// Packed DIBs drawn onto contexts (each form's pixels, stretching, the rows counted from the
// bottom, DIBs that fail their checks drawing nothing) and palettes (selection, the stock
// palette, realisation).
#include "win16/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win16/dc.h"
#include "recorder.h"
#include "win16/gdi.h"
#include "win16/window.h"

namespace win {
namespace {

// A memory context on a bitmap of w × h, white.
struct Mem {
  HDC dc = CreateCompatibleDC(nullptr);
  // old is the bitmap the context came with; it is kept so that it can be put back.
  HBITMAP bmp, old;
  // With 32 bits a pixel, GetPixel gives back the exact colours drawn.
  Mem(int w, int h) : bmp(CreateBitmap(w, h, 1, 32, nullptr)) {
    old = SelectObject(dc, bmp);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, GetStockBrush(WHITE_BRUSH));
  }
  ~Mem() {
    // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

// A 40-byte header DIB of 2 × 2 pixels: colours given top row first.
std::vector<BYTE> dib2x2(WORD bits, const COLORREF px[4]) {
  std::vector<BYTE> d(40, 0);
  auto put32 = [&](size_t at, DWORD v) { std::memcpy(d.data() + at, &v, 4); };
  // Header size, width and height. The positive height means that the rows are stored from the
  // bottom up.
  put32(0, 40), put32(4, 2), put32(8, 2);
  // One plane, then the bits per pixel. The fields left at zero include the compression, which
  // makes the pixels plain BI_RGB.
  d[12] = 1, d[14] = BYTE(bits);
  if (bits == 24) {
    for (int row : {1, 0})  // bottom row first
      for (int x = 0; x < 2; ++x) {
        COLORREF c = px[row * 2 + x];
        d.push_back(GetBValue(c)), d.push_back(GetGValue(c)), d.push_back(GetRValue(c));
      }
    // Two pixels take 6 bytes and a row must fill a multiple of 4, so 2 zeros follow. They go in
    // at 46 and then at 54: the first insertion moves the second row to 48, and 48 + 6 is 54.
    for (int r = 0; r < 2; ++r) d.insert(d.begin() + 40 + 8 * r + 6, 2, 0);  // rows of 8 bytes
  } else {
    // The colour count; the table of four entries follows the header, each as blue, green, red and
    // a zero.
    put32(32, 4);
    for (int i = 0; i < 4; ++i)
      d.push_back(GetBValue(px[i])), d.push_back(GetGValue(px[i])), d.push_back(GetRValue(px[i])), d.push_back(0);
    for (int row : {1, 0}) {
      // Index rows are padded to 4 bytes as well. Row 1 holds the indices 2 and 3: two bytes at 8
      // bits, the single byte 0x23 at 4 bits, with the left pixel in the high half.
      BYTE r[4] = {};
      if (bits == 8)
        r[0] = BYTE(row * 2), r[1] = BYTE(row * 2 + 1);
      else if (bits == 4)
        r[0] = BYTE((row * 2) << 4 | (row * 2 + 1));
      d.insert(d.end(), r, r + 4);
    }
  }
  return d;
}

// The last colour has three different parts, so a swap of red and blue would show.
const COLORREF PX[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(10, 20, 30)};

TEST(Dib, EachFormStretchesOntoTheContext) {
  for (WORD bits : {4, 8, 24}) {
    std::vector<BYTE> d = dib2x2(bits, PX);
    Mem m(4, 4);
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 4, 4, 0, 0, 2, 2, d.data(), d.size(), DIB_RGB_COLORS, SRCCOPY), 2) << bits;
    // Each source pixel covers a block of 2 × 2: the point (3, 1) has to show PX[0 * 2 + 1], the
    // green one.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixel(m.dc, x, y), PX[(y / 2) * 2 + x / 2]) << bits << " " << x << "," << y;
  }
}

TEST(Dib, ThePartDrawnCountsItsRowsFromTheBottom) {
  std::vector<BYTE> d = dib2x2(24, PX);
  Mem m(1, 1);
  // The source row 0 is the bottom row: its left pixel is the third colour.
  EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 1, 1, 0, 0, 1, 1, d.data(), d.size(), DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), PX[2]);
}

TEST(Dib, ADibThatFailsItsChecksDrawsNothing) {
  std::vector<BYTE> d = dib2x2(8, PX);
  // Each case writes val at offset at in a copy and passes len as the size. The first writes the
  // 40 that is there already, so only its length differs. The good block has 64 bytes: 40 of
  // header, 16 of colours, 8 of pixels. 200 colours would need 800 bytes, and 30000 rows 120000.
  struct {
    const char* what;
    size_t len;
    size_t at;
    DWORD val;
  } cases[] = {
      {"one byte short", d.size() - 1, 0, 40},
      {"a colour count past the table", d.size(), 32, 200},
      {"a height past the block", d.size(), 8, 30000},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> bad = d;
    std::memcpy(bad.data() + c.at, &c.val, 4);
    Mem m(2, 2);
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 2, 2, 0, 0, 2, 2, bad.data(), c.len, DIB_RGB_COLORS, SRCCOPY), 0) << c.what;
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 255, 255)) << c.what;
  }
  Mem m(2, 2);
  EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 2, 2, 0, 0, 2, 2, d.data(), d.size(), DIB_PAL_COLORS, SRCCOPY), 0)
      << "palette indices are not drawn";
}

TEST(Dib, PalettesAreSelectedRealisedOnceAndKeptWhileSelected) {
  LOGPALETTE lp;
  lp.palNumEntries = 3;
  lp.palPalEntry[1] = {10, 20, 30, 0};
  HPALETTE pal = CreatePalette(&lp);
  ASSERT_TRUE(pal);
  PALETTEENTRY e[3];
  EXPECT_EQ(GetPaletteEntries(pal, 0, 3, e), 3u);
  EXPECT_EQ(e[1].peBlue, 30);
  // The handle types are not related to each other, so the cast goes by way of void*.
  HPALETTE stock = static_cast<HPALETTE>(static_cast<void*>(GetStockObject(DEFAULT_PALETTE)));
  EXPECT_EQ(stock, GetStockPalette());
  {
    Mem m(1, 1);
    EXPECT_EQ(SelectPalette(m.dc, pal, FALSE), stock);
    EXPECT_FALSE(DeleteObject(pal)) << "selected";
    EXPECT_EQ(RealizePalette(m.dc), 3u);
    EXPECT_EQ(RealizePalette(m.dc), 3u) << "a memory context maps it into its bitmap each time";
    EXPECT_EQ(SelectPalette(m.dc, stock, FALSE), pal);
    EXPECT_EQ(RealizePalette(m.dc), 0u) << "the default palette maps nothing";
  }
  HWND wnd = CreateWindow(wintest::recorder(), "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetDC(wnd);
  SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(RealizePalette(dc), 3u);
  EXPECT_EQ(RealizePalette(dc), 0u) << "nothing new on the display the second time";
  // The stock palette goes back in before the context is released; otherwise pal would still count
  // as selected and its deletion below would fail.
  SelectPalette(dc, stock, FALSE);
  ReleaseDC(wnd, dc);
  DestroyWindow(wnd);
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_TRUE(DeleteObject(stock)) << "a stock object stays";
  // A null buffer asks only for the count.
  EXPECT_EQ(GetPaletteEntries(stock, 0, 20, nullptr), 20u);
  lp.palNumEntries = 0;
  EXPECT_EQ(CreatePalette(&lp), nullptr);
}

}  // namespace
}  // namespace win
