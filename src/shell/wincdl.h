// The common dialogs as the program fills them in one way for all callers: the frame owns
// them, the chosen path lies in the context's file-name buffer (appctx::cdlfil, so a caller
// copies it before the next file dialog), the help id is set and the status bar says how to
// get help while the dialog is up, and the dialog nesting stack is kept around it.
#pragma once

#include <cstdint>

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
