// The expression compiler's own helpers, shared by its files (engxpr*.cpp) and included by
// nothing else: what a translation asks about sections and values, the section questions
// of engxprsct.cpp in a form that sets the run context's internal-error mark instead of
// answering 0, and the code records a translation makes before it places them.
#pragma once

#include "core/appctx.h"
#include "core/prssta.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "engine/engutl.h"
#include "engine/engxpr.h"

// Each file of the compiler has its own copies: nothing here is part of the program's
// interface.
namespace {

inline constexpr const char* kmod = "engxpr";

// The name of the field being compiled, for messages.
inline const char* curnam(const engctx* ctx) {
  const datobj* f = ctx->app->prs.curfld;
  return f ? f->nam : "";
}

inline rptses* actses(const engctx* ctx) { return ctx->wnd ? ctx->wnd->actses : nullptr; }

inline bool ispag(const engsct* s) { return s && (s->knd == SK_BCK || s->knd == SK_PAGHDR || s->knd == SK_PAGFTR); }
inline bool isgrpk(const engsct* s) { return s && (s->knd == SK_GRPHDR || s->knd == SK_GRPFTR); }
inline uint16_t lev(const engsct* s) { return s && s->grpbrk ? s->grpbrk->nstlev : 0; }

inline bool isconst(const VBL* v) { return v && (v->knd == VK_COL || v->knd == VK_LIT || v->knd == VK_PRM); }
inline bool isprmlit(const VBL* v) { return v && (v->knd == VK_LIT || v->knd == VK_PRM); }

// Where a value starts: its allsct, else its sctdon.
inline engsct* alldon(const VBL* v) { return v->allsct ? v->allsct : v->sctdon; }

inline bool bef(engctx* ctx, engsct* a, engsct* b) {
  int r = 0;
  if (!esdb(ctx, a, b, &r)) ctx->xfail = true;
  return r != 0;
}
inline bool befpag(engctx* ctx, engsct* a, engsct* b) {
  int r = 0;
  if (!esdbpag(ctx, a, b, &r)) ctx->xfail = true;
  return r != 0;
}
// The later of two sections; a page section, which runs apart from the row cycle, counts as
// the later one.
inline engsct* lat(engctx* ctx, engsct* a, engsct* b) {
  if (ispag(a)) return a;
  if (ispag(b)) return b;
  engsct* r = a;
  if (!latsct(ctx, a, b, &r)) ctx->xfail = true;
  return r;
}
inline engsct* fstsib(engctx* ctx, engsct* s) {
  engsct* r = nullptr;
  if (!engsctfstsib(ctx, s, &r)) ctx->xfail = true;
  return r;
}
inline engsct* lstsib(engctx* ctx, engsct* s) {
  engsct* r = nullptr;
  if (!engsctlstsib(ctx, s, &r)) ctx->xfail = true;
  return r;
}

struct sctname {
  char txt[64];
  sctname(engctx* ctx, const engsct* s) {
    txt[0] = 0;
    gsn2(ctx, s, txt, sizeof txt);
  }
};

// Records made but not yet placed in a code list: freed when the translation fails before
// they are placed.
struct unplaced {
  engctx* ctx;
  COD* rec[3] = {};
  explicit unplaced(engctx* c) : ctx(c) {}
  ~unplaced() {
    for (COD* r : rec)
      if (r) frestr(ctx->app, r);
  }
  void add(COD* r) {
    for (COD*& x : rec)
      if (!x) {
        x = r;
        return;
      }
  }
  // The record is placed: the list owns it now.
  void plc(engsct* s, COD* r) {
    appcodsct(s, r);
    for (COD*& x : rec)
      if (x == r) x = nullptr;
  }
};

// A code record, not yet placed.
inline COD* mkcod(engctx* ctx, uint16_t cod, uint16_t flg, uint8_t nopd) {
  COD* c;
  if (!crecod(ctx, &c, cod, 0, 0, 0, nopd)) return nullptr;
  c->flg = flg;
  return c;
}

// A record with a result placed at the end of a section.
inline COD* plccod(engctx* ctx, engsct* s, uint16_t cod, uint16_t flg, VBL* res, uint8_t nopd = 0) {
  COD* c = mkcod(ctx, cod, flg, nopd);
  if (!c) return nullptr;
  c->resvbl = res;
  appcodsct(s, c);
  return c;
}

inline void sethdrflg(engctx* ctx, uint16_t flg) {
  if (rptses* ses = actses(ctx)) ses->rptflg |= flg;
}

// The field's variable for a use in the section: the one output there, else the most
// nested one.
inline VBL* fndfldvbl(datobj* d, engsct* req) {
  VBL* best = d->vbl;
  for (VBL* v = d->vbl; v; v = v->datobjvbllst) {
    if (req && v->outsct == req) return v;
    if (best && isnstsct(v->outsct, best->outsct)) best = v;
  }
  return best;
}

}  // namespace
