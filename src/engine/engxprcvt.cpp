// The expression compiler: the translation of a formula tree into engine code records,
// node by node.
#include "engine/engxpr.h"

#include <cmath>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "engine/engcvt.h"
#include "engine/engexe.h"
#include "engine/enggen.h"
#include "engine/engllr.h"
#include "engine/engxprhlp.h"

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

// Each row drives cvtgen. EXTRACT takes three operands and gives text whatever their datatypes;
// ADD takes two and gets its datatype from them. A row has an effect only for an op that the
// switch in cvtxprnod does not handle, because the table is searched after it.
constexpr gendef gentbl[] = {
    {OP_ADD, COD_ADD, 2, RES_OPD},
    {OP_SUB, COD_SUBTRACT, 2, RES_OPD},
    {OP_MUL, COD_MULTIPLY, 2, RES_OPD},
    {OP_DIV, COD_DIVIDE, 2, RES_OPD},
    {OP_NEG, COD_NEGATE, 1, RES_OPD},
    {OP_POW, COD_POWER, 2, RES_OPD},
    {OP_MOD, COD_MODULO, 2, RES_OPD},
    {OP_MAX2, COD_MAX2, 2, RES_OPD},
    {OP_MIN2, COD_MIN2, 2, RES_OPD},
    {OP_ABS, COD_ABSOLUTEVALUE, 1, RES_OPD},
    {OP_LOG, COD_LOG, 1, RES_OPD},
    {OP_EXP, COD_EXP, 1, RES_OPD},
    {OP_IF, COD_IF, 3, RES_OPD},
    {OP_AND, COD_ANF, 2, DT_BOL},
    {OP_OR, COD_OR, 2, DT_BOL},
    {OP_NOT, COD_NOT, 1, DT_BOL},
    {OP_EQL, COD_EQL, 2, DT_BOL},
    {OP_NEQ, COD_NEQ, 2, DT_BOL},
    {OP_GEQ, COD_GEQ, 2, DT_BOL},
    {OP_GTR, COD_GTR, 2, DT_BOL},
    {OP_LSS, COD_LSS, 2, DT_BOL},
    {OP_LEQ, COD_LEQ, 2, DT_BOL},
    {OP_LWR, COD_DOWNCASE, 1, DT_TXT},
    {OP_UPR, COD_UPCASE, 1, DT_TXT},
    {OP_TRM, COD_TRIM, 1, DT_TXT},
    {OP_TRML, COD_TRILLEFT, 1, DT_TXT},
    {OP_PRP, COD_PROPER, 1, DT_TXT},
    {OP_LEN, COD_LENGTH, 1, DT_NUM},
    {OP_WRDCNT, COD_WORDCOUNT, 1, DT_NUM},
    {OP_SER, COD_SEARCH, 2, DT_NUM},
    {OP_EXT, COD_EXTRACT, 3, DT_TXT},
    {OP_REP, COD_REPLICATE, 2, DT_TXT},
    {OP_WRD, COD_WORD, 2, DT_TXT},
    {OP_STF, COD_STUFF, 4, DT_TXT},
    {OP_SWP, COD_SWAP, 2, RES_OPD},
    {OP_SPLNUM, COD_SPELLNUMBER, 1, DT_TXT},
    {OP_SPLMNY, COD_SPELLMONEY, 1, DT_TXT},
    {OP_DTN, COD_DATETONUMBER, 1, DT_NUM},
    {OP_DTT, COD_DATETOTEXT, 2, DT_TXT},
    {OP_NTT, COD_NUMBERTOTEXT, 2, DT_TXT},
    {OP_NTD, COD_NUMBERTODATE, 1, DT_DAT},
    {OP_TTN, COD_TEXTTONUMBER, 2, DT_NUM},
    {OP_TTD, COD_TEXTTODATE, 2, DT_DAT},
    {OP_FMTDAT, COD_FORMATDATE, 2, DT_TXT},
    {OP_FMTNUM, COD_FORMATNUMBER, 2, DT_TXT},
    {OP_MON, COD_MONTH, 1, DT_NUM},
    {OP_DAY, COD_DAY, 1, DT_NUM},
    {OP_YER, COD_YEAR, 1, DT_NUM},
    {OP_QTR, COD_QUARTER, 1, DT_NUM},
    {OP_HAF, COD_HALF, 1, DT_NUM},
    {OP_DAYWEK, COD_DAYOFWEEK, 1, DT_NUM},
    {OP_WEKMON, COD_WEEKOFMONTH, 1, DT_NUM},
    {OP_DAYNAM, COD_DAYNAME, 1, DT_TXT},
    {OP_MONNAM, COD_MONTHNAME, 1, DT_TXT},
    {OP_YMD, COD_YMDTODATE, 3, DT_DAT},
    {OP_ADDDAY, COD_ADDDAYS, 2, RES_OPD},
    {OP_ADDWEK, COD_ADDWEEKS, 2, RES_OPD},
    {OP_ADDMON, COD_ADDMONTHS, 2, RES_OPD},
    {OP_ADDYER, COD_ADDYEARS, 2, RES_OPD},
    {OP_SUBDAY, COD_SUBDAYS, 2, RES_OPD},
    {OP_SUBWEK, COD_SUBWEEKS, 2, RES_OPD},
    {OP_SUBMON, COD_SUBMONTHS, 2, RES_OPD},
    {OP_SUBYER, COD_SUBYEARS, 2, RES_OPD},
    {OP_DAYBET, COD_DAYSBETWEEN, 2, DT_NUM},
    {OP_WEKBET, COD_WEEKSBETWEEN, 2, DT_NUM},
    {OP_MONBET, COD_MONTHSBETWEEN, 2, DT_NUM},
    {OP_YERBET, COD_YEARSBETWEEN, 2, DT_NUM},
    {OP_IN, COD_IN, 3, DT_NUM},
    {OP_ISNUL, COD_ISNULL, 1, DT_NUM},
    {OP_FV, COD_FV, 5, RES_OPD},
    {OP_PMT, COD_PMT, 5, RES_OPD},
    {OP_PV, COD_PV, 5, RES_OPD},
    {OP_PRV, COD_PREVIOUS, 1, RES_OPD},
    {OP_RND, COD_ROUND, 1, RES_OPD},
    {OP_TRN, COD_TRUNCATE, 1, RES_OPD},
    {OP_LOK, COD_LOOKUP, -1, RES_NOD},
    {OP_SQL, COD_SQL, -1, RES_NOD},
    {OP_CAS, COD_CAS, -1, RES_NOD},
    {OP_UDF, COD_UDF, -1, RES_NOD},
};

const gendef* fndgen(uint8_t op) {
  for (const gendef& g : gentbl)
    if (g.op == op) return &g;
  // Null makes cvtxprnod raise its assertion for an unknown op.
  return nullptr;
}

// Null past the node's operand count lets callers test for optional operands, and cvtxprnod
// accepts a null node without touching the slot.
xprnod* opdnod(const xprnod* n, int i) { return i < n->opdcnt ? xpropd(n)[i] : nullptr; }

// The end step of every translation that produced a result.
int endstp(engctx* ctx, engsct** req, bool nonereq, VBL* res, engsct* noted) {
  // The section has to be reported back before the page check below, which tests the section the
  // value ends up in, requested or chosen.
  if (nonereq) *req = res->sctdon;
  // Only an empty allsct is filled, so a translation that placed its own allocation keeps that
  // section.
  if (!res->allsct) res->allsct = noted;
  if ((res->flg & VBF_NOPAG) && !chkpagsct(ctx, *req)) return 0;
  return ctx->xfail ? 0 : 1;
}

// A literal of the datatype; the caller stores the payload.
int mklit(engctx* ctx, uint8_t dattyp, VBL** out, val** v) { return crelitnew(ctx, dattyp, out, v); }

// The operand section of a record: the latest of its operands' sctdon.
engsct* opdsct(engctx* ctx, VBL* const* opd, int n, engsct* req) {
  engsct* s = nullptr;
  for (int i = 0; i < n; ++i) {
    // An operand without a completion section puts no limit on where the record may run.
    if (!opd[i] || !opd[i]->sctdon) continue;
    s = s ? lat(ctx, s, opd[i]->sctdon) : opd[i]->sctdon;
  }
  // With no section among the operands the caller's request is returned, which may itself be null.
  return s ? s : req;
}

// Leaves become literals and place no code record. The default markers for digits, picture and
// exception become literals too: zero for the digits, a text without a string for the other two.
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
      // The clock is read while the formula is compiled, so the value is one fixed literal for the
      // whole run. A date alone skips the time, a time alone skips the date, and the combined op
      // adds both. RUNNINGDATETIME differs: cvtrun emits a record for it.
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

// A field reference yields the variable the field already has, so the field must have been
// compiled before this formula; without a variable the assertion is raised.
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
  // A column variable that is output in a page section cannot serve a use in the row cycle as
  // well, so that use gets a clone of the field's variable with its ref cleared.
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
  // Without a request, a page number is computed in the page header and a running date in the
  // body.
  if (none && !creengsct(ctx, pag ? SK_PAGHDR : SK_BDY, 0, req)) return 0;
  COD* c = mkcod(ctx, pag ? COD_PAGENUMBER : COD_RUNNINGDATETIME, CDF_CHG, 0);
  if (!c) return 0;
  // The record is registered here until up.plc puts it into a section's list; the error returns in
  // between leave while it is still unplaced.
  unplaced up(ctx);
  up.add(c);
  VBL* r = nullptr;
  uint8_t t = pag ? DT_NUM : DT_DAT;
  if (!setcodres(ctx, *req, c, &r, t)) return 0;
  // chkpagnum reads this flag to refuse a page number as an operand where it is not allowed.
  if (pag) r->flg |= VBF_PAGNUM;
  r->dattyp = r->outdattyp = t;
  up.plc(*req, c);
  r->allsct = *req;
  *slot = r;
  return endstp(ctx, req, false, r, nullptr);
}

// The digits of ROUND and TRUNCATE: an Integer literal.
int cvtdig(engctx* ctx, xprnod* n, VBL** slot) {
  double d = 0;
  if (n && n->op == OP_NUM) {
    // Truncation comes before the range check, so 2.7 counts as 2 and 15.9 passes as 15. An
    // omitted argument (OP_DEFDIG) leaves 0 digits.
    d = std::trunc(n->val.dbl);
  } else if (!n || n->op != OP_DEFDIG) {
    dspasrt(ctx->app, "ntd", 0, kmod);
    return 0;
  }
  if (d < -15 || d > 15) {
    dspmsglog(ctx->app, MSG_EXCL, nullptr, S_RNDDIG, -15, 15, curnam(ctx));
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

// Translates the operands first, then picks the section from the latest of them, fixes the
// datatypes, fills the record and places it. The order matters: the section depends on the
// operands, and a conversion may replace an operand, so the record's slots are filled only after
// the conversions.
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
  // LOOKUP and SQL hold their query as a pointer in one operand node, not as a formula, so it is
  // taken out here and never translated. LOOKUP's operands 0, 2 and 3 go to slots 0, 1 and 2 with
  // the query in slot 3; SQL's operands 1 and 2 go to slots 0 and 1 with the query in slot 2.
  if (g.cod == COD_LOOKUP || g.cod == COD_SQL) {
    bool lkp = g.cod == COD_LOOKUP;
    xprnod* q = opdnod(n, lkp ? 1 : 0);
    qry = q ? static_cast<inp*>(q->val.ptr) : nullptr;
    xprnod* opt = opdnod(n, lkp ? 3 : 2);
    // An OP_DEFEXC node stands for an omitted exception argument; its slot stays null and nopd
    // leaves it out.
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
  // A record has at least four slots, which also covers the query in slot 3; a user function with
  // six operands gets six.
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
    // Each operand works on its own copy of the request, so a section chosen for one operand is
    // not forced on the next.
    engsct* r = *req;
    if (!cvtxprnod(ctx, &r, src[i], &opd[i])) return 0;
    if (!chkcrsagg(ctx, opd[i])) return 0;
    // A user function is the one generic op that may run in a page section, and there its operands
    // may be page numbers. Values that must not appear on page sections, VK_USR variables and
    // values completed after the body are refused, as pages are composed apart from the row cycle.
    if (*req && ispag(*req) && udf) {
      if ((opd[i]->flg & VBF_NOPAG) || opd[i]->knd == VK_USR) {
        sctname sn(ctx, *req);
        dspmsglog(app, MSG_EXCL, nullptr, S_SCTREF, curnam(ctx), sn.txt);
        return 0;
      }
      if (opd[i]->sctdon && !ispag(opd[i]->sctdon) && bef(ctx, ctx->bdy, opd[i]->sctdon)) {
        dspmsglog(app, MSG_EXCL, nullptr, S_FTRPAG, curnam(ctx));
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
  // The digits literal of ROUND and TRUNCATE is left out, since ntr counts only the translated
  // operands.
  engsct* os = opdsct(ctx, opd, ntr, *req);
  engsct* tgt;
  if (*req) {
    // The record cannot run before its latest operand, so a request for the group 1 header with an
    // operand completed in the group 1 footer moves it to the footer. A user function in a page
    // section stays there.
    tgt = ispag(*req) && udf ? *req : lat(ctx, os, *req);
  } else {
    tgt = os;
    *req = os;
  }
  if (ctx->xfail) return 0;
  if (!udf && !chkpagsct(ctx, *req)) return 0;
  VBL* res = nullptr;
  if (!setcodres(ctx, tgt, c, &res, DT_NUM)) return 0;
  if (!udf) res->flg |= VBF_NOPAG;
  res->flg &= ~VBF_CRS;
  // Datatypes.
  if (g.res != RES_OPD) {
    res->dattyp = res->outdattyp = g.res == RES_NOD ? n->dattyp : g.res;
    // The three parts must be numbers. A converted part is a temporary filled by a record, so the
    // result can no longer be handled as constant.
    if (g.cod == COD_YMDTODATE)
      for (int i = 0; i < 3; ++i) {
        int conv = 0;
        if (!cvtvbltyp(ctx, &opd[i], DT_NUM, &conv)) return 0;
        if (conv) cnst = false;
      }
  } else {
    uint8_t t;
    if (g.cod == COD_IF) {
      // The second operand gives IF its datatype, while the first is converted to a boolean as the
      // condition.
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
      // Two operands are brought to the common datatype found by cmpdattyp. A single operand
      // already has datatype t, so nothing is converted for it.
      if (!cvtvbltyp(ctx, &opd[0], t, &conv)) return 0;
      if (ntr >= 2 && !cvtvbltyp(ctx, &opd[1], t, &conv)) return 0;
      if (conv) cnst = false;
    }
  }
  // With only constant operands there is nothing to wait for, so the value is completed in the
  // requested section itself.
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
  // Linking uses the result's completion section and page flags, so it has to follow the placement
  // decisions above.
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
  // Operand 1 names what is counted and operand 0 the range after which the count starts again.
  if (!getrngsct(ctx, itm ? itm : nullptr, &isc, cod) || !getrngsct(ctx, opdnod(n, 0), &f, cod)) return 0;
  if (!isc || !f) {
    dspasrt(app, "cnt", 0, kmod);
    return 0;
  }
  // The count runs in the first section of the counted pair and the reset in the first section of
  // the reset pair. Counting group 2 within group 1 resets in the group 1 header, adds one in each
  // group 2 header and is complete in the group 1 footer.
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
  // A count over the crosstab column range gets a flag, which chkcrsagg uses to refuse it as an
  // operand, and it may not be shown in a report or group header.
  if (f == ctx->crscolftr && f) {
    t->flg |= VBF_CRS;
    if (!chkcrshdr(ctx, *req)) return 0;
  }
  // The optional third operand asks for one count per crosstab column. It must name the crosstab
  // column range, and the column variable goes into both the reset and the counting record.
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
  // A running count is read where it is shown: the reset becomes a COD_CLEAR, and the current
  // value is taken at the start of the showing section's pair and stays complete to the end of
  // that pair.
  if (run) {
    if (!*req && !creengsct(ctx, SK_BDY, 0, req)) return 0;
    p = fstsib(ctx, *req);
    rst->cod = COD_CLEAR;
    if (!plccod(ctx, p, COD_RUNNINGCOUNT, CDF_ALL, t)) return 0;
    t->sctdon = lstsib(ctx, p);
    // A range that restarts more often than the section showing the count is refused.
    if (isnstsct(f, *req)) {
      dspmsglog(app, MSG_EXCL, nullptr, S_RCNCLR, curnam(ctx));
      return 0;
    }
  }
  // The reset must not run more often than the counting, as it would when counting group 1 with a
  // reset on group 2.
  if (isnstsct(s, c)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_CNTCLR, getcodnam(app, cod), curnam(ctx));
    return 0;
  }
  uint16_t flg = CDF_CHG;
  // When the value is shown more often than items are counted, such as in the body while counting
  // group 1, the counting record also allocates and completes it.
  if (run && isnstsct(p, c)) flg |= CDF_ALL | CDF_DON;
  COD* k = plccod(ctx, c, cod, flg, t, 4);
  if (!k) return 0;
  if (col) k->opd[1] = ctx->crscolvbl;
  if (!plccod(ctx, run ? t->sctdon : f, COD_NOP, CDF_DON, t)) return 0;
  t->flg |= VBF_NOPAG;
  // A running value is needed up to the end of the report, so its release is placed in the report
  // footer.
  if (run && !derrptend(ctx, t)) return 0;
  *slot = t;
  // A count's value starts where its reset runs (a running count's where each counted
  // instance starts): a header that shows it links the value of its own group, not the
  // next group's.
  return endstp(ctx, req, none, t, run ? p : s);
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
    case OP_SUM:
      cod = COD_SUM;
      break;
    case OP_AVG:
      cod = COD_AVERAGE;
      break;
    case OP_MAX:
      cod = COD_MAX;
      break;
    case OP_MIN:
      cod = COD_MIN;
      break;
    case OP_VAR:
      cod = COD_VAR;
      break;
    case OP_VARP:
      cod = COD_VARP;
      break;
    case OP_STD:
      cod = COD_STDEV;
      break;
    case OP_STDP:
      cod = COD_STDEVP;
      break;
    default:
      cod = COD_RUNNINGSUM;
      break;
  }
  // The accumulating record gets another code further down for averages and the variance family;
  // the finishing record still needs the original one.
  uint16_t fincod = cod;
  if (!chkpagsct(ctx, *req)) return 0;
  VBL* t;
  // The completion section is unknown until the expression and the reset range have been
  // translated, so it starts as null and is set after the accumulating record is placed.
  if (!crevbltmp(ctx, &t, DT_NUM, nullptr)) return 0;
  COD* a = mkcod(ctx, cod, CDF_CHG, 4);
  if (!a) return 0;
  unplaced up(ctx);
  up.add(a);
  // The expression is translated without a request, so it is computed where it is naturally
  // complete and not where the aggregate is shown.
  engsct* none2 = nullptr;
  VBL* e = nullptr;
  if (!cvtxprnod(ctx, &none2, opdnod(n, 0), &e)) return 0;
  if (!chkpagnum(ctx, e) || !chkcrsagg(ctx, e)) return 0;
  a->opd[0] = e;
  t->dattyp = t->outdattyp = e->dattyp;
  // Accumulation must happen once per value of the expression. For SUM(MAX(x, group 2), group 1)
  // the inner value is complete in the group 2 footer, so the outer sum adds there, once per group
  // 2.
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
  // As in cvtcnt, a third operand must name the crosstab column range; the record then takes the
  // column form of its code and the column variable in slot 1.
  if (mtx && mtx->op != OP_DEFCOL) {
    engsct* ms;
    if (mtx->op != OP_GRP || !getrngsct(ctx, mtx, &ms, cod) || ms != ctx->crscolftr || !ctx->crscolvbl) {
      dspasrt(app, "crscx", 0, kmod);
      return 0;
    }
    a->opd[1] = ctx->crscolvbl;
    if (!chkcrshdr(ctx, *req)) return 0;
    switch (cod) {
      case COD_AVERAGE:
        a->cod = COD_AVGCOLUMN;
        break;
      case COD_SUM:
        a->cod = COD_SUMCOLUMN;
        break;
      case COD_RUNNINGSUM:
        a->cod = COD_RUNNINGSUMCOL;
        break;
      case COD_MAX:
        a->cod = COD_MAXCOLUMN;
        break;
      case COD_MIN:
        a->cod = COD_MINCOLUMN;
        break;
      default:
        break;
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
  // The result is complete at the end of the reset range, or later if the expression itself is
  // complete only after that.
  engsct* f = lat(ctx, lstsib(ctx, g), e->sctdon);
  a->resvbl = t;
  if (ctx->xfail) return 0;
  // Refuses an aggregate that would finish more often than its expression is available, such as a
  // group 1 total summed with a reset on group 2.
  if (isnstsct(f, asct)) {
    sctname fn(ctx, f), an(ctx, asct);
    dspmsglog(app, MSG_EXCL, nullptr, S_CMPLAT, curnam(ctx), fn.txt, an.txt);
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
  // If the expression is complete only after the last section of the pair it is allocated in, its
  // values have to be queued from the allocation on. The variance and average branches below add
  // their helper variables to this record.
  if (!col && bef(ctx, easl, e->sctdon)) {
    que = plccod(ctx, alldon(e), COD_NOP, CDF_QUE, t, 4);
    if (!que) return 0;
    que->opd[0] = e;
  }
  engsct* p = nullptr;
  if (run) {
    if (!*req && !creengsct(ctx, SK_BDY, 0, req)) return 0;
    p = fstsib(ctx, *req);
    // A running sum cannot be shown more often than its expression is complete, so a group total
    // cannot feed a running sum in the body.
    if (isnstsct(p, e->sctdon)) {
      sctname en(ctx, e->sctdon);
      dspmsglog(app, MSG_EXCL, nullptr, S_RSMCMP, curnam(ctx), en.txt);
      return 0;
    }
    // The section showing the sum must also be more frequent than the reset range, so that several
    // values fall between two resets.
    if (!isnstsct(*req, g)) {
      sctname gn(ctx, g);
      dspmsglog(app, MSG_EXCL, nullptr, S_RSMNST, curnam(ctx), gn.txt);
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
    // The helpers take slots 1 and 2, so the crosstab column variable, null for a plain aggregate,
    // moves from slot 1 to slot 3.
    VBL* crs = static_cast<VBL*>(a->opd[1]);
    a->opd[1] = q;
    a->opd[2] = k;
    a->opd[3] = crs;
    if (que) {
      que->opd[1] = q;
      que->opd[2] = k;
    }
    uint16_t fc = fincod;
    if (col)
      fc = cod == COD_VAR     ? COD_VARCOL
           : cod == COD_VARP  ? COD_VARPCOL
           : cod == COD_STDEV ? COD_STDEVCOL
                              : COD_STDEVPCOL;
    // The finishing record computes the result from the two helpers in f, after the last value has
    // been accumulated.
    COD* fin = plccod(ctx, f, fc, CDF_CHG | CDF_DON, t, 4);
    if (!fin) return 0;
    fin->opd[0] = q;
    fin->opd[1] = k;
  } else if (op == OP_AVG) {
    // The column form has to be noted before a->cod is overwritten, since the finishing record is
    // chosen by it.
    bool avgcol = a->cod == COD_AVGCOLUMN;
    a->cod = avgcol ? COD_SUMAVGCOL : COD_SUMAVERAGE;
    VBL* k;
    if (!aux(&k, VBF_CRSCOLAGGAVG)) return 0;
    // The column variable moves to slot 2 to make room for the helper.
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
  if (trcflg & TRC_E) wrtlogf(app, pct ? "Pct for %s\n" : "Rnk for %s\n", curnam(ctx));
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
  // A share or rank is known only at the end of the range: for a body column ranked within group
  // 1, the record runs in the group 1 footer.
  engsct* f = lat(ctx, g, e->sctdon);
  t->sctdon = f;
  // Without a request the value belongs where the expression is allocated.
  if (none) *req = alldon(e);
  if (ctx->xfail) return 0;
  sctname rn(ctx, *req);
  // The expression must vary within the range, otherwise there is nothing to compare. Parameters
  // and literals have no frequency of their own and pass this test as well as the one against the
  // showing section.
  if (isnstsct(e->sctdon, g) || isprmlit(e)) {
    if (!isnstsct(*req, g)) {
      dspmsglog(app, MSG_EXCL, nullptr, S_DONNST, getcodnam(app, cod), curnam(ctx), rn.txt);
      return 0;
    }
    if (!isnstsct(*req, e->sctdon) || isprmlit(e)) {
      r->resvbl = t;
      if (!plccod(ctx, *req, COD_NOP, CDF_ALL, t)) return 0;
      t->allsct = *req;
      COD* l;
      if (!lnkhdrsum(ctx, t, 1, &e, lat(ctx, *req, alldon(e)), &l)) return 0;
      // The record placed just above already allocates the result in the showing section, so the
      // link record must not allocate it again.
      l->flg &= ~CDF_ALL;
      up.plc(f, r);
      t->flg |= VBF_NOPAG;
      if (!lnkopd(ctx, t, e, *req)) return 0;
      *slot = t;
      return endstp(ctx, req, false, t, nullptr);
    }
    // Reached when the result would be shown more often than the expression changes, such as in
    // the body for a group 2 total.
    sctname en(ctx, e->sctdon);
    dspmsglog(app, MSG_EXCL, nullptr, S_CMPFRQ, getcodnam(app, cod), curnam(ctx), rn.txt, en.txt);
    return 0;
  }
  sctname gn(ctx, g), en(ctx, e->sctdon);
  dspmsglog(app, MSG_EXCL, nullptr, S_CMPFRQ, getcodnam(app, cod), curnam(ctx), gn.txt, en.txt);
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
      // Saved once, after the first operand, so the condition's code stays in the normal list and
      // always runs.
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
        // The tail moves only if the new list has records; if the second use added none, the old
        // tail is still the last record.
        if ((*req)->codlst.tal) opd[i]->codtal = (*req)->codlst.tal;
      } else {
        opd[i]->codhed = (*req)->codlst.hed;
        opd[i]->codtal = (*req)->codlst.tal;
      }
    }
    VBL* o = opd[i];
    // Only code placed in *req is captured, so an operand has to be constant or complete in that
    // same section.
    bool ok = isconst(o) || o->sctdon == *req;
    if (!ok) {
      if (i >= 1) (*req)->codlst = saved;
      dspmsglog(app, MSG_EXCL, nullptr, S_CASLAT);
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
    // The condition is converted only after the saved list is back, so its assignment lands in the
    // section's normal list and not in a branch.
    if (!cvtvbltyp(ctx, &opd[0], DT_BOL, &conv)) return 0;
  } else {
    // For ICASE the operands are the tested value, a case value and then its result, so the third
    // one gives the datatype.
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
  // Two operands name the sections and the rest come in pairs, so six operands make k = 2 columns.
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
  // Each record is made only if the one before it was, so this single test covers a failure of any
  // of the three.
  if (!end) return 0;
  up.add(end);
  bgn->resvbl = t;
  end->resvbl = t;
  // Slot 0 of the row record is the table itself, so the expressions start at slot 1.
  row->opd[0] = t;
  engsct* isc;
  if (!getrngsct(ctx, opdnod(n, 1), &isc, COD_BKTCRE)) return 0;
  if (!isc || !chkcrsgrp(ctx, isc)) return 0;
  // Starts at the insert section and moves on to the latest section in which a column's value is
  // complete; the row record runs there.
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
    // The kind literal takes over the datatype of its column, and the create record receives one
    // such literal per column.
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
  // If a value is complete only after the insert section, the inputs are linked at the insert
  // section and the row is added later, in r. Otherwise the row record allocates its own result.
  if (bef(ctx, isc, r)) {
    if (!lnkhdrsum(ctx, rr, k + 1, reinterpret_cast<VBL* const*>(row->opd), isc, nullptr)) return 0;
  } else {
    row->flg |= CDF_ALL;
  }
  up.plc(r, row);
  if (ctx->xfail) return 0;
  // Rows have to be inserted more often than the table is built; a table per group 1 can take rows
  // from group 2 or the body but not from group 1 itself.
  if (!isnstsct(isc, bl)) {
    sctname bn(ctx, bl), in(ctx, isc);
    dspmsglog(app, MSG_EXCL, nullptr, S_BKTSCT, curnam(ctx), bn.txt, in.txt);
    return 0;
  }
  // The table is created in the first section of the bucket pair and closed in the last, so one
  // table spans one instance of that range.
  up.plc(bf, bgn);
  up.plc(bl, end);
  t->flg |= VBF_NOPAG;
  if (none) *req = b;
  if (!lnkopd(ctx, t, last, *req)) return 0;
  *slot = t;
  return endstp(ctx, req, false, t, nullptr);
}

}  // namespace

// Sends each node to its translator, which calls back here for its operands, so the tree is
// handled from the leaves up. A null node succeeds and leaves the slot as it was, so callers with
// optional operands must expect a null variable.
int cvtxprnod(engctx* ctx, engsct** req, xprnod* n, VBL** slot) {
  if (!n) return 1;
  switch (n->op) {
    case OP_NUM:
    case OP_STR:
    case OP_PI:
    case OP_DEFPIC:
    case OP_DEFEXC:
    case OP_DAT:
    case OP_TIM:
    case OP_SYSDATTIM:
    case OP_DEFDIG:
      return cvtleaf(ctx, req, n, slot);
    case OP_FLD:
      return cvtfld(ctx, req, n, slot);
    case OP_CASVAL:
      return cvtxprnod(ctx, req, opdnod(n, 0), slot);
    case OP_PAGNUM:
    case OP_RUNDATTIM:
      return cvtrun(ctx, req, n, slot);
    case OP_CNT:
    case OP_RUNCNT:
      return cvtcnt(ctx, req, n, slot);
    case OP_SUM:
    case OP_AVG:
    case OP_MAX:
    case OP_MIN:
    case OP_VAR:
    case OP_VARP:
    case OP_STD:
    case OP_STDP:
    case OP_RUNSUM:
      return cvtagg(ctx, req, n, slot);
    case OP_PCT:
    case OP_RNK:
      return cvtpct(ctx, req, n, slot);
    case OP_ICAS:
    case OP_IIF:
      return cvtimd(ctx, req, n, slot);
    case OP_BKT:
      return cvtbkt(ctx, req, n, slot);
    default:
      break;
  }
  if (const gendef* g = fndgen(n->op)) return cvtgen(ctx, req, n, *g, slot);
  dspasrt(ctx->app, "cpx", 0, kmod);
  return 0;
}
