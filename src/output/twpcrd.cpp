// Twips coordinates: clamping and origins, the scroll limit, and the painters of the layout
// window and its section bar built on them.
#include "output/twpcrd.h"

#include <vector>

#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "output/drwobj.h"
#include "win16/dc.h"

int32_t clpcrd(int32_t v) {
  if (v > 31999) return 32000;
  if (v <= -32000) return -32000;
  return v;
}

void subrctorg(lngrct* rct, lngrct org) {
  rct->lft -= org.lft;
  rct->rgt -= org.lft;
  rct->top -= org.top;
  rct->btm -= org.top;
}

lngrct scrorgrct(const rptses* ses) { return {ses->scrorgx, ses->scrorgy, ses->scredgx, ses->scredgy}; }

void limscrmov(rptses* ses, int32_t* dx, int32_t* dy) {
  lngrct o = scrorgrct(ses);
  // A move is shortened where it would pass the page's far edge or its near one.
  auto limit = [](int32_t* d, int32_t& lo, int32_t& hi, int32_t end) {
    if (!*d) return;
    if (hi + *d > end) *d = end - hi;
    if (lo + *d < 0) *d = -lo;
    lo += *d;
    hi += *d;
  };
  limit(dx, o.lft, o.rgt, ses->pagwid);
  limit(dy, o.top, o.btm, ses->dochgt);
  ses->scrorgx = o.lft, ses->scredgx = o.rgt;
  ses->scrorgy = o.top, ses->scredgy = o.btm;
}

void cvtlngpts(win::POINT* out, const lngpnt* in, int cnt, const lngpnt* org) {
  for (int i = 0; i < cnt; ++i) {
    out[i].x = clpcrd(in[i].x - (org ? org->x : 0));
    out[i].y = clpcrd(in[i].y - (org ? org->y : 0));
  }
}

void cvtptslng(lngpnt* out, const win::POINT* in, int cnt, const lngpnt* org) {
  for (int i = 0; i < cnt; ++i) {
    out[i].x = in[i].x + (org ? org->x : 0);
    out[i].y = in[i].y + (org ? org->y : 0);
  }
}

win::RECT cvtlngrct(const lngrct& r) { return {clpcrd(r.lft), clpcrd(r.top), clpcrd(r.rgt), clpcrd(r.btm)}; }

void drwobjlst(appctx* app, win::HDC dc, rptses* ses, docobj* fst, const lngrct& org, const win::RECT& upd, int grey,
               int prt, int pag) {
  std::vector<docobj*> chain;
  for (docobj* o = fst; o; o = o->nxt) chain.push_back(o);
  for (auto o = chain.rbegin(); o != chain.rend(); ++o) drwobj(app, dc, ses, *o, org, upd, grey, prt, pag);
}

void drwsctdiv(appctx* app, win::HDC dc, const lngrct& rct, docobj* sct) {
  rptses* ses = app->wnd.actses;
  if (!ses || !(ses->vwflg[0] & VWF_SCTDIV)) return;
  int32_t y = objsub(sct) == SCT_PFT ? rct.top : rct.btm;
  drwlinsty(app, dc, {0, y}, {ses->rgtedg - ses->scrorgx, y}, 0, 1);
}

void drwsctlbl(appctx* app, win::HDC dc, docobj* sct, const win::RECT& lbl, uint8_t knd, int32_t mw, int32_t mh) {
  setcurpen(app, 0);
  if (sct->alt) drwfilrct(app, dc, {lbl.right - mw, lbl.top, lbl.right, lbl.top + mh}, FIL_BLACK);
  if (!sct->prv || objsub(sct->prv) == SCT_BCK || knd == SCT_PFT)
    drwlinsty(app, dc, {lbl.left, lbl.top}, {lbl.right, lbl.top}, 0, 0);
  drwlinsty(app, dc, {lbl.left, lbl.bottom}, {lbl.right, lbl.bottom}, 0, 0);
  char cap[SCTCAPSIZ] = {};
  getsctcap(app, sct, cap, nullptr, 0);
  win::SetTextColor(dc, getclr(0));
  drwtxtrct(app, dc, lbl, cap, 0, 2);
}

void drwsctbar(appctx* app, win::HDC dc) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->sctpar) return;
  win::POINT w[2] = {{0, 0}, {app->wnd.sctbarwid, 0}};
  win::DPtoLP(dc, w, 2);
  for (docobj* s = ses->sctpar->chd; s; s = s->nxt) {
    if (objsub(s) == SCT_BCK) continue;
    lngrct r = s->rct;
    subrctorg(&r, scrorgrct(ses));
    win::RECT lbl = cvtlngrct(r);
    lbl.left = 0;
    lbl.right = w[1].x - w[0].x;
    drwsctlbl(app, dc, s, lbl, objsub(s), 120, 120);
  }
}

void drwlaywnd(appctx* app, rptses* ses, win::HDC dc, const win::RECT& upd, int mrg, int prt) {
  if (!ses || !ses->sctpar) return;
  (void)mrg;
  uint16_t i = 0;
  docobj* s = ses->sctpar->chd;
  for (; s && i < ses->fstsct; s = s->nxt) ++i;
  for (; s; s = s->nxt) {
    lngrct r = s->rct;
    subrctorg(&r, scrorgrct(ses));
    drwobjlst(app, dc, ses, s->chd, r, upd, objsub(s) == SCT_BCK, prt, 0);
    if (s->flg & OBF_SEL) {
      win::RECT sr = cvtlngrct(r);
      win::InvertRect(dc, &sr);
    }
  }
  for (docobj* d = ses->sctpar->chd; d; d = d->nxt) {
    if (objsub(d) == SCT_BCK) continue;
    lngrct r = d->rct;
    subrctorg(&r, scrorgrct(ses));
    drwsctdiv(app, dc, r, d);
  }
}
