// The crosstab definition of a report: its row fields, value fields and column field, and
// how the column categories are grouped. The report session holds it; a report without a
// crosstab has none.
#pragma once

#include <cstdint>

#include "base/lst.h"

// A row field or value field of the definition, structure type 30.
struct crsfld : typrec {
  char* nam = nullptr;  // the field's name (heap)
  uint16_t sumcod = 0;  // value fields: the summary code (1 Count, 2 Sum, ...)
  uint16_t dattyp = 0;  // value fields: the datatype
};

struct crsdef {
  lst rowlst;              // row fields (crsfld)
  lst vallst;              // value fields (crsfld); not stored in the report file
  char* colfld = nullptr;  // the column field's name (heap), or null
  uint16_t grpknd = 0;     // interval kind of the column categories (0 none, 1-6)
  int32_t grpsiz = 0;      // its size N
  uint16_t colcnt = 0;     // count of column values, written by the run engine
};
