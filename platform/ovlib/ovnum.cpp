// Numbers with number pictures: formatting by sections and placeholders, and reading a
// number back from a text in the picture's form.
//
// Rounding is decimal: a value is first cut to 15 significant digits (all a double holds
// reliably), then rounded half away from zero to the digits the picture shows, so 0.125
// shows as 0.13 with "0.00" and 2.675 as 2.68.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "ovlib/ovlib.h"
#include "ovlib/ovpic.h"

namespace ov {

namespace {

// The 15 significant digits of a positive finite value and its decimal exponent:
// value = 0.digits * 10^(exp + 1).
void sigdig(double a, std::string* digs, int* exp) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
  std::string_view s(buf, size_t(res.ptr - buf));
  size_t e = s.find('e');
  digs->assign(1, s[0]);
  digs->append(s.substr(2, e - 2));
  *exp = std::atoi(std::string(s.substr(e + 1)).c_str());
}

// The integer digits (no leading zeros; empty for 0) and exactly frac decimals of a
// non-negative value, rounded half away from zero.
void todec(double a, int frac, std::string* ip, std::string* fp) {
  ip->clear();
  fp->assign(size_t(frac), '0');
  if (a == 0) return;
  std::string d;
  int exp;
  sigdig(a, &d, &exp);
  int p = exp + 1;  // digits before the point
  int keep = p + frac;
  if (keep < 0) return;
  if (keep < int(d.size())) {
    bool up = d[size_t(keep)] >= '5';
    d.resize(size_t(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d[size_t(i)] == '9') d[size_t(i--)] = '0';
      if (i >= 0) {
        ++d[size_t(i)];
      } else {
        d.insert(d.begin(), '1');
        ++p;
      }
    }
  }
  std::string rest;
  if (p > 0) {
    *ip = d.substr(0, size_t(std::min<int>(p, int(d.size()))));
    ip->append(size_t(p) - ip->size(), '0');
    if (int(d.size()) > p) rest = d.substr(size_t(p));
  } else {
    rest.assign(size_t(-p), '0');
    rest += d;
  }
  for (int i = 0; i < frac && i < int(rest.size()); ++i) (*fp)[size_t(i)] = rest[size_t(i)];
  size_t nz = ip->find_first_not_of('0');
  ip->erase(0, nz == std::string::npos ? ip->size() : nz);
}

// The machine's own form: up to 15 significant digits, no grouping, a "." point, and an
// exponent only for very large or very small numbers.
std::string fmtgen(double v) {
  if (v == 0) return "0";
  std::string d;
  int exp;
  sigdig(std::fabs(v), &d, &exp);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  std::string out = v < 0 ? "-" : "";
  if (exp >= -5 && exp < 15) {
    if (exp >= 0) {
      std::string ip = d.substr(0, std::min(d.size(), size_t(exp + 1)));
      ip.append(size_t(exp + 1) - ip.size(), '0');
      out += ip;
      if (d.size() > size_t(exp + 1)) out += "." + d.substr(size_t(exp + 1));
    } else {
      out += "0." + std::string(size_t(-exp - 1), '0') + d;
    }
    return out;
  }
  out += d.substr(0, 1);
  if (d.size() > 1) out += "." + d.substr(1);
  char e[8];
  int ae = std::abs(exp);
  e[0] = 'E';
  e[1] = exp < 0 ? '-' : '+';
  int n = 2;
  if (ae >= 100) e[n++] = char('0' + ae / 100);
  e[n++] = char('0' + ae / 10 % 10);
  e[n++] = char('0' + ae % 10);
  out.append(e, size_t(n));
  return out;
}

// Appends digits [from, to) of the integer digits, with the thousands separator in front
// of every group of three counted from the right.
void putint(std::string* out, const std::string& digs, size_t from, size_t to, bool grp, const std::string& tho) {
  for (size_t i = from; i < to; ++i) {
    size_t k = digs.size() - 1 - i;  // position from the right
    out->push_back(digs[i]);
    if (grp && k > 0 && k % 3 == 0) out->append(tho);
  }
}

// One section of a number picture for a non-negative value. allzero tells whether every
// digit shown is 0 (no minus sign is put before a number that shows as zero).
void fmtsec(const numsec& sec, double a, const numpic& pic, std::string* out, bool* allzero) {
  int npct = 0, nint = 0, nfrac = 0, mindig = 0;
  bool point = false;
  std::vector<ntk> fk;
  for (const numtok& t : sec.toks) {
    if (t.kind == ntk::pct) ++npct;
    if (t.kind == ntk::point) point = true;
    if (t.kind == ntk::dig0 || t.kind == ntk::digh) {
      if (point) {
        ++nfrac;
        fk.push_back(t.kind);
      } else {
        ++nint;
      }
    }
  }
  // The integer digits shown at least: from the first 0 placeholder to the point.
  {
    int j = 0;
    for (const numtok& t : sec.toks) {
      if (t.kind == ntk::point) break;
      if (t.kind == ntk::dig0 || t.kind == ntk::digh) {
        if (t.kind == ntk::dig0) {
          mindig = nint - j;
          break;
        }
        ++j;
      }
    }
  }
  for (int i = 0; i < npct; ++i) a *= 100;
  std::string ip, fp;
  todec(a, nfrac, &ip, &fp);
  *allzero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
  int shown = nfrac;
  while (shown > 0 && fk[size_t(shown - 1)] == ntk::digh && fp[size_t(shown - 1)] == '0') --shown;
  std::string digs = ip;
  if (int(digs.size()) < mindig) digs.insert(0, size_t(mindig) - digs.size(), '0');
  bool anyplc = nint > 0 || nfrac > 0;

  int j = 0, f = 0;  // integer placeholder, fraction placeholder
  for (const numtok& t : sec.toks) {
    switch (t.kind) {
      case ntk::lit:
        out->append(t.text);
        break;
      case ntk::pct:
        out->push_back('%');
        break;
      case ntk::point:
        if (nint == 0 && anyplc) putint(out, digs, 0, digs.size(), sec.grp, pic.tho);
        out->append(pic.dec);
        break;
      case ntk::dig0:
      case ntk::digh:
        if (f < nfrac && j >= nint) {
          if (f < shown) out->push_back(fp[size_t(f)]);
          ++f;
          break;
        }
        {
          // Placeholder j of nint stands for the digit nint-1-j from the right; the first
          // one also takes every digit beyond the placeholders.
          int k = nint - 1 - j;
          size_t n = digs.size();
          if (j == 0 && int(n) > nint)
            putint(out, digs, 0, n - size_t(nint) + 1, sec.grp, pic.tho);
          else if (k < int(n))
            putint(out, digs, n - 1 - size_t(k), n - size_t(k), sec.grp, pic.tho);
          ++j;
        }
        break;
    }
  }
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
    *out = fmtgen(value);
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
  std::string s;
  bool allzero;
  fmtsec(*sec, std::fabs(value), pic, &s, &allzero);
  if (sign && !allzero) out->push_back('-');
  out->append(s);
  return OVS_OK;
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
