// The object painter's paragraph borders, drawn on a bitmap one unit a pixel: boxed
// paragraphs in a row share one box, a plain paragraph after them is outside it, single
// borders are rules of the paragraph's border width; lines of a width in whole pixels.
#include "output/drwobj.h"

#include "document/docfix.h"
#include "output/twpcrd.h"

namespace kaldotest {
namespace {

class Borders : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
    app()->wnd.actses = ses();
    dc_ = win::CreateCompatibleDC(nullptr);
    bmp_ = win::CreateCompatibleBitmap(dc_, 1600, 1400);
    old_ = win::SelectObject(dc_, bmp_);
    win::PatBlt(dc_, 0, 0, 1600, 1400, win::WHITENESS);
  }
  void TearDown() override {
    win::SelectObject(dc_, old_);
    win::DeleteObject(bmp_);
    win::DeleteDC(dc_);
    DocTest::TearDown();
  }
  // A section at (100, 100), 1200 wide, of one-line paragraphs with the border flags given.
  docobj* sct(std::initializer_list<uint16_t> brds) {
    docobj* s = newsct(SCT_BDY, 1, 100, 225 * int32_t(brds.size()));
    s->rct.lft = 100, s->rct.rgt = 1300;
    s->chd->rct = {0, 0, 1200, 225 * int32_t(brds.size())};
    for (uint16_t b : brds) {
      pgh* p = addpgh(s, {"x"});
      p->brdflg = b;
      p->brdwid = 20;
      for (blk* k = p->fstblk; k; k = nxtblk(k)) k->fntidx = 1;
    }
    txt(s)->dsp = credspinf(app(), nullptr, 10);
    lngrct r = s->chd->rct;
    EXPECT_EQ(laytxt(app(), app()->hic, s, r, txt(s)->fstpgh, &txt(s)->dsp, nullptr, ses(), 0), 1);
    win::RECT upd{0, 0, 1600, 1400};
    drwobjlst(app(), dc_, ses(), s->chd, s->rct, upd, 0, 1, 1);
    return s;
  }
  bool black(int x, int y) { return win::GetPixel(dc_, x, y) == win::RGB(0, 0, 0); }
  win::HDC dc_ = nullptr;
  win::HBITMAP bmp_ = nullptr, old_ = nullptr;
};

TEST_F(Borders, BoxedParagraphsInARowShareOneBoxThatEndsBeforeAPlainOne) {
  docobj* s = sct({BRD_BOX, BRD_BOX, 0});
  const dspinf* d = txt(s)->dsp;
  ASSERT_EQ(d->lincnt, 3);
  int32_t top = 100 + d->lin[0].y, btm = 100 + d->lin[1].y + d->lin[1].hgt, mid = 100 + d->lin[1].y;
  // The box: 20 outside the text on each side, grown by its width of 20.
  for (int32_t y : {top + 5, mid, btm - 5}) EXPECT_TRUE(black(70, y)) << "left side at " << y;
  EXPECT_TRUE(black(1330, mid)) << "right side";
  EXPECT_TRUE(black(400, top - 10)) << "top";
  EXPECT_TRUE(black(400, btm + 10)) << "bottom, under the second paragraph";
  EXPECT_FALSE(black(400, mid)) << "no rule between the boxed paragraphs";
  EXPECT_FALSE(black(70, 100 + d->lin[2].y + 100)) << "the plain paragraph is outside the box";
  freobjtre(app(), s, 0);
}

TEST_F(Borders, SingleBordersAreRulesOfTheBorderWidth) {
  docobj* s = sct({BRD_TOP | BRD_BTM});
  const dspinf* d = txt(s)->dsp;
  int32_t top = 100 + d->lin[0].y, btm = top + d->lin[0].hgt;
  EXPECT_TRUE(black(400, top - 10)) << "top rule above the line";
  EXPECT_FALSE(black(400, top - 30)) << "20 wide";
  EXPECT_TRUE(black(400, btm + 10)) << "bottom rule below it";
  EXPECT_FALSE(black(400, btm + 30)) << "20 wide";
  EXPECT_FALSE(black(90, (top + btm) / 2)) << "no side rules";
  freobjtre(app(), s, 0);
}

}  // namespace
}  // namespace kaldotest

namespace kaldotest {
namespace {

// Lines with a width on a context of twips at 96 pixels an inch (15 twips a pixel).
TEST(Lines, AWidthIsWholePixelsBelowOrRightOfTheLineAndOneTwipStillShows) {
  using namespace win;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 200, 200), old = SelectObject(dc, bmp);
  PatBlt(dc, 0, 0, 200, 200, WHITENESS);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, 96, 96);
  const COLORREF red = RGB(255, 0, 0);
  auto col = [&](int x, int y0, int y1) {
    std::string s;
    for (int y = y0; y < y1; ++y) s += GetPixel(dc, x, y) == red ? '#' : '.';
    return s;
  };
  drwlinwid(dc, {0, 300}, {1440, 300}, 1, red);    // one twip: one pixel, at row 20
  drwlinwid(dc, {0, 600}, {1440, 600}, 45, red);   // three pixels below row 40
  drwlinwid(dc, {1500, 0}, {1500, 900}, 30, red);  // vertical: two pixels right of column 100
  drwlinwid(dc, {0, 1500}, {1500, 1800}, 60, red);
  SetMapMode(dc, MM_TEXT);  // the pixels read back
  EXPECT_EQ(col(50, 18, 23), "..#..");
  EXPECT_EQ(col(50, 38, 45), "..###..");
  std::string row;
  for (int x = 98; x < 104; ++x) row += GetPixel(dc, x, 30) == red ? '#' : '.';
  EXPECT_EQ(row, "..##..");
  // A slanted line is a band of its width, down while flatter than 45 degrees.
  EXPECT_EQ(col(50, 108, 116), "..#####.")
      << "at 1500 + 300 * 750 / 1500 twips (row 110): four pixels down and the outline";
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
}  // namespace kaldotest
