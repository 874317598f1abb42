// The printer device: which printer is selected (WIN.INI's default printer, or one chosen
// by name), its device mode kept per report session, the information context that measures
// text in printer terms, the printing device context, the page size and printing offset
// in twips, and the print job with its abort procedure and the print-abort dialog.
//
// The program works without a printer: the display stands in, a letter-size page is
// assumed, and "printer not defined" is said once until a printer is found again.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;

// The names of the selected printer, each into a buffer of at least 80 bytes (or null);
// 1, or 0 when there is none.
int getprtnam(appctx* app, char* drv, char* dev, char* port);
// Selects the printer of WIN.INI [devices] named `dev` (ignoring case, or the printer whose
// first port is `dev`), or with a port given the printer of exactly that name on that
// port; the session and the application take its device mode, the information context
// and the printer's faces are made again. 1 when found; 0 while a report runs.
int selprtnam(appctx* app, const char* dev, const char* port);
// A new moveable block with the selected printer's default DEVMODE, or 0.
win::HGLOBAL getdevmod(appctx* app);
// A new moveable copy of a DEVMODE block (landscape: 1 when its orientation is landscape);
// 0 for an empty block or no memory.
win::HGLOBAL cpydevmod(win::HGLOBAL hdm, uint16_t* landscape);
// 1 when the printer driver lists the paper size.
int chkprtsiz(appctx* app, int16_t code, win::HGLOBAL hdm);
// Sets the paper size of the active session when the driver lists it: the information
// context is made again and the session takes the page size and printing offset of the
// new paper. 1 on success; 0 without an active session or for a size the driver lacks.
int setprtsiz(appctx* app, int16_t code);
// Sets the default paper source of the active session; 1 on success.
int setprtsrc(appctx* app, int16_t bin);

// A printing context of the selected printer with the active session's DEVMODE, mapped in
// twips; a display context (after "printer not defined", said once) when the printer
// cannot be opened.
win::HDC creprtdc(appctx* app);
// The printer information context, the same way, with the session's DEVMODE or else the
// default one; keeps the printer's resolution in the context.
win::HDC creprtic(appctx* app);
// Replaces the context's information context (restored and deleted) by a new one with
// one SaveDC on it.
void rstprtic(appctx* app);
// The physical page size and the printing offset in twips (12240 × 15840 and no offset
// without a printer: result 0); `dc` or, when 0, a printing context made for the call.
int getpagsiz(appctx* app, win::POINT* size, win::POINT* off, win::HDC dc);
void updpagoff(appctx* app, win::HDC dc);
// Orientation of the active session: 1 landscape, else portrait; 1 when it changed.
int setprtori(appctx* app, int ori);

// The print job: starts once on the printing context (returned); ends it if it started,
// or with `drop` (its run failed) drops it: nothing is printed, a PDF file keeps its old
// content. 0 when the printer could not end the job.
win::HDC begprtjob(appctx* app, win::HDC dc);
int endprtjob(appctx* app, int drop = 0);
// The job's abort procedure: keeps the program answering while it prints; 0 once the run
// is cancelled.
win::BOOL prtabtprc(win::HDC dc, int code);
// The print-abort dialog "PRTABR": Cancel (and Esc) cancels the run and posts
// "Printer.Canceled", Pause holds the run after each page, Resume lets it go on.
win::LRESULT prtabrprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
// The print-abort dialog's line of text (item 204); nothing without a dialog.
void setprtabrtxt(win::HWND dlg, const char* txt);
// Closes the print-abort dialog (0: none).
void clsprtabr(win::HWND dlg);
