// The row-level work of the run engine: reading rows and columns into values, group breaks
// and interval categories, repeated values after a break, crosstab categories, and the texts
// of section instances stored into the field blocks of the layout.
#include "engine/eng.h"

#include <cmath>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/windb.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/txtobj.h"
#include "engine/engbkt.h"
#include "engine/engcvt.h"
#include "engine/engexe.h"
#include "engine/engutl.h"

namespace {

constexpr const char* kmod = "eng";

rptses* actses(const engctx* ctx) { return ctx->wnd ? ctx->wnd->actses : nullptr; }

// Null when no report session is active. Its callers read that as a report without a crosstab,
// with no grouping and no column field.
const crsdef* getcrsdef(const engctx* ctx) {
  const rptses* ses = actses(ctx);
  return ses ? ses->crs : nullptr;
}

// The Integer of a Number, truncated toward zero.
int32_t dblint(double d) {
  // The test is written as a negation so that a NaN, which fails both comparisons, gives INT32_MIN
  // too. The bounds are open: 2147483647.9 passes and truncates to 2147483647, while 2147483648.0
  // does not pass.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rows and columns

int redrow(engctx* ctx) {
  // Reading runs one row ahead of processing, which is how a group end is known while ctx->curist
  // is still the row before it. The end therefore takes two calls: the call that meets it sets
  // inpeofahd, and the next one reads nothing and turns that into inpeof. Both return 1; 0 is kept
  // for failures.
  appctx* app = ctx->app;
  if (ctx->inpeofahd) {
    ctx->inpeof = 1;
    return 1;
  }
  if (!creist(ctx, &ctx->ahdist)) return 0;
  if (trcflg & TRC_E) wrtlogf(app, "redrow, ist=%lx\n", reinterpret_cast<uintptr_t>(ctx->ahdist));
  // The marks of the previous read must go before the column loop, since chkbrkval only sets them
  // and a stale one would end a group again.
  ctx->ftrpnd = 0;
  for (struct brk* b = ctx->brkhed; b; b = b->nxt) b->ftrbrk = 0;
  int r = frtred(ctx->qry);
  if (r == 0) return 0;
  bool end = r < 0;
  VBL* prv = nullptr;
  for (VBL* vbl = ctx->vblhed; vbl && !end; vbl = vbl->ctxvbllst) {
    if (vbl->knd != VK_COL || !vbl->dat || !(vbl->dat->kndflg & DKF_USED)) continue;
    // Neighbouring variables on the same column share one fetch: the later one takes its value
    // from the one before. Only the variable read just before is looked at, so the same column
    // further back in the list is fetched again. Column number 0 never shares.
    VBL* shr = prv && prv->dat->colnum != 0 && prv->dat->colnum == vbl->dat->colnum ? prv : nullptr;
    prv = vbl;
    int c = redcol(ctx, vbl, ctx->ahdist, shr);
    if (c == 0) return 0;
    if (c < 0) {
      end = true;
      break;
    }
    // The crosstab category is taken from the value just read ahead, so the new instance gets its
    // column number before it becomes the current one.
    if ((vbl->flg & VBF_COLCAT) && !setcrs(ctx, ctx->ahdist, vbl, vbl->redahd)) return 0;
  }
  if (end) {
    ctx->inpeofahd = 1;
    if (trcflg & TRC_E) wrtlog(app, "inpEOFahd\n");
    // No further row can trigger a break, so the current instance is marked as the end of its
    // groups and of the input.
    if (ctx->curist) ctx->curist->flg |= ISF_BRK | ISF_END;
  }
  return 1;
}

// Fetches one column outside the row loop. The caller must set out's datatype first, because it is
// passed to the fetch layer. A result of 0 or less from the fetch is handed on as it is, so a
// negative value has to be told apart from a failure.
int redcolval(engctx* ctx, inp* q, uint16_t col, val* out) {
  uint8_t typ;
  void* data = nullptr;
  uint16_t len = 0, nul = 0;
  int r = frtredcol(q, col, out->itm.dattyp, &typ, &data, &len, &nul);
  if (r <= 0) return r;
  // The fetched text passes into w without a copy, so the one frevaldat below frees it after the
  // conversion, whether that worked or not.
  val w;
  if (!stocel(ctx, &w.itm, typ, data, len, nul)) {
    if (typ == DT_TXT) fresiz(ctx->app, data);
    return 0;
  }
  int ok = cvtanyany(ctx, &w, out);
  frevaldat(ctx->app, &w);
  return ok;
}

// Reads a column into a new look-ahead value of the variable, then lets chkbrkval compare it with
// the value before. The data comes from the fetch layer, or from shr when that variable has
// already read the same column. Returns 1, 0 on failure, or a negative value at the end of the
// data.
int redcol(engctx* ctx, VBL* vbl, sctist* ist, VBL* shr) {
  appctx* app = ctx->app;
  uint8_t typ;
  void* data = nullptr;
  uint16_t len = 0, nul = 0;
  double dbl;  // a shared cell's double, read in place
  if (shr && shr->redahd) {
    const val* s = shr->redahd;
    typ = s->itm.dattyp;
    nul = isnul(s->itm) ? 1 : 0;
    if (typ == DT_TXT) {
      len = static_cast<uint16_t>(s->itm.txt.len);
      // The text is duplicated because w takes ownership and is freed below; sharing the pointer
      // would free the text under the other variable.
      if (s->itm.txt.ptr && !(data = dupstrn(app, s->itm.txt.ptr, len))) return 0;
    } else if (typ == DT_INT || typ == DT_BOL) {
      data = const_cast<void*>(static_cast<const void*>(&s->itm.lng));
    } else {
      dbl = s->itm.dbl;
      data = &dbl;
    }
  } else {
    int r = frtredcol(ctx->qry, vbl->dat->colnum, static_cast<uint8_t>(vbl->dat->typ), &typ, &data, &len, &nul);
    if (r <= 0) return r;
  }
  val* v;
  if (!creval(ctx, vbl, &v, 0)) {
    if (typ == DT_TXT) fresiz(app, data);
    return 0;
  }
  // The old look-ahead value is released only after the new one exists, so a failed creval leaves
  // the variable unchanged.
  if (vbl->redahd) frestrkep(app, &ctx->kep, vbl->redahd);
  vbl->redahd = v;
  // The head of the value list serves as the previous value for the break test; null means there
  // is none yet, which chkbrkval counts as a change.
  val* prvval = vbl->vblvallst;
  v->flg |= VLF_DON;
  v->ist = ist;
  if (trcflg & TRC_E) wrtlogf(app, "Reading row #%ld, column #%d: ", ctx->qry->rowcnt, vbl->dat->colnum);
  val w;
  if (!stocel(ctx, &w.itm, typ, data, len, nul)) {
    if (typ == DT_TXT) fresiz(app, data);
    return 0;
  }
  if (nul) v->itm.flg |= ITF_NUL;
  int ok = cvtanyany(ctx, &w, v);
  frevaldat(app, &w);
  if (!ok) return 0;
  if (trcflg & TRC_E) {
    wrtlog(app, "redcol: ");
    dmpval(ctx, v);
  }
  return chkbrkval(ctx, vbl, v, prvval);
}

// Wraps raw fetched data in an item without converting it. A text pointer is taken over, not
// copied, so after success the item's owner frees it. Null data gives 0 or an empty length, which
// keeps the value fields defined even for a null cell.
int stocel(engctx* ctx, ITM* itm, uint8_t dattyp, void* data, uint16_t len, uint16_t nul) {
  appctx* app = ctx->app;
  bool trc = trcflg & TRC_E;
  itm->dattyp = dattyp;
  itm->flg = static_cast<uint16_t>(nul ? ITF_NUL : 0);
  switch (dattyp) {
    case DT_INT:
      itm->lng = data ? *static_cast<const int32_t*>(data) : 0;
      if (trc) wrtlogf(app, "%ld\n", itm->lng);
      return 1;
    case DT_TXT:
      itm->txt.ptr = static_cast<char*>(data);
      itm->txt.len = data ? len : 0;
      if (trc) {
        wrtlogtxt(app, itm->txt.ptr);
        wrtlog(app, "\n");
      }
      return 1;
    case DT_NUM:
    case DT_BKT:
      itm->dbl = data ? *static_cast<const double*>(data) : 0.0;
      if (trc) wrtlogf(app, "%0.2lf\n", itm->dbl);
      return 1;
    case DT_BOL:
      itm->bol = data ? *static_cast<const int16_t*>(data) : 0;
      if (trc) wrtlogf(app, "%d\n", itm->bol);
      return 1;
    case DT_DAT:
      itm->dbl = data ? *static_cast<const double*>(data) : 0.0;
      if (trc) {
        wrtlogf(app, "%lf ", itm->dbl);
        wrtlogdat(ctx, itm->dbl);
        wrtlog(app, "\n");
      }
      return 1;
    default:
      itm->dattyp = DT_UNK;
      wrtlogf(app, "dattyp=%s (%d), row=%ld\n", getdattypnam(dattyp), dattyp, ctx->rowcnt);
      dspasrt(app, "unsupported datatype in input cell", 1603, kmod);
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Group breaks

int chkbrkval(engctx* ctx, VBL* vbl, val* nv, val* prv) {
  nv->flg &= ~VLF_CHG;
  struct brk* b = vbl->grpbrk;
  if (!b) return 1;
  if (prv) {
    if (!cmpbrkval(ctx, vbl, nv, prv)) return 0;
  } else {
    nv->flg |= VLF_CHG;
  }
  if (!(nv->flg & VLF_CHG)) return 1;
  for (struct brk* in = b; in; in = in->nxt) in->ftrbrk = 1;
  // Only a group with a footer makes one pending and marks the current instance, which is the last
  // row of the group that ends.
  if (b->grpftr) {
    ctx->ftrpnd = 1;
    if (ctx->curist) ctx->curist->flg |= ISF_BRK;
  }
  return 1;
}

int cmpbrkval(engctx* ctx, VBL* vbl, val* nv, val* prv) {
  struct brk* b = vbl->grpbrk;
  // Without an interval the values themselves are compared. With one, both are reduced to their
  // categories first: with size 10, 12 and 18 both become 11 and the group goes on, while 18
  // followed by 20 gives 11 and 21 and breaks.
  if (!b->intknd) {
    setbrk(ctx, nv, prv);
    return 1;
  }
  val a, c;
  a.itm.dattyp = c.itm.dattyp = nv->itm.dattyp;
  int ok = grpcat(ctx, nv, &a, b->intknd, b->intsiz) && grpcat(ctx, prv, &c, b->intknd, b->intsiz);
  if (ok) {
    setbrk(ctx, &a, &c);
    // setbrk left its verdict on the temporary category, so it is carried over to the real value,
    // where chkbrkval looks for it.
    nv->flg = static_cast<uint16_t>((nv->flg & ~VLF_CHG) | (a.flg & VLF_CHG));
  }
  frevaldat(ctx->app, &a);
  frevaldat(ctx->app, &c);
  return ok;
}

// Marks nv as changed when it differs from prv. The mark is only ever set here, so the caller
// clears it beforehand. Only nv's datatype is consulted, so both values must have the same one. A
// null differs from every value that is not null, even from 0 or an empty text.
void setbrk(engctx* ctx, val* nv, const val* prv) {
  bool dif;
  if (isnul(nv->itm) != isnul(prv->itm)) {
    dif = true;
  } else {
    const ITM &a = nv->itm, &b = prv->itm;
    switch (a.dattyp) {
      case DT_INT:
        dif = a.lng != b.lng;
        break;
      case DT_TXT:
        if (!a.txt.ptr || !b.txt.ptr)
          dif = a.txt.ptr != b.txt.ptr;
        else
          dif = a.txt.len != b.txt.len || cmpstr(a.txt.ptr, b.txt.ptr) != 0;
        break;
      case DT_NUM:
      case DT_DAT:
      case DT_BKT:
        dif = a.dbl != b.dbl;
        break;
      case DT_BOL:
        dif = a.bol != b.bol;
        break;
      default:
        wrtlogf(ctx->app, "dattyp=%s (%d)\n", getdattypnam(a.dattyp), a.dattyp);
        dspasrt(ctx->app, "setbrk: unsupported datatype", 2230, kmod);
        return;
    }
  }
  if (dif) nv->flg |= VLF_CHG;
}

// Reduces a value to the category it falls in, written to out, which the caller frees. It starts
// from a copy, so nulls and interval kinds not handled below come back unchanged. Group breaks and
// crosstab columns both use it and thus group alike.
int grpcat(engctx* ctx, const val* v, val* out, uint16_t knd, int32_t siz) {
  if (!cpyv(ctx, v, out)) return 0;
  if (isnul(v->itm)) return 1;
  switch (knd) {
    case BI_NUM: {
      if (siz <= 0) return 1;  // no interval: every value is its own group
      int64_t c = v->itm.dattyp == DT_INT ? v->itm.lng : dblint(v->itm.dbl);
      int64_t q = c / siz;
      // C++ division truncates toward zero, which would put -5 and 5 in the same interval. With
      // size 10, -5 gives q = -1 and the category -9, while 25 gives 21.
      if (c % siz != 0 && c < 0) --q;  // rounded toward minus infinity
      frevaldat(ctx->app, out);
      // An Integer leaves as a Number. This matters to the crosstab code, whose categories are
      // Text, Number or Date only.
      out->itm.dattyp = DT_NUM;
      out->itm.dbl = static_cast<double>(siz * q + 1);
      return 1;
    }
    case BI_TXT: {
      if (siz <= 0 || out->itm.dattyp != DT_TXT || !out->itm.txt.ptr) return 1;
      // The copy is cut in place to its first siz characters: with size 3, "Berlin" and "Bern"
      // both become "Ber" and share a group.
      if (out->itm.txt.len > siz) {
        out->itm.txt.ptr[siz] = 0;
        out->itm.txt.len = siz;
      }
      return 1;
    }
    case BI_YEAR:
    case BI_QTR:
    case BI_MON: {
      int16_t yr, mon = 1;
      if (!getdatyr(ctx, v->itm.dbl, &yr)) return 0;
      if (knd != BI_YEAR && !getdatmon(ctx, v->itm.dbl, &mon)) return 0;
      // Goes back to the first month of the quarter: month 8 gives (8 - 1) / 3 * 3 + 1 = 7. The
      // date then built is day 1 of the period, so all dates in it compare equal.
      if (knd == BI_QTR) mon = static_cast<int16_t>((mon - 1) / 3 * 3 + 1);
      return mkdatymd(ctx, yr, mon, 1, &out->itm.dbl);
    }
    case BI_WEEK: {
      auto c = static_cast<int64_t>(std::trunc(v->itm.dbl));
      // Steps back 0 to 6 days, to a day number c for which c + 1 is divisible by 7: day 8 goes
      // back 2 to day 6. The added 7 keeps the step from being negative before day 0: day -3 goes
      // back 5 to -8.
      out->itm.dbl = v->itm.dbl - static_cast<double>(((c + 1) % 7 + 7) % 7);
      return 1;
    }
    default:
      return 1;
  }
}

// Marks the values that open a section once after ESF_FSTDUE was set, for the variables whose
// repeated values are suppressed. A column variable takes the mark on the value at the head of its
// list; for the others it waits on the variable itself. The section flag is then cleared, so later
// calls do nothing until it is set again.
int fig(engctx* ctx, engsct* sct) {
  if (!(sct->flg & ESF_FSTDUE)) return 1;
  appctx* app = ctx->app;
  for (VBL* vbl = ctx->vblhed; vbl; vbl = vbl->ctxvbllst) {
    if (!(vbl->flg & VBF_ELMRPTVAL) || vbl->outsct != sct) continue;
    bool col = vbl->knd == VK_COL;
    val* v = vbl->vblvallst;
    if (col) {
      if (v) v->flg |= VLF_FST;
    } else {
      vbl->flg |= VBF_NXTFST;
    }
    if (trcflg & TRC_E)
      wrtlogf(app, "fig: vbl=%x:%x (col?=%c), val=%x:%x, sct=%x:%x\n", ptrseg(vbl), ptroff(vbl), col ? 'Y' : 'N',
              ptrseg(v), ptroff(v), ptrseg(sct), ptroff(sct));
  }
  sct->flg &= ~ESF_FSTDUE;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Crosstab column categories

namespace {

crsval* nxtcrs(const crsval* c) { return static_cast<crsval*>(c->nxt); }

// The grouping of the column categories.
void crsgrp(const engctx* ctx, uint16_t* knd, int32_t* siz) {
  const crsdef* d = getcrsdef(ctx);
  *knd = d ? d->grpknd : 0;
  *siz = d ? d->grpsiz : 0;
}

}  // namespace

// Orders a value against a category: *ord is negative when the value belongs before it, 0 on a
// match, positive after it. The value's own category is worked out on the first call only and kept
// in wrk, so a walk along the list groups it once. The caller sets wrk to DT_UNK before the walk
// and frees it afterwards. Nulls sort before everything else.
int cmpcrs(engctx* ctx, const val* v, const crsval* cat, val* wrk, int* ord) {
  if (wrk->itm.dattyp == DT_UNK) {
    uint16_t knd;
    int32_t siz;
    crsgrp(ctx, &knd, &siz);
    wrk->itm.dattyp = v->itm.dattyp;
    if (!grpcat(ctx, v, wrk, knd, siz)) return 0;
  }
  bool wn = isnul(wrk->itm), cn = (cat->flg & 1) != 0;
  if (wn || cn) {
    *ord = wn && cn ? 0 : wn ? -1 : 1;
    return 1;
  }
  switch (wrk->itm.dattyp) {
    case DT_TXT: {
      int r = cmpstr(wrk->itm.txt.ptr ? wrk->itm.txt.ptr : "", cat->txt ? cat->txt : "");
      *ord = (r > 0) - (r < 0);
      return 1;
    }
    case DT_NUM:
    case DT_DAT: {
      double a = wrk->itm.dbl, b = cat->dbl;
      *ord = a < b ? -1 : a > b ? 1 : 0;
      return 1;
    }
    default:
      dspasrt(ctx->app, "sc", 1939, kmod);
      return 0;
  }
}

// Makes a category from an already grouped item. Text is duplicated, so the caller can still free
// its item. Bit 1 of the flags stands for null, and then neither text nor number is set.
crsval* crecrsval(engctx* ctx, const ITM* cat) {
  appctx* app = ctx->app;
  if (cat->dattyp != DT_TXT && cat->dattyp != DT_NUM && cat->dattyp != DT_DAT) {
    dspasrt(app, "sc", 1939, kmod);
    return nullptr;
  }
  auto* c = crestrsiz<crsval>(app, STR_CRS);
  if (!c) return nullptr;
  if (isnul(*cat)) {
    c->flg |= 1;
  } else if (cat->dattyp == DT_TXT) {
    c->txt = dupstr(app, cat->txt.ptr ? cat->txt.ptr : "");
    if (!c->txt) {
      fresiz(app, c);
      return nullptr;
    }
  } else {
    c->dbl = cat->dbl;
  }
  return c;
}

// Finds the value's category in the sorted list, or inserts it, and notes its number in the
// instance. The search starts at the category used last, as neighbouring rows often fall close
// together. Numbers run from 1 in order of arrival and stay valid when later categories are sorted
// in between; updcrsidx turns them into positions once reading is over.
int setcrs(engctx* ctx, sctist* ist, VBL* col, val* v) {
  appctx* app = ctx->app;
  val wrk;
  wrk.itm.dattyp = DT_UNK;
  crsval* start = ctx->crsinscac ? ctx->crsinscac : static_cast<crsval*>(ctx->crslst.hed);
  bool fromcac = ctx->crsinscac != nullptr && start != ctx->crslst.hed;
  crsval* hit = nullptr;
  crsval* before = nullptr;  // the new category goes before this one; null: after the tail
  int ok = 1;
  if (start) {
    crsval* c = start;
    bool moved = false;
    while (c) {
      int ord;
      if (!cmpcrs(ctx, v, c, &wrk, &ord)) {
        ok = 0;
        break;
      }
      if (ord == 0) {
        hit = c;
        break;
      }
      if (ord > 0) {
        c = nxtcrs(c);
        moved = true;
        continue;
      }
      // A value below the very first category looked at may belong anywhere before it. After a
      // step forward its place is known. With 10, 20, 30 and a start at 20, 15 restarts at 10 and
      // stops before 20, while 25 stops before 30 at once.
      if (fromcac && !moved) {  // started too far on: once more from the head
        fromcac = false;
        c = static_cast<crsval*>(ctx->crslst.hed);
        continue;
      }
      before = c;
      break;
    }
  } else {
    uint16_t knd;
    int32_t siz;
    crsgrp(ctx, &knd, &siz);
    wrk.itm.dattyp = v->itm.dattyp;
    ok = grpcat(ctx, v, &wrk, knd, siz);
    before = nullptr;
  }
  if (ok && hit) {
    ist->crsnum = hit->idx->idx;
    ctx->crsinscac = hit;
    if (trcflg & TRC_E) wrtlogf(app, "setcrs: ist=%x:%x, idx=%d\n", ptrseg(ist), ptroff(ist), ist->crsnum);
  } else if (ok) {
    crsval* c = crecrsval(ctx, &wrk.itm);
    auto* e = c ? crestrsiz<crsidxent>(app, STR_CRSIDX) : nullptr;
    if (!e) {
      if (c) {
        wipfretxt(app, (c->flg & 1) || wrk.itm.dattyp != DT_TXT ? nullptr : c->txt);
        fresiz(app, c);
      }
      ok = 0;
    } else {
      if (!before)
        inslsttal(&ctx->crslst, c);
      else if (before->prv)
        inslstaft(&ctx->crslst, before->prv, c);
      else
        inslsthed(&ctx->crslst, c);
      // This second list stays in order of arrival, so its nth entry belongs to number n;
      // updcrsidx relies on that.
      inslsttal(&ctx->crsidxlst, e);
      e->crs = c;
      c->idx = e;
      // Counting starts at 1, which leaves 0 free to mean no crosstab column in prcist2.
      e->idx = ++ctx->crscnt;
      ist->crsnum = e->idx;
      ctx->crsinscac = c;
      if (trcflg & TRC_E)
        wrtlogf(app, "setcrs/insert crsval=%x:%x, ist=%x:%x, idx=%d\n", ptrseg(c), ptroff(c), ptrseg(ist), ptroff(ist),
                e->idx);
    }
  }
  frevaldat(app, &wrk);
  return ok;
}

// Looks up a category without ever adding one, with its own start cache and the same single
// restart as setcrs. The result is a position in sorted order only after updcrsidx has run. A
// value without a category is an internal error, and the two assertion numbers tell a search past
// the tail from one that stopped in a gap.
int fndcrsidx(engctx* ctx, const val* v, uint16_t* pos) {
  appctx* app = ctx->app;
  val wrk;
  wrk.itm.dattyp = DT_UNK;
  crsval* c = ctx->crsfndcac ? ctx->crsfndcac : static_cast<crsval*>(ctx->crslst.hed);
  bool fromcac = ctx->crsfndcac != nullptr;
  bool moved = false;
  int ok = 0, line = 2265;
  while (c) {
    int ord;
    if (!cmpcrs(ctx, v, c, &wrk, &ord)) {
      frevaldat(app, &wrk);
      return 0;
    }
    if (ord == 0) {
      ctx->crsfndcac = c;
      *pos = c->idx->idx;
      ok = 1;
      break;
    }
    if (ord > 0) {
      c = nxtcrs(c);
      moved = true;
      continue;
    }
    if (fromcac && !moved) {
      fromcac = false;
      c = static_cast<crsval*>(ctx->crslst.hed);
      continue;
    }
    line = 2276;
    break;
  }
  frevaldat(app, &wrk);
  if (!ok) dspasrt(app, nullptr, line, kmod);
  return ok;
}

// Builds the table that maps arrival numbers to sorted positions. For arrivals B, A, C the first
// pass gives A 0, B 1 and C 2, and the second, in order of arrival, writes 1, 0, 2. It overwrites
// the numbers setcrs gave out, so it must run after the last new category. Both passes check their
// list against crscnt, which guards the vector's bounds.
int updcrsidx(engctx* ctx) {
  appctx* app = ctx->app;
  uint16_t n = ctx->crscnt;
  // The byte size is passed as 16 bits, so the count is limited before it is doubled.
  if (n > 0xFFF0 / 2) {
    dspnomem(app);
    return 0;
  }
  if (ctx->crsidxvec) fresiz(app, ctx->crsidxvec);
  ctx->crsidxvec = n ? static_cast<uint16_t*>(malsiz(app, static_cast<uint16_t>(n * 2))) : nullptr;
  if (n && !ctx->crsidxvec) return 0;
  uint16_t k = 0;
  for (crsval* c = static_cast<crsval*>(ctx->crslst.hed); c; c = nxtcrs(c), ++k) {
    if (k >= n) {
      dspasrt(app, nullptr, 2370, kmod);
      return 0;
    }
    c->idx->idx = k;
  }
  if (k != n) {
    dspasrt(app, nullptr, 2370, kmod);
    return 0;
  }
  k = 0;
  for (auto* e = static_cast<crsidxent*>(ctx->crsidxlst.hed); e; e = static_cast<crsidxent*>(e->nxt), ++k) {
    if (k >= n) {
      dspasrt(app, nullptr, 2378, kmod);
      return 0;
    }
    ctx->crsidxvec[k] = e->idx;
    if (trcflg & TRC_E) wrtlogf(app, "updcrsidx: vec[%d]=%d\n", k, e->idx);
  }
  if (k != n) {
    dspasrt(app, nullptr, 2378, kmod);
    return 0;
  }
  return 1;
}

int iscrscol(engctx* ctx, const char* name) {
  const crsdef* d = getcrsdef(ctx);
  return d && d->colfld && name && cmpstri(d->colfld, name) == 0;
}

// ---------------------------------------------------------------------------------------
// The texts of an instance into the layout

namespace {

// False for a null variable too, so a placeholder without one is treated in stovrv as an ordinary
// field with a single text.
bool iscrsvbl(const VBL* v) { return v && (v->flg & (VBF_CRS | VBF_CRSCOLAGG)); }

// Whether the new text of a field that holds one text no shorter may take the old one's
// place in its block (below) instead of a block of its own: most values of a column are
// about as long as the row's before. A BucketTable field's text holds a reference on its
// table, and is always given back.
bool reusetxt(const varblk* ref, uint16_t pos, const char* txt) {
  const valtxt* old = ref->val;
  // Position 0 and no following node are required because skipping frevartxt would otherwise leave
  // old texts behind in the chain.
  return pos == 0 && old && !old->nxt && !(ref->var && ref->var->typ == DT_BKT) && txt &&
         std::strlen(txt) <= std::strlen(old->txt);
}

// A copy of a placeholder's text. The text of a BucketTable field names its table and holds
// a reference on it, so the copy takes one of its own.
char* cpytxt(appctx* app, const varblk* ref, const char* txt) {
  if (!txt) return nullptr;
  char* t = dupstr(app, txt);
  double id;
  if (t && ref->var && ref->var->typ == DT_BKT && wctd(app, txt, getfmtcod(app, ref->pic), &id) && id > 0)
    refbkttbl(app, &id, id);
  return t;
}

}  // namespace

// Stores a text at a position of the field's chain and takes ownership of txt, which is freed on
// every path. Ordinary fields drop their old texts first. Crosstab fields collect one text per
// column over several calls and are emptied only when clrcrs has asked for it. A nonzero keep
// prevents the text from being treated as a repeat.
int stovrv(engctx* ctx, varblk* ref, uint16_t pos, char* txt, int keep) {
  appctx* app = ctx->app;
  VBL* vbl = ref->vbl;
  if ((ref->fldflg & FLD_TRIM) && txt) trmspc(txt);
  bool rep = false;
  // This must be settled before the old text is freed or overwritten below.
  if (!iscrsvbl(vbl) && (ref->fldflg & FLD_ONCE) && ref->val && !keep && txt && cmpstr(ref->val->txt, txt) == 0)
    rep = true;
  if (!iscrsvbl(vbl) || (vbl->flg & VBF_CLRTXT)) {
    if (trcflg & TRC_E) {
      wrtlog(app, "svr/fvrv: ");
      dmpvarref(ctx, ref);
    }
    if (!reusetxt(ref, pos, txt)) frevartxt(app, ref);
    if (vbl) vbl->flg &= ~VBF_CLRTXT;
  }
  valtxt** at = &ref->val;
  // Positions can arrive in any order, so gaps are filled with empty texts: storing at 2 in an
  // empty chain creates empty nodes at 0 and 1 first.
  for (uint16_t k = 0; k < pos; ++k) {
    if (!*at && !(*at = cretxtnod(app, ""))) {
      wipfretxt(app, txt);
      return 0;
    }
    at = &(*at)->nxt;
  }
  const char* t = txt ? txt : "";
  if (valtxt* old = *at) {
    // The old text still holds its reference on the table, which has to be released before the
    // text naming it is overwritten.
    if (ref->var && ref->var->typ == DT_BKT) {
      double id = 0;
      if (wctd(app, old->txt, getfmtcod(app, ref->pic), &id)) frebkttbl(app, id);
    }
    size_t n = std::strlen(t), had = std::strlen(old->txt);
    if (n <= had) {  // the old text's block holds it, zero after its end as when new
      // No terminator is copied: a shorter text gets its zero from the memset, and one of equal
      // length keeps the old one.
      std::memcpy(old->txt, t, n);
      std::memset(old->txt + n, 0, had - n);
    } else {
      valtxt* nod = cretxtnod(app, t);
      if (!nod) {
        wipfretxt(app, txt);
        return 0;
      }
      // The replacement takes over the link to the later positions, so the other columns' texts
      // survive.
      nod->nxt = old->nxt;
      *at = nod;
      fresiz(app, old);
    }
  } else {
    if (!(*at = cretxtnod(app, t))) {
      wipfretxt(app, txt);
      return 0;
    }
  }
  ref->fldflg = static_cast<uint16_t>((ref->fldflg & ~FLD_NOCACHE) | (rep ? FLD_NOCACHE : 0));
  if (trcflg & (TRC_E | TRC_X)) {
    wrtlogf(app, "    varref[%d](%s)@%x:%x = ", pos, ref->var ? ref->var->nam : "", ptrseg(ref), ptroff(ref));
    wrtlogtxt(app, txt);
    wrtlog(app, "\n");
  }
  wipfretxt(app, txt);
  return 1;
}

// Moves the texts of an instance into their fields. Crosstab texts need the table from updcrsidx
// to find their position. A failure returns 0 at once, with the earlier texts already stored.
int prcist2(engctx* ctx, sctist* ist) {
  appctx* app = ctx->app;
  if (trcflg & (TRC_E | TRC_X)) wrtlogf(app, "prcist2: ist=%x:%x\n", ptrseg(ist), ptroff(ist));
  for (varreftxt* p = ist->istvarreftxtlst; p; p = p->nxt) {
    if (trcflg & TRC_E) dmpvarreftxt(ctx, p);
    varblk* ref = p->ref;
    if (!ref) continue;
    char* txt;
    // A FLD_PAGREF text stays with the instance and only a copy is stored. Any other is handed
    // over, and the instance's pointer is cleared so that the text has one owner.
    if (ref->fldflg & FLD_PAGREF) {
      txt = cpytxt(app, ref, p->txt);
      if (p->txt && !txt) return 0;
    } else {
      txt = p->txt;
      p->txt = nullptr;
    }
    // Such an entry stands for the column headings: its own text is dropped and each category is
    // formatted instead. The list is walked in sorted order, so i matches the positions in
    // crsidxvec and the headings line up with the cells.
    if (p->flg & VRF_NOTXT) {
      wipfretxt(app, txt);
      VBL* col = ctx->crscolvbl;
      uint16_t i = 0;
      for (auto* c = static_cast<crsval*>(ctx->crslst.hed); c; c = static_cast<crsval*>(c->nxt), ++i) {
        val cv, out;
        cv.itm.dattyp = col ? col->dattyp : static_cast<uint8_t>(DT_UNK);
        if (c->flg & 1) {
          cv.itm.flg |= ITF_NUL;
        } else if (cv.itm.dattyp == DT_TXT) {
          // The text is only lent to cv and still belongs to the category, which is why cv is not
          // freed.
          cv.itm.txt.ptr = c->txt;
          cv.itm.txt.len = c->txt ? static_cast<int32_t>(std::strlen(c->txt)) : 0;
        } else if (cv.itm.dattyp == DT_NUM || cv.itm.dattyp == DT_DAT) {
          cv.itm.dbl = c->dbl;
        } else {
          dspasrt(app, "cv", 1146, kmod);
          return 0;
        }
        out.itm.dattyp = DT_TXT;
        if (!fmtvalpic(ctx, ref, &cv, &out)) return 0;
        char* t = out.itm.txt.ptr;
        if (!t && !(t = dupstr(app, ""))) return 0;
        if (!stovrv(ctx, ref, i, t, 1)) return 0;
      }
      continue;
    }
    uint16_t num = p->crsidx;
    // A number stored with the text wins; otherwise a crosstab text takes the column of its
    // instance.
    if (num == 0 && (p->flg & VRF_CRS)) num = ist->crsnum;
    if (trcflg & TRC_E)
      wrtlogf(app, " vrt=%x:%x, .crsidx=%d, is_crs=%d, ist.crsidx=%d\n", ptrseg(p), ptroff(p), p->crsidx,
              (p->flg & VRF_CRS) ? 1 : 0, ist->crsnum);
    uint16_t pos = 0;
    if (num > 0) {
      if (num > ctx->crscnt || !ctx->crsidxvec) {
        wipfretxt(app, txt);
        dspasrt(app, nullptr, 1167, kmod);
        return 0;
      }
      pos = ctx->crsidxvec[num - 1];
      if (pos >= ctx->crscnt) {
        wipfretxt(app, txt);
        dspasrt(app, nullptr, 1169, kmod);
        return 0;
      }
    }
    // The first text after a break is stored with keep, so it is not treated as a repeat even when
    // it equals the one before.
    if (!stovrv(ctx, ref, pos, txt, (p->flg & VRF_FST) ? 1 : 0)) return 0;
  }
  return 1;
}

// Stores the texts of the section's page-reference fields again from the given instance. It works
// on copies, so the instance can serve more than once, and passes keep so that the same text is
// not taken for a repeat.
int svrp(engctx* ctx, engsct* sct, sctist* ist) {
  appctx* app = ctx->app;
  for (pagref* l = sct->pagreflst; l; l = l->nxt)
    for (varreftxt* p = ist->istvarreftxtlst; p; p = p->nxt) {
      if (p->ref != l->ref) continue;
      if (trcflg & TRC_E) {
        wrtlog(app, "svrp:");
        dmpvarreftxt(ctx, p);
      }
      char* t = cpytxt(app, l->ref, p->txt);
      if (p->txt && !t) return 0;
      if (!stovrv(ctx, l->ref, 0, t, 1)) return 0;
    }
  return 1;
}

// Prepares the section's crosstab fields for a new set of texts. Normally it only sets VBF_CLRTXT,
// and the next stovrv empties the chain before storing. If the flag is still set from the call
// before, no store has emptied the chain, so the texts are freed here.
void clrcrs(engctx* ctx, engsct* sct) {
  for (VBL* v = sct->crsvbllst; v; v = v->crsvbllst) {
    if (!iscrsvbl(v)) continue;
    if ((v->flg & VBF_CLRTXT) && v->ref) {
      if (trcflg & TRC_E) {
        wrtlog(ctx->app, "clrcrs:\n");
        dmpvarref(ctx, v->ref);
      }
      frevartxt(ctx->app, v->ref);
    }
    v->flg |= VBF_CLRTXT;
  }
}
