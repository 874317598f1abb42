// The report reader's control words of queries: a query's name, database type, SQL text and
// login texts, its tables with their indexes, columns, sort entries, links and conditions,
// the saved binding of report fields to result columns, and the field a bucket table is
// made from. The query words fill the newest query of the session (the head of its list).
#include "document/winopnkw.h"

#include <cstring>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "data/winsql.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/txtobj.h"
#include "engine/engutl.h"

namespace {

// A new query at the head of the session's query list; the first becomes the report query.
inp* creqryred(kwctx& k) {
  auto* q = crestrtyp<inp>(k.app, STR_INP);
  if (!q) return nullptr;
  q->flg = QRF_SHOW;
  q->app = k.app;
  q->nxt = k.ses->qryhed;
  k.ses->qryhed = q;
  if (!k.ses->qrytal) k.ses->qrytal = q;
  if (!k.ses->rptqry) k.ses->rptqry = q;
  k.red->dsctrg = &q->desc;
  return q;
}

// A table entry of the current query by number from 0, or null.
qrytbl* tblnum(inp* q, int32_t n) {
  if (n < 0) return nullptr;
  typrec* t = q->tbllst.hed;
  while (t && n-- > 0) t = t->nxt;
  return static_cast<qrytbl*>(t);
}

// The newest field map of the current query, or null.
fldmap* curmap(kwctx& k) {
  inp* q = curqry(k);
  return q ? static_cast<fldmap*>(q->fldmap.tal) : nullptr;
}

}  // namespace

// ---- the query ----

int qrynamword(kwctx& k, uint16_t) {
  inp* q = creqryred(k);
  if (!q) return 0;
  return lngto(k, &q->nam, 0);
}

int inptypword(kwctx& k, uint16_t) {
  inp* q = curqry(k);
  if (!q) {
    q = creqryred(k);
    if (!q) return 0;
    q->nam = makqrynam(k.app);
    if (!q->nam) return 0;
  }
  auto typ = static_cast<uint16_t>(k.prm);
  // Sample rows (1) have no row of the table, but the writer gives that type to a query
  // that had none: such a file must read back.
  if (k.prm < 0 || k.prm > 0xFFFF || (typ != DBS_SMP && fnddbsidx(k.app, typ) < 0)) {
    char* nam = getdbsnam(k.app, typ);
    dspmsg(k.app, MSG_STOP, nullptr, S_NOTSUP, nam ? nam : "");
    fresiz(k.app, nam);
    return 0;
  }
  q->dbstyp = typ;
  return 1;
}

int qryword(kwctx& k, uint16_t) {
  char* txt;
  if (!redsiz(k, "SQL length out of range", "SQL text longer than its length", &txt)) return 0;
  inp* q = curqry(k);
  if (!q) {
    fresiz(k.app, txt);
    return 1;
  }
  fresiz(k.app, q->sql);
  q->sql = txt;
  q->flg |= QRF_HAND;
  return chkqrylgn(q);
}

int hdrlinword(kwctx& k, uint16_t) {
  if (inp* q = curqry(k)) q->hdrlin = k.prm ? 1 : 0;
  return 1;
}

int delword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  if (inp* q = curqry(k)) q->dlm = cmpstr(txt, "TAB") == 0 ? '\t' : txt[0];
  return 1;
}

// One of the four login texts, by its number.
int netprmword(kwctx& k, uint16_t) {
  inp* q = curqry(k);
  bool slot = q && k.prm >= 1 && k.prm <= 4;
  return lngto(k, slot ? &q->lgn[k.prm - 1] : nullptr, 0);
}

int noshoresword(kwctx& k, uint16_t) {
  if (inp* q = curqry(k)) q->flg &= ~QRF_SHOW;
  return 1;
}

// ---- tables and their indexes ----

int qrytblword(kwctx& k, uint16_t) {
  char nam[258];
  if (!redgrp(k.app, k.fd, k.buf, nam, sizeof nam - 1)) return redbad(k.app, k.wrd, "table name too long", 256);
  inp* q = curqry(k);
  if (!q) return 1;
  auto* t = crestrsiz<qrytbl>(k.app, STR_QRYTBL);
  if (!t) return 0;
  t->nam = dupstr(k.app, nam);
  if (!t->nam) {
    frerec(k.app, t);
    return 0;
  }
  inslsttal(&q->tbllst, t);
  ++q->tblcnt;
  return 1;
}

int idxword(kwctx& k, uint16_t tmp) {
  char txt[258];
  if (!redgrp(k.app, k.fd, k.buf, txt, sizeof txt - 1)) return redbad(k.app, k.wrd, "index text too long", 256);
  inp* q = curqry(k);
  if (!q) return 1;
  qrytbl* t = tblnum(q, k.prm);
  if (!t) return redbad(k.app, k.wrd, "no such table", k.prm);
  int32_t num = 0;
  const char* rest;
  rednums(txt, &num, 1, &rest);
  if (*rest == ' ') ++rest;
  char* cpy = dupstr(k.app, rest);
  if (!cpy) return 0;
  t->idxknd = static_cast<uint16_t>(num);
  if (tmp) {
    fresiz(k.app, t->tmpidx);
    t->tmpidx = cpy;
    t->flg |= QTF_IDXCRE;
  } else {
    fresiz(k.app, t->idxspc);
    t->idxspc = cpy;
  }
  return 1;
}

// ---- columns, sort entries, links, conditions ----

// A column entry of the query: the name and the table entry.
int qrycolword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  // New layout: the name, a tab, the table number; older: the name, a space, the number.
  char* sep = k.red->subver >= 0 ? std::strrchr(txt, '\t') : std::strrchr(txt, ' ');
  if (!sep) return 1;
  *sep = 0;
  int32_t num = 0;
  rednums(sep + 1, &num, 1);
  qrytbl* t = tblnum(q, num);
  if (!t) return 1;  // an unknown table number drops the entry
  auto* c = crestrsiz<qrycol>(k.app, STR_QRYCOL);
  if (!c) return 0;
  c->nam = dupstr(k.app, txt);
  if (!c->nam) {
    frerec(k.app, c);
    return 0;
  }
  c->tbl = t;
  inslsttal(&q->collst, c);
  if (q != k.ses->rptqry) return 1;
  // The report query's columns also give the query-column table its first entries.
  uint16_t n = 0;
  for (typrec* e = q->collst.hed; e; e = e->nxt) ++n;
  docobj* v = fndvarcol(k.app, n);
  char* tbl = gettblnam(q, t->nam);
  int ok = addqrycolent(k.app, c->nam, v ? datrec(v)->typ : 0, v ? datrec(v)->len : 0, tbl);
  fresiz(k.app, tbl);
  return ok;
}

int qryordword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  int32_t num = 0, dsc = 0;
  if (k.red->subver >= 0) {
    char* tab = std::strrchr(txt, '\t');
    if (!tab) return 1;
    *tab = 0;
    int32_t v[2] = {0, 0};
    rednums(tab + 1, v, 2);
    num = v[0];
    dsc = v[1];
  } else {
    // The name, a space, a one-digit table number, a space and the descending flag.
    char* sp = std::strchr(txt, ' ');
    if (!sp) return 1;
    *sp = 0;
    num = sp[1] >= '0' && sp[1] <= '9' ? sp[1] - '0' : 0;
    if (sp[1] && sp[2] && sp[3]) dsc = sp[3] == '1';
  }
  qrytbl* t = tblnum(q, num);
  if (!t) return 1;
  qrycol* col = nullptr;
  for (typrec* e = t->collst.hed; e && !col; e = e->nxt)
    if (cmpstr(static_cast<qrycol*>(e)->nam, txt) == 0) col = static_cast<qrycol*>(e);
  if (!col) {
    col = crestrsiz<qrycol>(k.app, STR_QRYCOL);
    if (!col) return 0;
    col->nam = dupstr(k.app, txt);
    if (!col->nam) {
      frerec(k.app, col);
      return 0;
    }
    col->tbl = t;
    inslsttal(&t->collst, col);
  }
  auto* o = crestrsiz<qryord>(k.app, STR_QRYORD);
  if (!o) return 0;
  o->col = col;
  o->colnam = dupstr(k.app, txt);
  o->tblnam = dupstr(k.app, t->nam ? t->nam : "");
  o->flg = dsc ? 1 : 0;
  inslsttal(&q->srtlst, o);
  return o->colnam && o->tblnam;
}

int qrylnkword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  char* f[6] = {};
  int n;
  if (k.red->subver >= 0) {
    n = spltab(txt, f, 6);
  } else {
    n = 0;
    for (char* s = txt; n < 5 && s;) {
      f[n++] = s;
      s = std::strchr(s, ' ');
      if (s) *s++ = 0;
    }
  }
  auto* l = crestrsiz<qrylnk>(k.app, STR_QRYLNK);
  if (!l) return 0;
  inslsttal(&q->lnklst, l);
  char** dst[] = {&l->dsptxt, &l->tbl1, &l->col1, &l->tbl2, &l->col2};
  for (int i = 0; i < 5; ++i) {
    *dst[i] = dupstr(k.app, i < n ? f[i] : "");
    if (!*dst[i]) return 0;
  }
  if (n > 5) {
    int32_t fl = 0;
    rednums(f[5], &fl, 1);
    l->flg = fl & 1;
  }
  return 1;
}

int qrycndword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  char* f[16] = {};
  int n = spltab(txt, f, 16);
  if (n < 2) return 1;
  int32_t opr = S_OPREQ, knd = 0;
  int vi;  // the field of the value
  if (k.red->subver >= 0) {
    if (n > 2) rednums(f[2], &opr, 1);
    if (n > 3) rednums(f[3], &knd, 1);
    vi = 4;
  } else {
    // The operator as its text, in pieces up to the field that begins with a digit.
    char op[64] = "";
    int i = 2;
    for (; i < n && !(f[i][0] >= '0' && f[i][0] <= '9'); ++i) {
      if (op[0]) catstrz(op, " ", sizeof op);
      catstrz(op, f[i], sizeof op);
    }
    for (unsigned id = S_OPREQ; id <= S_OPNOTNUL; ++id)
      if (cmpstr(lodresstr(k.app, id), op) == 0) opr = static_cast<int32_t>(id);
    if (i < n) rednums(f[i], &knd, 1);
    vi = i + 1;
  }
  auto* c = crestrsiz<qrycnd>(k.app, STR_QRYCND);
  if (!c) return 0;
  inslsttal(&q->cndlst, c);
  c->opr = static_cast<uint16_t>(opr);
  c->flg = static_cast<uint16_t>(knd);
  c->dsptxt = dupstr(k.app, f[0]);
  c->coltxt = dupstr(k.app, f[1]);
  if (!c->dsptxt || !c->coltxt) return 0;
  if (!chknulopr(c->opr) && vi < n) {
    c->val = dupstr(k.app, f[vi]);
    if (!c->val) return 0;
  }
  return 1;
}

// ---- the field maps ----

// A new map of a report field, named by the word; the words that follow fill it.
int mapword(kwctx& k, uint16_t) {
  inp* q = curqry(k);
  char* nam = redlng(k.app, k.fd, k.buf, 0);
  if (!nam) return 0;
  if (!q) {
    fresiz(k.app, nam);
    return 1;
  }
  auto* m = crestrsiz<fldmap>(k.app, STR_FLDMAP);
  if (!m) {
    fresiz(k.app, nam);
    return 0;
  }
  m->varnam = nam;
  inslsttal(&q->fldmap, m);
  return 1;
}

int mapcolword(kwctx& k, uint16_t) {
  fldmap* m = curmap(k);
  return lngto(k, m ? &m->colnam : nullptr, 0);
}

int maptblword(kwctx& k, uint16_t) {
  fldmap* m = curmap(k);
  return lngto(k, m ? &m->tblnam : nullptr, 0);
}

int mapnumword(kwctx& k, uint16_t) {
  if (fldmap* m = curmap(k)) m->colnum = u16(k.prm);
  return 1;
}

// ---- the bucket-table source ----

int bktnamword(kwctx& k, uint16_t) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  inp* q = curqry(k);
  datobj* var = q ? fndvar(k, nam) : nullptr;
  if (!var) return 1;
  varblk* f = crefld(k, var);
  char* sql = dupstr(k.app, "SELECT");
  if (!f || !sql) {
    frerec(k.app, f);
    fresiz(k.app, sql);
    dspmsg(k.app, MSG_EXCL, nullptr, S_MEMFLD);
    return 1;
  }
  frerec(k.app, q->bktsrc);
  q->bktsrc = f;
  fresiz(k.app, q->sql);
  q->sql = sql;
  q->flg |= QRF_HAND;
  return 1;
}
