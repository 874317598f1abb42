// The dialog layer and dialog utilities: what every dialog procedure shares (centring on
// the frame, the common messages, the nesting stack that keeps the busy state of each open
// dialog), numbers and lengths as the dialogs and messages show them, and the fills and
// checks the dialogs of the query and design parts are built from.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct datobj;
struct inp;
struct qrytbl;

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
// 1 when a report variable is bound to a database column.
int chkcolvbl(appctx* app);
// The formula of a variable made for a query column no field matches: none (null).
const char* getcolfldexp(appctx* app, uint16_t typ);

// ---- filling list boxes and combo boxes ----
// Every fill decides by the control's class: a list box ("ListBox", any case) takes the LB_
// messages, anything else the CB_ messages.

// 1 for a list box.
int islstbox(win::HWND ctl);
// The report's variables that pass the filter: kind VBK_* (0 all), data type -1 any, and with
// skip the variable of the name left out. Text the name, item data the variable's object; a
// list box's horizontal extent becomes the widest name. Then the first item that begins with
// the name (when not empty, ignoring case) is selected. With dlg 0 it only counts. The count.
enum : int { VBK_ALL = 0, VBK_COL = 1, VBK_NOCOL = 2, VBK_PRM = 3, VBK_NOPRM = 4 };
int filvbllst(appctx* app, win::HWND dlg, int item, const char* name, int kind, int skip, int typ);
int filcolvbl(appctx* app, win::HWND dlg, int item);
int filnocolvbl(appctx* app, win::HWND dlg, int item);
int filprmlst(appctx* app, win::HWND dlg, int item, const char* name, int skip);
// All variables (prm) or all but the parameters, of the data type (-1 any).
int filvbltyp(appctx* app, win::HWND dlg, int item, const char* name, int skip, int prm, int typ);
int filvblall(appctx* app, win::HWND dlg, int item, const char* name, int skip, int prm);
// The variables whose formulas name `var` into the list; the list and the second item are
// enabled only when there is one. Whether the variable is used (chkvbluse).
int filvbluse(appctx* app, win::HWND dlg, const datobj* var, int item, int item2);
// The columns of a query's table (read from the database when not read yet): the column's
// name, or "table.column" with qual; item data the column's record. reset empties the
// control first. *wid keeps the widest text's pixels; with ext it becomes the list's
// horizontal extent. The count added.
int filcollst(appctx* app, win::HWND dlg, int item, inp* q, qrytbl* tbl, int reset, int qual, int* wid, int ext);
int filqrycol(appctx* app, win::HWND dlg, int item, inp* q, qrytbl* tbl, int reset, int qual);
// The group-break kinds of a data type in a combo box: "(None)" always, then those of the
// type; item data the kind; the kind `sel` is selected.
void filbrklst(win::HWND dlg, int item, uint16_t typ, uint16_t sel);
// Adds the text to a list box and raises *wid to its width in the context; the index.
int inslstitm(appctx* app, win::HDC dc, win::HWND dlg, int item, const char* text, int* wid);
// Selects an entry and tells the dialog, as a click would (notification 1, posted).
void setlstsel(win::HWND dlg, int item, int idx);

// ---- texts and numbers in dialog items ----

// The item's number (at most 19 characters read); 1.
int getdlgdbl(win::HWND dlg, int item, double* out);
int16_t getdlgnum(win::HWND dlg, int item);
// Appends to the item's text; of the text it had, the first 99 characters are kept.
void apddlgtxt(win::HWND dlg, int item, const char* text);
// Inserts at the edit's insertion point.
void insedttxt(win::HWND dlg, int item, const char* text);
// The list's selected text inserted at the edit's insertion point; LB_ERR without a
// selection, else 0.
int inslstsel(win::HWND dlg, int lstitem, int edtitem);
// A heap copy of the window's text in *out, null when it is empty; 0 only when memory is
// short.
int getwndtxt(appctx* app, win::HWND wnd, char** out);
// The pixel width of the text in the bold 8-point "Helv" of the screen.
int getdlgtxtwid(appctx* app, win::HDC dc, const char* text);
// The file a dialog names: the file item's text, or the directory item's text, a backslash
// and it when the text names no folder; the default extension (with or without its point)
// when the name has none. An existing file asks S_REPFIL; a new one must be creatable: its
// folder exists and may be written to (asked of the system, so no empty file is left
// behind). 1 with the DOS path in out (256 bytes); 0 with the focus back on the file item.
int chkdlgfil(appctx* app, win::HWND dlg, int filitem, int diritem, const char* defext, char* out);
// Folds a dialog at a hidden marker control (fold 1): its full size kept in the marker's
// text as "%05u %05u", the controls that reach the marker's right or bottom edge disabled,
// the dialog cut at them; unfolds it (fold 0) to the kept size, the controls enabled again.
void fldwnd(appctx* app, win::HWND dlg, int marker, int fold);
