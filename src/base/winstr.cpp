// String helpers of the winstr module.
#include "base/winstr.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/winmsg.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "win16/ansi.h"

// Gives the program its string handling: copying and joining within a buffer size, comparing
// through Windows, reading numbers and duplicating text on the heap. cpystrz is the base of
// catstrz and of the number readers, which first copy their text into a 22-byte buffer and so look
// at no more than 21 characters. The duplicating functions get their block from getmem, whose size
// is 16 bits wide; a text too long for that is reported through dspnomem and gives null.
void setmem(void* buf, int value, uint16_t count) { std::memset(buf, value, count); }

char* cpystr(char* dst, const char* src) { return std::strcpy(dst, src); }
char* catstr(char* dst, const char* src) { return std::strcat(dst, src); }
// As with strncpy, no terminator is written when src has n or more characters.
char* cpystrn(char* dst, const char* src, uint16_t n) { return std::strncpy(dst, src, n); }

char* cpystrz(char* dst, const char* src, uint16_t size) {
  if (size == 0) return dst;
  size_t n = std::strlen(src);
  // size counts the terminator: "abcdef" with size 4 becomes "abc".
  if (n > size - 1u) n = size - 1u;
  // memmove allows source and destination to overlap.
  std::memmove(dst, src, n);
  dst[n] = 0;
  dst[size - 1] = 0;
  return dst;
}

char* catstrn(char* dst, const char* src, uint16_t size) {
  if (!src) return dst;
  size_t d = std::strlen(dst), s = std::strlen(src);
  // All or nothing: with size 8, "abcd" takes "xyz" (4 + 3 + 1 = 8), but "wxyz" leaves it
  // unchanged.
  if (d + s + 1 <= size) std::memcpy(dst + d, src, s + 1);
  return dst;
}

char* catstrz(char* dst, const char* src, uint16_t size) {
  size_t d = std::strlen(dst);
  // Unlike catstrn this cuts the text: with size 8, "abcd" and "wxyz" give "abcdwxy". The result
  // points at the joined part, or is null when no character fits.
  if (d + 1 < size) return cpystrz(dst + d, src, static_cast<uint16_t>(size - d));
  return nullptr;
}

int cmpstr(const char* a, const char* b) {
  // A null counts as different, even from another null.
  if (!a || !b) return 1;
  return win::lstrcmp(a, b);
}

int cmpstri(const char* a, const char* b) {
  if (!a || !b) return 1;
  return win::lstrcmpi(a, b);
}

uint16_t qlwstrlen(const char* text) {
  if (!text) {
    dspasrt(getappctx(), "Invalid pointer passed to qlwstrlen.", 126, "winstr");
    return 0;
  }
  return static_cast<uint16_t>(std::strlen(text));
}

const char* fndstr(const char* text, const char* pattern) { return std::strstr(text, pattern); }
const char* fndchrlst(const char* text, char c) { return std::strrchr(text, c); }
char uprchr(char c) { return win::AnsiUpperChar(c); }
char lwrchr(char c) { return win::AnsiLowerChar(c); }
char* uprstr(char* text) { return win::AnsiUpper(text); }
char* lwrstr(char* text) { return win::AnsiLower(text); }

int vfmtstr(char* buf, uint16_t size, const char* fmt, win::FmtArgs args) {
  return win::wvsprintf(buf, size, fmt, args);
}

namespace {

bool isdig(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int cvtstrdbl(const char* text, double* out) {
  char tmp[22];
  cpystrz(tmp, text, sizeof tmp);
  // Decimal digits, a sign, a point and an exponent, whatever the locale: none of the C
  // library's hexadecimal numbers, "nan" or "inf".
  const char* p = tmp;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool neg = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* num = p;
  int intdig = 0, digits = 0;  // integer digits after leading zeros; all digits
  for (; isdig(*p); ++p, ++digits)
    if (intdig || *p != '0') ++intdig;
  if (*p == '.')
    for (++p; isdig(*p); ++p) ++digits;
  *out = 0.0;
  // Text without a digit reads as 0 and still returns 1, so the result does not tell valid input
  // from invalid.
  if (!digits) return 1;
  int exp = 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    bool eneg = *e == '-';
    if (*e == '-' || *e == '+') ++e;
    // An exponent without digits is left out: "5e" reads as 5.
    if (isdig(*e)) {
      for (p = e; isdig(*p); ++p)
        if (exp < 100000) exp = exp * 10 + (*p - '0');
      if (eneg) exp = -exp;
    }
  }
  double v = 0.0;
  // from_chars ignores the locale but takes no plus sign, hence the sign handling above. For a
  // range error the magnitude decides: "1e400" gives 1 + 400 > 0, infinite; "1e-400" gives 1 − 400
  // < 0, zero.
  auto r = std::from_chars(num, p, v);
  // Too large: infinite, as the C library's reading gives it; too small: 0.
  if (r.ec == std::errc::result_out_of_range) v = intdig + exp > 0 ? HUGE_VAL : 0.0;
  *out = neg ? -v : v;
  return 1;
}

int cvtstrlng(const char* text, int32_t* out) {
  char tmp[22];
  cpystrz(tmp, text, sizeof tmp);
  // atol rules, with the 32-bit result of the platform's long.
  *out = static_cast<int32_t>(std::strtoll(tmp, nullptr, 10));
  return 1;
}

int cvtstrint(const char* text, int16_t* out) {
  int32_t v;
  // Only the low 16 bits are kept, so "40000" gives −25536.
  cvtstrlng(text, &v);
  *out = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
  return 1;
}

char* dupstr(appctx* app, const char* text) {
  size_t n = std::strlen(text);
  if (n >= 0xFFFF) {  // no 16-bit block holds it
    dspnomem(app);
    return nullptr;
  }
  auto* p = static_cast<char*>(getmem(app, static_cast<uint16_t>(n + 1)));
  if (p) std::memcpy(p, text, n + 1);
  return p;
}

char* dupstrn(appctx* app, const char* text, uint16_t n) {
  // n + 1 would wrap to 0 in 16 bits.
  if (n == 0xFFFF) {
    dspnomem(app);
    return nullptr;
  }
  auto* p = static_cast<char*>(getmem(app, static_cast<uint16_t>(n + 1)));
  if (!p) return nullptr;
  // Copies n bytes without looking for a terminator, so text must have that many readable.
  std::memcpy(p, text, n);
  p[n] = 0;
  return p;
}

char* catdup(appctx* app, const char* first, const char* second) {
  uint32_t a = qlwstrlen(first), b = qlwstrlen(second);
  // The sum is formed in 32 bits, so 40000 + 30000 is seen as 70000 and refused instead of
  // wrapping.
  if (a + b >= 0xFFFF) {
    dspnomem(app);
    return nullptr;
  }
  auto* p = static_cast<char*>(getmem(app, static_cast<uint16_t>(a + b + 1)));
  if (!p) return nullptr;
  // A null argument has length 0 from qlwstrlen, and this test keeps it out of memcpy.
  if (a) std::memcpy(p, first, a);
  if (b) std::memcpy(p + a, second, b);
  p[a + b] = 0;
  return p;
}
