// Table styles: splitting, inserting and deleting columns with the cells of every text,
// deleting styles, equal columns, centring.
#include "docfix.h"
#include "document/qlwtxtut.h"

namespace kaldotest {
namespace {

// The fixture leaves the insertion point in an empty Body section, so that type and instblrow act
// on the text that cells reads back. A style is named by its slot in the session's table, and slot
// 0 is the plain style of ordinary paragraphs.
class TableStyles : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
    ses()->snpstp = 0;
    bdy_ = newsection(SCT_BDY);
  }
  // Gives the session's own record, or null for an empty slot. Fetch it again after a call that
  // edits the style rather than keep a pointer from before.
  coldef* sty(uint16_t i) { return ses()->coldefs[i]; }
  // The body's paragraphs as "style.column:text" entries.
  std::string cells() {
    // A cell of two paragraphs shows its number twice, and an empty cell ends at the colon. A new
    // row shows as the column number dropping back to 0, so "1.0:a 1.1:b 1.0:d 1.1: " is two rows.
    std::string s;
    for (pgh* p = txt(bdy_)->fstpgh; p; p = nxtpgh(p))
      s += std::to_string(p->coldefidx) + "." + std::to_string(p->colidx) + ":" + show(p) + " ";
    return s;
  }
  docobj* bdy_ = nullptr;
};

TEST_F(TableStyles, SplittingAnEmptyStyleMakesTwoColumnsAroundThePoint) {
  // Text width 10800 - 1440 = 9360; the point 3000 is 1560 from the margin.
  ASSERT_EQ(splcol(app(), 1, 1440 + 1560, 0), 1);
  coldef* cd = sty(1);
  ASSERT_EQ(cd->colcnt, 2);
  // The gutter of 180 is centred on the point: column 0 ends at 1470, column 1 starts at 1650 and
  // gets the 7710 left up to 9360.
  EXPECT_EQ(cd->col[0].x + cd->col[0].wid, 1560 - 90);
  EXPECT_EQ(cd->col[1].x, 1560 + 90);
  EXPECT_EQ(cd->col[1].x + cd->col[1].wid, 9360) << "to the right margin";
  ASSERT_EQ(splcol(app(), 0, 1440 + 1560, 0), 1);
  EXPECT_EQ(sty(0)->colcnt, 1) << "the plain style gets only the first column";
  // Slot 51 can still be split and 52 is refused. The single box counted below also proves that
  // the accepted calls showed none.
  EXPECT_EQ(splcol(app(), 51, 1440 + 1560, 0), 1);
  EXPECT_EQ(splcol(app(), 52, 1440 + 1560, 0), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "No more table styles can be defined.");
}

TEST_F(TableStyles, SplittingInsideOrBeyondTheColumnsAddsCellsToEveryRow) {
  mksty(1, {{0, 3000}, {3180, 3000}});
  instblrow(app(), 1);
  type("a");
  // Character 9 is the tab, which moves typing to the row's next cell.
  prctxtchr(app(), nullptr, 9, 0);
  type("b");
  ASSERT_EQ(cells(), "1.0:a 1.1:b ") << "the empty paragraph became the row";
  ASSERT_EQ(splcol(app(), 1, 1440 + 1000, 0), 1);  // inside column 0
  coldef* cd = sty(1);
  ASSERT_EQ(cd->colcnt, 3);
  // Column 0 shrinks to 910 and the new column runs from 1090 for 1910, so it ends at 3000, where
  // column 0 used to end. The column at 3180 can stay where it is.
  EXPECT_EQ(cd->col[0].wid, 1000 + 90 - 180) << "ends at the point + 90 less its gutter";
  EXPECT_EQ(cd->col[1].x, 1000 + 90);
  EXPECT_EQ(cd->col[1].wid, 3180 - 180 - 1090);
  EXPECT_EQ(cells(), "1.0:a 1.1: 1.2:b ") << "a new empty cell after column 0";
  ASSERT_EQ(splcol(app(), 1, 1440 + 8000, 0), 1);  // beyond the last column
  ASSERT_EQ(cd = sty(1), sty(1));
  ASSERT_EQ(cd->colcnt, 4);
  // The new column starts one gutter after the old end, at 6360, and stops at the point, which
  // makes it 1640 wide. It is not stretched to the right margin as in a style split for the first
  // time.
  EXPECT_EQ(cd->col[3].x, 3180 + 3000 + 180);
  EXPECT_EQ(cd->col[3].wid, 8000 - cd->col[3].x);
  EXPECT_EQ(cells(), "1.0:a 1.1: 1.2:b 1.3: ");
  // With the last argument 1 the point is the right edge of the new column itself, and the next
  // column starts a full gutter later, at 680. The old cells move up by one number.
  ASSERT_EQ(splcol(app(), 1, 1440 + 500, 1), 1);  // a new first column
  cd = sty(1);
  EXPECT_EQ(cd->col[0].x, 0);
  EXPECT_EQ(cd->col[0].wid, 500);
  EXPECT_EQ(cd->col[1].x, 680);
  EXPECT_EQ(cells(), "1.0: 1.1:a 1.2: 1.3:b 1.4: ");
}

TEST_F(TableStyles, AMultiParagraphCellGetsOneCellAfterItAndEachRowOneFirstCell) {
  mksty(1, {{0, 3000}, {3180, 3000}});
  instblrow(app(), 1);
  type("a\rb");  // two paragraphs in column 0
  prctxtchr(app(), nullptr, 9, 0);
  type("c");
  instblrow(app(), 1);
  type("d");
  ASSERT_EQ(cells(), "1.0:a 1.0:b 1.1:c 1.0:d 1.1: ");
  // The new cell has to come after b, the last paragraph of column 0, and not between a and b. The
  // cells behind it are renumbered, so c goes from column 1 to 2.
  inscelaft(app(), 1, 0);
  EXPECT_EQ(cells(), "1.0:a 1.0:b 1.1: 1.2:c 1.0:d 1.1: 1.2: ");
  inscelfst(app(), 1);
  EXPECT_EQ(cells(), "1.0: 1.1:a 1.1:b 1.2: 1.3:c 1.0: 1.1:d 1.2: 1.3: ");
}

TEST_F(TableStyles, DeletingAColumnTakesItsCellsAndMovesTheInsertionPointOut) {
  mksty(1, {{0, 2000}, {2180, 2000}, {4360, 2000}});
  instblrow(app(), 1);
  type("a");
  prctxtchr(app(), nullptr, 9, 0);
  type("b");
  prctxtchr(app(), nullptr, 9, 0);
  type("c");
  // The insertion point is in the last column: it goes to the row's previous column.
  ASSERT_EQ(delcol(app(), 1, 2), 1);
  EXPECT_EQ(cells(), "1.0:a 1.1:b ");
  EXPECT_EQ(show(app()->edt.inspos.blk->par), "b");
  EXPECT_EQ(sty(1)->colcnt, 2);
  EXPECT_EQ(delcol(app(), 1, 0), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "The minimum number of columns is 2.");

  mksty(2, {{0, 2000}, {2180, 2000}, {4360, 2000}});
  app()->edt.inspos = {getendpgh(app(), bdy_)->fstblk, 0};
  instblrow(app(), 2);  // after the row: a plain paragraph, made the new row
  type("x");
  prctxtchr(app(), nullptr, 9, 0);
  type("y");
  prctxtchr(app(), nullptr, 9, 0);
  type("z");
  // Style 2 has columns 0 to 2, so 5 is out of range: it is reported in a box and no cell is lost.
  delcol(app(), 2, 5);
  EXPECT_NE(boxes().back().text.find("colidx"), std::string::npos);
  pgh* x = nullptr;
  // Typing left the insertion point in z. It is put into x, in the first column, which has no
  // previous column to fall back to when it is deleted.
  for (pgh* p = txt(bdy_)->fstpgh; p; p = nxtpgh(p))
    if (show(p) == "x") x = p;
  app()->edt.inspos = {x->fstblk, 0};
  // In another column, it goes to the next column.
  ASSERT_EQ(delcol(app(), 2, 0), 1);
  EXPECT_EQ(show(app()->edt.inspos.blk->par), "y");
  EXPECT_EQ(cells(), "1.0:a 1.1:b 2.0:y 2.1:z ");
  // Both remaining columns shift by the deleted width and its gutter, 2180 in all: 2180 becomes 0
  // and 4360 becomes 2180.
  EXPECT_EQ(sty(2)->col[0].x, 0) << "the later columns move left";
  EXPECT_EQ(sty(2)->col[1].x, 2180);
}

TEST_F(TableStyles, DeletingAStyleRenumbersTheLaterOnes) {
  mksty(1, {{0, 2000}, {2180, 2000}});
  mksty(2, {{0, 1000}, {1180, 1000}});
  // The row uses style 2, so deleting style 1 must change the number in its paragraphs as well as
  // the slot. Style 0 is refused without a box.
  instblrow(app(), 2);
  EXPECT_EQ(delcoldef(app(), 0), 0);
  ASSERT_EQ(delcoldef(app(), 1), 1);
  EXPECT_EQ(ses()->coldefcnt, 2);
  EXPECT_EQ(sty(1)->col[0].wid, 1000);
  EXPECT_EQ(sty(2), nullptr);
  EXPECT_EQ(txt(bdy_)->fstpgh->coldefidx, 1);
  EXPECT_TRUE(boxes().empty());
  mksty(2, {{0, 1000}, {1180, 1000}});
  // A style in use is deleted all the same, with one box for each paragraph that refers to it.
  ASSERT_EQ(delcoldef(app(), 1), 1);
  ASSERT_EQ(boxes().size(), 2u) << "the row's two paragraphs still use the deleted style";
  EXPECT_NE(boxes()[0].text.find("delcoldef"), std::string::npos);
  for (pgh* p = txt(bdy_)->fstpgh; p; p = nxtpgh(p)) p->coldefidx = 0, p->colidx = 0;
}

TEST_F(TableStyles, StylesCopyAndGrowByOneColumn) {
  mksty(1, {{0, 2000}, {2180, 2000}});
  EXPECT_EQ(cpycoldef(ses(), 1, 1, "X"), 0) << "the slot is taken";
  ASSERT_EQ(cpycoldef(ses(), 3, 1, "TABLE3"), 1);
  EXPECT_STREQ(sty(3)->nam, "TABLE3");
  EXPECT_EQ(sty(3)->colcnt, 2);
  EXPECT_EQ(sty(3)->col[1].x, 2180);
  // The copy is not in the session's table, so the test has to free it, or the fixture's check for
  // live blocks would fail.
  coldef* g = alccoldef(app(), sty(3));
  EXPECT_EQ(g->colcnt, 2);
  g->col[2] = {4360, 10, 180, 0};  // room for one more
  fresiz(app(), g);
}

TEST_F(TableStyles, EqualColumnsShareTheTextWidth) {
  ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + 10080);
  // The gutters come off first: (10080 - 360) / 3 = 3240. Columns start 3420 apart, and the third
  // ends at 6840 + 3240 = 10080, exactly the text width.
  ASSERT_EQ(crecoldef(app(), 1, 3, 0, 180, 1, "TABLE1"), 1);
  coldef* cd = sty(1);
  ASSERT_EQ(cd->colcnt, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cd->col[i].wid, 3240);
    EXPECT_EQ(cd->col[i].x, i * 3420);
  }
  EXPECT_STREQ(cd->nam, "TABLE1");
  // (1440 - 2 * 180) / 3 = 360: not wide enough when strict.
  ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + 1440);
  EXPECT_EQ(crecoldef(app(), 2, 3, 0, 180, 1, "T"), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(crecoldef(app(), 2, 1, 0, 180, 0, "T"), 0) << "at least two columns";
}

TEST_F(TableStyles, InsertingAColumnEntryAndACellMovesTheCurrentParagraph) {
  mksty(1, {{0, 2000}, {2180, 2000}});
  instblrow(app(), 1);
  type("a");
  ASSERT_EQ(inscol(app(), 1, 9, 1500, 180), 1);  // beyond the end: after the last column
  coldef* cd = sty(1);
  ASSERT_EQ(cd->colcnt, 3);
  EXPECT_EQ(cd->col[2].x, 2180 + 2000 + 180);
  EXPECT_EQ(cd->col[2].wid, 1500);
  EXPECT_EQ(cells(), "1.0:a 1.1: 1.2: ");
  EXPECT_EQ(ses()->curpgh->colidx, 2) << "the current paragraph goes to the new column";
  // Positions count from 1 here: 1 puts the new column before the first, which moves a from 1.0 to
  // 1.1, and 0 is refused.
  ASSERT_EQ(inscol(app(), 1, 1, 800, 180), 1);
  EXPECT_EQ(cells(), "1.0: 1.1:a 1.2: 1.3: ");
  EXPECT_EQ(inscol(app(), 1, 0, 800, 180), 0);
}

TEST_F(TableStyles, CentringKeepsTheLeftMarginAtLeastThePrintingOffset) {
  mksty(1, {{0, 4000}, {4180, 4000}});  // 8180 wide
  instblrow(app(), 1);
  ses()->prtoffx = 360;
  ses()->coldefcnt = 2;
  EXPECT_EQ(ctrcoldef(app(), ses()), 1);
  EXPECT_EQ(ses()->lftmrg, (12240 - 8180) / 2);
  EXPECT_EQ(ses()->rgtedg, 8180 + (12240 - 8180) / 2);
  EXPECT_EQ(ctrcoldef(app(), ses()), 0) << "already centred";
  mksty(1, {{0, 8000}, {8180, 8000}});  // wider than the page
  // Half of 12240 - 16180 is negative, so the left margin stops at the printing offset and the
  // right edge keeps the same 360 from the other side.
  EXPECT_EQ(ctrcoldef(app(), ses()), 1);
  EXPECT_EQ(ses()->lftmrg, 360);
  EXPECT_EQ(ses()->rgtedg, 12240 - 360);
  EXPECT_EQ(bdy_->rct.lft, 360) << "the margins went to the sections";
  app()->rdgrpt = 1;
  // This style is 380 wide and would be centred at 5930, so the 0 comes from rdgrpt and not from
  // margins that already fit.
  mksty(1, {{0, 100}, {280, 100}});
  EXPECT_EQ(ctrcoldef(app(), ses()), 0) << "nothing while a report file is read";
  app()->rdgrpt = 0;
  EXPECT_EQ(chkcoluse(app(), 1, 0), 1);
  EXPECT_EQ(chkcoluse(app(), 3, 0), 0);
  // Without a used style nothing is centred (the text would have no width left).
  for (pgh* p = txt(bdy_)->fstpgh; p; p = nxtpgh(p)) p->coldefidx = 0, p->colidx = 0;
  EXPECT_EQ(ctrcoldef(app(), ses()), 0);
  EXPECT_EQ(ses()->lftmrg, 360);
}

}  // namespace
}  // namespace kaldotest
