// The page composer behind the run engine: a report over known rows whose page header and
// footer show the page number and the rows of their page, composed on pages of fixed
// metrics.
#include "data/frt.h"
#include "data/windb.h"
#include "engine/eng.h"
#include "engine/engbkt.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "engine/rptdoc.h"
#include "output/bckfix.h"

namespace kaldotest {
namespace {

// Runs the engine over rows put in a bucket table and checks what the composer prints from them. A
// test fills the table, creates its data objects and then the sections that look them up by name,
// and last calls run(), which parses the formulas, binds the table to the report's query and steps
// the engine to its end. As each page is finished, watchtxt records its positions through watch()
// and its texts in txts(), so both lists get one entry per page. TearDown takes the report apart
// before the base fixture does.
class Eng : public BckTest {
 protected:
  void SetUp() override {
    lodtypnam(app());  // the names stay loaded, as after start-up
    BckTest::SetUp();
    // Set after BckTest::SetUp, which installs its own watcher and would replace this one.
    setpagwat(watchtxt);
    txts().clear();
  }
  void TearDown() override {
    appctx* a = app();
    rptses* s = ses();
    while (docobj* c = s->docroot->chd) freobjtre(a, c, 0);
    // Goes over the whole list while its data objects are still alive; freobjlst frees them below.
    for (docobj* o = s->dathed; o; o = o->nxt) frevbldep(datrec(o));
    while (s->qryhed) {
      inp* q = s->qryhed;
      s->qryhed = q->nxt;
      frestr(a, q);
    }
    // run() made both point at the query just freed.
    s->qrytal = s->rptqry = nullptr;
    freobjlst(a, s->dathed);
    s->dathed = s->dattal = nullptr;
    while (s->conlst.hed) frtdis(s, nullptr, static_cast<con*>(s->conlst.hed));
    if (tbl_) frebkttbl(a, tbl_);
    freundvar();
    BckTest::TearDown();
  }
  static std::vector<std::string>& txts() {
    static std::vector<std::string> t;
    return t;
  }
  // Each page as its sections' texts: "PH 1 Ann | B Ann | B Bob | PF Bob 1".
  static void watchtxt(bckrpt* r, int last) {
    watch(r, last);
    std::string s;
    static const char* const nam[8] = {"BCK", "PH", "RH", "GH", "B", "GF", "RF", "PF"};
    for (docobj* o = r->run->paghed; o; o = o->nxt) {
      if (!s.empty()) s += " | ";
      s += nam[objsub(o)];
      for (pgh* p = static_cast<txtdat*>(cpytxt(o)->dat)->fstpgh; p; p = nxtpgh(p)) s += " " + show(p);
    }
    txts().push_back(s);
  }
  // A section of fields, each field a paragraph of its own, of a fixed height.
  docobj* fsct(uint8_t knd, std::initializer_list<const char*> flds, int32_t hgt, uint16_t flg = 0) {
    docobj* s = addsct(app(), ses(), knd, 1, {}, {});
    s->rct = {ses()->lftmrg, knd == SCT_PHD ? ses()->topmrg : 0, ses()->rgtedg,
              (knd == SCT_PHD ? ses()->topmrg : 0) + hgt};
    sctrec(s)->flg = flg;
    auto* td = txt(s);
    // The paragraphs the section starts with are freed and the pointer cleared, so addpgh begins
    // with an empty list.
    frepghlst(app(), td->fstpgh);
    td->fstpgh = nullptr;
    for (const char* n : flds) {
      pgh* p = addpgh(s, {fnddatobj(app(), n)});
      p->linspc = 200;
      std::memcpy(asvar(p->fstblk)->pic, datrec(fnddatobj(app(), n))->pic, sizeof asvar(p->fstblk)->pic);
    }
    return s;
  }
  void rows(std::initializer_list<const char*> names) {
    ASSERT_EQ(crebkttbl(app(), 1, &tbl_), 1);
    ASSERT_EQ(defbktcol(app(), tbl_, 0, DT_TXT, 0, nullptr), 1);
    for (const char* n : names) {
      bktvals v;
      const char* t = n;
      // The value is the address of the text pointer, so t must live until addbktval returns.
      v.val[0] = &t;
      v.cnt = 1;
      markbktpos(app(), tbl_);
      ASSERT_EQ(addbktval(app(), tbl_, &v), 1);
    }
  }
  int run() {
    appctx* a = app();
    for (docobj* o = ses()->dathed; o; o = o->nxt) {
      datobj* d = datrec(o);
      if (d->fml) {
        int32_t off;
        int rc;
        prsxpr(a, d->fml, d, &off, &rc);
      }
    }
    auto* q = crestrtyp<inp>(a, STR_INP);
    q->nam = dupstr(a, "Rows");
    q->dbstyp = DBS_BKT;
    q->app = a;
    q->bktid = tbl_;
    ses()->qryhed = ses()->qrytal = ses()->rptqry = q;
    start();
    engctx* slot = nullptr;
    // The engine keeps its place in slot between calls; a null slot or a result of 0 ends the
    // loop.
    int r = engfilrun(&a->wnd, q, nullptr, rpt_, &slot);
    while (r && slot) r = engfilrun(&a->wnd, q, nullptr, rpt_, &slot);
    return r;
  }
  double tbl_ = 0;
};

TEST_F(Eng, PageSectionsShowTheirPageNumberAndTheRowsOfTheirPage) {
  rows({"Ann", "Bob", "Cid"});
  credatobj(app(), "Name", 0, nullptr, nullptr, DKF_COL, 1, DT_TXT, nullptr);
  credatobj(app(), "P", 0, nullptr, "PAGENUMBER()", 0, 0, DT_UNK, nullptr);
  fsct(SCT_PHD, {"P", "Name"}, 500);
  fsct(SCT_BDY, {"Name"}, 3000, SCF_KEPTGR);
  fsct(SCT_PFT, {"Name", "P"}, 500);
  ASSERT_EQ(run(), 1) << pages();
  EXPECT_EQ(pages(),
            "1: PH@1000-1500 B@1500-4500 B@4500-7500 PF@8500-9000\n"
            "2: PH@1000-1500 B@1500-4500 PF@8500-9000\n");
  // A third body would end at 10500, past the limit of 8500, so Cid opens page 2. The footer of
  // page 1 still shows Bob, the last row printed above it.
  EXPECT_EQ(txts(), (std::vector<std::string>{"PH 1 Ann | B Ann | B Bob | PF Bob 1", "PH 2 Cid | B Cid | PF Cid 2"}));
}

}  // namespace
}  // namespace kaldotest
