// Twips coordinates: clamping and origins.
#include "output/twpcrd.h"

#include <vector>

#include "core/rptses.h"
#include "document/docobj.h"
#include "output/drwobj.h"

int32_t clpcrd(int32_t v) {
  // Clamping keeps the value inside the 16-bit range instead of letting it wrap: 40000 becomes
  // 32000.
  if (v > 31999) return 32000;
  if (v <= -32000) return -32000;
  return v;
}

// The origin is passed by value, so a rectangle can serve as its own origin and move to 0, 0.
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
    // The far edge is tested first, so the near one wins when the view is larger than the page:
    // with a page of 10000, a view of 0 to 12000 and a move of 500, the move becomes -2000, then
    // 0.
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
    // The origin comes off before clamping, so 50000 less 45000 gives an exact 5000.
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
  // The chain links forward only, so it is collected first and then walked backwards.
  std::vector<docobj*> chain;
  for (docobj* o = fst; o; o = o->nxt) chain.push_back(o);
  for (auto o = chain.rbegin(); o != chain.rend(); ++o) drwobj(app, dc, ses, *o, org, upd, grey, prt, pag);
}
