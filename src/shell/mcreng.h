// The macro engine binding: one engine instance per report session, opened on the first
// macro run with the built-in library and the print callback installed; a macro compiled
// once per instance (a macro file on every run), run as a procedure or a function with
// arguments in value slots; the engine's result turned into the message the user sees; and
// the automatic macros "ReportStart" and "ReportEnd".
//
// Result codes of a run: 0 and 1 success, 2 a run-time error (the error record tells line
// and text), 3 to 9 and any other failure; -1 when no run took place (no instance, or the
// macro did not compile).
#pragma once

#include <cstdint>

#include "shell/mcrdef.h"
#include "trelm/trelm.h"

struct appctx;
struct rptses;

// The session's first macro whose name equals the name ignoring case and whose flags hold
// `flg` (0: any), or null.
mcrdef* fndsesmcr(rptses* ses, const char* name, uint16_t flg);
// Opens the session's instance on first use: the print callback, the built-in library and
// the step limit of [definer] MacroSteps. 1 ready, 0 failed (a trace line says why).
int opnmcreng(rptses* ses);
// Releases the session's hold on its instance; the last hold closes it.
void clsmcreng(rptses* ses);
// Installs the built-in table (resource "BIFFUNCS" of type "BIFDAT") as library "GENMDI"
// with the dispatch export; 1/0.
int insbiflib(appctx* app, trl::HTRL ins);
// Installs TRLPRNT as the instance's print callback.
void setmcrprt(appctx* app, trl::HTRL ins);
// Runs a macro of the active report (a preview's copy runs in its report's session) with
// `cnt` argument values; a function's value goes to `res` (may be null), the error record of
// a run-time error to `errcpy` (may be null), the instance to `ins` (may be null). Every
// failure is shown in an exclamation box but an instance that cannot be opened (trace only).
// The result code.
int runmcr(appctx* app, mcrdef* mcr, const trl::mcrval* args, uint16_t cnt, trl::mcrval* res, trl::trlerr* errcpy,
           trl::HTRL* ins);
// Runs the session's macro of that name ("ReportStart", "ReportEnd") with no arguments,
// the session's automatic-macro flag set meanwhile. 1 when the report has no such macro or
// it ran with result 0 or 1, else 0.
int runautmcr(rptses* ses, const char* name);
// A number argument to 16 bits: types 1, 2, 4, 5 as they are, 3 and 6 their low 16 bits,
// 7 and 8 without their fraction and cut to 16 bits; any other type fails (0).
int cvtmcrint(const trl::mcrval& v, int16_t* out);
// A number argument whole: types 1-6 as they are (6 unsigned), 7 and 8 without their
// fraction when within a long; any other type, or a float beyond a long, fails (0).
int cvtmcrlng(const trl::mcrval& v, int64_t* out);
// 1 for a text (types 10 and 11).
int ismcrstr(const trl::mcrval& v);
// The macro's parameter of that index, or null.
mcrprm* fndmcrprm(mcrdef* mcr, uint16_t idx);
// Export TRLPRNT, the engine's print callback: the text without its final line end (a
// carriage return and line feed, or a line feed) on the status bar. 0.
int trlprnt(trl::HTRL ins, const char* text);
