// The database library: the calls the program makes into it, each with the ordinal the
// program imports it by, and the statuses its calls leave behind.
//
// Every call sets the status of the last call (ordinal 4), the host database's error code
// (ordinal 68) and, on failure, the text of the last error (ordinal 69). Texts the library returns are its own: they stay valid until the
// next call into the library, so callers copy what they keep. Texts are Windows-1252.
//
// The calls below are the number and date picture language (format a number, format an
// integer, read a text with a picture) and the [intl] values its named pictures are built
// from. The database calls (connect, disconnect, execute, close, column descriptions, fetch,
// column reads, call trace, catalog, one-row query, name rewrite) are in ovdb.h, each with
// its ordinal, under the same status rules.
#pragma once

#include <cstdint>

#include "win16/types.h"

namespace ov {

// Statuses of the last call (ordinal 4). 0 and OVS_NULL count as success for conversions.
inline constexpr int16_t OVS_OK = 0;
inline constexpr int16_t OVS_INTR = 2;      // the call was interrupted
inline constexpr int16_t OVS_HOST = 4;      // the host database failed; see its error code
inline constexpr int16_t OVS_MORE = -1;     // a text column continues in a further piece
inline constexpr int16_t OVS_NULL = -2;     // a null value (a blank text read as a number)
inline constexpr int16_t OVS_NOMEM = -3;    // out of memory
inline constexpr int16_t OVS_EOD = -5;      // end of the data
inline constexpr int16_t OVS_BADPIC = -20;  // the picture is not a picture of the language
inline constexpr int16_t OVS_BADTXT = -21;  // the text does not follow the picture
inline constexpr int16_t OVS_RANGE = -22;   // the value cannot be shown or is no valid date

// Ordinal 4: the status of the last call.
int16_t getsts();

// Ordinal 68: the host database's error code of the last call; 0 when none.
win::LONG gethst();

// Ordinal 69: the text of the last error, or null when the last call succeeded.
const char* geterr();

// Ordinal 34: the double formatted with the picture; null on failure. A date picture takes
// the double as a date: the integer part is the day number (1721426 is 1 January of the
// year 1, Gregorian calendar counted back), the fraction the time of day.
const char* fmtdbl(double value, const char* pic);

// Ordinal 30: the same for a signed 32-bit number.
const char* fmtlng(win::LONG value, const char* pic);

// Ordinal 53: the text read with the picture. A date picture gives a day number with the
// time as a fraction, or a time of day alone (0 to 1) when the picture has no date part.
// A blank text gives 0.0 with status OVS_NULL; on failure the result is 0.0.
double reddbl(const char* text, const char* pic);

// The [intl] values of the machine the named pictures are built from ("GF" number, "GC"
// currency, "GD" short date, "GL" long date, "GT" time, "GDT" and "GLT" date and time).
// The library reads no settings file: the program fills this from WIN.INI and hands it over.
// Until then (and after setintl(nullptr)) the values are those of a United States machine,
// which getintl gives back for the program to start from.
struct ovintl {
  char sShortDate[100];  // "M/d/yy": d dd M MM yy yyyy, literal text in single quotes
  char sLongDate[100];   // "dddd, MMMM dd, yyyy": also ddd dddd MMM MMMM
  char sCurrency[8];     // "$"
  int16_t iCurrency;     // 0 $1, 1 1$, 2 $ 1, 3 1 $
  int16_t iNegCurr;      // 0 ($1) 1 -$1 2 $-1 3 $1- 4 (1$) 5 -1$ 6 1-$ 7 1$- 8 -1 $ 9 -$ 1
                         // 10 1 $- 11 $ 1- 12 $ -1 13 1- $ 14 ($ 1) 15 (1 $)
  int16_t iCurrDigits;   // 2: decimals of currency
  int16_t iDigits;       // 2: decimals of numbers
  int16_t iLZero;        // 0: ".5", 1: "0.5"
  char sThousand[4];     // ","
  char sDecimal[4];      // "."
  int16_t iTime;         // 0 12-hour clock, 1 24-hour clock (s2359, when set, follows every time)
  int16_t iTLZero;       // 0 "9:05", 1 "09:05"
  char sTime[4];         // ":"
  char s1159[8];         // "AM"
  char s2359[8];         // "PM"
};

void setintl(const ovintl* intl);
void getintl(ovintl* out);

}  // namespace ov
