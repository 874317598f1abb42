// The design view's band table (kept in the application context; document/qlwsct.h fills
// it).
#pragma once

#include <cstdint>

#include "core/lngpnt.h"

struct docobj;

// The design view's band table: where each listed section lies in view coordinates.
inline constexpr int SCTBNDMAX = 25;
struct sctbndent {
  uint16_t ord = 0;  // the section's position in the list, from 0
  uint16_t idx = 0;  // the slot
  lngrct rct{};      // band rectangle with its left set to 0
  docobj* sct = nullptr;
};
struct sctbnd {
  lngrct rct[SCTBNDMAX] = {};  // a slot is free when top and bottom are both 0
  sctbndent ent[SCTBNDMAX];
};
