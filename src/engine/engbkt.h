// Bucket tables: in-memory tables that a report builds while it runs and that formulas,
// queries and other reports read. A table is known by its id, a double; every value of
// datatype BucketTable holds one reference to its table, and the table goes when its last
// reference is released. Tables live in the application's list; ids are never reused.
#pragma once

#include <cstdint>

struct appctx;
struct datobj;
struct inp;
struct rptses;

#include "win16/forward.h"

// One column of a table.
struct bktcol {
  uint16_t dattyp = 0;  // 0 Integer, 1 Text, 8 Number, 10 Date
  uint16_t def = 0;     // 1 once the column is defined (its datatype alone cannot say)
  uint16_t off = 0;     // cell offset from the start of the cells
  uint16_t siz = 0;     // 4 for Integer, a pointer's size for Text, 8 for Number and Date
  uint16_t key = 0;     // 1 for a key column
  char* nam = nullptr;  // name of the field the column expression references, or null
};

// One row: the next link, then the cells at their offsets.
struct bktrow {
  bktrow* nxt = nullptr;
  unsigned char cel[];
};

struct bkttbl {
  bkttbl* nxt = nullptr;
  double id = 0;
  uint16_t colcnt = 0;
  uint16_t rowsiz = 0;  // the sum of the cell sizes of the defined columns
  uint16_t keycnt = 0;
  int16_t refcnt = 0;
  bktrow* fstrow = nullptr;
  bktrow* lstrow = nullptr;
  bktrow* insmrk = nullptr;
  bktcol col[];
};

// A new table for that many columns with reference count 1; the id is 0 when memory runs out.
int crebkttbl(appctx* app, uint16_t colcnt, double* id);
bkttbl* fndbkttbl(appctx* app, double id);
// One more reference to an existing table, the id copied out; 0 when no table has the id.
int refbkttbl(appctx* app, double* out, double id);
// Releases one reference; the last one frees the table with its rows. Unknown ids do nothing.
void frebkttbl(appctx* app, double id);

// The most columns a BUCKETTABLE formula defines.
inline constexpr int BKTCOLMAX = 19;

// The values of one row as the executor hands them over: per column, in column order, a
// pointer to the raw value: an int32_t (Integer), a char* (Text; a null text is empty) or a
// double (Number, Date).
struct bktvals {
  uint16_t cnt = 0;
  const void* val[BKTCOLMAX] = {};
};

// Defines column `col` of a table: its datatype (the cell size follows it), whether it is
// a key and the name of the field it shows (copied; may be null). 0 when no table has the
// id, the index is out of range or the column is already defined.
int defbktcol(appctx* app, double id, uint16_t col, uint16_t dattyp, uint16_t key, const char* name);
// Parses a BUCKETTABLE formula for a field (checks on even while a report file is read) and
// makes a table with its columns; *id is the new table's, or 0 when anything failed.
int bldbkttbl(appctx* app, const char* text, datobj* fld, double* id);
// The row whose key cells equal the values, moved up to the insertion mark, or a new row
// with the key cells set; null when memory runs out.
bktrow* putbktrow(appctx* app, bkttbl* t, const bktvals* vals);
// putbktrow, then every non-key cell of the row takes its value (Integer and Number add
// it up, Text and Date keep the newest). 1, or 0.
int addbktval(appctx* app, double id, const bktvals* vals);
// Stores one value into a cell: set, or accumulate. 1, or 0.
int setbktcel(appctx* app, uint16_t dattyp, int set, unsigned char* cel, const void* value);
// 1 when every key cell of the row equals its value.
int cmpbktkey(appctx* app, const bkttbl* t, const bktrow* row, const bktvals* vals);
// Sets the insertion mark to the table's last row and returns it (null: none, or no table).
bktrow* markbktpos(appctx* app, double id);

// Reads, for the fetch layer and the executor. Unknown ids give 0 or null.
uint16_t getbktnumcol(appctx* app, double id);
// A defined column: its datatype, cell size and field name (not to be freed).
int getbktcol(appctx* app, double id, uint16_t col, uint16_t* dattyp, uint16_t* siz, const char** name);
// The row after `row`, or the first row when row is null; null at the end.
bktrow* getbktrow(appctx* app, double id, const bktrow* row);
// One cell: a Text cell as a new heap copy (the caller frees it) and its length, any other
// as the address of the cell and its size.
int getbktcel(appctx* app, double id, const bktrow* row, uint16_t col, uint16_t* dattyp, void** ptr, uint16_t* siz);

// Makes sure a bucket-table query (database type 50) has its table: the id comes from the
// bucket-source field (a parameter's given value, else the field's first value text); with
// the build flag and no id yet, a parameter asks for a field of an open report in the
// dialog "BKTSRC" and a computed field builds the table from its own formula.
// 1 when the id names a table, else message S_NOBKT and 0.
int getbktsrc(inp* q, int bld);

// Fills a list control of a dialog with the names of the report's variables of datatype
// BucketTable that are no parameters; whether there was any.
int lstbktvbl(rptses* ses, win::HWND dlg, int ctl);
// Collects the open reports (the report windows among the MDI client's children, at most
// 100) into the application's session array for the bucket-table source dialog.
void colrptses(appctx* app);
// The bucket-table source dialog "BKTSRC" (its parameter: the query): the collected reports,
// the bucket-table fields of the one selected, another report opened from the dialog; OK
// builds the selected field's table into the query's id and ends with 1, Cancel with 2.
win::LRESULT bktsrcprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
