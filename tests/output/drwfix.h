// A report document drawn on a white bitmap of W × H pixels, one logical unit a pixel, with
// fonts of fixed metrics: the fixture of the drawing tests.
#pragma once

#include "document/docfix.h"
#include "win16/dc.h"
#include "win16/gdi.h"

namespace kaldotest {

template <int W, int H>
class DrawTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
    app()->wnd.actses = ses();
    dc_ = win::CreateCompatibleDC(nullptr);
    bmp_ = win::CreateCompatibleBitmap(dc_, W, H);
    old_ = win::SelectObject(dc_, bmp_);
    clear();
  }
  void TearDown() override {
    win::SelectObject(dc_, old_);
    win::DeleteObject(bmp_);
    win::DeleteDC(dc_);
    DocTest::TearDown();
  }
  void clear() { win::PatBlt(dc_, 0, 0, W, H, win::WHITENESS); }
  bool dark(int x, int y) { return win::GetPixel(dc_, x, y) < win::RGB(128, 128, 128); }
  win::HDC dc_ = nullptr;
  win::HBITMAP bmp_ = nullptr, old_ = nullptr;
};

}  // namespace kaldotest
