// The [intl] values of the machine and the named pictures built from them: "GF" the number
// form, "GC" the currency form, "GD" the short date, "GL" the long date, "GT" the time,
// "GDT" and "GLT" a date followed by the time. The program hands the values over from
// WIN.INI; until then they are those of a United States machine.
#include <cstring>

#include "ovlib/ovlib.h"
#include "ovlib/ovpic.h"
#include "ovlib/ovsts.h"

namespace ov {

namespace {

ovintl usintl() {
  ovintl v{};
  std::strcpy(v.sShortDate, "M/d/yy");
  std::strcpy(v.sLongDate, "dddd, MMMM dd, yyyy");
  std::strcpy(v.sCurrency, "$");
  v.iCurrency = 0;
  v.iNegCurr = 0;
  v.iCurrDigits = 2;
  v.iDigits = 2;
  v.iLZero = 0;
  std::strcpy(v.sThousand, ",");
  std::strcpy(v.sDecimal, ".");
  v.iTime = 0;
  v.iTLZero = 0;
  std::strcpy(v.sTime, ":");
  std::strcpy(v.s1159, "AM");
  std::strcpy(v.s2359, "PM");
  return v;
}

ovintl intl = usintl();
unsigned gen = 1;

template <size_t N>
void endtext(char (&s)[N]) {
  s[N - 1] = 0;
}

// The negative currency forms by iNegCurr: '$' the symbol, 'n' the number.
const char* const knegcur[16] = {"($n)", "-$n",  "$-n",  "$n-",  "(n$)", "-n$",  "n-$",   "n$-",
                                 "-n $", "-$ n", "n $-", "$ n-", "$ -n", "n- $", "($ n)", "(n $)"};
const char* const kposcur[4] = {"$n", "n$", "$ n", "n $"};

// The digits of a number form: the units digit (shown as 0 only with iLZero) and decimals.
void putdigits(numsec* sec, int decimals) {
  sec->grp = true;
  sec->toks.push_back({intl.iLZero || decimals <= 0 ? ntk::dig0 : ntk::digh, {}});
  if (decimals > 0) {
    sec->toks.push_back({ntk::point, {}});
    for (int i = 0; i < decimals && i < 15; ++i) sec->toks.push_back({ntk::dig0, {}});
  }
}

void putcurform(numsec* sec, const char* form) {
  for (const char* p = form; *p; ++p) {
    if (*p == 'n') {
      putdigits(sec, intl.iCurrDigits);
    } else {
      std::string text = *p == '$' ? std::string(intl.sCurrency) : std::string(1, *p);
      if (!sec->toks.empty() && sec->toks.back().kind == ntk::lit)
        sec->toks.back().text += text;
      else
        sec->toks.push_back({ntk::lit, text});
    }
  }
}

void setseps(numpic* num) {
  num->dec = intl.sDecimal[0] ? intl.sDecimal : ".";
  num->tho = intl.sThousand;
  if (num->tho == num->dec) num->tho.clear();
}

void puttime(datpic* d) {
  std::vector<dattok>& t = d->toks;
  t.push_back({dtk::hour, intl.iTLZero ? 2 : 1, nmcase::cap, {}, {}});
  t.push_back({dtk::lit, 0, nmcase::cap, intl.sTime, {}});
  t.push_back({dtk::min, 2, nmcase::cap, {}, {}});
  t.push_back({dtk::lit, 0, nmcase::cap, intl.sTime, {}});
  t.push_back({dtk::sec, 2, nmcase::cap, {}, {}});
  if (intl.iTime == 0) {
    if (intl.s1159[0] || intl.s2359[0]) t.push_back({dtk::lit, 0, nmcase::cap, " ", {}});
    t.push_back({dtk::ampm, 0, nmcase::cap, intl.s1159, intl.s2359});
  } else if (intl.s2359[0]) {
    t.push_back({dtk::lit, 0, nmcase::cap, std::string(" ") + intl.s2359, {}});
  }
}

void putdate(datpic* d, const char* form) {
  datpic f;
  cpldat(form, true, &f);
  d->toks.insert(d->toks.end(), f.toks.begin(), f.toks.end());
}

}  // namespace

const ovintl& curintl() { return intl; }

unsigned intlgen() { return gen; }

void setintl(const ovintl* in) {
  intl = in ? *in : usintl();
  endtext(intl.sShortDate);
  endtext(intl.sLongDate);
  endtext(intl.sCurrency);
  endtext(intl.sThousand);
  endtext(intl.sDecimal);
  endtext(intl.sTime);
  endtext(intl.s1159);
  endtext(intl.s2359);
  if (intl.iCurrency < 0 || intl.iCurrency > 3) intl.iCurrency = 0;
  if (intl.iNegCurr < 0 || intl.iNegCurr > 15) intl.iNegCurr = 0;
  ++gen;
  setsts(OVS_OK);
}

void getintl(ovintl* out) {
  *out = intl;
  setsts(OVS_OK);
}

int cplnamed(std::string_view code, picture* out) {
  static const char* const kcodes[] = {"GF", "GC", "GD", "GL", "GT", "GDT", "GLT"};
  int which = -1;
  for (int i = 0; i < 7; ++i)
    if (code.size() == std::strlen(kcodes[i]) && matchword(code, kcodes[i])) which = i;
  switch (which) {
    case 0:
      out->num.nsec = 1;
      putdigits(&out->num.sec[0], intl.iDigits);
      setseps(&out->num);
      setnumflg(&out->num);
      return 1;
    case 1:
      out->num.nsec = 2;
      putcurform(&out->num.sec[0], kposcur[intl.iCurrency]);
      putcurform(&out->num.sec[1], knegcur[intl.iNegCurr]);
      setseps(&out->num);
      setnumflg(&out->num);
      return 1;
    case 2:
    case 3:
    case 5:
    case 6:
      out->dat = true;
      putdate(&out->date, which == 2 || which == 5 ? intl.sShortDate : intl.sLongDate);
      if (which >= 5) {
        out->date.toks.push_back({dtk::lit, 0, nmcase::cap, " ", {}});
        puttime(&out->date);
      }
      setdatflg(&out->date);
      return 1;
    case 4:
      out->dat = true;
      puttime(&out->date);
      setdatflg(&out->date);
      return 1;
    default:
      return 0;
  }
}

}  // namespace ov
