// Document objects: linking, freeing subtrees and typed records, the searches over the
// active report.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "data/qrydef.h"
#include "engine/engutl.h"
#include "docfix.h"
#include "document/qlwtxtut.h"
#include "output/picimp.h"
#include "shell/mcrdef.h"
#include "win16/module.h"

namespace kaldotest {
namespace {

using DocObj = DocTest;

bool exists(const char* f) {
  struct stat st;
  return ::stat(f, &st) == 0;
}

TEST_F(DocObj, ChildrenLinkInOrderAndUnlinkKeepsTheParentsHead) {
  docobj* par = alcobj(app(), OBJ_SCT);
  docobj* a = creobjchd(app(), OBJ_TXT, 0, {1, 2, 3, 4}, nullptr, par);
  docobj* b = creobjchd(app(), OBJ_LIN, 0x12, {}, nullptr, par);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(par->chd, a);
  EXPECT_EQ(a->nxt, b);
  EXPECT_EQ(b->prv, a);
  EXPECT_EQ(a->prv, nullptr);
  EXPECT_EQ(objknd(b), OBJ_LIN);
  EXPECT_EQ(objsub(b), 0x12);
  EXPECT_EQ(a->rct.btm, 4);
  unlobj(app(), a);
  EXPECT_EQ(par->chd, b);
  EXPECT_EQ(b->prv, nullptr);
  freobj(app(), a);
  freobjtre(app(), par, 0);
}

TEST_F(DocObj, AddToAnEmptyListMakesTheHeadAndFixWalksFromIt) {
  docobj* hed = nullptr;
  docobj* a = alcobj(app(), OBJ_RCT);
  addobjlst(app(), &hed, a);
  EXPECT_EQ(hed, a);
  EXPECT_EQ(a->prv, nullptr);
  fixobjlnk(app(), nullptr);  // nothing to walk
  freobjlst(app(), hed);
}

TEST_F(DocObj, NewRectangleRecordHasItsDefaults) {
  rctdat* r = crerctdat(app());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->brdwid, 20);
  EXPECT_EQ(r->clr[2], 15);
  EXPECT_EQ(r->flg & 4, 0);
  fresiz(app(), r);
}

TEST_F(DocObj, DeletingATextFreesItsParagraphsBlocksFieldsAndElementVariables) {
  docobj* v = mkvar("Amount");
  docobj* s = mksct(SCT_BDY);
  pgh* p = addpgh(s, {"a", v, "b"});
  setelmpgh(app(), p, datrec(v));
  EXPECT_EQ(datrec(v)->usecnt, 2);
  auto* sub = crestrsiz<subblk>(app(), STR_SUBBLK);
  sub->filnam = dupstr(app(), "C:\\REPORTS\\SUB.KDF");
  auto* lnk = crestrsiz<sublnk>(app(), STR_SUBLNK);
  lnk->fld = crestrsiz<varblk>(app(), STR_VARBLK);
  lnk->fld->var = datrec(v);
  ++datrec(v)->usecnt;
  inslsttal(&sub->prmlst, lnk);
  pgh* q = addpgh(s, {});
  sub->par = q;
  sub->nxt = q->fstblk;
  q->fstblk->prv = sub;
  q->fstblk = sub;
  delobj(app(), s, 0);
  EXPECT_EQ(datrec(v)->usecnt, 0) << "every field released its variable";
}

TEST_F(DocObj, FreeingTheSessionsNewlyLaidOutLinesReportsItAndForgetsThem) {
  docobj* s = mksct(SCT_BDY);
  addpgh(s, {"x"});
  txt(s)->dsp = credspinf(app(), nullptr, 10);
  ses()->newdsp = txt(s)->dsp;
  app()->edt.dsp = txt(s)->dsp;
  delobj(app(), s, 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("freeing newdsp"), std::string::npos);
  EXPECT_EQ(ses()->newdsp, nullptr);
  EXPECT_EQ(app()->edt.dsp, nullptr);
}

TEST_F(DocObj, FreeingAVariableEngineVariablesStillPointAtLeavesThemNoDanglingLink) {
  docobj* v = mkvar("Total");
  VBL placed, defn;
  placed.dat = defn.dat = datrec(v);
  defn.datobjvbllst = &placed;
  datrec(v)->vbl = &defn;
  datrec(v)->fml = dupstr(app(), "Sum(Amount)");
  datrec(v)->desc = dupstr(app(), "the total");
  freobjtre(app(), v, 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("frevbl"), std::string::npos);
  EXPECT_EQ(defn.dat, nullptr);
  EXPECT_EQ(placed.dat, nullptr);
  EXPECT_EQ(ses()->dathed, nullptr);
}

TEST_F(DocObj, DeletingTheEditedSectionLeavesNoPointerIntoIt) {
  usefonts();
  docobj* s = newsection(SCT_BDY);
  type("abc");
  savtxtpos(app());
  delobj(app(), s, 1);
  EXPECT_EQ(ses()->edtobj, nullptr);
  EXPECT_EQ(ses()->curpgh, nullptr);
  EXPECT_EQ(app()->edt.inspos.blk, nullptr);
  EXPECT_EQ(app()->edt.anchor.blk, nullptr);
  EXPECT_EQ(app()->edt.savobj, nullptr);
  EXPECT_EQ(app()->edt.dsp, nullptr);
  pgh* p = crepgh(app(), nullptr);  // reads the insertion point's block
  ASSERT_TRUE(p);
  delpgh(app(), p);
}

TEST_F(DocObj, TypedRecordsFreeWhatTheyOwn) {
  auto* cnd = crestrsiz<qrycnd>(app(), STR_QRYCND);
  cnd->dsptxt = dupstr(app(), "a"), cnd->coltxt = dupstr(app(), "b"), cnd->val = dupstr(app(), "c");
  frerec(app(), cnd);
  auto* lk = crestrsiz<qrylnk>(app(), STR_QRYLNK);
  lk->dsptxt = dupstr(app(), "l"), lk->tbl1 = dupstr(app(), "t1"), lk->col1 = dupstr(app(), "c1");
  lk->tbl2 = dupstr(app(), "t2"), lk->col2 = dupstr(app(), "c2");
  frerec(app(), lk);
  auto* od = crestrsiz<qryord>(app(), STR_QRYORD);
  od->colnam = dupstr(app(), "c"), od->tblnam = dupstr(app(), "t");
  frerec(app(), od);
  auto* fm = crestrsiz<fldmap>(app(), STR_FLDMAP);
  fm->varnam = dupstr(app(), "v"), fm->colnam = dupstr(app(), "c"), fm->tblnam = dupstr(app(), "t");
  frerec(app(), fm);
  auto* row = crestrsiz<qryrow>(app(), STR_QRYROW);
  auto* cel = crestrsiz<qrycel>(app(), STR_QRYCEL);
  cel->txt = dupstr(app(), "cell");
  inslsttal(&row->cellst, cel);
  frerec(app(), row);
  auto* md = crestrsiz<mcrdef>(app(), STR_MCRDEF);
  md->nam = dupstr(app(), "m"), md->desc = dupstr(app(), "d"), md->src = dupstr(app(), "s");
  auto* mp = crestrsiz<mcrprm>(app(), STR_MCRPRM);
  mp->val = dupstr(app(), "1");
  inslsttal(&md->prmlst, mp);
  frerec(app(), md);
  auto* nn = crestrsiz<namnod>(app(), STR_NAMNOD);
  nn->nam = dupstr(app(), "row");
  frerec(app(), nn);
  frerec(app(), crestrsiz(app(), 3, 16));  // owns nothing
  frerec(app(), nullptr);
}

// The table entry of a query may name an index file the program made. Its flag is stored
// in report files, so the flag alone must not decide that a file goes.
TEST_F(DocObj, QueryTableDeletesOnlyAnIndexThisProcessMadeAndRecorded) {
  struct Case {
    uint16_t flg;
    bool recorded;
    bool gone;
  } cases[] = {{QTF_IDXCRE, true, true}, {QTF_IDXCRE, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    std::ofstream("IDX.NDX") << "index";
    if (c.recorded) rectmpfil(app(), "IDX.NDX");
    auto* t = crestrsiz<qrytbl>(app(), STR_QRYTBL);
    t->nam = dupstr(app(), "C:\\DATA\\TBL.DBF");
    t->idxspc = dupstr(app(), "IDX.NDX");
    t->tmpidx = dupstr(app(), "TMP");
    t->flg = c.flg;
    auto* col = crestrsiz<qrycol>(app(), STR_QRYCOL);
    col->nam = dupstr(app(), "ID");
    inslsttal(&t->collst, col);
    frerec(app(), t);
    EXPECT_EQ(!exists("IDX.NDX"), c.gone) << c.flg << " " << c.recorded;
    std::remove("IDX.NDX");
    while (app()->tmpfil.hed) {
      typrec* r = app()->tmpfil.hed;
      dellstnod(&app()->tmpfil, r);
      frerec(app(), r);
    }
  }
}

TEST_F(DocObj, FilterEntryReleasesItsLibraryOnlyWhenLoaded) {
  for (bool load : {false, true}) {
    auto* f = crestrsiz<fltent>(app(), STR_FLTENT);
    f->ext = dupstr(app(), "BMP");
    f->libnam = dupstr(app(), "BMP.DLL");
    if (load) f->lib = win::LoadLibrary("libm.so.6");
    EXPECT_EQ(f->lib != nullptr, load);
    frerec(app(), f);
  }
}

TEST_F(DocObj, SearchesFindTheReportsSectionsAndFields) {
  EXPECT_EQ(chkrptsct(app()), 0);
  mksct(SCT_BCK);
  EXPECT_EQ(chkrptsct(app()), 0) << "the Background alone is no section";
  docobj* bdy = mksct(SCT_BDY);
  EXPECT_EQ(chkrptsct(app()), 1);

  auto* cd = static_cast<coldef*>(malsiz(app(), coldefsiz(2)));
  cd->colcnt = 2;
  cd->col[0] = {0, 3000, 180, 0};
  cd->col[1] = {3180, 3000, 180, 0};
  ses()->coldefs[1] = cd;
  docobj* a = mkvar("A");
  docobj* b = mkvar("B");
  addpgh(bdy, {"plain"});
  addpgh(bdy, {"x", a}, 1, 0);
  addpgh(bdy, {b}, 1, 1);
  EXPECT_EQ(fndcelvar(app(), 1, 1), nullptr) << "the Body text begins with a plain paragraph";
  EXPECT_EQ(fndcolvar(app(), 1, 1)->var, datrec(b));
  EXPECT_EQ(fndcolvar(app(), 1, 0)->var, datrec(a));

  txtdat* td = txt(bdy);
  pgh* plain = td->fstpgh;
  td->fstpgh = nxtpgh(plain);
  td->fstpgh->prv = nullptr;
  EXPECT_EQ(fndcelvar(app(), 1, 1)->var, datrec(b));
  EXPECT_EQ(fndcelvar(app(), 1, 0)->var, datrec(a));
  EXPECT_EQ(fndcelvar(app(), 2, 0), nullptr);
  plain->nxt = nullptr;
  delpgh(app(), plain);
}

// A whole report made the way the program makes one: the eight kinds of section by their
// commands, text with fields and a subreport typed into the Body, table styles split and
// spread evenly, rows inserted and deleted, variables, a picture, a line and a rectangle.
// It is walked, hit-tested and freed with nothing left (the fixture's check).
class WholeReport : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
    ses()->snpstp = 0;
  }
};

TEST_F(WholeReport, BuiltByItsCommandsWalkedHitTestedAndFreed) {
  // The Body comes last, so that its text is the edited one.
  for (uint8_t k : {SCT_PFT, SCT_RFT, SCT_GFT, SCT_GHD, SCT_RHD, SCT_PHD, SCT_BCK, SCT_BDY})
    ASSERT_TRUE(newsection(k, 1)) << int(k);
  std::string order;
  docobj* bdy = nullptr;
  for (docobj* c = ses()->docroot->chd; c; c = c->nxt) {
    order += std::to_string(objsub(c));
    if (objsub(c) == SCT_BDY) bdy = c;
  }
  EXPECT_EQ(order, "01234567") << "the sections stand in their fixed order";
  ASSERT_EQ(ses()->edtobj, bdy);

  docobj* nam = credatobj(app(), "Name", 0, nullptr, nullptr, DKF_COL, 1, DT_TXT, "NAME");
  docobj* amt = credatobj(app(), "Amount", 0, "#,##0.00", nullptr, DKF_COL, 2, DT_NUM, "AMT");
  docobj* tot = credatobj(app(), "Total", 0, nullptr, "SUM(Amount, 1)", 0, 0, DT_UNK, nullptr);
  ASSERT_TRUE(nam && amt && tot);
  EXPECT_EQ(credatobj(app(), "TOTAL", 0, nullptr, "SUM(Amount, REPORT)", 0, 0, DT_UNK, nullptr), tot)
      << "the same name in another case updates the variable";
  EXPECT_STREQ(datrec(tot)->fml, "SUM(Amount, REPORT)");

  // Style 1 split twice into three columns, style 2 three even columns.
  ASSERT_EQ(splcol(app(), 1, 1440 + 3000, 0), 1);
  ASSERT_EQ(splcol(app(), 1, 1440 + 6000, 0), 1);
  EXPECT_EQ(ses()->coldefs[1]->colcnt, 3);
  ASSERT_EQ(crecoldef(app(), 2, 3, 0, 180, 1, "EVEN"), 1);
  EXPECT_EQ(ses()->coldefs[2]->col[1].x - ses()->coldefs[2]->col[0].x,
            ses()->coldefs[2]->col[2].x - ses()->coldefs[2]->col[1].x);
  // Re-laying every text left the last one edited: back to the Body.
  ASSERT_EQ(settxtobjact(app(), bdy, nullptr), 1);

  type("Sales for ");
  ASSERT_TRUE(insrefblk(app(), datrec(nam), 0, nullptr, 0, 1));
  ASSERT_TRUE(inssubrpt(app(), "C:\\RPT\\DETAIL.KDF", 1));

  // Two rows of style 1 (the empty paragraph after the subreport becomes the first), a
  // plain paragraph before the second, then the first row deleted.
  prctxtchr(app(), nullptr, 13, 0);
  ASSERT_EQ(instblrow(app(), 1), 1);
  type("East");
  prctxtchr(app(), nullptr, 9, 0);
  ASSERT_TRUE(insrefblk(app(), datrec(amt), 0, nullptr, 0, 1));
  pgh* row1 = app()->edt.inspos.blk->par;
  ASSERT_EQ(instblrow(app(), 1), 1);
  type("West");
  ses()->curpgh = app()->edt.inspos.blk->par;
  insrowpgh(app(), 1);
  ses()->curpgh = getrowfst(row1);
  delrowpgh(app(), ses()->curpgh);
  std::string cells;
  for (pgh* p = txt(bdy)->fstpgh; p; p = nxtpgh(p))
    cells += std::to_string(p->coldefidx) + "." + std::to_string(p->colidx) + ":" + show(p) + " ";
  EXPECT_EQ(cells, "0.0:Sales for |{Name}| 0.0:[sub]| 0.0: 1.0:West 1.1: 1.2: ");
  EXPECT_EQ(datrec(amt)->usecnt, 0) << "the deleted row's field no longer counts";
  EXPECT_EQ(datrec(nam)->usecnt, 1);

  // Graphic elements in the Body: a picture, a rectangle over it, a line.
  std::ofstream("LOGO.BMP") << "BM";
  docobj* pic = lodpicobj(app(), bdy, {100, 60, 1100, 200}, "logo.bmp");
  docobj* rc = creobjchd(app(), OBJ_RCT, 0, {500, 100, 1500, 180}, crerctdat(app()), bdy);
  auto* ld = static_cast<lindat*>(alcobjdat(app(), OBJ_LIN, sizeof(lindat)));
  ld->wid = 40;
  docobj* ln = creobjchd(app(), OBJ_LIN, 0, {3000, 120, 6000, 120}, ld, bdy);
  ASSERT_TRUE(pic && rc && ln);
  std::remove("LOGO.BMP");

  // Walk: the objects of each kind under the page root.
  int kinds[10] = {};
  auto walk = [&](auto& self, docobj* o) -> void {
    for (; o; o = o->nxt) {
      ++kinds[objknd(o)];
      EXPECT_EQ(o->chd ? o->chd->par : o, o);
      self(self, o->chd);
    }
  };
  walk(walk, ses()->docroot->chd);
  EXPECT_EQ(kinds[OBJ_SCT], 8);
  EXPECT_EQ(kinds[OBJ_TXT], 8);
  EXPECT_EQ(kinds[OBJ_BMP], 1);
  EXPECT_EQ(kinds[OBJ_RCT], 1);
  EXPECT_EQ(kinds[OBJ_LIN], 1);

  // Hit tests in page coordinates: the element drawn last wins, a point in the text finds
  // the text, a point left of the margin finds nothing.
  int32_t top = bdy->rct.top;
  struct {
    lngpnt p;
    docobj* want;
  } hits[] = {
      {{1440 + 800, top + 150}, rc},       {{1440 + 200, top + 150}, pic}, {{1440 + 4000, top + 130}, ln},
      {{1440 + 8000, top + 20}, bdy->chd}, {{100, top + 20}, nullptr},
  };
  for (auto& h : hits) {
    docobj* obj = nullptr;
    lngrct r{};
    fndobjpnt(app(), h.p, &obj, &r, 1);
    EXPECT_EQ(obj, h.want) << h.p.x << "," << h.p.y;
  }
}

}  // namespace
}  // namespace kaldotest
