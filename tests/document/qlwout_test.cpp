// Output paragraphs: fields replaced by their value texts (or kept), ranges, the cleaning
// of tabs and line ends, and the crosstab styles and rows widened to one cell per column
// value.
#include "document/qlwout.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/crsdef.h"
#include "document/docfix.h"

namespace {

using kaldotest::DocTest;
using kaldotest::nth;

class OutPgh : public DocTest {
 protected:
  void TearDown() override {
    if (ses()->crs) {
      fresiz(app(), ses()->crs);
      ses()->crs = nullptr;
    }
    ses()->coldefcnt = 0;
    DocTest::TearDown();
  }
  // The list's paragraphs as sty/col:content, one per line.
  std::string list(pgh* p) {
    std::string s;
    for (; p; p = nxtpgh(p)) s += std::to_string(p->coldefidx) + "/" + std::to_string(p->colidx) + ":" + show(p) + "\n";
    return s;
  }
  void settxt(varblk* f, std::initializer_list<const char*> vals) {
    valtxt** tail = &f->val;
    for (const char* v : vals) {
      *tail = cretxtnod(app(), v);
      tail = &(*tail)->nxt;
    }
  }
  // A style of the given columns (width 1000, gutter 180) with their flags.
  uint16_t style(std::initializer_list<uint16_t> flags) {
    uint16_t idx = ses()->coldefcnt ? ses()->coldefcnt : 1;
    coldef* cd = alccoldef(app(), nullptr);
    for (uint16_t f : flags) {
      coldef* n = cd->colcnt ? alccoldef(app(), cd) : cd;
      if (n != cd) fresiz(app(), cd);
      cd = n;
      cd->col[cd->colcnt] = {cd->colcnt * 1180, 1000, 180, f};
      ++cd->colcnt;
    }
    std::strcpy(cd->nam, "T");
    ses()->coldefs[idx] = cd;
    ses()->coldefcnt = static_cast<uint16_t>(idx + 1);
    return idx;
  }
  void freeout(pgh* p) { frepghlst(app(), p); }
  // The list's records without their links, each as its bytes, and each text block's text:
  // two lists that match are the same copy.
  static std::vector<std::string> recs(pgh* p) {
    std::vector<std::string> r;
    for (; p; p = nxtpgh(p)) {
      pgh c = *p;
      c.prv = c.nxt = nullptr;
      c.fstblk = nullptr;
      r.emplace_back(reinterpret_cast<const char*>(&c), sizeof c);
      for (blk* b = p->fstblk; b; b = nxtblk(b)) {
        EXPECT_EQ(b->par, p);
        EXPECT_TRUE(istxtblk(b));
        txtblk t = *astxt(b);
        t.prv = t.nxt = nullptr;
        t.par = nullptr;
        t.buf = nullptr;
        r.emplace_back(reinterpret_cast<const char*>(&t), sizeof t);
        r.emplace_back(astxt(b)->buf, astxt(b)->len);
      }
    }
    return r;
  }
};

TEST_F(OutPgh, FieldsBecomeTheirValueTextsAndEmptyOnesAddNothing) {
  docobj* v = mkvar("CITY");
  docobj* n = mkvar("PRICE", 8);
  docobj* s = mksct(SCT_BDY);
  pgh* p1 = addpgh(s, {"In ", v, " at ", n});
  settxt(asvar(nth(p1, 1)), {"Leeds", "York"});
  settxt(asvar(nth(p1, 3)), {"12.50"});
  addpgh(s, {v, v});  // two fields without values
  pgh* out = creoutpgh(ses(), p1, 0, 0, nullptr, 0, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(list(out), "0/0:In |Leeds| at |12.50\n0/0:\n");
  EXPECT_TRUE(astxt(nth(out, 3))->flg & TBF_NUM) << "a number's text is marked";
  EXPECT_FALSE(astxt(nth(out, 1))->flg & TBF_NUM);
  freeout(out);

  int stop;
  out = cpyoutpgh(ses(), p1, nullptr, 1, 0, 0, 0, &stop);
  EXPECT_EQ(show(out), "In |York| at ") << "value number 1; the number has no second value";
  freeout(out);

  out = creoutpgh(ses(), p1, 0, 1, nullptr, 0, 0);
  EXPECT_EQ(list(out), "0/0:In |{CITY}| at |{PRICE}\n0/0:{CITY}|{CITY}\n") << "fields kept";
  EXPECT_STREQ(asvar(nth(out, 1))->varnam, "CITY");
  EXPECT_EQ(datrec(v)->usecnt, 6) << "each kept field counts a use";
  freeout(out);
}

// A paragraph's copy ends with a text block, even where its text is empty: the line
// breaker finds its end there.
TEST_F(OutPgh, ASubreportFirstInItsParagraphKeepsTheEmptyTextAfterIt) {
  docobj* v = mkvar("CITY");
  docobj* s = mksct(SCT_BDY);
  for (bool field : {false, true}) {  // an empty text, and after it a field with no value
    pgh* p = field ? addpgh(s, {"", v}) : addpgh(s, {""});
    auto* sb = crestrsiz<subblk>(app(), STR_SUBBLK);
    sb->filnam = dupstr(app(), "SUB.KDF");
    sb->par = p;
    sb->nxt = p->fstblk;
    p->fstblk->prv = sb;
    p->fstblk = sb;
    int stop;
    pgh* out = cpyoutpgh(ses(), p, nullptr, 0, 0, 0, 0, &stop);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(show(out), "[sub]|");
    for (blk* b = out->fstblk; b; b = nxtblk(b)) EXPECT_EQ(b->par, out);
    freeout(out);
  }
}

TEST_F(OutPgh, RangeInsideOneBlockCopiesExactlyItsCharacters) {
  docobj* s = mksct(SCT_BDY);
  pgh* p = addpgh(s, {"abcdefgh"});
  addpgh(s, {"next"});
  txtsel r;
  r.bgn = {p->fstblk, 2};
  r.end = {p->fstblk, 5};
  pgh* out = creoutpgh(ses(), nullptr, 0, 1, &r, 0, 0);
  EXPECT_EQ(list(out), "0/0:cde\n");
  freeout(out);
}

TEST_F(OutPgh, TabsLineEndsAndCarriageReturnsAreCleaned) {
  docobj* s = mksct(SCT_BDY);
  pgh* p = addpgh(s, {"one\r\ntwo\tthree\n", "tail"});
  pgh* out = creoutpgh(ses(), p, 0, 0, nullptr, 0, 0);
  ASSERT_EQ(splpghnl(ses(), out), 1);
  EXPECT_EQ(list(out), "0/0:one\n0/0:two three|tail\n");
  freeout(out);
  // The character that moves into a cleaned place is cleaned too: no carriage return or
  // tab is left in output text.
  pgh* q = addpgh(s, {"a\r\r\tb\r\n\r\nc"});
  out = creoutpgh(ses(), q, 0, 0, nullptr, 0, 0);
  ASSERT_EQ(splpghnl(ses(), out), 1);
  EXPECT_EQ(list(out), "0/0:a b\n0/0:\n0/0:c\n");
  freeout(out);
}

TEST_F(OutPgh, CrosstabStyleRepeatsItsGroupsPerColumnValue) {
  uint16_t sty = style({0, CDF_CRSREP, 0, CDF_CRSREP | CDF_CRSGRP, CDF_CRSREP, 0});
  ses()->crs = malobj<crsdef>(app());
  ses()->crs->colcnt = 3;
  ASSERT_NE(crecrstab(ses()), 0);
  coldef* cd = ses()->coldefs[sty];
  ASSERT_NE(cd->crsidx, 0);
  const coldef* d = ses()->coldefs[cd->crsidx];
  EXPECT_STREQ(d->nam, "_crstab");
  std::string cols;
  for (uint16_t i = 0; i < d->colcnt; ++i) cols += std::to_string(d->col[i].flg) + " ";
  // [A, R, B, G, R2, C]: each repeated group gets two more copies (flags not copied) in
  // front of its own columns: the run R (ended by B), G alone by its flag 4, then R2.
  EXPECT_EQ(cols, "0 0 0 2 0 0 0 6 0 0 2 0 ");
  frecrstab(ses(), 0);
  EXPECT_EQ(cd->crsidx, 0);
  EXPECT_EQ(ses()->coldefs[sty + 1], nullptr);
  frecrstab(ses(), 0);  // no derived styles: nothing changes
  EXPECT_EQ(ses()->coldefcnt, sty + 1);
}

TEST_F(OutPgh, CrosstabRowExpandsIntoTheDerivedColumns) {
  uint16_t sty = style({0, CDF_CRSREP, 0});
  ses()->crs = malobj<crsdef>(app());
  ses()->crs->colcnt = 3;
  docobj* v = mkvar("AMOUNT", 8);
  docobj* s = mksct(SCT_BDY);
  pgh* a = addpgh(s, {"a"}, sty, 0);
  pgh* r = addpgh(s, {v}, sty, 1);
  addpgh(s, {"b"}, sty, 2);
  addpgh(s, {"after"});
  settxt(asvar(r->fstblk), {"10", "20", "30"});
  pgh* out = creoutpgh(ses(), a, 0, 0, nullptr, 0, 1);
  uint16_t d = ses()->coldefs[sty]->crsidx;
  std::string ds = std::to_string(d);
  EXPECT_EQ(list(out), ds + "/0:a\n" + ds + "/1:10\n" + ds + "/2:20\n" + ds + "/3:30\n" + ds + "/4:b\n0/0:after\n");
  freeout(out);
  frecrstab(ses(), 0);
}

// The copies of a run repeat their shape: paragraphs and text blocks freed into the keeper
// come back as the records a fresh copy has, whatever the layout stamped on them, and a
// copy of the same shape takes them with their buffers and allocates nothing.
TEST_F(OutPgh, KeptParagraphsComeBackAsFreshOnesWithoutAllocating) {
  docobj* v = mkvar("CITY");
  docobj* n = mkvar("PRICE", 8);
  docobj* s = mksct(SCT_BDY);
  pgh* p1 = addpgh(s, {"In ", v, " at ", n});
  addpgh(s, {mkvar("NOTE"), ""})->flg = PGF_NOBLK;  // a field without values: one empty text
  settxt(asvar(nth(p1, 1)), {"Leeds"});
  settxt(asvar(nth(p1, 3)), {"12.50"});
  pghkep kep;
  pgh* out = creoutpgh(ses(), p1, 0, 0, nullptr, 0, 0, &kep);
  for (pgh* p = out; p; p = nxtpgh(p)) {
    p->lincnt = 3;  // what a layout leaves
    for (blk* b = p->fstblk; b; b = nxtblk(b)) b->lin = 2;
  }
  kepoutpgh(app(), &kep, out);
  EXPECT_EQ(kep.npgh, 2);
  EXPECT_EQ(kep.nblk, 5);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(out)) << "a held paragraph is no live record";
#endif
  uint32_t was = app()->alccnt;
  pgh* again = creoutpgh(ses(), p1, 0, 0, nullptr, 0, 0, &kep);
  EXPECT_EQ(app()->alccnt, was) << "a copy of the same shape allocates nothing";
  EXPECT_EQ(kep.npgh + kep.nblk, 0);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_FALSE(__asan_address_is_poisoned(out)) << "taken back";
#endif
  pgh* fresh = creoutpgh(ses(), p1, 0, 0, nullptr, 0, 0);
  EXPECT_EQ(recs(again), recs(fresh));
  EXPECT_EQ(list(again), "0/0:In |Leeds| at |12.50\n0/0:\n");

  // A longer text than its kept buffer holds gets a buffer of its own.
  kepoutpgh(app(), &kep, again);
  valtxt* city = asvar(nth(p1, 1))->val;
  asvar(nth(p1, 1))->val = cretxtnod(app(), "Huddersfield");
  again = creoutpgh(ses(), p1, 0, 0, nullptr, 0, 0, &kep);
  EXPECT_EQ(list(again), "0/0:In |Huddersfield| at |12.50\n0/0:\n");
  freeout(again);
  fresiz(app(), asvar(nth(p1, 1))->val);
  asvar(nth(p1, 1))->val = city;
  freeout(fresh);
  frepghkep(app(), &kep);
  EXPECT_EQ(kep.npgh + kep.nblk, 0);
}

TEST_F(OutPgh, TheKeeperHoldsABoundedNumberOfRecords) {
  docobj* s = mksct(SCT_BDY);
  pgh* fst = addpgh(s, {"a", "b"});
  for (int i = 1; i < KEPPGH + 10; ++i) addpgh(s, {"a", "b"});
  pghkep kep;
  kepoutpgh(app(), &kep, creoutpgh(ses(), fst, 0, 0, nullptr, 0, 0));
  EXPECT_EQ(kep.npgh, KEPPGH);
  EXPECT_EQ(kep.nblk, KEPBLK);
  frepghkep(app(), &kep);  // the fixture finds every block freed
}

}  // namespace
