// The menu-command dispatcher: every menu, accelerator and tool-bar command ends here,
// called by the active MDI child's window procedure or, when there is none, by the frame;
// and the commands on the layout's selection.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;

// Commands the dispatcher knows by name (the others are numbers in its table).
inline constexpr unsigned CMD_PRT = 104, CMD_PRVRUN = 110, CMD_EXPRUN = 112;     // print, preview, export runs
inline constexpr unsigned CMD_PRTRPT = 117, CMD_FSTPAG = 119, CMD_EXPRPT = 217;  // their menu commands
inline constexpr unsigned CMD_RCNFIL = 120;                                      // recent files 1-4: 120-123
inline constexpr unsigned CMD_BCKLAY = 252;                                      // editing of the page background layer
inline constexpr unsigned CMD_ALNLFT = 404;                                      // paragraph alignments 0-3: 404-407
inline constexpr unsigned CMD_BACKUP = 605, CMD_SELTXT = 606, CMD_SHWQRY = 607;  // the option switches
inline constexpr unsigned CMD_HLPIDX = 800;

// "wnd" is the window that received the command; deferred and repeated commands go back
// to it. The result is mostly ignored by the callers.
win::LRESULT do_mnucmd(appctx* app, win::HWND wnd, win::UINT msg, unsigned id, win::LPARAM lp);

// Cancels the run of the active session's report, when it runs (the page wait ends too).
void cnlactrun(appctx* app);
// The active session's report window takes the name (when not empty) as its title.
void setrptttl(appctx* app, const char* file);
// Into or out of editing the page background layer: the background, or else the first
// other section, becomes the edited text (a beep when there is none); the panes repaint
// and the menu item's check mark follows.
void tglbkglay(appctx* app);

// Deletes the selection. With flag 0 (delete, cut) a selected section is removed; with
// flag 1 (paste replacing a selection) a selected section only loses its text. The last
// section besides the Background is never deleted.
void delwrk(appctx* app, int flg);

// Copies the selection to the clipboard: a text range or a section as the report-file
// dialect under "Rich Text Format". 1 when something went on the clipboard, 0 otherwise
// (the caller beeps).
int cpysel(appctx* app);
// Pastes the clipboard at the insertion point: report text ("Rich Text Format") through
// the report reader, its table styles merged into the report's, else plain text with its
// tabs as blanks; beeps when there is neither.
void pstclp(appctx* app);
