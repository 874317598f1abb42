// Display lines: the line of a text position, heights of texts and rows.
#include <cstring>

#include "docfix.h"
#include "document/qlwtxtut.h"

namespace kaldotest {
namespace {

using DspLines = DocTest;

struct linspec {
  blk* b;
  uint16_t off;
  uint16_t chr;
  int32_t y;
  uint16_t hgt;
};

dspinf* mkdsp(appctx* app, std::initializer_list<linspec> lines) {
  dspinf* d = credspinf(app, nullptr, static_cast<uint16_t>(lines.size() + 2));
  for (const linspec& l : lines) {
    dsplin& dl = d->lin[d->lincnt++];
    dl.blk = l.b, dl.lnoff = l.off, dl.pgh = l.b->par, dl.lnchr = l.chr;
    dl.y = l.y, dl.hgt = l.hgt;
  }
  return d;
}

TEST_F(DspLines, PositionsMapToTheirLines) {
  docobj* s = mksct(SCT_BDY);
  docobj* v = mkvar("F");
  pgh* one = addpgh(s, {"hello world foo"});
  pgh* two = addpgh(s, {"ab", v, "cd ef"});
  pgh* thr = addpgh(s, {"abc ", "def"});
  pgh* lost = addpgh(s, {"not laid out"});
  blk* h = one->fstblk;
  blk *t1 = nth(two, 0), *f = nth(two, 1), *t2 = nth(two, 2);
  blk *u1 = nth(thr, 0), *u2 = nth(thr, 1);
  dspinf* d = mkdsp(app(), {{h, 0, 6, 0, 240},
                            {h, 6, 6, 240, 240},
                            {h, 12, 3, 480, 240},
                            {t1, 0, 6, 720, 240},
                            {t2, 3, 2, 960, 240},
                            {u1, 0, 4, 1200, 240},
                            {u2, 0, 3, 1440, 240}});
  struct Case {
    blk* b;
    uint16_t off;
    uint16_t lin;
  } cases[] = {
      {h, 0, 0},  {h, 5, 0},
      {h, 6, 1},               // the end of a line whose next line starts in the same block
      {h, 11, 1}, {h, 12, 2},  // ... however many lines of the block lie before it
      {h, 15, 2}, {t1, 0, 3},
      {t1, 2, 3}, {f, 0, 3},
      {f, 1, 3},  {t2, 2, 3},
      {t2, 3, 4}, {t2, 5, 4},
      {u1, 4, 5},                        // the next line starts in another block: the end stays on its line
      {u2, 0, 6},                        // offset 0 of the block that starts the next line
      {u2, 3, 6}, {lost->fstblk, 0, 0},  // a paragraph without lines
  };
  for (const Case& c : cases) {
    txtpos pos{c.b, c.off};
    EXPECT_EQ(getlinoff(app(), d, &pos), c.lin) << show(c.b->par) << " @" << c.off;
  }
  EXPECT_EQ(fndpghlin(thr, d), 5);
  EXPECT_EQ(fndpghlin(lost, d), -1);
  EXPECT_EQ(getdsphgt(app(), d), 1680);
  EXPECT_EQ(getlinbot(d, 1, 2), 720);
  dspinf* big = credspinf(app(), d, 20);
  EXPECT_EQ(big->lincnt, 7);
  EXPECT_EQ(big->maxlincnt, 20);
  EXPECT_EQ(big->lin[6].blk, u2);
  fresiz(app(), big);
  fresiz(app(), d);
  dspinf* none = credspinf(app(), nullptr, 10);
  EXPECT_EQ(getdsphgt(app(), none), 0);
  fresiz(app(), none);
}

TEST_F(DspLines, TableRowsSpanTheirCellsLines) {
  auto* cd = static_cast<coldef*>(malsiz(app(), coldefsiz(2)));
  cd->colcnt = 2;
  ses()->coldefs[1] = cd;
  docobj* s = mksct(SCT_BDY);
  pgh* p0 = addpgh(s, {"plain"});
  pgh* a0 = addpgh(s, {"a"}, 1, 0);
  pgh* a1 = addpgh(s, {"b"}, 1, 0);
  pgh* b0 = addpgh(s, {"c"}, 1, 1);
  pgh* n0 = addpgh(s, {"next row"}, 1, 0);
  pgh* n1 = addpgh(s, {"d"}, 1, 1);
  EXPECT_EQ(getrowfst(b0), a0);
  EXPECT_EQ(getrowfst(a1), a0);
  EXPECT_EQ(getrowfst(n1), n0);
  EXPECT_EQ(getrowfst(p0), p0);
  EXPECT_EQ(getrowlst(ses(), a0), b0);
  EXPECT_EQ(getrowlst(ses(), b0), b0);
  EXPECT_EQ(getrowlst(ses(), p0), p0);
  dspinf* d = mkdsp(app(), {{p0->fstblk, 0, 5, 0, 200},
                            {a0->fstblk, 0, 1, 200, 200},
                            {a1->fstblk, 0, 1, 400, 200},
                            {b0->fstblk, 0, 1, 200, 300},
                            {b0->fstblk, 1, 0, 500, 300},
                            {n0->fstblk, 0, 8, 800, 200}});
  uint16_t f = 0, l = 0;
  EXPECT_EQ(getrowlin(ses(), a1, d, &f, &l), 800);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(l, 4);
  EXPECT_EQ(getrowlin(ses(), n1, d, &f, &l), 0) << "a row without lines";
  fresiz(app(), d);
}

TEST_F(DspLines, SectionsFitTheirTextOnlyWhenTheyAreTooShort) {
  docobj* s = mksct(SCT_BDY, 1, 720, 1000);
  pgh* p = addpgh(s, {"x"});
  txt(s)->dsp = mkdsp(app(), {{p->fstblk, 0, 1, 0, 600}});
  EXPECT_EQ(fitscthgt(app(), s), 1000);
  txt(s)->dsp->lin[0].hgt = 1500;
  EXPECT_EQ(fitscthgt(app(), s), 1500);
  EXPECT_EQ(s->rct.btm - s->rct.top, 1500);
}

}  // namespace
}  // namespace kaldotest

namespace kaldotest {
namespace {

// Positions and points over laid-out text, in fonts of fixed metrics (Courier, 120 twips a
// character): plain, justified and table text.
class PosLookup : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
    ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + 1200);
    sct_ = newsection(SCT_BDY);
  }
  docobj* sct_ = nullptr;
  const dspinf* dsp() { return app()->edt.dsp; }
  txtpos at(lngpnt p) {
    txtpos pos{};
    getxypos(app(), app()->hic, dsp(), &pos, p);
    return pos;
  }
};

TEST_F(PosLookup, PlainTextPositionsAndPointsMapBothWays) {
  type("aaa bbb ccc");
  blk* b = txt(sct_)->fstpgh->fstblk;
  ASSERT_EQ(dsp()->lincnt, 2);
  struct Case {
    uint16_t off;
    int32_t x, y;
    uint16_t lin;
  } cases[] = {{0, 0, 0, 0},
               {3, 360, 0, 0},
               {7, 840, 0, 0},
               {8, 0, 225, 1},  // the start of "ccc" is on the second line
               {11, 360, 225, 1}};
  for (const Case& c : cases) {
    txtpos pos{b, c.off};
    int32_t x = -1, y = -1;
    EXPECT_EQ(getposxy(app(), app()->hic, dsp(), &pos, &x, &y), c.lin) << c.off;
    EXPECT_EQ(x, c.x) << c.off;
    EXPECT_EQ(y, c.y) << c.off;
    txtpos back = at({x, y + 10});
    EXPECT_EQ(back.blk, b);
    EXPECT_EQ(back.off, c.off) << "the point of a position maps back to it";
  }
  struct Click {
    lngpnt p;
    uint16_t off;
  } clicks[] = {
      {{120 + 59, 10}, 1},  // left half of the second character: before it
      {{120 + 60, 10}, 2},  // exactly in the middle: after it
      {{120 + 61, 10}, 2},  // right half: after it
      {{-500, 10}, 0},      // left of the text: the line's first position
      {{5000, 10}, 7},      // right of the line: the end of its text, before the blank
      {{130, 9000}, 9},     // below the last line: into the last line
  };
  for (const Click& c : clicks) EXPECT_EQ(at(c.p).off, c.off) << c.p.x << "," << c.p.y;
}

TEST_F(PosLookup, AClickMakesTheSectionsTextTheEditedOneAtThePointsPosition) {
  type("aaa bbb ccc");
  docobj* other = newsection(SCT_RFT);
  ASSERT_EQ(ses()->edtobj, other);
  ses()->scrorgy = 100;  // the view is scrolled down a little
  lngpnt click{sct_->rct.lft + 250, sct_->rct.top + 225 + 20 - 100};
  ASSERT_EQ(settxtobjact(app(), sct_, &click), 1);
  EXPECT_EQ(ses()->edtobj, sct_);
  EXPECT_EQ(app()->edt.inspos.blk, txt(sct_)->fstpgh->fstblk);
  EXPECT_EQ(app()->edt.inspos.off, 8 + 2) << "second line, after two characters";
  EXPECT_EQ(app()->edt.anchor.off, app()->edt.inspos.off);
}

TEST_F(PosLookup, JustifiedLinesWidenTheirBlanks) {
  app()->edt.inspos.blk->par->aln = ALN_JST;
  type("aaa bbb ccc");
  blk* b = txt(sct_)->fstpgh->fstblk;
  ASSERT_EQ(dsp()->lin[0].lndjst, 1200 - 840);
  txtpos pos{b, 4};
  int32_t x = 0, y = 0;
  getposxy(app(), app()->hic, dsp(), &pos, &x, &y);
  EXPECT_EQ(x, 4 * 120 + 360) << "the blank carries the line's extra";
  EXPECT_EQ(at({x + 10, 10}).off, 4);
  EXPECT_EQ(at({3 * 120 + 200, 10}).off, 3) << "inside the widened blank, nearer its start";
  EXPECT_EQ(at({3 * 120 + 300, 10}).off, 4);
}

TEST_F(PosLookup, APointFindsTheCellOfItsColumn) {
  mksty(1, {{0, 540}, {720, 480}});
  instblrow(app(), 1);
  type("aaaa bb");
  prctxtchr(app(), nullptr, 9, 0);
  type("cc dddd");
  pgh* c0 = txt(sct_)->fstpgh;
  pgh* c1 = nxtpgh(c0);
  ASSERT_EQ(c1->colidx, 1);
  struct Case {
    lngpnt p;
    pgh* want;
    uint16_t off;
  } cases[] = {
      {{100, 10}, c0, 1},      {{720 + 130, 10}, c1, 1}, {{720 + 130, 240}, c1, 4},  // the second line of column 1
      {{540 + 90, 10}, c0, 4},  // exactly on column 0's span end: column 0
      {{540 + 91, 10}, c1, 0},
  };
  for (const Case& c : cases) {
    txtpos pos = at(c.p);
    EXPECT_EQ(pos.blk->par, c.want) << c.p.x << "," << c.p.y;
    EXPECT_EQ(pos.off, c.off) << c.p.x << "," << c.p.y;
  }
}

TEST_F(PosLookup, AClickOnAFieldPlacesThePositionBeforeIt) {
  type("ab");
  docobj* v = mkvar("Amount", 8);
  varblk* f = insrefblk(app(), datrec(v), 0, nullptr, 0, 1);  // 720 twips without a value
  ASSERT_TRUE(f);
  txtpos pos = at({240 + 600, 10});
  EXPECT_EQ(pos.blk, f);
  EXPECT_EQ(pos.off, 0);
  txtpos end = at({240 + 700, 10});
  EXPECT_EQ(end.blk, f) << "the field's right part";
  txtpos w{txt(sct_)->fstpgh->fstblk, 0};
  EXPECT_EQ(getwrdwid(app(), app()->hic, &w, 0), 240 + 720) << "a field is part of the word";
}

// A word runs to the next blank or the paragraph's end, across blocks; the blocks it enters
// take the line number.
TEST_F(PosLookup, AWordRunsToTheNextBlankAcrossBlocks) {
  type("aaa bb");
  pgh* p = txt(sct_)->fstpgh;
  blk* first = p->fstblk;
  txtblk* second = cretxtblk(app(), p, first, 4);
  ASSERT_TRUE(second);
  std::memcpy(second->buf, "cc", 2);
  second->len = 2;
  struct Case {
    uint16_t from;
    uint16_t wid;
    const blk* endblk;
    uint16_t endoff;
  } cases[] = {{0, 360, first, 3},    // "aaa"
               {1, 240, first, 3},    // from inside a word
               {3, 0, first, 3},      // on a blank: nothing
               {4, 480, second, 2}};  // "bbcc", to the paragraph's end
  for (const Case& c : cases) {
    second->lin = -1;
    txtpos w{first, c.from};
    EXPECT_EQ(getwrdwid(app(), app()->hic, &w, 7), c.wid) << c.from;
    EXPECT_EQ(w.blk, c.endblk) << c.from;
    EXPECT_EQ(w.off, c.endoff) << c.from;
    EXPECT_EQ(second->lin, c.endblk == second ? 7 : -1) << c.from;
  }
}

// The same look-ups over the printer's own metrics (the font table's Arial 10 pt on the
// printer information context): every position of plain, justified and table text maps to
// its line and point and back to itself, and a point just left of a line finds its start.
class PosLookupReal : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    // Entry 1, the font of a new text, is Arial 12 pt.
    userealfonts();
    ASSERT_EQ(fndfnt(app(), "Arial", 12, 0, 400), 1);
    app()->curfnt = 1;
    ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + 2400);
    sct_ = newsection(SCT_BDY);
  }
  docobj* sct_ = nullptr;
};

TEST_F(PosLookupReal, EveryPositionMapsToItsPointAndBack) {
  mksty(1, {{0, 1000}, {1180, 1000}});
  type("Wide MMMM and narrow iiii letters break into lines\r");
  app()->edt.inspos.blk->par->aln = ALN_JST;
  type("justified text widens the blanks of every line but its last\r");
  instblrow(app(), 1);
  type("left cell words");
  prctxtchr(app(), nullptr, 9, 0);
  type("right cell words");
  const dspinf* dsp = app()->edt.dsp;
  ASSERT_GT(dsp->lincnt, 6);
  bool widened = false;
  for (uint16_t l = 0; l < dsp->lincnt; ++l) widened |= dsp->lin[l].lndjst > 0;
  EXPECT_TRUE(widened) << "a justified line carries an extra";
  int checked = 0;
  for (pgh* p = txt(sct_)->fstpgh; p; p = nxtpgh(p)) {
    blk* b = p->fstblk;
    if (!istxtblk(b)) continue;
    uint16_t len = static_cast<txtblk*>(b)->len;
    int32_t lastx = -1, lasty = -1;
    for (uint16_t off = 0; off <= len; ++off) {
      txtpos pos{b, off};
      int32_t x = -1, y = -1;
      uint16_t lin = getposxy(app(), app()->hic, dsp, &pos, &x, &y);
      ASSERT_LT(lin, dsp->lincnt);
      EXPECT_TRUE(y > lasty || (y == lasty && x > lastx)) << show(p) << " @" << off << ": points advance";
      lastx = x, lasty = y;
      txtpos back{};
      getxypos(app(), app()->hic, dsp, &back, {x, y + 20});
      EXPECT_EQ(back.blk, b) << show(p) << " @" << off;
      EXPECT_EQ(back.off, off) << show(p) << " @" << off;
      // Just left of its line's first character (still inside its column): the line's
      // first position.
      if (dsp->lin[lin].blk == b) {
        txtpos fst{b, dsp->lin[lin].lnoff};
        int32_t fx = 0, fy = 0;
        getposxy(app(), app()->hic, dsp, &fst, &fx, &fy);
        getxypos(app(), app()->hic, dsp, &back, {fx - 5, y + 20});
        EXPECT_EQ(back.off, dsp->lin[lin].lnoff) << show(p) << " @" << off;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace kaldotest
