// Run start: the one entry for every kind of run (preview, printer, export to a file or to
// the memory output). It refuses a second run, prepares the report (its query, the group
// check, snaking columns), makes the run record and the main report's output record, opens
// the destinations and hands the run to the run driver through the frame's WM_RUNRPT. Also
// the set-up of an output's page fields, the progress text, the page commands and the
// windows disabled during a run. Nothing is composed here: the run driver runs the engine,
// which hands section instances to the page composer (bckrun.h).
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct bckrpt;
struct bckrun;
struct rptses;

// Starts a run of the active report: runflg (RUN_*), the export format and file name, the
// page range of printer and export output (0: no limit), the printing context and whether
// the run is silent (no ReportStart macro, no query preparation, no completion event).
// The printing context is the run's from the call: its print job ends it, and a run that is
// refused deletes it. 1 when the run was started (and, for a synchronous start, done); 0 when
// refused or failed.
int runrpt(appctx* app, uint16_t runflg, uint16_t expfmt, const char* filnam, uint32_t fstpag, uint32_t lstpag,
           win::HDC prtdc, int silent);
// Prepares the report's query: its SQL text, the binding of the report's fields. 1 = ready.
int prprptqry(rptses* ses, int skip);
// The label section's text must use one table style; 1 = go on.
int chklblsty(appctx* app);
// Sets up the snaking columns of an output (sub: a subreport's); with check the page width
// they need is confirmed with the user. 1 = go on, 0 = declined.
int inisnkcol(bckrpt* rpt, int sub, int check);
// Starts the output of one report from y: its page fields and, for the main report (sub 0),
// WM_RUNRPT to the frame (sent for a synchronous run, else posted). 1.
int pstrunmsg(bckrpt* rpt, int32_t y, int sub);
// The progress text of the current page in the status bar and the print-abort dialog.
void shwpagsts(bckrpt* rpt, int printing);
// The page-navigation buttons and menu commands: state 0 normal, 2 greyed; last greys Next
// Page and Last Page.
void setpagcmd(appctx* app, uint16_t state, int last);
// Enables or disables the windows that must not be used during a run.
void enbrunwnd(bckrun* run, rptses* ses, int enable);
// Frees a session's run record and its composed page.
void frerunrec(appctx* app, rptses* ses);
