// Inside the database calls: what a back end (SQLite, ODBC, desktop data files) gives the
// call layer of ovdb.cpp, and the helpers they share.
//
// A back end connection runs SQL already rewritten for it (ovsql.h) and gives cursors; a
// cursor describes its columns once, fetches rows one at a time and loads the cells of the
// current row on demand, in any order, each at most once per row. The call layer keeps the
// handles, the statuses, the text pieces and the trace; back ends report a failure through
// dbfail and return false or null.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ovlib/ovdb.h"
#include "ovlib/ovsql.h"

namespace ov {

// Statuses of the database calls beside those of ovlib.h.
inline constexpr int16_t OVS_BADHDL = -10;  // no live connection or cursor has this handle
inline constexpr int16_t OVS_BADCON = -11;  // the connect string names no driver we have
inline constexpr int16_t OVS_NOFILE = -12;  // a data file or index file cannot be read
inline constexpr int16_t OVS_BADSQL = -13;  // the SQL text cannot be rewritten
inline constexpr int16_t OVS_BADCOL = -14;  // no such column, or no current row
inline constexpr int16_t OVS_BADVAL = -15;  // a value cannot be read as the type asked for
inline constexpr int16_t OVS_BADPRM = -16;  // a placeholder without a value, or a bad value

// The failure of the current call: status, host code (0 when the library itself failed)
// and text.
void dbfail(int16_t sts, win::LONG host, std::string_view text);

// One cell of the current row. Texts are Windows-1252; a date is also kept as a day number.
struct dbcell {
  enum kind : uint8_t { null, text, number, date };
  kind k = null;
  std::string txt;  // text, and the text form of numbers and dates (see gettxt())
  double num = 0;   // number and date
  // A number read as a number needs no text: a back end may leave it to be made when a
  // text is asked for, from the whole number `whole` (all its digits) or else from num.
  bool later = false;
  bool iswhole = false;
  long long whole = 0;
  void setlater(double v) { k = number, num = v, later = true, iswhole = false; }
  void setlater(long long v) { k = number, num = double(v), whole = v, later = true, iswhole = true; }
  const std::string& gettxt() {
    if (later) {
      char buf[40];
      if (iswhole)
        std::snprintf(buf, sizeof buf, "%lld", whole);
      else
        std::snprintf(buf, sizeof buf, "%.15g", num);
      txt = buf;
      later = false;
    }
    return txt;
  }
};

struct dbcolinf {
  std::string nam;  // Windows-1252
  int16_t typ = OVT_VARCHAR;
  win::LONG wid = 0;
  int16_t prc = 0;
  int16_t scl = 0;
  int16_t nat = 0;
};

// Sets the type with the width and precision every back end gives it (whole numbers,
// reals, dates); texts and exact numbers take theirs from the column.
void setcoltyp(dbcolinf* c, int16_t typ);

class dbcur {
 public:
  virtual ~dbcur() = default;
  std::vector<dbcolinf> cols;
  // The next row: OVS_OK, OVS_EOD, or another status after dbfail.
  virtual int16_t fetch() = 0;
  // Cell col (from 0) of the current row; false after dbfail.
  virtual bool cell(int col, dbcell* out) = 0;
};

class dbconn {
 public:
  virtual ~dbconn() = default;
  sqlkind kind = sqlkind::sqlite;
  // Runs rewritten SQL with its values in placeholder order.
  virtual std::unique_ptr<dbcur> exec(const std::string& sql, const std::vector<ovprm>& prm) = 0;
  // The catalog listing (ordinal 105).
  virtual std::unique_ptr<dbcur> tables(const char* qual, const char* owner, const char* table) = 0;
  // Turns the program's SQL into this back end's; false after dbfail.
  virtual bool rewrite(const char* sql, sqlout* out) = 0;
  // Whether the connection reads the file of that device and inode: its database file, a
  // data file it loaded, with its memo and index files.
  virtual bool reads(dev_t, ino_t) const { return false; }
};

// The back ends' connect calls; null after dbfail. `keys` are the connect string's keys.
struct conkeys {
  std::string drv;                                      // the driver code after "OV", upper case
  std::vector<std::pair<std::string, std::string>> kv;  // key upper case, value as given
  const std::string* get(std::string_view key) const;
};
std::unique_ptr<dbconn> sqlitecon(const conkeys& keys);
std::unique_ptr<dbconn> filecon(const conkeys& keys);
std::unique_ptr<dbconn> odbccon(const conkeys& keys);

// Parses a connect string; false (after dbfail) when it is not one.
bool parsecon(const char* constr, conkeys* out);
// The connect string with the value of every PWD key replaced by asterisks.
std::string maskcon(std::string_view constr);
// A text with every appearance of the secret (and every "PWD=..." value) masked.
std::string maskpwd(std::string_view text, std::string_view secret);

// The text without the blanks, tabs and line breaks at its ends.
std::string trimws(std::string_view s);

// The program's break test (dbsetbrk): true when the user asked to stop. cancelled()
// reports the stop as the failure of the call.
bool dbbrk();
void cancelled();

// Writes a line to the call trace when it is on.
bool dbtrcon();
void dbtrc(std::string_view line);

// Day numbers (the program's: 2447893 is 1 January 1990; ovpic.h converts them to and
// from years, months and days) and ISO dates.
double isojdn(std::string_view text, bool* ok);  // "yyyy-mm-dd[ hh:mm:ss[.f...]]"
// A time of day alone ("hh:mm[:ss[.f...]]") as its fraction of a day, the way a time
// column reads.
double isotod(std::string_view text, bool* ok);
// The ISO text of a day number: the date alone at midnight, else with the time (and the
// fraction of a second only when there is one); `full` always gives six decimals.
std::string jdniso(double jdn, bool full = false);

// UTF-8 and UTF-16 for the ODBC wide calls.
std::u16string utf16(std::string_view utf8);
std::string utf8(const char16_t* s, size_t n);

}  // namespace ov
