// The query-column table and the field binding (see windlgva.h).
#include "data/windlgva.h"

#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "base/windlg.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/winsql.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "engine/engutl.h"

namespace {

// Keeps the session's table of the report query's result columns and ties the report's database
// fields to its entries. qcqt reads the columns, names the unnamed ones and calls bndfld, which
// binds by the saved mapping, then by name, and then creates fields for columns whose name no
// variable has. A binding is a column number in the field: entry i has number i + 1, and 0 means
// unbound. When bindings changed, cnm writes them back to the query as the new saved mapping. The
// table must be filled before bndfld or cnm runs, since both index it by these numbers.
constexpr const char* kmod = "windlgva";

bool dbfld(const datobj* d) { return d && (d->kndflg & DKF_COL); }

// The database field bound to column number col, or null.
datobj* fldofcol(rptses* ses, uint16_t col) {
  for (docobj* o = ses->dathed; o; o = o->nxt)
    if (datobj* d = datrec(o); dbfld(d) && d->colnum == col) return d;
  return nullptr;
}

// A missing table name on either side counts as a match; only two known, different names keep a
// saved binding from being used.
bool sametbl(const char* a, const char* b) { return !a || !b || cmpstri(a, b) == 0; }

// Records the binding on both sides; the pointer in the entry later shows a field without table
// name that the column is taken. A null colnam leaves the field's column name as it is.
void take(appctx* app, qrycolent* e, uint16_t col, datobj* v, int cpy, const char* colnam) {
  v->colnum = col;
  e->bndfld = v;
  if (cpy) cpycolfld(app, e, v, colnam);
}

}  // namespace

void freqrycol(rptses* ses) {
  appctx* app = ses->app;
  for (uint16_t i = 0; i < ses->qrycolcnt; ++i) {
    fresiz(app, ses->qrycol[i].nam);
    fresiz(app, ses->qrycol[i].tblnam);
  }
  fresiz(app, ses->qrycol);
  // Pointer and count are reset together, because loops over the table rely on qrycolcnt alone.
  ses->qrycol = nullptr;
  ses->qrycolcnt = 0;
}

int addqrycolent(appctx* app, const char* nam, uint16_t dattyp, uint16_t len, const char* tblnam) {
  rptses* ses = app->wnd.actses;
  if (!ses) return 0;
  uint32_t cnt = ses->qrycolcnt + 1u;
  // malsiz is given a 16-bit size, so the product is tested before the cast; a larger one would
  // wrap to a block that is too small.
  if (cnt * sizeof(qrycolent) > 0xFFF0) {
    dspnomem(app);
    return 0;
  }
  auto* tbl = static_cast<qrycolent*>(malsiz(app, static_cast<uint16_t>(cnt * sizeof(qrycolent))));
  if (!tbl) return 0;
  qrycolent& e = tbl[cnt - 1];
  e.nam = dupstr(app, nam ? nam : "");
  e.tblnam = tblnam ? dupstr(app, tblnam) : nullptr;
  if (!e.nam || (tblnam && !e.tblnam)) {
    fresiz(app, e.nam);
    fresiz(app, e.tblnam);
    fresiz(app, tbl);
    return 0;
  }
  e.dattyp = dattyp;
  e.len = len;
  // The plain copy hands the old entries' text pointers to the new table, so only the old array is
  // freed, not its texts. Each failure above returns with the old table still in place.
  if (ses->qrycol) std::memcpy(static_cast<void*>(tbl), ses->qrycol, (cnt - 1) * sizeof(qrycolent));
  fresiz(app, ses->qrycol);
  ses->qrycol = tbl;
  ses->qrycolcnt = static_cast<uint16_t>(cnt);
  return 1;
}

int cpycolfld(appctx* app, const qrycolent* e, datobj* v, const char* colnam) {
  // A column of unknown type leaves the field's type, length and digits as they were.
  if (e->dattyp != DT_UNK) {
    v->typ = e->dattyp;
    v->len = e->len;
    v->dbstyp = e->dbstyp;
    v->dbsdig = e->dbsdig;
    v->dbsscl = e->dbsscl;
  }
  if (trcflg & TRC_E) wrtlogf(app, "cpy: nam=%s, len=%d/%d\n", v->nam, v->len, v->dbsdig);
  if (e->tblnam) {
    // The new text is made before the old one is freed, so the field keeps its name when memory
    // runs out.
    char* t = dupstr(app, e->tblnam);
    if (!t) return 0;
    fresiz(app, v->tblnam);
    v->tblnam = t;
  }
  if (colnam) {
    char* c = dupstr(app, colnam);
    if (!c) return 0;
    fresiz(app, v->colnam);
    v->colnam = c;
  }
  return 1;
}

// Tries numbered names until one is free among the columns and the variables; the caller owns the
// returned copy, which is null if it could not be made. *cnt is both start and result: given 1
// with number 1 taken, it returns the name with 2 and leaves 3, so a caller that keeps the counter
// goes on from there. An active session is required.
char* mkfldnam(appctx* app, uint16_t* cnt, const char* colnam, const char* tblnam) {
  rptses* ses = app->wnd.actses;
  char nam[40];
  for (;; ++*cnt) {
    win::wsprintf(nam, lodresstr(app, S_FLDNUM), *cnt);
    bool used = false;
    for (uint16_t i = 0; i < ses->qrycolcnt && !used; ++i)
      used = ses->qrycol[i].nam && cmpstri(ses->qrycol[i].nam, nam) == 0;
    if (used) continue;
    docobj* o = fnddatobj(app, nam);
    if (o) {
      // A field of that name may keep it only when it is the field of this very column.
      const datobj* d = datrec(o);
      const char* want = colnam ? colnam : nam;
      if (!dbfld(d) || !d->colnam || cmpstri(d->colnam, want) != 0 ||
          (colnam && tblnam && d->tblnam && cmpstri(d->tblnam, tblnam) != 0))
        continue;
    }
    ++*cnt;
    return dupstr(app, nam);
  }
}

void clrfldcol(appctx* app) {
  rptses* ses = app->wnd.actses;
  for (docobj* o = ses ? ses->dathed : nullptr; o; o = o->nxt)
    if (datobj* d = datrec(o); dbfld(d)) {
      // Only the number and the mark are dropped. The column and table names stay, because the
      // name pass of bndfld matches by them.
      d->colnum = 0;
      d->stsflg &= static_cast<uint16_t>(~DSF_NOMAP);
    }
}

int cnm(appctx* app) {
  rptses* ses = app->wnd.actses;
  inp* q = ses->rptqry;
  if (!q) return 0;
  frelst(app, &q->fldmap);
  for (docobj* o = ses->dathed; o; o = o->nxt) {
    datobj* d = datrec(o);
    if (!dbfld(d)) continue;
    if (d->colnum > ses->qrycolcnt) {
      dspasrt(app, "cnm", 0, kmod);
      return 0;
    }
    auto* m = crestrsiz<fldmap>(app, STR_FLDMAP);
    if (!m) return 0;
    // The entry joins the list before its texts are made, so a failed copy leaves nothing outside
    // the list.
    inslsttal(&q->fldmap, m);
    m->colnum = d->colnum;
    if (!(m->varnam = dupstr(app, d->nam))) return 0;
    // An unbound field is saved with number 0 and no column name, which bndfld reads back as
    // mapped to nothing.
    if (d->colnum) {
      const qrycolent& e = ses->qrycol[d->colnum - 1];
      if (e.tblnam && !(m->tblnam = dupstr(app, e.tblnam))) return 0;
      if (!(m->colnam = dupstr(app, e.nam ? e.nam : ""))) return 0;
    }
  }
  return 1;
}

int bndfld(appctx* app, int cpy) {
  rptses* ses = app->wnd.actses;
  inp* q = ses ? ses->rptqry : nullptr;
  if (!q) return 0;
  qrycolent* tbl = ses->qrycol;
  uint16_t cnt = ses->qrycolcnt;
  bool chg = false;
  clrfldcol(app);

  // The mapping saved with the report.
  for (auto* m = static_cast<fldmap*>(q->fldmap.hed); m; m = static_cast<fldmap*>(m->nxt)) {
    docobj* o = fnddatobj(app, m->varnam);
    datobj* v = o ? datrec(o) : nullptr;
    // An entry whose variable is gone, is no database field or points past the last column is not
    // used, and cnm leaves it out when it rewrites the mapping.
    if (!dbfld(v) || m->colnum > cnt) {
      chg = true;
      continue;
    }
    if (m->colnum == 0) {
      v->stsflg |= DSF_NOMAP;
      continue;
    }
    qrycolent& e = tbl[m->colnum - 1];
    // The number alone is not enough, since the query's columns may have changed. If name or table
    // disagrees, the field stays at 0 and goes to the name pass.
    if (e.nam && m->colnam && cmpstri(e.nam, m->colnam) == 0 && sametbl(e.tblnam, m->tblnam)) {
      v->colnum = m->colnum;
      if (cpy)
        cpycolfld(app, &e, v, e.nam);
      else
        chg = true;
    } else {
      chg = true;
    }
  }

  // By name: the column name, else the field's own name.
  for (docobj* o = ses->dathed; o; o = o->nxt) {
    datobj* v = datrec(o);
    if (!dbfld(v) || (v->stsflg & DSF_NOMAP) || v->colnum) continue;
    chg = true;
    // The fallback is a column of the right name from another table, or one named like the field
    // itself; the last one found wins. For a field Total with column AMT of table ORD, column 1
    // AMT of INV sets cand 0, then column 2 TOTAL sets cand 1, and the field gets number 2.
    int cand = -1;
    for (uint16_t i = 0; i < cnt; ++i) {
      qrycolent& e = tbl[i];
      if (!e.nam) continue;
      if (v->colnam && cmpstri(e.nam, v->colnam) == 0) {
        bool stop = false;
        if (!v->tblnam || !e.tblnam) {
          if (e.bndfld) continue;
          take(app, &e, static_cast<uint16_t>(i + 1), v, cpy, nullptr);
          // With cpy the first match ends the scan; without it the scan runs on and a later match
          // replaces this one.
          stop = cpy != 0;
        } else if (cmpstri(v->tblnam, e.tblnam) != 0) {
          cand = i;
        } else {
          take(app, &e, static_cast<uint16_t>(i + 1), v, cpy, nullptr);
          stop = cpy != 0;
        }
        if (stop) break;
      } else if (cmpstri(e.nam, v->nam) == 0) {
        cand = i;
      }
    }
    // The column's name is passed along because it may differ from the one the field holds; with
    // cpy the field takes it over.
    if (!v->colnum && cand >= 0) take(app, &tbl[cand], static_cast<uint16_t>(cand + 1), v, cpy, tbl[cand].nam);
  }

  // A new field for each column whose name no variable has.
  for (uint16_t i = 0; i < cnt; ++i) {
    qrycolent& e = tbl[i];
    char nam[40];
    cpystrz(nam, e.nam ? e.nam : "", 33);
    char* made = nullptr;
    if (!mkdatnam(app, nam)) {
      uint16_t c = 1;
      if (!(made = mkfldnam(app, &c, e.nam, e.tblnam))) return 0;
      cpystrz(nam, made, sizeof nam);
      fresiz(app, made);
    }
    int prv = -1;
    // The search runs backwards to the nearest column of the same name, so dupnum rises by one
    // from copy to copy.
    for (int j = i - 1; j >= 0 && prv < 0; --j)
      if (tbl[j].nam && e.nam && cmpstri(tbl[j].nam, e.nam) == 0) prv = j;
    if (prv >= 0) {
      e.dupnum = static_cast<uint16_t>(tbl[prv].dupnum + 1);
      size_t l = std::strlen(e.nam);
      // A variable name has room for 32 characters. A name of 29 fits up to dupnum 98, whose
      // suffix is _99; dupnum 99 would add _100 and make 33.
      if (l > 29 || (l > 28 && e.dupnum > 98)) {
        datobj* b = fldofcol(ses, static_cast<uint16_t>(prv + 1));
        // The first copy without room, dupnum 1 or 99, takes a numbered name; later ones extend
        // the name of the field bound to the column before.
        if (b && e.dupnum != 1 && e.dupnum != 99) {
          char t[48];
          fmtstr(t, sizeof t, "%s_%d", b->nam, e.dupnum);
          cpystrz(nam, t, 33);
        } else {
          uint16_t c = 1;
          if (!(made = mkfldnam(app, &c, e.nam, e.tblnam))) return 0;
          cpystrz(nam, made, sizeof nam);
          fresiz(app, made);
        }
      } else {
        char t[48];
        // With the first column ID at dupnum 0, the second becomes ID_2 and the third ID_3.
        fmtstr(t, sizeof t, "%s_%d", nam, e.dupnum + 1);
        cpystrz(nam, t, 33);
      }
    }
    // A variable that already has the name is left alone, so binding again does not create the
    // field twice.
    if (fnddatobj(app, nam)) continue;
    chg = true;
    // A column with no type of its own gives a Text field.
    uint16_t typ = e.dattyp == DT_UNK ? DT_TXT : e.dattyp;
    docobj* o = credatobj(app, nam, e.len, nullptr, nullptr, DKF_COL, static_cast<uint16_t>(i + 1), typ, e.nam);
    if (!o) return 0;
    if (cpy) cpycolfld(app, &e, datrec(o), nullptr);
  }
  // The saved mapping is rewritten only when it no longer matches the bindings or was applied
  // without copying.
  return chg ? cnm(app) : 1;
}

// Binds without copying column types into existing fields.
int bndfldcol(appctx* app) { return bndfld(app, 0); }

namespace {

// The table from the report query's result columns, each paired with the table of the
// query's column in its place.
int redqrycol(appctx* app, rptses* ses, inp* q) {
  freqrycol(ses);
  uint16_t n = 0;
  if (!frtnumcol(q, &n)) return 0;
  if (!n) return 1;
  if (n * sizeof(qrycolent) > 0xFFF0) {
    dspnomem(app);
    return 0;
  }
  if (!(ses->qrycol = static_cast<qrycolent*>(malsiz(app, static_cast<uint16_t>(n * sizeof(qrycolent)))))) return 0;
  ses->qrycolcnt = n;
  auto* qc = static_cast<qrycol*>(q->collst.hed);
  for (uint16_t i = 0; i < n; ++i) {
    qrycolent& e = ses->qrycol[i];
    const char* nam = nullptr;
    uint8_t typ = 0;
    uint16_t len = 0, dbdt = 0, dig = 0, scl = 0;
    // A column whose definition cannot be read (the message was shown) is named like an
    // unnamed one.
    if (!frtcoltyp2(q, static_cast<uint16_t>(i + 1), &nam, &typ, &len, &dbdt, &dig, &scl)) nam = "";
    e.dattyp = typ, e.len = len, e.dbstyp = dbdt, e.dbsdig = dig, e.dbsscl = scl;
    if (!(e.nam = dupstr(app, nam ? nam : ""))) return 0;
    // When the query lists fewer columns than the result has, the remaining entries get no table
    // name.
    if (!qc) continue;
    if (!qc->tbl) {
      dspasrt(app, "qcqt", 0, kmod);
      return 0;
    }
    if (!(e.tblnam = gettblnam(q, qc->tbl->nam))) return 0;
    qc = static_cast<qrycol*>(qc->nxt);
  }
  return 1;
}

}  // namespace

int qcqt(appctx* app) {
  rptses* ses = app->wnd.actses;
  inp* q = ses ? ses->rptqry : nullptr;
  if (!q) return 0;
  bool opened = q->cur == 0;  // the cursor this opens is closed again
  if (q->dbstyp != DBS_NONE && q->sql && *q->sql) {
    setststxt(app, lodresstr(app, S_QRYFLD), 1);
    int ok = redqrycol(app, ses, q);
    // The status text is cleared before the result is tested, so a failure does not leave it
    // standing.
    setststxt(app, nullptr, 1);
    if (!ok) {
      if (opened) frtcls(q);
      return 0;
    }
  }
  if (q->dbstyp == DBS_NONE) return 1;
  if (opened) frtcls(q);
  // One counter serves all unnamed columns, and each name is stored before the next is made, so
  // mkfldnam sees it as used. This has to happen before bndfld, which matches by name.
  uint16_t c = 1;
  for (uint16_t i = 0; i < ses->qrycolcnt; ++i) {
    qrycolent& e = ses->qrycol[i];
    if (e.nam && *e.nam) continue;
    char* n = mkfldnam(app, &c, nullptr, nullptr);
    if (!n) return 0;
    fresiz(app, e.nam);
    e.nam = n;
  }
  return bndfld(app, 1);
}
