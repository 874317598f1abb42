// The picture import's state (output/picimp.cpp): the six filter modules as loaded, the DIBs
// they made that the program still holds, and the picture palette. The application context
// holds the one record.
//
// A DIB goes back through the module that made it, so each one the program holds is listed
// with its size (which the checks and the drawing need) and its module. A module stays
// loaded while it has DIBs out, even once the filters are freed: the last DIB given back
// unloads it.
#pragma once

#include <cstdint>
#include <vector>

#include "win16/forward.h"

inline constexpr int PICFLTCNT = 6;  // BMP, PCX, GIF, JPG, TGA, TIF, in that order

struct picflt {
  win::HMODULE mod = nullptr;  // null: not loaded
  uint32_t dibcnt = 0;         // its DIBs the program holds
  bool frelat = false;         // freed while DIBs were out: unloaded with the last
};

struct picdib {
  void* dib = nullptr;
  uint32_t siz = 0;
  uint16_t flt = 0;  // the filter table's index of the module that made it
};

struct picsta {
  picflt flt[PICFLTCNT];
  std::vector<picdib> dibs;
  win::HPALETTE pal = nullptr;  // the palette of the last picture made a bitmap; null: the stock one
};
