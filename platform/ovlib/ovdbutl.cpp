// What the database back ends share: connect strings (parsed and masked), day numbers
// and ISO dates, UTF-16 for the ODBC wide calls.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ovlib/ovdbint.h"
#include "ovlib/ovpic.h"

namespace ov {

namespace {

// Parses and masks connect strings, converts day numbers to and from ISO dates, and turns UTF-8
// into UTF-16 and back. parsecon and maskcon share splitcon, which notes where each value stands
// in the text, so that one can take the values and the other overwrite them. isojdn and isotod
// walk their text with a single index that digits and readtod move along, and set *ok only once
// the text has been accepted to its end.
char up(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

struct conpart {
  std::string key;  // upper case, trimmed
  std::string val;  // braces taken off, "}}" made "}"
  // For "UID=ab ;" vb is 4 and ve is 7: the trailing blank is inside the range, though val is
  // "ab".
  size_t vb, ve;    // the value's place in the text, braces included
};

// The key=value parts of a connect string; false when a braced value is not closed.
bool splitcon(std::string_view s, std::vector<conpart>* out) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ';' || s[i] == ' ')) i++;
    if (i >= s.size()) break;
    conpart p;
    while (i < s.size() && s[i] != '=' && s[i] != ';') p.key.push_back(up(s[i++]));
    while (!p.key.empty() && p.key.back() == ' ') p.key.pop_back();
    // A key with no "=" is still a part, with an empty value.
    if (i < s.size() && s[i] == '=') i++;
    while (i < s.size() && s[i] == ' ') i++;
    p.vb = i;
    // Inside braces ";" and "=" are plain characters: "{a;b}}c}" gives a;b}c. Text between the
    // closing brace and the next ";" is dropped.
    if (i < s.size() && s[i] == '{') {
      i++;
      while (true) {
        if (i >= s.size()) return false;
        if (s[i] == '}') {
          if (i + 1 < s.size() && s[i + 1] == '}') {
            p.val.push_back('}');
            i += 2;
            continue;
          }
          i++;
          break;
        }
        p.val.push_back(s[i++]);
      }
      p.ve = i;
      while (i < s.size() && s[i] != ';') i++;
    } else {
      while (i < s.size() && s[i] != ';') p.val.push_back(s[i++]);
      p.ve = i;
      while (!p.val.empty() && p.val.back() == ' ') p.val.pop_back();
    }
    out->push_back(std::move(p));
  }
  return true;
}

}  // namespace

// Expects the key in upper case, as splitcon stores it. When a key is repeated the first one wins.
// The pointer leads into kv, so it holds only while kv is unchanged.
const std::string* conkeys::get(std::string_view key) const {
  for (const auto& [k, v] : kv)
    if (k == key) return &v;
  return nullptr;
}

bool conbrc(const char* val, bool pwd) {
  size_t n = std::strlen(val);
  // The test of n keeps val[n - 1] inside the text when the value is empty.
  return pwd || std::strpbrk(val, ";{}=") || (n && (val[0] == ' ' || val[n - 1] == ' '));
}

// DRV goes to out->drv and every other key to out->kv in the order given. On failure *out may
// already hold some of the parts.
bool parsecon(const char* constr, conkeys* out) {
  std::vector<conpart> parts;
  if (!constr || !splitcon(constr, &parts)) {
    dbfail(OVS_BADCON, 0, "The connect string is not complete: a value in braces is not closed.");
    return false;
  }
  for (conpart& p : parts) {
    if (p.key == "DRV") {
      std::string d;
      for (char c : p.val) d.push_back(up(c));
      // Needs at least one character after "OV": "ovtxt" gives the code TXT, a bare "OV" is
      // refused.
      if (d.size() < 3 || d.compare(0, 2, "OV") != 0) {
        dbfail(OVS_BADCON, 0,
               "The connect string names the driver '" + p.val + "', which is not a driver of this library.");
        return false;
      }
      out->drv = d.substr(2);
    } else {
      out->kv.emplace_back(std::move(p.key), std::move(p.val));
    }
  }
  if (out->drv.empty()) {
    dbfail(OVS_BADCON, 0, "The connect string names no driver (DRV=).");
    return false;
  }
  return true;
}

std::string maskcon(std::string_view constr) {
  std::vector<conpart> parts;
  // With a brace left open there are no reliable value positions, so the plain text search does
  // the masking.
  if (!splitcon(constr, &parts)) return maskpwd(constr, {});
  std::string r(constr);
  // Goes from the last part to the first, because a replacement can change the length of the text
  // and would shift the positions of the parts after it.
  for (size_t k = parts.size(); k-- > 0;)
    if (parts[k].key == "PWD") r.replace(parts[k].vb, parts[k].ve - parts[k].vb, "********");
  return r;
}

std::string maskpwd(std::string_view text, std::string_view secret) {
  std::string r(text);
  // Every "PWD=" (any case) loses its value, braced or not.
  for (size_t p = 0; p + 4 <= r.size(); p++) {
    if (up(r[p]) != 'P' || up(r[p + 1]) != 'W' || up(r[p + 2]) != 'D' || r[p + 3] != '=') continue;
    size_t b = p + 4, e = b;
    if (e < r.size() && r[e] == '{') {
      e++;
      while (e < r.size() && !(r[e] == '}' && (e + 1 >= r.size() || r[e + 1] != '}'))) e += r[e] == '}' ? 2 : 1;
      // Steps over the closing brace; when there is none, the mask runs to the end of the text.
      if (e < r.size()) e++;
    } else {
      while (e < r.size() && r[e] != ';' && r[e] != ' ' && r[e] != '\'' && r[e] != '"') e++;
    }
    r.replace(b, e - b, "********");
    // With the loop's own p++ the search resumes at b + 8, just past the eight asterisks.
    p = b + 7;
  }
  if (secret.size() >= 3)
    for (size_t p; (p = r.find(secret)) != std::string::npos;) r.replace(p, secret.size(), "********");
  return r;
}

// A type outside the table (texts, exact numbers, OVT_NONE) keeps the width and precision already
// in *c. The scale is cleared for every type, so an exact number must get its scale after this
// call.
void setcoltyp(dbcolinf* c, int16_t typ) {
  static const struct {
    int16_t typ;
    win::LONG wid;
    int16_t prc;
  } std[] = {{OVT_INTEGER, 11, 10}, {OVT_SMALLINT, 6, 5}, {OVT_REAL, 13, 7}, {OVT_DOUBLE, 22, 15}, {OVT_DATE, 10, 0}};
  c->typ = typ;
  c->scl = 0;
  for (const auto& s : std)
    if (s.typ == typ) c->wid = s.wid, c->prc = s.prc;
}

std::string trimws(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && strchr(" \t\r\n", s[b])) b++;
  while (e > b && strchr(" \t\r\n", s[e - 1])) e--;
  return std::string(s.substr(b, e - b));
}

// ---- Day numbers

namespace {

// Reads exactly n digits and moves i past them. On failure i stays at the character that did not
// fit.
bool digits(std::string_view s, size_t& i, int n, int* v) {
  *v = 0;
  for (int k = 0; k < n; k++, i++) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    *v = *v * 10 + (s[i] - '0');
  }
  return true;
}

// "hh:mm[:ss[.f...]]" from s[i] on, as seconds since midnight.
bool readtod(std::string_view s, size_t& i, double* secs) {
  int hh, mi, ss = 0;
  double frac = 0;
  if (!digits(s, i, 2, &hh) || i >= s.size() || s[i++] != ':' || !digits(s, i, 2, &mi)) return false;
  if (i < s.size() && s[i] == ':') {
    i++;
    if (!digits(s, i, 2, &ss)) return false;
    if (i < s.size() && s[i] == '.') {
      i++;
      double scale = 0.1;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        frac += (s[i++] - '0') * scale;
        scale /= 10;
      }
    }
  }
  // 24:00 and a leap second of 60 are refused. "12:30:15.5" passes and gives 45015.5 seconds.
  if (hh > 23 || mi > 59 || ss > 59) return false;
  *secs = hh * 3600 + mi * 60 + ss + frac;
  return true;
}

// Only blanks from s[i] on.
bool blankrest(std::string_view s, size_t i) {
  while (i < s.size() && s[i] == ' ') i++;
  return i == s.size();
}

}  // namespace

double isojdn(std::string_view s, bool* ok) {
  *ok = false;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') i++;
  int y, m, d;
  double secs = 0;
  if (!digits(s, i, 4, &y) || i >= s.size() || s[i++] != '-' || !digits(s, i, 2, &m) || i >= s.size() ||
      s[i++] != '-' || !digits(s, i, 2, &d))
    return 0;
  if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
  int64_t j = jdnymd(y, m, d);
  int64_t yy;
  int mo, dd;
  // Turns the day number back into a date, which must equal the one read: this refuses a day that
  // its month lacks, such as 30 February, which the range test above lets through.
  ymdjdn(j, &yy, &mo, &dd);
  if (yy != y || mo != m || dd != d) return 0;
  if (i < s.size() && (s[i] == ' ' || s[i] == 'T')) {
    i++;
    if (!readtod(s, i, &secs)) return 0;
  }
  if (!blankrest(s, i)) return 0;
  *ok = true;
  // Noon on 1 January 1990 gives 2447893.5.
  return double(j) + secs / 86400.0;
}

double isotod(std::string_view s, bool* ok) {
  *ok = false;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') i++;
  double secs;
  if (!readtod(s, i, &secs) || !blankrest(s, i)) return 0;
  *ok = true;
  return secs / 86400.0;
}

std::string jdniso(double jdn, bool full) {
  double day = std::floor(jdn);
  // A day number near 2.4 million holds the time of day to about 40 microseconds: the
  // time is rounded to the millisecond, so 12:30 does not come back as 12:30:00.000013.
  long long us = std::llround((jdn - day) * 86400e3) * 1000;
  // Rounding can reach a full day: 23:59:59.9996 becomes 86400000 milliseconds, which is midnight
  // of the next day and not 24:00:00.
  if (us >= 86400000000LL) {
    day += 1;
    us -= 86400000000LL;
  }
  int64_t yl;
  int m, d;
  ymdjdn(int64_t(day), &yl, &m, &d);
  int y = int(yl);
  char buf[64];
  if (full) {
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld.%06lld", y, m, d, us / 3600000000LL,
             us / 60000000LL % 60, us / 1000000 % 60, us % 1000000);
  } else if (us == 0) {
    snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  } else if (us % 1000000 == 0) {
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", y, m, d, us / 3600000000LL, us / 60000000LL % 60,
             us / 1000000 % 60);
  } else {
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld.%06lld", y, m, d, us / 3600000000LL,
             us / 60000000LL % 60, us / 1000000 % 60, us % 1000000);
    // The fraction is not zero here, so stripping zeros stops at one of its digits and never
    // reaches the point: ".500000" becomes ".5".
    std::string r = buf;
    while (r.back() == '0') r.pop_back();
    return r;
  }
  return buf;
}

// ---- UTF-16

std::u16string utf16(std::string_view s) {
  std::u16string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    int n;
    if (c < 0x80)
      cp = c, n = 1;
    else if ((c & 0xE0) == 0xC0)
      cp = c & 0x1F, n = 2;
    else if ((c & 0xF0) == 0xE0)
      cp = c & 0x0F, n = 3;
    else
      cp = c & 0x07, n = 4;
    // A character cut off at the end of the text uses only the bytes that are there, so nothing
    // past the end is read.
    if (i + n > s.size()) n = int(s.size() - i);
    for (int k = 1; k < n; k++) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += n;
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r.push_back(char16_t(0xD800 + (cp >> 10)));
      r.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      r.push_back(char16_t(cp));
    }
  }
  return r;
}

// n counts 16-bit units, not bytes, and no closing null is needed.
std::string utf8(const char16_t* s, size_t n) {
  std::string r;
  r.reserve(n);
  for (size_t i = 0; i < n; i++) {
    uint32_t cp = s[i];
    // Joins a surrogate pair into one code point, and ++i consumes its second half: 0xD83D, 0xDE00
    // gives 0x1F600, written below as four bytes.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n) cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (cp < 0x80) {
      r.push_back(char(cp));
    } else if (cp < 0x800) {
      r.push_back(char(0xC0 | (cp >> 6)));
      r.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      r.push_back(char(0xE0 | (cp >> 12)));
      r.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      r.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      r.push_back(char(0xF0 | (cp >> 18)));
      r.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      r.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      r.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return r;
}

}  // namespace ov
