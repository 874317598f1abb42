// A small report for run tests: report variables bound to the columns of a bucket table
// that holds the rows, formula fields, parameters, sections whose text shows fields, and a
// run of the engine into the recording page composer. The fixture frees the document, the
// rows and the connection records again and checks that nothing was left allocated.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/hep.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "bckrec.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/windb.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/eng.h"
#include "engine/engbkt.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "rptdoc.h"
#include "support/testapp.h"

namespace kaldotest {

// One cell of a row: a number, a date (day number) or a text.
struct cell {
  uint8_t typ;
  double dbl = 0;
  const char* txt = nullptr;
  cell(double d) : typ(DT_NUM), dbl(d) {}       // NOLINT: implicit by design
  cell(int d) : typ(DT_NUM), dbl(d) {}          // NOLINT
  cell(const char* t) : typ(DT_TXT), txt(t) {}  // NOLINT
  static cell dat(double d) {
    cell c(d);
    c.typ = DT_DAT;
    return c;
  }
};

class RptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lodtypnam(app());  // the names stay loaded, as after start-up
    live0_ = livblk();
    gbckrec().clear();
    rptses* s = ses();
    s->docroot = s->sctpar = alcobj(app(), OBJ_PAG);
  }

  void TearDown() override {
    appctx* a = app();
    rptses* s = ses();
    clrdoc();
    freobjtre(a, s->docroot, 0);
    s->docroot = s->sctpar = nullptr;
    if (tbl_) frebkttbl(a, tbl_);
    if (s->crs) {
      fresiz(a, s->crs->colfld);
      fresiz(a, s->crs);
      s->crs = nullptr;
    }
    freundvar();
    frefmtlst(a);
    fresiz(a, a->lstres);
    a->lstres = nullptr;
    gbckrec().clear();
    EXPECT_EQ(livblk(), live0_) << "blocks left allocated";
  }

  // The report's sections, variables, queries and connections go.
  void clrdoc() {
    appctx* a = app();
    rptses* s = ses();
    while (docobj* c = s->docroot->chd) freobjtre(a, c, 0);
    // Formulas name queries and a bucket-table query's field block names a variable: the
    // formulas' links go first, then the queries, then the variables.
    for (docobj* o = s->dathed; o; o = o->nxt) frevbldep(datrec(o));
    while (s->qryhed) frestr(a, s->qryhed);
    freobjlst(a, s->dathed);
    s->dathed = s->dattal = nullptr;
    while (s->conlst.hed) frtdis(s, nullptr, static_cast<con*>(s->conlst.hed));
  }
  // A fresh report: no sections, variables or queries; the rows stay.
  void reset() {
    clrdoc();
    gbckrec().clear();
    boxes().clear();
  }

  static unsigned livblk() {
    hepsts h = gethepsts();
    return h.livblk + h.livglb;
  }
  appctx* app() { return t.app(); }
  rptses* ses() { return t.ses(); }
  std::vector<shownbox>& boxes() { return t.boxes(); }
  bckrec& rec() { return gbckrec(); }

  // ---- the rows: a bucket table whose columns the column fields read ----

  void cols(std::initializer_list<uint8_t> types) {
    ncol_ = 0;
    ASSERT_EQ(crebkttbl(app(), static_cast<uint16_t>(types.size()), &tbl_), 1);
    for (uint8_t t : types) ASSERT_EQ(defbktcol(app(), tbl_, ncol_++, t, 0, nullptr), 1);
  }
  void row(std::initializer_list<cell> cells) {
    bktvals v;
    std::vector<double> d(cells.size());
    std::vector<const char*> s(cells.size());
    int i = 0;
    for (const cell& c : cells) {
      d[i] = c.dbl;
      s[i] = c.txt;
      v.val[i] = c.typ == DT_TXT ? static_cast<const void*>(&s[i]) : &d[i];
      ++i;
    }
    v.cnt = static_cast<uint16_t>(i);
    markbktpos(app(), tbl_);
    ASSERT_EQ(addbktval(app(), tbl_, &v), 1);
  }

  // ---- report variables ----

  datobj* col(const char* nam, uint8_t typ, uint16_t colnum, const char* pic = nullptr) {
    docobj* o = credatobj(app(), nam, 0, pic, nullptr, DKF_COL, colnum, typ, nullptr);
    return datrec(o);
  }
  datobj* fml(const char* nam, const char* text, const char* pic = nullptr) {
    docobj* o = credatobj(app(), nam, 0, pic, text, 0, 0, DT_UNK, nullptr);
    return datrec(o);
  }
  datobj* prm(const char* nam, uint8_t typ, const char* value) {
    docobj* o = credatobj(app(), nam, 0, nullptr, value, 0, 0, typ, nullptr);
    datobj* d = datrec(o);
    d->stsflg |= DSF_PRM | DSF_SET;
    return d;
  }
  void crs(const char* colfld, uint16_t knd = 0, int32_t siz = 0) {
    if (!ses()->crs) ses()->crs = malobj<crsdef>(app());
    ses()->crs->colfld = dupstr(app(), colfld);
    ses()->crs->grpknd = knd;
    ses()->crs->grpsiz = siz;
  }

  // ---- queries ----

  // A query of the type appended to the session's query list.
  inp* qry(const char* nam, uint16_t dbstyp = DBS_BKT) {
    appctx* a = app();
    rptses* s = ses();
    auto* q = crestrtyp<inp>(a, STR_INP);
    q->nam = dupstr(a, nam);
    q->dbstyp = dbstyp;
    q->app = a;
    (s->qrytal ? s->qrytal->nxt : s->qryhed) = q;
    s->qrytal = q;
    return q;
  }

  // ---- sections: one paragraph of the fields named (flags applied to every field) ----

  docobj* sct(uint8_t knd, std::initializer_list<const char*> flds, uint16_t lvl = 1,
              std::initializer_list<const char*> brk = {}, uint16_t fldflg = 0) {
    for (const char* n : flds) EXPECT_NE(fnddatobj(app(), n), nullptr) << n;
    return addsct(app(), ses(), knd, lvl, flds, brk, fldflg);
  }

  // ---- the run ----

  // Parses every formula as the report-file reader does (their reference lists), then runs
  // the report over the rows. The engine's result.
  int run(uint16_t dbstyp = DBS_BKT) {
    appctx* a = app();
    rptses* s = ses();
    for (docobj* o = s->dathed; o; o = o->nxt) {
      datobj* d = datrec(o);
      if (d->fml && !(d->stsflg & DSF_PRM)) {
        int32_t off;
        int rc;
        prsxpr(a, d->fml, d, &off, &rc);
      }
    }
    if (!s->rptqry) s->rptqry = qry("Rows", dbstyp);
    inp* q = s->rptqry;
    q->bktid = tbl_;
    run_ = bckrun();
    run_.ops = &recops;
    rpt_ = bckrpt();
    rpt_.run = &run_;
    rpt_.ses = s;
    engctx* slot = nullptr;
    int r = engfilrun(&a->wnd, q, &filnam_, &rpt_, &slot);
    while (r && slot) {  // the composer stopped the engine: the driver resumes it
      ++resumes_;
      r = engfilrun(&a->wnd, q, &filnam_, &rpt_, &slot);
    }
    return r;
  }
  std::string out() const { return gbckrec().str(); }

  TestApp t;
  double tbl_ = 0;
  uint16_t ncol_ = 0;
  bckrun run_;
  bckrpt rpt_;
  char* filnam_ = nullptr;
  int resumes_ = 0;

 private:
  unsigned live0_ = 0;
};

}  // namespace kaldotest
