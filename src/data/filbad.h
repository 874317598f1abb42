// The dialog that asks for a data file or report file that is not where its report says
// ("DB_FILBAD", help id 966): edit 506 holds the name and takes the new one; OK accepts
// it only when the file exists (chktblfil on the given query), else message S_BADFILNAM and the
// dialog stays; an accepted name marks the active report changed.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct inp;

// The dialog's parameter record.
struct filbadprm {
  char* nam = nullptr;  // the name: 257 bytes, shown and written back on OK
  uint16_t val = 0;
  const char* flt = nullptr;  // the file filter for browsing (text, zero, pattern, zero, zero)
  inp* qry = nullptr;         // the query whose table file is asked for, or null
};
inline constexpr uint16_t FILBADLEN = 257;

win::LRESULT filbaddlg(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
