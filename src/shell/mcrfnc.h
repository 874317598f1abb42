// The report's macro functions as formulas see them: the look-ups by name through which the
// formula parser recognises a call of a user-defined function, the call itself with the
// conversions of values both ways, the list of user functions for dialogs, and a macro run
// with its parameters asked for in the prompt "getprm".
#pragma once

#include "shell/mcrdef.h"
#include "trelm/trelm.h"
#include "win16/forward.h"

struct appctx;
struct val;

// The first macro of the active report whose name equals the name ignoring case, whether
// or not it is a function; null when there is none.
mcrdef* fndmcr(appctx* app, const char* name);
// 1 when the active report has a macro marked as a function with that name (ignoring
// case), else 0.
int chkudfnam(appctx* app, const char* name);

// Calls a macro function from a formula with the values of its arguments; the result comes
// back converted to the macro's declared type (1 Text, 8 Number, 10 Date). Fewer arguments
// than the macro's parameters: message S_MCRARG; more are left out. 1/0.
int runudf(appctx* app, uint16_t cnt, val** args, val* res, mcrdef* mcr);
// A report value as a macro value: Text as a string argument that points at the value's
// text, Number as a double, Date as its day (the time of day dropped), Integer and Boolean
// as a long; 0 for a null value, which gives no slot.
int cvtvalmcr(const val* v, trl::mcrval* out);
// A parameter's last prompted text as a macro value by the parameter's type: 1 a string,
// 8 a double, 10 a date read with the short-date picture of WIN.INI [intl]. 0 when the text
// is no value of the type.
int cvtprmmcr(appctx* app, const mcrprm* prm, trl::mcrval* out);
// Fills list box `id` of the dialog with the active report's functions, "Rate(double,date)",
// each with the macro's id in the high word of its item data and 0xFFFF in the low word.
void filudflst(appctx* app, win::HWND dlg, int id);
// Runs a macro after asking for each of its parameters in "getprm" (help id 221); -1 when
// it has no source or a prompt was cancelled, else runmcr's result. A WindowCloseAll of the
// macro closes every window once the run is over.
int runmcrprm(appctx* app, mcrdef* mcr, trl::trlerr* errcpy);
// The dialog procedure of the parameter prompt (lParam: the parameter).
win::LRESULT getprmdlg(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
