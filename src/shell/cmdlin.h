// The command line and the options file: which report to open and what to do with it
// (preview, print, export to a file, run a macro file), the values of its parameters, the
// diagnostic options (failing allocations, trace letters, a diagnostic command) and the
// printer settings. The parser runs once, before instance set-up, which acts on the flags
// it leaves in cmdflg and on the fields it fills.
#pragma once

struct appctx;

// Walks the program's arguments (argument 0, the program, is skipped).
void prscmdlin(appctx* app);
// Reads an options file: one switch or one extra argument a line.
void rdoptfil(appctx* app, const char* name);
// The printer switches of the command line once more, on the active session: the report
// the command line opened prints as they say, whatever orientation its file keeps.
void aplcmdprt(appctx* app);
// Frees the parameter values and their list.
void frexarg(appctx* app);
// 1 when the command line asks for a batch run (/P, /R or /T, on the command line or in
// its /F options file, or /M with its macro file), read without acting on anything, before
// set-up: with no display such a run is a copy of its own, and a second copy that hands
// over drops it.
int cmdlinbat();
