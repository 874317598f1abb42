// Page copies: blank paragraphs and table rows left out, sections that print nothing, and
// label rows that fill the columns of a label table style.
#include "document/coldef.h"
#include "output/bckfix.h"

namespace kaldotest {
namespace {

class Cpy : public BckTest {
 protected:
  // The copy's paragraphs: their text, "[c]" after a cell's text when its borders were
  // cleared.
  static std::string pghs(docobj* cpy);
  // The records of a copy's section and text, without their links, as bytes: two copies
  // that give the same are made alike.
  static std::string recs(docobj* cpy);
};

std::string Cpy::recs(docobj* cpy) {
  auto bytes = [](const auto& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); };
  docobj* t = cpytxt(cpy);
  docobj so = *cpy, to = *t;
  so.nxt = so.prv = so.chd = so.par = nullptr;
  to.nxt = to.prv = to.chd = to.par = nullptr;
  so.dat = to.dat = nullptr;
  txtdat td = *static_cast<txtdat*>(t->dat);
  const dspinf* d = td.dsp;
  td.fstpgh = nullptr;
  td.dsp = nullptr;
  return bytes(so) + bytes(*sctrec(cpy)) + bytes(to) + bytes(td) +
         std::string(reinterpret_cast<const char*>(d), dspinfsiz(d->maxlincnt));
}

std::string Cpy::pghs(docobj* cpy) {
  std::string s;
  for (pgh* p = static_cast<txtdat*>(cpytxt(cpy)->dat)->fstpgh; p; p = nxtpgh(p)) {
    if (!s.empty()) s += " ";
    s += show(p);
    if (p->coldefidx && !(p->brdflg & 0x0F)) s += "[c]";
  }
  return s;
}

TEST_F(Cpy, BlankParagraphsMarkedToBeDroppedAreLeftOut) {
  ASSERT_EQ(crecoldef(app(), 1, 2, 3000, 0, 0, "tbl"), 1);
  ses()->coldefcnt = 2;
  struct row {
    const char* txt;
    uint16_t flg, sty, col;
  };
  struct {
    std::vector<row> rows;
    const char* want;
  } cases[] = {
      {{{"A", 0, 0, 0}, {"", PGF_NOBLK, 0, 0}, {"  ", PGF_NOBLK, 0, 0}, {"C", 0, 0, 0}}, "A C"},
      {{{"A", 0, 0, 0}, {"", 0, 0, 0}}, "A "},  // not marked: it stays
      // A row whose every cell is blank goes; in a row that stays, a blank cell prints empty
      // without its borders.
      {{{"", PGF_NOBLK, 1, 0}, {"", PGF_NOBLK, 1, 1}, {"x", PGF_NOBLK, 1, 0}, {"", PGF_NOBLK, 1, 1}}, "x [c]"},
      {{{"", PGF_NOBLK, 0, 0}}, ""},  // the only paragraph stays, empty
  };
  for (const auto& c : cases) {
    docobj* s = sct(SCT_BDY, 1000, 0, {});
    for (const row& r : c.rows) {
      pgh* p = addpgh(s, {r.txt}, r.sty, r.col);
      p->flg = r.flg;
      p->brdflg = BRD_LFT | BRD_RGT;
    }
    docobj* cpy = cresctout(&run_, ses(), s, 0, ist(), nullptr, 1);
    ASSERT_TRUE(cpy);
    EXPECT_EQ(pghs(cpy), c.want);
    freobjtre(app(), cpy, 0);
    freobjtre(app(), s, 0);
  }
}

TEST_F(Cpy, ASectionThatPrintsNothingIsNotPlaced) {
  docobj* empty = sct(SCT_BDY, 1000, 0, {" ", ""});
  for (pgh* p = txt(empty)->fstpgh; p; p = nxtpgh(p)) p->flg |= PGF_NOBLK;
  docobj* kept = sct(SCT_GFT, 1000, 0, {" ", ""});  // blank, but not marked
  EXPECT_EQ(chksctemp(app(), empty, 1), 1);
  EXPECT_EQ(chksctemp(app(), kept, 1), 0);
  EXPECT_EQ(chksctemp(app(), kept, 0), 1);
  start();
  EXPECT_EQ(out(empty), 1);
  EXPECT_EQ(out(kept), 1);
  finish();
  EXPECT_EQ(pages(), "1: GF1@1000-2000\n");
}

TEST_F(Cpy, LabelsFillTheColumnsOfARow) {
  ASSERT_EQ(crecoldef(app(), 1, 3, 3000, 0, 0, "lbl"), 1);
  ses()->coldefcnt = 2;
  docobj* lbl = sct(SCT_BDY, 1000, SCF_LBL, {});
  addpgh(lbl, {"L"}, 1, 0);
  docobj* gh = sct(SCT_GHD, 500);
  start();
  EXPECT_EQ(out(lbl, 7), 1);
  EXPECT_EQ(out(gh), 1);  // closes nothing: the seventh label's row is open
  EXPECT_EQ(out(lbl, 2), 1);
  finish();
  ASSERT_EQ(gpags().size(), 1u);
  EXPECT_EQ(pages(), "1: B@1000-2000 B@2000-3000 B@3000-4000 GH1@4000-4500 B@4500-5500\n");
  std::vector<std::string> cols;
  for (docobj* o = run_.paghed; o; o = o->nxt) {
    std::string c;
    if (objsub(o) == SCT_BDY)
      for (pgh* p = static_cast<txtdat*>(cpytxt(o)->dat)->fstpgh; p; p = nxtpgh(p)) c += std::to_string(p->colidx);
    cols.push_back(c);
  }
  EXPECT_EQ(cols, (std::vector<std::string>{"012", "012", "0", "", "01"}));
}

TEST_F(Cpy, ALabelRowThatGrowsPastThePageMovesWholeToTheNext) {
  ASSERT_EQ(crecoldef(app(), 1, 2, 3000, 0, 0, "lbl"), 1);
  ses()->coldefcnt = 2;
  docobj* b = sct(SCT_BDY, 6000, SCF_KEPTGR);
  docobj* lbl = sct(SCT_GFT, 200, SCF_LBL | SCF_TXTHGT, {});
  addpgh(lbl, {"a"}, 1, 0)->linspc = 1000;
  start();
  out(b);
  EXPECT_EQ(out(lbl), 1);  // the row begins at 7000, one line high
  for (const char* t : {"b", "c"}) addpgh(lbl, {t}, 1, 0)->linspc = 1000;
  EXPECT_EQ(out(lbl), 1);  // its second label has three lines: the row no longer fits
  finish();
  EXPECT_EQ(pages(), "1: B@1000-7000\n2: GF1@1000-4000\n");
}

// A copy that leaves the page is kept by the run and taken back by the next instance of a
// section of its shape, as the copy a fresh allocation gives; one that holds more than its
// text, or that the editor names, is freed.
TEST_F(Cpy, ACopyLeavingThePageIsTakenBackByTheNextInstanceAsAFreshOne) {
  docobj* s = sct(SCT_BDY, 1000, SCF_KEPNXT, {"first line", "second"});
  docobj* cpy = cresctout(&run_, ses(), s, 0, ist(), nullptr, 1);
  ASSERT_TRUE(cpy);
  int32_t btm;
  ASSERT_EQ(laysctcpy(app(), cpy, &btm), 1);  // the layout fills its lines and stamps its blocks
  sctrec(cpy)->shdcnt = 3;
  ASSERT_EQ(kepsctcpy(app(), &run_, cpy), 1);
  EXPECT_EQ(run_.nsct, 1);
  docobj* again = cresctout(&run_, ses(), s, 0, ist(), nullptr, 1);
  EXPECT_EQ(again, cpy) << "the kept copy is taken";
  EXPECT_EQ(run_.nsct + run_.kep.npgh + run_.kep.nblk, 0);
  docobj* fresh = cresctout(nullptr, ses(), s, 0, ist(), nullptr, 1);
  EXPECT_EQ(recs(again), recs(fresh));
  EXPECT_EQ(pghs(again), pghs(fresh));
  freobjtre(app(), fresh, 0);

  docobj* lined = sct(SCT_BDY, 1000);
  lindat* ld = static_cast<lindat*>(alcobjdat(app(), OBJ_LIN, sizeof(lindat)));
  creobjchd(app(), OBJ_LIN, 0, {0, 0, 100, 0}, ld, lined);
  ASSERT_EQ(kepsctcpy(app(), &run_, again), 1);
  docobj* cl = cresctout(&run_, ses(), lined, 0, ist(), nullptr, 1);
  EXPECT_EQ(run_.nsct, 1) << "a source with more than its text makes a new copy";
  EXPECT_EQ(kepsctcpy(app(), &run_, cl), 0);
  freobjtre(app(), cl, 0);
  docobj* named = cresctout(&run_, ses(), s, 0, ist(), nullptr, 1);
  app()->edt.savobj = named;
  EXPECT_EQ(kepsctcpy(app(), &run_, named), 0);
  app()->edt.savobj = nullptr;
  freobjtre(app(), named, 0);
  EXPECT_EQ(run_.kep.npgh, 2) << "a copy that is freed still gives its paragraphs to the keeper";
  frepaglst(app(), &run_);
  EXPECT_EQ(run_.nsct + run_.kep.npgh + run_.kep.nblk, 0);
}

}  // namespace
}  // namespace kaldotest
