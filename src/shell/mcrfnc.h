// The report's macro functions as formulas see them: the look-ups by name through which
// the formula parser recognises a call of a user-defined function.
#pragma once

#include "shell/mcrdef.h"

struct appctx;

// The first macro of the active report whose name equals the name ignoring case, whether
// or not it is a function; null when there is none.
mcrdef* fndmcr(appctx* app, const char* name);
// 1 when the active report has a macro marked as a function with that name (ignoring
// case), else 0.
int chkudfnam(appctx* app, const char* name);

struct val;

// Calls a macro function from a formula with the values of its arguments; the result comes
// back converted to the macro's declared type (1 Text, 8 Number, 10 Date). Fewer arguments
// than the macro's parameters: message S_MCRARG. 1/0.
int runudf(appctx* app, uint16_t cnt, val** args, val* res, mcrdef* mcr);
