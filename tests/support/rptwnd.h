// A report session as a new report window has it, for reading report files into: the page
// root with its Background section, table style 0, the settings fonts of the font table on
// the printer information context.
#pragma once

#include "support/testapp.h"

namespace kaldotest {

void opnrptwnd(TestApp& t);
// Back to the window's empty document, with the state one read leaves behind cleared.
void emprptwnd(TestApp& t);
// Frees everything the window holds.
void clsrptwnd(TestApp& t);

}  // namespace kaldotest
