// A date and time stamp (a report's creation and revision stamps); base/winutl3.h reads
// the clock into one and formats it.
#pragma once

#include <cstdint>

struct dattim {
  uint8_t day = 0, mon = 0;
  uint16_t yea = 0;
  uint8_t hou = 0, min = 0, sec = 0, hun = 0;
};
