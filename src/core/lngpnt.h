// A point and a rectangle of the document: longs in twips (1440 per inch).
#pragma once

#include <cstdint>

struct lngpnt {
  int32_t x, y;
};
struct lngrct {
  int32_t lft, top, rgt, btm;
};
