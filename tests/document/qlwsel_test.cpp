// The selection list: adding and removing objects, the handles of graphics.
#include "docfix.h"

namespace kaldotest {
namespace {

using Selection = DocTest;

// Handles are kept in view coordinates, while an object's rectangle counts from its section. The
// section lies at 1440, 1000, so the picture's bottom right corner, 1100, 700, comes to 2540,
// 1700. The handle begins 45 to the left of and above that point.
TEST_F(Selection, GraphicsGetTheirHandlesAndRemovingUnmarksThem) {
  docobj* s = mksct(SCT_BDY, 1, 1000, 2000);
  docobj* pic = creobjchd(app(), OBJ_BMP, 0, {100, 100, 1100, 700}, nullptr, s);
  // A line needs its own data with both ends, since its rectangle alone can't tell which diagonal
  // it follows.
  auto* ld = static_cast<lindat*>(alcobjdat(app(), OBJ_LIN, sizeof(lindat)));
  ld->bgn = {0, 0}, ld->end = {500, 300};
  docobj* ln = creobjchd(app(), OBJ_LIN, 0, {0, 0, 500, 300}, ld, s);
  EXPECT_EQ(getselknd(app()), 0);
  docobj* n1 = addselobj(app(), nullptr, pic);
  docobj* n2 = addselobj(app(), nullptr, ln);
  ASSERT_TRUE(n1 && n2);
  // With several objects selected the kind is that of the first in the list. Once the picture is
  // removed, the line's kind is given.
  EXPECT_EQ(getselknd(app()), OBJ_BMP);
  auto* os = static_cast<objsel*>(n1->dat);
  EXPECT_EQ(os->hdlcnt, 8);
  // View coordinates: the section's corner added. Handle 6 is the bottom right one.
  EXPECT_EQ(os->hdl[6].lft, 1440 + 1100 - 45);
  EXPECT_EQ(os->hdl[6].top, 1000 + 700 - 45);
  // The middle of the picture's edges at 100 and 1100 is 600.
  EXPECT_EQ(os->hdl[0].lft, 1440 + 600 - 45) << "top middle";
  auto* ls = static_cast<objsel*>(n2->dat);
  EXPECT_EQ(ls->hdlcnt, 2);
  EXPECT_EQ(ls->hdl[0].lft, gethdlrct({1440, 1000, 1940, 1300}, 5).lft) << "the end lies lower";
  EXPECT_TRUE(pic->flg & OBF_SEL);
  delselobj(app(), s);  // not selected: nothing
  delselobj(app(), pic);
  EXPECT_FALSE(pic->flg & OBF_SEL);
  EXPECT_EQ(getselknd(app()), OBJ_LIN);
  clrsel(app());
  EXPECT_EQ(ses()->sellst, nullptr);
  EXPECT_FALSE(ln->flg & OBF_SEL);
}

TEST_F(Selection, ASelectedObjectDeletedWithDisplayLeavesTheSelection) {
  docobj* s = mksct(SCT_BDY);
  docobj* r = creobjchd(app(), OBJ_RCT, 0, {0, 0, 100, 100}, crerctdat(app()), s);
  addselobj(app(), nullptr, r);
  // Deletion must take the object's node off the selection as well, or the list would keep a
  // pointer to a freed object.
  delobj(app(), r, 1);
  EXPECT_EQ(ses()->sellst, nullptr);
  delobj(app(), s, 1);
  EXPECT_EQ(ses()->docroot->chd, nullptr);
  EXPECT_EQ(ses()->lytchg, 1);
}

// The format tool bar's buttons by tool id, in a tool table of the seven format tools.
class SelFormat : public DocTest {
 protected:
  // Points the application at the fixture's own tool table, so a test can read the button states
  // that a change of selection sets. The bold font is looked up after the real fonts are in place.
  void SetUp() override {
    DocTest::SetUp();
    uint16_t f = userealfonts();
    plain_ = f;
    bold_ = fndfnt(app(), "Arial", 10, 0, 700);
    app()->appopt |= APO_TOOLBAR;
    static const uint16_t ids[] = {12, 13, 14, 15, 16, 17, 18};
    for (int i = 0; i < 7; ++i) tools_[i].id = ids[i];
    app()->toltbl = tools_;
    app()->tolcnt = 7;
  }
  // The selection is cleared while the tool table is still attached, because clearing it updates
  // the buttons. The table is then detached, as it is a member of the fixture and not the
  // application's to keep.
  void TearDown() override {
    clrsel(app());
    app()->toltbl = nullptr;
    app()->tolcnt = 0;
    DocTest::TearDown();
  }
  // Gives 99 for an id that isn't in the table, a value that no test expects as a state, so a
  // wrong id fails the check.
  uint16_t sts(uint16_t id) {
    for (const toldef& t : tools_)
      if (t.id == id) return t.sts;
    return 99;
  }
  // Selects a range of a section's text as the text editor does.
  void selrng(docobj* sct, txtpos bgn, txtpos end) {
    docobj* txt = gettxtobj(app(), sct);
    auto* r = static_cast<txtsel*>(malsiz(app(), sizeof(txtsel)));
    r->bgn = bgn;
    r->end = end;
    static_cast<txtdat*>(txt->dat)->sel = r;
    addselobj(app(), nullptr, txt);
  }
  // Font indexes that the tests write into blocks and compare with.
  uint16_t plain_ = 0, bold_ = 0;
  toldef tools_[7];
};

// The line is put to the right of the rectangle, so that no point tested lies near handles of both
// objects. A line answers with 5 and 6 for its two ends, the same numbering as a rectangle's
// handles.
TEST_F(SelFormat, HandlesUnderAPoint) {
  docobj* s = mksct(SCT_BDY, 1, 1000, 2000);
  docobj* r = creobjchd(app(), OBJ_RCT, 0, {100, 100, 1100, 700}, crerctdat(app()), s);
  auto* ld = static_cast<lindat*>(alcobjdat(app(), OBJ_LIN, sizeof(lindat)));
  ld->bgn = {2000, 0}, ld->end = {2500, 300};
  docobj* ln = creobjchd(app(), OBJ_LIN, 0, {2000, 0, 2500, 300}, ld, s);
  addselobj(app(), nullptr, r);
  addselobj(app(), nullptr, ln);
  int h = -1;
  ASSERT_EQ(fndselhdl(app(), 1440 + 1100, 1000 + 700, &h), 1);
  EXPECT_EQ(h, 6) << "bottom right";
  ASSERT_EQ(fndselhdl(app(), 1440 + 2000, 1000, &h), 1);
  EXPECT_EQ(h, 5) << "a line's first end";
  ASSERT_EQ(fndselhdl(app(), 1440 + 2500, 1300, &h), 1);
  EXPECT_EQ(h, 6) << "its second end";
  EXPECT_EQ(fndselhdl(app(), 1440 + 600, 1000 + 400, &h), 0) << "inside, on no handle";
  // Changing the rectangle leaves the stored handles where they were. drwselhdl computes them
  // again, even without a drawing context, and the corner is then found at 2640, 1800.
  r->rct = {200, 200, 1200, 800};
  drwselhdl(app(), nullptr, r);
  EXPECT_EQ(fndselhdl(app(), 1440 + 1200, 1000 + 800, &h), 1) << "recomputed from the moved rectangle";
  // The section isn't selected, so it has no handle record, and this is reported in a message box.
  drwselhdl(app(), nullptr, s);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("Failed to find objsel."), std::string::npos);
}

TEST_F(SelFormat, MixedWeightsShowTheMixedStateUntilTheSelectionGoes) {
  selmixed(plain_, bold_);
  EXPECT_EQ(sts(16), 3) << "bold mixed";
  EXPECT_EQ(sts(17), 0);
  EXPECT_EQ(sts(12), 1) << "left aligned";
  char face[32];
  int32_t size, weight;
  uint16_t flags, aln;
  // The face and size are shared by both fonts and come back as values. The weights differ, so the
  // weight is given as -1.
  getselfmt(app(), face, &size, &flags, &weight, &aln);
  EXPECT_STREQ(face, "Arial");
  EXPECT_EQ(size, 10);
  EXPECT_EQ(weight, -1);
  EXPECT_EQ(flags, 8);
  clrsel(app());
  EXPECT_EQ(sts(16), 0) << "the mixed state goes up";
}

TEST_F(SelFormat, BoldOverARangeSplitsTheBlockWhereTheRangeBegins) {
  docobj* s = newsection(SCT_BDY);
  type("abcdefgh");
  pgh* p = txt(s)->fstpgh;
  blk* b = p->fstblk;
  // The typed block is set to the plain font by hand, so that the parts before and after the range
  // have a known font to keep.
  b->fntidx = plain_;
  selrng(s, {b, 3}, {b, 6});
  // Eight characters are split at 3 and at 6 into pieces of 3, 3 and 2, and the middle piece alone
  // gets the bold font.
  setselfmt(app(), 3, nullptr, 0, 0, 700, 0, 0);
  EXPECT_EQ(show(p), "abc|def|gh");
  EXPECT_EQ(nth(p, 0)->fntidx, plain_) << "before the range";
  EXPECT_EQ(nth(p, 1)->fntidx, bold_);
  EXPECT_EQ(nth(p, 2)->fntidx, plain_) << "after the range";
  EXPECT_TRUE(ses()->rptflg & RSF_CHANGED);
  EXPECT_EQ(sts(16), 1) << "the selection is bold now";
}

TEST_F(SelFormat, AlignmentOfEverySelectedParagraph) {
  docobj* s = newsection(SCT_BDY);
  type("one\rtwo");
  // The section itself is selected, not its text, and the alignment still reaches all its
  // paragraphs.
  addselobj(app(), nullptr, s);
  EXPECT_EQ(setselfmt(app(), 6, nullptr, 0, 0, 0, ALN_CTR, 0), ALN_CTR);
  // The alignment is in the low byte, so the rest of the field is masked off.
  for (pgh* p = txt(s)->fstpgh; p; p = nxtpgh(p)) EXPECT_EQ(p->aln & 0xFF, ALN_CTR);
  EXPECT_EQ(sts(13), 1);
}

TEST_F(SelFormat, ClickWithoutDragDropsTheTextSelection) {
  docobj* s = newsection(SCT_BDY);
  type("text");
  blk* b = txt(s)->fstpgh->fstblk;
  selrng(s, {b, 1}, {b, 2});
  docobj* t = gettxtobj(app(), s);
  app()->edt.drgobj = t;
  // Equal begin and end points make this a click and not a drag. The range of one character that
  // was set before is then dropped, along with the selection node and the drag object.
  app()->edt.drgbgn = app()->edt.drgend = {10, 10};
  endtxtsel(app());
  EXPECT_EQ(txt(s)->sel, nullptr);
  EXPECT_EQ(ses()->sellst, nullptr);
  EXPECT_EQ(app()->edt.drgobj, nullptr);
}

}  // namespace
}  // namespace kaldotest
