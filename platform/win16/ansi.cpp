// Windows-1252: case mapping, character classes, collation and UTF-8 conversion.
#include "win16/ansi.h"

#include <array>
#include <cstring>

namespace win {

namespace {

// Unicode code points of the bytes 0x80-0x9F (0 where the code page leaves a hole).
constexpr char16_t khigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Where char is signed, a byte such as 0xE9 is negative; it must become 0 to 255 before it indexes
// a table.
unsigned char ub(char c) { return static_cast<unsigned char>(c); }

struct Tables {
  std::array<unsigned char, 256> upper{}, lower{};
  std::array<bool, 256> alpha{}, isup{}, islo{};
  // Collation weights: primary (base letter or symbol), secondary (accent), tertiary (case).
  std::array<unsigned short, 256> prim{};
  std::array<unsigned char, 256> sec{}, ter{};
};

// The base letter of an accented Latin-1 letter (lower case), or 0.
unsigned char baseof(unsigned char lc) {
  // Each group starts with the base letter, followed by the lower-case bytes that sort with it.
  // Callers must pass lower case, since capitals are not listed.
  static const char* groups[] = {"a\xe0\xe1\xe2\xe3\xe4\xe5",
                                 "c\xe7",
                                 "e\xe8\xe9\xea\xeb",
                                 "i\xec\xed\xee\xef",
                                 "n\xf1",
                                 "o\xf2\xf3\xf4\xf5\xf6\xf8",
                                 "u\xf9\xfa\xfb\xfc",
                                 "y\xfd\xff",
                                 "s\x9a",
                                 "z\x9e"};
  for (const char* g : groups)
    for (const char* p = g + 1; *p; ++p)
      if (ub(*p) == lc) return ub(g[0]);
  return 0;
}

// The order matters: the case pairs come first, because the collation loop reads alpha, lower and
// isup to work out its weights.
Tables maketables() {
  Tables t;
  for (int i = 0; i < 256; ++i) t.upper[i] = t.lower[i] = static_cast<unsigned char>(i);
  auto pair = [&](int up, int lo) {
    t.upper[lo] = static_cast<unsigned char>(up);
    t.lower[up] = static_cast<unsigned char>(lo);
    t.alpha[up] = t.alpha[lo] = true;
    t.isup[up] = true;
    t.islo[lo] = true;
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  // Capitals lie 32 below their small letters here, as 0xC0 and 0xE0 do. 0xD7 is the
  // multiplication sign and 0xF7 the division sign, so they must not be paired.
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) pair(c, c + 32);
  pair(0x8A, 0x9A);                               // S caron
  pair(0x8C, 0x9C);                               // OE
  pair(0x8E, 0x9E);                               // Z caron
  pair(0x9F, 0xFF);                               // Y diaeresis
  for (int c : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) {  // letters without a case partner
    t.alpha[c] = true;
    t.islo[c] = true;
  }
  // Collation: controls, then punctuation and symbols by code, digits, then letters.
  for (int i = 0; i < 256; ++i) t.prim[i] = static_cast<unsigned short>(i);
  // Digits get 0x230 to 0x239, above every symbol's weight (at most 0xFF) and below the letters,
  // which start at 0x300.
  for (int c = '0'; c <= '9'; ++c) t.prim[c] = static_cast<unsigned short>(0x200 + c);
  for (int i = 0; i < 256; ++i) {
    if (!t.alpha[i]) continue;
    unsigned char lc = t.lower[i];
    unsigned char base = (lc >= 'a' && lc <= 'z') ? lc : baseof(lc);
    if (base) {
      // The base letters run from 0x300 for a to 0x364 for z, and both cases share a weight. The
      // secondary weight is 0 for a plain letter, else the lower-case byte: e and 0xE9 both have
      // primary 0x310, with secondaries 0 and 0xE9.
      t.prim[i] = static_cast<unsigned short>(0x300 + (base - 'a') * 4);
      t.sec[i] = static_cast<unsigned char>(base == lc ? 0 : lc);
    } else {
      t.prim[i] = static_cast<unsigned short>(0x400 + lc);  // letters of their own after z
    }
    // Capitals weigh more, so "a" sorts before "A" when nothing else differs.
    t.ter[i] = t.isup[i] ? 1 : 0;
  }
  return t;
}

const Tables& tables() {
  static const Tables t = maketables();
  return t;
}

// Compares in whole passes: base letters over the full text, then accents, then case. A later base
// letter thus outweighs an earlier accent: "\xe9" "a" sorts before "eb". Null counts as an empty
// text.
int collate(const char* a, const char* b, bool nocase) {
  if (!a) a = "";
  if (!b) b = "";
  const Tables& t = tables();
  const char *p, *q;
  for (p = a, q = b; *p && *q; ++p, ++q)
    if (t.prim[ub(*p)] != t.prim[ub(*q)]) return t.prim[ub(*p)] < t.prim[ub(*q)] ? -1 : 1;
  // With equal base letters so far, the shorter text sorts first. Past this point both have the
  // same length, so the later loops need to test only one of them for its end.
  if (*p || *q) return *p ? 1 : -1;
  for (p = a, q = b; *p; ++p, ++q)
    if (t.sec[ub(*p)] != t.sec[ub(*q)]) return t.sec[ub(*p)] < t.sec[ub(*q)] ? -1 : 1;
  // Ignoring case still keeps accents apart, as the secondary pass has already run.
  if (nocase) return 0;
  for (p = a, q = b; *p; ++p, ++q)
    if (t.ter[ub(*p)] != t.ter[ub(*q)]) return t.ter[ub(*p)] < t.ter[ub(*q)] ? -1 : 1;
  for (p = a, q = b; *p; ++p, ++q)
    if (*p != *q) return ub(*p) < ub(*q) ? -1 : 1;
  return 0;
}

ConvTraceHook convhook = nullptr;

}  // namespace

char AnsiUpperChar(char c) { return static_cast<char>(tables().upper[ub(c)]); }
char AnsiLowerChar(char c) { return static_cast<char>(tables().lower[ub(c)]); }
char* AnsiUpper(char* text) {
  for (char* p = text; p && *p; ++p) *p = AnsiUpperChar(*p);
  return text;
}
char* AnsiLower(char* text) {
  for (char* p = text; p && *p; ++p) *p = AnsiLowerChar(*p);
  return text;
}
BOOL IsCharAlpha(char c) { return tables().alpha[ub(c)]; }
BOOL IsCharAlphaNumeric(char c) { return tables().alpha[ub(c)] || (c >= '0' && c <= '9'); }
BOOL IsCharUpper(char c) { return tables().isup[ub(c)]; }
// Also true for letters without a case partner, such as 0xDF, which AnsiUpperChar leaves
// unchanged.
BOOL IsCharLower(char c) { return tables().islo[ub(c)]; }

int lstrcmp(const char* a, const char* b) { return collate(a, b, false); }
int lstrcmpi(const char* a, const char* b) { return collate(a, b, true); }
int lstrlen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }
// A null source copies as an empty text. The destination must have room for the source and its
// NUL.
char* lstrcpy(char* dst, const char* src) { return std::strcpy(dst, src ? src : ""); }
char* lstrcat(char* dst, const char* src) { return std::strcat(dst, src ? src : ""); }

void setconvtracehook(ConvTraceHook hook) { convhook = hook; }

std::string toutf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char ch : in) {
    unsigned c = ub(ch);
    // Turns the byte into its code point; the holes of the code page become '?'. Bytes from 0xA0
    // up already equal their code points.
    if (c >= 0x80 && c < 0xA0) c = khigh[c - 0x80] ? khigh[c - 0x80] : '?';
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes suffice, as the table holds 16-bit code points: 0x80 maps to 0x20AC and is
      // written as E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string fromutf8(std::string_view in) {
  // ASCII reads the same in both: a text's ASCII start is copied as it is.
  size_t i = 0;
  while (i < in.size() && ub(in[i]) < 0x80) ++i;
  std::string out(in.substr(0, i));
  if (i == in.size()) return out;
  out.reserve(in.size());
  int replaced = 0;
  while (i < in.size()) {
    unsigned c = ub(in[i]);
    unsigned cp;
    size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      // The lead byte gives the top bits and the length, and each continuation byte adds six bits:
      // C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      cp = c & 0x1F, n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, n = 4;
    } else {
      cp = 0xFFFD, n = 1;
    }
    bool ok = i + n <= in.size();
    for (size_t k = 1; ok && k < n; ++k) {
      unsigned d = ub(in[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) cp = 0xFFFD, n = 1;
    i += n;
    char byte = 0;
    // Code points 0x80 to 0x9F are left out, because those bytes mean other characters in
    // Windows-1252; they end up as '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      byte = static_cast<char>(cp);
    } else {
      for (int k = 0; k < 32; ++k)
        if (khigh[k] && khigh[k] == cp) byte = static_cast<char>(0x80 + k);
    }
    // A zero byte means no match was found, except for a real NUL, which is kept.
    if (!byte && cp != 0) {
      byte = '?';
      ++replaced;
    }
    out += byte;
  }
  // The hook runs once per conversion, with the whole input and the number of characters replaced;
  // pure ASCII has returned long before.
  if (replaced && convhook) convhook(in, replaced);
  return out;
}

}  // namespace win
