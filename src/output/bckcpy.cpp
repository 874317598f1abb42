// Page copies of sections, label rows and the suppression of blank paragraphs.
//
// The report document is never changed by a run: every instance that reaches the page is a
// new section object with output copies of the section's paragraphs (the field values of
// the moment written in as text), laid out for the copy's width. The copies of a page that
// is done are kept by the run (a bounded number) and refilled for the next instances: a
// kept record is reset to what a fresh allocation gives, so no copy can tell the two apart.
#include <cstring>

#include "base/hep.h"
#include "base/lst.h"
#include "base/winmsr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwout.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/txtobj.h"
#include "output/bckcmp.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/picimp.h"
#include "output/wintxt.h"
#include "shell/winntf.h"
#include "win16/dc.h"

namespace {

appctx* appof(rptses* ses) { return ses && ses->app ? ses->app : getappctx(); }

// The paragraph's element field says "false": the paragraph is dropped.
bool elmfalse(const pgh* p) { return p->elmvar && p->elmvar->val && p->elmvar->val->txt[0] == 'F'; }

// The suppression rule of one output paragraph.
bool suppgh(const pgh* p) { return ((p->flg & PGF_NOBLK) && (chkpghemp(p) || chkpghspc(p))) || elmfalse(p); }

// Makes the paragraph empty: one empty text block in the font of its first block.
int emppgh(appctx* app, pgh* p) {
  uint16_t fnt = p->fstblk ? p->fstblk->fntidx : 0;
  uint16_t clr = p->fstblk ? p->fstblk->clr : 0;
  auto* b = crestrsiz<txtblk>(app, STR_TXTBLK);
  if (!b) return 0;
  for (blk* o = p->fstblk; o;) {
    blk* n = nxtblk(o);
    frerec(app, o);
    o = n;
  }
  b->par = p;
  b->fntidx = fnt;
  b->clr = clr;
  b->lin = -1;
  p->fstblk = b;
  return 1;
}

// Unlinks a paragraph from the list starting at *fst and frees it.
void delpghlst(appctx* app, pgh** fst, pgh* p) {
  pgh* prv = prvpgh(p);
  pgh* nxt = nxtpgh(p);
  if (prv)
    prv->nxt = nxt;
  else
    *fst = nxt;
  if (nxt) nxt->prv = prv;
  p->nxt = p->prv = nullptr;
  frepghlst(app, p);
}

// The last paragraph of the table row that begins at p (column 0).
pgh* rowend(rptses* ses, pgh* p) {
  uint16_t sty = p->coldefidx;
  uint16_t ncol = sty < COLDEFSLOTS && ses->coldefs[sty] ? ses->coldefs[sty]->colcnt : 1;
  pgh* l = p;
  for (pgh* n = nxtpgh(p); n && n->coldefidx == sty; n = nxtpgh(n)) {
    if (n->colidx < l->colidx || (n->colidx == 0 && l->colidx == 0 && ncol > 1 && l != p)) break;
    if (n->colidx == 0 && l->colidx > 0) break;
    if (ncol <= 1 && n->colidx == 0) break;  // one column: every paragraph is a row
    l = n;
  }
  return l;
}

// Copies the source's text from fst as output paragraphs, cleaned and suppressed; the
// records come from the run's keeper while it holds some.
pgh* outpghs(rptses* ses, bckrun* run, pgh* fst, int fstcol) {
  pgh* out = creoutpgh(ses, fst, 0, 0, nullptr, fstcol, 1, run ? &run->kep : nullptr);
  if (!out) return nullptr;
  if (!splpghnl(ses, out)) {
    frepghlst(appof(ses), out);
    return nullptr;
  }
  return elmoutpgh(ses, out);
}

}  // namespace

pgh* newpgh(appctx* app, const pgh* p) {
  auto* n = crestrsiz<pgh>(app, STR_PGH);
  if (!n) return nullptr;
  n->aln = p->aln;
  n->coldefidx = p->coldefidx;
  n->colidx = p->colidx;
  n->linspc = p->linspc;
  n->flg = p->flg;
  n->brdflg = p->brdflg;
  n->brdwid = p->brdwid;
  n->brdspc = p->brdspc;
  auto* b = crestrsiz<txtblk>(app, STR_TXTBLK);
  if (!b) {
    frepghlst(app, n);
    return nullptr;
  }
  b->par = n;
  b->fntidx = p->fstblk ? p->fstblk->fntidx : 0;
  b->clr = p->fstblk ? p->fstblk->clr : 0;
  b->lin = -1;
  n->fstblk = b;
  return n;
}

void* cpyobjdat(appctx* app, uint16_t knd, size_t siz, const void* dat) {
  void* d = dat ? alcobjdat(app, knd, uint16_t(siz)) : nullptr;
  if (d) std::memcpy(d, dat, siz);
  return d;
}

docobj* cpypicout(docobj* src, docobj* par, const bckrun* run, appctx* app, int32_t dx) {
  lngrct r = src->rct;
  r.lft += dx;
  r.rgt += dx;
  docobj* o = crepicobj(app, par, r);
  if (!o) return nullptr;
  auto* s = static_cast<bmpdat*>(src->dat);
  auto* d = static_cast<bmpdat*>(o->dat);
  if (!s) return o;
  d->flg |= s->flg & (BMF_NATURAL | BMF_4);
  d->wid = s->wid;
  d->hgt = s->hgt;
  if (!s->fld) {
    d->bmp = s->bmp;
    d->dib = s->dib;
    d->pal = s->pal;
    d->flg |= BMF_SHARED;
    d->pixwid = s->pixwid;
    d->pixhgt = s->pixhgt;
    return o;
  }
  const char* nam = s->fld->val && s->fld->val->txt[0] ? s->fld->val->txt : nullptr;
  if (!nam) return o;
  // The pixel size is the loaded picture's: the source, which has none, gives no size.
  win::HWND wnd = app->wnd.actses ? app->wnd.actses->vwwnd : nullptr;
  win::HDC dc = getdczom(app, wnd);
  if (run && (run->flg & RUN_PRT)) {
    if (void* dib = lodpicdib(app, d, nam)) {
      uint32_t w, h;
      std::memcpy(&w, static_cast<uint8_t*>(dib) + 4, 4);
      std::memcpy(&h, static_cast<uint8_t*>(dib) + 8, 4);
      d->pixwid = uint16_t(w), d->pixhgt = uint16_t(h);
    }
  } else if (dc) {
    d->bmp = lodpicbmp(app, dc, nam, &d->pixwid, &d->pixhgt);
  }
  if (dc && (s->flg & BMF_NATURAL) && (d->bmp || d->dib)) {
    // The picture's size on the screen, in twips of the zoomed view.
    win::POINT pt[2] = {{0, 0}, {d->pixwid, d->pixhgt}};
    cvtdevlog(dc, pt, 2);
    o->rct.rgt = o->rct.lft + (pt[1].x - pt[0].x);
    o->rct.btm = o->rct.top + (pt[1].y - pt[0].y);
  }
  if (dc) win::ReleaseDC(wnd, dc);
  return o;
}

namespace {

docobj* cpyobj(appctx* app, docobj* par, docobj* src, int32_t dx, const bckrun* run) {
  lngrct r = src->rct;
  r.lft += dx;
  r.rgt += dx;
  switch (objknd(src)) {
    case OBJ_BMP:
      return cpypicout(src, par, run, app, dx);
    case OBJ_LIN:
    case OBJ_RCT: {
      size_t siz = objknd(src) == OBJ_LIN ? sizeof(lindat) : sizeof(rctdat);
      void* d = cpyobjdat(app, objknd(src), siz, src->dat);
      docobj* o = d ? creobjchd(app, objknd(src), 0, r, d, par) : nullptr;
      if (!o) fresiz(app, d);
      return o;
    }
    default:
      return par;  // nothing to copy
  }
}

}  // namespace

docobj* cpytxt(docobj* cpy) {
  for (docobj* c = cpy ? cpy->chd : nullptr; c; c = c->nxt)
    if (objknd(c) == OBJ_TXT) return c;
  return nullptr;
}

dspinf* cpydsp(docobj* cpy) {
  docobj* t = cpytxt(cpy);
  return t && t->dat ? static_cast<txtdat*>(t->dat)->dsp : nullptr;
}

int chkpghspc(const pgh* p) {
  for (const blk* b = p->fstblk; b; b = nxtblk(b)) {
    if (!istxtblk(b)) return 0;
    const auto* t = static_cast<const txtblk*>(b);
    for (uint16_t i = 0; i < t->len; ++i)
      if (t->buf[i] != ' ') return 0;
  }
  return 1;
}

int chkpghblk(const pgh* p) {
  if (elmfalse(p)) return 1;
  for (const blk* b = p->fstblk; b; b = nxtblk(b)) {
    if (istxtblk(b)) {
      if (static_cast<const txtblk*>(b)->len) return 0;
    } else if (isvarblk(b)) {
      for (const valtxt* v = static_cast<const varblk*>(b)->val; v; v = v->nxt)
        for (const char* c = v->txt; *c; ++c)
          if (*c != ' ') return 0;
    } else {
      return 0;
    }
  }
  return 1;
}

int chksctemp(appctx* app, docobj* sct, int noblk) {
  docobj* t = gettxtobj(app, sct);
  if (!t || !t->dat) return 1;
  for (pgh* p = static_cast<txtdat*>(t->dat)->fstpgh; p; p = nxtpgh(p)) {
    if (!chkpghblk(p) && !chkpghspc(p)) return 0;
    if (noblk && !(p->flg & PGF_NOBLK) && !elmfalse(p)) return 0;
  }
  return 1;
}

pgh* elmoutpgh(rptses* ses, pgh* fst) {
  appctx* app = appof(ses);
  uint16_t chg = ses->rptflg & RSF_CHANGED;
  // Whole table rows first: a row whose every paragraph is suppressed goes.
  for (pgh* p = fst; p;) {
    if (p->coldefidx && p->colidx == 0) {
      pgh* l = rowend(ses, p);
      bool all = true;
      for (pgh* q = p;; q = nxtpgh(q)) {
        if (!suppgh(q)) all = false;
        if (q == l) break;
      }
      pgh* after = nxtpgh(l);
      if (all) {
        for (pgh* q = p; q != after;) {
          pgh* n = nxtpgh(q);
          delpghlst(app, &fst, q);
          q = n;
        }
      }
      p = after;
    } else {
      p = nxtpgh(p);
    }
  }
  for (pgh* p = fst; p;) {
    pgh* nxt = nxtpgh(p);
    if (suppgh(p)) {
      pgh* prv = prvpgh(p);
      if (!prv && !nxt) {
        emppgh(app, p);
      } else if (!p->coldefidx) {
        delpghlst(app, &fst, p);
      } else if ((prv && cmppghcel(prv, p)) || (nxt && cmppghcel(p, nxt))) {
        delpghlst(app, &fst, p);
      } else if (chkpghspc(p) && !chkpghemp(p)) {
        p->brdflg &= ~0x000F;
      } else {
        emppgh(app, p);
        p->brdflg &= ~0x000F;
      }
    }
    p = nxt;
  }
  if (!fst && (fst = crestrsiz<pgh>(app, STR_PGH))) {
    fst->flg = PGF_NOBLK;
    if (auto* b = crestrsiz<txtblk>(app, STR_TXTBLK)) {
      b->par = fst;
      b->lin = -1;
      fst->fstblk = b;
    }
  }
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_CHANGED) | chg);
  return fst;
}

namespace {

// A copy's first display-line structure holds this many lines.
constexpr uint16_t DSPCAP = 5;

// The text object of a copy with its text data and display lines; null on failure (the
// display lines may be missing: the caller finds that).
docobj* cretxtcpy(appctx* app, docobj* cpy, const lngrct& rct) {
  auto* td = static_cast<txtdat*>(alcobjdat(app, OBJ_TXT, sizeof(txtdat)));
  docobj* t = td ? creobjchd(app, OBJ_TXT, 0, rct, td, cpy) : nullptr;
  if (!t) {
    fresiz(app, td);
    return nullptr;
  }
  td->dsp = credspinf(app, nullptr, DSPCAP);
  return t;
}

// The records of a kept copy: the section, its record, its text object, text data and
// display lines.
struct cpyshl {
  docobj* sct;
  sctatr* sa;
  docobj* txt;
  txtdat* td;
  dspinf* dsp;
};

cpyshl shlof(docobj* sct) {
  docobj* t = sct->chd;
  auto* td = static_cast<txtdat*>(t->dat);
  return {sct, sctrec(sct), t, td, td->dsp};
}

void psnshl(const cpyshl& s) {
  psnkep(s.dsp, dspinfsiz(DSPCAP));
  psnkep(s.td, sizeof *s.td);
  psnkep(s.txt, sizeof *s.txt);
  psnkep(s.sa, sizeof *s.sa);
  psnkep(s.sct, sizeof *s.sct);
}

// The first kept copy off the run's list, unpoisoned.
cpyshl popshl(bckrun* run) {
  docobj* sct = run->sctkep;
  unpkep(sct, sizeof *sct);
  unpkep(sct->dat, sizeof(sctatr));
  unpkep(sct->chd, sizeof(docobj));
  unpkep(sct->chd->dat, sizeof(txtdat));
  cpyshl s = shlof(sct);
  unpkep(s.dsp, dspinfsiz(DSPCAP));
  run->sctkep = sct->nxt;
  sct->nxt = sct->prv = nullptr;
  --run->nsct;
  return s;
}

// A kept copy for a source whose only object is its text, its records as alcobj, malobj,
// cretxtcpy and credspinf make them; null when there is none or the source has more.
docobj* takshl(bckrun* run, const docobj* src) {
  const docobj* c = src->chd;
  if (!run || !run->sctkep || !c || c->nxt || objknd(c) != OBJ_TXT) return nullptr;
  cpyshl s = popshl(run);
  std::memset(static_cast<void*>(s.sct), 0, sizeof *s.sct);
  std::memset(static_cast<void*>(s.sa), 0, sizeof *s.sa);
  std::memset(static_cast<void*>(s.txt), 0, sizeof *s.txt);
  std::memset(static_cast<void*>(s.td), 0, sizeof *s.td);
  std::memset(static_cast<void*>(s.dsp), 0, dspinfsiz(DSPCAP));
  s.sct->knd = uint16_t(OBJ_SCT << 8);
  s.sct->dat = s.sa;
  s.sct->chd = s.txt;
  s.txt->knd = uint16_t(OBJ_TXT << 8);
  s.txt->par = s.sct;
  s.txt->dat = s.td;
  s.td->dsp = s.dsp;
  s.dsp->maxlincnt = DSPCAP;
  return s.sct;
}

// A copy is kept when it is a section holding one text and owning nothing else, and no
// editing or session state names it (their release would have to forget it).
bool cankep(appctx* app, const bckrun* run, docobj* o) {
  if (run->nsct >= KEPSCT || objknd(o) != OBJ_SCT || !o->dat || o->nam || o->alt) return false;
  docobj* t = o->chd;
  if (!t || t->nxt || objknd(t) != OBJ_TXT || t->chd || t->nam || !t->dat) return false;
  const sctatr* sa = sctrec(o);
  if (sa->grpvbllst || sa->prtmsg || sa->ownrec || sa->ownblk) return false;
  const auto* td = static_cast<const txtdat*>(t->dat);
  if (td->fstpgh || td->sel || !td->dsp || td->dsp->maxlincnt != DSPCAP) return false;
  const txtedt& e = app->edt;
  rptses* ses = app->wnd.actses;
  return e.savobj != o && e.dsp != td->dsp && !(ses && (ses->edtobj == o || ses->newdsp == td->dsp));
}

}  // namespace

int kepsctcpy(appctx* app, bckrun* run, docobj* cpy) {
  for (docobj* c = cpy->chd; c; c = c->nxt) {
    if (objknd(c) != OBJ_TXT || !c->dat) continue;
    auto* td = static_cast<txtdat*>(c->dat);
    // A text the editor names is left to the text's own release, which makes it forget it.
    if (!td->fstpgh || td->fstpgh == app->edt.fstpgh) continue;
    kepoutpgh(app, &run->kep, td->fstpgh);
    td->fstpgh = nullptr;
  }
  if (!cankep(app, run, cpy)) return 0;
  cpy->nxt = run->sctkep;
  run->sctkep = cpy;
  ++run->nsct;
  psnshl(shlof(cpy));
  return 1;
}

void frekepcpy(appctx* app, bckrun* run) {
  while (run->sctkep) freobjtre(app, popshl(run).sct, 0);
  frepghkep(app, &run->kep);
}

docobj* cresctout(bckrun* run, rptses* ses, docobj* src, int lbl, sctist* ist, pgh* fst, int objs) {
  appctx* app = appof(ses);
  docobj* cpy = takshl(run, src);
  bool shl = cpy != nullptr;
  if (!shl) cpy = alcobj(app, OBJ_SCT);
  if (!cpy) return nullptr;
  cpy->knd = static_cast<uint16_t>(cpy->knd | objsub(src));
  cpy->rct = src->rct;
  auto* sa = shl ? sctrec(cpy) : malobj<sctatr>(app);
  if (!sa) {
    fresiz(app, cpy);
    return nullptr;
  }
  const sctatr* s = sctrec(src);
  constexpr uint16_t kept = SCF_TXTHGT | SCF_KEPTGR | SCF_PAGBRK | SCF_LBL | SCF_RPTBRK | SCF_RPLPAGFTR | SCF_KEPNXT |
                            SCF_RSTPAGNO | SCF_RPLFSTPHD | SCF_BFRFSTPHD;
  sa->flg = s->flg & kept;
  sa->flg2 = s->flg2 & SCF2_SUBRPT;
  sa->lvl = s->lvl;
  sa->blkcnt = s->blkcnt;
  sa->sctoff = s->sctoff;
  sa->plcist = ist;
  sa->plcrpt = s->plcrpt;
  sa->plcses = ses;
  cpy->dat = sa;
  pstsctevt(app, src, 0);
  bool hastxt = false, ok = true;
  for (docobj* c = src->chd; c && ok; c = c->nxt) {
    if (objknd(c) == OBJ_TXT) {
      docobj* t = shl ? cpy->chd : cretxtcpy(app, cpy, c->rct);
      if (!t) {
        ok = false;
        break;
      }
      t->rct = c->rct;
      auto* td = static_cast<txtdat*>(t->dat);
      pgh* from = fst ? fst : static_cast<txtdat*>(c->dat)->fstpgh;
      td->fstpgh = from ? outpghs(ses, run, from, lbl) : nullptr;
      if (!td->dsp || !td->fstpgh) ok = false;
      hastxt = true;
    } else if (objs) {
      if (!cpyobj(app, cpy, c, 0, run)) ok = false;
    }
  }
  if (!ok || !hastxt) {
    freobjtre(app, cpy, 0);
    return nullptr;
  }
  return cpy;
}

int laysctcpy(appctx* app, docobj* cpy, int32_t* btm) {
  docobj* t = cpytxt(cpy);
  if (!t) return 0;
  auto* td = static_cast<txtdat*>(t->dat);
  sctatr* sa = sctrec(cpy);
  rptses* ses = sa->plcses ? sa->plcses : app->wnd.actses;
  rptses* was = app->wnd.actses;
  app->wnd.actses = ses;
  win::HDC hdc = getlaydc(app);
  int ok = laytxt(app, hdc, cpy, t->rct, td->fstpgh, &td->dsp, nullptr, ses, 0);
  rellaydc(app, hdc);
  app->wnd.actses = was;
  if (!ok) return 0;
  if (objsub(cpy) == SCT_PFT) {
    *btm = cpy->rct.btm;
    return 1;
  }
  int32_t h = getdsphgt(app, td->dsp);
  if (!(sa->flg & SCF_TXTHGT) && h < cpy->rct.btm - cpy->rct.top) h = cpy->rct.btm - cpy->rct.top;
  *btm = cpy->rct.top + h;
  cpy->rct.btm = *btm;
  return 1;
}

int32_t lblcolx(rptses* ses, docobj* sct, uint16_t col) {
  int32_t dx = 0;
  for (docobj* c = sct->chd; c; c = c->nxt) {
    if (objknd(c) != OBJ_TXT) continue;
    pgh* f = static_cast<txtdat*>(c->dat)->fstpgh;
    uint16_t sty = f ? f->coldefidx : 0;
    if (sty < COLDEFSLOTS && ses->coldefs[sty] && col < ses->coldefs[sty]->colcnt) dx = ses->coldefs[sty]->col[col].x;
  }
  return dx;
}

int putlblcol(rptses* ses, docobj* row, docobj* sct, uint16_t col) {
  appctx* app = appof(ses);
  docobj* rt = cpytxt(row);
  if (!rt) return 0;
  int32_t dx = lblcolx(ses, sct, col);
  for (docobj* c = sct->chd; c; c = c->nxt) {
    if (objknd(c) == OBJ_TXT) {
      pgh* out = outpghs(ses, ses->run, static_cast<txtdat*>(c->dat)->fstpgh, 1);
      if (!out) return 0;
      for (pgh* p = out; p; p = nxtpgh(p)) p->colidx = col;
      auto* td = static_cast<txtdat*>(rt->dat);
      pgh* l = td->fstpgh;
      while (l && nxtpgh(l)) l = nxtpgh(l);
      if (l) {
        l->nxt = out;
        out->prv = l;
      } else {
        td->fstpgh = out;
      }
    } else if (!cpyobj(app, row, c, dx, ses->run)) {
      return 0;
    }
  }
  return 1;
}

int filcelrow(appctx* app, docobj* row, uint16_t n) {
  docobj* rt = cpytxt(row);
  if (!rt) return 0;
  auto* td = static_cast<txtdat*>(rt->dat);
  pgh* l = td->fstpgh;
  while (l && nxtpgh(l)) l = nxtpgh(l);
  if (!l) return 1;
  for (uint16_t c = static_cast<uint16_t>(l->colidx + 1); c < n; ++c) {
    pgh* p = newpgh(app, l);
    if (!p) return 0;
    p->colidx = c;
    p->flg &= ~PGF_PAGBRK;
    l->nxt = p;
    p->prv = l;
    l = p;
  }
  return 1;
}

docobj* cresctcpy(bckrpt* rpt, docobj* sct, sctist* ist, uint16_t* lblcol, int* sts) {
  rptses* ses = rpt->ses;
  bckrun* run = rpt->run;
  appctx* app = appof(ses);
  *sts = 1;
  *lblcol = 0;
  if (chksctemp(app, sct, 1)) return nullptr;
  if (!(sctrec(sct)->flg & SCF_LBL)) {
    docobj* c = cresctout(run, ses, sct, 0, ist, nullptr, 1);
    if (!c) *sts = 0;
    return c;
  }
  docobj* t = gettxtobj(app, sct);
  pgh* f = t && t->dat ? static_cast<txtdat*>(t->dat)->fstpgh : nullptr;
  uint16_t sty = f ? f->coldefidx : 0;
  uint16_t n = sty && sty < COLDEFSLOTS && ses->coldefs[sty] ? ses->coldefs[sty]->colcnt : 1;
  if (n == 0) n = 1;
  *lblcol = n;
  docobj* lst = fndlstobj(rpt);
  if (run->lblcol && lst && objsub(lst) != SCT_BCK && objsub(lst) != objsub(sct)) {
    run->lblcol = 0;
    rpt->y = lst->rct.btm;
  }
  if (run->lblcol > 0 && lst) {
    if (!putlblcol(ses, lst, sct, run->lblcol)) {
      *sts = 0;
      return nullptr;
    }
    if (++run->lblcol >= n) {
      run->lblcol = 0;
      return lst;
    }
    // The row stays open, and may stay so to the end of its page (the data end, another
    // section closes it): its display lines take in the label just added, so that the page's
    // outputs draw and write every label it holds. The preview draws the new label alone:
    // the ones before it are drawn already.
    int32_t btm;
    if (!laysctcpy(app, lst, &btm))
      *sts = 0;
    else if (run->flg & RUN_PRV)
      drwplclbl(rpt, lst, lst->rct.lft + lblcolx(ses, lst, uint16_t(run->lblcol - 1)));
    return nullptr;
  }
  docobj* row = cresctout(run, ses, sct, 1, ist, nullptr, 1);
  if (!row) {
    *sts = 0;
    return nullptr;
  }
  run->lblcol = n > 1 ? 1 : 0;
  return row;
}

void apdpagobj(docobj* cpy, bckrun* run) {
  if (!run->pagtal) run->pagtal = &run->paghed;
  docobj* prv = nullptr;
  if (run->paghed)
    for (prv = run->paghed; prv->nxt; prv = prv->nxt) {
    }
  *run->pagtal = cpy;
  cpy->prv = prv;
  docobj* l = cpy;
  while (l->nxt) l = l->nxt;
  run->pagtal = &l->nxt;
}
