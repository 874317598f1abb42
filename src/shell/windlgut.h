// The dialog layer and dialog utilities: what every dialog procedure shares (centring on
// the frame, the common messages, the nesting stack that keeps the busy state of each open
// dialog), and numbers and lengths as the dialogs and messages show them.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct datobj;

// The nesting stack: a dialog's opening pushes the busy count (at most ten entries; an
// eleventh is the internal error "maxdlgnst" and is not written), its end pops it.
void maxdlgnst(appctx* app);
void popdlgnst(appctx* app);
// The common handling of every dialog procedure: enabling the parent as the last dialog
// ends, activation, and the hourglass over a dialog while the program is busier than when
// the dialog opened. Its own result for the messages it handles, else 0.
win::LRESULT prcdlgmsg(appctx* app, win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);

// A number as text: picture "#" without decimals, else the default picture cut after the
// given number of decimals; then a blank and the unit name when one is given. out holds
// at least 64 bytes.
void cvtdbltxt(appctx* app, double val, uint16_t dec, const char* unit, char* out);
// A length in the report's unit (inches, or centimetres when the session's unit is 1),
// with the unit's name.
void cvttwptxt(appctx* app, int32_t twp, char* out, uint16_t dec);
// Centres a dialog over the frame's client area (at its origin when the dialog is larger),
// kept above the screen's bottom edge.
void ctrdlgwnd(win::HWND dlg);
// A number in a dialog item (cvtdbltxt), with the unit's name when one is given.
void setdlgdbl(appctx* app, win::HWND dlg, int item, double val, uint16_t dec, const char* unit);
// The same with the report unit's name.
void setdlgmsr(appctx* app, win::HWND dlg, int item, double val, uint16_t dec);

// 1 when the variable is used: its own use count is not 0, or another variable's formula
// names it.
int chkvbluse(appctx* app, const datobj* var);
// 1 when a query of the active report uses the variable: as the bucket-table source of a
// bucket-table query, named in a hand-written SQL text, or as the value of a parameter
// condition.
int chkqryvbl(appctx* app, const datobj* var);

// Fills a combo box with the group-break kinds of a datatype, each kind its item data:
// "(None)" (0) always, "Groups of N" (1) for Number, "First N characters" (2) for Text,
// "Year", "Quarter", "Month" and "Week" (3-6) for Date; the kind `sel` is selected.
void filbrklst(win::HWND dlg, int cmb, uint16_t typ, uint16_t sel);
