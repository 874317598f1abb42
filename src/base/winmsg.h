// String-table texts, message boxes and internal errors.
//
// Every user-visible text is a string-table text addressed by number, which a call names by
// its constant in core/strids.h (S_OPNFIL: "Unable to open file %s."). Messages are shown
// through one layer that knows five message types, the quiet (/Q) and suppressed modes and
// their default answers. Internal errors go through the "System Error" box, which names the
// source module and line; the program goes on and the caller decides what to do.
#pragma once

#include <cstdint>

#include "core/strids.h"
#include "win16/forward.h"
#include "win16/wsprintf.h"

struct appctx;

// Message types.
inline constexpr int MSG_EXCL = 0;   // exclamation, OK
inline constexpr int MSG_YESNO = 1;  // question, Yes/No
inline constexpr int MSG_YNC = 2;    // question, Yes/No/Cancel
inline constexpr int MSG_STOP = 3;   // stop, OK
inline constexpr int MSG_OKCAN = 4;  // question, OK/Cancel

// The text in a shared buffer that the next call overwrites ("Failed to load string %d"
// when there is none); lodresstr2 has a buffer of its own and gives "" when there is none.
const char* lodresstr(appctx* app, unsigned id);
const char* lodresstr2(appctx* app, unsigned id);

// True when no one can answer a box or a dialog (no display, or an automation request is
// being served): every box then gives its type's default answer and every dialog ends as
// Cancel, without being shown.
bool noboxes(appctx* app);
// The text of a box that no one sees (skipped, or answered by default), on stderr as one line:
// line breaks become blanks. Batch runs leave the reason for every failure there, in order.
// It allocates nothing of the program's, so the out-of-memory box can use it.
void wrtskpbox(const char* text);

int dspmsgv(appctx* app, int type, const char* caption, unsigned id, win::FmtArgs args);
int dspmsglogv(appctx* app, int type, const char* caption, unsigned id, win::FmtArgs args);
template <class... A>
int dspmsg(appctx* app, int type, const char* caption, unsigned id, const A&... a) {
  const win::FmtArg arr[] = {win::FmtArg(a)..., win::FmtArg()};
  return dspmsgv(app, type, caption, id, win::FmtArgs(arr, sizeof...(A)));
}
template <class... A>
int dspmsglog(appctx* app, int type, const char* caption, unsigned id, const A&... a) {
  const win::FmtArg arr[] = {win::FmtArg(a)..., win::FmtArg()};
  return dspmsglogv(app, type, caption, id, win::FmtArgs(arr, sizeof...(A)));
}
int dsptxtlog(appctx* app, int type, const char* caption, unsigned hlpid, const char* text);
int dspmsgtxt(appctx* app, int type, const char* caption, const char* text);
// The program's own message box: a dialog template built in memory (the sizes and slots in
// dialog units, button labels from the string table, a Help button on every box), run as a
// modal dialog of the program's instance owned by `owner`. The style word has the layout of
// the platform's message-box styles. The button chosen, or -1 when the box was not built.
int msgboxdlg(appctx* app, win::HWND owner, const char* text, const char* caption, win::UINT style);
void dspnotimp(appctx* app);

// An internal error of the current run that comes a ASRTMAX-th time (the same module and
// line) fails the run, so that no internal error repeats without end: with no one to answer
// (noboxes) or in a batch run the program ends at once with EXIT_FAIL, the reason on stderr,
// since the loop that repeats it may never look at the run again; otherwise the context's
// asrtfail is called. Run start forgets the counts (rstasrt).
inline constexpr uint16_t ASRTMAX = 100;
void dspasrt(appctx* app, const char* tag, int line, const char* module);
void rstasrt(appctx* app);
void dspasrtfv(appctx* app, const char* fmt, int line, const char* module, win::FmtArgs args);
template <class... A>
void dspasrtf(appctx* app, const char* fmt, int line, const char* module, const A&... a) {
  const win::FmtArg arr[] = {win::FmtArg(a)..., win::FmtArg()};
  dspasrtfv(app, fmt, line, module, win::FmtArgs(arr, sizeof...(A)));
}
