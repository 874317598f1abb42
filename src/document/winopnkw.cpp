// The report-file reader's control-word actions: prcrtfkwd and one action per word of the
// control-word table. Each action stores what its word carries (the format and the fields
// are given with the words in the file format), creating records, typing text and
// inserting fields and subreports through the document's editing operations.
//
// A word that needs a current record (section, variable, paragraph, query, macro, field
// block, subreport block, date stamp, description target) does nothing when there is
// none, but still consumes its text. An action returns 0 to stop the reading, having said
// why; the reader then reports the failed read.
#include <cstring>

#include "base/winfnt.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsr.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "data/winsql.h"
#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwgen.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "document/txtobj.h"
#include "document/winopn.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "output/txtedt.h"
#include "shell/mcrdef.h"
#include "win16/dc.h"
#include "win16/msgbox.h"

namespace {

// The codes of the words, the indexes of the control-word table.
enum : int {
  K_F, K_MARGL, K_MARGR, K_MARGT, K_MARGB, K_FNIL, K_V, K_COLNUM, K_COLNAM, K_LEN, K_TXT,
  K_FLT, K_INT, K_DAT, K_FS, K_I, K_B, K_UL, K_PLAIN, K_INFO, K_PAR, K_QL, K_QR, K_QC, K_QJ,
  K_CELL, K_PHD, K_RHD, K_GHD, K_BDY, K_GFT, K_RFT, K_PFT, K_VARREF, K_PIC, K_TRMBLK,
  K_ONCPERGRP, K_COL, K_EXP, K_INPTYP, K_QRY, K_HDRLIN, K_DEL, K_PARD, K_GRPVBLLST,
  K_UNLLST, K_QLWLIN, K_QLWRCT, K_QLWBMP, K_PAGBRK, K_NSTLEV, K_INTBL, K_ROW, K_FSWISS,
  K_FMODERN, K_FSCRIPT, K_FDECOR, K_FROMAN, K_BCK, K_TXTTRN, K_TXTRUN, K_TXTHGT, K_QLWVERN,
  K_LBL, K_NO_BLK, K_BRDRL, K_BRDRT, K_BRDRR, K_BRDRB, K_BRDWID, K_CTRCOL, K_QLWCOL,
  K_QLWCOLDEF, K_QRYNAM, K_NETPRM, K_NETPRM2, K_NETPRM3, K_DEMO, K_CF, K_LANDSCAPE,
  K_PAPERW, K_PAPERH, K_NETPRM4, K_RPTBRK, K_RPLPAGFTR, K_KEPNXT, K_KEPTGR, K_BLKCNT, K_MAP,
  K_MAPCOL, K_MAPTBL, K_MAPNUM, K_QRYTBL, K_QRYCOL, K_QRYORD, K_QRYLNK, K_RSTPAGNO,
  K_NO_SHORES, K_QRYCND, K_PRM, K_SL, K_BRDCEL, K_QLWSUBN, K_STYLESHEET, K_EXPCR, K_SCTRCT,
  K_TBLIDX, K_TMPIDX, K_SCTOFF, K_PRTMSG, K_BFRFSTPHD, K_RPLFSTPHD, K_SUBRPT, K_SUBPRM,
  K_BLKZER, K_BKT, K_BKTNAM, K_ELMPGH, K_BOX, K_BOXRND, K_PAGBRKFST, K_SUBRSTPAGNO,
  K_SUBMRG, K_DFTPRM, K_COLS, K_COLSX, K_HRZPAGBRK, K_CTROW, K_CTCOL, K_GRPBY, K_NO_RFRIDX,
  K_IDXALWCRE, K_AUTHOR, K_TITLE, K_DOCCOM, K_CREATIM, K_YR, K_MO, K_DY, K_HR, K_MIN,
  K_REVTIM, K_DESC, K_PAGE, K_QLWMCR, K_MCRTXT, K_MCRPRM, K_QLWPRMNAM,
};

// Subreport parameters are numbered from 1; a number above this is not a parameter a
// report can pass.
constexpr int32_t SUBPRMMAX = 255;

// The reading context of one word.
struct kwctx {
  appctx* app;
  int fd;
  redbuf* buf;
  rptses* ses;
  const char* wrd;
  int32_t prm;
  bool paste;
};

// ---- texts ----

// A plain text of at most 255 characters (line ends dropped).
void pln(kwctx& k, char* out) {
  int more;
  redpln(k.app, k.fd, k.buf, out, REDTXTMAX, 0, &more);
}

// A plain text with its trailing blanks cut (names).
void plnnam(kwctx& k, char* out) {
  pln(k, out);
  trmspc(out);
}

// Numbers of a text, read with atol rules, separated by blanks or by tabs: up to max of
// them into v; the count read. *rest points after the last one read.
int rednums(const char* s, int32_t* v, int max, const char** rest = nullptr) {
  int n = 0;
  while (n < max) {
    while (*s == ' ' || *s == '\t') ++s;
    if (!((*s >= '0' && *s <= '9') || *s == '-' || *s == '+')) break;
    bool neg = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    int64_t x = 0;
    while (*s >= '0' && *s <= '9') {
      if (x < INT32_MAX) x = x * 10 + (*s - '0');
      ++s;
    }
    if (x > INT32_MAX) x = INT32_MAX;
    v[n++] = static_cast<int32_t>(neg ? -x : x);
  }
  if (rest) *rest = s;
  return n;
}

// The tab-separated fields of a text, in place: up to max of them.
int spltab(char* s, char** fld, int max) {
  int n = 0;
  while (n < max) {
    fld[n++] = s;
    char* t = std::strchr(s, '\t');
    if (!t) break;
    *t = 0;
    s = t + 1;
  }
  return n;
}

// Lengths a report holds: 0 to the largest page length; coordinates of its graphics and
// sections stay within a range where sums of them cannot overflow.
constexpr int32_t LENMAX = 0xFFFF, CRDMAX = 0x7FFFFF;
bool inlen(int32_t v) { return v >= 0 && v <= LENMAX; }
bool incrd(const int32_t* v, int n) {
  for (int i = 0; i < n; ++i)
    if (v[i] < -CRDMAX || v[i] > CRDMAX) return false;
  return true;
}

// ---- records of the session ----

inp* curqry(kwctx& k) { return k.ses->qryhed; }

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
  gredsta.dsctrg = &q->desc;
  return q;
}

// A field block that refers to a variable, with a copy of its picture; the variable counts
// one more use. Null when memory runs out (no message).
varblk* crefld(kwctx& k, datobj* var) {
  auto* f = crestrsiz<varblk>(k.app, STR_VARBLK);
  if (!f) return nullptr;
  f->var = var;
  f->lin = -1;
  cpystrz(f->pic, var->pic, sizeof f->pic);
  f->fmtnum = var->fmtnum;
  ++var->usecnt;
  return f;
}

datobj* fndvar(kwctx& k, const char* nam) {
  docobj* o = fnddatobj(k.app, nam);
  return o ? datrec(o) : nullptr;
}

pgh* curpgh(kwctx& k) { return gredsta.cursct ? k.ses->curpgh : nullptr; }
sctatr* cursctrec(kwctx&) { return gredsta.cursct ? sctrec(gredsta.cursct) : nullptr; }

coldef* getsty(kwctx& k, uint16_t sty) { return sty < COLDEFSLOTS ? k.ses->coldefs[sty] : nullptr; }

// The paragraph settings a new paragraph of the reader starts with.
void rstpgh(kwctx& k, pgh* p) {
  p->brdflg &= ~(BRD_BOX | BRD_TOP | BRD_BTM | BRD_LFT | BRD_RGT | BRD_CEL | BRD_RND);
  p->flg &= ~PGF_NOBLK;
  setelmpgh(k.app, p, nullptr);
  p->linspc = 0;
}

// Makes the reader's character format the current font; an empty current paragraph's
// first block takes it, and so does the empty text block a field or subreport leaves
// behind it at the end of the paragraph (an empty run after one carries that block's font).
void mkcurfmt(kwctx& k) {
  redsta& r = gredsta;
  setcurfntr(k.app, r.facs[r.fac].nam, r.siz, r.sty, r.wgt, k.app->curclr, r.facs[r.fac].pitfam);
  pgh* p = curpgh(k);
  if (!p || !p->fstblk) return;
  if (chkpghemp(p)) {
    p->fstblk->fntidx = k.app->curfnt;
    return;
  }
  blk* prv = nullptr;
  blk* lst = p->fstblk;
  for (blk* b = nxtblk(lst); b; b = nxtblk(b)) prv = lst, lst = b;
  if (prv && (issubblk(prv) || isvarblk(prv)) && istxtblk(lst) && astxt(lst)->len == 0)
    lst->fntidx = k.app->curfnt;
}

// A version-0 field picture: every 9 before the first point becomes #, every 9 after it 0.
void cvtoldpic(char* pic) {
  bool aft = false;
  for (char* c = pic; *c; ++c) {
    if (*c == '.') aft = true;
    if (*c == '9') *c = aft ? '0' : '#';
  }
}

// ---- the words ----

// 1 when the printer lists the face.
bool hasprtfnt(appctx* app, const char* face) {
  for (uint16_t i = 0; i < app->prtfnt.cnt && i < FNTMAX; ++i)
    if (cmpstr(app->prtfnt.ent[i].fac, face) == 0) return true;
  return false;
}

int faceword(kwctx& k, uint8_t fam) {
  char nam[REDTXTMAX + 2];
  pln(k, nam);
  size_t n = std::strlen(nam);
  if (n) nam[n - 1] = 0;  // the ";" that ends the entry
  redsta& r = gredsta;
  if (r.demo && !(k.app->wnd.appflg & APF_WIN310)) {
    if (cmpstr(nam, "Arial") == 0)
      cpystrz(nam, hasprtfnt(k.app, "Helvetica") ? "Helvetica" : "Modern", sizeof nam);
    else if (cmpstr(nam, "Times New Roman") == 0)
      cpystrz(nam, hasprtfnt(k.app, "Times") ? "Times" : "Roman", sizeof nam);
  }
  char* cpy = dupstr(k.app, nam);
  if (!cpy) return 0;
  fresiz(k.app, r.facs[r.fac].nam);
  r.facs[r.fac].nam = cpy;
  r.facs[r.fac].pitfam = static_cast<uint8_t>(fam | 2);
  return 1;
}

int sectionword(kwctx& k, uint8_t knd) {
  appctx* app = k.app;
  redsta& r = gredsta;
  if (!r.fstsct) pxe(app);  // every variable has been read by now
  if (knd == SCT_BCK) {
    if (docobj* s = fndsct(app, SCT_BCK, 1)) {
      r.cursct = s;
      settxtobjact(app, s);
      r.rowend = 0;
      return 1;
    }
  }
  if (!inlen(k.prm)) return redbad(app, k.wrd, "section height out of range", k.prm);
  docobj* s = cresctcmd(app, static_cast<uint16_t>(500 + knd), 0);
  if (!s) return 0;
  r.cursct = s;
  sctatr* sa = sctrec(s);
  sa->flg &= ~(SCF_TXTHGT | SCF_RPTBRK);
  setscthgt(app, s, k.prm);
  if (knd != SCT_BCK && !r.fstsct) r.fstsct = s;
  r.rowend = 0;
  r.celcnt = 0;
  setcurpgh(app, 0);
  return 1;
}

int varrefword(kwctx& k) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  redsta& r = gredsta;
  if (!r.cursct) return 1;
  docobj* obj = fnddatobj(k.app, nam);
  if (!obj) {
    r.curfld = nullptr;
    return nam[0] ? typtxt(k.app, nam, k.app->curfnt) : 1;
  }
  r.fndobj = obj;
  r.curfld = insrefblk(k.app, datrec(obj), 0, nullptr, 0, 0);
  return 1;
}

int picword(kwctx& k) {
  char pic[REDTXTMAX + 2];
  plnnam(k, pic);
  varblk* f = gredsta.curfld;
  if (!pic[0] || !f) return 1;
  if (gredsta.ver == 0) cvtoldpic(pic);
  cpystrz(f->pic, pic, sizeof f->pic);
  if (f->var) cpystrz(f->var->pic, pic, sizeof f->var->pic);
  addfmtpic(k.app, pic);
  return 1;
}

int colword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  redsta& r = gredsta;
  coldef* cd = r.cursty ? getsty(k, r.cursty) : nullptr;
  if (!cd) return 1;
  int32_t v[5] = {0, 0, COLGTR, 0, 0};
  int n = rednums(txt, v, 5);
  if (n == 3) v[3] = v[4] = 0;
  if (k.prm < 0) return redbad(k.app, k.wrd, "column index out of range", k.prm);
  for (int i = 0; i < 3; ++i)
    if (!inlen(v[i])) return redbad(k.app, k.wrd, "column length out of range", v[i]);
  auto idx = static_cast<uint32_t>(k.prm);
  uint16_t gtr = static_cast<uint16_t>(v[2]);
  if (idx <= 1) {
    if (idx < cd->colcnt) {
      cd->col[idx].x = v[0];
      cd->col[idx].wid = v[1];
      cd->col[idx].gtr = gtr;
    }
  } else {
    if (idx >= 0xFFFF) return redbad(k.app, k.wrd, "column index out of range", k.prm);
    if (!inscol(k.app, r.cursty, static_cast<uint16_t>(idx + 1), v[1], gtr)) return 0;
    cd = getsty(k, r.cursty);
  }
  if (cd && idx < cd->colcnt) {
    coldefcol& c = cd->col[idx];
    c.flg = static_cast<uint16_t>((c.flg & ~(CDF_CRSREP | CDF_CRSGRP)) | (v[3] ? CDF_CRSREP : 0) |
                                  (v[4] ? CDF_CRSGRP : 0));
  }
  ++r.coldef;
  return 1;
}

// Parses the current variable's formula; a formula that does not parse loses its
// dependencies and is reported, and the reading goes on.
void prsfml(kwctx& k, datobj* var) {
  int32_t off;
  int cod;
  if (!prsxpr(k.app, var->fml, var, &off, &cod)) {
    frevbldep(var);
    dspmsg(k.app, MSG_EXCL, nullptr, 1233, var->nam);
  }
}

int expcrword(kwctx& k) {
  // The length is that of the text after its escapes; its buffer holds one more.
  if (k.prm < 0 || k.prm > 0xFFF0) return redbad(k.app, k.wrd, "formula length out of range", k.prm);
  auto lim = static_cast<uint16_t>(k.prm + 1);
  auto* txt = static_cast<char*>(malsiz(k.app, lim));
  if (!txt) return 0;
  if (!redgrp(k.app, k.fd, k.buf, txt, lim)) {
    fresiz(k.app, txt);
    return redbad(k.app, k.wrd, "formula longer than its length", k.prm);
  }
  datobj* var = gredsta.curvar;
  if (!var) {
    fresiz(k.app, txt);
    return 1;
  }
  fresiz(k.app, var->fml);
  var->fml = txt;
  prsfml(k, var);
  return 1;
}

int qryword(kwctx& k) {
  if (k.prm < 0 || k.prm > 0xFFF0) return redbad(k.app, k.wrd, "SQL length out of range", k.prm);
  auto lim = static_cast<uint16_t>(k.prm + 1);
  auto* txt = static_cast<char*>(malsiz(k.app, lim));
  if (!txt) return 0;
  if (!redgrp(k.app, k.fd, k.buf, txt, lim)) {
    fresiz(k.app, txt);
    return redbad(k.app, k.wrd, "SQL text longer than its length", k.prm);
  }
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

int inptypword(kwctx& k) {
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
    dspmsg(k.app, MSG_STOP, nullptr, 1623, nam ? nam : "");
    fresiz(k.app, nam);
    return 0;
  }
  q->dbstyp = typ;
  return 1;
}

// A table entry of the current query by number from 0, or null.
qrytbl* tblnum(inp* q, int32_t n) {
  if (n < 0) return nullptr;
  typrec* t = q->tbllst.hed;
  while (t && n-- > 0) t = t->nxt;
  return static_cast<qrytbl*>(t);
}

// A column entry of the query: the name and the table entry.
int qrycolword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  // New layout: the name, a tab, the table number; older: the name, a space, the number.
  char* sep = gredsta.subver >= 0 ? std::strrchr(txt, '\t') : std::strrchr(txt, ' ');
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

int qryordword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  int32_t num = 0, dsc = 0;
  if (gredsta.subver >= 0) {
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

int qrylnkword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  char* f[6] = {};
  int n;
  if (gredsta.subver >= 0) {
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

int qrycndword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  inp* q = curqry(k);
  if (!q) return 1;
  char* f[16] = {};
  int n = spltab(txt, f, 16);
  if (n < 2) return 1;
  int32_t opr = 800, knd = 0;
  int vi;  // the field of the value
  if (gredsta.subver >= 0) {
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
    for (unsigned id = 800; id <= 809; ++id)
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

int idxword(kwctx& k, bool tmp) {
  char txt[258];
  if (!redgrp(k.app, k.fd, k.buf, txt, sizeof txt - 1))
    return redbad(k.app, k.wrd, "index text too long", 256);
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

int prtmsgword(kwctx& k) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  sctatr* sa = cursctrec(k);
  datobj* var = sa ? fndvar(k, nam) : nullptr;
  if (!var) return 1;
  varblk* f = crefld(k, var);
  if (!f) {
    dspmsg(k.app, MSG_EXCL, nullptr, 1276);
    return 1;
  }
  frerec(k.app, sa->prtmsg);
  sa->prtmsg = f;
  ++k.ses->prtmsgcnt;
  return 1;
}

int bktnamword(kwctx& k) {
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
    dspmsg(k.app, MSG_EXCL, nullptr, 1276);
    return 1;
  }
  frerec(k.app, q->bktsrc);
  q->bktsrc = f;
  fresiz(k.app, q->sql);
  q->sql = sql;
  q->flg |= QRF_HAND;
  return 1;
}

int subprmword(kwctx& k) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  subblk* sub = gredsta.cursub;
  if (!sub) return 1;
  if (k.prm < 1 || k.prm > SUBPRMMAX)
    return redbad(k.app, k.wrd, "subreport parameter number out of range", k.prm);
  datobj* var = fndvar(k, nam);
  if (!var) return 1;
  // The list grows with empty entries up to the parameter's number.
  int32_t n = 0;
  sublnk* e = nullptr;
  for (typrec* t = sub->prmlst.hed; t; t = t->nxt)
    if (++n == k.prm) e = static_cast<sublnk*>(t);
  while (n < k.prm) {
    auto* l = crestrsiz<sublnk>(k.app, STR_SUBLNK);
    if (!l) return 1;  // the parameter is left out
    inslsttal(&sub->prmlst, l);
    if (++n == k.prm) e = l;
  }
  varblk* f = crefld(k, var);
  if (!f) return 1;
  frerec(k.app, e->fld);
  e->fld = f;
  return 1;
}

int ctcolword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  crsdef* cd = k.ses->crs;
  if (!cd) return redbad(k.app, k.wrd, "crosstab column before any crosstab row", 0);
  char* sp = std::strchr(txt, ' ');
  int32_t v[2] = {0, 0};
  if (sp) {
    *sp = 0;
    rednums(sp + 1, v, 2);
  }
  char* nam = dupstr(k.app, txt);
  if (!nam) return 0;
  fresiz(k.app, cd->colfld);
  cd->colfld = nam;
  cd->grpknd = static_cast<uint16_t>(v[0]);
  cd->grpsiz = v[1];
  return 1;
}

int ctrowword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  plnnam(k, txt);
  crsdef*& cd = k.ses->crs;
  if (!cd) {
    cd = malobj<crsdef>(k.app);
    if (!cd) return 0;
  }
  auto* f = crestrsiz<crsfld>(k.app, STR_NAMNOD);
  if (!f) return 0;
  f->nam = dupstr(k.app, txt);
  if (!f->nam) {
    frerec(k.app, f);
    return 0;
  }
  inslsttal(&cd->rowlst, f);
  return 1;
}

// Lines, rectangles and pictures: the graphics of the current section.
int linword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  docobj* sct = gredsta.cursct;
  if (!sct) return 1;
  int32_t v[6] = {0, 0, 0, 0, 22, 0};
  rednums(txt, v, 6);
  if (!incrd(v, 4)) return redbad(k.app, k.wrd, "line out of range", v[0]);
  auto* ld = static_cast<lindat*>(alcobjdat(k.app, OBJ_LIN, sizeof(lindat)));
  if (!ld) return 1;  // the line is left out
  ld->bgn = {v[0], v[1]};
  ld->end = {v[2], v[3]};
  ld->wid = static_cast<int16_t>(v[4]);
  // A colour is an index of the 16-colour palette.
  ld->clr = v[5] >= 0 && v[5] <= 15 ? static_cast<uint16_t>(v[5]) : 0;
  nrmlin(ld);
  lngrct rct{ld->bgn.x, ld->bgn.y, ld->end.x, ld->end.y};
  nrmrct(&rct);
  if (!creobjchd(k.app, OBJ_LIN, 0, rct, ld, sct)) fresiz(k.app, ld);
  return 1;
}

int rctword(kwctx& k) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  docobj* sct = gredsta.cursct;
  if (!sct) return 1;
  int32_t v[11] = {};
  rednums(txt, v, 11);
  if (!incrd(v, 4)) return redbad(k.app, k.wrd, "rectangle out of range", v[0]);
  rctdat* rd = crerctdat(k.app);
  if (!rd) return 0;
  rd->brdwid = static_cast<uint16_t>(v[4]);
  rd->clr[0] = v[5] >= 0 && v[5] <= 15 ? static_cast<uint16_t>(v[5]) : 0;
  rd->clr[1] = v[6] >= 0 && v[6] <= 15 ? static_cast<uint16_t>(v[6]) : 0;
  rd->clr[2] = v[7] >= 0 && v[7] <= 15 ? static_cast<uint16_t>(v[7]) : 15;
  rd->sty = v[8] >= 0 && v[8] <= 6 ? static_cast<uint16_t>(v[8]) : 0;
  rd->flg = static_cast<uint16_t>((v[9] ? 4 : 0) | (v[10] ? 8 : 0));
  if (!creobjchd(k.app, OBJ_RCT, 0, {v[0], v[1], v[2], v[3]}, rd, sct)) {
    fresiz(k.app, rd);
    return 0;
  }
  return 1;
}

// Pictures: the rectangle, then (from version 3 on) the loader's values, the word after
// them, the variable flag and the flags 2, 4 and 8; then the file name, or the name of the
// variable whose picture is shown.
int bmpword(kwctx& k) {
  char txt[258];
  if (!redgrp(k.app, k.fd, k.buf, txt, sizeof txt - 1))
    return redbad(k.app, k.wrd, "picture text too long", 256);
  docobj* sct = gredsta.cursct;
  if (!sct) return 1;
  int32_t v[11] = {};
  const char* rest = txt;
  rednums(txt, v, 4, &rest);
  if (!incrd(v, 4)) return redbad(k.app, k.wrd, "picture out of range", v[0]);
  bool old = gredsta.ver < 3;
  if (!old) rednums(rest, v + 4, 7, &rest);
  while (*rest == ' ' || *rest == '\t') ++rest;
  char nam[258];
  cpystrz(nam, rest, sizeof nam);
  trmspc(nam);
  bool shwvar = !old && v[7] != 0;
  lngrct rct{v[0], v[1], v[2], v[3]};
  docobj* obj = lodpicobj(k.app, sct, rct, shwvar || !*nam ? nullptr : nam);
  if (!obj) return 0;
  auto* bd = static_cast<bmpdat*>(obj->dat);
  if (old) return 1;
  bd->ldr1 = static_cast<uint16_t>(v[4]);
  bd->ldr2 = static_cast<uint16_t>(v[5]);
  bd->val3 = static_cast<uint16_t>(v[6]);
  bd->flg = static_cast<uint16_t>((bd->flg & BMF_SHARED) | (v[8] ? BMF_NATURAL : 0) | (v[9] ? BMF_4 : 0) |
                                  (v[10] ? BMF_8 : 0));
  if (shwvar) {
    if (datobj* var = fndvar(k, nam)) bd->fld = crefld(k, var);
    return 1;
  }
  if ((bd->flg & BMF_NATURAL) && bd->pixwid && bd->pixhgt) {
    // The size the picture has on the screen, in twips of the zoomed view.
    win::HWND wnd = k.ses->vwwnd;
    if (win::HDC dc = getdczom(k.app, wnd)) {
      win::POINT pt[2] = {{0, 0}, {bd->pixwid, bd->pixhgt}};
      cvtdevlog(dc, pt, 2);
      win::ReleaseDC(wnd, dc);
      obj->rct.rgt = obj->rct.lft + (pt[1].x - pt[0].x);
      obj->rct.btm = obj->rct.top + (pt[1].y - pt[0].y);
    }
  }
  return 1;
}

// ---- tables ----

int intblword(kwctx& k) {
  redsta& r = gredsta;
  pgh* p = curpgh(k);
  coldef* cd = getsty(k, r.cursty);
  if (!p || !r.coldef || !cd || r.cursty == 0) return 1;
  // A new row: the paragraph stands in no row of the current style yet, or the previous
  // row is complete, or the paragraph stands in no table.
  bool norow = p->colidx == 0 && p->coldefidx != r.cursty && !r.fstrow;
  if (norow || r.celcnt == cd->colcnt || p->coldefidx == 0) {
    if (!instblrow(k.app, r.cursty)) return 0;
    // The new row's cells carry no element variables.
    pgh* fst = getrowfst(k.ses->curpgh);
    pgh* lst = getrowlst(k.ses, fst);
    for (pgh* q = fst; q; q = nxtpgh(q)) {
      setelmpgh(k.app, q, nullptr);
      if (q == lst) break;
    }
    r.celcnt = 0;
    r.fstrow = 0;
  }
  if (pgh* q = k.ses->curpgh) q->coldefidx = r.cursty;
  return 1;
}

int cellword(kwctx& k) {
  redsta& r = gredsta;
  pgh* p = curpgh(k);
  coldef* cd = getsty(k, r.cursty);
  if (!p || !cd || cd->colcnt == 0) return 1;
  if (p->colidx < cd->colcnt - 1) {
    // Each tab moves on one cell; the row has colcnt of them at most.
    for (int i = 0; i < cd->colcnt && p && p->colidx == r.celcnt; ++i) {
      if (!typtxt(k.app, "\t", k.app->curfnt)) return 0;
      p = k.ses->curpgh;
    }
    ++r.celcnt;
  } else if (k.paste) {
    ++r.celcnt;
  }
  return 1;
}

int rowword(kwctx& k) {
  redsta& r = gredsta;
  pgh* p = curpgh(k);
  coldef* cd = getsty(k, r.cursty);
  if (!p || !cd) return 1;
  if (p->colidx + 1 < cd->colcnt) {
    dspmsg(k.app, MSG_STOP, nullptr, 1284);
    return 0;
  }
  r.celcnt = 0;
  r.rowend = 1;
  return 1;
}

int qlwcolword(kwctx& k) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  rptses* ses = k.ses;
  uint16_t idx = ses->coldefcnt;
  if (!splcol(k.app, idx, ses->lftmrg + 720, 0)) return 0;
  coldef* cd = getsty(k, idx);
  if (!cd) return 0;
  ses->coldefcnt = static_cast<uint16_t>(idx + 1);
  cpystrz(cd->nam, nam[0] ? nam : "table1", sizeof cd->nam);
  redsta& r = gredsta;
  r.cursty = idx;
  if (k.paste) {
    // A clipboard text names each style group by the style's index in the copied report,
    // the index its paragraphs carry; a group without one counts on from the last.
    r.stydep = r.dep - 1;
    bool idx = k.prm > 0 && k.prm < COLDEFSLOTS;
    r.pstord = idx ? static_cast<uint16_t>(k.prm) : static_cast<uint16_t>(r.pstord + 1);
    r.instygrp = 1;
  }
  return 1;
}

int qlwcoldefword(kwctx& k) {
  redsta& r = gredsta;
  if (k.prm < 0 || k.prm >= COLDEFSLOTS)
    return redbad(k.app, k.wrd, "table style number out of range", k.prm);
  auto sty = static_cast<uint16_t>(k.prm);
  pgh* p = k.ses->curpgh;
  if (k.paste) {
    if (p && p->coldefidx && r.fstrow) {
      sty = p->coldefidx;
    } else {
      for (uint16_t i = 0; i < r.pspcnt; ++i)
        if (r.psp[i].ord == sty) {
          sty = r.psp[i].idx;
          break;
        }
    }
    r.celcnt = p && p->coldefidx == sty ? p->colidx : 0;
  } else {
    r.celcnt = 0;
  }
  r.cursty = sty;
  return 1;
}

}  // namespace

int prcrtfkwd(appctx* app, int fd, const char* word, redbuf* buf, int32_t prm, int* known) {
  int cod = fndkwd(word);
  if (cod < 0) {
    *known = 0;
    return 1;
  }
  *known = 1;
  rptses* ses = app->wnd.actses;
  if (!ses) return 0;
  kwctx k{app, fd, buf, ses, word, prm, (app->wnd.appflg & APF_PASTE) != 0};
  redsta& r = gredsta;
  char txt[REDTXTMAX + 2];
  auto u16 = [](int32_t v) { return static_cast<uint16_t>(v); };
  auto setsct = [&](uint16_t bits) {
    if (sctatr* sa = cursctrec(k)) sa->flg |= bits;
    return 1;
  };
  auto setbrd = [&](uint16_t bits) {
    if (pgh* p = curpgh(k)) p->brdflg |= bits;
    return 1;
  };
  auto setfld = [&](uint16_t bits) {
    if (r.curfld) r.curfld->fldflg |= bits;
    return 1;
  };
  auto setsub = [&](uint16_t bits) {
    if (r.cursub) r.cursub->subflg |= bits;
    return 1;
  };
  auto settyp = [&](uint16_t typ) {
    if (r.curvar) r.curvar->typ = typ;
    return 1;
  };
  auto setaln = [&](uint16_t aln) {
    if (curpgh(k)) setpghaln(app, aln, 0);
    return 1;
  };
  // A long text into a heap field of the current record; out of memory stops the reading.
  auto lngto = [&](char** dst, int nl) {
    char* t = redlng(app, fd, buf, nl);
    if (!t) return 0;
    if (!dst) {
      fresiz(app, t);
      return 1;
    }
    fresiz(app, *dst);
    *dst = t;
    return 1;
  };
  // A plain text copied into a heap field; out of memory leaves it out.
  auto plnto = [&](char** dst) {
    pln(k, txt);
    char* t = dupstr(app, txt);
    if (t) {
      fresiz(app, *dst);
      *dst = t;
    }
    return 1;
  };
  fldmap* map = nullptr;
  if (inp* q = curqry(k)) map = static_cast<fldmap*>(q->fldmap.tal);

  switch (cod) {
    case K_F:
      if (prm < 0 || prm >= REDFACMAX) return redbad(app, word, "face number outside the font table", prm);
      r.fac = u16(prm);
      return 1;
    case K_MARGL:
      if (!k.paste) ses->lftmrg = u16(prm);
      return 1;
    case K_MARGR:
      if (!k.paste && ses->pagwid) {
        ses->rgtmrg = u16(prm);
        ses->rgtedg = u16(ses->pagwid - prm);
        ses->txtwid = u16(ses->rgtedg - ses->lftmrg);
      }
      return 1;
    case K_MARGT:
      if (!k.paste) ses->topmrg = u16(prm);
      return 1;
    case K_MARGB:
      if (!k.paste) ses->btmmrg = u16(prm);
      return 1;
    case K_FNIL: return faceword(k, 0x00);
    case K_FROMAN: return faceword(k, 0x10);
    case K_FSWISS: return faceword(k, 0x20);
    case K_FMODERN: return faceword(k, 0x30);
    case K_FSCRIPT: return faceword(k, 0x40);
    case K_FDECOR: return faceword(k, 0x50);
    case K_V: {
      plnnam(k, txt);
      txt[32] = 0;  // at most 32 characters of a name are kept
      docobj* obj = credatobj(app, txt, 0, nullptr, nullptr, 0, 0, 0, nullptr);
      if (!obj) return 0;
      r.fndobj = obj;
      r.curvar = datrec(obj);
      r.dsctrg = &r.curvar->desc;
      return 1;
    }
    case K_COLNUM:
      if (r.curvar) {
        r.curvar->colnum = u16(prm);
        r.curvar->kndflg |= DKF_COL;
      }
      return 1;
    case K_COLNAM: {
      pln(k, txt);
      if (!r.curvar) return 1;
      char* c = dupstr(app, txt);
      if (!c) return 0;
      fresiz(app, r.curvar->colnam);
      r.curvar->colnam = c;
      return 1;
    }
    case K_LEN:
      if (r.curvar) r.curvar->len = u16(prm);
      return 1;
    case K_INT: return settyp(0);
    case K_TXT: return settyp(1);
    case K_FLT: return settyp(8);
    case K_DAT: return settyp(10);
    case K_BKT:
      app->ftrflg |= APX_BKTTBL;
      return settyp(11);
    case K_FS:
      r.siz = u16(prm / 2);
      mkcurfmt(k);
      return 1;
    case K_I:
    case K_B:
    case K_UL:
      if (cod == K_I) r.sty |= 2;
      if (cod == K_UL) r.sty |= 4;
      if (cod == K_B) r.wgt = 700;
      if (r.siz) mkcurfmt(k);
      return 1;
    case K_PLAIN:
      r.sty = 0;
      r.wgt = 400;
      r.fac = 0;
      app->curclr = 0;
      if (!r.siz) r.siz = 10;
      mkcurfmt(k);
      return 1;
    case K_PAR:
      if (!r.cursct) return 1;
      if (!typtxt(app, "\r", app->curfnt)) return 0;
      if (pgh* p = setcurpgh(app, 0)) rstpgh(k, p);
      return 1;
    case K_QL: return setaln(ALN_LFT);
    case K_QR: return setaln(ALN_RGT);
    case K_QC: return setaln(ALN_CTR);
    case K_QJ: return setaln(ALN_JST);
    case K_TXTTRN:
      if (pgh* p = curpgh(k)) p->aln = static_cast<uint16_t>((p->aln & 0xFF) | 0x100);
      return 1;
    case K_CELL: return cellword(k);
    case K_INTBL: return intblword(k);
    case K_ROW: return rowword(k);
    case K_PARD: {
      pgh* p = curpgh(k);
      if (!r.rowend || !p) return 1;
      pgh* n = crepgh(app, p);
      if (!n) return 0;
      n->coldefidx = n->colidx = 0;
      rstpgh(k, n);
      app->edt.inspos = {n->fstblk, 0};
      ses->curpgh = n;
      r.rowend = 0;
      return 1;
    }
    case K_BCK: return sectionword(k, SCT_BCK);
    case K_PHD: return sectionword(k, SCT_PHD);
    case K_RHD: return sectionword(k, SCT_RHD);
    case K_GHD: return sectionword(k, SCT_GHD);
    case K_BDY: return sectionword(k, SCT_BDY);
    case K_GFT: return sectionword(k, SCT_GFT);
    case K_RFT: return sectionword(k, SCT_RFT);
    case K_PFT: return sectionword(k, SCT_PFT);
    case K_VARREF: return varrefword(k);
    case K_PIC: return picword(k);
    case K_ONCPERGRP: return setfld(FLD_ONCE);
    case K_TRMBLK: return setfld(FLD_TRIM);
    case K_BLKZER: return setfld(FLD_BLNK0);
    case K_COL: return colword(k);
    case K_EXP: {
      datobj* var = r.curvar;
      if (!lngto(var ? &var->fml : nullptr, 0)) return 0;
      if (var) prsfml(k, var);
      return 1;
    }
    case K_EXPCR: return expcrword(k);
    case K_INPTYP: return inptypword(k);
    case K_QRY: return qryword(k);
    case K_HDRLIN:
      if (inp* q = curqry(k)) q->hdrlin = prm ? 1 : 0;
      return 1;
    case K_DEL:
      pln(k, txt);
      if (inp* q = curqry(k)) q->dlm = cmpstr(txt, "TAB") == 0 ? '\t' : txt[0];
      return 1;
    case K_GRPVBLLST: {
      sctatr* sa = cursctrec(k);
      grpvbl** tail = nullptr;
      if (sa) {
        tail = &sa->grpvbllst;
        while (*tail) tail = &(*tail)->nxt;
      }
      while (redwrd(app, fd, buf, txt, sizeof txt)) {
        if (!tail) continue;
        auto* g = malobj<grpvbl>(app);
        if (!g) return 0;
        g->nam = dupstr(app, txt);
        if (!g->nam) {
          fresiz(app, g);
          return 0;
        }
        *tail = g;
        tail = &g->nxt;
      }
      return 1;
    }
    case K_UNLLST: return setsct(SCF_UNLLST);
    case K_KEPTGR: return setsct(SCF_KEPTGR);
    case K_PAGBRK: return setsct(SCF_PAGBRK);
    case K_TXTHGT:
      if (r.cursct && objsub(r.cursct) == SCT_BCK) return 1;
      return setsct(SCF_TXTHGT);
    case K_LBL: return setsct(SCF_LBL);
    case K_RPTBRK: return setsct(SCF_RPTBRK);
    case K_KEPNXT: return setsct(SCF_KEPNXT);
    case K_RPLPAGFTR: return setsct(SCF_RPLPAGFTR | SCF_KEPTGR);
    case K_RSTPAGNO: return setsct(SCF_RSTPAGNO);
    case K_BFRFSTPHD: return setsct(SCF_BFRFSTPHD);
    case K_RPLFSTPHD: return setsct(SCF_RPLFSTPHD);
    case K_NSTLEV:
      if (sctatr* sa = cursctrec(k)) sa->lvl = u16(prm);
      return 1;
    case K_BLKCNT:
      if (sctatr* sa = cursctrec(k)) sa->blkcnt = u16(prm);
      return 1;
    case K_SCTOFF:
      if (sctatr* sa = cursctrec(k)) sa->sctoff = static_cast<int16_t>(prm & 0xFFFF);
      return 1;
    case K_SCTRCT: {
      pln(k, txt);
      docobj* s = r.cursct;
      if (!s || objsub(s) == SCT_BCK) return 1;
      int32_t v[4] = {prm, 0, 0, 0};
      rednums(txt, v + 1, 3);
      if (!incrd(v, 4) || !inlen(v[3] - v[1]))
        return redbad(app, word, "section rectangle out of range", v[1]);
      s->rct = {v[0], v[1], v[2], v[3]};
      return 1;
    }
    case K_GRPBY: {
      pln(k, txt);
      if (sctatr* sa = cursctrec(k)) {
        int32_t arg = 0;
        rednums(txt, &arg, 1);
        sa->grpby = u16(prm);
        sa->grpbyarg = arg;
      }
      return 1;
    }
    case K_PRTMSG: return prtmsgword(k);
    case K_QLWLIN: return linword(k);
    case K_QLWRCT: return rctword(k);
    case K_QLWBMP: return bmpword(k);
    case K_QLWVERN:
      r.ver = static_cast<int16_t>(prm > INT16_MAX ? INT16_MAX : prm);
      r.hasver = 1;
      if (prm > 3 &&
          dspmsg(app, MSG_OKCAN, nullptr, 1708, static_cast<long>(prm), 3) != win::IDOK)
        return 0;
      return 1;
    case K_QLWSUBN:
      r.subver = static_cast<int16_t>(prm < 0 ? 0 : prm > INT16_MAX ? INT16_MAX : prm);
      return 1;
    case K_NO_BLK:
      if (pgh* p = curpgh(k)) p->flg |= PGF_NOBLK;
      return 1;
    case K_PAGE:
      if (pgh* p = curpgh(k)) p->flg |= PGF_PAGBRK;
      return 1;
    case K_SL:
      if (pgh* p = curpgh(k)) p->linspc = u16(-prm);
      return 1;
    case K_ELMPGH: {
      plnnam(k, txt);
      pgh* p = curpgh(k);
      datobj* var = p ? fndvar(k, txt) : nullptr;
      if (var) setelmpgh(app, p, var);
      return 1;
    }
    case K_BRDRL: return setbrd(BRD_LFT);
    case K_BRDRT: return setbrd(BRD_TOP);
    case K_BRDRR: return setbrd(BRD_RGT);
    case K_BRDRB: return setbrd(BRD_BTM);
    case K_BRDCEL: return setbrd(BRD_CEL);
    case K_BOX: return setbrd(BRD_BOX);
    case K_BOXRND: return setbrd(BRD_RND);
    case K_BRDWID:
      if (pgh* p = curpgh(k)) p->brdwid = u16(prm);
      return 1;
    case K_CTRCOL:
      ses->rptflg |= RSF_CTRCOL;
      return 1;
    case K_HRZPAGBRK:
      ses->rptflg2 |= RSF2_HRZPAG;
      return 1;
    case K_NO_RFRIDX:
      ses->rptflg2 |= RSF2_NORFRIDX;
      return 1;
    case K_IDXALWCRE:
      ses->rptflg2 |= RSF2_IDXALWCRE;
      return 1;
    case K_COLS:
      if (prm < 1) return redbad(app, word, "page column count below 1", prm);
      ses->pgcolcnt = u16(prm);
      return 1;
    case K_COLSX:
      ses->pgcolgap = u16(prm);
      return 1;
    case K_QLWCOL: return qlwcolword(k);
    case K_QLWCOLDEF: return qlwcoldefword(k);
    case K_QRYNAM: {
      inp* q = creqryred(k);
      if (!q) return 0;
      return lngto(&q->nam, 0);
    }
    case K_NETPRM: {
      inp* q = curqry(k);
      bool slot = q && prm >= 1 && prm <= 4;
      return lngto(slot ? &q->lgn[prm - 1] : nullptr, 0);
    }
    case K_NO_SHORES:
      if (inp* q = curqry(k)) q->flg &= ~QRF_SHOW;
      return 1;
    case K_QRYTBL: {
      char nam[258];
      if (!redgrp(app, fd, buf, nam, sizeof nam - 1))
        return redbad(app, word, "table name too long", 256);
      inp* q = curqry(k);
      if (!q) return 1;
      auto* t = crestrsiz<qrytbl>(app, STR_QRYTBL);
      if (!t) return 0;
      t->nam = dupstr(app, nam);
      if (!t->nam) {
        frerec(app, t);
        return 0;
      }
      inslsttal(&q->tbllst, t);
      ++q->tblcnt;
      return 1;
    }
    case K_TBLIDX: return idxword(k, false);
    case K_TMPIDX: return idxword(k, true);
    case K_QRYCOL: return qrycolword(k);
    case K_QRYORD: return qryordword(k);
    case K_QRYLNK: return qrylnkword(k);
    case K_QRYCND: return qrycndword(k);
    case K_MAP: {
      inp* q = curqry(k);
      char* nam = redlng(app, fd, buf, 0);
      if (!nam) return 0;
      if (!q) {
        fresiz(app, nam);
        return 1;
      }
      auto* m = crestrsiz<fldmap>(app, STR_FLDMAP);
      if (!m) {
        fresiz(app, nam);
        return 0;
      }
      m->varnam = nam;
      inslsttal(&q->fldmap, m);
      return 1;
    }
    case K_MAPCOL: return lngto(map ? &map->colnam : nullptr, 0);
    case K_MAPTBL: return lngto(map ? &map->tblnam : nullptr, 0);
    case K_MAPNUM:
      if (map) map->colnum = u16(prm);
      return 1;
    case K_BKTNAM: return bktnamword(k);
    case K_PRM:
      if (r.curvar) r.curvar->stsflg |= DSF_PRM;
      return 1;
    case K_DFTPRM: return lngto(r.curvar ? &r.curvar->dftprm : nullptr, 0);
    case K_STYLESHEET:
      skpgrp(app, fd, buf);
      return 1;
    case K_DEMO:
      r.demo = 1;
      return 1;
    case K_CF:
      if (prm < 0 || prm > 15) return redbad(app, word, "colour outside the palette", prm);
      app->curclr = u16(prm);
      if (pgh* p = curpgh(k); p && p->fstblk && chkpghemp(p)) p->fstblk->clr = u16(prm);
      return 1;
    case K_LANDSCAPE:
      // 0 also when it was landscape already.
      if (!setprtori(app, 1) && !ses->lndscp) dspmsg(app, MSG_EXCL, nullptr, 2000);
      return 1;
    case K_PAPERW:
      if (!k.paste) ses->pagwid = u16(prm);
      return 1;
    case K_PAPERH:
      if (!k.paste) {
        ses->paghgt = u16(prm);
        ses->paghgtl = prm;
        if (ses->dochgt < prm) ses->dochgt = prm;
      }
      return 1;
    case K_SUBRPT: {
      pln(k, txt);
      if (!r.cursct) return 1;
      r.cursub = inssubrpt(app, txt, 0);
      return 1;
    }
    case K_SUBPRM: return subprmword(k);
    case K_PAGBRKFST: return setsub(SUB_PAGBRK);
    case K_SUBRSTPAGNO: return setsub(SUB_RSTPAG);
    case K_SUBMRG: return setsub(SUB_MRG);
    case K_CTROW: return ctrowword(k);
    case K_CTCOL: return ctcolword(k);
    case K_AUTHOR: return plnto(&ses->author);
    case K_TITLE: return plnto(&ses->title);
    case K_DOCCOM: return lngto(&ses->doccom, 1);
    case K_QLWPRMNAM: return plnto(&ses->prmnam);
    case K_CREATIM:
      r.curstp = &ses->crtstp;
      return 1;
    case K_REVTIM:
      r.curstp = &ses->revstp;
      return 1;
    case K_YR:
      if (r.curstp) r.curstp->yea = u16(prm);
      return 1;
    case K_MO:
      if (r.curstp) r.curstp->mon = static_cast<uint8_t>(prm);
      return 1;
    case K_DY:
      if (r.curstp) r.curstp->day = static_cast<uint8_t>(prm);
      return 1;
    case K_HR:
      if (r.curstp) r.curstp->hou = static_cast<uint8_t>(prm);
      return 1;
    case K_MIN:
      if (r.curstp) r.curstp->min = static_cast<uint8_t>(prm);
      return 1;
    case K_DESC: return lngto(r.dsctrg, 1);
    case K_QLWMCR: {
      plnnam(k, txt);
      auto* m = crestrsiz<mcrdef>(app, STR_MCRDEF);
      r.curmcr = m;
      if (!m) return 1;  // the macro is left out
      m->nam = dupstr(app, txt);
      if (!m->nam) {
        frerec(app, m);
        r.curmcr = nullptr;
        return 1;
      }
      m->restyp = u16(prm);
      if (prm) m->flg |= MCF_FNC;
      // Appended to the session's macro list.
      typrec* last = ses->mcrhed;
      while (last && last->nxt) last = last->nxt;
      if (last) {
        last->nxt = m;
        m->prv = last;
      } else {
        ses->mcrhed = m;
      }
      r.dsctrg = &m->desc;
      return 1;
    }
    case K_MCRTXT: {
      char* t = redlng(app, fd, buf, 1);
      if (!t) return 0;
      if (r.curmcr && !r.curmcr->src)
        r.curmcr->src = t;
      else
        fresiz(app, t);
      return 1;
    }
    case K_MCRPRM: {
      mcrdef* m = r.curmcr;
      if (!m) return 1;
      auto* p = crestrsiz<mcrprm>(app, STR_MCRPRM);
      if (!p) return 1;  // the parameter is left out
      p->valtyp = static_cast<uint8_t>(prm);
      p->idx = ++m->prmcnt;
      inslsttal(&m->prmlst, p);
      return 1;
    }
    case K_INFO:
    case K_TXTRUN:
    case K_NETPRM2:
    case K_NETPRM3:
    case K_NETPRM4:
    default:
      return 1;
  }
}
