// The trace log, the trace letters and the diagnostic commands.
//
// The log "KALDOR%d.log" (formed with the context's log number, 0) lives in the current
// folder; it is opened for writing on the first line written, so each start (and each
// reopening after the log was closed) begins an empty file. A run that must not meet
// another in the folder (a batch run with no display: the context's `trcfre`) takes
// instead the lowest number no log has yet, creating that file, and keeps it. The file is
// made with mode 0600 and never opened through a link. The writers never test the trace
// letters: callers test their area's bit of trcflg before they build a trace line, while
// messages logged through dspmsglog reach the log whatever the letters. A log that cannot
// be opened is skipped silently and tried again on the next write. A log stops at
// TRCLOGMAX bytes, its last line saying so: a run that loops cannot fill the disk.
#pragma once

#include <cstdint>

#include "win16/wsprintf.h"

struct appctx;

// The trace-flag word, a program global set from trace letters (/D, the /F options file,
// the diagnostic commands).
extern uint16_t trcflg;
enum : uint16_t {
  TRC_P = 0x0001,  // formula parsing and compiling
  TRC_L = 0x0002,  // no area; makes the log unbuffered
  TRC_E = 0x0004,  // engine
  TRC_F = 0x0008,  // database fetch
  TRC_S = 0x0010,  // no area; makes the log unbuffered
  TRC_H = 0x0020,  // help calls
  TRC_X = 0x0040,  // printing and run dispatch
  TRC_Y = 0x0080,  // windows, MDI, DDE, busy cursor
  TRC_O = 0x0100,  // placement of section instances on pages
};

// Clears trcflg, then sets the bit of each letter (upper-cased); other characters count
// for nothing.
void settrcflg(appctx* app, const char* letters);
// Clears every trace letter: trcflg as the program starts (tests call it between cases).
void rsttrcflg();

inline constexpr uint32_t TRCLOGMAX = 16u << 20;  // 16 MB
// The log's last line once it reached TRCLOGMAX.
inline constexpr char TRCCUTLIN[] = "*** The trace log stops here: it reached 16 MB. ***\n";

void wrtlog(appctx* app, const char* text);
void wrtlogln(appctx* app, const char* text);
void wrtlognl(appctx* app);
int wrtlogtxt(appctx* app, const char* text);  // "NULL" for a null text; returns 1

// Formatted lines: wrtlogf into a 500-byte buffer, wrtlogfs into a 200-byte one (short
// trace lines). Both return 1.
int wrtlogfv(appctx* app, const char* fmt, win::FmtArgs args);
int wrtlogfsv(appctx* app, const char* fmt, win::FmtArgs args);
template <class... A>
int wrtlogf(appctx* app, const char* fmt, const A&... a) {
  const win::FmtArg arr[] = {win::FmtArg(a)..., win::FmtArg()};
  return wrtlogfv(app, fmt, win::FmtArgs(arr, sizeof...(A)));
}
template <class... A>
int wrtlogfs(appctx* app, const char* fmt, const A&... a) {
  const win::FmtArg arr[] = {win::FmtArg(a)..., win::FmtArg()};
  return wrtlogfsv(app, fmt, win::FmtArgs(arr, sizeof...(A)));
}

// Closes the log when it is open; a later line opens it again (empty).
void clslog(appctx* app);

// The diagnostic commands, ids 1000 up (the menu-command dispatcher passes them here):
// the dump of the edited text object, the quiet flag toggled, the trace letters "PEFXYS"
// with the database library's trace, both off, the log closed, the database trace alone.
inline constexpr unsigned DBGCMD_DMPTXT = 1000, DBGCMD_QUIET = 1001, DBGCMD_TRCON = 1002, DBGCMD_TRCOFF = 1003,
                          DBGCMD_CLSLOG = 1004, DBGCMD_DBTRC = 1005;
void rundbgcmd(appctx* app, unsigned id);
