// Device contexts: GDI's pixel coverage of rectangles and lines, raster-operation codes and
// XOR feedback, painting outside WM_PAINT, objects and selection, mapping, clipping, text.
#include "win16/dc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recorder.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/message.h"
#include "win16/window.h"

using namespace win;

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255), BLACK = RGB(0, 0, 0);

struct Canvas {
  HWND wnd;
  HDC dc;
  Canvas() {
    wnd =
        CreateWindow(wintest::recorder(), "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    dc = GetDC(wnd);
    RECT all{0, 0, 64, 48};
    FillRect(dc, &all, GetStockBrush(WHITE_BRUSH));
  }
  ~Canvas() {
    ReleaseDC(wnd, dc);
    DestroyWindow(wnd);
  }
  // The pixels of a row that are not white, as a string of '#' and '.'.
  std::string row(int y, int x0, int x1) {
    std::string s;
    for (int x = x0; x < x1; ++x) s += GetPixel(dc, x, y) == WHITE ? '.' : '#';
    return s;
  }
  std::vector<COLORREF> all() {
    std::vector<COLORREF> v;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) v.push_back(GetPixel(dc, x, y));
    return v;
  }
};

}  // namespace

TEST(DeviceContext, RectangleAndLineCoverageFollowGdi) {
  Canvas c;
  Rectangle(c.dc, 5, 5, 15, 15);               // black pen, white brush
  EXPECT_EQ(c.row(5, 4, 16), ".##########.");  // 10 pixels: 5..14
  EXPECT_EQ(c.row(6, 4, 16), ".#........#.");
  EXPECT_EQ(c.row(14, 4, 16), ".##########.");
  EXPECT_EQ(c.row(15, 4, 16), "............");

  // With the null pen only the inside is filled, one pixel short on the right and bottom.
  SelectObject(c.dc, GetStockPen(NULL_PEN));
  SelectObject(c.dc, GetStockBrush(BLACK_BRUSH));
  Rectangle(c.dc, 20, 5, 30, 15);
  EXPECT_EQ(c.row(5, 19, 31), ".#########..");
  EXPECT_EQ(c.row(13, 19, 31), ".#########..");
  EXPECT_EQ(c.row(14, 19, 31), "............");

  // LineTo leaves out its end point, in every direction.
  SelectObject(c.dc, GetStockPen(BLACK_PEN));
  MoveTo(c.dc, 40, 20);
  LineTo(c.dc, 50, 20);
  EXPECT_EQ(c.row(20, 39, 51), ".##########.");
  MoveTo(c.dc, 50, 22);
  LineTo(c.dc, 40, 22);
  EXPECT_EQ(c.row(22, 39, 51), "..##########");
  MoveTo(c.dc, 40, 30);
  LineTo(c.dc, 44, 34);
  EXPECT_EQ(GetPixel(c.dc, 43, 33), BLACK);
  EXPECT_EQ(GetPixel(c.dc, 44, 34), WHITE);
  EXPECT_EQ(GetCurrentPosition(c.dc), MAKELONG(44, 34));

  // FillRect covers left..right-1 and ignores the raster-operation code.
  SetROP2(c.dc, R2_NOP);
  RECT r{5, 40, 9, 42};
  FillRect(c.dc, &r, GetStockBrush(BLACK_BRUSH));
  EXPECT_EQ(c.row(40, 4, 10), ".####.");
  EXPECT_EQ(c.row(42, 4, 10), "......");
}

TEST(DeviceContext, XorFeedbackDrawnTwiceLeavesNoTrace) {
  Canvas c;
  // Something to draw over.
  HBRUSH red = CreateSolidBrush(RGB(200, 30, 30));
  RECT bg{0, 0, 40, 30};
  FillRect(c.dc, &bg, red);
  Ellipse(c.dc, 10, 10, 50, 40);
  auto before = c.all();
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
  HPEN old = SelectObject(c.dc, pen);
  SelectObject(c.dc, GetStockBrush(NULL_BRUSH));
  for (int rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
    SetROP2(c.dc, rop);
    for (int pass = 0; pass < 2; ++pass) {
      Rectangle(c.dc, 3, 4, 33, 25);
      MoveTo(c.dc, 2, 40);
      LineTo(c.dc, 60, 3);
      RECT f{8, 8, 30, 20};
      DrawFocusRect(c.dc, &f);
      InvertRect(c.dc, &f);
      if (pass == 0) {
        EXPECT_NE(c.all(), before) << rop;
      }
    }
    EXPECT_EQ(c.all(), before) << rop;
  }
  SelectObject(c.dc, old);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(DeviceContext, DrawingOutsidePaintStaysAndPaintTouchesOnlyTheInvalidArea) {
  Canvas c;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  Rectangle(c.dc, 0, 0, 64, 48);  // drawn with GetDC, no WM_PAINT
  RECT part{30, 20, 40, 30};
  InvalidateRect(c.wnd, &part, TRUE);
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // erases the part only
  EXPECT_EQ(GetPixel(c.dc, 0, 0), BLACK);
  EXPECT_EQ(GetPixel(c.dc, 63, 47), BLACK);
  EXPECT_EQ(GetPixel(c.dc, 35, 25), WHITE);
  EXPECT_EQ(GetPixel(c.dc, 64, 10), CLR_INVALID);  // outside the client area
}

TEST(DeviceContext, ObjectsSelectionAndStaleHandles) {
  Canvas c;
  HBRUSH b = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  HBRUSH prev = SelectObject(c.dc, b);
  EXPECT_EQ(prev, GetStockBrush(WHITE_BRUSH));
  EXPECT_FALSE(DeleteObject(b));  // still selected
  EXPECT_EQ(SelectObject(c.dc, prev), b);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(SelectObject(c.dc, b), nullptr);             // stale
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  EXPECT_TRUE(IsGDIObject(GetStockObject(BLACK_PEN)));
  LOGPEN lp;
  HPEN p = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  EXPECT_EQ(GetObject(p, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  DeleteObject(p);
  HDC stale = c.dc;
  ReleaseDC(c.wnd, c.dc);
  EXPECT_EQ(SetROP2(stale, R2_XORPEN), 0);
  EXPECT_EQ(GetPixel(stale, 0, 0), CLR_INVALID);
  EXPECT_FALSE(Rectangle(stale, 0, 0, 4, 4));
  c.dc = GetDC(c.wnd);
}

TEST(DeviceContext, MappingAndClipping) {
  Canvas c;
  SetMapMode(c.dc, MM_TWIPS);
  POINT p[2] = {{1440, -1440}, {720, -360}};
  LPtoDP(c.dc, p, 2);
  EXPECT_EQ(p[0].x, 96);
  EXPECT_EQ(p[0].y, 96);
  EXPECT_EQ(p[1].x, 48);
  EXPECT_EQ(p[1].y, 24);
  DPtoLP(c.dc, p, 1);
  EXPECT_EQ(p[0].x, 1440);
  SetMapMode(c.dc, MM_TEXT);
  SetViewportOrg(c.dc, 10, 0);
  SetWindowOrg(c.dc, 0, 5);
  SetPixel(c.dc, 0, 5, BLACK);  // device (10, 0)
  SetViewportOrg(c.dc, 0, 0);
  SetWindowOrg(c.dc, 0, 0);
  EXPECT_EQ(GetPixel(c.dc, 10, 0), BLACK);

  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExt(c.dc, 100, 100);
  SetViewportExt(c.dc, 50, 25);
  POINT q{100, 100};
  LPtoDP(c.dc, &q, 1);
  EXPECT_EQ(q.x, 50);
  EXPECT_EQ(q.y, 25);
  SetMapMode(c.dc, MM_TEXT);

  IntersectClipRect(c.dc, 20, 20, 30, 30);
  SelectObject(c.dc, GetStockBrush(BLACK_BRUSH));
  Rectangle(c.dc, 0, 0, 64, 48);
  EXPECT_EQ(c.row(25, 18, 32), "..##########..");
  EXPECT_EQ(c.row(15, 18, 32), "..............");
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.right, 30);
}

TEST(DeviceContext, TextIsMeasuredWithoutKerningAndDrawnInItsCell) {
  Canvas c;
  LOGFONT lf{};
  lf.lfHeight = -13;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT f = CreateFontIndirect(&lf);
  SelectObject(c.dc, f);
  int w[2];
  ASSERT_TRUE(GetCharWidth(c.dc, 'A', 'A', &w[0]));
  ASSERT_TRUE(GetCharWidth(c.dc, 'V', 'V', &w[1]));
  SIZE s;
  GetTextExtentPoint(c.dc, "AV", 2, &s);
  EXPECT_EQ(s.cx, w[0] + w[1]);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(s.cy, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13);
  EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "AV", 2)), s.cx);

  // Opaque text fills its cell in the background colour; nothing is drawn past it.
  SetBkColor(c.dc, RGB(0, 0, 255));
  TextOut(c.dc, 2, 2, "AV", 2);
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 2 + s.cx - 1, 2 + s.cy - 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 2 + s.cx, 2), WHITE);
  EXPECT_EQ(GetPixel(c.dc, 2, 2 + s.cy), WHITE);
  bool ink = false;
  for (int y = 2; y < 2 + s.cy; ++y)
    for (int x = 2; x < 2 + s.cx; ++x) ink |= GetPixel(c.dc, x, y) == BLACK;
  EXPECT_TRUE(ink);

  // Update-position text advances the current position by the extent.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveTo(c.dc, 0, 30);
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 0, 0, "AV", 2);
  EXPECT_EQ(LOWORD(GetCurrentPosition(c.dc)), s.cx);
  SelectObject(c.dc, GetStockFont(SYSTEM_FONT));
  DeleteObject(f);

  // The system font: 16 pixels high, the base of the dialog units.
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(HIWORD(GetDialogBaseUnits()), 16);
  EXPECT_EQ(LOWORD(GetDialogBaseUnits()), tm.tmAveCharWidth);
}

namespace {

LOGFONT face(const char* name, int height) {
  LOGFONT lf{};
  lf.lfHeight = height;
  std::strcpy(lf.lfFaceName, name);
  return lf;
}

// The width of a text in a font on a new context whose logical unit is `scale` device units.
int freshwidth(const LOGFONT& lf, int scale, const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExt(dc, scale, scale);
  HFONT f = CreateFontIndirect(&lf);
  SelectObject(dc, f);
  int w = LOWORD(GetTextExtent(dc, text, int(std::strlen(text))));
  DeleteDC(dc);
  DeleteObject(f);
  return w;
}

}  // namespace

// A context remembers the realisation of its font between measures; each change of font,
// of mapping or of saved state must be measured as a new context would measure it.
TEST(DeviceContext, TextExtentFollowsEveryChangeOfFontAndMapping) {
  const char* text = "Hello, wide world";
  LOGFONT a = face("Arial", -13), b = face("Times New Roman", -20), c = face("Courier New", -11);
  HDC dc = CreateCompatibleDC(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  auto width = [&] { return int(LOWORD(GetTextExtent(dc, text, int(std::strlen(text))))); };
  HFONT fa = CreateFontIndirect(&a), fb = CreateFontIndirect(&b);
  SelectObject(dc, fa);
  EXPECT_EQ(width(), freshwidth(a, 1, text));
  SetViewportExt(dc, 3, 3);
  EXPECT_EQ(width(), freshwidth(a, 3, text)) << "the mapping changed";
  EXPECT_EQ(SelectObject(dc, fa), fa) << "selecting the selected font again";
  EXPECT_EQ(width(), freshwidth(a, 3, text));
  SelectObject(dc, fb);
  EXPECT_EQ(width(), freshwidth(b, 3, text)) << "another font";
  int saved = SaveDC(dc);
  SelectObject(dc, fa);
  EXPECT_EQ(width(), freshwidth(a, 3, text));
  RestoreDC(dc, saved);
  EXPECT_EQ(width(), freshwidth(b, 3, text)) << "the saved state's font";
  // A deleted font's handle is refused; a font made after it (often at its address) is
  // measured as itself.
  SelectObject(dc, fa);
  EXPECT_EQ(width(), freshwidth(a, 3, text));
  SelectObject(dc, GetStockFont(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(fa));
  EXPECT_EQ(SelectObject(dc, fa), nullptr);
  HFONT fc = CreateFontIndirect(&c);
  SelectObject(dc, fc);
  EXPECT_EQ(width(), freshwidth(c, 3, text)) << "a font made after a deletion";
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(width(), freshwidth(c, 1, text));
  DeleteDC(dc);
  DeleteObject(fb);
  DeleteObject(fc);
}

TEST(DeviceContext, DrawTextBreaksAtBlanksAndAligns) {
  Canvas c;
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  SIZE one;
  GetTextExtentPoint(c.dc, "word word", 9, &one);
  RECT rc{0, 0, one.cx + 2, 100};
  int h = DrawText(c.dc, "word word word", -1, &rc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 2 * tm.tmHeight);
  EXPECT_EQ(rc.bottom, 2 * tm.tmHeight);
  RECT one_line{0, 0, 200, 100};
  EXPECT_EQ(DrawText(c.dc, "a\nb\r\nc", -1, &one_line, DT_CALCRECT), 3 * tm.tmHeight);
  RECT single{0, 0, 200, 100};
  EXPECT_EQ(DrawText(c.dc, "a\nb", -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  // A prefix underlines and is not shown: "&Help" is as wide as "Help".
  RECT pr{0, 0, 300, 50};
  DrawText(c.dc, "&Help", -1, &pr, DT_SINGLELINE | DT_CALCRECT);
  SIZE help;
  GetTextExtentPoint(c.dc, "Help", 4, &help);
  EXPECT_EQ(pr.right, help.cx);
  // Right alignment ends at the rectangle's right edge.
  RECT ra{0, 10, 60, 30};
  SetBkMode(c.dc, TRANSPARENT);
  DrawText(c.dc, "ll", -1, &ra, DT_RIGHT | DT_SINGLELINE);
  bool left = false, right = false;
  for (int y = 10; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) left |= GetPixel(c.dc, x, y) != WHITE;
    for (int x = 45; x < 60; ++x) right |= GetPixel(c.dc, x, y) != WHITE;
  }
  EXPECT_FALSE(left);
  EXPECT_TRUE(right);
}

TEST(DeviceContext, PatBltCombinesAPatternBrushPixelByPixel) {
  // A checkerboard pattern of black and white (rows 0xAA and 0x55 of a monochrome bitmap).
  BYTE rows[16] = {};
  for (int k = 0; k < 8; ++k) rows[2 * k] = BYTE(k % 2 ? 0x55 : 0xAA);
  HBITMAP chk = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(chk);
  DeleteObject(chk);
  struct {
    DWORD rop;
    COLORREF on, off;  // where the pattern is white, where black, over a grey screen
  } cases[] = {
      {PATCOPY, WHITE, BLACK},
      {PATAND, RGB(128, 128, 128), BLACK},
      {PATNAND, RGB(127, 127, 127), WHITE},
  };
  for (const auto& c : cases) {
    Canvas cv;
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    RECT all{0, 0, 8, 8};
    FillRect(cv.dc, &all, grey);
    DeleteObject(grey);
    HBRUSH old = SelectObject(cv.dc, br);
    EXPECT_TRUE(PatBlt(cv.dc, 0, 0, 8, 8, c.rop)) << std::hex << c.rop;
    SelectObject(cv.dc, old);
    EXPECT_EQ(GetPixel(cv.dc, 0, 0), c.on) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(cv.dc, 1, 0), c.off) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(cv.dc, 0, 1), c.off) << std::hex << c.rop;
    EXPECT_EQ(GetPixel(cv.dc, 8, 0), WHITE) << "outside";
  }
  DeleteObject(br);
}
