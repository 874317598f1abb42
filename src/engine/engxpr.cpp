// The expression compiler and the translation of formula trees into engine codes.
#include "engine/engxpr.h"

#include <cmath>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/eng.h"
#include "engine/engcvt.h"
#include "engine/engexe.h"
#include "engine/enggen.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "shell/mcrdef.h"

datobj* xprcurfld = nullptr;

namespace {

constexpr const char* kmod = "engxpr";

// Set by the section helpers on an internal error, so that the translation can fail after
// a chain of questions.
bool xfail = false;

const char* curnam() { return xprcurfld ? xprcurfld->nam : ""; }

rptses* actses(const engctx* ctx) { return ctx->wnd ? ctx->wnd->actses : nullptr; }

bool ispag(const engsct* s) { return s && (s->knd == SK_BCK || s->knd == SK_PAGHDR || s->knd == SK_PAGFTR); }
bool isgrpk(const engsct* s) { return s && (s->knd == SK_GRPHDR || s->knd == SK_GRPFTR); }
uint16_t lev(const engsct* s) { return s && s->grpbrk ? s->grpbrk->nstlev : 0; }

bool isconst(const VBL* v) { return v && (v->knd == VK_COL || v->knd == VK_LIT || v->knd == VK_PRM); }
bool isprmlit(const VBL* v) { return v && (v->knd == VK_LIT || v->knd == VK_PRM); }

// Where a value starts: its allsct, else its sctdon.
engsct* alldon(const VBL* v) { return v->allsct ? v->allsct : v->sctdon; }

bool bef(engctx* ctx, engsct* a, engsct* b) {
  int r = 0;
  if (!esdb(ctx, a, b, &r)) xfail = true;
  return r != 0;
}
bool befpag(engctx* ctx, engsct* a, engsct* b) {
  int r = 0;
  if (!esdbpag(ctx, a, b, &r)) xfail = true;
  return r != 0;
}
// The later of two sections; a page section, which runs apart from the row cycle, counts as
// the later one.
engsct* lat(engctx* ctx, engsct* a, engsct* b) {
  if (ispag(a)) return a;
  if (ispag(b)) return b;
  engsct* r = a;
  if (!latsct(ctx, a, b, &r)) xfail = true;
  return r;
}
engsct* fstsib(engctx* ctx, engsct* s) {
  engsct* r = nullptr;
  if (!engsctfstsib(ctx, s, &r)) xfail = true;
  return r;
}
engsct* lstsib(engctx* ctx, engsct* s) {
  engsct* r = nullptr;
  if (!engsctlstsib(ctx, s, &r)) xfail = true;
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
COD* mkcod(engctx* ctx, uint16_t cod, uint16_t flg, uint8_t nopd) {
  COD* c;
  if (!crecod(ctx, &c, cod, 0, 0, 0, nopd)) return nullptr;
  c->flg = flg;
  return c;
}

// A record with a result placed at the end of a section.
COD* plccod(engctx* ctx, engsct* s, uint16_t cod, uint16_t flg, VBL* res, uint8_t nopd = 0) {
  COD* c = mkcod(ctx, cod, flg, nopd);
  if (!c) return nullptr;
  c->resvbl = res;
  appcodsct(s, c);
  return c;
}

void sethdrflg(engctx* ctx, uint16_t flg) {
  if (rptses* ses = actses(ctx)) ses->rptflg |= flg;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Section order

int ispagsct(const engsct* s) { return ispag(s); }

int esdb(engctx* ctx, engsct* a, engsct* b, int* out) {
  *out = 0;
  if (!a || !b) {
    dspasrt(ctx->app, "esdb", 0, kmod);
    return 0;
  }
  switch (a->knd) {
    case SK_BDY: *out = b->knd == SK_GRPFTR || b->knd == SK_RPTFTR; return 1;
    case SK_GRPFTR:
      *out = (b->knd == SK_GRPFTR && lev(b) < lev(a)) || b->knd == SK_RPTFTR;
      return 1;
    case SK_GRPHDR:
      *out = b->knd == SK_BDY || b->knd == SK_GRPFTR || b->knd == SK_RPTFTR ||
             (b->knd == SK_GRPHDR && lev(b) > lev(a));
      return 1;
    case SK_RPTFTR: return 1;
    case SK_RPTHDR:
      *out = b->knd == SK_BDY || b->knd == SK_GRPHDR || b->knd == SK_GRPFTR || b->knd == SK_RPTFTR;
      return 1;
    default:
      dspasrt(ctx->app, "esdb", 0, kmod);
      return 0;
  }
}

int esdbpag(engctx* ctx, engsct* a, engsct* b, int* out) {
  if (ispag(a)) {
    *out = b != a && (!b || b->knd != SK_RPTHDR);
    return 1;
  }
  return esdb(ctx, a, b, out);
}

int latsct(engctx* ctx, engsct* a, engsct* b, engsct** out) {
  if (a == b) {
    *out = a;
    return 1;
  }
  int r;
  if (!esdb(ctx, a, b, &r)) return 0;
  *out = r ? b : a;
  return 1;
}

int isnstsct(const engsct* a, const engsct* b) {
  if (!a || !b) return 0;
  switch (a->knd) {
    case SK_BDY: return b->knd != SK_BDY;
    case SK_GRPHDR:
    case SK_GRPFTR:
      return (isgrpk(b) && lev(b) < lev(a)) || b->knd == SK_RPTHDR || b->knd == SK_RPTFTR;
    default: return 0;
  }
}

int issamgrp(const engsct* a, const engsct* b) { return isgrpk(a) && isgrpk(b) && lev(a) == lev(b); }

int iscrsgrp(engctx* ctx, const engsct* s) {
  return ctx->crscolftr && isgrpk(s) && lev(ctx->crscolftr) == lev(s);
}

int engsctfstsib(engctx* ctx, engsct* s, engsct** out) {
  switch (s ? s->knd : 0) {
    case SK_BDY: *out = s; return 1;
    case SK_GRPHDR:
    case SK_GRPFTR: return creengsct(ctx, SK_GRPHDR, lev(s), out);
    case SK_RPTHDR:
    case SK_RPTFTR: return creengsct(ctx, SK_RPTHDR, 0, out);
    default:
      dspasrtf(ctx->app, "engsctfstsib%d", 0, kmod, s ? s->knd : 0);
      return 0;
  }
}

int engsctlstsib(engctx* ctx, engsct* s, engsct** out) {
  switch (s ? s->knd : 0) {
    case SK_BDY: *out = s; return 1;
    case SK_GRPHDR:
    case SK_GRPFTR: return creengsct(ctx, SK_GRPFTR, lev(s), out);
    case SK_RPTHDR:
    case SK_RPTFTR: return creengsct(ctx, SK_RPTFTR, 0, out);
    default:
      dspasrtf(ctx->app, "engsctlstsib%d", 0, kmod, s ? s->knd : 0);
      return 0;
  }
}

int sctspc(engctx* ctx, int32_t rng, engsct** out, uint16_t cod) {
  *out = nullptr;
  if (rng == -2) return 1;
  if (rng == -1) return creengsct(ctx, SK_BDY, 0, out);
  if (rng == 0) return creengsct(ctx, SK_RPTFTR, 0, out);
  if (rng > 0) {
    struct brk* b;
    if (fndbrk(ctx, static_cast<uint16_t>(rng), &b)) return creengsct(ctx, SK_GRPFTR, b->nstlev, out);
    dspmsglog(ctx->app, MSG_EXCL, nullptr, 1314, getcodnam(ctx->app, cod), static_cast<int>(rng),
              static_cast<int>(rng));
    return 0;
  }
  dspasrtf(ctx->app, "sctspc%ld", 0, kmod, rng);
  return 0;
}

int getrngsct(engctx* ctx, const xprnod* node, engsct** out, uint16_t cod) {
  int32_t rng;
  switch (node ? node->op : 0) {
    case OP_RPT: rng = 0; break;
    case OP_BDY:
    case OP_DEFSCT: rng = -1; break;
    case OP_GRP: {
      const xprnod* n = node->opdcnt ? xpropd(node)[0] : nullptr;
      if (!n || n->op != OP_NUM) {
        dspasrt(ctx->app, "pi", 0, kmod);
        return 0;
      }
      rng = static_cast<int32_t>(std::trunc(n->val.dbl));
      break;
    }
    default:
      dspasrt(ctx->app, "xgs", 0, kmod);
      return 0;
  }
  return sctspc(ctx, rng, out, cod);
}

int gsn2(engctx* ctx, const engsct* s, char* out, uint16_t size) {
  unsigned id;
  switch (s ? s->knd : 0) {
    case SK_BCK: id = 100; break;
    case SK_PAGHDR: id = 101; break;
    case SK_RPTHDR: id = 102; break;
    case SK_GRPHDR: id = 103; break;
    case SK_BDY: id = 104; break;
    case SK_GRPFTR: id = 105; break;
    case SK_RPTFTR: id = 106; break;
    case SK_PAGFTR: id = 107; break;
    default:
      dspasrtf(ctx->app, "gsn2:%d", 0, kmod, s ? s->knd : 0);
      cpystrz(out, "", size);
      return 0;
  }
  cpystrz(out, lodresstr(ctx->app, id), size);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Checks

int chkpagnum(engctx* ctx, const VBL* opd) {
  if (!(opd->flg & VBF_PAGNUM) && !ispag(opd->sctdon)) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, 1329, curnam());
  return 0;
}

int chkpagsct(engctx* ctx, const engsct* s) {
  if (!ispag(s)) return 1;
  sctname n(ctx, s);
  dspmsglog(ctx->app, MSG_EXCL, nullptr, 1330, curnam(), n.txt);
  return 0;
}

int chkcrsagg(engctx* ctx, const VBL* opd) {
  if (!(opd->flg & (VBF_CRS | VBF_CRSCOLAGG))) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, 1656, curnam());
  return 0;
}

int chkcrsgrp(engctx* ctx, const engsct* s) {
  if (!iscrsgrp(ctx, s)) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, 1657, curnam());
  return 0;
}

int chkcrshdr(engctx* ctx, const engsct* s) {
  if (!s || (s->knd != SK_RPTHDR && s->knd != SK_GRPHDR)) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, 1660, curnam());
  return 0;
}

// ---------------------------------------------------------------------------------------
// Placing code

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
    if (opd[i] && opd[i]->knd != VK_COL && i < ONESHTMAX) {
      engsct* o = alldon(opd[i]);
      if (o && befpag(ctx, s, o)) c->frconesht[i] = 1;
    }
  }
  appcodsct(s, c);
  sethdrflg(ctx, RSF_SUMHDR);
  if (trcflg & TRC_P) wrtlogf(ctx->app, "Hdrsum for %s\n", curnam());
  if (out) *out = c;
  return xfail ? 0 : 1;
}

int refvblsct(engctx* ctx, VBL* vbl, engsct* a, engsct* b) {
  if (!plccod(ctx, a, COD_NOP, CDF_REF, vbl)) return 0;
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
  bool keep = befpag(ctx, opd->sctdon, res->sctdon) && isnstsct(res->sctdon, opd->sctdon);
  if (!keep && (!opd->outsct || !ispag(opd->outsct)) && s && !ispag(s))
    keep = bef(ctx, opd->sctdon, ctx->bdy) && bef(ctx, ctx->bdy, s);
  if (xfail) return 0;
  if (keep) return refvblsct(ctx, opd, opd->sctdon, lstsib(ctx, opd->sctdon)) && !xfail;
  return 1;
}

int cvtvbltyp(engctx* ctx, VBL** slot, uint8_t dattyp, int* conv) {
  appctx* app = ctx->app;
  VBL* o = *slot;
  if (!o || o->dattyp == dattyp) return 1;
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
    rec->flg |= CDF_ALL | CDF_DON;
  }
  rec->resvbl = *slot;
  return 1;
}

// ---------------------------------------------------------------------------------------
// The translation of formula trees

namespace {

// A node op of the generic rule: its engine code, operand count (-1: the node's) and fixed
// result datatype (DT_UNK: from the operands; 0xFF: the node's).
struct gendef {
  uint8_t op;
  uint16_t cod;
  int8_t nopd;
  uint8_t res;
};
constexpr uint8_t RES_OPD = DT_UNK, RES_NOD = 0xFF;

constexpr gendef gentbl[] = {
    {OP_ADD, COD_ADD, 2, RES_OPD}, {OP_SUB, COD_SUBTRACT, 2, RES_OPD}, {OP_MUL, COD_MULTIPLY, 2, RES_OPD},
    {OP_DIV, COD_DIVIDE, 2, RES_OPD}, {OP_NEG, COD_NEGATE, 1, RES_OPD}, {OP_POW, COD_POWER, 2, RES_OPD},
    {OP_MOD, COD_MODULO, 2, RES_OPD}, {OP_MAX2, COD_MAX2, 2, RES_OPD}, {OP_MIN2, COD_MIN2, 2, RES_OPD},
    {OP_ABS, COD_ABSOLUTEVALUE, 1, RES_OPD}, {OP_LOG, COD_LOG, 1, RES_OPD}, {OP_EXP, COD_EXP, 1, RES_OPD},
    {OP_IF, COD_IF, 3, RES_OPD}, {OP_AND, COD_ANF, 2, DT_BOL}, {OP_OR, COD_OR, 2, DT_BOL},
    {OP_NOT, COD_NOT, 1, DT_BOL}, {OP_EQL, COD_EQL, 2, DT_BOL}, {OP_NEQ, COD_NEQ, 2, DT_BOL},
    {OP_GEQ, COD_GEQ, 2, DT_BOL}, {OP_GTR, COD_GTR, 2, DT_BOL}, {OP_LSS, COD_LSS, 2, DT_BOL},
    {OP_LEQ, COD_LEQ, 2, DT_BOL}, {OP_LWR, COD_DOWNCASE, 1, DT_TXT}, {OP_UPR, COD_UPCASE, 1, DT_TXT},
    {OP_TRM, COD_TRIM, 1, DT_TXT}, {OP_TRML, COD_TRILLEFT, 1, DT_TXT}, {OP_PRP, COD_PROPER, 1, DT_TXT},
    {OP_LEN, COD_LENGTH, 1, DT_NUM}, {OP_WRDCNT, COD_WORDCOUNT, 1, DT_NUM}, {OP_SER, COD_SEARCH, 2, DT_NUM},
    {OP_EXT, COD_EXTRACT, 3, DT_TXT}, {OP_REP, COD_REPLICATE, 2, DT_TXT}, {OP_WRD, COD_WORD, 2, DT_TXT},
    {OP_STF, COD_STUFF, 4, DT_TXT}, {OP_SWP, COD_SWAP, 2, RES_OPD}, {OP_SPLNUM, COD_SPELLNUMBER, 1, DT_TXT},
    {OP_SPLMNY, COD_SPELLMONEY, 1, DT_TXT}, {OP_DTN, COD_DATETONUMBER, 1, DT_NUM},
    {OP_DTT, COD_DATETOTEXT, 2, DT_TXT}, {OP_NTT, COD_NUMBERTOTEXT, 2, DT_TXT},
    {OP_NTD, COD_NUMBERTODATE, 1, DT_DAT}, {OP_TTN, COD_TEXTTONUMBER, 2, DT_NUM},
    {OP_TTD, COD_TEXTTODATE, 2, DT_DAT}, {OP_FMTDAT, COD_FORMATDATE, 2, DT_TXT},
    {OP_FMTNUM, COD_FORMATNUMBER, 2, DT_TXT}, {OP_MON, COD_MONTH, 1, DT_NUM}, {OP_DAY, COD_DAY, 1, DT_NUM},
    {OP_YER, COD_YEAR, 1, DT_NUM}, {OP_QTR, COD_QUARTER, 1, DT_NUM}, {OP_HAF, COD_HALF, 1, DT_NUM},
    {OP_DAYWEK, COD_DAYOFWEEK, 1, DT_NUM}, {OP_WEKMON, COD_WEEKOFMONTH, 1, DT_NUM},
    {OP_DAYNAM, COD_DAYNAME, 1, DT_TXT}, {OP_MONNAM, COD_MONTHNAME, 1, DT_TXT},
    {OP_YMD, COD_YMDTODATE, 3, DT_DAT}, {OP_ADDDAY, COD_ADDDAYS, 2, RES_OPD},
    {OP_ADDWEK, COD_ADDWEEKS, 2, RES_OPD}, {OP_ADDMON, COD_ADDMONTHS, 2, RES_OPD},
    {OP_ADDYER, COD_ADDYEARS, 2, RES_OPD}, {OP_SUBDAY, COD_SUBDAYS, 2, RES_OPD},
    {OP_SUBWEK, COD_SUBWEEKS, 2, RES_OPD}, {OP_SUBMON, COD_SUBMONTHS, 2, RES_OPD},
    {OP_SUBYER, COD_SUBYEARS, 2, RES_OPD}, {OP_DAYBET, COD_DAYSBETWEEN, 2, DT_NUM},
    {OP_WEKBET, COD_WEEKSBETWEEN, 2, DT_NUM}, {OP_MONBET, COD_MONTHSBETWEEN, 2, DT_NUM},
    {OP_YERBET, COD_YEARSBETWEEN, 2, DT_NUM}, {OP_IN, COD_IN, 3, DT_NUM}, {OP_ISNUL, COD_ISNULL, 1, DT_NUM},
    {OP_FV, COD_FV, 5, RES_OPD}, {OP_PMT, COD_PMT, 5, RES_OPD}, {OP_PV, COD_PV, 5, RES_OPD},
    {OP_PRV, COD_PREVIOUS, 1, RES_OPD}, {OP_RND, COD_ROUND, 1, RES_OPD}, {OP_TRN, COD_TRUNCATE, 1, RES_OPD},
    {OP_LOK, COD_LOOKUP, -1, RES_NOD}, {OP_SQL, COD_SQL, -1, RES_NOD}, {OP_CAS, COD_CAS, -1, RES_NOD},
    {OP_UDF, COD_UDF, -1, RES_NOD},
};

const gendef* fndgen(uint8_t op) {
  for (const gendef& g : gentbl)
    if (g.op == op) return &g;
  return nullptr;
}

xprnod* opdnod(const xprnod* n, int i) { return i < n->opdcnt ? xpropd(n)[i] : nullptr; }

// The end step of every translation that produced a result.
int endstp(engctx* ctx, engsct** req, bool nonereq, VBL* res, engsct* noted) {
  if (nonereq) *req = res->sctdon;
  if (!res->allsct) res->allsct = noted;
  if ((res->flg & VBF_NOPAG) && !chkpagsct(ctx, *req)) return 0;
  return xfail ? 0 : 1;
}

// A literal of the datatype; the caller stores the payload.
int mklit(engctx* ctx, uint8_t dattyp, VBL** out, val** v) { return crelitnew(ctx, dattyp, out, v); }

// The operand section of a record: the latest of its operands' sctdon.
engsct* opdsct(engctx* ctx, VBL* const* opd, int n, engsct* req) {
  engsct* s = nullptr;
  for (int i = 0; i < n; ++i) {
    if (!opd[i] || !opd[i]->sctdon) continue;
    s = s ? lat(ctx, s, opd[i]->sctdon) : opd[i]->sctdon;
  }
  return s ? s : req;
}

// The field's variable for a use in the section: the one output there, else the most
// nested one.
VBL* fndfldvbl(datobj* d, engsct* req) {
  VBL* best = d->vbl;
  for (VBL* v = d->vbl; v; v = v->datobjvbllst) {
    if (req && v->outsct == req) return v;
    if (best && isnstsct(v->outsct, best->outsct)) best = v;
  }
  return best;
}

int cvtleaf(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  bool none = *req == nullptr;
  val* v = nullptr;
  VBL* l = nullptr;
  switch (n->op) {
    case OP_NUM:
    case OP_PI:
    case OP_DEFDIG:
      if (!mklit(ctx, DT_NUM, &l, &v)) return 0;
      v->itm.dbl = n->op == OP_PI ? 3.141592653589793 : n->op == OP_NUM ? n->val.dbl : 0.0;
      break;
    case OP_STR:
    case OP_DEFPIC:
    case OP_DEFEXC: {
      if (!mklit(ctx, DT_TXT, &l, &v)) return 0;
      const char* t = n->op == OP_STR ? static_cast<const char*>(n->val.ptr) : nullptr;
      if (t) {
        if (!(v->itm.txt.ptr = dupstr(ctx->app, t))) return 0;
        v->itm.txt.len = static_cast<int32_t>(std::strlen(t));
      }
      break;
    }
    case OP_DAT:
    case OP_TIM:
    case OP_SYSDATTIM: {
      if (!mklit(ctx, DT_DAT, &l, &v)) return 0;
      double d = 0;
      if (n->op != OP_TIM && !getdattdy(ctx, &d)) return 0;
      if (n->op != OP_DAT) d += gettimday();
      v->itm.dbl = d;
      break;
    }
    default:
      dspasrt(ctx->app, "cpx", 0, kmod);
      return 0;
  }
  *slot = l;
  return endstp(ctx, req, none, l, ctx->rpthdr);
}

int cvtfld(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  bool none = *req == nullptr;
  auto* obj = static_cast<docobj*>(n->val.ptr);
  datobj* d = obj ? datrec(obj) : nullptr;
  if (!d || !d->vbl) {
    dspasrt(ctx->app, "fldref", 0, kmod);
    return 0;
  }
  d->kndflg |= DKF_USED;
  VBL* v = fndfldvbl(d, *req);
  if (none) *req = v->sctdon;
  if (v->knd == VK_COL && ispag(v->outsct) && *req && !ispag(*req)) {
    VBL* nv = d->vbl;
    if (!clnvbl(ctx, *req, &nv)) return 0;
    nv->ref = nullptr;
    v = nv;
  }
  *slot = v;
  return endstp(ctx, req, none, v, ctx->cursct);
}

// PAGENUMBER and RUNNINGDATETIME.
int cvtrun(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  bool none = *req == nullptr;
  bool pag = n->op == OP_PAGNUM;
  if (none && !creengsct(ctx, pag ? SK_PAGHDR : SK_BDY, 0, req)) return 0;
  COD* c = mkcod(ctx, pag ? COD_PAGENUMBER : COD_RUNNINGDATETIME, CDF_CHG, 0);
  if (!c) return 0;
  VBL* r = nullptr;
  uint8_t t = pag ? DT_NUM : DT_DAT;
  if (!setcodres(ctx, *req, c, &r, t)) return 0;
  if (pag) r->flg |= VBF_PAGNUM;
  r->dattyp = r->outdattyp = t;
  appcodsct(*req, c);
  r->allsct = *req;
  *slot = r;
  return endstp(ctx, req, false, r, nullptr);
}

// The digits of ROUND and TRUNCATE: an Integer literal.
int cvtdig(engctx* ctx, xprnod* n, VBL** slot) {
  double d = 0;
  if (n && n->op == OP_NUM) {
    d = std::trunc(n->val.dbl);
  } else if (!n || n->op != OP_DEFDIG) {
    dspasrt(ctx->app, "ntd", 0, kmod);
    return 0;
  }
  if (d < -15 || d > 15) {
    dspmsglog(ctx->app, MSG_EXCL, nullptr, 1614, -15, 15, curnam());
    return 0;
  }
  VBL* l;
  val* v;
  if (!mklit(ctx, DT_INT, &l, &v)) return 0;
  v->itm.lng = static_cast<int32_t>(d);
  l->allsct = ctx->rpthdr;
  *slot = l;
  return 1;
}

int cvtgen(engctx* ctx, engsct** req, xprnod* n, const gendef& g, VBL** slot) {
  appctx* app = ctx->app;
  bool none = *req == nullptr;
  bool udf = g.cod == COD_UDF;
  bool rnd = g.cod == COD_ROUND || g.cod == COD_TRUNCATE;
  // The node's operands in the order of the record's slots.
  xprnod* src[OPDMAX] = {};
  int nopd = g.nopd >= 0 ? g.nopd : n->opdcnt;
  int qryslot = -1;
  inp* qry = nullptr;
  if (g.cod == COD_LOOKUP || g.cod == COD_SQL) {
    bool lkp = g.cod == COD_LOOKUP;
    xprnod* q = opdnod(n, lkp ? 1 : 0);
    qry = q ? static_cast<inp*>(q->val.ptr) : nullptr;
    xprnod* opt = opdnod(n, lkp ? 3 : 2);
    bool has = opt && opt->op != OP_DEFEXC;
    if (lkp) {
      src[0] = opdnod(n, 0);
      src[1] = opdnod(n, 2);
      src[2] = has ? opt : nullptr;
      qryslot = 3;
      nopd = has ? 3 : 2;
    } else {
      src[0] = opdnod(n, 1);
      src[1] = has ? opt : nullptr;
      qryslot = 2;
      nopd = has ? 2 : 1;
    }
  } else {
    if (nopd > OPDMAX) nopd = OPDMAX;
    for (int i = 0; i < nopd; ++i) src[i] = opdnod(n, i);
  }
  int nslot = qryslot >= 0 ? 4 : nopd > 4 ? nopd : 4;
  COD* c = mkcod(ctx, g.cod, CDF_CHG, static_cast<uint8_t>(nslot));
  if (!c) return 0;
  unplaced up(ctx);
  up.add(c);
  if (udf) c->udf = n->mcr;
  VBL* opd[OPDMAX] = {};
  bool cnst = true;
  int ntr = rnd ? 1 : nopd;  // ROUND and TRUNCATE translate their value alone
  for (int i = 0; i < ntr; ++i) {
    if (!src[i]) continue;
    engsct* r = *req;
    if (!cvtxprnod(ctx, &r, src[i], &opd[i])) return 0;
    if (!chkcrsagg(ctx, opd[i])) return 0;
    if (*req && ispag(*req) && udf) {
      if ((opd[i]->flg & VBF_NOPAG) || opd[i]->knd == VK_USR) {
        sctname sn(ctx, *req);
        dspmsglog(app, MSG_EXCL, nullptr, 1330, curnam(), sn.txt);
        return 0;
      }
      if (opd[i]->sctdon && !ispag(opd[i]->sctdon) && bef(ctx, ctx->bdy, opd[i]->sctdon)) {
        dspmsglog(app, MSG_EXCL, nullptr, 1650, curnam());
        return 0;
      }
      opd[i]->flg |= VBF_PAGOPD;
    } else if (!chkpagnum(ctx, opd[i])) {
      return 0;
    }
    if (!isconst(opd[i])) cnst = false;
  }
  if (rnd && !cvtdig(ctx, opdnod(n, 1), &opd[1])) return 0;
  if (g.cod == COD_PREVIOUS && opd[0]) opd[0]->flg |= VBF_KEP2;
  engsct* os = opdsct(ctx, opd, ntr, *req);
  engsct* tgt;
  if (*req) {
    tgt = ispag(*req) && udf ? *req : lat(ctx, os, *req);
  } else {
    tgt = os;
    *req = os;
  }
  if (xfail) return 0;
  if (!udf && !chkpagsct(ctx, *req)) return 0;
  VBL* res = nullptr;
  if (!setcodres(ctx, tgt, c, &res, DT_NUM)) return 0;
  if (!udf) res->flg |= VBF_NOPAG;
  res->flg &= ~VBF_CRS;
  // Datatypes.
  if (g.res != RES_OPD) {
    res->dattyp = res->outdattyp = g.res == RES_NOD ? n->dattyp : g.res;
    if (g.cod == COD_YMDTODATE)
      for (int i = 0; i < 3; ++i) {
        int conv = 0;
        if (!cvtvbltyp(ctx, &opd[i], DT_NUM, &conv)) return 0;
        if (conv) cnst = false;
      }
  } else {
    uint8_t t;
    if (g.cod == COD_IF) {
      t = opd[1] ? opd[1]->dattyp : n->dattyp;
      int conv = 0;
      if (!cvtvbltyp(ctx, &opd[0], DT_BOL, &conv)) return 0;
      if (conv) cnst = false;
    } else if (ntr >= 2) {
      if (!cmpdattyp(ctx, opd[0]->dattyp, opd[1]->dattyp, &t)) return 0;
    } else {
      t = opd[0]->dattyp;
    }
    res->dattyp = res->outdattyp = t;
    if (g.cod != COD_IF) {
      int conv = 0;
      if (!cvtvbltyp(ctx, &opd[0], t, &conv)) return 0;
      if (ntr >= 2 && !cvtvbltyp(ctx, &opd[1], t, &conv)) return 0;
      if (conv) cnst = false;
    }
  }
  if (cnst) {
    res->sctdon = *req;
    tgt = *req;
    if (trcflg & TRC_E)
      wrtlogf(app, "allalwdon: don=%lx, out=%lx\n", reinterpret_cast<uintptr_t>(res->sctdon),
              reinterpret_cast<uintptr_t>(tgt));
  }
  for (int i = 0; i < nslot && i < OPDMAX; ++i) c->opd[i] = opd[i];
  if (qryslot >= 0) c->opd[qryslot] = qry;
  if (*req && ispag(*req) && udf) {
    res->flg |= VBF_PAGRES;
  } else if (!cnst && befpag(ctx, *req, os)) {
    if (!lnkhdrsum(ctx, res, ntr, opd, *req, nullptr)) return 0;
    c->flg &= ~CDF_ALL;
  }
  up.plc(tgt, c);
  if (c->flg & CDF_ALL) res->allsct = tgt;
  for (int i = 0; i < ntr; ++i)
    if (!lnkopd(ctx, res, opd[i], *req)) return 0;
  *slot = res;
  return endstp(ctx, req, none, res, nullptr);
}

// COUNT and RUNNINGCOUNT.
int cvtcnt(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  appctx* app = ctx->app;
  bool none = *req == nullptr;
  bool run = n->op == OP_RUNCNT;
  uint16_t cod = run ? COD_RUNNINGCOUNT : COD_COUNT;
  if (!chkpagsct(ctx, *req)) return 0;
  xprnod* itm = opdnod(n, 1);
  xprnod* mtx = run ? nullptr : opdnod(n, 2);
  engsct *isc, *f;
  if (!getrngsct(ctx, itm ? itm : nullptr, &isc, cod) || !getrngsct(ctx, opdnod(n, 0), &f, cod)) return 0;
  if (!isc || !f) {
    dspasrt(app, "cnt", 0, kmod);
    return 0;
  }
  engsct* c = fstsib(ctx, isc);
  engsct* s = fstsib(ctx, f);
  VBL* t;
  if (!crevbltmp(ctx, &t, DT_NUM, f)) return 0;
  t->outdattyp = DT_NUM;
  COD* rst = mkcod(ctx, COD_NOP, CDF_ALL, 4);
  if (!rst) return 0;
  unplaced up(ctx);
  up.add(rst);
  rst->resvbl = t;
  bool col = false;
  if (f == ctx->crscolftr && f) {
    t->flg |= VBF_CRS;
    if (!chkcrshdr(ctx, *req)) return 0;
  }
  if (mtx && mtx->op != OP_DEFCOL) {
    engsct* ms;
    if (mtx->op != OP_GRP || !getrngsct(ctx, mtx, &ms, cod) || ms != ctx->crscolftr || !ctx->crscolvbl) {
      dspasrt(app, nullptr, 0, kmod);
      return 0;
    }
    col = true;
    rst->opd[0] = ctx->crscolvbl;
    t->flg |= VBF_CRSCOLAGG;
    cod = COD_COUNTCOL;
    s = fstsib(ctx, ctx->crscolftr);
    if (!chkcrshdr(ctx, *req)) return 0;
  }
  up.plc(s, rst);
  engsct* p = nullptr;
  if (run) {
    if (!*req && !creengsct(ctx, SK_BDY, 0, req)) return 0;
    p = fstsib(ctx, *req);
    rst->cod = COD_CLEAR;
    if (!plccod(ctx, p, COD_RUNNINGCOUNT, CDF_ALL, t)) return 0;
    t->sctdon = lstsib(ctx, p);
    if (isnstsct(f, *req)) {
      dspmsglog(app, MSG_EXCL, nullptr, 1328, curnam());
      return 0;
    }
  }
  if (isnstsct(s, c)) {
    dspmsglog(app, MSG_EXCL, nullptr, 1327, getcodnam(app, cod), curnam());
    return 0;
  }
  uint16_t flg = CDF_CHG;
  if (run && isnstsct(p, c)) flg |= CDF_ALL | CDF_DON;
  COD* k = plccod(ctx, c, cod, flg, t, 4);
  if (!k) return 0;
  if (col) k->opd[1] = ctx->crscolvbl;
  if (!plccod(ctx, run ? t->sctdon : f, COD_NOP, CDF_DON, t)) return 0;
  t->flg |= VBF_NOPAG;
  if (run && !derrptend(ctx, t)) return 0;
  *slot = t;
  return endstp(ctx, req, none, t, nullptr);
}

bool isvarfam(uint8_t op) { return op == OP_VAR || op == OP_VARP || op == OP_STD || op == OP_STDP; }

// SUM, AVG, MAX, MIN, the variance family and RUNNINGSUM.
int cvtagg(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  appctx* app = ctx->app;
  bool none = *req == nullptr;
  uint8_t op = n->op;
  bool run = op == OP_RUNSUM;
  uint16_t cod;
  switch (op) {
    case OP_SUM: cod = COD_SUM; break;
    case OP_AVG: cod = COD_AVERAGE; break;
    case OP_MAX: cod = COD_MAX; break;
    case OP_MIN: cod = COD_MIN; break;
    case OP_VAR: cod = COD_VAR; break;
    case OP_VARP: cod = COD_VARP; break;
    case OP_STD: cod = COD_STDEV; break;
    case OP_STDP: cod = COD_STDEVP; break;
    default: cod = COD_RUNNINGSUM; break;
  }
  uint16_t fincod = cod;
  if (!chkpagsct(ctx, *req)) return 0;
  VBL* t;
  if (!crevbltmp(ctx, &t, DT_NUM, nullptr)) return 0;
  COD* a = mkcod(ctx, cod, CDF_CHG, 4);
  if (!a) return 0;
  unplaced up(ctx);
  up.add(a);
  engsct* none2 = nullptr;
  VBL* e = nullptr;
  if (!cvtxprnod(ctx, &none2, opdnod(n, 0), &e)) return 0;
  if (!chkpagnum(ctx, e) || !chkcrsagg(ctx, e)) return 0;
  a->opd[0] = e;
  t->dattyp = t->outdattyp = e->dattyp;
  engsct* easl = lstsib(ctx, alldon(e));
  engsct* asct = lat(ctx, e->sctdon, easl);
  engsct* g;
  if (!getrngsct(ctx, opdnod(n, 1), &g, cod)) return 0;
  if (!g) {
    dspasrt(app, "agg", 0, kmod);
    return 0;
  }
  if (run && !chkcrsgrp(ctx, g)) return 0;
  if (g == ctx->crscolftr) t->flg |= VBF_CRS;
  bool col = false;
  xprnod* mtx = run ? nullptr : opdnod(n, 2);
  if (mtx && mtx->op != OP_DEFCOL) {
    engsct* ms;
    if (mtx->op != OP_GRP || !getrngsct(ctx, mtx, &ms, cod) || ms != ctx->crscolftr || !ctx->crscolvbl) {
      dspasrt(app, "crscx", 0, kmod);
      return 0;
    }
    a->opd[1] = ctx->crscolvbl;
    if (!chkcrshdr(ctx, *req)) return 0;
    switch (cod) {
      case COD_AVERAGE: a->cod = COD_AVGCOLUMN; break;
      case COD_SUM: a->cod = COD_SUMCOLUMN; break;
      case COD_RUNNINGSUM: a->cod = COD_RUNNINGSUMCOL; break;
      case COD_MAX: a->cod = COD_MAXCOLUMN; break;
      case COD_MIN: a->cod = COD_MINCOLUMN; break;
      default: break;
    }
    col = true;
  }
  if (g == ctx->crscolftr) {
    if (!ctx->crscolvbl) {
      dspasrt(app, nullptr, 0, kmod);
      return 0;
    }
    a->opd[1] = ctx->crscolvbl;
    if (!chkcrshdr(ctx, *req)) return 0;
  }
  engsct* s = fstsib(ctx, col ? ctx->crscolftr : g);
  engsct* f = lat(ctx, lstsib(ctx, g), e->sctdon);
  a->resvbl = t;
  if (xfail) return 0;
  if (isnstsct(f, asct)) {
    sctname fn(ctx, f), an(ctx, asct);
    dspmsglog(app, MSG_EXCL, nullptr, 1313, curnam(), fn.txt, an.txt);
    return 0;
  }
  COD* rst = plccod(ctx, s, COD_NOP, CDF_ALL, t, 4);
  if (!rst) return 0;
  if (col) {
    t->flg |= VBF_CRSCOLAGG;
    rst->opd[0] = ctx->crscolvbl;
  }
  t->allsct = s;
  COD* que = nullptr;
  if (!col && bef(ctx, easl, e->sctdon)) {
    que = plccod(ctx, alldon(e), COD_NOP, CDF_QUE, t, 4);
    if (!que) return 0;
    que->opd[0] = e;
  }
  engsct* p = nullptr;
  if (run) {
    if (!*req && !creengsct(ctx, SK_BDY, 0, req)) return 0;
    p = fstsib(ctx, *req);
    if (isnstsct(p, e->sctdon)) {
      sctname en(ctx, e->sctdon);
      dspmsglog(app, MSG_EXCL, nullptr, 1325, curnam(), en.txt);
      return 0;
    }
    if (!isnstsct(*req, g)) {
      sctname gn(ctx, g);
      dspmsglog(app, MSG_EXCL, nullptr, 1326, curnam(), gn.txt);
      return 0;
    }
    rst->cod = COD_CLEAR;
    if (!plccod(ctx, p, COD_RUNNINGSUM, static_cast<uint16_t>(CDF_ALL | (que ? CDF_QUE : 0)), t)) return 0;
  }
  up.plc(asct, a);
  t->sctdon = run ? lstsib(ctx, p) : f;
  // Completion by family.
  auto aux = [&](VBL** out, uint16_t colflg) -> int {
    if (!crevbltmp(ctx, out, DT_NUM, t->sctdon)) return 0;
    VBL* x = *out;
    x->outdattyp = DT_NUM;
    x->aggvbl = t;
    if (col) x->flg |= VBF_CRSCOLAGG | colflg;
    if (!plccod(ctx, s, COD_NOP, CDF_ALL, x, col ? 4 : 0)) return 0;
    if (!plccod(ctx, t->sctdon, COD_NOP, CDF_DON, x)) return 0;
    x->allsct = s;
    int conv = 0;
    return cvtvbltyp(ctx, out, t->dattyp, &conv);
  };
  if (isvarfam(op)) {
    a->cod = col ? COD_SUMVARCOL : COD_SUMVAR;
    VBL *q, *k;
    if (!aux(&q, VBF_CRSCOLAGGAVG) || !aux(&k, VBF_CRSCOLAGGAVG2)) return 0;
    VBL* crs = static_cast<VBL*>(a->opd[1]);
    a->opd[1] = q;
    a->opd[2] = k;
    a->opd[3] = crs;
    if (que) {
      que->opd[1] = q;
      que->opd[2] = k;
    }
    uint16_t fc = fincod;
    if (col) fc = cod == COD_VAR ? COD_VARCOL : cod == COD_VARP ? COD_VARPCOL : cod == COD_STDEV ? COD_STDEVCOL : COD_STDEVPCOL;
    COD* fin = plccod(ctx, f, fc, CDF_CHG | CDF_DON, t, 4);
    if (!fin) return 0;
    fin->opd[0] = q;
    fin->opd[1] = k;
  } else if (op == OP_AVG) {
    bool avgcol = a->cod == COD_AVGCOLUMN;
    a->cod = avgcol ? COD_SUMAVGCOL : COD_SUMAVERAGE;
    VBL* k;
    if (!aux(&k, VBF_CRSCOLAGGAVG)) return 0;
    a->opd[2] = a->opd[1];
    a->opd[1] = k;
    if (que) que->opd[1] = k;
    COD* fin = plccod(ctx, f, avgcol ? COD_AVGCOLUMN : COD_AVERAGE, CDF_CHG | CDF_DON, t, 4);
    if (!fin) return 0;
    fin->opd[0] = k;
  } else if (!plccod(ctx, t->sctdon, COD_SERIESDONE, CDF_DON, t)) {
    return 0;
  }
  t->flg |= VBF_NOPAG;
  if (run && !derrptend(ctx, t)) return 0;
  if (none) *req = g;
  if (!lnkopd(ctx, t, e, *req)) return 0;
  *slot = t;
  return endstp(ctx, req, false, t, nullptr);
}

// PERCENTOFTOTAL and RANK.
int cvtpct(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  appctx* app = ctx->app;
  bool none = *req == nullptr;
  bool pct = n->op == OP_PCT;
  uint16_t cod = pct ? COD_PERCENTOFTOTAL : COD_RANK;
  sethdrflg(ctx, pct ? RSF_PCTTOT : RSF_RANK);
  if (trcflg & TRC_E) wrtlogf(app, pct ? "Pct for %s\n" : "Rnk for %s\n", curnam());
  if (!chkpagsct(ctx, *req)) return 0;
  VBL* t;
  if (!crevbltmp(ctx, &t, DT_NUM, nullptr)) return 0;
  t->outdattyp = pct ? DT_NUM : DT_INT;
  COD* r = mkcod(ctx, cod, CDF_CHG | CDF_DON, 4);
  if (!r) return 0;
  unplaced up(ctx);
  up.add(r);
  engsct* g;
  if (!getrngsct(ctx, opdnod(n, 1), &g, cod)) return 0;
  if (!g) {
    dspasrt(app, "pct", 0, kmod);
    return 0;
  }
  if (!chkcrsgrp(ctx, g)) return 0;
  engsct* none2 = nullptr;
  VBL* e = nullptr;
  if (!cvtxprnod(ctx, &none2, opdnod(n, 0), &e)) return 0;
  if (!chkpagnum(ctx, e) || !chkcrsagg(ctx, e)) return 0;
  int conv = 0;
  if (!cvtvbltyp(ctx, &e, DT_NUM, &conv)) return 0;
  r->opd[0] = e;
  engsct* f = lat(ctx, g, e->sctdon);
  t->sctdon = f;
  if (none) *req = alldon(e);
  if (xfail) return 0;
  sctname rn(ctx, *req);
  if (isnstsct(e->sctdon, g) || isprmlit(e)) {
    if (!isnstsct(*req, g)) {
      dspmsglog(app, MSG_EXCL, nullptr, 1322, getcodnam(app, cod), curnam(), rn.txt);
      return 0;
    }
    if (!isnstsct(*req, e->sctdon) || isprmlit(e)) {
      r->resvbl = t;
      if (!plccod(ctx, *req, COD_NOP, CDF_ALL, t)) return 0;
      t->allsct = *req;
      COD* l;
      if (!lnkhdrsum(ctx, t, 1, &e, lat(ctx, *req, alldon(e)), &l)) return 0;
      l->flg &= ~CDF_ALL;
      up.plc(f, r);
      t->flg |= VBF_NOPAG;
      if (!lnkopd(ctx, t, e, *req)) return 0;
      *slot = t;
      return endstp(ctx, req, false, t, nullptr);
    }
    sctname en(ctx, e->sctdon);
    dspmsglog(app, MSG_EXCL, nullptr, 1321, getcodnam(app, cod), curnam(), rn.txt, en.txt);
    return 0;
  }
  sctname gn(ctx, g), en(ctx, e->sctdon);
  dspmsglog(app, MSG_EXCL, nullptr, 1321, getcodnam(app, cod), curnam(), gn.txt, en.txt);
  return 0;
}

// IIF and ICASE: each operand after the first carries its own code list, run only when
// its value is needed.
int cvtimd(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  appctx* app = ctx->app;
  bool none = *req == nullptr;
  bool iif = n->op == OP_IIF;
  int cnt = n->opdcnt;
  if (cnt > OPDMAX) cnt = OPDMAX;
  COD* c = mkcod(ctx, iif ? COD_IIF : COD_ICASE, CDF_CHG, static_cast<uint8_t>(cnt > 4 ? cnt : 4));
  if (!c) return 0;
  unplaced up(ctx);
  up.add(c);
  VBL* opd[OPDMAX] = {};
  CODLST saved;
  bool crs = false;
  for (int i = 0; i < cnt; ++i) {
    if (i >= 1) {
      if (i == 1) saved = (*req)->codlst;
      (*req)->codlst = CODLST{};
    }
    engsct* r = *req;
    if (!cvtxprnod(ctx, &r, opdnod(n, i), &opd[i])) {
      if (i >= 1) (*req)->codlst = saved;
      return 0;
    }
    if (i == 0 && !*req) *req = opd[0]->sctdon;
    if (i >= 1) {
      if (opd[i]->codhed) {  // a variable used twice keeps the list of its first use
        COD* tl = opd[i]->codtal;
        tl->nxt = (*req)->codlst.hed;
        if ((*req)->codlst.tal) opd[i]->codtal = (*req)->codlst.tal;
      } else {
        opd[i]->codhed = (*req)->codlst.hed;
        opd[i]->codtal = (*req)->codlst.tal;
      }
    }
    VBL* o = opd[i];
    bool ok = isconst(o) || o->sctdon == *req;
    if (!ok) {
      if (i >= 1) (*req)->codlst = saved;
      dspmsglog(app, MSG_EXCL, nullptr, 1974);
      return 0;
    }
    if (!chkcrsagg(ctx, o) || !chkpagnum(ctx, o)) {
      if (i >= 1) (*req)->codlst = saved;
      return 0;
    }
    if (o->flg & VBF_CRS) crs = true;
  }
  if (cnt > 1) (*req)->codlst = saved;
  if (!*req || !chkpagsct(ctx, *req)) return 0;
  VBL* res = nullptr;
  if (!setcodres(ctx, *req, c, &res, DT_NUM)) return 0;
  res->flg |= VBF_NOPAG;
  if (crs) res->flg |= VBF_CRS;
  if (iif) {
    res->dattyp = res->outdattyp = opd[1] ? opd[1]->dattyp : n->dattyp;
    int conv = 0;
    if (!cvtvbltyp(ctx, &opd[0], DT_BOL, &conv)) return 0;
  } else {
    res->dattyp = res->outdattyp = cnt > 2 && opd[2] ? opd[2]->dattyp : n->dattyp;
  }
  for (int i = 0; i < cnt; ++i) c->opd[i] = opd[i];
  up.plc(*req, c);
  res->allsct = *req;
  for (int i = 0; i < cnt; ++i)
    if (!lnkopd(ctx, res, opd[i], *req)) return 0;
  *slot = res;
  return endstp(ctx, req, none, res, nullptr);
}

// BUCKETTABLE(bucket section, insert section, expression, kind, ...).
int cvtbkt(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  appctx* app = ctx->app;
  bool none = *req == nullptr;
  int k = (n->opdcnt - 2) / 2;
  if (!chkpagsct(ctx, *req)) return 0;
  VBL* t;
  if (!crevbltmp(ctx, &t, DT_BKT, nullptr)) return 0;
  t->outdattyp = DT_NUM;
  unplaced up(ctx);
  COD* bgn = mkcod(ctx, COD_BKTCRE, CDF_CHG | CDF_ALL, static_cast<uint8_t>(k));
  if (bgn) up.add(bgn);
  COD* row = bgn ? mkcod(ctx, COD_BKTROW, CDF_CHG, static_cast<uint8_t>(k + 1)) : nullptr;
  if (row) up.add(row);
  COD* end = row ? mkcod(ctx, COD_BKTEND, CDF_CHG, 0) : nullptr;
  if (!end) return 0;
  up.add(end);
  bgn->resvbl = t;
  end->resvbl = t;
  row->opd[0] = t;
  engsct* isc;
  if (!getrngsct(ctx, opdnod(n, 1), &isc, COD_BKTCRE)) return 0;
  if (!isc || !chkcrsgrp(ctx, isc)) return 0;
  engsct* r = isc;
  VBL* last = nullptr;
  for (int i = 0; i < k; ++i) {
    engsct* none2 = nullptr;
    VBL* e = nullptr;
    if (!cvtxprnod(ctx, &none2, opdnod(n, 2 + 2 * i), &e)) return 0;
    if (!chkcrsagg(ctx, e) || !chkpagnum(ctx, e)) return 0;
    row->opd[i + 1] = e;
    last = e;
    engsct* don = e->knd == VK_LIT ? alldon(e) : lat(ctx, e->sctdon, lstsib(ctx, alldon(e)));
    r = lat(ctx, r, don);
    engsct* none3 = nullptr;
    VBL* kl = nullptr;
    if (!cvtxprnod(ctx, &none3, opdnod(n, 3 + 2 * i), &kl)) return 0;
    kl->dattyp = e->dattyp;
    kl->dat = e->dat;
    if (!chkcrsagg(ctx, kl)) return 0;
    bgn->opd[i] = kl;
  }
  engsct* b;
  if (!getrngsct(ctx, opdnod(n, 0), &b, COD_BKTCRE)) return 0;
  if (!b || !chkcrsgrp(ctx, b)) return 0;
  engsct* bf = fstsib(ctx, b);
  engsct* bl = lstsib(ctx, b);
  t->allsct = bf;
  t->sctdon = lat(ctx, bl, r);
  VBL* rr;
  if (!crevbltmp(ctx, &rr, DT_NUM, r)) return 0;
  rr->outdattyp = DT_NUM;
  row->resvbl = rr;
  if (bef(ctx, isc, r)) {
    if (!lnkhdrsum(ctx, rr, k + 1, reinterpret_cast<VBL* const*>(row->opd), isc, nullptr)) return 0;
  } else {
    row->flg |= CDF_ALL;
  }
  up.plc(r, row);
  if (xfail) return 0;
  if (!isnstsct(isc, bl)) {
    sctname bn(ctx, bl), in(ctx, isc);
    dspmsglog(app, MSG_EXCL, nullptr, 1902, curnam(), bn.txt, in.txt);
    return 0;
  }
  up.plc(bf, bgn);
  up.plc(bl, end);
  t->flg |= VBF_NOPAG;
  if (none) *req = b;
  if (!lnkopd(ctx, t, last, *req)) return 0;
  *slot = t;
  return endstp(ctx, req, false, t, nullptr);
}

}  // namespace

int cvtxprnod(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  if (!n) return 1;
  switch (n->op) {
    case OP_NUM: case OP_STR: case OP_PI: case OP_DEFPIC: case OP_DEFEXC: case OP_DAT: case OP_TIM:
    case OP_SYSDATTIM: case OP_DEFDIG:
      return cvtleaf(ctx, req, n, slot);
    case OP_FLD: return cvtfld(ctx, req, n, slot);
    case OP_CASVAL: return cvtxprnod(ctx, req, opdnod(n, 0), slot);
    case OP_PAGNUM:
    case OP_RUNDATTIM: return cvtrun(ctx, req, n, slot);
    case OP_CNT:
    case OP_RUNCNT: return cvtcnt(ctx, req, n, slot);
    case OP_SUM: case OP_AVG: case OP_MAX: case OP_MIN: case OP_VAR: case OP_VARP: case OP_STD:
    case OP_STDP: case OP_RUNSUM:
      return cvtagg(ctx, req, n, slot);
    case OP_PCT:
    case OP_RNK: return cvtpct(ctx, req, n, slot);
    case OP_ICAS:
    case OP_IIF: return cvtimd(ctx, req, n, slot);
    case OP_BKT: return cvtbkt(ctx, req, n, slot);
    default: break;
  }
  if (const gendef* g = fndgen(n->op)) return cvtgen(ctx, req, n, *g, slot);
  dspasrt(ctx->app, "cpx", 0, kmod);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Compiling one field

namespace {

// The field's variable: the placement's, else the one the definition points at.
VBL* fldvbl(datobj* d, varblk* ref) { return ref && ref->vbl ? ref->vbl : d->vbl; }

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
      dspmsglog(app, MSG_EXCL, nullptr, 1341, cur->nam);
      return 0;
    }
    if (ref == sav) {
      dspmsglog(app, MSG_EXCL, nullptr, 1342, curnam(), cur->nam);
      return 0;
    }
    if (!chkcir2(ctx, ref, cnt == 0 ? ref : sav, lim2, cnt2, dep + 1)) return 0;
  }
  return 1;
}

}  // namespace

int chkcir(engctx* ctx, datobj* fld) { return chkcir2(ctx, fld, fld, 1, 0, 0); }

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
        wrtlogf(app, "undepend: %s(%x:%x) on %s(%x:%x): vblref=%lx\n", l->waidat->nam, ptrseg(w), ptroff(w),
                fld->nam, ptrseg(v), ptroff(v), reinterpret_cast<uintptr_t>(l));
      if (!gca(ctx, l->waidat, l->wairef, l->sct)) return 0;
    }
  }
  return 1;
}

int gca(engctx* ctx, datobj* fld, varblk* ref, engsct* sct) {
  appctx* app = ctx->app;
  VBL* vbl = fldvbl(fld, ref);
  datobj* savfld = xprcurfld;
  COD* savass = ctx->curass;
  xprcurfld = fld;
  xfail = false;
  auto done = [&](int r) {
    ctx->curass = savass;
    xprcurfld = savfld;
    return r;
  };
  if (!chkcir(ctx, fld)) return done(0);
  int wait;
  if (!depend(ctx, fld, ref, sct, &wait)) return done(0);
  if (wait) return done(1);
  COD* ass;
  if (!crecod(ctx, &ass, COD_ASS, 1, 1, 1, 4)) return done(0);
  ctx->curass = ass;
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
  engsct* s = sct;
  VBL* x = nullptr;
  bool ok = cvtxprnod(ctx, &s, root, &x) && x && !xfail;
  frexprstk();
  if (!ok) {
    frestr(app, ass);
    return done(0);
  }
  ass->opd[0] = x;
  vbl->allsct = s;
  vbl->flg |= x->flg & (VBF_PAGNUM | VBF_CRSCOLAGG);
  if ((vbl->flg & VBF_PAGNUM) && sct && !ispag(sct)) {
    dspmsglog(app, MSG_EXCL, nullptr, 1329, fld->nam);
    frestr(app, ass);
    return done(0);
  }
  vbl->flg |= x->flg & (VBF_NOPAG | VBF_CRS);
  if ((vbl->flg & (VBF_CRS | VBF_CRSCOLAGG)) && sct) {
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
    ass->flg &= ~CDF_ALL;
    engsct* at = lat(ctx, lstsib(ctx, s), x->sctdon);
    appcodsct(at, ass);
    vbl->sctdon = at;
  }
  if (xfail) return done(0);
  int r = 1;
  if (ref) r = mkoutcod(ctx, vbl, ref, s);
  if (r) {
    vbl->flg |= VBF_CMP;
    r = undepend(ctx, fld, ref);
  }
  return done(r);
}
