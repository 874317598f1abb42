// Twips coordinates and the layout painters: clamping for GDI, the scroll limit, section
// labels with and without alternates, dividers by the view flag, the page frame by view mode,
// text broken into a rectangle by its alignment.
#include "output/twpcrd.h"

#include "drwfix.h"
#include "output/drwobj.h"

namespace kaldotest {
namespace {

// Coordinates, scroll limits and layout painters are checked against worked numbers and painted
// pixels. The coordinate test needs no fixture; the others draw on a 400 by 300 canvas and read it
// back, mostly by counting dark pixels in a region. The painters take their settings from the
// session, such as page size, scroll origin, view mode and view flags, so a test sets those fields
// before it draws.
TEST(TwpCrd, CoordinatesAreClampedForGdi) {
  struct {
    int32_t in, out;
  } cases[] = {{40000, 32000}, {-70000, -32000}, {32000, 32000},   {32001, 32000},
               {31999, 31999}, {-31999, -31999}, {-32000, -32000}, {5, 5}};
  for (const auto& c : cases) EXPECT_EQ(clpcrd(c.in), c.out) << c.in;
  // The origin is subtracted before clamping: 40000 - 1000 = 39000 becomes 32000, -70000 - 100
  // becomes -32000, and 1500 - 1000 = 500 passes unchanged.
  lngpnt in[2] = {{40000, -70000}, {1500, 300}}, org{1000, 100};
  win::POINT out[2];
  cvtlngpts(out, in, 2, &org);
  EXPECT_EQ(out[0].x, 32000);
  EXPECT_EQ(out[0].y, -32000);
  EXPECT_EQ(out[1].x, 500);
  EXPECT_EQ(out[1].y, 200);
}

class Painters : public DrawTest<400, 300> {
 protected:
  // The right and bottom bounds are excluded, so a call with b = t + 1 looks at a single row of
  // pixels.
  int darkcount(int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += dark(x, y);
    return n;
  }
};

TEST_F(Painters, ScrollingStopsAtThePageAndTheTop) {
  ses()->pagwid = 12240, ses()->dochgt = 20000;
  // The view is 8000 by 8000, starting at (2000, 500) on a page 12240 wide and a layout 20000
  // high.
  ses()->scrorgx = 2000, ses()->scrorgy = 500, ses()->scredgx = 10000, ses()->scredgy = 8500;
  // The cases build on one another, because limscrmov also moves the session's view. Right: 12240
  // - 10000 leaves 2240, which puts the origin at 4240. Left: the move stops at -4240. Up: 500 is
  // left above. Down: the bottom edge is then at 8000, so 12000 remains.
  struct {
    int32_t dx, dy, gotx, goty;
  } cases[] = {{5000, 0, 2240, 0}, {-9000, 0, -4240, 0}, {0, -3000, 0, -500}, {0, 20000, 0, 12000}};
  for (const auto& c : cases) {
    int32_t dx = c.dx, dy = c.dy;
    limscrmov(ses(), &dx, &dy);
    EXPECT_EQ(dx, c.gotx) << c.dx << "," << c.dy;
    EXPECT_EQ(dy, c.goty) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(ses()->scrorgx, 0);
  EXPECT_EQ(ses()->scredgx, 8000);
  EXPECT_EQ(ses()->scredgy, 20000) << "the bottom of the view at the layout's end";
  EXPECT_EQ(ses()->scrorgy, 12000);
}

TEST_F(Painters, ALabelCarriesTheAlternatesSquareOnlyWhenTheSectionHasAlternates) {
  docobj* a = mksct(SCT_BDY, 1, 0, 200);
  // The alternate is linked through a->alt for the second pass alone, so the test has to unlink
  // and free it itself.
  docobj* alt = newsct(SCT_BDY, 1, 0, 200);
  for (bool withalt : {false, true}) {
    clear();
    a->alt = withalt ? alt : nullptr;
    drwsctlbl(app(), dc_, a, {0, 0, 300, 200}, SCT_BDY, 120, 120);
    // The region is the top right 120 by 120 square, inset by 2 pixels: 116 * 116 = 13456 pixels,
    // of which more than 10000 must be dark.
    EXPECT_EQ(darkcount(182, 2, 298, 118) > 100 * 100, withalt) << "the top right square";
    EXPECT_TRUE(dark(150, 200) || dark(150, 199)) << "the rule along the bottom";
  }
  // The link is cut before the alternate is freed, so the section does not keep a pointer to freed
  // memory.
  a->alt = nullptr;
  freobjtre(app(), alt, 0);
}

TEST_F(Painters, DividersFollowTheViewFlagAndAPageFootersLiesAtItsTop) {
  docobj* bdy = mksct(SCT_BDY, 1, 0, 100);
  docobj* pft = mksct(SCT_PFT, 1, 100, 100);
  ses()->rgtedg = 300;
  ses()->vwflg[0] &= ~VWF_SCTDIV;
  drwsctdiv(app(), dc_, {0, 0, 300, 100}, bdy);
  EXPECT_EQ(darkcount(0, 0, 400, 300), 0) << "no dividers without the flag";
  ses()->vwflg[0] |= VWF_SCTDIV;
  drwsctdiv(app(), dc_, {0, 0, 300, 100}, bdy);
  // Both sections share one canvas without clearing. Their rules fall on different rows, 100 and
  // 150, so neither can pass for the other.
  drwsctdiv(app(), dc_, {0, 150, 300, 250}, pft);
  EXPECT_GT(darkcount(0, 100, 300, 101), 0) << "the body's bottom";
  EXPECT_GT(darkcount(0, 150, 300, 151), 0) << "the page footer's top";
  EXPECT_EQ(darkcount(0, 250, 300, 251), 0) << "not its bottom";
}

TEST_F(Painters, PageViewPaintsThePageWhiteAndNormalViewLeavesIt) {
  ses()->pagwid = 200, ses()->dochgt = 150;
  ses()->scrorgx = ses()->scrorgy = 0;
  ses()->vwflg[0] &= ~VWF_MARGINS;
  for (uint16_t mode : {1, 3}) {
    win::HBRUSH grey = win::CreateSolidBrush(win::RGB(100, 100, 100));
    win::RECT all{0, 0, 400, 300};
    // The grey ground makes the two modes distinguishable: a page painted white shows at (100,
    // 75), and an untouched one leaves the grey.
    win::FillRect(dc_, &all, grey);
    win::DeleteObject(grey);
    ses()->vwmod = mode;
    drwpagfrm(app(), dc_, all);
    EXPECT_EQ(win::GetPixel(dc_, 100, 75) == win::RGB(255, 255, 255), mode == 3) << mode;
    EXPECT_EQ(win::GetPixel(dc_, 300, 250), win::RGB(100, 100, 100)) << "outside the page, the background";
  }
}

TEST_F(Painters, TextInARectangleFollowsItsAlignment) {
  // The first and last dark columns of the text drawn in the rectangle 0..400 wide.
  auto span = [&](int aln) {
    clear();
    drwtxtrct(app(), dc_, {0, 0, 400, 300}, "Group", 0, aln);
    // The start values are an empty span, so r stays -1 when nothing was drawn, which the check on
    // lr catches.
    int l = 400, r = -1;
    for (int x = 0; x < 400; ++x)
      for (int y = 0; y < 300; ++y)
        if (dark(x, y)) l = std::min(l, x), r = std::max(r, x);
    return std::make_pair(l, r);
  };
  // Alignment 4 is left, 1 is right and 0 is centred.
  auto [ll, lr] = span(4);
  auto [rl, rr] = span(1);
  auto [cl, cr] = span(0);
  ASSERT_GE(lr, 0) << "text was drawn";
  EXPECT_LT(ll, 10) << "left";
  EXPECT_GT(rr, 390) << "right";
  EXPECT_NEAR((cl + cr) / 2, 200, 10) << "alignment 0 is centred";
  // Alignment may move the text but not change its width.
  EXPECT_EQ(rr - rl, lr - ll) << "the same text";
}

}  // namespace
}  // namespace kaldotest
