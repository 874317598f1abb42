// The query-column table and the binding of report fields to result columns (module
// windlgva). The report session keeps one entry per result column of the report query,
// in column order; the binding gives each database field of the report its column: by the
// mapping saved with the report, by column name, by variable name, and makes a new field
// for each column no field has the name of (a second column NAME gives NAME_2). The
// binding is saved back into the query as its field-mapping list.
#pragma once

#include <cstdint>

struct appctx;
struct datobj;
struct rptses;

// An entry of the query-column table.
struct qrycolent {
  char* nam = nullptr;  // column name (heap); a column without one is named "field%d"
  uint16_t dattyp = 0;  // value datatype
  uint16_t len = 0;
  char* tblnam = nullptr;                       // the query table the column comes from (heap), or null
  datobj* bndfld = nullptr;                     // the variable bound to the column by name
  uint16_t dupnum = 0;                          // 0 for the first column of a name, then 1, 2, ...
  uint16_t dbstyp = 0, dbsdig = 0, dbsscl = 0;  // database datatype, digits, scale
};

// Rebuilds the active session's table from the report query's columns and binds with the
// columns' types copied into the fields.
int qcqt(appctx* app);
// Binds the fields to the table as it is, copying no types.
int bndfldcol(appctx* app);
int bndfld(appctx* app, int cpy);
// Every database field loses its column and its mapped-to-nothing mark.
void clrfldcol(appctx* app);
// Saves the binding as the report query's field-mapping list.
int cnm(appctx* app);
// The entry's datatype, length, database datatype, digits and scale into the variable, its
// table name when it has one, and the column name when one is given. An entry of datatype
// Unknown (a column with no type of its own) leaves the variable its own type.
int cpycolfld(appctx* app, const qrycolent* ent, datobj* var, const char* colnam);
// The first "field%d" from *cnt on that no entry and no other field goes by (a new heap
// text); *cnt then holds the next number to try.
char* mkfldnam(appctx* app, uint16_t* cnt, const char* colnam, const char* tblnam);
// Appends an entry with copies of the names to the active session's table (the report
// reader's column words); 0 when memory runs out (after the box).
int addqrycolent(appctx* app, const char* nam, uint16_t dattyp, uint16_t len, const char* tblnam);
// Frees the entries, their names and the table; the count becomes 0.
void freqrycol(rptses* ses);
