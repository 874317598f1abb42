// Report file commands: opening and saving report files, the recent-file list, the
// common-dialog filter texts, closing report windows and emptying a report document.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct rptses;

// Opens a report file into a new report window: the window and its session, the file read
// into the document (with qry the report query runs while it is read), the window titled
// with the file's name, the file the most recent one. keep marks an open from inside
// another open (a subreport): the display stays suppressed and the recent files alone.
// Refused while a report runs (message S_OPNRUN) or the active report is being built. 1 when
// the report is open; 0 (the window closed again) otherwise.
int opnrptfil(appctx* app, const char* file, int qry, int keep);
// Closes a report-related window: the active report's own window directly, any other
// through the MDI client; mouse messages still queued for the tool bar are dropped.
void clsmdiwnd(appctx* app, win::HWND wnd);

// Appends one filter pair built from a string-table text that ends with a file pattern in
// parentheses, such as "BMP files (*.bmp)": the text, a zero, the pattern, a zero, and the
// final zero of the whole filter. With an old filter the pair replaces its final zero and
// the old buffer is freed (also when the new one cannot be made). *len holds the filter's
// length with its final zero. Null when memory runs out.
char* makfilflt(appctx* app, char* old, unsigned id, uint16_t* len);
// Frees the active document's contents: the selection and every section; with all also
// the variables, the query-column table and the queries (the variable-name counter
// starts again), the macros, the crosstab definition and the parameter-name prefix; the
// table styles but style 0; the file name and the summary texts.
void clrdocdat(appctx* app, int all);
// clrdocdat, then a new Background section; the report counts as unchanged.
void clrrptdoc(appctx* app, int all);

// Saves the session's report to the file (a report's own name, a DOS name or a path). The
// report is written beside the file under a temporary name, flushed, and takes the file's
// place only when every part was written: a failed save (message S_WRTFIL, or S_OPNFIL when the
// file cannot be made) leaves the old file as it was. With "BackupFiles" the old file is
// kept as the backup, the name with its extension replaced by "bak" ("Unable to backup
// file" when that fails; the save goes on). A saved report is no longer changed, its
// revision stamp and last editor are brought up to date, the file becomes the most recent
// one and the event "File.Save;<file>" goes to the client. 1/0.
int savrpt(const char* file, rptses* ses);
// The writers of a complete report file in their order, for the active session ses (the
// face table is left to frewrtfnt). 1/0, after the writer's message.
int wrtrpt(appctx* app, int fd, rptses* ses);
// Makes the file the most recent one of the recent-file list (names compared exactly: on
// this system two names that differ in case are two files) and writes the list.
void addrcnfil(appctx* app, const char* file);
// Save (102) and Save As (103) of the session's report, or of a macro editor's file (683
// and 684 too; the macro's file and the "mcr" filter in place of the report's): Save with a file name writes it
// there at once (null); otherwise the Save As dialog asks for the file, which becomes the
// report's file and the "ReportDirectory" setting's folder, unless the dialog's "Lock
// Report" box was ticked: then the locked form goes to that file and the report keeps its
// name. The chosen path (in the shared file-name buffer), or null; null too when the save
// failed, and the report then keeps its old name.
const char* savasdlg(rptses* ses, unsigned cmd);
