// The database calls of the library: connections, cursors over SQL results, column
// descriptions, row fetch, column values in text pieces and as doubles, the host error code,
// the call trace, the catalog, one-row queries and the name rewrite. Each call's comment
// names the ordinal the program imports it by.
//
// A connect string names a driver ("DRV=OV" + code) and login keys ("SRVR", "DB", "UID",
// "PWD", ...), separated by ";". A value may stand in braces, with "}" doubled inside, so it
// can hold ";" or "=". The drivers:
//   VLM, VLP, TRX   the maker's own databases: a SQLite database file named by DB
//   TXT, DBF, XLS,  desktop data files: each table of the SQL is a file path, loaded into a
//   PDX             private SQLite database on first use and reused while the file is unchanged,
//                   in later runs too (the cache of data files, ovfilc.h)
//   BTR             Btrieve files: refused, no library reads them
//   SS, DB2, XQL, ORA, EE, GUP, XDB, ING, INF, OR
//                   SQL servers through ODBC: section [ODBC] of kaldo.ini maps the code to an
//                   ODBC connection string (see ovodbc.h); a code with no mapping fails.
//
// SQL text is the program's dialect (see ovsql.h): data-file paths as table names with their
// options, backquoted names, "*=" outer joins, [d'yyyy-mm-dd hh:mm:ss.ssssss'] date literals
// and the index-creation forms. Each back end gets it rewritten into its own SQL. Values
// from outside never go into SQL text: the calls that run SQL take them beside it, typed,
// for the "?" placeholders of the text.
//
// Handles are 16-bit and never reused while live; a stale or foreign handle is an error.
// Every call sets the status of the last call, the host error code and, on failure, the
// error text (ordinals 4, 68, 69 in ovlib.h). Texts that the calls return are
// the library's own: column names live as long as their cursor, every other text until the
// next call into the library. Texts are Windows-1252 on both sides; the library converts
// to and from the back ends' UTF-8. Passwords never appear in the call trace nor in any
// error text.
#pragma once

#include <cstdint>

#include "win16/types.h"

namespace ov {

using HDBC = uint16_t;  // connection handle; 0 = none
using HCUR = uint16_t;  // cursor handle; 0 = none

// Column type codes (ordinal 10).
inline constexpr int16_t OVT_CHAR = 1;      // fixed-width character
inline constexpr int16_t OVT_VARCHAR = 2;   // variable-width character, long text, binary
inline constexpr int16_t OVT_DECIMAL = 3;   // exact number with precision and scale
inline constexpr int16_t OVT_INTEGER = 4;   // 32- or 64-bit whole number
inline constexpr int16_t OVT_SMALLINT = 5;  // 16-bit or smaller whole number, logical
inline constexpr int16_t OVT_REAL = 6;      // single precision
inline constexpr int16_t OVT_DOUBLE = 7;    // double precision
inline constexpr int16_t OVT_DATE = 8;      // date, time or timestamp
// No type of its own: no value shows one (a column of a delimited text with no values, an
// expression whose first value is null or that gives no row). The program reads it as the
// type it asks for.
inline constexpr int16_t OVT_NONE = 9;

// Native type of a data-file column that holds a logical (ordinal 71).
inline constexpr int16_t OVN_LOGICAL = 110;

// Host codes the library itself gives, beside the back ends' own.
inline constexpr win::LONG OVH_NOFILE = 30040;  // a database file cannot be opened
inline constexpr win::LONG OVH_CANCEL = 4018;   // the call was cancelled

// Pieces of a text column are this long, but for the last (ordinal 17).
inline constexpr int OVPIECE = 1000;

// A value for a "?" placeholder of SQL text. The types are the program's value datatypes.
inline constexpr int16_t OVP_INT = 0;    // num, a whole number (Boolean too)
inline constexpr int16_t OVP_TEXT = 1;   // txt, Windows-1252
inline constexpr int16_t OVP_NUM = 8;    // num
inline constexpr int16_t OVP_DATE = 10;  // num: day number, the fraction the time of day
struct ovprm {
  int16_t typ;
  const char* txt;
  double num;
};

// Not an ordinal: whether a login value must stand in braces in a connect string ("}"
// doubled inside) to stay one value: every password, and any value holding ";", "=" or a
// brace or with blanks at its ends. Other values stay plain, as some drivers keep the
// braces of every key but the password.
bool conbrc(const char* val, bool pwd);

// Ordinal 2: connects; the handle, 0 on failure.
HDBC dbcon(const char* constr);
// Ordinal 3: disconnects, closing its open cursors; 0 when disconnected.
int16_t dbdis(HDBC dbc);

// Not an ordinal: whether a connection reads the file at `path` (a path of this system, any
// link followed): a database file, a data file loaded from it, a memo or index file. An
// output must never go there.
bool dbreads(const char* path);

// Ordinal 5: runs SQL text with the values of its placeholders; a cursor over its result
// (a statement without one gives a cursor with no columns), 0 on failure. One connection
// serves any number of open cursors.
HCUR dbexe(HDBC dbc, const char* sql, const ovprm* prm = nullptr, int nprm = 0);
// Ordinal 108: the same for a statement of one row: the cursor gives at most one.
HCUR dbexe1(HDBC dbc, const char* sql, const ovprm* prm = nullptr, int nprm = 0);
// Ordinal 6: closes a cursor; 0 when closed.
int16_t dbcls(HCUR cur);

// Ordinal 7: the number of result columns.
int16_t dbncol(HCUR cur);
// Ordinal 8: the name of a column (from 1); null on failure.
const char* dbcolnam(HCUR cur, int16_t col);
// Ordinal 10: the column type code (OVT_*); 0 on failure.
int16_t dbcoltyp(HCUR cur, int16_t col);
// Ordinal 11: the width of a character column in characters (0 when it has none), the
// display width of another.
win::LONG dbcolwid(HCUR cur, int16_t col);
// Ordinals 12, 13: precision and scale of a number column.
int16_t dbcolprc(HCUR cur, int16_t col);
int16_t dbcolscl(HCUR cur, int16_t col);
// Ordinal 71: the native type of a data-file column (OVN_LOGICAL for a dBASE logical), the
// back end's own type code of another.
int16_t dbnattyp(HCUR cur, int16_t col);

// Ordinal 16: fetches the next row; status OVS_EOD after the last. Memory stays flat in
// the number of rows on every back end.
int16_t dbfet(HCUR cur);
// Ordinal 18: the next piece of a column of the current row as text (pic and opt are not
// used: "" and 0); status OVS_MORE when a further piece follows, OVS_NULL for a null.
const char* dbgettxt(HCUR cur, int16_t col, const char* pic, int16_t opt);
// Ordinal 17: the length of the piece just read; -2 for a null, -1 when more follows (the
// piece is then OVPIECE long).
win::LONG dbtxtlen(HCUR cur);
// Ordinal 23: the column of the current row as a double in *buf (a date as its day
// number, 2447893 for 1 January 1990, with the time of day as the fraction); returns buf.
// A null gives 0.0 with status OVS_NULL.
double* dbgetdbl(HCUR cur, int16_t col, double* buf);

// The break test: the library asks it now and then during a long call (running a
// statement, fetching rows, loading a data file); when it answers nonzero the call ends
// with status OVS_INTR and host code OVH_CANCEL. The program sets it to its Escape-key
// test; null (the start) is none.
using ovbrk = int (*)();
void dbsetbrk(ovbrk test);

// Ordinal 81: starts the call trace into the file (a DOS name); ordinal 82 stops it.
int16_t dbtrcopn(const char* file);
int16_t dbtrccls();

// Ordinal 105: a cursor over the connection's tables whose qualifier, owner and name match
// the patterns ("%" any text, "_" one character); columns 1-3 are qualifier, owner and
// name, column 4 the kind ("TABLE", "VIEW"). opt 3 lists tables and views.
HCUR dbtbl(HDBC dbc, const char* qual, const char* owner, const char* table, int16_t opt);

// Ordinal 123: rewrites a table or column name in place for the maker's own databases
// (opt 1): a name that is not a plain name gets double quotes; the buffer must hold two
// characters more than the name.
int16_t dbfmtnam(HDBC dbc, char* name, int16_t opt);

}  // namespace ov
