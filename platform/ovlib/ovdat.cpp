// Dates with date pictures: the calendar (day numbers of the Gregorian calendar, counted
// back before its introduction), the formatting of a day number with its time of day, and
// the reading of a date or a time back from a text.
//
// A date is a double: the integer part is the day number (1721426 is 1 January of the year
// 1), the fraction the time of day. The time shown is rounded to the smallest unit the
// picture shows of a second (whole seconds without fraction digits), so a time that a
// double holds as 11:59:59.9999999 shows as 12:00:00; digits finer than the double holds
// show as 0.
//
// Reading is forgiving where a person typing a date would expect it: blanks around the
// parts, one or two digits for a day, month, hour, minute or second, a full year where the
// picture has two digits (two digits are taken within the 80 years before and 20 years
// after the current year), month and weekday names in any case and either length, and a
// text that ends before its time part (the time is then midnight).
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "ovlib/ovlib.h"
#include "ovlib/ovpic.h"
#include "win16/ansi.h"

namespace ov {

namespace {

const char* const kmonth[12] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
const char* const kwday[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysin(int64_t y, int m) {
  static const int kdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kdays[m - 1];
}

void putnum(std::string* out, int64_t v, int width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
  int len = int(res.ptr - buf);
  if (v < 0) out->push_back('-');
  if (len < width) out->append(size_t(width - len), '0');
  out->append(buf, size_t(len));
}

void putname(std::string* out, const char* name, int n, nmcase cas) {
  size_t len = n == 3 ? 3 : std::strlen(name);
  for (size_t i = 0; i < len; ++i) {
    if (cas == nmcase::upper || (cas == nmcase::cap && i == 0))
      out->push_back(win::AnsiUpperChar(name[i]));
    else
      out->push_back(win::AnsiLowerChar(name[i]));
  }
}

bool isdig(char c) { return c >= '0' && c <= '9'; }

int curyear() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

// The year of a two-digit year: within the 80 years before and 20 years after now.
int64_t fullyear(int64_t yy) {
  int cur = curyear();
  int64_t y = cur / 100 * 100 + yy;
  if (y > cur + 20) y -= 100;
  if (y <= cur - 80) y += 100;
  return y;
}

// The index of the longest name (whole or its first three letters) at the start of text,
// with its length; -1 when none.
int matchname(std::string_view text, const char* const* names, int count, size_t* len) {
  int best = -1;
  *len = 0;
  for (int i = 0; i < count; ++i) {
    std::string_view full = names[i];
    for (std::string_view w : {full, full.substr(0, 3)}) {
      size_t n = matchword(text, w);
      if (n > *len) *len = n, best = i;
    }
  }
  return best;
}

bool isdatelm(dtk k) { return k == dtk::day || k == dtk::wday || k == dtk::mon || k == dtk::monnam || k == dtk::year; }

}  // namespace

int64_t jdnymd(int64_t year, int month, int day) {
  int64_t a = (14 - month) / 12;
  int64_t y = year + 4800 - a;
  int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void ymdjdn(int64_t jdn, int64_t* year, int* month, int* day) {
  int64_t a = jdn + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * d / 4;
  int64_t m = (5 * e + 2) / 153;
  *day = int(e - (153 * m + 2) / 5 + 1);
  *month = int(m + 3 - 12 * (m / 10));
  *year = 100 * b + d - 4800 + m / 10;
}

int16_t fmtdat(const datpic& pic, double value, std::string* out) {
  if (!std::isfinite(value) || value < 0 || value >= 1e9) return OVS_RANGE;
  // Fractions of a second only as far as the double holds them: a date of our era holds the
  // time to about 40 microseconds, a time of day alone far finer.
  double ulp = (std::nextafter(value, INFINITY) - value) * 86400;
  int digits = pic.frac;
  while (digits > 0 && std::pow(10.0, -digits) < 2 * ulp) --digits;
  int64_t scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  const int64_t perday = 86400 * scale;
  double whole = std::floor(value);
  int64_t day = int64_t(whole);
  int64_t t = std::llround((value - whole) * double(perday));
  if (t >= perday) ++day, t -= perday;
  int64_t year;
  int month, mday;
  ymdjdn(day, &year, &month, &mday);
  int wday = int((day + 1) % 7);
  int64_t secs = t / scale, part = t % scale;
  int hour = int(secs / 3600), minute = int(secs / 60 % 60), second = int(secs % 60);

  for (const dattok& k : pic.toks) {
    switch (k.kind) {
      case dtk::lit:
        out->append(k.text);
        break;
      case dtk::day:
        putnum(out, mday, k.n);
        break;
      case dtk::wday:
        putname(out, kwday[wday], k.n, k.cas);
        break;
      case dtk::mon:
        putnum(out, month, k.n);
        break;
      case dtk::monnam:
        putname(out, kmonth[month - 1], k.n, k.cas);
        break;
      case dtk::year:
        if (k.n == 2)
          putnum(out, (year < 0 ? -year : year) % 100, 2);
        else
          putnum(out, year, 4);
        break;
      case dtk::hour:
        putnum(out, pic.h12 ? (hour % 12 == 0 ? 12 : hour % 12) : hour, k.n);
        break;
      case dtk::min:
        putnum(out, minute, k.n);
        break;
      case dtk::sec:
        putnum(out, second, k.n);
        break;
      case dtk::frac: {
        int64_t f = part;
        for (int i = k.n; i < digits; ++i) f /= 10;
        for (int i = digits; i < k.n; ++i) f *= 10;
        out->push_back('.');
        putnum(out, f, k.n);
        break;
      }
      case dtk::ampm:
        out->append(hour < 12 ? k.text : k.text2);
        break;
    }
  }
  return OVS_OK;
}

int16_t reddat(const datpic& pic, std::string_view text, double* out) {
  int64_t year = -1;
  int month = -1, mday = -1, hour = 0, minute = 0, second = 0, half = -1;
  double part = 0;
  size_t pos = 0;
  auto skipblank = [&] {
    while (pos < text.size() && isblankc(text[pos])) ++pos;
  };
  // Reads up to max digits; false when there is none.
  auto readnum = [&](int max, int64_t* v, int* ndig) {
    skipblank();
    *v = 0;
    *ndig = 0;
    while (pos < text.size() && isdig(text[pos]) && *ndig < max) *v = *v * 10 + (text[pos++] - '0'), ++*ndig;
    return *ndig > 0;
  };

  for (size_t ti = 0; ti < pic.toks.size(); ++ti) {
    const dattok& k = pic.toks[ti];
    skipblank();
    if (pos == text.size()) {
      // The text may end before the time part.
      for (size_t r = ti; r < pic.toks.size(); ++r)
        if (isdatelm(pic.toks[r].kind)) return OVS_BADTXT;
      break;
    }
    int64_t v;
    int nd;
    switch (k.kind) {
      case dtk::lit:
        for (char c : k.text) {
          skipblank();
          if (isblankc(c)) continue;
          if (pos == text.size() || !eqnocase(text[pos], c)) return OVS_BADTXT;
          ++pos;
        }
        break;
      case dtk::day:
      case dtk::mon:
      case dtk::hour:
      case dtk::min:
      case dtk::sec: {
        if (!readnum(2, &v, &nd)) return OVS_BADTXT;
        int* field = k.kind == dtk::day    ? &mday
                     : k.kind == dtk::mon  ? &month
                     : k.kind == dtk::hour ? &hour
                     : k.kind == dtk::min  ? &minute
                                           : &second;
        *field = int(v);
        break;
      }
      case dtk::year:
        if (!readnum(4, &v, &nd)) return OVS_BADTXT;
        year = (k.n == 2 && nd <= 2) ? fullyear(v) : v;
        break;
      case dtk::frac:
        if (text[pos] == '.') {
          ++pos;
          double scale = 1;
          while (pos < text.size() && isdig(text[pos])) {
            scale /= 10;
            part += (text[pos++] - '0') * scale;
          }
        }
        break;
      case dtk::monnam: {
        size_t len;
        int m = matchname(text.substr(pos), kmonth, 12, &len);
        if (m < 0) return OVS_BADTXT;
        month = m + 1;
        pos += len;
        break;
      }
      case dtk::wday: {
        size_t len;
        if (matchname(text.substr(pos), kwday, 7, &len) < 0) return OVS_BADTXT;
        pos += len;
        break;
      }
      case dtk::ampm: {
        const ovintl& intl = curintl();
        const std::string_view cand[][2] = {{k.text, k.text2}, {intl.s1159, intl.s2359}, {"AM", "PM"}, {"A", "P"}};
        size_t best = 0;
        for (const auto& c : cand) {
          for (int h = 0; h < 2; ++h) {
            size_t n = matchword(text.substr(pos), c[h]);
            if (n > best) best = n, half = h;
          }
        }
        pos += best;
        break;
      }
    }
  }
  skipblank();
  if (pos != text.size()) return OVS_BADTXT;

  if (half == 1 && hour < 12) hour += 12;
  if (half == 0 && hour == 12) hour = 0;
  if (hour > 23 || minute > 59 || second > 59) return OVS_RANGE;
  double tod = (hour * 60 + minute + (second + part) / 60.0) / 1440.0;
  if (!pic.hasdat) {
    *out = tod;
    return OVS_OK;
  }
  if (year < 0) year = curyear();
  if (month < 0) month = 1;
  if (mday < 0) mday = 1;
  if (year < 1 || year > 9999 || month < 1 || month > 12 || mday < 1 || mday > daysin(year, month)) return OVS_RANGE;
  *out = double(jdnymd(year, month, mday)) + tod;
  return OVS_OK;
}

}  // namespace ov
