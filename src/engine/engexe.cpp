// Value operations of the executor: values made and cleared, reference counts, the NULL
// rule, arithmetic, comparison, text joining and replication, the math-error hook.
#include "engine/engexe.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "document/txtobj.h"
#include "engine/engbkt.h"
#include "engine/engcvt.h"
#include "engine/engprs.h"
#include "engine/engutl.h"
#include "win16/msgbox.h"
#include "document/datobj.h"
#include "engine/eng.h"
#include "engine/engagg.h"
#include "engine/engfnc.h"

namespace {

// Runs lists of engine records over values that hang on variables. runcodlst passes the records to
// prccod, which, as the flags tell it, makes the next result value, calculates, links operands,
// closes values and produces output. A variable's values form a list with the newest first, and
// loops walk it towards older values until they meet one that is finished. Operands reach a result
// as the newest value, through slots bound in advance, or through queued links, both of which hold
// counted references. The arithmetic, comparison and text functions below supply the calculations
// themselves.
constexpr const char* kmod = "engexe";

// The values index opchr, opnam and oplin, so the four must keep the same order.
enum arop { OP_ADD, OP_SUB, OP_MUL, OP_DVD };
constexpr char opchr[] = {'+', '-', '*', '/'};
constexpr const char* opnam[] = {"add", "sub", "mul", "dvd"};
constexpr int oplin[] = {338, 4221, 1218, 964};

// Keeps the 32 bits and reads them as signed: 4294967295 becomes -1.
int32_t wrap(uint32_t u) { return static_cast<int32_t>(u); }

// Integer arithmetic as the 32-bit platform does it: wrapping, never trapping.
int32_t intop(arop op, int32_t a, int32_t b) {
  // The work is done unsigned because signed overflow is undefined: 2147483647 + 1 wraps to
  // -2147483648. A divisor of 0 must be sorted out by the caller, as arith does.
  auto ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case OP_ADD:
      return wrap(ua + ub);
    case OP_SUB:
      return wrap(ua - ub);
    case OP_MUL:
      // The product is formed in 64 bits and cut to the low 32, which are the same for signed and
      // unsigned factors.
      return wrap(static_cast<uint32_t>(static_cast<uint64_t>(ua) * ub));
    case OP_DVD:
      return b == -1 ? wrap(0u - ua) : a / b;  // INT_MIN / -1 wraps to INT_MIN
  }
  return 0;
}

double dblop(arop op, double a, double b) {
  switch (op) {
    case OP_ADD:
      return a + b;
    case OP_SUB:
      return a - b;
    case OP_MUL:
      return a * b;
    case OP_DVD:
      return a / b;
  }
  return 0;
}

uint32_t currow(const engctx* ctx) { return ctx->rowcnt; }

// Division by zero: asks whether to go on with the result 0. 1 to go on.
int dvdzer(engctx* ctx, const COD* rec) {
  // Without a record of its own the message names the field of the record being run.
  if (!rec) rec = ctx->curcod;
  int answer = dspmsg(ctx->app, MSG_OKCAN, nullptr, S_DIVZER, getcodfldnam(rec), currow(ctx));
  // Any answer but Cancel goes on; the caller then uses 0 as the quotient.
  return answer != win::IDCANCEL;
}

void trcopd(engctx* ctx, arop op, const val* a, const val* b, const val* res) {
  wrtlogf(ctx->app, "%x:%x %c %x:%x = %x:%x\n", ptrseg(a), ptroff(a), opchr[op], ptrseg(b), ptroff(b), ptrseg(res),
          ptroff(res));
}

// The arithmetic of one operator for every datatype.
int arith(engctx* ctx, arop op, const COD* rec, val* a, val* b, val* res) {
  appctx* app = ctx->app;
  // For the numeric datatypes cdt makes sure that both operands have the result's datatype, so the
  // fields below can be read without further tests.
  if (!cdt(ctx, a, b, res)) return 0;
  bool trc = trcflg & TRC_E;
  if (trc) trcopd(ctx, op, a, b, res);
  switch (res->itm.dattyp) {
    case DT_INT: {
      int32_t x = a->itm.lng, y = b->itm.lng, r = 0;
      // When the user goes on, r keeps its starting value 0 and becomes the result; on Cancel the
      // result value is left unchanged.
      if (op == OP_DVD && y == 0) {
        if (!dvdzer(ctx, rec)) return 0;
      } else {
        r = intop(op, x, y);
      }
      if (trc) {
        if (op == OP_DVD)
          wrtlogf(app, "%ld = %ld / %ld\n", r, x, y);
        else
          wrtlogf(app, "%ld %c %ld = %ld\n", x, opchr[op], y, r);
      }
      res->itm.lng = r;
      return 1;
    }
    case DT_BKT:
      // BucketTable values have no division; the other three operators fall through to the double
      // arithmetic.
      if (op == OP_DVD) {
        dspasrtf(app, "%s%d", oplin[op], kmod, opnam[op], res->itm.dattyp);
        return 0;
      }
      [[fallthrough]];
    case DT_NUM:
    case DT_DAT: {
      double x = a->itm.dbl, y = b->itm.dbl, r = 0;
      // The comparison holds for -0.0 too, so that divisor also leads to the question.
      if (op == OP_DVD && y == 0.0) {
        if (!dvdzer(ctx, rec)) return 0;
      } else {
        r = dblop(op, x, y);
      }
      res->itm.dbl = r;
      if (trc) {
        wrtlogf(app, "%f %c %f = ", x, opchr[op], y);
        if (res->itm.dattyp == DT_DAT) {
          wrtlogf(app, "%f : ", r);
          wrtlogdat(ctx, r);
          wrtlog(app, "\n");
        } else {
          wrtlogf(app, "%f\n", r);
        }
      }
      return 1;
    }
    case DT_TXT: {
      val na, nb, nr;
      // Text operands are read as numbers, brought to one numeric datatype and calculated by a
      // second call of arith. That call cannot come back to this case, because mngnum refuses a
      // datatype that is not numeric.
      int ok = prstxtnum2(ctx, a, b, &na, &nb, &nr);
      if (ok) {
        // A NULL operand makes the result NULL with no calculation, so a divisor of NULL raises no
        // question either. setnul without operands sets NULL unconditionally.
        if (isnul(na.itm) || isnul(nb.itm))
          setnul(ctx, &nr, nullptr, nullptr);
        else
          ok = arith(ctx, op, rec, &na, &nb, &nr);
      }
      if (ok) ok = cvtanystr(ctx, &nr, res);
      return ok;
    }
    default:
      dspasrtf(app, "%s%d", oplin[op], kmod, opnam[op], res->itm.dattyp);
      return 0;
  }
}

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A Boolean answer into the result's datatype.
int putbol(engctx* ctx, bool on, val* res) { return cvtanycpy(ctx, on ? ctx->truval : ctx->flsval, res); }

// The truth of a value (converted to Boolean).
int getbol(engctx* ctx, val* v, bool* on) {
  // Converts into a local Boolean, leaving v itself alone. A NULL converts with its Boolean field
  // at 0 and so reads as false.
  val b;
  b.itm.dattyp = DT_BOL;
  if (!cvtanybol(ctx, v, &b)) return 0;
  *on = b.itm.bol != 0;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Values

int crevblval(engctx* ctx, VBL* vbl, uint8_t opdcnt) {
  appctx* app = ctx->app;
  val* v;
  if (!creval(ctx, vbl, &v, opdcnt)) return 0;
  if (trcflg & TRC_E) {
    wrtlogf(app, "creval @%x:%x for ", ptrseg(v), ptroff(v));
    wrtlogvbl(app, vbl);
    wrtlog(app, "\n");
  }
  // The new value goes to the front. In a value, vblvallst points to the next older one and
  // vblvalprvlst to the next newer one.
  if (vbl->vblvallst) vbl->vblvallst->vblvalprvlst = v;
  v->vblvallst = vbl->vblvallst;
  v->vblvalprvlst = nullptr;
  vbl->vblvallst = v;
  // Results that were linked before this variable had the needed value left a placeholder in
  // prclnk. The new value now goes into their operand slots, and the list is emptied.
  while (onesht* o = vbl->oneshtlst) {
    vbl->oneshtlst = o->nxt;
    val* wai = o->wai;
    // A value with an operand count of 0 still has one slot, the same rule as in valslot.
    if (o->opdidx >= (wai->opdcnt ? wai->opdcnt : 1)) {
      dspasrt(app, "onesht", 0, kmod);
    } else {
      // A filled slot holds a reference, which getopdfst or getopdnxt drops when it takes the
      // value out.
      increfcnt(ctx, v, "crevblval:onesht");
      if (trcflg & TRC_E)
        wrtlogf(app, "onesht/creval@%x:%x: val=%x:%x -> %x:%x\n", ptrseg(o), ptroff(o), ptrseg(wai), ptroff(wai),
                ptrseg(v), ptroff(v));
      wai->opd[o->opdidx] = v;
    }
    wipfreblk(app, o, sizeof(onesht));
  }
  // The value starts as the zero of its datatype and not as NULL.
  return clrval(ctx, v);
}

int clrval(engctx* ctx, val* v) {
  ITM& i = v->itm;
  // Removes the NULL flag alone; other flags such as ITF_INP survive. A caller that wants a NULL
  // therefore sets the flag after this call.
  i.flg &= ~ITF_NUL;
  switch (i.dattyp) {
    case DT_INT:
      i.lng = 0;
      return 1;
    case DT_TXT:
      // The pointer is given to the free call, so a Text value must hold a valid or a null pointer
      // before it is cleared for the first time.
      wipfretxt(ctx->app, i.txt.ptr);
      i.txt.ptr = nullptr;
      i.txt.len = 0;
      return 1;
    case DT_NUM:
    case DT_DAT:
    case DT_BKT:
      i.dbl = 0.0;
      return 1;
    case DT_BOL:
      i.bol = 0;
      return 1;
    default:
      wrtlogf(ctx->app, "dattyp=%s (%d)\n", getdattypnam(i.dattyp), i.dattyp);
      dspasrt(ctx->app, "clrval:uns datatype", 538, kmod);
      return 0;
  }
}

static void trcref(engctx* ctx, const char* fmt, val* v, const char* tag) {
  appctx* app = ctx->app;
  // fmt must take the count, two address parts and the tag in this order. The count shown is the
  // one after the change.
  wrtlogf(app, fmt, v->refcnt, ptrseg(v), ptroff(v), tag ? tag : "");
  if (v->vbl) wrtlogstr(app, v->vbl);
  wrtlog(app, "\n");
}

void increfcnt(engctx* ctx, val* v, const char* tag) {
  ++v->refcnt;
  if (trcflg & TRC_E) trcref(ctx, "refcnt++(%ld) @%x:%x. %s: ", v, tag);
}

void decrefcnt(engctx* ctx, val* v, const char* tag) {
  // Lowers the count and frees nothing, even at 0, so a caller may go on using the value after
  // giving its reference up.
  --v->refcnt;
  if (trcflg & TRC_E) trcref(ctx, "refcnt--(%ld) @%x:%x. %s: ", v, tag);
  if (v->refcnt < 0) dspasrt(ctx->app, tag, 841, kmod);
}

int setnul(engctx* ctx, val* v, const val* opd, const val* opd2) {
  // Called without operands it sets NULL unconditionally; otherwise one NULL operand is enough. A
  // return of 1 tells the caller that the result is settled, and v keeps its datatype.
  bool nul = (!opd && !opd2) || (opd && isnul(opd->itm)) || (opd2 && isnul(opd2->itm));
  if (!nul) return 0;
  clrval(ctx, v);
  v->itm.flg |= ITF_NUL;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Arithmetic

int cdt(engctx* ctx, val* a, val* b, val* res) {
  uint8_t t = res->itm.dattyp;
  switch (t) {
    case DT_INT:
    case DT_NUM:
    case DT_DAT:
    case DT_BKT:
      // Nothing is converted here: operands of another datatype are an internal error, and the
      // three values are dumped to the log before the assertion.
      if (a->itm.dattyp == t && b->itm.dattyp == t) return 1;
      wrtlog(ctx->app, "cdt");
      dmpval(ctx, res);
      dmpval(ctx, a);
      dmpval(ctx, b);
      dspasrt(ctx->app, "cdt", 427, kmod);
      return 0;
    // The operands are not looked at, because arith reads them as numbers from their texts.
    case DT_TXT:
      return 1;
    default:
      dspasrtf(ctx->app, "%s%d", 435, kmod, "cdt", t);
      return 0;
  }
}

int add(engctx* ctx, val* a, val* b, val* res) { return arith(ctx, OP_ADD, nullptr, a, b, res); }
int sub(engctx* ctx, val* a, val* b, val* res) { return arith(ctx, OP_SUB, nullptr, a, b, res); }
int mul(engctx* ctx, val* a, val* b, val* res) { return arith(ctx, OP_MUL, nullptr, a, b, res); }
// Division alone hands its record on, for the field name in the question about a zero divisor.
int dvd(engctx* ctx, const COD* rec, val* a, val* b, val* res) { return arith(ctx, OP_DVD, rec, a, b, res); }

// ---------------------------------------------------------------------------------------
// Comparison and logic

int cmpitm(engctx* ctx, const ITM* a, const ITM* b, uint8_t* out) {
  if (a->dattyp != b->dattyp) {
    dspasrt(ctx->app, "cmpitm", 455, kmod);
    return 0;
  }
  // c runs from -1 to 1 and is stored in the unsigned result as 255, 0 or 1, the form that prccmp
  // expects. The NULL flag plays no part here.
  int c;
  switch (a->dattyp) {
    case DT_INT:
      // The difference of two comparisons gives -1, 0 or 1 and cannot overflow, as subtracting the
      // numbers could.
      c = (a->lng > b->lng) - (a->lng < b->lng);
      break;
    case DT_TXT:
      // With a buffer missing on either side, or on both, the answer is 1.
      if (!a->txt.ptr || !b->txt.ptr) {
        c = 1;
      } else {
        int r = cmpstr(a->txt.ptr, b->txt.ptr);
        c = (r > 0) - (r < 0);
      }
      break;
    case DT_NUM:
    case DT_DAT:
    case DT_BKT:
      // A NaN is neither less nor greater and therefore compares as equal.
      c = a->dbl < b->dbl ? -1 : a->dbl > b->dbl ? 1 : 0;
      break;
    case DT_BOL:
      c = (a->bol > b->bol) - (a->bol < b->bol);
      break;
    default:
      dspasrtf(ctx->app, "%s%d", 490, kmod, "cmpitm", a->dattyp);
      return 0;
  }
  *out = static_cast<uint8_t>(c < 0 ? 255 : c);
  return 1;
}

// A null result tells the caller that the code is no comparison.
const cmptbl* getcmptbl(uint16_t cod) {
  switch (cod) {
    case COD_EQL:
      return &TBL_EQL;
    case COD_NEQ:
      return &TBL_NEQ;
    case COD_GEQ:
      return &TBL_GEQ;
    case COD_GTR:
      return &TBL_GTR;
    case COD_LEQ:
      return &TBL_LEQ;
    case COD_LSS:
      return &TBL_LSS;
    default:
      return nullptr;
  }
}

int prccmp(engctx* ctx, const cmptbl& tbl, val* a, val* b, val* res) {
  uint8_t c;
  if (!cmpitm(ctx, &a->itm, &b->itm, &c)) return 0;
  // The table holds the answer for each of the three outcomes, so one function serves the six
  // operators; 255 from cmpitm selects lss.
  uint8_t on = c == 0 ? tbl.eql : c == 1 ? tbl.gtr : tbl.lss;
  return putbol(ctx, on != 0, res);
}

int prcin(engctx* ctx, val* x, val* low, val* high, val* res) {
  // The first test's answer is read back from the result as a double, so the result has to be a
  // Number.
  if (res->itm.dattyp != DT_NUM) {
    dspasrt(ctx->app, "InDT", 1470, kmod);
    return 0;
  }
  // x is tested against the upper bound first. An answer of 0 settles it; otherwise the second
  // test overwrites the result with its own answer. Both bounds belong to the range.
  if (!prccmp(ctx, TBL_LEQ, x, high, res)) return 0;
  if (res->itm.dbl == 0.0) return 1;
  return prccmp(ctx, TBL_GEQ, x, low, res);
}

int prcand(engctx* ctx, val* a, val* b, val* res) {
  // The NULL rule comes first, so false and NULL gives NULL and not false.
  if (setnul(ctx, res, a, b)) return 1;
  bool on;
  if (!getbol(ctx, a, &on)) return 0;
  // b is converted only when a is true; otherwise on stays false and b's conversion cannot fail.
  if (on && !getbol(ctx, b, &on)) return 0;
  return putbol(ctx, on, res);
}

int prcor(engctx* ctx, val* a, val* b, val* res) {
  if (setnul(ctx, res, a, b)) return 1;
  bool on;
  if (!getbol(ctx, a, &on)) return 0;
  // The mirror of prcand: b matters only when a is false, and a NULL on either side has already
  // made the result NULL.
  if (!on && !getbol(ctx, b, &on)) return 0;
  return putbol(ctx, on, res);
}

int prcnot(engctx* ctx, val* a, val* res) {
  bool on;
  if (!getbol(ctx, a, &on)) return 0;
  return putbol(ctx, !on, res);
}

int prcneg(engctx* ctx, val* a, val* res) {
  val n;
  n.itm.dattyp = DT_NUM;
  if (!cvtitmdbl(ctx, a, &n)) return 0;
  // Going through a double makes the Integer -2147483648 into 2147483648.0, which is out of range
  // for an Integer result; dbllng then gives -2147483648 again. A NULL keeps its flag through the
  // multiplication.
  n.itm.dbl *= -1.0;
  return cvtanycpy(ctx, &n, res);
}

// ---------------------------------------------------------------------------------------
// Texts

int cattyp(engctx* ctx, val* a, val* b, val* res) {
  appctx* app = ctx->app;
  if (a->itm.dattyp != DT_TXT || b->itm.dattyp != DT_TXT) {
    dspasrt(app, "cattyp", 4127, kmod);
    return 0;
  }
  if (trcflg & TRC_E) trcopd(ctx, OP_ADD, a, b, res);
  // A text without a buffer counts as length 0, whatever its length field says.
  int32_t la = a->itm.txt.ptr ? a->itm.txt.len : 0, lb = b->itm.txt.ptr ? b->itm.txt.len : 0;
  // The sum is formed in 64 bits and tested before the size is narrowed to 16 bits below.
  if (int64_t{la} + lb > TXTMAX) {
    dspmsglog(app, MSG_EXCL, nullptr, S_ADDLNG, getcodfldnam(ctx->curcod), currow(ctx), TXTMAX);
    return 0;
  }
  // One byte more than both texts, for the terminator, which is left as malsiz delivers it.
  auto* txt = static_cast<char*>(malsiz(app, static_cast<uint16_t>(la + lb + 1)));
  if (!txt) return 0;
  if (la) std::memcpy(txt, a->itm.txt.ptr, la);
  if (lb) std::memcpy(txt + la, b->itm.txt.ptr, lb);
  // Released after both texts are copied, so res may be one of the operands, and the failures
  // above leave it unchanged.
  frevaldat(app, res);
  res->itm.dattyp = DT_TXT;
  res->itm.txt.ptr = txt;
  res->itm.txt.len = la + lb;
  return 1;
}

int reptyp(engctx* ctx, val* txt, val* num, val* res) {
  appctx* app = ctx->app;
  if (txt->itm.dattyp != DT_TXT || num->itm.dattyp != DT_NUM) {
    dspasrt(app, "reptyp", 3985, kmod);
    return 0;
  }
  const char* src = txt->itm.txt.ptr;
  int32_t len = src ? txt->itm.txt.len : 0;
  // The count is cut to a whole number, 2.9 giving 2. Negative counts and a NaN fail the test and
  // give 0.
  double cnt = num->itm.dbl > 0.0 ? std::trunc(num->itm.dbl) : 0.0;
  // An empty text would pass the length test with an immense count, which would then not fit the
  // cast to a 32-bit integer.
  if (len == 0) cnt = 0;
  // The product is compared as a double, so a large count cannot overflow here. On refusal the
  // result is left as a released Text.
  if (cnt * len > TXTMAX) {
    frevaldat(app, res);
    res->itm.dattyp = DT_TXT;
    dspmsglog(app, MSG_EXCL, nullptr, S_RPLLNG, getcodfldnam(ctx->curcod), currow(ctx), TXTMAX);
    return 0;
  }
  auto n = static_cast<int32_t>(cnt);
  auto* out = static_cast<char*>(malsiz(app, static_cast<uint16_t>(n * len + 1)));
  if (!out) return 0;
  // A single character is filled in at once; longer texts are copied one after another. With n = 0
  // neither writes anything.
  if (len == 1)
    std::memset(out, src[0], n);
  else
    for (int32_t k = 0; k < n; ++k) std::memcpy(out + k * len, src, len);
  frevaldat(app, res);
  res->itm.dattyp = DT_TXT;
  res->itm.txt.ptr = out;
  res->itm.txt.len = n * len;
  return 1;
}

int prstxtnum(engctx* ctx, const val* txt, val* out) {
  const char* s = txt->itm.txt.ptr;
  // out is overwritten without a release, so it must not own a text. It starts as Integer 0 and
  // turns into a Number when a decimal point is met.
  out->itm.flg = 0;
  out->itm.dattyp = DT_INT;
  out->itm.lng = 0;
  // A text without a buffer reads as 0, or as NULL when its flag says so; both count as success.
  if (!s) {
    if (isnul(txt->itm)) setnul(ctx, out, txt, nullptr);
    return 1;
  }
  const char* p = s;
  while (isblank(*p)) ++p;
  bool neg = false;
  if (*p == '-') neg = true, ++p;
  uint32_t n = 0;
  // Commas are skipped wherever they stand in the whole part, and the digits add up in wrapping
  // 32-bit arithmetic.
  for (; (*p >= '0' && *p <= '9') || *p == ','; ++p)
    if (*p != ',') n = n * 10u + static_cast<uint32_t>(*p - '0');
  bool isdbl = false;
  double d = 0;
  if (*p == '.') {
    // The point alone decides the datatype: "5" is an Integer and "5." a Number. "-1,234.5"
    // collects 1234, adds 5 * 0.1 and ends as -1234.5.
    isdbl = true;
    d = static_cast<double>(wrap(n));
    double plc = 1.0;
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      plc /= 10.0;
      d += (*p - '0') * plc;
    }
  }
  while (isblank(*p)) ++p;
  // Leftover characters are written to the trace log but do not fail the call. The number read so
  // far stands, so "12abc" gives 12.
  if (*p) {
    appctx* app = ctx->app;
    wrtlogf(app, "Failed conversion of string to number in row %d: ", currow(ctx));
    wrtlog(app, s);
    wrtlog(app, "\n");
  }
  if (isdbl) {
    out->itm.dattyp = DT_NUM;
    out->itm.dbl = neg ? -d : d;
  } else {
    // Negated as unsigned, so that 2147483648 with a minus sign becomes INT32_MIN without
    // overflow.
    out->itm.lng = neg ? wrap(0u - n) : wrap(n);
  }
  // Comes last because it clears the number just stored; the datatype found above stays.
  if (isnul(txt->itm)) setnul(ctx, out, txt, nullptr);
  return 1;
}

int prstxtnum2(engctx* ctx, const val* a, const val* b, val* outa, val* outb, val* res) {
  if (!prstxtnum(ctx, a, outa) || !prstxtnum(ctx, b, outb)) return 0;
  uint8_t t;
  // The two texts may have been read as different numeric datatypes. t is the common one; both
  // operands are converted to it in place and the result is prepared as a zero of it.
  if (!mngdattypnum(ctx, outa->itm.dattyp, outb->itm.dattyp, &t)) return 0;
  if (!mngnum(ctx, outa, t) || !mngnum(ctx, outb, t)) return 0;
  // Released before the datatype changes, since the old datatype tells what there is to free.
  frevaldat(ctx->app, res);
  res->itm.dattyp = t;
  return clrval(ctx, res);
}

int mngnum(engctx* ctx, val* v, uint8_t dattyp) {
  switch (dattyp) {
    case DT_INT:
      return cvtitmlng(ctx, v, v);
    case DT_NUM:
    case DT_BKT:
      return cvtitmdbl(ctx, v, v);
    case DT_DAT:
      return cvtanydbl(ctx, v, v);
    default:
      dspasrtf(ctx->app, "%s%d", 1132, kmod, "mngnum", dattyp);
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// The math-error hook

uint16_t mtherr = 0;

int prcmthhok(mthexc* exc) {
  // Notes the error type for pow and sqrt and returns 1 for handled. Other functions get 0, and
  // mtherr stays as it is.
  if (exc->name && (std::strcmp(exc->name, "pow") == 0 || std::strcmp(exc->name, "sqrt") == 0)) {
    mtherr = static_cast<uint16_t>(exc->type);
    return 1;
  }
  return 0;
}

namespace {

// The error type of the last math call from the floating-point status and errno, 0 for none.
int mthsts(double r, bool polisdom) {
  // The order of the tests decides when several conditions hold: an invalid argument or a NaN
  // comes before a pole, then overflow, then underflow.
  int ex = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
  if ((ex & FE_INVALID) || errno == EDOM || std::isnan(r)) return 1;
  // Raising 0 to the power -1 is such a pole. mthpow has it reported as type 1, like an invalid
  // argument, and so as a power out of range; mthsqrt asks for type 2.
  if (ex & FE_DIVBYZERO) return polisdom ? 1 : 2;
  if ((ex & FE_OVERFLOW) || (errno == ERANGE && std::isinf(r))) return 3;
  if ((ex & FE_UNDERFLOW) || errno == ERANGE) return 4;
  return 0;
}

}  // namespace

double mthpow(double x, double y) {
  // Both error sources keep old conditions until they are cleared, so without these two lines an
  // earlier calculation could be blamed on this call.
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  double r = std::pow(x, y);
  if (int t = mthsts(r, true)) {
    mthexc exc{t, "pow", x, y, r};
    prcmthhok(&exc);
    // The result travels through the hook's record and is read back from it, so a hook that
    // replaces retval decides what the caller gets.
    r = exc.retval;
  }
  return r;
}

double mthsqrt(double x) {
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  double r = std::sqrt(x);
  if (int t = mthsts(r, false)) {
    mthexc exc{t, "sqrt", x, 0, r};
    prcmthhok(&exc);
    r = exc.retval;
  }
  return r;
}

int prcpow(engctx* ctx, val* x, val* y, val* res) {
  if (x->itm.dattyp != DT_NUM || y->itm.dattyp != DT_NUM || res->itm.dattyp != DT_NUM) {
    const char* tag = x->itm.dattyp != DT_NUM ? "pow1" : y->itm.dattyp != DT_NUM ? "pow2" : "pow";
    dspasrt(ctx->app, tag, 0, kmod);
    return 0;
  }
  // The hook writes mtherr on an error alone, so an old value would otherwise be taken for one of
  // this call.
  mtherr = 0;
  double r = mthpow(x->itm.dbl, y->itm.dbl);
  // Types 1 and 3 stop with a message. An underflow, type 4, is accepted: 10 to the power -400
  // gives 0 and goes on, while 10 to the power 400 is refused as too big.
  if (mtherr == 1 || mtherr == 3) {
    dspmsglog(ctx->app, MSG_EXCL, nullptr, mtherr == 1 ? S_POWRNG : S_RESBIG, getcodfldnam(ctx->curcod), currow(ctx));
    return 0;
  }
  res->itm.dbl = r;
  return 1;
}

// ---------------------------------------------------------------------------------------
// The executor

namespace {

// Variables of these two kinds are treated apart: the page search in getopdfst skips them, and
// their output goes to the current instance, since prcoutdon gives their values none.
bool isprmlit(const VBL* vbl) { return vbl->knd == VK_PRM || vbl->knd == VK_LIT; }

// The operand variable of slot i, or null for an empty or missing slot.
VBL* slotvbl(const COD* rec, int i) { return i < rec->opdcnt ? opdvbl(rec, i) : nullptr; }

// A value's slot i when it has one.
val** valslot(val* v, int i) { return i < (v->opdcnt ? v->opdcnt : 1) ? &v->opd[i] : nullptr; }

// Takes the first pending link off a value.
lnknod* poplnk(val* v) {
  // serlnk appends at the end, so links come off in the order in which they were queued.
  lnknod* l = v->lnklst;
  if (l) v->lnklst = l->nxt;
  return l;
}

// Drops the references a link held and frees it.
void frelnk(engctx* ctx, lnknod* l) {
  // These are the references that serlnk took; the operands must not be dropped before the
  // processor has used them.
  if (l->opd) decrefcnt(ctx, l->opd, "serlnk");
  if (l->opd2) decrefcnt(ctx, l->opd2, "serlnk2");
  wipfreblk(ctx->app, l, sizeof(lnknod));
}

void trcunser(engctx* ctx, const val* v, const lnknod* l, bool two) {
  if (two)
    wrtlogf(ctx->app, "unserlnk res=%x:%x, opd=%x:%x, opd2=%x:%x\n", ptrseg(v), ptroff(v), ptrseg(l->opd),
            ptroff(l->opd), ptrseg(l->opd2), ptroff(l->opd2));
  else
    wrtlogf(ctx->app, "unserlnk res=%x:%x, opd=%x:%x\n", ptrseg(v), ptroff(v), ptrseg(l->opd), ptroff(l->opd));
}

// The all step: the result variable's next value.
int mknxtval(engctx* ctx, COD* rec) {
  appctx* app = ctx->app;
  VBL* res = rec->resvbl;
  // Remembered before a new value is put in front, because the running totals below copy from it
  // and drop its reference.
  val* old = res->vblvallst;
  if (old && (old->flg & VLF_CLR)) {  // a Clear record has made this value
    // Taking the flag off makes the skip work once: the next all step makes a value again.
    old->flg &= ~VLF_CLR;
    return 1;
  }
  if (rec->cod == COD_ASS && (res->flg & VBF_CRSCOLAGG)) return 1;  // prcasscrs makes them
  bool partner = (res->flg & (VBF_CRSCOLAGGAVG | VBF_CRSCOLAGGAVG2)) != 0;
  uint16_t crsidx = 0;
  val* mainval = nullptr;
  if (partner) {
    // An average's helper variable takes its column index from the newest value of its main
    // aggregate, so both belong to the same column.
    mainval = res->aggvbl ? res->aggvbl->vblvallst : nullptr;
    if (mainval) {
      crsidx = mainval->crsidx;
      int found;
      if (!fndcrsval(ctx, res, crsidx, &found)) return 0;
      // The column already has its open value, and the chg step continues with that one.
      if (found) return 1;
    }
  } else if (res->flg & VBF_CRSCOLAGG) {
    // For a column aggregate the newest value of the first operand says which column is meant, and
    // fndcrsidx turns it into a position.
    val* col = slotvbl(rec, 0) ? slotvbl(rec, 0)->vblvallst : nullptr;
    if (col) {
      uint16_t pos;
      if (!fndcrsidx(ctx, col, &pos)) return 0;
      crsidx = pos;
      int found;
      if (!fndcrsval(ctx, res, crsidx, &found)) return 0;
      if (found) return 1;
    }
  }
  if (partner && rec->opdcnt == 0) {
    dspasrt(app, nullptr, 2070, kmod);
    return 0;
  }
  if (partner && !mainval) {
    dspasrt(app, "prtnr", 2071, kmod);
    return 0;
  }
  if (!crevblval(ctx, res, rec->opdcnt)) return 0;
  val* v = res->vblvallst;
  if (partner) {
    // The main value refers to its helper values in slots 0 and 1, one for each of the two flags.
    int s = (res->flg & VBF_CRSCOLAGGAVG) ? 0 : 1;
    if (val** slot = valslot(mainval, s)) *slot = v;
  }
  v->crsidx = crsidx;
  if (trcflg & TRC_E) wrtlogf(app, "  crsidx=%d\n", crsidx);
  if (rec->cod == COD_CLEAR) {
    // Marks the fresh value so that the next all step uses it instead of making another. The
    // reference moves from the old value to the new one.
    v->flg |= VLF_CLR;
    increfcnt(ctx, v, "prccod\\clr");
    if (old) decrefcnt(ctx, old, "prccod\\runsum/cnt:clr");
  } else if (rec->cod == COD_RUNNINGSUM || rec->cod == COD_RUNNINGCOUNT) {
    // A running total continues an earlier value, so one must exist by now.
    if (!old) {
      dspasrt(app, "runtot", 2100, kmod);
      return 0;
    }
    if (trcflg & TRC_E) {
      wrtlog(app, "clone runtot/cnt\n");
      dmpval(ctx, old);
    }
    // The new value starts from the total reached so far, and the chg step then adds to it.
    if (!cvtanycpy(ctx, old, v)) return 0;
    // The NULL flag is dropped, and the input flag is carried over from the old value, since
    // negnotdoncnt uses it to tell whether anything was counted.
    v->itm.flg = static_cast<uint16_t>((v->itm.flg & ~(ITF_NUL | ITF_INP)) | (old->itm.flg & ITF_INP));
    increfcnt(ctx, v, "prccod\\cln");
    // With queueing on, the new total is also linked to the old one, so the old value can be
    // picked up again through walkval.
    if (rec->cod == COD_RUNNINGSUM && (rec->flg & CDF_QUE) && !serlnk(ctx, v, old, nullptr)) return 0;
    decrefcnt(ctx, old, "prccod\\runsum/cnt");
  }
  return 1;
}

// The chg step: the processor of the engine code.
int dspcod(engctx* ctx, COD* rec) {
  uint16_t c = rec->cod;
  // Codes outside this range have no processor and are stopped here, before the number ranges
  // further down are tried.
  if (c < 28 || c > 189) {
    dspasrtf(ctx->app, "prccod:typ:%d", 2307, kmod, c);
    return 0;
  }
  switch (c) {
    case COD_PAGENUMBER:
    case COD_RUNNINGDATETIME:
      return prczer(ctx, rec);
    case COD_COUNT:
    case COD_RUNNINGCOUNT:
      return prccnt(ctx, rec);
    case COD_PERCENTOFTOTAL:
      return prcpct(ctx, rec);
    case COD_RANK:
      return prcrnk(ctx, rec);
    case COD_ASS:
      // The same code means two things: into a column aggregate it is an assignment by columns,
      // otherwise a plain one.
      return (rec->resvbl->flg & VBF_CRSCOLAGG) ? prcasscrs(ctx, rec) : prcuny(ctx, rec);
    case COD_NEGATE:
    case COD_NOT:
    case COD_AVERAGE:
    case COD_SUM:
    case COD_RUNNINGSUM:
    case COD_ISNULL:
    case COD_ROUND:
    case COD_MAX:
    case COD_MIN:
    case COD_PROPER:
    case COD_SPELLNUMBER:
    case COD_SPELLMONEY:
    case COD_LOG:
    case COD_EXP:
    case COD_QUARTER:
    case COD_DAYOFWEEK:
    case COD_WEEKOFMONTH:
    case COD_TRILLEFT:
    case COD_DAYNAME:
    case COD_MONTHNAME:
    case COD_WORDCOUNT:
    case COD_HALF:
    case COD_PREVIOUS:
      return prcuny(ctx, rec);
    case COD_CAS:
    case COD_UDF:
    case COD_BKTROW:
    case COD_FV:
    case COD_PMT:
    case COD_PV:
    case COD_STUFF:
      return prcmnyopd(ctx, rec);
    case COD_OUTSCT:
      return addobjvec(ctx, rec);
    case COD_OUTVAL:
      return prcoutdon(ctx, rec);
    case COD_BKTCRE:
      return prcbktcre(ctx, rec);
    case COD_BKTEND:
      // Closes the open values from the newest back to the first finished one; what lies behind
      // that has been closed before.
      for (val* v = rec->resvbl->vblvallst; v && !(v->flg & VLF_DON); v = v->vblvallst) v->flg |= VLF_DON;
      return 1;
    case COD_RUNNINGSUMCOL:
    case COD_MAXCOLUMN:
    case COD_MINCOLUMN:
    case COD_SUMCOLUMN:
    case COD_COUNTCOL:
    case COD_SUMAVGCOL:
    case COD_SUMVARCOL:
      return prccolagg(ctx, rec);
    case COD_AVGCOLUMN:
      return prcavgc(ctx, rec);
    case COD_ICASE:
    case COD_IIF:
      return prcimd(ctx, rec);
    case COD_VARCOL:
    case COD_VARPCOL:
    case COD_STDEVCOL:
    case COD_STDEVPCOL:
      return prcvarcol(ctx, rec);
    default:
      break;
  }
  if ((c >= 100 && c <= 108) || (c >= 115 && c <= 120)) return prcuny(ctx, rec);
  bool structural = (c >= 37 && c <= 40) || (c >= 55 && c <= 57) || c == 59 || (c >= 62 && c <= 64) ||
                    (c >= 66 && c <= 70) || c == 72 || (c >= 74 && c <= 81) || (c >= 83 && c <= 95) || c == 135 ||
                    c == 187 || c == 188;
  // These codes should not arrive with the chg flag set, so they are an internal error. What is
  // left after this test goes to the two-operand processor.
  if (structural) {
    dspasrtf(ctx->app, "prccod:typ:%d", 2307, kmod, c);
    return 0;
  }
  return prcbin(ctx, rec);
}

// The newest value of the record's result, or an internal error.
val* resnew(engctx* ctx, const COD* rec, const char* tag, int line) {
  // The line argument goes into the assertion, so that the callers can be told apart.
  val* v = rec->resvbl ? rec->resvbl->vblvallst : nullptr;
  if (!v) dspasrt(ctx->app, tag, line, kmod);
  return v;
}

}  // namespace

int runcodlst(engctx* ctx, COD* first) {
  COD* pos = first;
  while (pos) {
    if (pos->typ != STR_COD) {
      dspasrtf(ctx->app, "strtyp=%d", 2385, kmod, pos->typ);
      return 0;
    }
    // prccod moves pos to the next record itself, so the loop has no step of its own.
    if (!prccod(ctx, &pos)) return 0;
  }
  return 1;
}

int prccod(engctx* ctx, COD** pos) {
  appctx* app = ctx->app;
  COD* rec = *pos;
  if (!rec) return 1;
  if (trcflg & TRC_E) wrtlogf(app, "%s: @%x:%x\n", getcodnam(app, rec->cod), ptrseg(rec), ptroff(rec));
  if (rec->typ != STR_COD) {
    dspasrtf(app, "strtyp=%d", 1978, kmod, rec->typ);
    return 0;
  }
  // Messages raised deeper down take their field name from here, so it has to be set before a step
  // runs.
  ctx->curcod = rec;
  *pos = rec->nxt;
  // The order of the steps matters: the value is made before it is calculated, its operands are
  // linked after that, and it is closed and put out last.
  uint16_t f = rec->flg;
  // A queueing record without an operation of its own just ties the newest operand values to the
  // newest result, to be worked off later by walkval.
  if ((f & CDF_QUE) && rec->cod == COD_NOP) {
    val* v = resnew(ctx, rec, "que", 2030);
    VBL* o = slotvbl(rec, 0);
    val* d = o ? o->vblvallst : nullptr;
    if (!v || !d) {
      if (v) dspasrt(app, "que2", 2031, kmod);
      return 0;
    }
    VBL* o2 = slotvbl(rec, 1);
    // The second operand is optional; a missing one is queued as null.
    if (!serlnk(ctx, v, d, o2 ? o2->vblvallst : nullptr)) return 0;
  }
  if ((f & CDF_ALL) && !mknxtval(ctx, rec)) return 0;
  if ((f & CDF_CHG) && !dspcod(ctx, rec)) return 0;
  if ((f & CDF_LNK) && !prclnk(ctx, rec)) return 0;
  if (f & CDF_DON) {
    // For these codes a value that received no input is turned into a NULL when it is closed,
    // instead of keeping its 0.
    int nulnoinp = rec->cod == COD_SERIESDONE || rec->cod == COD_AVERAGE || rec->cod == COD_AVGCOLUMN;
    if (!negnotdoncnt(ctx, rec, nulnoinp)) return 0;
  }
  if ((f & CDF_OUT) && !addobjvec(ctx, rec)) return 0;
  if (f & (CDF_REF | CDF_DER)) {
    val* v = resnew(ctx, rec, "ref", 2205);
    if (!v) return 0;
    // Taken before the drop below, so a record with both flags cannot push the count under 0 for a
    // moment.
    if (f & CDF_REF) increfcnt(ctx, v, "prccod\\ref");
    if (f & CDF_DER) decrefcnt(ctx, v, "prccod\\deref");
  }
  return 1;
}

// ---------------------------------------------------------------------------------------
// Operands and links

int getopdfst(engctx* ctx, const COD* rec, int i, val** out) {
  appctx* app = ctx->app;
  *out = nullptr;
  val* v = rec->resvbl->vblvallst;
  VBL* o = slotvbl(rec, i);
  // A slot bound by prclnk or by a placeholder comes before the variable's newest value, because
  // it names the very value that was current when the link was made.
  if (val** slot = v ? valslot(v, i) : nullptr; slot && *slot) {
    *out = *slot;
    *slot = nullptr;  // the slot gives its value up with its reference
    decrefcnt(ctx, *out, "getopdfst");
    return 1;
  }
  // A slot that is empty in the record is no error: the operand stays null.
  if (!o) return 1;
  val* d = o->vblvallst;
  if (!d) {
    VBL* r = rec->resvbl;
    if (r->knd != VK_TMP && r->dat)
      dspasrtf(app, "%s%s", 997, kmod, "opdnul:", r->dat->nam);
    else
      dspasrt(app, "opdnul", 998, kmod);
    return 0;
  }
  // On a page result the newest value may belong to a row beyond the page. The search goes back to
  // the first value whose row is not after the page's row, or after 0 when there is no page.
  if ((rec->resvbl->flg & VBF_PAGRES) && !isprmlit(o)) {
    const sctist* pag = ctx->pagist;
    int32_t row = pag ? pag->rownum : 0;
    for (; d; d = d->vblvallst) {
      if (!d->ist) break;
      if (d->ist->rownum <= row) break;
    }
    if (!d || !d->ist) {
      dmpvbl(ctx, o);
      if (d) dmpval(ctx, d);
      dspasrt(app, nullptr, 1013, kmod);
      return 0;
    }
    // Records for the operand's variable which row it was read for.
    o->rownumusd = row;
  }
  *out = d;
  return 1;
}

int getopdnxt(engctx* ctx, const COD* rec, val* w, int i, val* fst, val** inout) {
  // w is the result value now being worked on, and a value bound to its own slot goes first.
  // Otherwise *inout comes in as the operand used last and is moved on.
  if (val** slot = valslot(w, i); slot && *slot) {
    *inout = *slot;
    *slot = nullptr;
    decrefcnt(ctx, *inout, "getopdnxt");
    return 1;
  }
  val* p = *inout;
  if (!p) return 1;  // an empty slot of the record
  // Operand and result lists are walked in step, each one value towards the older end.
  if (p->vblvallst) {
    *inout = p->vblvallst;
    return 1;
  }
  // The operand has not moved since the start, so it has one value that is used again: three open
  // results with a constant operand all read that constant. If it had moved, the lists would not
  // match, which is an error.
  if (p == fst) return 1;  // a single value serves every open value
  dspasrt(ctx->app, "opdnulnxt", 1071, kmod);
  return 0;
}

int walkval(engctx* ctx, COD* rec, int nopd, int lnk, valfn fn) {
  val* v = rec->resvbl->vblvallst;
  // Without an open value there is nothing to do, which counts as success.
  if (!v || (v->flg & VLF_DON)) return 1;
  if (nopd > OPDMAX) nopd = OPDMAX;
  val* opd[OPDMAX];
  val* fst[OPDMAX];
  for (int i = 0; i < (nopd > 4 ? nopd : 4); ++i) opd[i] = fst[i] = nullptr;  // processors read at least 4
  bool trc = trcflg & TRC_E;
  lnknod* l = lnk ? poplnk(v) : nullptr;
  for (int i = 0; i < nopd; ++i) {
    // A link supplies the first two operands; further ones still come from the slots or the
    // variables.
    if (l && i < 2) {
      opd[i] = i == 0 ? l->opd : l->opd2;
    } else {
      if (!getopdfst(ctx, rec, i, &opd[i])) {
        if (l) frelnk(ctx, l);
        return 0;
      }
    }
    // getopdnxt needs the starting operand to recognise one that has a single value.
    fst[i] = opd[i];
  }
  if (l && trc) trcunser(ctx, v, l, true);
  for (;;) {
    int ok = fn(ctx, rec, v, opd);
    // Freed before the result is tested, so a failing processor does not leave the link and its
    // references behind.
    if (l) frelnk(ctx, l);
    if (!ok) return 0;
    if (l) {
      // A value's links are worked off completely before the walk moves to the next older value.
      // It ends at a value that is finished or has no links.
      l = poplnk(v);
      if (!l) {
        v = v->vblvallst;
        if (!v || (v->flg & VLF_DON) || !v->lnklst) return 1;
        l = poplnk(v);
      }
      if (trc) trcunser(ctx, v, l, false);
      for (int i = 0; i < nopd; ++i)
        if (i < 2) {
          opd[i] = i == 0 ? l->opd : l->opd2;
        } else if (!getopdfst(ctx, rec, i, &opd[i])) {
          frelnk(ctx, l);
          return 0;
        }
    } else {
      // Without links the processor runs once for each open value, and the operands move along.
      v = v->vblvallst;
      if (!v || (v->flg & VLF_DON)) return 1;
      for (int i = 0; i < nopd; ++i)
        if (!getopdnxt(ctx, rec, v, i, fst[i], &opd[i])) return 0;
    }
  }
}

int serlnk(engctx* ctx, val* res, val* opd, val* opd2) {
  auto* l = static_cast<lnknod*>(malsiz(ctx->app, sizeof(lnknod)));
  if (!l) return 0;
  l->opd = opd;
  l->opd2 = opd2;
  // The references keep the operands' counts up while the link waits; frelnk gives them back.
  if (opd) increfcnt(ctx, opd, "serlnk");
  if (opd2) increfcnt(ctx, opd2, "serlnk");
  // Appended at the end, so that poplnk hands the links out in the order they were made.
  applstend(&res->lnklst, l);
  if (trcflg & TRC_E)
    wrtlogf(ctx->app, "serlnk res=%x:%x, opd=%x:%x, opd2=%x:%x\n", ptrseg(res), ptroff(res), ptrseg(opd), ptroff(opd),
            ptrseg(opd2), ptroff(opd2));
  return 1;
}

int prclnk(engctx* ctx, COD* rec) {
  appctx* app = ctx->app;
  val* v = resnew(ctx, rec, "prclnk", 2150);
  if (!v) return 0;
  for (int i = 0; i < rec->opdcnt; ++i) {
    VBL* o = opdvbl(rec, i);
    // The first empty operand ends the loop, so operands have to be filled without gaps.
    if (!o) break;
    val** slot = valslot(v, i);
    // A slot that is already bound keeps its value.
    if (!slot || *slot) continue;
    val* d = o->vblvallst;
    bool trc = trcflg & TRC_E;
    // The operand has no value yet, or the record asks for the next one. A placeholder then goes
    // onto the operand's variable, and crevblval fills the slot when the value is made. The index
    // is tested against ONESHTMAX before the array is read.
    if (!d || (i < ONESHTMAX && rec->frconesht[i])) {
      auto* r = static_cast<onesht*>(malsiz(app, sizeof(onesht)));
      if (!r) return 0;
      r->wai = v;
      r->opdidx = static_cast<uint16_t>(i);
      r->nxt = o->oneshtlst;
      o->oneshtlst = r;
      if (trc) {
        wrtlogf(app, "onesht@%x:%x. From: ", ptrseg(r), ptroff(r));
        wrtlogstr(app, o);
        wrtlog(app, " To: ");
        wrtlogstr(app, rec->resvbl);
        wrtlogf(app, "VAL @(%x%x)\n", ptrseg(v), ptroff(v));
      }
    } else {
      // The value exists, so it is bound at once, and the slot gets a reference of its own.
      increfcnt(ctx, d, "prccod\\prclnk");
      *slot = d;
      if (trc) {
        wrtlog(app, "prclnk@");
        wrtlogf(app, "%x:%x. From: ", ptrseg(rec), ptroff(rec));
        wrtlogstr(app, rec->resvbl);
        wrtlogf(app, " val@(%x:%x). To: ", ptrseg(v), ptroff(v));
        wrtlogstr(app, o);
        wrtlogf(app, "val@(%x:%x)\n", ptrseg(d), ptroff(d));
      }
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------------------
// Done, output and placeholders

int negnotdoncnt(engctx* ctx, COD* rec, int nulnoinp) {
  appctx* app = ctx->app;
  VBL* vbl = rec->resvbl;
  // Works from the newest value to the first finished one. Values behind that one were closed by
  // an earlier call.
  for (val* v = vbl->vblvallst; v && !(v->flg & VLF_DON);) {
    val* nxt = v->vblvallst;
    v->flg |= VLF_DON;
    if (trcflg & TRC_E) wrtlogf(app, " prcdon val=%x:%x\n", ptrseg(v), ptroff(v));
    // No input arrived, so the value is NULL and not 0. clrval removes the flag, which is why it
    // is set afterwards.
    if (nulnoinp && !(v->itm.flg & ITF_INP)) {
      clrval(ctx, v);
      v->itm.flg |= ITF_NUL;
    }
    if (vbl->knd != VK_COL && !chkbrkval(ctx, vbl, v, v->vblvallst)) return 0;
    // prcoutdon put this value out before it was finished. Its instance has been counting it as
    // open, so the count goes down and the texts left empty then are filled in now.
    if (v->flg & VLF_OUTWHNDON) {
      v->flg &= ~VLF_OUTWHNDON;
      if (trcflg & TRC_P) wrtlogf(app, " outwhndon val=%x:%x\n", ptrseg(v), ptroff(v));
      sctist* ist = v->ist;
      // A count of 0 with a text still waiting means that raising and lowering got out of step.
      if (!ist || ist->notdoncnt == 0) {
        dspasrt(app, "negnotdoncnt", 2440, kmod);
        return 0;
      }
      --ist->notdoncnt;
      for (varreftxt* p = ist->istvarreftxtlst; p; p = p->nxt)
        if (p->ref && p->ref->vbl == vbl && !setvarreftxt(ctx, p->ref, vbl, v, p)) return 0;
    }
    v = nxt;
  }
  return 1;
}

int prcoutdon(engctx* ctx, COD* rec) {
  appctx* app = ctx->app;
  varblk* ref = rec->outref;
  VBL* vbl = ref->vbl;
  if (!vbl) {
    dspasrt(app, "prcoutdon: !vbl", 2830, kmod);
    return 0;
  }
  bool que = rec->flg & CDF_QUE;
  for (val* v = vbl->vblvallst; v; v = v->vblvallst) {
    // setvarreftxt marks a value once its text is made, so older values were put out by earlier
    // calls and the loop can end.
    if (v->flg & VLF_OUT) {
      if (trcflg & TRC_E) wrtlogf(app, " val.out @%x:%x\n", ptrseg(v), ptroff(v));
      break;
    }
    // The value belongs to the instance in which it is first put out. Later calls leave that
    // alone.
    if (!v->ist && !isprmlit(vbl)) {
      v->ist = ctx->curist;
      if (trcflg & TRC_E) wrtlogf(app, " prcoutval:val.ist=%x:%x\n", ptrseg(v->ist), ptroff(v->ist));
    }
    varreftxt* p;
    if (!que || (v->flg & VLF_DON)) {
      // Without queueing the value has to be finished by the time it is put out.
      if (!(v->flg & VLF_DON)) {
        dspasrt(app, "prcoutdon: !val.don", 2839, kmod);
        return 0;
      }
      if (vbl->knd != VK_COL && !chkbrkval(ctx, vbl, v, v->vblvallst)) return 0;
      if (!crevarreftxt(ctx, ref, vbl, v, &p) || !setvarreftxt(ctx, ref, vbl, v, p)) return 0;
    } else if (!(v->flg & VLF_OUTWHNDON)) {
      // The value is still open: its place in the instance is made now without a text, and the
      // count tells how many are missing. The flag tested above keeps a second call from counting
      // it again; negnotdoncnt supplies the text.
      if (!crevarreftxt(ctx, ref, vbl, v, &p)) return 0;
      v->flg |= VLF_OUTWHNDON;
      ++v->ist->notdoncnt;
    }
  }
  return 1;
}

int addobjvec(engctx* ctx, COD* rec) {
  sctist* ist = ctx->curist;
  if (!ist) {
    dspasrt(ctx->app, "addobjvec", 2480, kmod);
    return 0;
  }
  auto* n = static_cast<objnod*>(takrec(ctx, RK_OBJ));
  if (!n) return 0;
  n->sct = rec->outsct;
  // Appended at the end, which keeps the sections in the order in which they were put out.
  applstend(&ist->objvec, n);
  return 1;
}

int crevarreftxt(engctx* ctx, varblk* ref, VBL* vbl, val* v, varreftxt** out) {
  appctx* app = ctx->app;
  // Parameter and literal values are not tied to an instance, so the current one is used for them.
  sctist* ist = isprmlit(vbl) ? ctx->curist : v->ist;
  if (!ist || ist->typ != STR_IST) {
    wrtlogf(app, "v=%x:%x, i=%x:%x\n", ptrseg(v), ptroff(v), ptrseg(ist), ptroff(ist));
    dspasrt(app, nullptr, 621, kmod);
    return 0;
  }
  auto* p = static_cast<varreftxt*>(takrec(ctx, RK_VRT));
  if (!p) return 0;
  p->typ = STR_VRT;
  p->ref = ref;
  // Put in front of the instance's list; the text stays empty until setvarreftxt fills it.
  p->nxt = ist->istvarreftxtlst;
  ist->istvarreftxtlst = p;
  *out = p;
  if (trcflg & TRC_E) {
    wrtlog(app, "crevarreftxt:");
    dmpvarreftxt(ctx, p);
    dmpval(ctx, v);
  }
  return 1;
}

int setvarreftxt(engctx* ctx, varblk* ref, VBL* vbl, val* v, varreftxt* p) {
  appctx* app = ctx->app;
  // Tells prcoutdon that this value and the older ones behind it have been dealt with.
  v->flg |= VLF_OUT;
  p->flg = static_cast<uint16_t>((p->flg & ~VRF_FST) | ((v->flg & VLF_FST) ? VRF_FST : 0));
  // The block may be filled a second time, so a text from before is freed first.
  wipfretxt(app, p->txt);
  p->txt = nullptr;
  bool dbl = vbl->dattyp == DT_NUM || vbl->dattyp == DT_DAT;
  // The test for Number or Date comes before dbl is read. A zero in such a field leaves p->txt
  // null.
  if ((ref->fldflg & FLD_BLNK0) && dbl && v->itm.dbl == 0.0) {
    // blank when zero: no text
  } else if (ref->fldflg & FLD_ELM) {
    val b;
    b.itm.dattyp = DT_BOL;
    if (!cvtanybol(ctx, v, &b)) return 0;
    // Room for the letter and a terminator; the second byte is left as malsiz delivers it.
    p->txt = static_cast<char*>(malsiz(app, 2));
    if (!p->txt) return 0;
    p->txt[0] = b.itm.bol ? 'T' : 'F';
  } else if (vbl->flg & VBF_COLCAT) {
    // No text is made for this kind of variable; the flag tells readers of the block so.
    p->flg |= VRF_NOTXT;
  } else {
    val t;
    t.itm.dattyp = DT_TXT;
    if (!fmtvalpic(ctx, ref, v, &t)) return 0;
    // The buffer passes from the local value to the block, which frees it later. A value without a
    // buffer gets an empty text, so a null pointer is left to the two cases above.
    p->txt = t.itm.txt.ptr ? t.itm.txt.ptr : dupstr(app, "");
    if (!p->txt) return 0;
    // The text of a BucketTable value names its table: it holds a reference of its own, which
    // goes with the text (the instance's or the field block's).
    if (vbl->dattyp == DT_BKT && !isnul(v->itm) && v->itm.dbl > 0) {
      double id;
      // The id written back is not used; the call is made for the reference.
      refbkttbl(app, &id, v->itm.dbl);
    }
  }
  p->flg = static_cast<uint16_t>((p->flg & ~VRF_CRS) | ((vbl->flg & VBF_CRS) ? VRF_CRS : 0));
  p->crsidx = v->crsidx;
  if (trcflg & TRC_E) {
    wrtlog(app, "setvarreftxt: vbl=");
    wrtlogvbl(app, vbl);
    wrtlogf(app, ", val=%x:%x, vrt=%x:%x, vr=%x:%x, vrt.crsidx=%d, .fst=%d .txt=", ptrseg(v), ptroff(v), ptrseg(p),
            ptroff(p), ptrseg(ref), ptroff(ref), p->crsidx, (p->flg & VRF_FST) ? 1 : 0);
    wrtlogtxt(app, p->txt);
    wrtlog(app, "\n");
  }
  return 1;
}

int fmtvalpic(engctx* ctx, const varblk* ref, const val* v, val* out) {
  // prcpic expects a target that is already a Text, so out is released under its old datatype and
  // then made an empty Text. A field without a picture passes null, which means the plain
  // conversion.
  frevaldat(ctx->app, out);
  out->itm.dattyp = DT_TXT;
  clrval(ctx, out);
  return prcpic(ctx, ref && ref->pic[0] ? ref->pic : nullptr, v, out);
}

int skpcodlst(engctx* ctx, COD* first) {
  appctx* app = ctx->app;
  // Goes through a list without calculating: no values are made and nothing is added to the output
  // vector, but the done and reference steps still run, so that open values are closed and the
  // counts stay balanced.
  for (COD* rec = first; rec; rec = rec->nxt) {
    if (rec->typ != STR_COD) {
      dspasrtf(app, "strtyp=%d", 5142, kmod, rec->typ);
      return 0;
    }
    if (rec->flg & CDF_DON) {
      int nulnoinp = rec->cod == COD_SERIESDONE || rec->cod == COD_AVERAGE || rec->cod == COD_AVGCOLUMN;
      if (!negnotdoncnt(ctx, rec, nulnoinp)) return 0;
    }
    if (rec->flg & (CDF_REF | CDF_DER)) {
      val* v = rec->resvbl ? rec->resvbl->vblvallst : nullptr;
      // Unlike in prccod, a missing value is no error here.
      if (!v) continue;
      if (rec->flg & CDF_REF) increfcnt(ctx, v, "prccod\\ref");
      if (rec->flg & CDF_DER) decrefcnt(ctx, v, "prccod\\deref");
    }
  }
  return 1;
}
