// The expression compiler: compiling one field (gca), its dependencies on the fields its
// formula names, and the check for circular references. The other parts of the compiler
// are engxprsct.cpp (section order), engxprchk.cpp (checks), engxprcod.cpp (placing code)
// and engxprcvt.cpp (the translation of formula trees).
#include "engine/engxpr.h"

#include "base/winlog.h"
#include "base/winmsg.h"
#include "document/txtobj.h"
#include "engine/enggen.h"
#include "engine/engllr.h"
#include "engine/engxprhlp.h"

namespace {

// The field's variable: the placement's, else the one the definition points at.
VBL* fldvbl(datobj* d, varblk* ref) { return ref && ref->vbl ? ref->vbl : d->vbl; }

// Walks each chain of references depth first, comparing every step with one remembered field, sav,
// instead of all its ancestors. sav moves forward after lim steps and lim then grows by one, so a
// longer loop is met on a later round. If A names B and B names A, the walk runs A, B, A, B and
// stops at the fourth, whose reference equals sav.
int chkcir2(engctx* ctx, datobj* cur, datobj* sav, int lim, int cnt, int dep) {
  appctx* app = ctx->app;
  if (dep > 1000) return 1;  // deeper than any report's chain of formulas
  int cnt2 = cnt + 1, lim2 = lim;
  if (cnt2 == lim) {
    lim2 = lim + 1;
    cnt2 = 0;
  }
  for (vblref* r = cur->reflst; r; r = r->nxt) {
    datobj* ref = r->vbl;
    if (!ref) continue;
    if (ref == cur) {
      dspmsglog(app, MSG_EXCL, nullptr, S_SLFREF, cur->nam);
      return 0;
    }
    if (ref == sav) {
      dspmsglog(app, MSG_EXCL, nullptr, S_CIRREF, curnam(ctx), cur->nam);
      return 0;
    }
    if (!chkcir2(ctx, ref, cnt == 0 ? ref : sav, lim2, cnt2, dep + 1)) return 0;
  }
  return 1;
}

}  // namespace

int chkcir(engctx* ctx, datobj* fld) { return chkcir2(ctx, fld, fld, 1, 0, 0); }

// Puts one link on the wait list of each formula field that fld names and that is not yet
// compiled, and counts it in depcnt. Returns 0 only when memory runs out; having to wait is
// reported through wait.
int depend(engctx* ctx, datobj* fld, varblk* ref, engsct* sct, int* wait) {
  appctx* app = ctx->app;
  *wait = 0;
  VBL* w = fldvbl(fld, ref);
  for (vblref* r = fld->reflst; r; r = r->nxt) {
    if (!r->vbl || !r->vbl->vbl) continue;
    VBL* v = fndfldvbl(r->vbl, w->outsct);
    if (!v || v->knd != VK_USR || (v->flg & VBF_CMP)) continue;
    auto* l = crestrtyp<deplnk>(app, STR_DEP);
    if (!l) return 0;
    l->waidat = fld;
    l->wairef = ref;
    l->sct = sct;
    l->nxt = v->wailst;
    v->wailst = l;
    ++w->depcnt;
    *wait = 1;
    if (trcflg & TRC_E)
      wrtlogf(app, "depend: %s(%x:%x) on %s(%x:%x): vblref=%x:%x, depcnt=%d\n", fld->nam, ptrseg(w), ptroff(w),
              r->vbl->nam, ptrseg(v), ptroff(v), ptrseg(l), ptroff(l), w->depcnt);
  }
  return 1;
}

// Counts down every field waiting for fld and compiles those that reach zero. A field waiting for
// two others has depcnt 2: the first leaves it at 1, the second triggers gca. Links stay in the
// list, so a second call for the same variable would drive the count negative.
int undepend(engctx* ctx, datobj* fld, varblk* ref) {
  appctx* app = ctx->app;
  VBL* v = fldvbl(fld, ref);
  for (deplnk* l = v->wailst; l; l = l->nxt) {
    VBL* w = fldvbl(l->waidat, l->wairef);
    --w->depcnt;
    if (trcflg & TRC_E)
      wrtlogf(app, "depcnt--(%d): %s(%x:%x) on %s(%x:%x): vblref=%x:%x\n", w->depcnt, l->waidat->nam, ptrseg(w),
              ptroff(w), fld->nam, ptrseg(v), ptroff(v), ptrseg(l), ptroff(l));
    if (w->depcnt < 0) {
      dspasrt(app, "depcnt-", 0, kmod);
      return 0;
    }
    if (w->depcnt == 0) {
      if (trcflg & TRC_E)
        wrtlogf(app, "undepend: %s(%x:%x) on %s(%x:%x): vblref=%lx\n", l->waidat->nam, ptrseg(w), ptroff(w), fld->nam,
                ptrseg(v), ptroff(v), reinterpret_cast<uintptr_t>(l));
      if (!gca(ctx, l->waidat, l->wairef, l->sct)) return 0;
    }
  }
  return 1;
}

// Returns 1 also when the field must wait: nothing is compiled then, and undepend calls again
// later. VBF_CMP tells the two apart.
int gca(engctx* ctx, datobj* fld, varblk* ref, engsct* sct) {
  appctx* app = ctx->app;
  VBL* vbl = fldvbl(fld, ref);
  datobj*& curfld = app->prs.curfld;
  datobj* savfld = curfld;
  COD* savass = ctx->curass;
  curfld = fld;
  ctx->xfail = false;
  // Every exit goes through here because calls nest by way of undepend, and the outer field needs
  // its own curfld and curass back.
  auto done = [&](int r) {
    ctx->curass = savass;
    curfld = savfld;
    return r;
  };
  if (!chkcir(ctx, fld)) return done(0);
  int wait;
  if (!depend(ctx, fld, ref, sct, &wait)) return done(0);
  if (wait) return done(1);
  COD* ass;
  if (!crecod(ctx, &ass, COD_ASS, 1, 1, 1, 4)) return done(0);
  ctx->curass = ass;
  // The record was made before curass named it, so its link to itself is set here.
  ass->asslnk = ass;
  xprnod* root = nullptr;
  int32_t erroff;
  int rsl;
  if (!nulxpr(app, fld->fml, nullptr, &root, &erroff, &rsl)) {
    frexprstk();
    frestr(app, ass);
    return done(0);
  }
  ass->resvbl = vbl;
  // The translation may change s; from here on s, not sct, decides the placement.
  engsct* s = sct;
  VBL* x = nullptr;
  bool ok = cvtxprnod(ctx, &s, root, &x) && x && !ctx->xfail;
  frexprstk();
  if (!ok) {
    // Until appcodsct links the record into a section, only this function holds it and must free
    // it on failure; afterwards it must not.
    frestr(app, ass);
    return done(0);
  }
  ass->opd[0] = x;
  vbl->allsct = s;
  vbl->flg |= x->flg & (VBF_PAGNUM | VBF_CRSCOLAGG);
  if ((vbl->flg & VBF_PAGNUM) && sct && !ispag(sct)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_PAGREF, fld->nam);
    frestr(app, ass);
    return done(0);
  }
  vbl->flg |= x->flg & (VBF_NOPAG | VBF_CRS);
  if ((vbl->flg & (VBF_CRS | VBF_CRSCOLAGG)) && sct) {
    // Linked before s may change below, so the variable stays in the list of the section the
    // translation chose.
    vbl->crsvbllst = s->crsvbllst;
    s->crsvbllst = vbl;
    if ((vbl->flg & VBF_CRS) && ctx->crscolftr) {
      s = ctx->crscolftr;
      vbl->allsct = vbl->outsct = s;
    }
  }
  if (x->knd != VK_COL) {
    vbl->sctdon = lat(ctx, x->sctdon, s);
  } else if (s) {
    vbl->sctdon = s;
  } else {
    dspasrt(app, "gca", 0, kmod);
    frestr(app, ass);
    return done(0);
  }
  bool early = befpag(ctx, s, x->sctdon);
  if (isprmlit(x) && ispag(s)) {
    // A parameter or literal does not vary by page, so its value is made in the report header.
    vbl->allsct = vbl->sctdon = ctx->rpthdr;
    appcodsct(ctx->rpthdr, ass);
    engsct* rf;
    if (!creengsct(ctx, SK_RPTFTR, 0, &rf) || !refvblsct(ctx, vbl, ctx->rpthdr, rf)) return done(0);
  } else if (!early || x->knd == VK_COL || ispag(s)) {
    appcodsct(s, ass);
    if (!lnkopd(ctx, vbl, x, s)) return done(0);
  } else {
    if (!lnkhdrsum(ctx, vbl, 1, &x, s, nullptr)) {
      frestr(app, ass);
      return done(0);
    }
    // The value starts in s, so this record, placed in another section, may only compute and
    // complete it.
    ass->flg &= ~CDF_ALL;
    engsct* at = lat(ctx, lstsib(ctx, s), x->sctdon);
    appcodsct(at, ass);
    vbl->sctdon = at;
  }
  if (ctx->xfail) return done(0);
  int r = 1;
  if (ref) r = mkoutcod(ctx, vbl, ref, s);
  if (r) {
    // Must precede undepend: the waiting fields run depend again and would otherwise queue behind
    // this one once more.
    vbl->flg |= VBF_CMP;
    r = undepend(ctx, fld, ref);
  }
  return done(r);
}
