// Typed records and the lists that hold them.
//
// Most records of the program begin with a one-byte structure type and the links to the
// previous and next record of their list; a record type derives from typrec so that the
// header comes first. A list is a head and a tail pointer inside its owner. The functions
// that make records and link lists are in base/lst.h.
#pragma once

#include <cstdint>

struct typrec {
  uint8_t typ = 0;  // structure type (the engine's numbering, shared by all modules)
  typrec* prv = nullptr;
  typrec* nxt = nullptr;
};

struct lst {
  typrec* hed = nullptr;
  typrec* tal = nullptr;
};
