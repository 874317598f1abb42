// The expression compiler: placing code records in the code lists of engine sections,
// temporary variables, operand links and datatype conversions.
#include "engine/engxpr.h"

#include "base/winlog.h"
#include "document/qlwsct.h"
#include "engine/engcvt.h"
#include "engine/enggen.h"
#include "engine/engxprhlp.h"

// Appends the new variable at the tail of the context's list, so the list keeps creation order and
// each temporary takes the next number. A null section is accepted: cvtagg, cvtpct and cvtbkt pass
// one and set sctdon once their operands are translated.
int crevbltmp(engctx* ctx, VBL** out, uint8_t dattyp, engsct* sct) {
  auto* v = crestrtyp<VBL>(ctx->app, STR_VBL);
  *out = v;
  if (!v) return 0;
  v->knd = VK_TMP;
  v->dattyp = dattyp;
  v->sctdon = sct;
  v->tmpnum = ++ctx->tmpcnt;
  v->ctxvbllst = nullptr;
  if (ctx->vbltal)
    ctx->vbltal->ctxvbllst = v;
  else
    ctx->vblhed = v;
  ctx->vbltal = v;
  return 1;
}

int lnkhdrsum(engctx* ctx, VBL* res, int n, VBL* const* opd, engsct* s, COD** out) {
  COD* c = mkcod(ctx, COD_NOP, CDF_ALL | CDF_LNK, static_cast<uint8_t>(n));
  if (!c) return 0;
  c->resvbl = res;
  res->allsct = s;
  for (int i = 0; i < n; ++i) {
    c->opd[i] = opd[i];
    // Flags an operand that is allocated only after s. Operands from ONESHTMAX on are still linked
    // but get no flag, which keeps the index within frconesht.
    if (opd[i] && opd[i]->knd != VK_COL && i < ONESHTMAX) {
      engsct* o = alldon(opd[i]);
      if (o && befpag(ctx, s, o)) c->frconesht[i] = 1;
    }
  }
  appcodsct(s, c);
  sethdrflg(ctx, RSF_SUMHDR);
  if (trcflg & TRC_P) wrtlogf(ctx->app, "Hdrsum for %s\n", curnam(ctx));
  if (out) *out = c;
  return ctx->xfail ? 0 : 1;
}

int refvblsct(engctx* ctx, VBL* vbl, engsct* a, engsct* b) {
  if (!plccod(ctx, a, COD_NOP, CDF_REF, vbl)) return 0;
  // A report header with SCF_BFRFSTPHD gets a reference of its own besides the one in the page
  // header.
  if (a == ctx->paghdr && ctx->rpthdr && ctx->rpthdr->sct && ctx->rpthdr->sct->dat &&
      (sctrec(ctx->rpthdr->sct)->flg & SCF_BFRFSTPHD) && !plccod(ctx, ctx->rpthdr, COD_NOP, CDF_REF, vbl))
    return 0;
  return plccod(ctx, b, COD_NOP, CDF_DER, vbl) != nullptr;
}

int derrptend(engctx* ctx, VBL* vbl) {
  engsct* rf;
  if (!creengsct(ctx, SK_RPTFTR, 0, &rf)) return 0;
  return plccod(ctx, rf, COD_NOP, CDF_DER, vbl) != nullptr;
}

int lnkopd(engctx* ctx, VBL* res, VBL* opd, engsct* s) {
  if (!opd || !res) return 1;
  bool prm = opd->knd == VK_PRM;
  auto pghb = [](const engsct* x) { return x && (x->knd == SK_BCK || x->knd == SK_PAGHDR); };
  if (pghb(opd->outsct) && !prm && !pghb(res->sctdon)) {
    engsct *ph, *pf;
    if (!creengsct(ctx, SK_PAGHDR, 0, &ph) || !creengsct(ctx, SK_PAGFTR, 0, &pf) || !refvblsct(ctx, opd, ph, pf))
      return 0;
  }
  if (ispag(res->outsct) && !prm && opd->sctdon == ctx->rpthdr) {
    engsct* rf;
    if (!creengsct(ctx, SK_RPTFTR, 0, &rf) || !refvblsct(ctx, opd, ctx->rpthdr, rf)) return 0;
  }
  if (ispag(opd->sctdon) || !opd->sctdon || !res->sctdon) return 1;
  // An operand completed earlier and less often than the result must stay referenced: a group 1
  // header value used in the body is held from that header to the group 1 footer.
  bool keep = befpag(ctx, opd->sctdon, res->sctdon) && isnstsct(res->sctdon, opd->sctdon);
  // The same holds for a value completed before the body and used in a section after it.
  if (!keep && (!opd->outsct || !ispag(opd->outsct)) && s && !ispag(s))
    keep = bef(ctx, opd->sctdon, ctx->bdy) && bef(ctx, ctx->bdy, s);
  if (ctx->xfail) return 0;
  if (keep) return refvblsct(ctx, opd, opd->sctdon, lstsib(ctx, opd->sctdon)) && !ctx->xfail;
  return 1;
}

int cvtvbltyp(engctx* ctx, VBL** slot, uint8_t dattyp, int* conv) {
  appctx* app = ctx->app;
  VBL* o = *slot;
  if (!o || o->dattyp == dattyp) return 1;
  // A literal is converted at once into a new literal; no record is placed and conv stays
  // untouched.
  if (o->knd == VK_LIT) {
    VBL* l;
    val* v;
    if (!crelitnew(ctx, dattyp, &l, &v)) return 0;
    if (o->vblvallst && !cvtanycpy(ctx, o->vblvallst, v)) return 0;
    l->dat = o->dat;
    if (trcflg & TRC_E) {
      wrtlog(app, "cvtvbltyp lit: ");
      dmpval(ctx, v);
    }
    *slot = l;
    return 1;
  }
  VBL* t;
  if (!crevbltmp(ctx, &t, dattyp, o->sctdon)) return 0;
  t->outdattyp = dattyp;
  t->allsct = o->allsct;
  if (!plccod(ctx, alldon(o), COD_NOP, CDF_ALL, t)) return 0;
  // The assignment has to run where the source is complete. Setting conv then tells the caller
  // that the operand depends on a record and no longer counts as constant.
  COD* a = plccod(ctx, o->sctdon, COD_ASS, CDF_CHG | CDF_DON, t, 1);
  if (!a) return 0;
  a->opd[0] = o;
  *slot = t;
  if (conv) *conv = 1;
  return 1;
}

int setcodres(engctx* ctx, engsct* s, COD* rec, VBL** slot, uint8_t dattyp) {
  if (!*slot) {
    if (!crevbltmp(ctx, slot, dattyp, s)) return 0;
    (*slot)->outdattyp = dattyp;
    // No other record allocates or completes a temporary created here, so this one does both;
    // cvtgen takes CDF_ALL off again when a header link allocates the result.
    rec->flg |= CDF_ALL | CDF_DON;
  }
  rec->resvbl = *slot;
  return 1;
}
