// The common dialogs as the program fills them in one way for all callers: the frame owns
// them, the chosen path lies in the context's file-name buffer (appctx::cdlfil, so a caller
// copies it before the next file dialog), the help id is set and the status bar says how to
// get help while the dialog is up, and the dialog nesting stack is kept around it.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;

// The Open dialog for an existing file: the initial name (or none), the default extension,
// the filter pairs (null: "All Files"), the initial folder, a buffer for the chosen file's
// base name and its size, the title's string id (0: the platform's title), the filter index
// (in and out; null: the first) and the help id. The chosen path, or null when cancelled.
const char* getopnfil(appctx* app, const char* init, const char* defext, const char* flt, const char* dir, char* title,
                      uint16_t titlesiz, unsigned titleid, uint16_t* fltidx, uint16_t hlpid);
// The Open dialog for a database file: the type's default extension and filter, the folder
// of the setting "DBDirectory" (else the current one), which the chosen file's folder then
// becomes; help id 969. The chosen path, or null.
const char* getdbsfil(appctx* app, const char* defext, const char* flt);
// The Save As dialog: as the Open dialog, with the caption given (null: the platform's)
// and the command as help id. For Save As of a report (command 103) the dialog carries the
// program's template "FILSAVAS", whose "Lock Report" box sets APF_LOCKED (the locked form is
// written); it is cleared first in every case. An existing file is replaced only after a
// question. The chosen path, or null when cancelled.
const char* getsavfil(appctx* app, const char* init, const char* defext, const char* flt, const char* dir, char* title,
                      uint16_t titlesiz, const char* cap, uint16_t* fltidx, uint16_t cmd);
// The Print dialog ("PRTDLG"), or the Print Setup dialog with setup, on the report's own
// DEVMODE (the active session's report record), else on *hdm. The chosen printer becomes
// the program's (its information context and faces made again, the open report laid out
// for its page); OK in the Print dialog starts the print run over the pages chosen (0 to 0:
// all). 1 after OK, 0 after Cancel (message S_CDLERR when the dialog failed).
int prtdlg(appctx* app, int setup, win::HGLOBAL* hdm);
// Writes the folder of a path (up to its last backslash or slash) as the setting.
void wrtinidir(appctx* app, const char* key, const char* path);
