// The program's entry: one running copy, the application context and the first report
// session, the command line, the instance set-up (printer, screen, tool table, frame,
// accelerators), the command-line work and the message loop; the clean-up after it. Also
// the About command's logo library.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct wndsys;

// The entry called by the start-up code; the exit code (the final WM_QUIT's wParam, 0 when
// start-up fails or another copy runs).
int WinMain(win::HINSTANCE inst, win::HINSTANCE prev, const char* cmdline, int show);
// Instance set-up and the command-line work; 0 when the program must end.
int iniins(appctx* app, int show);
// The command line's work after set-up: the named report opened, then its preview, print
// or export started. A batch run (/P, /R, /T) whose report does not open or whose start is
// refused ends the program with a failure; so does a preview with no display.
void cmdlinwrk(appctx* app);
// The macro file of /M, run whole as its editor's Run would run it; the program ends after
// it. 1 when the macro's result was 0 or 1; else 0, the reason on stderr.
int runcmdmcr(appctx* app);
// The one run the command line asks for (/R wins over /T, /T over /V, /V over /P): 1 when
// run start took it.
int strcmdrun(appctx* app);
// Ends the program with the exit code (the frame goes; the message loop ends).
void endbat(appctx* app, uint16_t code);
// The tables, the first session and the frame; nonzero on success.
int iniapp(appctx* app, wndsys* wnd, int strscr);
// The directory of the module (with a trailing backslash when not empty), followed by the
// file name when one is given, into buf.
char* getmodpth(win::HINSTANCE module, char* buf, uint16_t size, const char* file);
// The directory part of a path, in place, by the rule getmodpth applies.
char* getpthdir(char* path);
// The About command's logo: the library "kdflogo.dll" beside the program, loaded, called
// and freed at once; nothing when it cannot be loaded.
void runlogo(appctx* app);
