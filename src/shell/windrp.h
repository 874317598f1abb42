// File drag-and-drop: the frame takes files dropped on it, and the last file of a drop is
// opened as a report and previewed; the settings dialog of the two drag-and-drop options.
// The shell's drag-and-drop calls are not linked: they are looked up in the system library
// "shell.dll" each time they are needed, and without it drops are neither taken nor handled.
#pragma once

#include "win16/forward.h"

struct appctx;

// On Windows 3.10 and later: whether the window takes dropped files (DragAcceptFiles). The
// frame calls it with 1 when it is made.
void acpdrpfil(appctx* app, win::HWND wnd, int acp);
// The frame's WM_DROPFILES (wParam the drop): the last dropped file is opened as a report
// (its query run) and, when it opened, previewed page by page. A file that is not a
// readable report gets the report reader's message and no window; the drop is freed.
void prcdrpfil(appctx* app, win::HWND wnd, win::WPARAM drop);
// The dialog "DRGDRP" (help 976): check box 551 prints dropped files, 550 previews them,
// kept in the settings "DragDropPrint" and "DragDropPreview" ("On" or "Off", default
// "Off"); OK writes both, Cancel writes nothing. The drop itself reads neither.
win::LRESULT drgdrpprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
