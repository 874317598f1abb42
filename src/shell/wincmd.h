// The menu-command dispatcher: every menu, accelerator and tool-bar command ends here,
// called by the active MDI child's window procedure or, when there is none, by the frame;
// and the commands on the layout's selection.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;

// "wnd" is the window that received the command; deferred and repeated commands go back
// to it. The result is mostly ignored by the callers.
win::LRESULT do_mnucmd(appctx* app, win::HWND wnd, win::UINT msg, unsigned id, win::LPARAM lp);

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
