// Value conversions, picture formatting and reading, date routines and datatype names.
#include "engine/engcvt.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "engine/engbkt.h"
#include "engine/engexe.h"
#include "engine/engutl.h"
#include "ovlib/ovlib.h"

// Converts engine values between datatypes and turns numbers and dates into text and back through
// the ov library. The value conversions settle a NULL source first, read the source into a local,
// and then release the target's old payload and store, which lets most of them work in place. Text
// is read through wctd and written through fmtdblpic. The library keeps one status and one result
// text, so chkcvtsts has to follow the library call directly, and a text that must last is copied
// with dupstr. The date routines build on the same reading and formatting calls.
const char* const SQLDATPIC = "\"[d'\"yyyy-mm-dd hh:mm:ss.ssssss\"']\"";

namespace {

constexpr const char* kmod = "engcvt";
// Several callers hand this straight to wctd, fmtdblpic or fmtdatpic without getfmtcod, so it must
// stay a picture code and cannot become a format name.
constexpr const char* DFTDATPIC = "GD";

// The row counter of the running report, 0 when no report runs.
uint32_t currow(appctx* app) { return app->runctx ? app->runctx->rowcnt : 0; }

// A double as a 32-bit integer, truncated toward zero. Out of range (and NaN) gives the
// platform's integer indefinite, 0x80000000, as its floating-point unit stores it.
int32_t dbllng(double d) {
  // The lower bound is one below INT32_MIN because truncation comes later: -2147483648.9 still
  // becomes -2147483648. The test is negated so that a NaN, which fails both comparisons, is
  // caught too; casting such a value would be undefined.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

// A NaN is no number a picture can show: in its place goes the formatter's error text for
// it with that picture (in the trace log too), and the run goes on.
const char* nantxt(appctx* app, const char* cod) {
  // The formatted result is dropped on purpose. The call is made to set the library's status and
  // error text, which chkcvtsts logs and geterr then returns.
  ov::fmtdbl(std::nan(""), cod);
  chkcvtsts(app, nullptr);
  const char* err = ov::geterr();
  return err ? err : "";
}

// Releases the target's payload unless it is the source being converted.
void relpay(engctx* ctx, const val* src, val* dst) {
  // For a conversion in place the payload is still the source; a Text source is then freed by
  // frersrctxt instead.
  if (src != dst) frevaldat(ctx->app, dst);
}

// The NULL rule of every conversion: a NULL target of its own datatype. 1 when it applied.
int cvtnul(engctx* ctx, const val* src, val* dst, uint8_t dattyp) {
  // A null src pointer counts as NULL as well; prcpic uses that to make a NULL Text without a
  // source.
  if (src && !isnul(src->itm)) return 0;
  relpay(ctx, src, dst);
  // The datatype goes in before clrval, which chooses the field to zero by it, and the NULL flag
  // goes in after, because clrval removes that flag.
  dst->itm.dattyp = dattyp;
  clrval(ctx, dst);
  dst->itm.flg |= ITF_NUL;
  return 1;
}

// Changes the datatype and drops the NULL flag, leaving the other flags alone. The old payload
// must be gone by now, since its datatype is overwritten here.
void setdat(val* dst, uint8_t dattyp) {
  dst->itm.dattyp = dattyp;
  dst->itm.flg &= ~ITF_NUL;
}

// Returns 0 so that a conversion can leave with its result directly; conv names the conversion in
// the assertion text.
int badtyp(engctx* ctx, const char* conv, uint8_t dattyp) {
  dspasrtf(ctx->app, "%s%d", 0, kmod, conv, dattyp);
  return 0;
}

// A Text source read as a number: commas removed, then the decimal reader.
int txtnum(engctx* ctx, const val* src, bool isdbl, int32_t* lng, double* dbl) {
  appctx* app = ctx->app;
  // The separators are removed from a private copy, so the source text stays as it was: "1,234" is
  // read as 1234. Just one of lng and dbl is written, chosen by isdbl, and the other may be null.
  char* tmp = stpsep(app, src->itm.txt.ptr ? src->itm.txt.ptr : "");
  if (!tmp) return 0;
  if (isdbl)
    cvtstrdbl(tmp, dbl);
  else
    cvtstrlng(tmp, lng);
  fresiz(app, tmp);
  return 1;
}

// A Text converted in place has been read: its text goes.
void frersrctxt(engctx* ctx, val* src, const val* dst) {
  // Has to run before the target's datatype is changed, because the test for DT_TXT is what tells
  // that there is a buffer to free.
  if (src != dst || src->itm.dattyp != DT_TXT) return;
  wipfretxt(ctx->app, src->itm.txt.ptr);
  src->itm.txt.ptr = nullptr;
  src->itm.txt.len = 0;
}

// A new Text payload for the target; null text fails with length 0.
int puttxt(val* dst, char* txt) {
  // Takes over txt without copying it and does not free an older buffer, so the callers release
  // the target's payload beforehand.
  setdat(dst, DT_TXT);
  dst->itm.txt.ptr = txt;
  dst->itm.txt.len = txt ? static_cast<int32_t>(std::strlen(txt)) : 0;
  return txt != nullptr;
}

// The number formats of the display reader: "%4ld-%2ld-01" and friends.
int redymd(appctx* app, const char* txt, double* out) { return cvtstrdat(app, txt, "yyyy-mm-dd", out); }

// Gets one part of a date by formatting it with a picture for that part and reading the digits
// back, so "yyyy" gives the year as a number. A date outside the valid range has already shown
// fmtdatpic's message when msg is shown.
int getdatprt(engctx* ctx, double dat, const char* pic, unsigned msg, int16_t* out) {
  const char* txt = fmtdatpic(ctx->app, dat, pic);
  if (!txt) {
    dspmsglog(ctx->app, MSG_EXCL, nullptr, msg, dat);
    return 0;
  }
  cvtstrint(txt, out);
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Value conversions

static int cvtany(engctx* ctx, val* src, val* dst, bool hand) {
  // The target's datatype selects the conversion, so the caller must set it beforehand. The hand
  // flag matters for Text to Text alone.
  switch (dst->itm.dattyp) {
    case DT_INT:
      return cvtitmlng(ctx, src, dst);
    case DT_NUM:
      return cvtitmdbl(ctx, src, dst);
    case DT_BOL:
      return cvtanybol(ctx, src, dst);
    case DT_DAT:
      return cvtanydbl(ctx, src, dst);
    case DT_BKT:
      return cnvbkt(ctx, src, dst);
    case DT_TXT:
      // A NULL Text is left out here and goes on to cvtanystr, which makes the target NULL.
      if (hand && src && !isnul(src->itm) && src->itm.dattyp == DT_TXT) {
        // Source and target are one value that is Text already; going on would free the buffer
        // about to be handed over.
        if (src == dst) return 1;
        frevaldat(ctx->app, dst);
        setdat(dst, DT_TXT);
        dst->itm.txt = src->itm.txt;
        // The buffer has a new owner: the source keeps no pointer it could free.
        src->itm.txt.ptr = nullptr;
        // The source stays a Text that is not NULL, now without a buffer, and reads as an empty
        // text from here on.
        src->itm.txt.len = 0;
        return 1;
      }
      return cvtanystr(ctx, src, dst);
    default:
      return badtyp(ctx, "cvtanyany", dst->itm.dattyp);
  }
}

int cvtanyany(engctx* ctx, val* src, val* dst) { return cvtany(ctx, src, dst, true); }
int cvtanycpy(engctx* ctx, val* src, val* dst) { return cvtany(ctx, src, dst, false); }

// The result is collected in r before the target is touched, so a failed conversion leaves the
// target as it was and src may be the same value as dst.
int cvtitmlng(engctx* ctx, val* src, val* dst) {
  if (cvtnul(ctx, src, dst, DT_INT)) return 1;
  const ITM& s = src->itm;
  int32_t r;
  switch (s.dattyp) {
    case DT_INT:
      r = s.lng;
      break;
    case DT_TXT:
      if (!txtnum(ctx, src, false, &r, nullptr)) return 0;
      frersrctxt(ctx, src, dst);
      break;
    case DT_NUM:
    case DT_DAT:
    case DT_BKT:
      // The fraction is cut off, not rounded: 2.9 gives 2, -2.9 gives -2, and the date 2460000.75
      // loses its time of day and gives 2460000.
      r = dbllng(s.dbl);
      break;
    case DT_BOL:
      r = s.bol != 0;
      break;
    default:
      return badtyp(ctx, "cvtitmlng", s.dattyp);
  }
  relpay(ctx, src, dst);
  setdat(dst, DT_INT);
  dst->itm.lng = r;
  return 1;
}

// Into Number or Date: both take a double; a Text is read as a number or a "GD" date.
static int cvtdbl(engctx* ctx, val* src, val* dst, uint8_t dattyp, const char* conv) {
  // Serves Number and Date targets with one body; dattyp selects how a Text is read and which
  // datatype the target gets. A number going into a Date is taken as a day number with no range
  // check here; fmtdatpic makes that check when the date is formatted.
  if (cvtnul(ctx, src, dst, dattyp)) return 1;
  const ITM& s = src->itm;
  double r;
  switch (s.dattyp) {
    case DT_INT:
      r = s.lng;
      break;
    case DT_NUM:
    case DT_DAT:
    case DT_BKT:
      r = s.dbl;
      break;
    case DT_BOL:
      r = s.bol ? 1.0 : 0.0;
      break;
    case DT_TXT: {
      // For a Date target the text must fit the short-date picture, while for a Number the commas
      // are removed first. A text that is empty or has no buffer gives 0.0 on the Date path, since
      // wctd answers that case itself.
      int ok = dattyp == DT_DAT ? cvtstrdat(ctx->app, s.txt.ptr ? s.txt.ptr : "", DFTDATPIC, &r)
                                : txtnum(ctx, src, true, nullptr, &r);
      if (!ok) return 0;
      frersrctxt(ctx, src, dst);
      break;
    }
    default:
      return badtyp(ctx, conv, s.dattyp);
  }
  // r holds the result by now, so the old payload may go. In place, relpay does nothing and the
  // double is simply rewritten under the new datatype.
  relpay(ctx, src, dst);
  setdat(dst, dattyp);
  dst->itm.dbl = r;
  return 1;
}

int cvtitmdbl(engctx* ctx, val* src, val* dst) { return cvtdbl(ctx, src, dst, DT_NUM, "cvtitmdbl"); }
int cvtanydbl(engctx* ctx, val* src, val* dst) { return cvtdbl(ctx, src, dst, DT_DAT, "cvtanydbl"); }

int cvtanybol(engctx* ctx, val* src, val* dst) {
  if (cvtnul(ctx, src, dst, DT_BOL)) return 1;
  const ITM& s = src->itm;
  bool r;
  switch (s.dattyp) {
    case DT_INT:
      r = s.lng != 0;
      break;
    case DT_TXT:
      // True needs exactly one character that is a T in upper case, which matches the "T" and "F"
      // that cvtanystr writes. Longer texts such as "TRUE", and the text "1", give false.
      r = s.txt.ptr && s.txt.len == 1 && uprchr(s.txt.ptr[0]) == 'T';
      break;
    case DT_NUM:
    case DT_DAT:
    case DT_BKT:
      // A NaN differs from 0.0 and therefore counts as true.
      r = s.dbl != 0.0;
      break;
    case DT_BOL:
      r = s.bol != 0;
      break;
    default:
      return badtyp(ctx, "cvtanybol", s.dattyp);
  }
  relpay(ctx, src, dst);
  setdat(dst, DT_BOL);
  dst->itm.bol = r ? 1 : 0;
  return 1;
}

// The new text is built completely before the target is released, which makes it possible to
// convert a number into a Text in place. After a failed conversion the target is an empty Text,
// unlike the numeric conversions, which leave it alone.
int cvtanystr(engctx* ctx, val* src, val* dst) {
  if (cvtnul(ctx, src, dst, DT_TXT)) return 1;
  appctx* app = ctx->app;
  const ITM& s = src->itm;
  if (s.dattyp == DT_TXT && src == dst) return 1;
  char* txt = nullptr;
  bool made = true;
  switch (s.dattyp) {
    case DT_INT:
      // The Integer travels as a double, which holds every 32-bit integer exactly.
      made = cvtnumstr(ctx, s.lng, "", &txt);
      break;
    case DT_NUM:
    case DT_BKT:
      made = cvtnumstr(ctx, s.dbl, "", &txt);
      break;
    case DT_DAT:
      made = cvtdatstr(app, s.dbl, DFTDATPIC, &txt);
      break;
    case DT_BOL:
      made = (txt = dupstr(app, s.bol ? "T" : "F")) != nullptr;
      break;
    case DT_TXT:
      // A source without a buffer leaves txt null and made at 1, so that it is told apart from a
      // copy that failed.
      if (s.txt.ptr) made = (txt = dupstr(app, s.txt.ptr)) != nullptr;
      break;
    default:
      return badtyp(ctx, "cvtanystr", s.dattyp);
  }
  // s refers to the source's own fields, so with src equal to dst nothing may be read through it
  // after this point.
  frevaldat(app, dst);
  puttxt(dst, txt);
  return made;  // a Text without a buffer converts into one without a buffer
}

// A BucketTable value is the id of a table, and no other datatype converts into it.
int cnvbkt(engctx* ctx, val* src, val* dst) {
  if (cvtnul(ctx, src, dst, DT_BKT)) return 1;
  if (src->itm.dattyp != DT_BKT) return badtyp(ctx, "cnvbkt", src->itm.dattyp);
  if (src == dst) return 1;
  double id = src->itm.dbl;
  frevaldat(ctx->app, dst);
  setdat(dst, DT_BKT);
  dst->itm.dbl = 0;
  // An id above 0 is passed to refbkttbl, which fills in the target's id. For an id of 0 or below,
  // or when refbkttbl returns 0, the source's id is stored as it is; the result is 1 in each case.
  if (id > 0 && refbkttbl(ctx->app, &dst->itm.dbl, id)) return 1;
  dst->itm.dbl = id;
  return 1;
}

int cpyv(engctx* ctx, const val* src, val* dst) {
  appctx* app = ctx->app;
  if (src == dst) return 1;
  // Released while the target still has its old datatype, which tells what there is to free. The
  // old value is therefore gone even when the copy below fails.
  frevaldat(app, dst);
  // Here the target becomes NULL in the datatype it already has; the source's datatype is not
  // looked at.
  if (isnul(src->itm)) {
    clrval(ctx, dst);
    dst->itm.flg |= ITF_NUL;
    return 1;
  }
  const ITM& s = src->itm;
  switch (s.dattyp) {
    case DT_TXT: {
      char* txt = nullptr;
      if (s.txt.ptr && !(txt = dupstr(app, s.txt.ptr))) {
        dst->itm.txt.ptr = nullptr;
        dst->itm.txt.len = 0;
        return 0;
      }
      setdat(dst, DT_TXT);
      dst->itm.txt.ptr = txt;
      // The length is taken from the source instead of being measured again, and a source without
      // a buffer gives length 0.
      dst->itm.txt.len = txt ? s.txt.len : 0;
      return 1;
    }
    case DT_BKT:
      setdat(dst, DT_BKT);
      dst->itm.dbl = s.dbl;
      if (s.dbl > 0) refbkttbl(app, &dst->itm.dbl, s.dbl);
      return 1;
    case DT_INT:
      setdat(dst, DT_INT);
      dst->itm.lng = s.lng;
      return 1;
    case DT_NUM:
    case DT_DAT:
      setdat(dst, s.dattyp);
      dst->itm.dbl = s.dbl;
      return 1;
    case DT_BOL:
      setdat(dst, DT_BOL);
      dst->itm.bol = s.bol;
      return 1;
    default:
      dspasrtf(app, "%s%d", 0, kmod, "cpyv", s.dattyp);
      return 0;
  }
}

int ctv(engctx* ctx, const char* txt, const char* pic, val* dst) {
  appctx* app = ctx->app;
  switch (dst->itm.dattyp) {
    case DT_TXT: {
      // The copy comes before the release, so the target keeps its old text when there is no
      // memory for the new one.
      char* t = dupstr(app, txt ? txt : "");
      if (!t) return 0;
      frevaldat(app, dst);
      return puttxt(dst, t);
    }
    case DT_NUM:
    case DT_BKT:
      // The reader writes into the target directly. After a failure the double may have changed,
      // while the NULL flag stays as it was because it is cleared below, after success.
      if (!cvtstrnum(ctx, txt, pic, &dst->itm.dbl)) return 0;
      dst->itm.flg &= ~ITF_NUL;
      return 1;
    case DT_DAT:
      if (!cvtstrdat(app, txt, pic, &dst->itm.dbl)) return 0;
      dst->itm.flg &= ~ITF_NUL;
      return 1;
    default:
      dspasrtf(app, "%s%d", 0, kmod, "ctv", dst->itm.dattyp);
      return 0;
  }
}

int prcpic(engctx* ctx, const char* pic, const val* src, val* dst) {
  appctx* app = ctx->app;
  if (dst->itm.dattyp != DT_TXT) {
    dspasrtf(app, "prcpic%d", 0, kmod, dst->itm.dattyp);
    return 0;
  }
  // The target is released before the source is read, so src and dst must be different values
  // here.
  frevaldat(app, dst);
  if (isnul(src->itm)) return cvtnul(ctx, nullptr, dst, DT_TXT);
  // Without a picture this is the plain conversion. The cast is harmless because cvtanystr changes
  // its source only when it is the target as well.
  if (!pic || !*pic) return cvtanystr(ctx, const_cast<val*>(src), dst);
  const char* cod = getfmtcod(app, pic);
  const ITM& s = src->itm;
  const char* txt = nullptr;
  const char* err = "";
  bool ok;
  switch (s.dattyp) {
    case DT_INT:
    case DT_BOL:
      txt = ov::fmtlng(s.dattyp == DT_INT ? s.lng : s.bol, cod);
      // The status is read right after the formatting call, and err receives the library's text
      // for the message below.
      ok = chkcvtsts(app, &err) && txt;
      break;
    case DT_NUM:
    case DT_BKT:
      if (std::isnan(s.dbl)) {
        txt = nantxt(app, cod);
        ok = true;
        break;
      }
      txt = fmtdblpic(app, s.dbl, cod);
      ok = chkcvtsts(app, &err) && txt;
      break;
    case DT_DAT:
      txt = fmtdatpic(app, s.dbl, cod);
      ok = txt != nullptr;
      break;
    case DT_TXT:
      // A Text is passed through as it is; the picture has no effect on it.
      txt = s.txt.ptr ? s.txt.ptr : "";
      ok = true;
      break;
    default:
      return badtyp(ctx, "cvtanystr", s.dattyp);
  }
  if (!ok) {
    dspmsglog(app, MSG_EXCL, nullptr, S_CVTERR, err ? err : "", cod, currow(app));
    return 0;
  }
  // The formatted text belongs to the library and lasts until its next call, and a source text
  // belongs to its value, so the target needs a copy of its own.
  char* copy = dupstr(app, txt);
  if (!copy) return 0;
  return puttxt(dst, copy);
}

// ---------------------------------------------------------------------------------------
// Texts and numbers

int cvtdatstr(appctx* app, double dat, const char* pic, char** out) {
  *out = nullptr;
  const char* cod = getfmtcod(app, pic ? pic : DFTDATPIC);
  const char* txt = fmtdatpic(app, dat, cod);
  if (!txt) {
    dspmsglog(app, MSG_EXCL, nullptr, S_NUMDAT, dat, currow(app), cod);
    return 0;
  }
  *out = dupstr(app, txt);
  return *out != nullptr;
}

int cvtnumstr(engctx* ctx, double num, const char* pic, char** out) {
  appctx* app = ctx->app;
  *out = nullptr;
  // No format name is empty: the empty picture (every plain conversion) is its own code.
  const char* cod = pic && *pic ? getfmtcod(app, pic) : "";
  // A NaN is no failure here: the caller gets the library's error text as the result, and 1 as
  // long as the copy could be made.
  if (std::isnan(num)) {
    *out = dupstr(app, nantxt(app, cod));
    return *out != nullptr;
  }
  const char* txt = fmtdblpic(app, num, cod);
  const char* err = nullptr;
  // chkcvtsts stands first so that err is filled before the message uses it. A null text with a
  // good status fails too.
  if (!chkcvtsts(app, &err) || !txt) {
    dspmsglog(app, MSG_EXCL, nullptr, S_NUMTXT, num, currow(app), cod, err ? err : "");
    return 0;
  }
  *out = dupstr(app, txt);
  return *out != nullptr;
}

int cvtstrdat(appctx* app, const char* txt, const char* pic, double* out) {
  // An empty picture means the short date as well, whereas cvtstrnum passes an empty picture on as
  // a code of its own.
  if (!pic || !*pic) pic = DFTDATPIC;
  if (wctd(app, txt, getfmtcod(app, pic), out)) return 1;
  dspmsglog(app, MSG_EXCL, nullptr, S_TXTDAT, txt ? txt : "", currow(app), pic);
  return 0;
}

int cvtstrnum(engctx* ctx, const char* txt, const char* pic, double* out) {
  appctx* app = ctx->app;
  if (wctd(app, txt, getfmtcod(app, pic ? pic : ""), out)) return 1;
  dspmsglog(app, MSG_EXCL, nullptr, S_TXTNUM, txt ? txt : "", currow(app), pic ? pic : "");
  return 0;
}

int wctd(appctx* app, const char* txt, const char* piccod, double* out) {
  // Returns before the library is called, so the library's status still belongs to some earlier
  // conversion; callers should go by the return value here.
  if (!txt || !*txt) {
    *out = 0.0;
    return 1;
  }
  if (!piccod) piccod = "";
  bool trc = trcflg & TRC_E;
  if (trc) wrtlogf(app, "wctd: %s,%s=", txt, piccod);
  *out = ov::reddbl(txt, piccod);
  // Read before anything else can call the library. The trace line started above is finished after
  // that, whatever the status.
  int ok = chkcvtsts(app, nullptr);
  if (trc) wrtlogf(app, "%f\n", *out);
  return ok;
}

// Leaves the library's status unread; a caller that needs to know about a failure calls chkcvtsts
// next.
const char* fmtdblpic(appctx*, double num, const char* piccod) { return ov::fmtdbl(num, piccod ? piccod : ""); }

const char* fmtdatpic(appctx* app, double dat, const char* piccod) {
  // Written as a negated range so that a NaN is refused as well. 1.0 is accepted as a time and 1.5
  // refused; 5373484.5 is accepted and DATEND itself refused.
  if (!((dat >= 0.0 && dat <= 1.0) || (dat >= DATMIN && dat < DATEND))) {
    dspmsglog(app, MSG_EXCL, nullptr, S_DATVAL, dat);
    return nullptr;
  }
  return fmtdblpic(app, dat, piccod);
}

int chkcvtsts(appctx* app, const char** errtxt) {
  int16_t sts = ov::getsts();
  // OVS_NULL counts as success. On success *errtxt is not written, so callers give it a starting
  // value.
  if (sts == ov::OVS_OK || sts == ov::OVS_NULL) return 1;
  if (sts == ov::OVS_NOMEM) dspnomem(app);
  const char* err = ov::geterr();
  if (!err) err = "";
  wrtlogf(app, "Conversion error: %d\n  ", sts);
  wrtlog(app, err);
  wrtlog(app, "\n");
  if (errtxt) *errtxt = err;
  return 0;
}

// Moves the remaining characters down within the copy, where the write position cannot overtake
// the read position: "1,234,567" becomes "1234567". The caller frees the result.
char* stpsep(appctx* app, const char* txt) {
  char* out = dupstr(app, txt);
  if (!out) return nullptr;
  char* w = out;
  for (const char* r = out; *r; ++r)
    if (*r != ',') *w++ = *r;
  *w = 0;
  return out;
}

// Looks at the characters alone and not at their order; an empty text passes. The reading itself
// is left to wctd, which cct calls first.
int isnumtxt(const char* txt) {
  for (; *txt; ++txt)
    if (!std::strchr("0123456789.-+", *txt)) return 0;
  return 1;
}

int cvtvaltxt(appctx* app, uint8_t dattyp, const char* txt, double dbl, const char** out) {
  *out = nullptr;
  switch (dattyp) {
    // The caller's own pointer comes back, not a copy, and it may be null.
    case DT_TXT:
      *out = txt;
      return 1;
    case DT_NUM:
    case DT_BKT:
      *out = fmtdblpic(app, dbl, "");
      break;
    case DT_DAT:
      *out = fmtdblpic(app, dbl, DFTDATPIC);
      break;
    default:
      dspasrtf(app, "%s%d", 0, kmod, "cvtanystr", dattyp);
      return 0;
  }
  return chkcvtsts(app, nullptr) && *out;
}

int cct(appctx* app, uint8_t dattyp, const char* txt, const char* pic) {
  double d;
  const char* cod = getfmtcod(app, pic ? pic : "");
  switch (dattyp) {
    case DT_TXT:
      return 1;
    case DT_NUM:
      // Both tests must pass: wctd has to read the text and isnumtxt refuses characters other than
      // digits, point and signs, so "1,000" is refused for its comma. An empty text passes as 0.0.
      if (wctd(app, txt, cod, &d) && isnumtxt(txt ? txt : "")) return 1;
      dspmsglog(app, MSG_EXCL, nullptr, S_BADNUM, txt ? txt : "");
      return 0;
    case DT_DAT:
      if (wctd(app, txt, cod, &d)) return 1;
      dspmsglog(app, MSG_EXCL, nullptr, S_BADDAT, txt ? txt : "");
      return 0;
    default:
      dspasrtf(app, "%s%d", 0, kmod, "cct", dattyp);
      return 0;
  }
}

// The date formatted with a picture as a new heap text; message S_DATFAILS when the library fails.
static char* fmtdatnew(appctx* app, double d, const char* pic, const char* trcpic) {
  // trcpic is used in the log line alone. The library's text is copied at the end because the next
  // conversion would overwrite it.
  const char* out = fmtdblpic(app, d, pic);
  const char* err = nullptr;
  if (!chkcvtsts(app, &err) || !out) {
    dspmsglog(app, MSG_EXCL, nullptr, S_DATFAILS, err ? err : "");
    wrtlogf(app, "%f=%s\n", d, trcpic);
    return nullptr;
  }
  return dupstr(app, out);
}

char* cvtdatsql(appctx* app, const char* txt) {
  double d;
  // The text passes through a double: read with one picture, then written with the other.
  // cvtsqldat does the same with the pictures exchanged.
  if (!wctd(app, txt, DFTDATPIC, &d)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_SHTDAT, txt ? txt : "");
    wrtlog(app, "GD\n");
    return nullptr;
  }
  return fmtdatnew(app, d, SQLDATPIC, SQLDATPIC);
}

char* cvtsqldat(appctx* app, const char* txt) {
  double d;
  if (!wctd(app, txt, SQLDATPIC, &d)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_DATFAIL);
    wrtlogf(app, "%s=%s\n", txt ? txt : "", SQLDATPIC);
    return nullptr;
  }
  return fmtdatnew(app, d, DFTDATPIC, "GD");
}

// ---------------------------------------------------------------------------------------
// Date routines

int getdatday(engctx* ctx, double dat, int16_t* out) { return getdatprt(ctx, dat, "d", S_DAYERR, out); }
int getdatmon(engctx* ctx, double dat, int16_t* out) { return getdatprt(ctx, dat, "m", S_MONERR, out); }
int getdatyr(engctx* ctx, double dat, int16_t* out) { return getdatprt(ctx, dat, "yyyy", S_YRERR, out); }

int mkdatymd(engctx* ctx, int32_t yr, int32_t mon, int32_t day, double* out) {
  // Months beyond 12 or below 1 move into the years around, twelve at a time.
  int64_t y = yr, m = mon;
  // Month 14 of 2023: y grows by 13 / 12 = 1 to 2024 and m becomes 13 % 12 + 1 = 2. The result
  // lies in 1 to 12, so the next line does not apply.
  if (m > 12) y += (m - 1) / 12, m = (m - 1) % 12 + 1;
  // Month 0 takes 12 / 12 = 1 year off and gives December; month -1 takes 13 / 12 = 1 off and
  // gives November. The 64-bit type keeps 12 - m from overflowing for extreme months.
  if (m < 1) y -= (12 - m) / 12, m = 12 - (12 - m) % 12;
  char txt[48];
  win::wsprintf(txt, "%4ld-%2ld-01", y, m);
  // The first of the month is read and the days are added to it as a number. Day 31 of April
  // therefore becomes 1 May, and day 0 the last day of the month before.
  if (!redymd(ctx->app, txt, out)) return 0;
  *out += static_cast<double>(day) - 1;
  return 1;
}

int getdattdy(engctx* ctx, double* out) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char txt[48];
  // tm counts years from 1900 and months from 0, hence the two corrections. The library then turns
  // the text into the day number.
  win::wsprintf(txt, "%4d-%2d-%2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  if (redymd(ctx->app, txt, out)) return 1;
  dspmsglog(ctx->app, MSG_EXCL, nullptr, S_TODAY);
  return 0;
}

double gettimday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Minutes since local midnight over the 1440 minutes of a day: 18:00:00 is 1080 / 1440 = 0.75.
  return (tm.tm_hour * 60 + tm.tm_min + tm.tm_sec / 60.0) / 1440.0;
}

int getdatnow(engctx* ctx, double* out) {
  // The day number is whole, so adding the fraction of the day gives date and time in one double,
  // such as 2460000 + 0.75.
  if (!getdattdy(ctx, out)) return 0;
  *out += gettimday();
  return 1;
}

void wrtlogdat(engctx* ctx, double dat) {
  const char* txt = fmtdatpic(ctx->app, dat, DFTDATPIC);
  wrtlog(ctx->app, txt ? txt : "");
}

const char* getdattypnam(uint8_t dattyp) {
  int idx;
  // The indexes follow the order of dattypnam, where place 5 serves unknown codes and BucketTable
  // comes after it at 6.
  switch (dattyp) {
    case DT_INT:
      idx = 0;
      break;
    case DT_TXT:
      idx = 1;
      break;
    case DT_NUM:
      idx = 2;
      break;
    case DT_BOL:
      idx = 3;
      break;
    case DT_DAT:
      idx = 4;
      break;
    case DT_BKT:
      idx = 6;
      break;
    default:
      idx = 5;
      break;
  }
  // An entry that has not been filled gives an empty text, so callers can print the result without
  // testing it.
  return dattypnam[idx] ? dattypnam[idx] : "";
}

void prmdatpic(char* out, uint16_t size) {
  ov::ovintl v;
  ov::getintl(&v);
  uint16_t n = 0;
  // Characters that no longer fit are dropped, and one place is kept free for the terminator.
  auto put = [&](char c) {
    if (n + 1 < size) out[n++] = c;
  };
  for (const char* p = v.sShortDate; *p;) {
    // A run of y of whatever length becomes four: "M/d/yy" turns into "M/d/yyyy".
    if (*p == 'y' || *p == 'Y') {
      while (*p == 'y' || *p == 'Y') ++p;
      for (char c : {'y', 'y', 'y', 'y'}) put(c);
    } else if (*p == '\'') {
      // A quoted text of the Windows form is quoted the picture's way.
      put('"');
      for (++p; *p && *p != '\''; ++p) put(*p);
      // Steps over the closing quote; a quote left open ends with the text and is closed in the
      // picture all the same.
      if (*p) ++p;
      put('"');
    } else {
      put(*p++);
    }
  }
  if (size) out[n] = 0;
  // Nothing was put, as with an empty short-date form, so a fixed picture takes its place.
  if (!n) cpystrz(out, "mm/dd/yyyy", size);
}
