// Numbers with number pictures: formatting by sections and placeholders, and reading a
// number back from a text in the picture's form.
//
// Rounding is decimal: a value is first cut to 15 significant digits (all a double holds
// reliably), then rounded half away from zero to the digits the picture shows, so 0.125
// shows as 0.13 with "0.00" and 2.675 as 2.68.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ovlib/ovlib.h"
#include "ovlib/ovpic.h"

namespace ov {

namespace {

// A decimal of at most 15 significant digits that reads back as a normal value is that value
// cut to 15 digits: the double is nearer to it than half a unit of the 15th digit.

constexpr double kpow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

// The digits of a value from 1e-5 up to 1e15 with few decimals (most values a report shows),
// without the general conversion: m / 10^k for the first k where that division, exact on
// integers and powers of ten this small, gives the value back. False when there is none.
bool sigdigdec(double a, char* d, int* n, int* exp) {
  if (!(a >= 1e-5 && a < 1e15)) return false;
  for (int k = 0; k <= 20; ++k) {
    double s = a * kpow10[k];
    if (s >= 1e15) return false;
    auto m = int64_t(s + 0.5);
    if (double(m) / kpow10[k] != a) continue;
    auto res = std::to_chars(d, d + 16, m);
    int len = int(res.ptr - d);
    *exp = len - 1 - k;
    while (len > 1 && d[len - 1] == '0') --len;
    *n = len;
    return true;
  }
  return false;
}

// The significant digits of a positive finite value cut to 15 (all a double holds reliably),
// without trailing zeros, and its decimal exponent: value = d.ddd * 10^exp, *n digits in d
// (room for 16).
void sigdig(double a, char* d, int* n, int* exp) {
  if (sigdigdec(a, d, n, exp)) return;
  char buf[40];
  std::to_chars_result res{};
  const char* e = nullptr;
  // Beyond the range of sigdigdec, the shortest form that reads back as a normal value when it
  // has 15 digits or fewer. A longer one is no guide (cutting it again could round twice),
  // nor is the shortest form of a subnormal value (fewer bits): the exact digits then.
  if (a >= std::numeric_limits<double>::min() && !(a >= 1e-5 && a < 1e15)) {
    res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    e = static_cast<const char*>(std::memchr(buf, 'e', size_t(res.ptr - buf)));
    if (e - buf > 16) e = nullptr;
  }
  if (!e) {
    res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    e = static_cast<const char*>(std::memchr(buf, 'e', size_t(res.ptr - buf)));
  }
  int k = 0;
  d[k++] = buf[0];
  for (const char* c = buf + 2; c < e; ++c) d[k++] = *c;
  while (k > 1 && d[k - 1] == '0') --k;
  *n = k;
  int x = 0;
  for (const char* c = e + 2; c < res.ptr; ++c) x = x * 10 + (*c - '0');
  *exp = e[1] == '-' ? -x : x;
}

// A non-negative value rounded half away from zero to a number of decimals: the digits
// d[0..n) (the first not 0) with p of them before the point, value = 0.ddd * 10^p; every
// digit past them is 0.
struct decnum {
  char d[17];
  int n = 0;
  int p = 0;
  // Digit i counted from the first of d, 0 outside them.
  char at(int i) const { return i >= 0 && i < n ? d[i] : '0'; }
  // How many integer digits the value has (none for a value below 1).
  int nint() const { return n > 0 && p > 0 ? p : 0; }
};

void todec(double a, int frac, decnum* out) {
  out->n = out->p = 0;
  if (a == 0) return;
  int n, exp;
  char* d = out->d + 1;  // room for a carry in front
  sigdig(a, d, &n, &exp);
  int p = exp + 1;  // digits before the point
  int keep = p + frac;
  if (keep < 0) return;
  if (keep < n) {
    bool up = d[keep] >= '5';
    n = keep;
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d[i] == '9') d[i--] = '0';
      if (i >= 0) {
        ++d[i];
      } else {
        *--d = '1';
        ++n;
        ++p;
      }
    }
  }
  if (d != out->d) std::memmove(out->d, d, size_t(n));
  out->n = n;
  out->p = p;
}

// The machine's own form: up to 15 significant digits, no grouping, a "." point, and an
// exponent only for very large or very small numbers.
void fmtgen(double v, std::string* out) {
  char d[16], buf[48];
  // A whole number below 10^15 shows as its digits.
  if (std::fabs(v) < 1e15 && double(int64_t(v)) == v) {
    auto res = std::to_chars(buf, buf + sizeof buf, int64_t(v));
    out->assign(buf, size_t(res.ptr - buf));
    return;
  }
  int n, exp, k = 0;
  sigdig(std::fabs(v), d, &n, &exp);
  if (v < 0) buf[k++] = '-';
  if (exp >= -5 && exp < 15) {
    if (exp >= 0) {
      for (int i = 0; i <= exp; ++i) buf[k++] = i < n ? d[i] : '0';
      if (n > exp + 1) {
        buf[k++] = '.';
        for (int i = exp + 1; i < n; ++i) buf[k++] = d[i];
      }
    } else {
      buf[k++] = '0';
      buf[k++] = '.';
      for (int i = 0; i < -exp - 1; ++i) buf[k++] = '0';
      for (int i = 0; i < n; ++i) buf[k++] = d[i];
    }
  } else {
    buf[k++] = d[0];
    if (n > 1) {
      buf[k++] = '.';
      for (int i = 1; i < n; ++i) buf[k++] = d[i];
    }
    int ae = std::abs(exp);
    buf[k++] = 'E';
    buf[k++] = exp < 0 ? '-' : '+';
    if (ae >= 100) buf[k++] = char('0' + ae / 100);
    buf[k++] = char('0' + ae / 10 % 10);
    buf[k++] = char('0' + ae % 10);
  }
  out->assign(buf, size_t(k));
}

// The integer digits a section shows: those of the value, with 0s in front up to the
// number the picture always shows.
struct intdig {
  const decnum& dec;
  size_t size;  // digits in all
  size_t pad;   // the 0s in front
  char operator[](size_t i) const { return i < pad ? '0' : dec.at(int(i - pad)); }
};

// Writes a text at w; returns the end.
char* put(char* w, const std::string& s) {
  std::memcpy(w, s.data(), s.size());
  return w + s.size();
}

// Writes digits [from, to) of the integer digits at w, with the thousands separator in front
// of every group of three counted from the right; returns the end.
char* putint(char* w, const intdig& digs, size_t from, size_t to, bool grp, const std::string& tho) {
  for (size_t i = from; i < to; ++i) {
    size_t k = digs.size - 1 - i;  // position from the right
    *w++ = digs[i];
    if (grp && k > 0 && k % 3 == 0) w = put(w, tho);
  }
  return w;
}

// One section of a number picture for a non-negative value, after a minus sign when sign is
// set (no minus sign is put before a number that shows as zero). OVS_RANGE when the value
// times 100 for each % is beyond a double.
int16_t fmtsec(const numsec& sec, double a, bool sign, const numpic& pic, std::string* out) {
  const int nint = sec.nint, nfrac = sec.nfrac;
  for (int i = 0; i < sec.npct; ++i) a *= 100;
  if (!std::isfinite(a)) return OVS_RANGE;
  decnum dec;
  todec(a, nfrac, &dec);
  // The fraction digits shown: up to the last 0 placeholder or digit other than 0.
  int lastnz = std::min(nfrac, dec.n - dec.p);
  while (lastnz > 0 && dec.at(dec.p + lastnz - 1) == '0') --lastnz;
  int shown = std::max(sec.minfrac, lastnz);
  bool allzero = dec.nint() == 0 && lastnz == 0;
  size_t nip = size_t(dec.nint());
  size_t pad = size_t(sec.mindig) > nip ? size_t(sec.mindig) - nip : 0;
  intdig digs{dec, nip + pad, pad};
  const size_t n = digs.size;
  bool anyplc = nint > 0 || nfrac > 0;

  // Every integer digit is written once with at most one separator after it, every fraction
  // digit once, the point once.
  size_t start = out->size();
  out->resize(start + 1 + sec.nlit + size_t(sec.npct) + pic.dec.size() + n * (1 + pic.tho.size()) + size_t(nfrac));
  char* w = out->data() + start;
  if (sign && !allzero) *w++ = '-';
  int j = 0, f = 0;  // integer placeholder, fraction placeholder
  for (const numtok& t : sec.toks) {
    switch (t.kind) {
      case ntk::lit:
        w = put(w, t.text);
        break;
      case ntk::pct:
        *w++ = '%';
        break;
      case ntk::point:
        if (nint == 0 && anyplc) w = putint(w, digs, 0, n, sec.grp, pic.tho);
        w = put(w, pic.dec);
        break;
      case ntk::dig0:
      case ntk::digh:
        if (f < nfrac && j >= nint) {
          if (f < shown) *w++ = dec.at(dec.p + f);
          ++f;
          break;
        }
        {
          // Placeholder j of nint stands for the digit nint-1-j from the right; the first
          // one also takes every digit beyond the placeholders.
          int k = nint - 1 - j;
          if (j == 0 && int(n) > nint)
            w = putint(w, digs, 0, n - size_t(nint) + 1, sec.grp, pic.tho);
          else if (k < int(n))
            w = putint(w, digs, n - 1 - size_t(k), n - size_t(k), sec.grp, pic.tho);
          ++j;
        }
        break;
    }
  }
  out->resize(size_t(w - out->data()));
  return OVS_OK;
}

bool hasplc(const numsec& sec) {
  for (const numtok& t : sec.toks)
    if (t.kind == ntk::dig0 || t.kind == ntk::digh) return true;
  return false;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isblankc(s.front())) s.remove_prefix(1);
  while (!s.empty() && isblankc(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

int16_t fmtnum(const numpic& pic, double value, std::string* out) {
  if (!std::isfinite(value)) return OVS_RANGE;
  if (pic.gen) {
    fmtgen(value, out);
    return OVS_OK;
  }
  const numsec* sec = &pic.sec[0];
  bool sign = false;
  if (value == 0 && pic.nsec >= 3)
    sec = &pic.sec[2];
  else if (value < 0 && pic.nsec >= 2)
    sec = &pic.sec[1];
  else
    sign = value < 0;
  return fmtsec(*sec, std::fabs(value), sign, pic, out);
}

int16_t rednum(const numpic& pic, std::string_view text, double* out) {
  const std::string dec = pic.dec.empty() ? "." : pic.dec;
  const std::string& tho = pic.tho;
  // The literal texts of the picture, cut at the signs, brackets, percent signs and blanks
  // that the reader takes for themselves.
  std::vector<std::string> lits;
  for (int i = 0; i < pic.nsec; ++i) {
    for (const numtok& t : pic.sec[i].toks) {
      if (t.kind != ntk::lit) continue;
      std::string piece;
      for (char c : t.text + " ") {
        if (c == '(' || c == ')' || c == '-' || c == '+' || c == '%' || isblankc(c)) {
          if (!piece.empty()) lits.push_back(piece);
          piece.clear();
        } else {
          piece.push_back(c);
        }
      }
    }
  }
  std::string num;
  bool neg = false, point = false, digit = false, exp = false;
  int paren = 0, npct = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    std::string_view rest = text.substr(i);
    if (isblankc(c)) {
      ++i;
    } else if (c >= '0' && c <= '9') {
      if (paren == 2) return OVS_BADTXT;
      num.push_back(c);
      digit = true;
      ++i;
    } else if (!point && !exp && rest.substr(0, dec.size()) == dec) {
      num.push_back('.');
      point = true;
      i += dec.size();
    } else if (!tho.empty() && digit && !point && !exp && rest.substr(0, tho.size()) == tho) {
      i += tho.size();
    } else if ((c == 'e' || c == 'E') && digit && !exp && rest.size() > 1 &&
               ((rest[1] >= '0' && rest[1] <= '9') ||
                ((rest[1] == '-' || rest[1] == '+') && rest.size() > 2 && rest[2] >= '0' && rest[2] <= '9'))) {
      num.push_back('e');
      exp = true;
      if (rest[1] == '-' || rest[1] == '+') num.push_back(rest[1]), ++i;
      ++i;
    } else if (c == '-') {
      if (neg) return OVS_BADTXT;
      neg = true;
      ++i;
    } else if (c == '+') {
      ++i;
    } else if (c == '(') {
      if (paren) return OVS_BADTXT;
      paren = 1;
      ++i;
    } else if (c == ')') {
      if (paren != 1) return OVS_BADTXT;
      paren = 2;
      ++i;
    } else if (c == '%') {
      ++npct;
      ++i;
    } else {
      size_t best = 0;
      for (const std::string& l : lits) best = std::max(best, matchword(rest, l));
      if (!best) return OVS_BADTXT;
      i += best;
    }
  }
  if (paren == 1) return OVS_BADTXT;
  if (!digit) {
    // A zero section of literal text alone reads back as 0.
    if (pic.nsec < 3 || hasplc(pic.sec[2])) return OVS_BADTXT;
    std::string z;
    for (const numtok& t : pic.sec[2].toks) z += t.kind == ntk::lit ? t.text : t.kind == ntk::pct ? "%" : "";
    std::string_view zt = trim(z), tt = trim(text);
    if (zt.empty() || zt.size() != tt.size() || matchword(tt, zt) != zt.size()) return OVS_BADTXT;
    *out = 0.0;
    return OVS_OK;
  }
  double v = 0;
  if (num[0] == '.') num.insert(num.begin(), '0');
  auto res = std::from_chars(num.data(), num.data() + num.size(), v);
  if (res.ec != std::errc() || res.ptr != num.data() + num.size() || !std::isfinite(v)) return OVS_BADTXT;
  for (int k = 0; k < npct; ++k) v /= 100;
  *out = (neg || paren) ? -v : v;
  return OVS_OK;
}

}  // namespace ov
