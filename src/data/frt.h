// The fetch layer: the one way the engine, the query window, the field binding and the
// query builder reach a database. It opens a query's access (its connection record, made
// or reused), builds the connect string of each database type, runs the query's SQL with
// the values of its parameters, reads the column definitions, rows and column values, and
// maps every status of the database library into the few results its callers act on.
//
// Where rows come from depends on the query's database type: made-up sample rows (type
// 1), the one empty row of "(None)" (39), the rows of a bucket table (50), or a cursor of
// the database library for every SQL and data-file type.
//
// Values never go into SQL text: what the program executes carries "?" where a parameter's
// value stands, and the values go beside it to the library, typed. The SQL text a report
// stores and shows keeps the parameters' names (hand-written SQL) or the values as the
// generator writes them for display (generated SQL, winsql.h).
//
// Results: 1 success, 0 failure (already reported), -1 end of data; the status mapping
// also gives 2 (interrupted: a row fetch then ends without a message), -2 (a null value)
// and -6 (a text continues in a further piece).
#pragma once

#include <cstdint>

#include "base/lst.h"
#include "core/strids.h"
#include "win16/wsprintf.h"

struct appctx;
struct datobj;
struct frtsta;
struct inp;
struct rptses;

// Mapped statuses of the database library.
inline constexpr int DBR_OK = 1;
inline constexpr int DBR_ERR = 0;
inline constexpr int DBR_INTR = 2;
inline constexpr int DBR_EOD = -1;
inline constexpr int DBR_NULL = -2;
inline constexpr int DBR_MORE = -6;

// A connection record of a report session (structure type 24): queries of one database
// type (and, for the login types, the same login texts) share it. A record of a login
// type, or one that was lent a data-file type's shared connection, holds no connection of
// its own: it refers to its type's shared slot, and the generation it took says whether
// that slot still holds the same connection.
struct con : typrec {
  uint16_t dbstyp = 0;  // 0 once the record is cleared: no query reuses it again
  uint16_t hdl = 0;     // library handle; 0 = not connected; 1 for types 39 and 50
  char* lgn[4] = {};    // login texts (the records made here carry none)
  uint16_t shr = 0;     // the handle is the type's shared one
  uint16_t shrgen = 0;  // the type's shared-slot generation when it was taken
};

// A value bound to a "?" of executed SQL text: a value datatype (Text, Number, Date; a
// Date is a day number), a heap text for a Text.
struct sqlprm {
  int16_t typ = 0;
  char* txt = nullptr;
  double num = 0;
};

// The values of one executed text, in placeholder order.
struct sqlprms {
  sqlprm* prm = nullptr;  // heap array
  uint16_t cnt = 0;
};
// Appends a value (a copy of the text); 0 after the out-of-memory box.
int addsqlprm(appctx* app, sqlprms* l, int16_t typ, const char* txt, double num);
void fresqlprms(appctx* app, sqlprms* l);
// Appends a parameter's value of datatype typ: a Text as it stands, a Date from its SQL
// timestamp text, any other a number it must be (cct); 0 after the message.
int bndprmval(appctx* app, uint16_t typ, const char* val, sqlprms* out);

// The executed form of a generated SQL text (winsql's maksql leaves it in the query): the
// text it stands for, the same text with placeholders, and the values.
struct xqtsql {
  char* src = nullptr;
  char* sql = nullptr;
  sqlprms prm;
};
void frexqt(appctx* app, xqtsql* x);
// A copy, or null after the out-of-memory box.
xqtsql* dupxqt(appctx* app, const xqtsql* x);

// The active session's parameter-name prefix ("_parameter" when it has none of its own).
const char* getprmpfx(appctx* app);
// 1 for the types whose rows come from the database library (every type but 1, 39, 50).
int chksqltyp(uint16_t typ);

// ---- status and error reporting ----

// The fetch layer's state (core/frtsta.h) in the context; the program's own for null.
frtsta& frtof(appctx* app);

// The status of the library's last call, mapped; mapdbssts maps a given status.
int getdbssts(appctx* app);
int mapdbssts(appctx* app, int16_t sts);
// getdbssts; any result but 1 writes the trace text and shows the message.
int chkdbssts(appctx* app, const char* trc, unsigned msgid);
// The database message builder: the message text, with the library's error text (and
// after host code 30040 text S_FILRES) appended when they fit in 600 characters, shown
// through the logging box.
void dspdbsmsgv(appctx* app, int type, const char* caption, unsigned id, win::FmtArgs args);
template <class... A>
void dspdbsmsg(appctx* app, int type, const char* caption, unsigned id, const A&... a) {
  const win::FmtArg arr[] = {win::FmtArg(a)..., win::FmtArg()};
  dspdbsmsgv(app, type, caption, id, win::FmtArgs(arr, sizeof...(A)));
}
// The library's call trace into "DATABASE.TRC" (once), and off.
void opndbstrc(appctx* app);
void clsdbstrc(appctx* app);

// ---- connections ----

// Opens a query's access: row counter and cursor cleared; sample rows set their limit (10
// when none) and counters; other types find or make their connection record.
int frtopn(rptses* ses, inp* q);
// Disconnects a connection record (closing the query's cursor first when a query is
// given), unlinks it from the session's list and frees it.
int frtdis(rptses* ses, inp* q, con* c);
// Builds the type's connect string from the four login texts (absent: the key is left
// out) and connects; the handle goes to *hdl. 0 after message S_DBSDRV (S_ORAMEM for Oracle's
// memory failure).
int condbs(appctx* app, uint16_t typ, char* const lgn[4], uint16_t* hdl);
// 1 when the query has a connection record with a handle.
int chkqrycon(inp* q);
// The library handle of the query's connection, 0 after message S_DBSDRV when the connection
// it referred to was dropped (the record is then cleared and the query loses it, so that
// its next opening connects anew).
uint16_t gethdl(inp* q);

// ---- execution ----

// Executes the query's SQL and keeps the cursor in the query.
int ExecSQL(inp* q);
// The executed form of hand-written SQL: every parameter placeholder replaced by "?" and
// its value appended to *prm (a placeholder inside a quoted text makes the whole text one
// value; a Text parameter standing for a table is written as a quoted name, and only when
// that table or data file exists). Generated SQL comes back as it is. A new heap text
// when anything was replaced, else txt; 0 after a reported failure.
char* sbsprm(inp* q, char* txt, sqlprms* prm);
// The next placeholder at or after *pos: *pos its "[", *len its length with the brackets;
// with val, the parameter's value text as rpv gives it (give own with it: a Date's text is
// the caller's to free). At the end *val stays null; 1, or 0 when a value cannot be had.
int fndsqlplc(inp* q, const char* txt, uint16_t* pos, uint16_t* len, char** val = nullptr, int* own = nullptr,
              datobj** prm = nullptr);
// The value text of a parameter for this run (asking for it when needed): the text itself,
// or for a Date the SQL timestamp form in a new heap text that the caller frees (*own 1);
// *prm the parameter. 0 after a message.
int rpv(inp* q, const char* nam, char** val, int* own, datobj** prm = nullptr);
// A Text parameter's value standing for a table: the quoted name (a new heap text) of an
// existing data file (data-file types) or of a table the connection's catalog lists; null
// after message S_PRMTBL.
char* qtetblprm(inp* q, const char* val);
// 1 when the query's hand-written SQL names the variable in a placeholder.
int fndsqlprm(inp* q, const datobj* var);
// Runs a one-row statement on the query's connection, leaving its own cursor and row count
// as they were; 1 when a row came back.
int runsqlrow(inp* q, const char* sql);
// Lets the library rewrite a name in place for the maker's own databases; the buffer holds
// two characters more than the name.
int fmtdbsnam(inp* q, char* nam);

// ---- rows and columns ----

int frtnumcol(inp* q, uint16_t* cnt);
// Column col (from 1): name (the library's or the bucket table's), datatype, length. A
// column with no type of its own (no value showed one) is Unknown, 10 long: it reads as
// whatever datatype is asked.
int frtcoltyp(inp* q, uint16_t col, const char** nam, uint8_t* dattyp, uint16_t* len);
int frtcoltyp2(inp* q, uint16_t col, const char** nam, uint8_t* dattyp, uint16_t* len, uint16_t* dbdt, uint16_t* dig,
               uint16_t* scl);
// The next row: 1, -1 at the end (or at the row limit), 0 after a failure.
int frtred(inp* q);
// Column col of the current row (0: a field bound to no column) read as the datatype
// asked: a Text is a new heap text the caller takes over; an Integer a 32-bit value, a
// Number or Date a double, both in fixed slots valid until the next read of their kind.
// 1, -1 at the end, 0 after a failure.
int frtredcol(inp* q, uint16_t col, uint8_t dattyp, uint8_t* outtyp, void** data, uint16_t* len, uint16_t* nul);
// Ends the reading of a query (frtclsqry with a trace line).
int frtcls(inp* q);
int frtclsqry(inp* q);
int clsqrycur(inp* q);
int clssrvcur(inp* q);
// The next table of the connection's catalog as a qualified name (a new heap text); at the
// end of the listing 1 with a null name.
int fto(inp* q, char** nam);
// A dBASE column the library calls logical.
int odbcniy(inp* q, uint16_t col);
