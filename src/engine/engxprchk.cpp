// The expression compiler: the checks of an operand or a section against where its value
// is used (page numbers, page sections, crosstab aggregates and groups).
#include "engine/engxpr.h"

#include "base/winmsg.h"
#include "engine/engxprhlp.h"

int chkpagnum(engctx* ctx, const VBL* opd) {
  if (!(opd->flg & VBF_PAGNUM) && !ispag(opd->sctdon)) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, S_PAGREF, curnam(ctx));
  return 0;
}

int chkpagsct(engctx* ctx, const engsct* s) {
  if (!ispag(s)) return 1;
  sctname n(ctx, s);
  dspmsglog(ctx->app, MSG_EXCL, nullptr, S_SCTREF, curnam(ctx), n.txt);
  return 0;
}

int chkcrsagg(engctx* ctx, const VBL* opd) {
  if (!(opd->flg & (VBF_CRS | VBF_CRSCOLAGG))) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, S_CRSFNC, curnam(ctx));
  return 0;
}

int chkcrsgrp(engctx* ctx, const engsct* s) {
  if (!iscrsgrp(ctx, s)) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, S_CRSBRK, curnam(ctx));
  return 0;
}

int chkcrshdr(engctx* ctx, const engsct* s) {
  if (!s || (s->knd != SK_RPTHDR && s->knd != SK_GRPHDR)) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, S_CRSHDR, curnam(ctx));
  return 0;
}
