// Report parameters: the value a parameter takes for a run (asked for at the parameter
// prompt "GETPRM", or its datatype's default when no dialog may be shown), and the design
// dialogs that list, create, edit and delete parameters ("RPTPRM", "DEFPRM", "DEFPRM2").
//
// A parameter is a report variable marked as parameter (DSF_PRM). Its value text for the run
// is kept in the variable's formula field, its prompt text in the column-name field and its
// number in the column-number field. A Date parameter's value text is always written in
// the four-digit-year form of the short-date picture (prmdatpic), whoever gives the value:
// the prompt, the command line, a client or a master report, so that it reads back as the
// day it was.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct datobj;
struct rptses;

// Gives the parameter a value for this run. With the application's no-dialog flag it takes
// the default of its datatype (Text empty, Date 1 January of year 1, any other "0");
// otherwise the user is asked at the parameter prompt. 1, or 0 when the prompt was
// cancelled.
int getprmval(appctx* app, datobj* prm);
// Replaces the parameter's value text by txt: a Date read with the picture pic (null: the
// short-date picture) and written in the four-digit-year form, any other datatype as it
// stands. 0, value unchanged, when the date does not read or memory runs out.
int putprmval(appctx* app, datobj* prm, const char* txt, const char* pic);
// The n-th parameter (from 0) among the report's variables, or null.
datobj* getprmvar(rptses* ses, uint16_t n);
// Creates a Text or Date (datatype typ) parameter of the active report, named prefix +
// counter, and opens its definition; null when the definition was cancelled.
datobj* crerptprm(appctx* app, uint16_t typ);

// The short-date picture of WIN.INI, which dates are typed in at the parameter prompt.
void shtdatpic(char* buf, int size);
// The parameter prompt's controls, shared by the report's parameters and a macro's: the
// prompt text, the value offered and, for a Date (typ), the short-date picture it is typed
// in; the dialog centred.
void iniprmdlg(win::HWND dlg, const char* prompt, const char* val, uint8_t typ);
// The typed value and its picture when the datatype takes it (cct); else 0 with the focus
// back on the value. txt holds PRMVALMAX + 1 bytes, pic 100.
inline constexpr uint16_t PRMVALMAX = 119;
int redprmdlg(appctx* app, win::HWND dlg, uint8_t typ, char* txt, char* pic);

// The dialog procedures: the parameter prompt (lParam the parameter), the report's parameter
// list, and the parameter definition (lParam the parameter, or null for a new one).
win::LRESULT prmdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
win::LRESULT rptprmdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
win::LRESULT defprmdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// Runs the report's parameter list (menu command 219) and the definition it leads to.
int rptprmcmd(appctx* app);
