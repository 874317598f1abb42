// The picture language inside the library: a picture text compiled into a number picture
// or a date picture, and the formatting and reading of each.
//
// A picture is a date picture when it holds a date or time element (d, m, y, h, s, AM/PM)
// and no digit placeholder (0, #) outside quoted text; any other picture is a number
// picture. The empty picture is the plain machine form of a number. The named codes ("GF",
// "GC", "GD", "GL", "GT", "GDT", "GLT") are built from the [intl] values (ovintl.cpp).
//
// Number pictures: up to three sections, positive;negative;zero. In a section 0 is a digit
// that is always shown, # a digit shown only when it counts, the first . the decimal point,
// a , among the integer digits groups them by thousands, % shows the number times 100;
// "quoted text" and \x are literal, every other character stands for itself ($ included).
// The decimal point and the thousands separator show as the [intl] ones.
//
// Date pictures: d dd day, ddd dddd weekday name, m mm month (minutes right after an hour
// or right before seconds), mmm mmmm month name, yy yyyy year, h hh hour, s ss seconds,
// ss.sss... fractions of a second, AM/PM the half of the day (and with it a 12-hour clock).
// The letter case of a name element sets the case of the name: Mmm "Jan", MMM "JAN",
// mmm "jan"; AM/PM shows each half in the case it is written in ("am/pm" gives "pm").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

struct ovintl;

// ---- Number pictures

enum class ntk : uint8_t { lit, dig0, digh, point, pct };

struct numtok {
  ntk kind;
  std::string text;  // the literal text of ntk::lit
};

struct numsec {
  std::vector<numtok> toks;
  bool grp = false;  // thousands grouping
  // Set from toks by setnumflg: the percent signs, the digit placeholders before and after
  // the point, the integer digits always shown (from the first 0 placeholder on), the
  // fraction digits always shown (up to the last 0 placeholder) and the characters of
  // literal text.
  int npct = 0, nint = 0, nfrac = 0, mindig = 0, minfrac = 0;
  size_t nlit = 0;
};

struct numpic {
  numsec sec[3];  // positive, negative, zero
  int nsec = 0;
  bool gen = false;  // the empty picture: the machine's own form of the number
  std::string dec;   // decimal separator shown and read
  std::string tho;   // thousands separator shown and read
};

// ---- Date pictures

enum class dtk : uint8_t { lit, day, wday, mon, monnam, year, hour, min, sec, frac, ampm };

// How a name element shows its name.
enum class nmcase : uint8_t { cap, upper, lower };

struct dattok {
  dtk kind;
  int n = 0;                 // digits (day, mon, year, hour, min, sec, frac); 3 or 4 for names
  nmcase cas = nmcase::cap;  // names
  std::string text, text2;   // lit: the text; ampm: the first and the second half's text
};

struct datpic {
  std::vector<dattok> toks;
  bool h12 = false;     // an AM/PM element: hours on a 12-hour clock
  bool hasdat = false;  // a day, month or year element
  int frac = 0;         // the most fraction digits of any seconds element
};

struct picture {
  bool dat = false;
  numpic num;
  datpic date;
};

// Compiles a picture text (null: the empty picture) into *out, which stays valid until the
// next call. Returns a status: OVS_OK or OVS_BADPIC. The last few pictures are kept compiled.
int16_t cplpic(const char* pic, const picture** out);

// Compiles the date elements of a text. A Windows form (the [intl] date forms) quotes with
// single quotes, shows every name capitalised and takes "tt" for the [intl] AM/PM texts.
int16_t cpldat(std::string_view src, bool winform, datpic* out);

// Compiles a number picture text.
int16_t cplnum(std::string_view src, numpic* out);

// Sets the flags of a date picture from its elements.
void setdatflg(datpic* pic);

// Sets the counts of each section of a number picture from its elements.
void setnumflg(numpic* pic);

// The current [intl] values, and a number that changes whenever they change.
const ovintl& curintl();
unsigned intlgen();

// The named codes: fills out and returns 1 for one of them, 0 for any other picture.
int cplnamed(std::string_view code, picture* out);

// ---- Formatting and reading (statuses: OVS_OK, OVS_NULL, OVS_BADTXT, OVS_RANGE).

int16_t fmtnum(const numpic& pic, double value, std::string* out);
int16_t rednum(const numpic& pic, std::string_view text, double* out);
int16_t fmtdat(const datpic& pic, double value, std::string* out);
int16_t reddat(const datpic& pic, std::string_view text, double* out);

// The day number of a Gregorian date (1 January of the year 1 is 1721426), and back.
int64_t jdnymd(int64_t year, int month, int day);
void ymdjdn(int64_t jdn, int64_t* year, int* month, int* day);

// A blank or a tab.
inline bool isblankc(char c) { return c == ' ' || c == '\t'; }

// Characters compared the platform's way, ignoring case.
bool eqnocase(char a, char b);
// Length of the longest prefix of text that equals word ignoring case, when all of word is there; else 0.
size_t matchword(std::string_view text, std::string_view word);

}  // namespace ov
