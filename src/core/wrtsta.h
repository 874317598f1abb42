// The report-file writer's state (document/winsav.cpp) and the RTF export's picture lines
// (document/winrtf.cpp): what the writer keeps between its calls while one file or one
// clipboard text is written. The application context holds the one record: one file is
// written at a time. The report header starts the row state afresh.
#pragma once

#include <cstdint>

struct rptses;

// The row-definition state: the session whose table styles were used last, whether a row
// definition has been written, and its style.
struct rowsta {
  rptses* ses = nullptr;
  int def = 0;
  uint16_t sty = 0;
};

// The hexadecimal line of a picture in an RTF export: lines of exactly 254 characters (127
// bytes).
inline constexpr uint16_t RTFHEXLIN = 254;

struct wrtsta {
  rowsta row;
  bool rowlst = false;  // the last text written ended inside a table row (closed by its "\row")
  char hex[RTFHEXLIN] = {};
  uint16_t hexcnt = 0;
};
