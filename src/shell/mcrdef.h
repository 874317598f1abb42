// Macro records of a report: its macro definitions and their parameters, kept in the
// report session's macro list and written to and read from the report file.
#pragma once

#include <cstdint>

#include "base/lst.h"

// Macro flags.
enum : uint16_t {
  MCF_FNC = 0x0001,  // a function formulas may call (else a procedure)
  MCF_CMP = 0x0002,  // compiled: the handle is valid for the current instance
  MCF_FIL = 0x0004,  // loaded from a macro file, never kept compiled
};

// A macro definition, structure type 32.
struct mcrdef : typrec {
  uint16_t id = 0;      // macro number (list-box item data)
  char* nam = nullptr;  // compared ignoring case
  char* desc = nullptr;
  char* src = nullptr;  // source text; null for a new file macro
  uint16_t restyp = 0;  // result datatype of a function: 1 Text, 8 Number, 10 Date
  uint16_t prmcnt = 0;
  lst prmlst;           // mcrprm records
  uint16_t cmphdl = 0;  // handle from the engine's compile call
  uint16_t flg = 0;     // MCF_*
};

// A macro parameter, structure type 26.
struct mcrprm : typrec {
  uint8_t valtyp = 0;   // 1 string, 8 double, 10 date
  uint16_t idx = 0;     // from 1
  char* val = nullptr;  // the last value entered at the parameter prompt
};
