// The macro editor (class "QLWMacroEditor"): an MDI child with a plain multi-line edit that
// shows a macro of a report (embedded) or a macro file (plain Lua source, below 64 KB).
// The window holds a copy of the session it was opened from (kind SES_MCR) and, in its
// second window long, the editor's own record: the macro shown, the edit control and the
// macro file's name. The macro list dialog "edtmcr" and the define-macro dialog "defmcr"
// keep a report's embedded macros.
#pragma once

#include <string>

#include "win16/forward.h"

struct appctx;
struct mcrdef;
struct rptses;

// The editor's own record (window long 1).
struct mcredt {
  mcrdef* mcr = nullptr;
  win::HWND edt = nullptr;  // the edit control, id 505
  char* fil = nullptr;      // the macro file, heap; null for an embedded macro or a new file
};
inline constexpr int IDC_MCREDT = 505;

// A macro record read from a macro file (null name: an empty new file); null, after the
// message that says why, when the file cannot be opened or read or is 64 KB or larger.
mcrdef* redmcrfil(appctx* app, const char* name);
// Reads a macro file (or starts an empty one) and opens an editor for it; the editor, or 0.
win::HWND opnmcrfil(appctx* app, const char* name);
// The Open dialog for a macro file (filter "KALDO macros (*.mcr)"), then an editor for the
// file chosen; with run the editor is asked to run it at once (and closes after the run).
// The editor, or 0.
win::HWND opnmcrdlg(appctx* app, int run);
// An editor for a macro record (titled by its name, else "MACRO<n>"); 0 when it cannot be
// made (the record is then the caller's).
win::HWND cremcredt(appctx* app, mcrdef* mcr);
// Writes the editor's macro source to the file: a temporary file beside it, flushed and put
// in the old file's place only when every byte was written, so a failed save keeps the old
// file whole. 1, or 0 after message S_MCROPN or S_MCRWRT (the changed flag kept).
int savmcrfil(appctx* app, win::HWND wnd, const char* name);
win::LRESULT mcrwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The editor's commands and the edit control's notifications.
win::LRESULT mcrcmd(win::HWND wnd, unsigned id, unsigned code);
// The record of an editor window, or null.
mcredt* mcredtof(win::HWND wnd);
// The editor that shows the macro, or 0.
win::HWND fndmcredt(appctx* app, const mcrdef* mcr);

// Appends a macro record to the end of the session's macro list.
void addsesmcr(rptses* ses, mcrdef* mcr);
// The source a new macro starts with: "function NAME(mp1, ...)", an empty line and "end",
// the lines ended by carriage return and line feed.
std::string mcrskl(const char* nam, unsigned prmcnt);
// The macro list (list 626; Edit 623, New 624, Delete 625, Run 641) and the define-macro
// dialog (name 627, description 628, parameter count 629, parameters 630, their types 631
// string, 632 number, 633 date, results 636 Text, 637 Number, 638 Date, 639 procedure;
// OK 1, OK and edit 640).
win::LRESULT edtmcrdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
win::LRESULT defmcrdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The parameter list of "defmcr" resized to the count: entries cut from the end, or new
// "mp<n>" entries of type Number appended; the first selected when none is.
void sizprmlst(win::HWND dlg, int cnt);
