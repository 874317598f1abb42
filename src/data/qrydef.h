// The definition records of a query: its tables, selected columns, links, conditions,
// sort entries and saved field bindings, and the rows its query window caches. Each is a
// typed record (type byte, previous and next links) kept in one of the query's lists and
// freed with it through frerec, which frees the texts it owns.
#pragma once

#include <cstdint>

#include "base/lst.h"

struct qrytbl;

// A condition, structure type 14.
struct qrycnd : typrec {
  char* dsptxt = nullptr;  // the line shown in the condition dialog
  char* coltxt = nullptr;  // table, a point and column, or a parameter name
  uint16_t opr = 0;        // operator: its text, S_OPREQ to S_OPNOTNUL
  char* val = nullptr;     // a literal or the name of a report parameter
  uint16_t flg = 0;        // low four bits the value kind (2 parameter); next four: joined by "or"
};

// A column of a table, structure type 15.
struct qrycol : typrec {
  char* nam = nullptr;  // as the database reports it
  uint16_t dattyp = 0;
  qrytbl* tbl = nullptr;  // the owning table
  uint16_t rsv = 0;
};

// A link between two tables, structure type 16.
struct qrylnk : typrec {
  char* dsptxt = nullptr;  // the line shown in the link dialog
  char* tbl1 = nullptr;    // first table (short form)
  char* col1 = nullptr;
  char* tbl2 = nullptr;
  char* col2 = nullptr;
  void* rsv = nullptr;
  uint16_t flg = 0;  // 1 outer join
};

// A sort entry, structure type 17.
struct qryord : typrec {
  qrycol* col = nullptr;
  char* colnam = nullptr;  // kept for the message shown when the column is removed
  char* tblnam = nullptr;
  uint16_t flg = 0;  // 1 descending
};

// Table flags.
enum : uint16_t {
  QTF_COLERR = 0x0001,  // reading the table's columns failed
  QTF_IDXCRE = 0x0002,  // the index text names an index the program created
  QTF_TMPCRE = 0x0004,  // the same for the temporary index text
  QTF_COLRED = 0x0010,  // the table's columns have been read
};

// A table of the query, structure type 19.
struct qrytbl : typrec {
  char* nam = nullptr;     // data file path, table name or parameter name
  char* rsv = nullptr;     // null at creation
  lst collst;              // the table's qrycol records
  uint16_t flg = 0;        // QTF_*
  char* idxspc = nullptr;  // index text: the index files or keys (dBASE-format types)
  char* tmpidx = nullptr;  // temporary index text
  uint16_t idxknd = 0;     // 1 NDX, 2 MDX, 3 NTX
};

// A saved binding of a report field to a result column, structure type 20.
struct fldmap : typrec {
  char* varnam = nullptr;
  char* colnam = nullptr;
  uint16_t colnum = 0;  // from 1; 0 = bound to no column
  char* tblnam = nullptr;
};

// A cached cell of a query-window row, structure type 21.
struct qrycel : typrec {
  char* txt = nullptr;
};

// A cached row of a query window, structure type 22.
struct qryrow : typrec {
  lst cellst;  // qrycel records
};
