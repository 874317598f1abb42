// The SQL text generator: a query's definition (tables, selected columns, links,
// conditions, sort entries) turned into SQL text, and the name functions every query
// dialog uses (short table names, names made safe for SQL, the table behind a parameter,
// the reading of a table's columns from the database).
//
// The generator writes two texts at once. The one it returns is the SQL as the report
// stores and shows it: in value mode (0) with the parameters' values written in, in name
// mode (1) with their names in brackets. In value mode it also leaves in the query what
// runs (frt.h xqtsql): the same text with "?" where a value stands and the values beside
// it, a table named by a parameter written as a quoted name of a table that exists.
#pragma once

#include <cstdint>

#include "base/lst.h"

struct appctx;
struct inp;
struct qrycnd;
struct qrycol;
struct qrylnk;
struct qrytbl;

// The growing text of one generation: the first block is 40 bytes (or the text and its
// terminator when longer), each later one the capacity, the text and 40 more.
struct sqlbuf {
  char* dat = nullptr;
  uint16_t cap = 0;
  uint16_t len = 0;
};
// Appends a text (apptxtbufn: its first n characters); 0 only when the heap fails.
int apptxtbuf(appctx* app, sqlbuf* buf, const char* txt);
int apptxtbufn(appctx* app, sqlbuf* buf, const char* txt, uint32_t n);

// The generated SQL text of a query as a new heap text, or null: SQL written by hand, no
// usable table, a name or value that cannot be resolved, a cancelled parameter prompt, or
// no memory. Mode 0 writes parameter values (asking for those not yet given), mode 1
// their bracketed names and no index text the program made.
char* maksql(inp* q, uint16_t mode);

// A new heap text: the part after the first "." for the server types that qualify names
// with an owner (24, 25, 29-32, 51-53); the file name without folder and extension for the
// file-based types and the codes without a row; else a copy. Null when memory runs out.
char* gettblnam(inp* qry, const char* nam);
// A table or column name made safe for SQL (a new heap text): in backquotes for the types
// that quote names when it is no plain name or holds a lower-case letter, rewritten by the
// library for the maker's own types, else a copy; null for an empty name or no memory.
char* qtesqlnam(const char* nam, inp* q);
// Reads a table's columns from the database into its column list; 1 when all were read,
// 0 after a failure (the table is then marked unreadable) or when some were not.
int redtblcol(inp* q, qrytbl* tbl);
// 1 when the condition can be written: no value, no parameter, or an existing parameter.
int chkcndprm(appctx* app, const qrycnd* cnd);
// 1 for the operators S_OPNUL "IS NULL" and S_OPNOTNUL "IS NOT NULL".
int chknulopr(uint16_t opr);
// True when the name begins with the active report's parameter-name prefix (any case): a
// table or index named by a parameter.
bool isprmnam(appctx* app, const char* nam);
// 1 when the text begins with "select" (any case) after blanks and line breaks.
int chkselsql(const char* txt);

// The pieces the query dialogs share.
// A column reference (a new heap text): qualified with the short table name when the query
// has more than one table; qualify mode 1 is the SQL form, 0 the dialogs' display form.
char* makcolref(inp* q, const qrycol* col, int mode);
// Drops the selected columns, sort entries (message S_SRTNOFLD) and links whose table is gone.
int prnqryref(inp* q);
int chklnkful(const qrylnk* lnk);
// An owner-qualified name with its table part in double quotes (exact names on TARN),
// written into the 100-byte buffer; else the name itself.
const char* qteownnam(inp* q, const char* nam, char* buf);
// The table name behind a parameter: the name itself when it is none (*isprm 0), else the
// parameter's Text value (asked for when needed); null after message S_DELPRM or a cancel.
const char* gettblprm(appctx* app, const char* nam, int* isprm = nullptr);
// A condition's column text with a parameter's table resolved (a new heap text), or null.
char* getcndcol(appctx* app, inp* q, const char* coltxt);
// An index text with a parameter's path resolved (a new heap text), or null.
char* getidxprm(appctx* app, const char* idx);
// A short date text into the SQL timestamp form (direction 1) or back; the input text is
// freed, the new one returned (null after the conversion's message).
char* cvtcnddat(appctx* app, char* txt, int dir);
// 1 when the record is in the list.
int chklstmem(const lst* l, const typrec* rec);
// The table whose short name is the text (compared exactly): 1 with it, 0 when none, -1
// when memory ran out.
int fndqrytbl(inp* q, const char* nam, qrytbl** out);
