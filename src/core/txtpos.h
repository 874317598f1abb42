// A position in a text (the records of a text are in document/txtobj.h).
#pragma once

#include <cstdint>

struct blk;

// A position in a text: a block and an offset. In a text block the offset runs from 0 to
// the length; on a field or subreport block it is 0 (before it) or 1 (after it).
struct txtpos {
  ::blk* blk = nullptr;
  uint16_t off = 0;
};
