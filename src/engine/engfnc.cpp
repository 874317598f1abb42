// Function processors: every built-in function that is not an aggregate or an operator.
#include "engine/engfnc.h"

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
#include "engine/eng.h"
#include "engine/engagg.h"
#include "engine/engbkt.h"
#include "shell/mcrfnc.h"
#include "engine/engcvt.h"
#include "engine/engexe.h"
#include "engine/engspl.h"
#include "engine/engutl.h"
#include "win16/msgbox.h"
#include "document/datobj.h"
#include "output/bckrun.h"

namespace {

// Computes the built-in functions: the entry points prczer, prcuny, prcbin and prcmnyopd hand a
// per-value function to walkval, which calls it with the paired operand values. Each per-value
// function picks its case by the record's code, checks datatypes and writes the result value in
// place, returning 0 to fail. Functions that must see NULL operands are handled before the NULL
// rule runs, the rest after it. prcimd works differently, running the code lists of its operands
// itself so that only the chosen branch is computed. LOOKUP and SQL open a private copy of their
// query for each value and close it again.
constexpr const char* kmod = "engexe";

// The Integer of a Number: truncated toward zero; out of range gives 0x80000000.
int32_t numint(double d) {
  // The test is written negated so that a NaN, for which both comparisons are false, also ends
  // here instead of reaching a cast with no defined result. The bounds lie one unit outside the
  // Integer range because truncation brings 2147483647.9 back to 2147483647.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

const char* fncnam(engctx* ctx, const COD* rec) { return getcodnam(ctx->app, rec->cod); }
const char* fldnam(const COD* rec) { return getcodfldnam(rec); }

// A datatype the compiler should have excluded: the internal error with the tag.
int typerr(engctx* ctx, const char* tag) {
  dspasrt(ctx->app, tag, 0, kmod);
  return 0;
}
bool istyp(const val* v, uint8_t t) { return v && v->itm.dattyp == t; }
bool isdbl(const val* v) { return istyp(v, DT_NUM) || istyp(v, DT_DAT); }

// The text of a Text value ("" when it has none) and its length.
const char* txtof(const val* v) { return v->itm.txt.ptr ? v->itm.txt.ptr : ""; }
int32_t lenof(const val* v) { return v->itm.txt.ptr ? v->itm.txt.len : 0; }

// A new text of n characters as the Text payload of v (its old text released).
int settxt(engctx* ctx, val* v, const char* src, int32_t n) {
  appctx* app = ctx->app;
  if (n < 0) n = 0;
  // The limit also keeps n + 1 inside the 16-bit size passed to malsiz: 65000 + 1 is 65001, below
  // 65536.
  if (n > TXTMAX) {
    dspnomem(app);
    return 0;
  }
  auto* t = static_cast<char*>(malsiz(app, static_cast<uint16_t>(n + 1)));
  if (!t) return 0;
  if (n) std::memcpy(t, src, n);
  // Released only after the copy, so src may point into the text v holds now, and a failed
  // allocation leaves v as it was.
  frevaldat(app, v);
  v->itm.dattyp = DT_TXT;
  v->itm.flg &= ~ITF_NUL;
  v->itm.txt.ptr = t;
  v->itm.txt.len = n;
  return 1;
}
int settxt(engctx* ctx, val* v, const char* src) { return settxt(ctx, v, src, static_cast<int32_t>(std::strlen(src))); }

// A heap text taken over as the Text payload of v.
void puttxt(engctx* ctx, val* v, char* t) {
  // From here v owns t, and the caller must neither free it nor pass v's own current text, which
  // is released first. A null t gives a Text of length 0.
  frevaldat(ctx->app, v);
  v->itm.dattyp = DT_TXT;
  v->itm.flg &= ~ITF_NUL;
  v->itm.txt.ptr = t;
  v->itm.txt.len = t ? static_cast<int32_t>(std::strlen(t)) : 0;
}

// Writes the double payload without releasing an old one or setting the datatype, so v must
// already be a Number or a Date.
void setdbl(val* v, double d) {
  v->itm.dbl = d;
  v->itm.flg &= ~ITF_NUL;
}

// The picture text of operand i: the newest value of its variable (a literal); null when the
// format was left out.
const char* opdpic(const COD* rec, int i) {
  // The slot index is checked against the record's count because the format operand may be left
  // out altogether. An empty format text is treated the same way, as no picture.
  VBL* o = i < rec->opdcnt ? opdvbl(rec, i) : nullptr;
  val* v = o ? o->vblvallst : nullptr;
  return v && v->itm.dattyp == DT_TXT && v->itm.txt.ptr && v->itm.txt.len ? v->itm.txt.ptr : nullptr;
}

// The digits of ROUND and TRUNCATE: operand 1's literal.
int opddig(const COD* rec) {
  VBL* o = rec->opdcnt > 1 ? opdvbl(rec, 1) : nullptr;
  val* v = o ? o->vblvallst : nullptr;
  // A missing digits operand means 0 digits, that is, rounding or cutting to a whole number.
  if (!v) return 0;
  return v->itm.dattyp == DT_INT ? v->itm.lng : numint(v->itm.dbl);
}

bool isblk(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool iswrddlm(char c) { return c == ' ' || c == '-'; }

// Day of the week, 1 Sunday to 7 Saturday.
int daywek(double dat) {
  // The time of day is cut off first. Day 0 gives (0 + 1) % 7 + 1 = 2, a Monday, and day 6 gives
  // 1, a Sunday. The extra + 7 keeps days before 0 in range, since % takes the sign of its left
  // side: day -2 gives (-1 + 7) % 7 + 1 = 7, a Saturday.
  auto d = static_cast<int64_t>(std::trunc(dat));
  return static_cast<int>(((d + 1) % 7 + 7) % 7) + 1;
}

int datprt(engctx* ctx, uint16_t cod, double dat, int16_t* out) {
  switch (cod) {
    case COD_DAY:
      return getdatday(ctx, dat, out);
    case COD_YEAR:
      return getdatyr(ctx, dat, out);
    default:
      return getdatmon(ctx, dat, out);
  }
}

// Accepts two ranges: 0 to 1, where the value is a time of day without a date, and the calendar
// from DATMIN up to but not including DATEND.
bool validdat(double d) { return (d >= 0 && d <= 1) || (d >= DATMIN && d < DATEND); }

// ---------------------------------------------------------------------------------------
// Text functions

int fncprp(engctx* ctx, val* v, val* x) {
  if (!settxt(ctx, v, txtof(x), lenof(x))) return 0;
  char* t = v->itm.txt.ptr;
  // All letters go to lower case first, so that only the first character after a blank is raised.
  // "hELLO wORLD-wide" becomes "Hello World-wide": unlike in WORD, a "-" does not begin a new word
  // here.
  lwrstr(t);
  bool fst = true;
  for (char* p = t; *p; ++p) {
    if (isblk(*p)) {
      fst = true;
    } else if (fst) {
      *p = uprchr(*p);
      fst = false;
    }
  }
  return 1;
}

int fncsrc(engctx* ctx, val* v, val* x, val* y) {
  const char* hay = txtof(x);
  const char* ndl = txtof(y);
  const char* hit = std::strstr(hay, ndl);
  // Positions count from 1, and 0 means not found. "abcd" searched for "cd" gives 3; an empty
  // search text is found at once by strstr and gives 1.
  setdbl(v, hit ? static_cast<double>(hit - hay + 1) : 0.0);
  return 1;
}

// WORD: words between blanks and "-", counted from the front for n >= 0, from the back for
// n < 0; no such word gives the empty text.
int fncwrd(engctx* ctx, val* v, val* x, val* nv) {
  appctx* app = ctx->app;
  int32_t n = numint(nv->itm.dbl);
  // The search cuts words out by writing zeros into the text, so it works on a copy and leaves the
  // operand as it is.
  char* w = dupstr(app, txtof(x));
  if (!w) return 0;
  const char* hit = nullptr;
  if (n > 0) {
    char* p = w;
    // Taken before any zero is written, because strlen(w) gives only the end of the first word
    // once that has been cut.
    char* end = w + std::strlen(w);
    for (int32_t k = 0; k < n; ++k) {
      // The previous word ends at the zero written over its delimiter, so one step past it is the
      // rest of the text. In "red-blue sky" with n = 2, the first step cuts "red" and the second
      // starts at "blue". If the previous word ran to the end of the text, p passes end and the
      // search stops with no word.
      if (k > 0) p = p + std::strlen(p) + 1;  // one past the end of the previous word
      if (p >= end) {
        hit = nullptr;
        break;
      }
      while (*p && isblk(*p)) ++p;
      if (!*p) {
        hit = nullptr;
        break;
      }
      // Only blanks are skipped before a word, so two hyphens in a row enclose an empty word: word
      // 2 of "a--b" is empty and word 3 is "b". fncwrdcnt counts the same way and gives 3 for that
      // text.
      char* q = p;
      while (*q && !iswrddlm(*q)) ++q;
      *q = 0;
      hit = p;
    }
  } else if (n < 0) {
    bool atstart = false;
    for (int32_t k = 0; k < -n; ++k) {
      // The previous step already took the word at the very start of the text, so a further step
      // has nothing left to find.
      if (atstart) {
        hit = nullptr;
        break;
      }
      // Trimmed at each step, because a blank left at the end is itself a delimiter and would stop
      // the backward scan at once with an empty word.
      trmspc(w);
      size_t s = std::strlen(w);
      while (s > 0 && !iswrddlm(w[s - 1])) --s;
      // With "red-blue sky" and n = -2, the first step finds "sky" at offset 9 and cuts the text
      // at offset 8, and the second finds "blue" at offset 4.
      hit = w + s;
      atstart = s == 0;
      if (!atstart) w[s - 1] = 0;  // the next step sees the text before the word
    }
  }
  // An n of 0 enters neither loop and gives the empty text too. settxt copies the word, so the
  // working copy can be freed right after.
  int ok = settxt(ctx, v, hit ? hit : "");
  fresiz(app, w);
  return ok;
}

int fncwrdcnt(engctx* ctx, val* v, val* x) {
  const char* p = txtof(x);
  int cnt = 0;
  for (;;) {
    while (*p && isblk(*p)) ++p;
    if (!*p) break;
    ++cnt;
    while (*p && !iswrddlm(*p)) ++p;
    if (!*p) break;
    // Steps over the one delimiter that ended the word. A delimiter at the end of the text adds no
    // word: "a-" counts 1.
    ++p;
  }
  setdbl(v, cnt);
  return 1;
}

int fncswp(engctx* ctx, val* v, val* x, val* spec) {
  appctx* app = ctx->app;
  const char* s = txtof(spec);
  bool keepfst = false, keeplst = false;
  // The specification reads as an optional "*", the delimiter, and an optional "*". A star before
  // the delimiter keeps only the part in front of it, a star after it only the part behind it, and
  // without a star the two parts change places.
  if (*s == '*') keepfst = true, ++s;
  char dlm = *s;
  if (dlm) ++s;
  if (*s == '*') keeplst = true;
  const char* t = txtof(x);
  // The text is split at the first occurrence of the delimiter. When there is none, the first part
  // is the whole text and the last part is empty.
  const char* at = dlm ? std::strchr(t, dlm) : nullptr;
  size_t fstlen = at ? static_cast<size_t>(at - t) : std::strlen(t);
  const char* lst = at ? at + 1 : "";
  size_t lstlen = std::strlen(lst);
  // Only a comma gets blanks trimmed around the last part, which suits names written as "Smith,
  // Ann". Other delimiters leave both parts exactly as they stand.
  if (dlm == ',') {
    while (lstlen && isblk(*lst)) ++lst, --lstlen;
    while (lstlen && isblk(lst[lstlen - 1])) --lstlen;
  }
  if (keepfst) return settxt(ctx, v, t, static_cast<int32_t>(fstlen));
  if (keeplst) return settxt(ctx, v, lst, static_cast<int32_t>(lstlen));
  // After a comma swap one blank joins the parts: "Smith, Ann" gives 3 + 1 + 5 = 9 characters,
  // "Ann Smith". With "/" as delimiter, "a/b" becomes "ba".
  size_t sep = dlm == ',' ? 1 : 0;
  size_t n = lstlen + sep + fstlen;
  if (n > static_cast<size_t>(TXTMAX)) {
    dspnomem(app);
    return 0;
  }
  auto* out = static_cast<char*>(malsiz(app, static_cast<uint16_t>(n + 1)));
  if (!out) return 0;
  std::memcpy(out, lst, lstlen);
  if (sep) out[lstlen] = ' ';
  std::memcpy(out + lstlen + sep, t, fstlen);
  puttxt(ctx, v, out);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Date functions

int fncdatuny(engctx* ctx, uint16_t cod, val* v, val* x) {
  appctx* app = ctx->app;
  double d = x->itm.dbl;
  int16_t n;
  switch (cod) {
    case COD_DAY:
    case COD_MONTH:
    case COD_YEAR:
      if (!datprt(ctx, cod, d, &n)) return 0;
      setdbl(v, n);
      return 1;
    case COD_QUARTER:
    case COD_HALF:
      if (!getdatmon(ctx, d, &n)) return 0;
      // August, month 8, gives (8 - 1) / 3 + 1 = 3 as its quarter and (8 - 1) / 6 + 1 = 2 as its
      // half, both by integer division.
      if (cod == COD_QUARTER)
        setdbl(v, n >= 1 && n <= 12 ? (n - 1) / 3 + 1 : 0);
      else
        setdbl(v, (n - 1) / 6 + 1);
      return 1;
    case COD_DAYOFWEEK:
      setdbl(v, daywek(d));
      return 1;
    case COD_WEEKOFMONTH: {
      if (!getdatday(ctx, d, &n)) return 0;
      // Weeks begin on Sunday, and the days before the month's first Sunday form week 1. Take a
      // month starting on a Wednesday: day 1 gives 1 - 4 = -3, so week 1; day 4, a Saturday, gives
      // 4 - 7 = -3, week 1 again; day 5, a Sunday, gives 5 - 1 = 4, so 0 + 1 + 1 = week 2.
      int dw = n - daywek(d);
      setdbl(v, dw < 0 ? 1 : dw / 7 + 1 + (dw % 7 != 0 ? 1 : 0));
      return 1;
    }
    case COD_DAYNAME:
      // Relies on the seven day names having consecutive string numbers from S_SUN on, as the
      // month names below do from S_JAN on.
      return settxt(ctx, v, lodresstr(app, S_SUN - 1 + daywek(d)));
    case COD_MONTHNAME:
      if (!getdatmon(ctx, d, &n)) return 0;
      if (n < 1 || n > 12) return settxt(ctx, v, "");
      return settxt(ctx, v, lodresstr(app, S_JAN - 1 + n));
    default:
      return typerr(ctx, "dat");
  }
}

}  // namespace

// Days and weeks are added straight to the date number, so the time of day survives, and a
// fractional count is first cut to a whole one. Months and years take the date apart into day,
// month and year and have mkdatymd build a new one from the changed parts. The difference
// functions use this too, through the subtracting codes.
int addymd(engctx* ctx, uint16_t cod, double dat, double cnt, double* out) {
  double c = cnt;
  trndbl(&c, 0);
  switch (cod) {
    case COD_ADDDAYS:
      *out = dat + c;
      return 1;
    case COD_ADDWEEKS:
      *out = dat + 7 * c;
      return 1;
    case COD_SUBDAYS:
      *out = dat - c;
      return 1;
    case COD_SUBWEEKS:
      *out = dat - 7 * c;
      return 1;
    default:
      break;
  }
  int16_t d, m, y;
  if (!getdatday(ctx, dat, &d) || !getdatmon(ctx, dat, &m) || !getdatyr(ctx, dat, &y)) return 0;
  int32_t n = numint(cnt);
  // Held in 64 bits because numint can return any 32-bit value, and adding or subtracting an
  // extreme one would overflow an int32_t.
  int64_t yr = y, mo = m;
  switch (cod) {
    case COD_ADDMONTHS:
      mo += n;
      break;
    case COD_SUBMONTHS:
      mo -= n;
      break;
    case COD_ADDYEARS:
      yr += n;
      break;
    case COD_SUBYEARS:
      yr -= n;
      break;
    default:
      dspasrt(ctx->app, "addymd", 0, kmod);
      return 0;
  }
  // Beyond the calendar: no date to build.
  if (yr < -100000 || yr > 100000 || mo < -1200000 || mo > 1200000) {
    dspmsglog(ctx->app, MSG_EXCL, nullptr, S_DATVAL, dat);
    return 0;
  }
  // The month is passed on without being brought into 1 to 12: November plus 3 months hands over
  // month 14 of the same year. The range check above keeps both casts from losing digits.
  return mkdatymd(ctx, static_cast<int32_t>(yr), static_cast<int32_t>(mo), d, out);
}

// The result has the sign of x less y, so a later x gives a positive count. Days and weeks are cut
// toward zero: 10.5 and 8.75 are 1.75 apart and give 1, while 10 and 24 give -14 / 7 = -2 weeks.
int difymd(engctx* ctx, uint16_t cod, double x, double y, double* out) {
  switch (cod) {
    case COD_DAYSBETWEEN:
      *out = std::trunc(x - y);
      return 1;
    case COD_WEEKSBETWEEN:
      *out = std::trunc((x - y) / 7);
      return 1;
    default:
      break;
  }
  bool mon = cod == COD_MONTHSBETWEEN;
  uint16_t sub = mon ? COD_SUBMONTHS : COD_SUBYEARS;
  double r = std::trunc((x - y) / (mon ? 30.0 : 365.0));
  // The estimate is moved one unit at a time until x less r units lands on y's side.
  for (int guard = 0; guard < 100000; ++guard) {
    double t;
    if (!addymd(ctx, sub, x, r, &t)) return 0;
    if (r > 0) {
      if (t > y) {
        r += 1;
        continue;
      }
      if (t < y) r -= 1;
    } else {
      if (t < y) {
        r -= 1;
        continue;
      }
      if (t > y) r += 1;
    }
    break;
  }
  *out = r;
  return 1;
}

int prcext(engctx* ctx, COD* rec, val* txt, val* begin, val* len, val* out) {
  appctx* app = ctx->app;
  // Turns the 1-based start into an offset. A start of 0 becomes -1 and, in 16 bits, 65535, which
  // lies past the end of a text of up to TXTMAX characters and is refused below.
  auto b = static_cast<uint16_t>(numint(begin->itm.dbl) - 1);
  auto n = static_cast<uint16_t>(numint(len->itm.dbl));
  int32_t l = lenof(txt);
  if (b > l) {
    dspmsglog(app, MSG_EXCL, nullptr, S_MIDBEG, b + 1, l, fncnam(ctx, rec), fldnam(rec), ctx->rowcnt);
    return 0;
  }
  // The sum is computed as an int and cannot wrap. With "Hello", start 2 and length 3, b is 1 and
  // 1 + 3 is within 5, giving "ell". A length that runs past the end is an error; no shortened
  // text is returned.
  if (b + n <= l) return settxt(ctx, out, txtof(txt) + b, n);
  dspmsglog(app, MSG_EXCL, nullptr, S_MIDLEN, static_cast<int>(n), b + 1, l, fncnam(ctx, rec), fldnam(rec),
            ctx->rowcnt);
  return 0;
}

// ---------------------------------------------------------------------------------------
// No operands

namespace {

int zerval(engctx* ctx, COD* rec, val* v, val**) {
  appctx* app = ctx->app;
  if (rec->cod == COD_RUNNINGDATETIME) {
    double now;
    if (!getdatnow(ctx, &now)) return 0;
    val d;
    d.itm.dattyp = DT_DAT;
    // The moment is put into a temporary Date and copied through cvtanycpy, so that the result
    // variable's datatype decides the form in which it is stored.
    d.itm.dbl = now;
    return cvtanycpy(ctx, &d, v);
  }
  // Without a running report there is no page, and the number is 0.
  int32_t pag = ctx->rpt && ctx->rpt->run ? ctx->rpt->run->pagnum : 0;
  if (trcflg & TRC_E) wrtlogf(app, " pag#=%ld\n", pag);
  val n;
  n.itm.dattyp = DT_INT;
  n.itm.lng = pag;
  return cvtanycpy(ctx, &n, v);
}

// ---------------------------------------------------------------------------------------
// One operand

int unyval(engctx* ctx, COD* rec, val* v, val** opd) {
  appctx* app = ctx->app;
  uint16_t c = rec->cod;
  val* x = opd[0];
  if (!x) {
    dspasrt(app, "prcuny", 1760, kmod);
    return 0;
  }
  // This first switch holds the codes that must see a NULL operand themselves: ISNULL tests for
  // it, the spelling functions replace it, and the aggregates pass it on to their own routines. A
  // new function belongs here only if the NULL rule further down would give the wrong answer for
  // it.
  switch (c) {
    case COD_ASS:
      if (trcflg & TRC_E) {
        wrtlogf(app, "\nval@%x:%x = val@%x:%x =", ptrseg(v), ptroff(v), ptrseg(x), ptroff(x));
        prtitm(ctx, &x->itm);
        wrtlog(app, "\n");
      }
      return cvtanycpy(ctx, x, v);
    case COD_SUM:
    case COD_RUNNINGSUM:
      return aggsum(ctx, v, x);
    case COD_MAX:
    case COD_MIN:
      return aggext(ctx, c, v, x);
    case COD_AVERAGE:
      return aggavg(ctx, rec, v, x);
    case COD_ISNULL:
      if (!istyp(v, DT_NUM)) return typerr(ctx, "isnul");
      setdbl(v, isnul(x->itm) ? 1.0 : 0.0);
      return 1;
    case COD_PREVIOUS:
      // Takes the value linked behind x in its variable's list, which starts with the newest. When
      // x is the oldest, setnul without operands makes the result NULL.
      if (val* p = x->vblvallst) return cpyv(ctx, p, v);
      setnul(ctx, v, nullptr, nullptr);
      return 1;
    case COD_SPELLNUMBER:
    case COD_SPELLMONEY: {
      if (!istyp(v, DT_TXT)) return typerr(ctx, "spl");
      // A NULL amount is spelled as 0 instead of giving NULL.
      double d = isnul(x->itm) ? 0.0 : x->itm.dbl;
      char* t = nullptr;
      int ok = c == COD_SPELLNUMBER ? SpellNumber(ctx, d, &t) : SpellMoney(ctx, d, &t);
      if (!ok) {
        wipfretxt(app, t);
        return 0;
      }
      // A missing text is replaced by an allocated empty one, because the next line writes to its
      // first character and puttxt then takes ownership.
      if (!t && !(t = dupstr(app, ""))) return 0;
      t[0] = uprchr(t[0]);
      puttxt(ctx, v, t);
      return 1;
    }
    default:
      break;
  }
  // The codes below can rely on an operand that is not NULL. A NULL result counts as success,
  // hence the 1.
  if (setnul(ctx, v, x, nullptr)) {
    if (trcflg & TRC_E) wrtlog(app, "prcuny: setnul\n");
    return 1;
  }
  switch (c) {
    case COD_NEGATE:
      return prcneg(ctx, x, v);
    case COD_NOT:
      return prcnot(ctx, x, v);
    case COD_ROUND: {
      // Rounding is done in a temporary Number, so that x may have another numeric datatype and is
      // not changed itself. The second cvtanycpy brings the rounded number into the datatype of v.
      val n;
      n.itm.dattyp = DT_NUM;
      if (!cvtanycpy(ctx, x, &n)) return 0;
      int dig = opddig(rec);
      rnddbl(&n.itm.dbl, dig);
      if (trcflg & TRC_E) wrtlogf(app, " = rnd(%f,%d)\n", n.itm.dbl, dig);
      return cvtanycpy(ctx, &n, v);
    }
    case COD_TRUNCATE: {
      if (!istyp(x, DT_NUM) || !istyp(v, DT_NUM)) return typerr(ctx, "RND");
      double d = x->itm.dbl;
      int dig = opddig(rec);
      trndbl(&d, dig);
      if (trcflg & TRC_E) wrtlogf(app, " = trn(%f,%d)\n", d, dig);
      setdbl(v, d);
      return 1;
    }
    case COD_DATETONUMBER:
      if (!isdbl(x) || !istyp(v, DT_NUM)) return typerr(ctx, "DTN");
      setdbl(v, x->itm.dbl);
      return 1;
    case COD_DATETOTEXT: {
      if (!isdbl(x) || !istyp(v, DT_TXT)) return typerr(ctx, "DTT");
      // Checked before formatting, so that a number outside the calendar fails with the function,
      // field and row named in the message.
      if (!validdat(x->itm.dbl)) {
        dspmsglog(app, MSG_EXCL, nullptr, S_FNCDAT, x->itm.dbl, fncnam(ctx, rec), fldnam(rec), ctx->rowcnt);
        return 0;
      }
      char* t;
      if (!cvtdatstr(app, x->itm.dbl, opdpic(rec, 1), &t)) return 0;
      puttxt(ctx, v, t);
      return 1;
    }
    case COD_NUMBERTODATE:
      if (!(isdbl(x) || istyp(x, DT_INT)) || !istyp(v, DT_DAT)) return typerr(ctx, "NTD");
      return cvtanycpy(ctx, x, v);
    case COD_NUMBERTOTEXT: {
      if (!(istyp(x, DT_NUM) || istyp(x, DT_INT)) || !istyp(v, DT_TXT)) return typerr(ctx, "NTT");
      double d = istyp(x, DT_INT) ? x->itm.lng : x->itm.dbl;
      char* t;
      if (!cvtnumstr(ctx, d, opdpic(rec, 1), &t)) return 0;
      puttxt(ctx, v, t);
      return 1;
    }
    case COD_TEXTTONUMBER:
    case COD_TEXTTODATE: {
      bool num = c == COD_TEXTTONUMBER;
      if (!istyp(x, DT_TXT) || !istyp(v, num ? DT_NUM : DT_DAT)) return typerr(ctx, num ? "TTN" : "TTD");
      double d;
      // Both conversions take the format from operand 1 through opdpic, which gives null when none
      // was written. An unreadable text fails the record and leaves v untouched.
      int ok = num ? cvtstrnum(ctx, txtof(x), opdpic(rec, 1), &d) : cvtstrdat(app, txtof(x), opdpic(rec, 1), &d);
      if (!ok) return 0;
      setdbl(v, d);
      return 1;
    }
    case COD_MONTH:
    case COD_DAY:
    case COD_YEAR:
    case COD_QUARTER:
    case COD_HALF:
    case COD_DAYOFWEEK:
    case COD_WEEKOFMONTH:
      if (!istyp(x, DT_DAT)) return typerr(ctx, c == COD_QUARTER ? "QtrDT" : c == COD_HALF ? "HafDT" : "DayWekDT");
      if (!istyp(v, DT_NUM)) return typerr(ctx, "DayWekDT1");
      return fncdatuny(ctx, c, v, x);
    case COD_DAYNAME:
    case COD_MONTHNAME:
      if (!istyp(x, DT_DAT) || !istyp(v, DT_TXT)) return typerr(ctx, "datnam");
      return fncdatuny(ctx, c, v, x);
    case COD_ABSOLUTEVALUE:
      if (!istyp(x, DT_NUM)) return typerr(ctx, "ABS");
      if (!istyp(v, DT_NUM)) return typerr(ctx, "ABS2");
      setdbl(v, std::fabs(x->itm.dbl));
      return 1;
    case COD_LOG:
    case COD_EXP: {
      bool log = c == COD_LOG;
      if (!istyp(x, DT_NUM)) return typerr(ctx, log ? "LOG" : "EXP");
      if (!istyp(v, DT_NUM)) return typerr(ctx, log ? "LOG2" : "EXP2");
      double d = x->itm.dbl;
      // A logarithm of zero or less has no value, so the user is asked: Cancel fails the record,
      // any other answer continues with 0.
      if (log && d <= 0.0) {
        if (dspmsg(app, MSG_OKCAN, nullptr, S_LOGZER, fldnam(rec), ctx->rowcnt) == win::IDCANCEL) return 0;
        setdbl(v, 0.0);
        return 1;
      }
      setdbl(v, log ? std::log(d) : std::exp(d));
      return 1;
    }
    case COD_DOWNCASE:
    case COD_UPCASE:
    case COD_TRIM:
    case COD_TRILLEFT:
    case COD_PROPER: {
      const char* tag = c == COD_TRIM ? "trm" : c == COD_TRILLEFT ? "trml" : c == COD_PROPER ? "prp" : "upr";
      if (!istyp(x, DT_TXT)) return typerr(ctx, tag);
      if (!istyp(v, DT_TXT)) {
        char t2[8];
        fmtstr(t2, sizeof t2, "%s2", tag);
        return typerr(ctx, t2);
      }
      if (c == COD_PROPER) return fncprp(ctx, v, x);
      // skpspc gives a position inside x's own text, so the result is copied from there and x
      // stays whole.
      if (c == COD_TRILLEFT) return settxt(ctx, v, skpspc(txtof(x)));
      if (!settxt(ctx, v, txtof(x), lenof(x))) return 0;
      char* t = v->itm.txt.ptr;
      if (c == COD_DOWNCASE) lwrstr(t);
      if (c == COD_UPCASE) uprstr(t);
      // Trimming works in place in the copy and shortens it, so the stored length is measured
      // again. Changing case keeps the length and needs no such step.
      if (c == COD_TRIM) v->itm.txt.len = static_cast<int32_t>(std::strlen(trmspc(t)));
      return 1;
    }
    case COD_LENGTH:
      if (!istyp(x, DT_TXT)) return typerr(ctx, "len2");
      if (!istyp(v, DT_NUM)) return typerr(ctx, "len");
      setdbl(v, lenof(x));
      return 1;
    case COD_WORDCOUNT:
      if (!istyp(x, DT_TXT) || !istyp(v, DT_NUM)) return typerr(ctx, "wrdcnt");
      return fncwrdcnt(ctx, v, x);
    default:
      dspasrtf(app, "%s%d", 1790, kmod, "prcuny", c);
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Two and more operands

int binopd(uint16_t c) {
  // The number of slots walkval pairs as operand values. The fourth slot of LOOKUP and the third
  // of SQL hold the query definition, not a variable, and so must stay outside this count.
  switch (c) {
    case COD_IF:
    case COD_YMDTODATE:
    case COD_EXTRACT:
    case COD_IN:
    case COD_LOOKUP:
    case COD_SUMVAR:
      return 3;
    default:
      return 2;
  }
}

int binval(engctx* ctx, COD* rec, val* v, val** opd) {
  appctx* app = ctx->app;
  uint16_t c = rec->cod;
  val *x = opd[0], *y = opd[1], *z = opd[2];
  // The last paired operand of SQL and LOOKUP, the query text, may be absent, so one operand fewer
  // is demanded of them. For the other codes each paired slot must be filled.
  int need = c == COD_SQL ? 1 : c == COD_LOOKUP ? 2 : binopd(c);
  for (int i = 0; i < need; ++i)
    if (!opd[i]) {
      dspasrtf(app, "%s%d", 1810, kmod, "prcbin", c);
      return 0;
    }
  switch (c) {
    case COD_IF:
      // Both branches were computed before this point and IF only picks one; IIF in prcimd
      // computes just the branch it needs. The NULL test comes first because the payload of a NULL
      // condition says nothing.
      if (!istyp(x, DT_BOL)) return typerr(ctx, "ifdt");
      if (isnul(x->itm)) {
        setnul(ctx, v, x, nullptr);
        return 1;
      }
      return cvtanycpy(ctx, x->itm.bol ? y : z, v);
    case COD_YMDTODATE: {
      // setnul looks at two operands at a time, so the third needs a call of its own. Any NULL
      // part makes the whole date NULL.
      if (setnul(ctx, v, x, y) || setnul(ctx, v, z, nullptr)) return 1;
      double d;
      if (!mkdatymd(ctx, numint(x->itm.dbl), numint(y->itm.dbl), numint(z->itm.dbl), &d)) return 0;
      setdbl(v, d);
      return 1;
    }
    case COD_LOOKUP:
      return prclkp(ctx, x, y, z, static_cast<inp*>(rec->opd[3]), v);
    case COD_SQL:
      return prcsql(ctx, x, y, static_cast<inp*>(rec->opd[2]), v);
    case COD_SUMAVERAGE:
      return aggsumavg(ctx, v, x, y);
    case COD_SUMVAR:
      return sumvar(ctx, v, x, y, z);
    case COD_VAR:
    case COD_STDEV:
      return varsmp(ctx, rec, c, v, x, y);
    case COD_VARP:
    case COD_STDEVP:
      return varpop(ctx, rec, c, v, x, y);
    case COD_ANF:
      // Kept ahead of the NULL rule below, since prcand and prcor apply their own treatment of
      // NULL.
      return prcand(ctx, x, y, v);
    case COD_OR:
      return prcor(ctx, x, y, v);
    default:
      break;
  }
  if (setnul(ctx, v, x, y)) {
    if (trcflg & TRC_E) wrtlog(app, "prcbin: setnul\n");
    return 1;
  }
  // The six comparison codes differ only in their truth table, so one call serves them all, and
  // any other code gets null here and goes on to the switch.
  if (const cmptbl* t = getcmptbl(c)) return prccmp(ctx, *t, x, y, v);
  switch (c) {
    case COD_ADD:
      return add(ctx, x, y, v);
    case COD_SUBTRACT:
      return sub(ctx, x, y, v);
    case COD_MULTIPLY:
      return mul(ctx, x, y, v);
    case COD_DIVIDE:
      return dvd(ctx, rec, x, y, v);
    case COD_POWER:
      return prcpow(ctx, x, y, v);
    case COD_IN:
      return prcin(ctx, x, y, z, v);
    case COD_CONCATENATE:
      return cattyp(ctx, x, y, v);
    case COD_REPLICATE:
      return reptyp(ctx, x, y, v);
    case COD_MAX2:
    case COD_MIN2: {
      bool max = c == COD_MAX2;
      if (x->itm.dattyp != v->itm.dattyp) return typerr(ctx, max ? "max1" : "min1");
      if (y->itm.dattyp != v->itm.dattyp) return typerr(ctx, max ? "max2" : "min2");
      uint8_t r;
      if (!cmpitm(ctx, &x->itm, &y->itm, &r)) return 0;
      // On a tie cmpitm gives 0 and y is copied. Both operands must have exactly the result's
      // datatype, which the two checks above ensure, because cmpitm compares items of one
      // datatype.
      return cpyv(ctx, (max ? r == 1 : r == 255) ? x : y, v);
    }
    case COD_MODULO: {
      if (!istyp(x, DT_NUM)) return typerr(ctx, "mod1");
      if (!istyp(y, DT_NUM)) return typerr(ctx, "mod2");
      if (!istyp(v, DT_NUM)) return typerr(ctx, "mod");
      if (y->itm.dbl == 0.0) {  // no remainder of a division by zero: NULL, the run goes on
        setnul(ctx, v, nullptr, nullptr);
        return 1;
      }
      // The quotient is cut toward zero, so the remainder takes the sign of x: -7 and 3 give a
      // quotient of -2 and a remainder of -7 - 3 * -2 = -1.
      double q = x->itm.dbl / y->itm.dbl;
      trndbl(&q, 0);
      setdbl(v, x->itm.dbl - y->itm.dbl * q);
      return 1;
    }
    case COD_SEARCH:
      if (!istyp(x, DT_TXT)) return typerr(ctx, "ser1");
      if (!istyp(y, DT_TXT)) return typerr(ctx, "ser2");
      if (!istyp(v, DT_NUM)) return typerr(ctx, "ser");
      return fncsrc(ctx, v, x, y);
    case COD_EXTRACT:
      if (!istyp(x, DT_TXT)) return typerr(ctx, "ext1");
      if (!istyp(y, DT_NUM)) return typerr(ctx, "ext2");
      if (!istyp(z, DT_NUM)) return typerr(ctx, "ext3");
      if (!istyp(v, DT_TXT)) return typerr(ctx, "ext");
      return prcext(ctx, rec, x, y, z, v);
    case COD_FORMATDATE:
    case COD_FORMATNUMBER: {
      bool dat = c == COD_FORMATDATE;
      if (!istyp(x, dat ? DT_DAT : DT_NUM)) return typerr(ctx, dat ? "fmt1" : "fmtn1");
      if (!istyp(y, DT_TXT)) return typerr(ctx, dat ? "fmt2" : "fmtn2");
      if (!istyp(v, DT_TXT)) return typerr(ctx, dat ? "fmt" : "fmtn");
      char* t;
      const char* pic = y->itm.txt.ptr;
      if (!(dat ? cvtdatstr(app, x->itm.dbl, pic, &t) : cvtnumstr(ctx, x->itm.dbl, pic, &t))) return 0;
      puttxt(ctx, v, t);
      return 1;
    }
    case COD_ADDDAYS:
    case COD_ADDWEEKS:
    case COD_ADDMONTHS:
    case COD_ADDYEARS:
    case COD_SUBDAYS:
    case COD_SUBWEEKS:
    case COD_SUBMONTHS:
    case COD_SUBYEARS: {
      if (!istyp(x, DT_DAT)) return typerr(ctx, "addymd");
      if (!isdbl(y)) return typerr(ctx, "addymd1");
      if (!istyp(v, DT_DAT)) return typerr(ctx, "addymd2");
      double d;
      if (!addymd(ctx, c, x->itm.dbl, y->itm.dbl, &d)) return 0;
      setdbl(v, d);
      return 1;
    }
    case COD_DAYSBETWEEN:
    case COD_WEEKSBETWEEN:
    case COD_MONTHSBETWEEN:
    case COD_YEARSBETWEEN: {
      if (!istyp(x, DT_DAT)) return typerr(ctx, "difymd1");
      if (!istyp(y, DT_DAT)) return typerr(ctx, "difymd2");
      if (!istyp(v, DT_NUM)) return typerr(ctx, "difymd");
      double d;
      if (!difymd(ctx, c, x->itm.dbl, y->itm.dbl, &d)) return 0;
      setdbl(v, d);
      return 1;
    }
    case COD_SWAP:
      if (!istyp(x, DT_TXT) || !istyp(y, DT_TXT) || !istyp(v, DT_TXT)) return typerr(ctx, "swp");
      return fncswp(ctx, v, x, y);
    case COD_WORD:
      if (!istyp(x, DT_TXT) || !istyp(y, DT_NUM) || !istyp(v, DT_TXT)) return typerr(ctx, "wrd");
      return fncwrd(ctx, v, x, y);
    default:
      dspasrtf(app, "prcbin%d", 1816, kmod, c);
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Many operands

// The operands a record carries: its slots up to the last filled one.
int opdcnt(const COD* rec) {
  int n = rec->opdcnt;
  while (n > 0 && !rec->opd[n - 1]) --n;
  return n;
}

// The arguments begin with the rate and the number of periods and end with the payment timing,
// where 1 means the start of a period and 0 its end. The two between depend on the code: payment
// and present value for FV, present and future value for PMT, payment and future value for PV.
// Money paid out is negative.
double pmtfv(uint16_t c, const double* a, bool* nul) {
  double r = a[0], n = a[1], t = a[4];
  double h = mthpow(1 + r, n);
  switch (c) {
    case COD_FV: {
      double p = a[2], pv = a[3];
      // A zero rate has its own branch in each case, because the general formula divides by r.
      // With r = 0.1, n = 2, p = -100, pv = 0 and t = 0, h is 1.21 and the result is 100 * 0.21 /
      // 0.1 = 210.
      return r == 0 ? -(p * n + pv) : -(pv * h + p * (1 + r * t) * (h - 1) / r);
    }
    case COD_PMT: {
      double pv = a[2], fv = a[3];
      if (r == 0) {
        if (n == 0) {  // no periods to pay over: no payment
          *nul = true;
          return 0;
        }
        return -(pv + fv) / n;
      }
      double d = (1 + r * t) * (h - 1);
      // Besides a rate of zero, the divisor vanishes when n is 0, as h is then 1. There is no
      // payment to compute, and the caller turns the flag into a NULL result.
      if (d == 0) {
        *nul = true;
        return 0;
      }
      return -r * (fv + h * pv) / d;
    }
    default: {
      double p = a[2], fv = a[3];
      if (r == 0) return -(n * p + fv);
      // A rate of -1 with a positive n makes h zero, and the discounting below would divide by it.
      if (h == 0) {
        *nul = true;
        return 0;
      }
      return -((p * (1 + r * t) * (h - 1) / r + fv) / h);
    }
  }
}

// The raw value of an operand for a bucket-table row: an Integer's or a double's payload,
// the address of a Text's pointer. 0 for another datatype.
int bktraw(engctx* ctx, val* o, const void** out) {
  switch (o->itm.dattyp) {
    case DT_INT:
      *out = &o->itm.lng;
      return 1;
    case DT_TXT:
      *out = &o->itm.txt.ptr;
      return 1;
    case DT_NUM:
    case DT_DAT:
      *out = &o->itm.dbl;
      return 1;
    default:
      dspasrtf(ctx->app, "%s%d", 4871, kmod, "add", o->itm.dattyp);
      return 0;
  }
}

// The macro functions and the rows of bucket tables.
int mnyext(engctx* ctx, COD* rec, val* v, val** opd, int cnt) {
  appctx* app = ctx->app;
  switch (rec->cod) {
    case COD_UDF:
      return runudf(app, static_cast<uint16_t>(cnt), opd, v, static_cast<mcrdef*>(rec->udf));
    case COD_BKTROW: {
      bktvals row;
      // Operand 0 carries the table's number and operands 1 onward the columns, so operand i fills
      // column i - 1. With cnt = 4 the row has three columns; operands beyond BKTCOLMAX are not
      // stored.
      for (int i = 1; i < cnt && i - 1 < BKTCOLMAX; ++i) {
        if (!bktraw(ctx, opd[i], &row.val[i - 1])) return 0;
        row.cnt = static_cast<uint16_t>(i);
      }
      return addbktval(app, opd[0]->itm.dbl, &row);
    }
    default:
      dspasrtf(app, "%s%d", 1840, kmod, "prcmnyopd", rec->cod);
      return 0;
  }
}

int mnyval(engctx* ctx, COD* rec, val* v, val** opd) {
  appctx* app = ctx->app;
  uint16_t c = rec->cod;
  // These counts must agree with those in prcmnyopd, since walkval pairs only as many operands as
  // it is told there.
  int cnt = c == COD_FV || c == COD_PMT || c == COD_PV ? 5 : c == COD_STUFF ? 4 : opdcnt(rec);
  for (int i = 0; i < cnt; ++i)
    if (!opd[i]) {
      dspasrtf(app, "%s%d", 1830, kmod, "prcmnyopd", c);
      return 0;
    }
  int ok = 1;
  bool nul = false;
  // For these functions a single NULL operand makes the result NULL, and a macro function is then
  // not called at all. CAS and the bucket-table rows are left out because they take NULL operands
  // as they come.
  if (c != COD_CAS && c != COD_BKTROW)
    for (int i = 0; i < cnt && !nul; ++i) nul = setnul(ctx, v, opd[i], nullptr) != 0;
  if (!nul) {
    switch (c) {
      case COD_CAS: {
        // The operands are the tested value, then pairs of match and return, and last the default.
        // With six operands the matches are 1 and 3, the returns 2 and 4 and the default 5. The
        // first match wins, and the default stays chosen when none fits.
        val* hit = cnt > 0 ? opd[cnt - 1] : nullptr;
        for (int i = 1; i < cnt - 1; i += 2) {
          uint8_t r;
          if (!cmpitm(ctx, &opd[0]->itm, &opd[i]->itm, &r)) return 0;
          if (r == 0) {
            hit = opd[i + 1];
            break;
          }
        }
        ok = hit ? cvtanycpy(ctx, hit, v) : 0;
        break;
      }
      case COD_FV:
      case COD_PMT:
      case COD_PV: {
        double a[5];
        for (int i = 0; i < 5; ++i) {
          if (!istyp(opd[i], DT_NUM)) return typerr(ctx, c == COD_PMT ? "PmtDT" : "FvDT");
          a[i] = opd[i]->itm.dbl;
        }
        if (!istyp(v, DT_NUM)) return typerr(ctx, c == COD_PMT ? "PmtDT" : "FvDT");
        double r = pmtfv(c, a, &nul);
        if (nul)
          setnul(ctx, v, nullptr, nullptr);
        else
          setdbl(v, r);
        break;
      }
      case COD_STUFF: {
        val *x = opd[0], *st = opd[1], *ln = opd[2], *ins = opd[3];
        if (!istyp(x, DT_TXT) || !istyp(ins, DT_TXT) || !istyp(st, DT_NUM) || !istyp(ln, DT_NUM) || !istyp(v, DT_TXT))
          return typerr(ctx, "stf");
        auto s = static_cast<uint16_t>(numint(st->itm.dbl) - 1);
        auto n = static_cast<uint16_t>(numint(ln->itm.dbl));
        int32_t l = lenof(x);
        if (s > l) {
          dspmsglog(app, MSG_EXCL, nullptr, S_MIDBEG, s + 1, l, fncnam(ctx, rec), fldnam(rec), ctx->rowcnt);
          return 0;
        }
        // The result is built in two joins, each bounded by cattyp. With "abcdef", start 3, length
        // 2 and "XY" to insert, s is 2 and n is 2: "ab" and "XY" make "abXY" in v, then the tail
        // "ef" from offset 4 makes "abXYef".
        val head;
        head.itm.dattyp = DT_TXT;
        if (!settxt(ctx, &head, txtof(x), s) || !cattyp(ctx, &head, ins, v)) {
          frevaldat(app, &head);
          return 0;
        }
        frevaldat(app, &head);
        if (s + n > l) {
          dspmsglog(app, MSG_EXCL, nullptr, S_MIDLEN, static_cast<int>(n), s + 1, l, fncnam(ctx, rec), fldnam(rec),
                    ctx->rowcnt);
          return 0;
        }
        val tail;
        tail.itm.dattyp = DT_TXT;
        if (!settxt(ctx, &tail, txtof(x) + s + n, l - s - n)) return 0;
        val both;
        both.itm.dattyp = DT_TXT;
        ok = cattyp(ctx, v, &tail, &both);
        frevaldat(app, &tail);
        if (ok) {
          frevaldat(app, v);
          // The joined text moves to v together with its ownership, which is why both is not
          // released. v's intermediate text has to be freed first, or it would be lost.
          v->itm.txt = both.itm.txt;
          v->itm.dattyp = DT_TXT;
        }
        break;
      }
      default:
        ok = mnyext(ctx, rec, v, opd, cnt);
        break;
    }
  }
  if (!ok) return 0;
  // Set for a NULL result as well, so that the value no longer counts as open.
  v->flg |= VLF_DON;
  return 1;
}

}  // namespace

int prczer(engctx* ctx, COD* rec) { return walkval(ctx, rec, 0, 0, zerval); }
// The last argument lets walkval feed operands from pending links, so unyval can run several times
// for one value. The aggregates depend on that: each call adds one more input to v. prczer and
// prcmnyopd pass 0 and take no links.
int prcuny(engctx* ctx, COD* rec) { return walkval(ctx, rec, 1, 1, unyval); }
int prcbin(engctx* ctx, COD* rec) { return walkval(ctx, rec, binopd(rec->cod), 1, binval); }

int prcmnyopd(engctx* ctx, COD* rec) {
  if (rec->cod == COD_BKTROW) {
    // The table's number is read from the newest value of operand 0, and the position is marked
    // once per record, before the walk adds any rows.
    VBL* t = opdvbl(rec, 0);
    val* tv = t ? t->vblvallst : nullptr;
    if (tv) markbktpos(ctx->app, tv->itm.dbl);
  }
  int n = rec->cod == COD_FV || rec->cod == COD_PMT || rec->cod == COD_PV ? 5 : rec->cod == COD_STUFF ? 4 : opdcnt(rec);
  return walkval(ctx, rec, n, 0, mnyval);
}

int getopdimd(engctx* ctx, COD* rec, int i, val** out) {
  VBL* o = i < rec->opdcnt ? opdvbl(rec, i) : nullptr;
  // The operand's own code list has to run before its value is fetched, because for lazily
  // evaluated operands nothing else has computed it by then. An operand without a list is only
  // paired.
  if (o && o->codhed && !runcodlst(ctx, o->codhed)) return 0;
  return getopdfst(ctx, rec, i, out);
}

namespace {

// The bookkeeping of a lazily evaluated operand that is not needed.
int skpopd(engctx* ctx, const COD* rec, int i) {
  VBL* o = i < rec->opdcnt ? opdvbl(rec, i) : nullptr;
  // Keeps the done, ref and der steps of the list in order although nothing is computed. An
  // operand with no list has nothing to keep, and that counts as success.
  return o && o->codhed ? skpcodlst(ctx, o->codhed) : 1;
}

}  // namespace

// Evaluates IIF and the lazy form of the match list. Only the result's newest value is handled,
// without walkval, and a value that is absent or already done is left alone with success. Operand
// 0 is computed first, since it decides which others are needed.
int prcimd(engctx* ctx, COD* rec) {
  appctx* app = ctx->app;
  val* v = rec->resvbl->vblvallst;
  if (!v || (v->flg & VLF_DON)) return 1;
  val* x;
  if (!getopdimd(ctx, rec, 0, &x)) return 0;
  if (!x) {
    dspasrt(app, "imd", 1850, kmod);
    return 0;
  }
  val* hit = nullptr;
  int ok = 1;
  if (rec->cod == COD_IIF) {
    if (!istyp(x, DT_BOL)) return typerr(ctx, "iifdt");
    if (isnul(x->itm)) {
      setnul(ctx, v, x, nullptr);
      v->flg |= VLF_DON;
      return 1;
    }
    // Operand 1 is the true branch and operand 2 the false one, so 3 less the one taken is the
    // other: taking 1 skips 2, taking 2 skips 1.
    int take = x->itm.bol ? 1 : 2, skip = 3 - take;
    ok = getopdimd(ctx, rec, take, &hit) && skpopd(ctx, rec, skip);
  } else {
    // Every match operand is computed, also after a hit; of the return operands only the
    // chosen one is, the others get their bookkeeping.
    int cnt = opdcnt(rec);
    int ret = cnt - 1;  // the default unless a match is found
    bool found = false;
    for (int i = 1; i < cnt - 1; i += 2) {
      val* m;
      if (!getopdimd(ctx, rec, i, &m)) return 0;
      // Stands after getopdimd on purpose: the match operand has been computed by now, and only
      // its comparison is dropped once a match is known. The first match therefore wins.
      if (found || !m) continue;
      uint8_t r;
      if (!cmpitm(ctx, &x->itm, &m->itm, &r)) return 0;
      if (r == 0) found = true, ret = i + 1;
    }
    for (int i = 2; i < cnt && ok; i += 2)
      if (i != ret) ok = skpopd(ctx, rec, i);
    // The loop above visits even slots only. With six operands the default sits in slot 5 and
    // needs its bookkeeping here; with five it sits in slot 4, which the loop has already handled,
    // and the odd test prevents doing it twice.
    if (ok && ret != cnt - 1 && (cnt - 1) % 2 == 1) ok = skpopd(ctx, rec, cnt - 1);
    if (ok) ok = getopdimd(ctx, rec, ret, &hit);
  }
  if (!ok) return 0;
  if (!hit) {
    dspasrt(app, "imd2", 1851, kmod);
    return 0;
  }
  if (!cvtanycpy(ctx, hit, v)) return 0;
  v->flg |= VLF_DON;
  return 1;
}

// Creates a bucket table and makes the result value stand for it. The record has one operand per
// column, and the value of that operand tells whether the column is a key.
int prcbktcre(engctx* ctx, COD* rec) {
  appctx* app = ctx->app;
  val* v = rec->resvbl->vblvallst;
  if (!v) {
    dspasrt(app, "bktcre", 1860, kmod);
    return 0;
  }
  int cnt = opdcnt(rec);
  double id = 0;
  if (!crebkttbl(app, static_cast<uint16_t>(cnt), &id) || !(id > 0)) return 0;
  frevaldat(app, v);
  v->itm.dattyp = DT_BKT;
  v->itm.flg &= ~ITF_NUL;
  // The table's number is kept in the double payload, from which the row code later reads it as
  // operand 0. It is stored before the columns are defined, so v already names the table if one of
  // them fails.
  v->itm.dbl = id;
  v->flg |= VLF_BKT;
  for (int i = 0; i < cnt; ++i) {
    VBL* o = opdvbl(rec, i);
    val* kv;
    // An empty slot gives a null value and fails here, before the variable o is used for the
    // column's datatype and name.
    if (!getopdfst(ctx, rec, i, &kv) || !kv) return 0;
    // The key flag may come as an Integer or as a Number; exactly 1 marks a key column, and
    // anything else an ordinary one.
    bool key = kv->itm.dattyp == DT_INT ? kv->itm.lng == 1 : kv->itm.dbl == 1.0;
    const char* nam = o->dat ? o->dat->nam : nullptr;
    if (!defbktcol(app, id, static_cast<uint16_t>(i), o->dattyp, key ? 1 : 0, nam)) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------
// LOOKUP and SQL: a query run once for every value they compute

namespace {

// A working copy of the query definition, opened for this one use. The copy shares the
// definition's texts and lists and holds no reference of its own on a bucket table.
int opnqrycpy(engctx* ctx, inp* qry, val* txt, inp* cpy) {
  appctx* app = ctx->app;
  *cpy = *qry;
  // The reference count and the cursor are reset so that closing the copy does not touch what the
  // definition itself has open.
  cpy->bktref = 0;
  cpy->cur = 0;
  if (cpy->dbstyp == DBS_BKT) {
    // For a bucket table the operand carries the table's number, as prcbktcre stored it; a Text
    // operand names no table and gives 0. Without an operand the number from the definition stays.
    if (txt) cpy->bktid = txt->itm.dattyp == DT_TXT ? 0 : txt->itm.dbl;
  } else if (txt && txt->itm.dattyp == DT_TXT && txt->itm.txt.ptr) {
    // The query text is borrowed from the operand, not copied, so txt must outlive the copy. An
    // empty or missing text leaves the definition's own query in force.
    cpy->sql = txt->itm.txt.ptr;
    cpy->flg |= QRF_HAND;
  }
  rptses* ses = app->wnd.actses;
  if (!ses || !frtopn(ses, cpy)) return 0;
  cpy->cur = 0;
  return 1;
}

// Closes the statement the column definitions executed, so that the rows are read anew; a
// bucket-table copy keeps its table.
int rstqrycpy(inp* cpy) {
  // Saved before the close and put back after it, so that the following reads still find the same
  // table.
  double id = cpy->bktid;
  int ok = frtclsqry(cpy);
  if (cpy->dbstyp == DBS_BKT) cpy->bktid = id;
  return ok;
}

// The datatype name of a fetched column for the messages.
const char* typnam(uint8_t t) { return getdattypnam(t); }

// A result column serves a value of datatype want: of that datatype, or with no type of its
// own (no value showed one), when it reads as the datatype asked.
bool coltypfit(uint8_t col, uint8_t want) { return col == want || col == DT_UNK; }

}  // namespace

// Runs the query and reads its rows in order until column 1 equals x, then returns column 2; exc
// is the answer when no row matches. Each looked-up value repeats the whole query, so the cost
// grows with the rows read for every value.
int prclkp(engctx* ctx, val* x, val* exc, val* sqltxt, inp* qry, val* out) {
  appctx* app = ctx->app;
  // A NULL key or a NULL query text gives NULL before anything is opened, so there is nothing to
  // close on this path.
  if (setnul(ctx, out, x, nullptr) || (sqltxt && setnul(ctx, out, sqltxt, nullptr))) return 1;
  if (!qry) {
    dspasrt(app, "lkpqry", 1870, kmod);
    return 0;
  }
  inp cpy;
  if (!opnqrycpy(ctx, qry, sqltxt, &cpy)) return 0;
  const char* fld = getcodfldnam(ctx->curcod);
  uint16_t cols;
  // Once the copy is open, errors only set ok to 0 and the later steps are skipped, so that each
  // path reaches the single frtcls at the end.
  int ok = frtnumcol(&cpy, &cols);
  if (ok && cols < 2) {
    dspmsglog(app, MSG_EXCL, nullptr, S_LKPCOL, fld);
    ok = 0;
  }
  const char* nam;
  uint8_t t1 = DT_UNK, t2 = DT_UNK;
  uint16_t len;
  if (ok) ok = frtcoltyp(&cpy, 1, &nam, &t1, &len);
  if (ok && !coltypfit(t1, x->itm.dattyp)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_LKPKEY, typnam(x->itm.dattyp), fld, typnam(t1));
    ok = 0;
  }
  if (ok) ok = frtcoltyp(&cpy, 2, &nam, &t2, &len);
  if (ok && !coltypfit(t2, out->itm.dattyp)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_LKPVAL, typnam(out->itm.dattyp), fld, typnam(t2));
    ok = 0;
  }
  // Asking for the column types may already have executed the query, so it is closed here and the
  // reading starts at the first row.
  if (ok) ok = rstqrycpy(&cpy);
  while (ok) {
    // 0 is a failed read, a negative answer the end of the rows and a positive one a row. Reaching
    // the end means that no key matched, and the exception value is copied.
    int r = frtred(&cpy);
    if (r == 0) {
      ok = 0;
      break;
    }
    if (r < 0) {
      ok = cpyv(ctx, exc, out);
      break;
    }
    val k;
    k.itm.dattyp = x->itm.dattyp;
    int c = redcolval(ctx, &cpy, 1, &k);
    // Starts as unequal, so a row whose key is NULL is passed over without a comparison. A failed
    // comparison sets c to 0 and takes the error path below.
    uint8_t eq = 1;
    if (c > 0 && !isnul(k.itm) && !cmpitm(ctx, &x->itm, &k.itm, &eq)) c = 0;
    frevaldat(app, &k);
    if (c <= 0) {
      ok = c < 0 ? cpyv(ctx, exc, out) : 0;
      break;
    }
    if (eq == 0) {
      // The first matching row decides, and later rows with the same key are never read. The value
      // is fetched into a temporary of the result's datatype and released after it is copied.
      val r2;
      r2.itm.dattyp = out->itm.dattyp;
      c = redcolval(ctx, &cpy, 2, &r2);
      if (c > 0)
        ok = cpyv(ctx, &r2, out);
      else
        ok = 0;
      frevaldat(app, &r2);
      break;
    }
  }
  int cls = frtcls(&cpy);
  // A failure to close also fails the function, but it cannot hide an earlier error.
  return ok ? cls : 0;
}

// Gives column 1 of the query's first row, and any further rows are ignored. The exception value
// stands in when there is no row.
int prcsql(engctx* ctx, val* exc, val* sqltxt, inp* qry, val* out) {
  appctx* app = ctx->app;
  // A NULL query text gives NULL without running anything; an absent one means that the
  // definition's own query is used.
  if (sqltxt && setnul(ctx, out, sqltxt, nullptr)) return 1;
  if (!qry) {
    dspasrt(app, "sqlqry", 1880, kmod);
    return 0;
  }
  inp cpy;
  if (!opnqrycpy(ctx, qry, sqltxt, &cpy)) return 0;
  const char* nam;
  uint8_t t1 = DT_UNK;
  uint16_t len;
  int ok = frtcoltyp(&cpy, 1, &nam, &t1, &len);
  if (ok && !coltypfit(t1, out->itm.dattyp)) {
    dspmsglog(app, MSG_EXCL, nullptr, S_SQLVAL, typnam(out->itm.dattyp), getcodfldnam(ctx->curcod), typnam(t1));
    ok = 0;
  }
  // As in LOOKUP, the type check may have executed the statement, so it is closed before the one
  // row is read.
  if (ok) ok = rstqrycpy(&cpy);
  if (ok) {
    int r = frtred(&cpy);
    if (r == 0) {
      ok = 0;
    } else if (r < 0) {
      ok = cpyv(ctx, exc, out);
    } else {
      val c1;
      c1.itm.dattyp = out->itm.dattyp;
      int c = redcolval(ctx, &cpy, 1, &c1);
      // A negative answer for the column is treated like a missing row and gives the exception
      // value, while 0 is an error and fails the record.
      ok = c > 0 ? cpyv(ctx, &c1, out) : c < 0 ? cpyv(ctx, exc, out) : 0;
      frevaldat(app, &c1);
    }
  }
  int cls = frtcls(&cpy);
  return ok ? cls : 0;
}
