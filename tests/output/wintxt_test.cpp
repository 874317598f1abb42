// Text layout: line breaks by printer metrics, alignment and justification, table rows and
// cells, the widths of fields, numeric overflow, single-line mode.
#include "document/docfix.h"
#include "document/qlwtxtut.h"

#include <string>
#include <vector>

namespace kaldotest {
namespace {

class Layout : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
  }
  // A Body section whose text is the paragraphs given, each a text in Courier (120 twips a
  // character), laid out on a text width of `wid` twips.
  docobj* body(std::initializer_list<const char*> pghs, int32_t wid, uint16_t aln = 0) {
    return body(std::vector<std::string>(pghs.begin(), pghs.end()), wid, aln);
  }
  docobj* body(const std::vector<std::string>& pghs, int32_t wid, uint16_t aln = 0) {
    ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + wid);
    docobj* s = newsection(SCT_BDY);
    EXPECT_TRUE(s);
    pgh* p = txt(s)->fstpgh;
    bool first = true;
    for (const std::string& t : pghs) {
      if (!first) prctxtchr(app(), nullptr, 13, 0);
      first = false;
      app()->edt.inspos.blk->par->aln = aln;
      for (char c : t) prctxtchr(app(), nullptr, static_cast<uint8_t>(c), 0);
    }
    (void)p;
    EXPECT_EQ(updobjtxt(app(), s), 1);
    return s;
  }
  const dspinf* lines(docobj* s) { return txt(s)->dsp; }
};

std::string lintxt(const dsplin& l) {
  std::string s;
  const blk* b = l.blk;
  uint16_t off = l.lnoff, n = l.lnchr;
  while (b && n) {
    if (istxtblk(b)) {
      auto* t = static_cast<const txtblk*>(b);
      uint16_t k = std::min<uint16_t>(n, static_cast<uint16_t>(t->len - off));
      s.append(t->buf + off, k);
      n = static_cast<uint16_t>(n - k);
    } else {
      s += "{}";
      --n;
    }
    b = nxtblk(b);
    off = 0;
  }
  return s;
}

TEST_F(Layout, LinesBreakAfterWholeWordsThatFit) {
  // 10 characters fit on a line of 1200 twips.
  docobj* s = body({"aaa bbb ccc dddddddddddd e"}, 1200);
  const dspinf* d = lines(s);
  ASSERT_EQ(d->lincnt, 4);
  EXPECT_EQ(lintxt(d->lin[0]), "aaa bbb ");  // the blank that ends a line counts on it
  EXPECT_EQ(lintxt(d->lin[1]), "ccc ");
  EXPECT_EQ(lintxt(d->lin[2]), "dddddddddddd ") << "a word wider than the column stays whole";
  EXPECT_EQ(lintxt(d->lin[3]), "e");
  EXPECT_EQ(d->lin[2].lnendx, 1200) << "its widths are the column width";
  for (uint16_t i = 0; i < d->lincnt; ++i) {
    EXPECT_EQ(d->lin[i].y, 225 * i);
    EXPECT_EQ(d->lin[i].hgt, 225);
    EXPECT_EQ(d->lin[i].lnasc, 165);
  }
  EXPECT_EQ(txt(s)->fstpgh->lincnt, 4);
  EXPECT_EQ(s->rct.btm - s->rct.top, 4 * 225) << "the section grew with its text";
}

// A text holds as many display lines as it has, past the 16-bit block that once bounded
// them (about 1,489 lines of 44 bytes, 1,023 of 64); each paragraph's text block stays small.
TEST_F(Layout, FiveThousandShortParagraphsAreFiveThousandLines) {
  std::vector<std::string> pghs;
  for (int i = 0; i < 5000; ++i) pghs.push_back("line " + std::to_string(i));
  docobj* s = body(pghs, 3000);
  const dspinf* d = lines(s);
  ASSERT_EQ(d->lincnt, 5000);
  EXPECT_EQ(lintxt(d->lin[4999]), "line 4999");
  EXPECT_EQ(d->lin[4999].y, 4999 * 225);
  EXPECT_EQ(s->rct.btm - s->rct.top, 5000 * 225);
  EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
}

TEST_F(Layout, AnEmptyParagraphIsOneLineOfItsFontsHeight) {
  docobj* s = body({""}, 3000);
  const dspinf* d = lines(s);
  ASSERT_EQ(d->lincnt, 1);
  EXPECT_EQ(d->lin[0].lnchr, 0);
  EXPECT_EQ(d->lin[0].hgt, 225);
}

TEST_F(Layout, AlignmentPlacesLinesAndJustificationSpreadsTheBlanks) {
  struct Case {
    uint16_t aln;
    int32_t x0, x1;  // first and last line's x
    uint16_t brk0;   // first line's break count
    int16_t pjst0;
  } cases[] = {
      // The first line "aaa bbb " is placed by "aaa bbb", 840 twips; the last is "ccc".
      {ALN_LFT, 0, 0, 0, 0},
      {ALN_RGT, 1200 - 840, 1200 - 360, 0, 0},
      {ALN_CTR, (1200 - 840) / 2, (1200 - 360) / 2, 0, 0},
      {ALN_JST, 0, 0, 1, 1200 - 840},  // the last line is aligned left
  };
  for (const Case& c : cases) {
    docobj* s = body({"aaa bbb ccc"}, 1200, c.aln);
    const dspinf* d = lines(s);
    ASSERT_EQ(d->lincnt, 2) << c.aln;
    EXPECT_EQ(d->lin[0].x, c.x0) << c.aln;
    EXPECT_EQ(d->lin[1].x, c.x1) << c.aln;
    EXPECT_EQ(d->lin[0].lnbrk, c.brk0) << c.aln;
    EXPECT_EQ(d->lin[0].lnpjst, c.pjst0) << c.aln;
    EXPECT_EQ(d->lin[1].lnpjst, 0) << c.aln;
    delobj(app(), s, 0);
  }
}

TEST_F(Layout, ALineExactlyAsWideAsItsColumnEndsThereAndStaysLeftInAJustifiedParagraph) {
  docobj* s = body({"aaaa bbbbb cc"}, 1200, ALN_JST);  // "aaaa bbbbb" is 10 characters
  const dspinf* d = lines(s);
  ASSERT_EQ(d->lincnt, 2);
  EXPECT_EQ(lintxt(d->lin[0]), "aaaa bbbbb");
  EXPECT_EQ(d->lin[0].lnpjst, 0);
  EXPECT_EQ(d->lin[0].lnbrk, 0);
}

TEST_F(Layout, SingleLineModeMakesOneLine) {
  docobj* s = body({"aaa bbb ccc ddd"}, 1200, 0x0100);
  EXPECT_EQ(lines(s)->lincnt, 1);
}

TEST_F(Layout, CellsOfARowShareItsTopAndTheRowIsAsTallAsItsTallestCell) {
  ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + 4000);
  docobj* s = newsection(SCT_BDY);
  auto* cd = static_cast<coldef*>(malsiz(app(), coldefsiz(2)));
  cd->colcnt = 2;
  cd->col[0] = {0, 1200, 180, 0};
  cd->col[1] = {1380, 1200, 180, 0};
  ses()->coldefs[1] = cd;
  ses()->coldefcnt = 2;
  type("first");
  ASSERT_EQ(instblrow(app(), 1), 1);
  type("aaa bbb ccc");  // two lines in column 0
  prctxtchr(app(), nullptr, 9, 0);
  type("x");  // one line in column 1
  updobjtxt(app(), s);
  const dspinf* d = lines(s);
  // The row went between "first" and the empty paragraph the second Enter made.
  ASSERT_EQ(d->lincnt, 1 + 2 + 1 + 1);
  pgh* p0 = txt(s)->fstpgh;
  pgh* c0 = nxtpgh(p0);
  pgh* c1 = nxtpgh(c0);
  EXPECT_EQ(show(p0), "first");
  EXPECT_EQ(c0->coldefidx, 1);
  EXPECT_EQ(show(c0), "aaa bbb ccc");
  EXPECT_EQ(show(c1), "x");
  int f0 = fndpghlin(c0, d), f1 = fndpghlin(c1, d);
  EXPECT_EQ(d->lin[f0].y, d->lin[f1].y) << "the next cell starts at the row's top";
  EXPECT_EQ(d->lin[f1].x, 1380) << "x within its column";
  uint16_t fl = 0, ll = 0;
  EXPECT_EQ(getrowlin(ses(), c1, d, &fl, &ll), d->lin[f0].y + 2 * 225);
  pgh* after = nxtpgh(c1);
  ASSERT_TRUE(after);
  EXPECT_EQ(d->lin[fndpghlin(after, d)].y, d->lin[f0].y + 2 * 225) << "below the taller cell";
}

TEST_F(Layout, BordersOfConsecutiveRowsShareTheRule) {
  docobj* s = body({"a", "b"}, 3000);
  pgh* p = txt(s)->fstpgh;
  pgh* q = nxtpgh(p);
  p->brdflg = BRD_BTM, p->brdwid = 20, p->brdspc = 40;
  q->brdflg = BRD_TOP, q->brdwid = 20, q->brdspc = 40;
  updobjtxt(app(), s);
  const dspinf* d = lines(s);
  EXPECT_EQ(d->lin[0].y, 0);
  // The first row's bottom border moves what follows by width + spacing; the second row's
  // top border then adds only its spacing.
  EXPECT_EQ(d->lin[1].y, 225 + 60 + 40);
}

TEST_F(Layout, NumericValuesTooWideForTheirColumnShowAsHashes) {
  // As many '#' as stay within the value's own width (the cell clips what is drawn).
  ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + 1200);
  docobj* s = newsection(SCT_BDY);
  setfntidx(app(), 2, 0);  // Arial: '#' is wider than a point
  type("1.1.1.1.1.1.1.1");
  txtblk* t = astxt(txt(s)->fstpgh->fstblk);
  t->flg |= TBF_NUM;
  updobjtxt(app(), s);
  std::string v(t->buf, t->len);
  EXPECT_EQ(v.find_first_not_of('#'), std::string::npos) << v;
  EXPECT_LT(v.size(), 15u);
  EXPECT_GT(v.size(), 0u);
  EXPECT_FALSE(t->flg & TBF_NUM);
  txtblk* u = astxt(txt(s)->fstpgh->fstblk);
  u->flg |= TBF_NUM;
  updobjtxt(app(), s);
  EXPECT_EQ(std::string(u->buf, u->len), v) << "filled once";
}

TEST_F(Layout, FieldsMeasureTheirValueTheirColumnOr720Twips) {
  docobj* s = body({""}, 3000);
  docobj* v = mkvar("Amount", 8);
  varblk* f = insrefblk(app(), datrec(v), 0, nullptr, 0, 1);
  ASSERT_TRUE(f);
  uint16_t w = 0;
  drwvblfld(app(), app()->hic, f, &w, 1);
  EXPECT_EQ(w, 720) << "no value yet";
  f->val = cretxtnod(app(), "12.50");
  drwvblfld(app(), app()->hic, f, &w, 1);
  EXPECT_EQ(w, 5 * 120);
  ses()->vwflg[0] |= VWF_VARNAM;
  drwvblfld(app(), app()->hic, f, &w, 1);
  EXPECT_EQ(w, 6 * 120) << "the variable's name";
  ses()->vwflg[0] = 0;
  txtpos a{txt(s)->fstpgh->fstblk, 0}, b{nxtblk(f), 0};
  uint16_t cnt = 0;
  EXPECT_EQ(gettxtwid(app(), app()->hic, &a, &b, 1, &cnt), 600);
  EXPECT_EQ(cnt, 1);
}

TEST_F(Layout, APartialLayoutGivesTheLinesOfAWholeOne) {
  docobj* s = body({"aaa bbb ccc ddd", "eee", "fff ggg hhh"}, 1200);
  pgh* p = txt(s)->fstpgh;
  struct Case {
    const char* ins;
    uint16_t off;
  } cases[] = {{"x", 0}, {"xxxxx", 9}, {" ", 3}, {"yyyyyyyyyyyyyyyyyyyy", 15}};
  for (const Case& c : cases) {
    app()->edt.inspos = {p->fstblk, c.off};
    txtpos at = app()->edt.inspos;  // the layout starts where the edit began
    for (const char* q = c.ins; *q; ++q) inschr(app(), &app()->edt.inspos, *q, nullptr);
    ASSERT_EQ(updcurtxt(app(), nullptr, &at, 1, 0), 1);
    std::vector<dsplin> part(txt(s)->dsp->lin, txt(s)->dsp->lin + txt(s)->dsp->lincnt);
    ASSERT_EQ(updobjtxt(app(), s), 1);
    const dspinf* d = txt(s)->dsp;
    ASSERT_EQ(part.size(), d->lincnt) << c.ins;
    for (uint16_t i = 0; i < d->lincnt; ++i) {
      EXPECT_EQ(part[i].blk, d->lin[i].blk) << c.ins << " line " << i;
      EXPECT_EQ(part[i].lnoff, d->lin[i].lnoff) << c.ins << " line " << i;
      EXPECT_EQ(part[i].lnchr, d->lin[i].lnchr) << c.ins << " line " << i;
      EXPECT_EQ(part[i].y, d->lin[i].y) << c.ins << " line " << i;
    }
  }
}

// The same text laid out by the printer's own metrics (a proportional face): every line
// fits its column, the first word of the next line would not have, and every position
// maps to a point and back.
TEST_F(DocTest, RealPrinterMetricsBreakLinesThatFitAndPositionsMapBack) {
  uint16_t fnt = userealfonts();
  ASSERT_TRUE(app()->hic);
  ses()->rgtedg = static_cast<uint16_t>(ses()->lftmrg + 2880);
  docobj* s = newsection(SCT_BDY);
  ASSERT_TRUE(s);
  setfntidx(app(), fnt, 0);
  type("The quick brown fox jumps over the lazy dog while the report runs on paper.");
  const dspinf* d = txt(s)->dsp;
  ASSERT_GT(d->lincnt, 2);
  blk* b = txt(s)->fstpgh->fstblk;
  const txtblk* t = astxt(b);
  for (uint16_t i = 0; i < d->lincnt; ++i) {
    const dsplin& l = d->lin[i];
    uint16_t end = static_cast<uint16_t>(l.lnoff + l.lnchr);
    uint16_t textend = end;
    while (textend > l.lnoff && t->buf[textend - 1] == ' ') --textend;
    txtpos a{b, l.lnoff}, e{b, textend};
    uint16_t cnt = 0;
    EXPECT_LE(gettxtwid(app(), app()->hic, &a, &e, 1, &cnt), 2880) << "line " << i;
    if (i + 1 < d->lincnt) {
      uint16_t nxtend = end;
      while (nxtend < t->len && t->buf[nxtend] != ' ') ++nxtend;
      txtpos w{b, nxtend};
      EXPECT_GT(gettxtwid(app(), app()->hic, &a, &w, 1, &cnt), 2880) << "line " << i;
    }
  }
  for (uint16_t off = 0; off <= t->len; ++off) {
    txtpos pos{b, off};
    int32_t x = 0, y = 0;
    uint16_t li = getposxy(app(), app()->hic, d, &pos, &x, &y);
    if (off > d->lin[li].lnoff + d->lin[li].lnchr - 1 && t->buf[off - 1] == ' ' && li + 1 < d->lincnt)
      continue;  // the blank that ends a wrapped line has no point of its own
    txtpos back{};
    getxypos(app(), app()->hic, d, &back, {x, d->lin[li].y + 10});
    EXPECT_EQ(back.off, off);
  }
}

// Tiny type is drawn in the preview face in the page view only: the printer keeps its
// font, the normal view the screen font.
TEST_F(DocTest, ThePageViewDrawsTinyTypeInItsSubstitute) {
  userealfonts();
  uint16_t tiny = fndfnt(app(), "Arial", 2, 0, 400);
  uint16_t ten = fndfnt(app(), "Arial", 10, 0, 400);
  txtblk* b = astxt(txt(newsection(SCT_BDY))->fstpgh->fstblk);
  win::HDC scr = win::GetDC(nullptr);
  auto shown = [&](win::HDC dc, uint16_t idx, int prt) {
    b->fntidx = idx;
    selelmfnt(app(), dc, b, prt);
    win::HFONT h = win::SelectObject(dc, win::GetStockFont(win::SYSTEM_FONT));
    return h;
  };
  const fntent& t = app()->fnttbl[tiny];
  const fntent& n = app()->fnttbl[ten];
  ses()->vwmod = 1;
  EXPECT_EQ(shown(scr, tiny, 0), t.hscr);
  ses()->vwmod = 3;
  win::HFONT sub = shown(scr, tiny, 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub, t.hsub);
  EXPECT_NE(sub, t.hscr);
  EXPECT_EQ(shown(scr, tiny, 1), t.hprt);
  EXPECT_EQ(shown(app()->hic, tiny, 0), t.hprt);
  EXPECT_EQ(shown(scr, ten, 0), n.hscr);
  ses()->vwmod = 1;
  win::ReleaseDC(nullptr, scr);
}

}  // namespace
}  // namespace kaldotest
