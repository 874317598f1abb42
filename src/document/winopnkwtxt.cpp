// The report reader's control words of text: the font table and the character format,
// paragraphs with their alignment and borders, table styles, rows and cells, and the
// field and subreport blocks inserted in the text.
#include "document/winopnkw.h"

#include <cstring>

#include "base/winfnt.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwgen.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "document/txtobj.h"
#include "output/txtedt.h"

namespace {

// Subreport parameters are numbered from 1; a number above this is not a parameter a
// report can pass.
constexpr int32_t SUBPRMMAX = 255;

// Makes the reader's character format the current font; an empty current paragraph's
// first block takes it, and so does the empty text block a field or subreport leaves
// behind it at the end of the paragraph (an empty run after one carries that block's font).
void mkcurfmt(kwctx& k) {
  redsta& r = *k.red;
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
  if (prv && (issubblk(prv) || isvarblk(prv)) && istxtblk(lst) && astxt(lst)->len == 0) lst->fntidx = k.app->curfnt;
}

// 1 when the printer lists the face.
bool hasprtfnt(appctx* app, const char* face) {
  const prtfntent* e = fndprtfac(app, face);
  return e && cmpstr(e->fac, face) == 0;
}

// The paragraph settings a new paragraph of the reader starts with.
void rstpgh(kwctx& k, pgh* p) {
  p->brdflg &= ~(BRD_BOX | BRD_TOP | BRD_BTM | BRD_LFT | BRD_RGT | BRD_CEL | BRD_RND);
  p->flg &= ~PGF_NOBLK;
  setelmpgh(k.app, p, nullptr);
  p->linspc = 0;
}

// A version-0 field picture: every 9 before the first point becomes #, every 9 after it 0.
void cvtoldpic(char* pic) {
  bool aft = false;
  for (char* c = pic; *c; ++c) {
    if (*c == '.') aft = true;
    if (*c == '9') *c = aft ? '0' : '#';
  }
}

}  // namespace

// ---- the font table and the character format ----

int facword(kwctx& k, uint16_t) {
  if (k.prm < 0 || k.prm >= REDFACMAX) return redbad(k.app, k.wrd, "face number outside the font table", k.prm);
  k.red->fac = u16(k.prm);
  return 1;
}

int famword(kwctx& k, uint16_t fam) {
  char nam[REDTXTMAX + 2];
  pln(k, nam);
  size_t n = std::strlen(nam);
  if (n) nam[n - 1] = 0;  // the ";" that ends the entry
  redsta& r = *k.red;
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

int fsword(kwctx& k, uint16_t) {
  k.red->siz = u16(k.prm / 2);
  mkcurfmt(k);
  return 1;
}

// Italic, underline and bold take effect once a size has been given.
int styword(kwctx& k, uint16_t sty) {
  k.red->sty |= sty;
  if (k.red->siz) mkcurfmt(k);
  return 1;
}

int bldword(kwctx& k, uint16_t) {
  k.red->wgt = 700;
  if (k.red->siz) mkcurfmt(k);
  return 1;
}

int plainword(kwctx& k, uint16_t) {
  redsta& r = *k.red;
  r.sty = 0;
  r.wgt = 400;
  r.fac = 0;
  k.app->curclr = 0;
  if (!r.siz) r.siz = 10;
  mkcurfmt(k);
  return 1;
}

int clrword(kwctx& k, uint16_t) {
  if (k.prm < 0 || k.prm > 15) return redbad(k.app, k.wrd, "colour outside the palette", k.prm);
  k.app->curclr = u16(k.prm);
  if (pgh* p = curpgh(k); p && p->fstblk && chkpghemp(p)) p->fstblk->clr = u16(k.prm);
  return 1;
}

// ---- paragraphs ----

int parword(kwctx& k, uint16_t) {
  if (!k.red->cursct) return 1;
  if (!typtxt(k.app, "\r", k.app->curfnt)) return 0;
  if (pgh* p = setcurpgh(k.app, 0)) rstpgh(k, p);
  return 1;
}

// After a table row, a new paragraph outside the table.
int pardword(kwctx& k, uint16_t) {
  redsta& r = *k.red;
  pgh* p = curpgh(k);
  if (!r.rowend || !p) return 1;
  pgh* n = crepgh(k.app, p);
  if (!n) return 0;
  n->coldefidx = n->colidx = 0;
  rstpgh(k, n);
  k.app->edt.inspos = {n->fstblk, 0};
  k.ses->curpgh = n;
  r.rowend = 0;
  return 1;
}

int alnword(kwctx& k, uint16_t aln) {
  if (curpgh(k)) setpghaln(k.app, aln, 0);
  return 1;
}

int txttrnword(kwctx& k, uint16_t) {
  if (pgh* p = curpgh(k)) p->aln = static_cast<uint16_t>((p->aln & 0xFF) | 0x100);
  return 1;
}

int noblkword(kwctx& k, uint16_t) {
  if (pgh* p = curpgh(k)) p->flg |= PGF_NOBLK;
  return 1;
}

int pagword(kwctx& k, uint16_t) {
  if (pgh* p = curpgh(k)) p->flg |= PGF_PAGBRK;
  return 1;
}

int slword(kwctx& k, uint16_t) {
  if (pgh* p = curpgh(k)) p->linspc = u16(-k.prm);
  return 1;
}

int elmpghword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  plnnam(k, txt);
  pgh* p = curpgh(k);
  datobj* var = p ? fndvar(k, txt) : nullptr;
  if (var) setelmpgh(k.app, p, var);
  return 1;
}

int brdword(kwctx& k, uint16_t bits) {
  if (pgh* p = curpgh(k)) p->brdflg |= bits;
  return 1;
}

int brdwidword(kwctx& k, uint16_t) {
  if (pgh* p = curpgh(k)) p->brdwid = u16(k.prm);
  return 1;
}

// ---- tables ----

int intblword(kwctx& k, uint16_t) {
  redsta& r = *k.red;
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

int cellword(kwctx& k, uint16_t) {
  redsta& r = *k.red;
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

int rowword(kwctx& k, uint16_t) {
  redsta& r = *k.red;
  pgh* p = curpgh(k);
  coldef* cd = getsty(k, r.cursty);
  if (!p || !cd) return 1;
  if (p->colidx + 1 < cd->colcnt) {
    dspmsg(k.app, MSG_STOP, nullptr, S_PSTTBL);
    return 0;
  }
  r.celcnt = 0;
  r.rowend = 1;
  return 1;
}

// A column of the current table style: its x, width and gutter, and the crosstab flags.
int colword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  redsta& r = *k.red;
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
    c.flg =
        static_cast<uint16_t>((c.flg & ~(CDF_CRSREP | CDF_CRSGRP)) | (v[3] ? CDF_CRSREP : 0) | (v[4] ? CDF_CRSGRP : 0));
  }
  ++r.coldef;
  return 1;
}

// A new table style in the next slot.
int qlwcolword(kwctx& k, uint16_t) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  rptses* ses = k.ses;
  uint16_t idx = ses->coldefcnt;
  if (!splcol(k.app, idx, ses->lftmrg + 720, 0)) return 0;
  coldef* cd = getsty(k, idx);
  if (!cd) return 0;
  ses->coldefcnt = static_cast<uint16_t>(idx + 1);
  cpystrz(cd->nam, nam[0] ? nam : "table1", sizeof cd->nam);
  redsta& r = *k.red;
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

// The table style of the paragraphs that follow.
int qlwcoldefword(kwctx& k, uint16_t) {
  redsta& r = *k.red;
  if (k.prm < 0 || k.prm >= COLDEFSLOTS) return redbad(k.app, k.wrd, "table style number out of range", k.prm);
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

// ---- fields ----

int varrefword(kwctx& k, uint16_t) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  redsta& r = *k.red;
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

int picword(kwctx& k, uint16_t) {
  char pic[REDTXTMAX + 2];
  plnnam(k, pic);
  varblk* f = k.red->curfld;
  if (!pic[0] || !f) return 1;
  if (k.red->ver == 0) cvtoldpic(pic);
  cpystrz(f->pic, pic, sizeof f->pic);
  if (f->var) cpystrz(f->var->pic, pic, sizeof f->var->pic);
  addfmtpic(k.app, pic);
  return 1;
}

int fldflgword(kwctx& k, uint16_t bits) {
  if (varblk* f = k.red->curfld) f->fldflg |= bits;
  return 1;
}

// ---- subreports ----

int subrptword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  if (!k.red->cursct) return 1;
  k.red->cursub = inssubrpt(k.app, txt, 0);
  return 1;
}

int subprmword(kwctx& k, uint16_t) {
  char nam[REDTXTMAX + 2];
  plnnam(k, nam);
  subblk* sub = k.red->cursub;
  if (!sub) return 1;
  if (k.prm < 1 || k.prm > SUBPRMMAX) return redbad(k.app, k.wrd, "subreport parameter number out of range", k.prm);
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

int subflgword(kwctx& k, uint16_t bits) {
  if (subblk* s = k.red->cursub) s->subflg |= bits;
  return 1;
}
