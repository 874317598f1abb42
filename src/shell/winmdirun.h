// The run driver (winmdirun.cpp): a whole report run inside the frame's run message, with
// its report stack.
#pragma once

#include "core/appctx.h"

struct bckrpt;
struct bckrun;

// Runs the report of the output record inside the frame's run message: the engine over the
// main report, the reports it pauses for, the clean-up of a failed run, and the end of the
// program after a batch run (nonzero exit code when the run failed). Only the frame's
// handling of WM_RUNRPT calls it.
int runrptdrv(appctx* app, bckrpt* main);
// Appends an output record to the run's report stack.
void pshrunstk(appctx* app, bckrun* run, bckrpt* rpt);
