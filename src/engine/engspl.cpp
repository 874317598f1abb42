// Number spelling.
#include "engine/engspl.h"

#include <cmath>
#include <cstring>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "engine/engutl.h"

namespace {

constexpr double SPLMAX = 1e21;

// Word texts.
constexpr unsigned TXT_UNIT = S_SPLZER;      // + n: zero ... nineteen
constexpr unsigned TXT_TENS = S_SPLTWY - 2;  // + tens digit: twenty ... ninety

// Appends a text to the heap text (made when null). 0 when memory runs out.
int apptxt(appctx* app, char** txt, const char* add) {
  size_t old = *txt ? std::strlen(*txt) : 0, n = std::strlen(add);
  if (old + n + 1 > 0xFFF0) {
    dspnomem(app);
    return 0;
  }
  auto* t = static_cast<char*>(malsiz(app, static_cast<uint16_t>(old + n + 1)));
  if (!t) return 0;
  if (old) std::memcpy(t, *txt, old);
  std::memcpy(t + old, add, n);
  if (*txt) wipfretxt(app, *txt);
  *txt = t;
  return 1;
}

// A word of the string table followed by one blank, appended to a work buffer.
void addwrd(appctx* app, char* buf, uint16_t size, unsigned id) {
  catstrz(buf, lodresstr(app, id), size);
  catstrz(buf, " ", size);
}

}  // namespace

int splhun(engctx* ctx, int n, const char* grpwrd, char** txt) {
  appctx* app = ctx->app;
  char buf[256] = "";
  int h = n / 100, r = n % 100, t = r / 10;
  if (h) {
    addwrd(app, buf, sizeof buf, TXT_UNIT + h);
    addwrd(app, buf, sizeof buf, S_SPLHUN);
  }
  if (t >= 2) {
    addwrd(app, buf, sizeof buf, TXT_TENS + t);
    if (r % 10) addwrd(app, buf, sizeof buf, TXT_UNIT + r % 10);
  } else if (r) {
    addwrd(app, buf, sizeof buf, TXT_UNIT + r);
  }
  catstrz(buf, grpwrd, sizeof buf);
  return apptxt(app, txt, buf);
}

int splgrp(engctx* ctx, double value, char** txt) {
  appctx* app = ctx->app;
  if (!(value > 0)) return 0;
  if (value >= SPLMAX) {
    dspmsglog(app, MSG_EXCL, nullptr, S_SPLMAX, value, getcodfldnam(ctx->curcod), ctx->rowcnt, SPLMAX);
    return 0;
  }
  static const struct {
    double pow;
    unsigned id;
  } grp[] = {{1e18, S_SPLQUI}, {1e15, S_SPLQUA}, {1e12, S_SPLTRI}, {1e9, S_SPLBIL}, {1e6, S_SPLMIL}, {1e3, S_SPLTHO}};
  for (const auto& g : grp) {
    double n = std::trunc(value / g.pow);
    if (n != 0) {
      char wrd[64] = "";
      catstrz(wrd, lodresstr(app, g.id), sizeof wrd);
      catstrz(wrd, " ", sizeof wrd);
      if (!splhun(ctx, static_cast<int>(n), wrd, txt)) return 0;
      value -= n * g.pow;
    }
  }
  auto n = static_cast<int>(std::trunc(value));
  if (n != 0 && !splhun(ctx, n, "", txt)) return 0;
  return 1;
}

int SpellNumber(engctx* ctx, double value, char** txt) {
  appctx* app = ctx->app;
  if (value < 0) {
    char wrd[64] = "";
    addwrd(app, wrd, sizeof wrd, S_SPLMIN);
    if (!apptxt(app, txt, wrd)) return 0;
    value = -value;
  }
  if (value == 0) {
    char wrd[64] = "";
    addwrd(app, wrd, sizeof wrd, TXT_UNIT);
    return apptxt(app, txt, wrd);
  }
  if (value < 1) return 1;  // no whole part: nothing to spell
  return splgrp(ctx, value, txt);
}

int SpellMoney(engctx* ctx, double value, char** txt) {
  appctx* app = ctx->app;
  // Cents first, so that the whole part and the cents come from one amount: 12.999 is
  // thirteen and 00/100, 0.50 is zero and 50/100.
  double amt = value;
  rnddbl(&amt, 2);
  double whole = std::trunc(amt);
  long long cents = std::llround(std::fabs(amt) * 100.0) % 100;
  if (amt < 0 && whole == 0) {
    char wrd[64] = "";
    addwrd(app, wrd, sizeof wrd, S_SPLMIN);
    if (!apptxt(app, txt, wrd)) return 0;
  }
  if (!SpellNumber(ctx, whole, txt)) return 0;
  char tail[64] = "";
  addwrd(app, tail, sizeof tail, S_SPLAND);
  char num[8];
  fmtstr(num, sizeof num, "%02d/100", static_cast<int>(cents));
  catstrz(tail, num, sizeof tail);
  return apptxt(app, txt, tail);
}
