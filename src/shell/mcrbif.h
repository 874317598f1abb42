// The macros' built-in functions: the export TRELMDISPATCH through which the engine calls a
// built-in by its index (1-38, the table "BIFFUNCS" of src/resources/data/biffuncs.bif),
// and one adapter per index that checks its arguments, converts them and calls the
// automation action the DDE command of the same meaning uses.
#pragma once

#include <cstdint>

#include "trelm/trelm.h"

// Export TRELMDISPATCH: null when the built-in succeeded, else an engine text (ordinal 51)
// with "Error in %s()" and the built-in's error name. While a report runs every built-in
// succeeds at once without acting (a trace line with letter Y says so).
char* trelmdsp(trl::HTRL ins, trl::mcrval* top, uint16_t idx, uint16_t cnt, uint16_t fur, trl::mcrval* res);
// The built-in's name in failure texts ("Unknown function" outside 1-38).
const char* getbifnam(uint16_t idx);
