// The picture calls of the library (ordinals 30, 34 and 53) and the compiler that turns a
// picture text into a number or a date picture. The formatting and reading themselves are
// in ovnum.cpp and ovdat.cpp, the named codes in ovintl.cpp.
#include "ovlib/ovpic.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ovlib/ovlib.h"
#include "ovlib/ovsts.h"
#include "win16/ansi.h"
#include "win16/wsprintf.h"

namespace ov {

namespace {

char lower(char c) { return win::AnsiLowerChar(c); }

bool isdatlet(char c) {
  char l = lower(c);
  return l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's';
}

// Whether a user picture is a date picture: a date or time element and no digit
// placeholder outside quoted text.
bool isdatpic(std::string_view s) {
  bool elem = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      size_t j = s.find('"', i + 1);
      if (j == std::string_view::npos) break;
      i = j;
    } else if (c == '\\') {
      ++i;
    } else if (c == '0' || c == '#') {
      return false;
    } else if (isdatlet(c) || matchword(s.substr(i), "AM/PM")) {
      elem = true;
    }
  }
  return elem;
}

void addlit(std::vector<dattok>& toks, std::string_view text) {
  if (!toks.empty() && toks.back().kind == dtk::lit)
    toks.back().text.append(text);
  else
    toks.push_back({dtk::lit, 0, nmcase::cap, std::string(text), {}});
}

// The next element other than literal text before or after index i, or null.
const dattok* nbrelm(const std::vector<dattok>& toks, size_t i, int dir) {
  for (long j = long(i) + dir; j >= 0 && j < long(toks.size()); j += dir)
    if (toks[j].kind != dtk::lit) return &toks[j];
  return nullptr;
}

// Splits a number picture into its sections at the ';' outside quoted text.
int16_t splitsec(std::string_view s, std::vector<std::string_view>* out) {
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') {
      size_t j = s.find('"', i + 1);
      if (j == std::string_view::npos) return OVS_BADPIC;
      i = j;
    } else if (s[i] == '\\') {
      ++i;
    } else if (s[i] == ';') {
      out->push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  out->push_back(s.substr(start));
  return out->size() > 3 ? OVS_BADPIC : OVS_OK;
}

void addnumlit(numsec* sec, std::string_view text) {
  if (!sec->toks.empty() && sec->toks.back().kind == ntk::lit)
    sec->toks.back().text.append(text);
  else
    sec->toks.push_back({ntk::lit, std::string(text)});
}

int16_t cplsec(std::string_view s, numsec* sec) {
  bool digit = false, point = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      size_t j = s.find('"', i + 1);
      if (j == std::string_view::npos) return OVS_BADPIC;
      addnumlit(sec, s.substr(i + 1, j - i - 1));
      i = j;
    } else if (c == '\\' && i + 1 < s.size()) {
      addnumlit(sec, s.substr(++i, 1));
    } else if (c == '0' || c == '#') {
      sec->toks.push_back({c == '0' ? ntk::dig0 : ntk::digh, {}});
      digit = true;
    } else if (c == '.' && !point) {
      sec->toks.push_back({ntk::point, {}});
      point = true;
    } else if (c == ',' && digit && !point) {
      sec->grp = true;
    } else if (c == '%') {
      sec->toks.push_back({ntk::pct, {}});
    } else {
      addnumlit(sec, s.substr(i, 1));
    }
  }
  return OVS_OK;
}

int16_t cplnew(const char* pic, picture* out) {
  std::string_view s = pic ? pic : "";
  if (s.empty()) {
    out->num.gen = true;
    out->num.nsec = 1;
    out->num.dec = ".";
    out->num.tho = ",";
    return OVS_OK;
  }
  if (cplnamed(s, out)) return OVS_OK;
  if (isdatpic(s)) {
    out->dat = true;
    return cpldat(s, false, &out->date);
  }
  return cplnum(s, &out->num);
}

struct cacheent {
  std::string src;
  bool null = false;
  unsigned gen = 0;
  picture pic;
};

constexpr int kcache = 8;
cacheent cache[kcache];
int cachenext = 0;

// The text of the last call and the one the next call makes, in turn (each keeps its room).
std::string outbuf[2];
int outlast = 0;

// Formats with a compiled picture into the library's own text.
const char* fmtany(double value, const char* pic) {
  try {
    const picture* p;
    int16_t sts = cplpic(pic, &p);
    std::string& out = outbuf[1 - outlast];
    out.clear();
    if (sts == OVS_OK) sts = p->dat ? fmtdat(p->date, value, &out) : fmtnum(p->num, value, &out);
    if (sts != OVS_OK) {
      char num[40];
      win::wsprintf(num, "%.15g", value);
      setcvterr(sts, num, pic ? pic : "", false);
      return nullptr;
    }
    outlast = 1 - outlast;
    setsts(OVS_OK);
    return out.c_str();
  } catch (const std::bad_alloc&) {
    setcvterr(OVS_NOMEM, {}, {}, false);
    return nullptr;
  }
}

}  // namespace

bool eqnocase(char a, char b) { return a == b || win::AnsiUpperChar(a) == win::AnsiUpperChar(b); }

size_t matchword(std::string_view text, std::string_view word) {
  if (word.empty() || text.size() < word.size()) return 0;
  for (size_t i = 0; i < word.size(); ++i)
    if (!eqnocase(text[i], word[i])) return 0;
  return word.size();
}

void setdatflg(datpic* pic) {
  pic->h12 = pic->hasdat = false;
  pic->frac = 0;
  for (const dattok& t : pic->toks) {
    switch (t.kind) {
      case dtk::day:
      case dtk::wday:
      case dtk::mon:
      case dtk::monnam:
      case dtk::year:
        pic->hasdat = true;
        break;
      case dtk::ampm:
        pic->h12 = true;
        break;
      case dtk::frac:
        if (t.n > pic->frac) pic->frac = t.n;
        break;
      default:
        break;
    }
  }
}

void setnumflg(numpic* pic) {
  for (numsec& sec : pic->sec) {
    sec.npct = sec.nint = sec.nfrac = sec.mindig = sec.minfrac = 0;
    sec.nlit = 0;
    bool point = false, zero = false;
    for (const numtok& t : sec.toks) {
      sec.nlit += t.text.size();
      if (t.kind == ntk::pct) ++sec.npct;
      if (t.kind == ntk::point) point = true;
      if (t.kind != ntk::dig0 && t.kind != ntk::digh) continue;
      if (point) {
        ++sec.nfrac;
        if (t.kind == ntk::dig0) sec.minfrac = sec.nfrac;
      } else {
        ++sec.nint;
        if (t.kind == ntk::dig0) zero = true;
        if (zero) ++sec.mindig;
      }
    }
  }
}

int16_t cpldat(std::string_view s, bool winform, datpic* out) {
  std::vector<dattok>& toks = out->toks;
  const char quote = winform ? '\'' : '"';
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == quote) {
      size_t j = s.find(quote, i + 1);
      if (j == std::string_view::npos) {
        if (!winform) return OVS_BADPIC;
        j = s.size();
      }
      addlit(toks, s.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    if (!winform && c == '\\' && i + 1 < s.size()) {
      addlit(toks, s.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (!winform && matchword(s.substr(i), "AM/PM")) {
      toks.push_back({dtk::ampm, 0, nmcase::cap, std::string(s.substr(i, 2)), std::string(s.substr(i + 3, 2))});
      i += 5;
      continue;
    }
    if (winform && matchword(s.substr(i), "tt")) {
      toks.push_back({dtk::ampm, 0, nmcase::cap, curintl().s1159, curintl().s2359});
      i += 2;
      continue;
    }
    if (!isdatlet(c)) {
      addlit(toks, s.substr(i, 1));
      ++i;
      continue;
    }
    char l = lower(c);
    size_t r = 1;
    while (i + r < s.size() && lower(s[i + r]) == l) ++r;
    nmcase cas = nmcase::lower;
    if (winform || (win::IsCharUpper(c) && (r == 1 || !win::IsCharUpper(s[i + 1]))))
      cas = nmcase::cap;
    else if (win::IsCharUpper(c))
      cas = nmcase::upper;
    int n = int(r > 4 ? 4 : r);
    dattok t{dtk::lit, n, cas, {}, {}};
    switch (l) {
      case 'd':
        t.kind = r <= 2 ? dtk::day : dtk::wday;
        break;
      case 'm':
        t.kind = r <= 2 ? dtk::mon : dtk::monnam;
        break;
      case 'y':
        t.kind = dtk::year;
        t.n = r <= 2 ? 2 : 4;
        break;
      case 'h':
        t.kind = dtk::hour;
        t.n = r >= 2 ? 2 : 1;
        break;
      default:
        t.kind = dtk::sec;
        t.n = r >= 2 ? 2 : 1;
        break;
    }
    toks.push_back(t);
    i += r;
    // Fractions of a second: "ss" followed by "." and a run of s.
    if (l == 's' && i + 1 < s.size() && s[i] == '.' && lower(s[i + 1]) == 's') {
      size_t k = 1;
      while (i + 1 + k < s.size() && lower(s[i + 1 + k]) == 's') ++k;
      toks.push_back({dtk::frac, int(k > 9 ? 9 : k), nmcase::cap, {}, {}});
      i += 1 + k;
    }
  }
  // m and mm are minutes right after an hour or right before seconds, else the month.
  for (size_t j = 0; j < toks.size(); ++j) {
    if (toks[j].kind != dtk::mon) continue;
    const dattok* prev = nbrelm(toks, j, -1);
    const dattok* next = nbrelm(toks, j, 1);
    if ((prev && prev->kind == dtk::hour) || (next && next->kind == dtk::sec)) toks[j].kind = dtk::min;
  }
  setdatflg(out);
  return OVS_OK;
}

int16_t cplnum(std::string_view s, numpic* out) {
  std::vector<std::string_view> secs;
  if (int16_t sts = splitsec(s, &secs); sts != OVS_OK) return sts;
  out->nsec = int(secs.size());
  for (int i = 0; i < out->nsec; ++i)
    if (int16_t sts = cplsec(secs[i], &out->sec[i]); sts != OVS_OK) return sts;
  const ovintl& intl = curintl();
  out->dec = intl.sDecimal[0] ? intl.sDecimal : ".";
  out->tho = intl.sThousand;
  if (out->tho == out->dec) out->tho.clear();
  setnumflg(out);
  return OVS_OK;
}

int16_t cplpic(const char* pic, const picture** out) {
  unsigned gen = intlgen();
  for (cacheent& e : cache) {
    if (e.gen == gen && e.null == (pic == nullptr) &&
        (pic == nullptr || (e.src[0] == pic[0] && std::strcmp(e.src.c_str(), pic) == 0))) {
      *out = &e.pic;
      return OVS_OK;
    }
  }
  cacheent& e = cache[cachenext];
  e.gen = 0;
  e.pic = picture{};
  int16_t sts = cplnew(pic, &e.pic);
  if (sts != OVS_OK) return sts;
  e.src = pic ? pic : "";
  e.null = pic == nullptr;
  e.gen = gen;
  cachenext = (cachenext + 1) % kcache;
  *out = &e.pic;
  return OVS_OK;
}

const char* fmtdbl(double value, const char* pic) { return fmtany(value, pic); }

const char* fmtlng(win::LONG value, const char* pic) { return fmtany(double(value), pic); }

double reddbl(const char* text, const char* pic) {
  try {
    const picture* p;
    int16_t sts = cplpic(pic, &p);
    std::string_view t = text ? text : "";
    double value = 0.0;
    if (sts == OVS_OK) {
      bool blank = true;
      for (char c : t) blank = blank && isblankc(c);
      if (blank)
        sts = OVS_NULL;
      else
        sts = p->dat ? reddat(p->date, t, &value) : rednum(p->num, t, &value);
    }
    if (sts == OVS_OK || sts == OVS_NULL) {
      setsts(sts);
      return value;
    }
    setcvterr(sts, t, pic ? pic : "", true);
    return 0.0;
  } catch (const std::bad_alloc&) {
    setcvterr(OVS_NOMEM, {}, {}, false);
    return 0.0;
  }
}

}  // namespace ov
