// The outputs of a run, called by the page composer's page output for each finished page,
// in the order preview, printer, export: the preview's page wait and the drawing of each
// placed object into it; the printing of a page in the printer's bands; the export file
// or memory output in RTF or tab-separated text, opened by run start and closed at the
// run's end.
//
// Text export (expfmt 1) is plain 8-bit text without header or trailer: the characters of
// each text block, the value text of each field, CR LF after a paragraph (TAB when the next
// paragraph is a later cell of the same table row), and FF between pages.
#pragma once

#include <cstdint>

#include "win16/forward.h"

struct appctx;
struct bckrpt;
struct bckrun;
struct docobj;
struct pgh;

// ---- preview (bckprv.cpp) ----

// Shows the composed page (the page commands, the status text) and, with hold, waits in a
// nested message loop until Next Page, Last Page, Esc or the preview's closing; a close
// sets the cancel bit and is posted again, to be carried out after the run.
void bckprvpag(bckrpt* rpt, int last);
// Draws a newly placed object into the preview (and scrolls to it when not holding).
void drwplcobj(bckrpt* rpt, docobj* obj);
// Draws the part of a label row from x on (page twips): the label that joined it last.
void drwplclbl(bckrpt* rpt, docobj* row, int32_t x);
// Scrolls the preview down in 360-twip steps until the bottom is visible.
void scrprvpag(bckrpt* rpt, int32_t bottom);
// Scrolls the preview to the page's top left and invalidates it whole, to be erased to its
// class background and painted from the composed page; with `now` it is painted at once.
void scrprvtop(bckrun* run, int now);
// Lays out the text of every object of the shown page again for the preview's scale.
void updprvpag(appctx* app);

// ---- printer ----

// Prints the composed page band by band (pages outside the print range are skipped); each
// section on the page is handed to the section notification once per page. 1 always.
int bckprtpag(bckrpt* rpt);

// ---- export ----

// Creates the export file (runflg 0x0004) or takes the memory output (handle -1) and
// writes the header; the file's writes are held in the context's write buffer (winutl3)
// and reach it page by page. 1, or 0 when the file cannot be created (message S_OPNFIL, also posted to
// the client) or the header fails.
int opnexp(appctx* app, bckrun* run, uint16_t runflg, uint16_t expfmt, const char* filnam);
// Writes the trailer and closes a real file; the handle becomes 0. The file, written beside
// its target, takes the target's place; with `drop` (the run failed or was cancelled) it is
// deleted and the target stays as it was. 0 (after message S_WRTFIL) when the bytes held
// cannot be written or the file cannot be put in its place.
int clsexp(appctx* app, bckrun* run, uint16_t expfmt, int drop = 0);
// Frees the export's file names in the run record.
void frexpnam(appctx* app, bckrun* run);
// The text export's header and trailer: none.
int wrttxthdr(appctx* app, int fd);
void wrttxtend(appctx* app, int fd);
// Writes the texts of one page object; 0 after a failed write (message S_WRTFIL).
int wrttxtsct(appctx* app, int fd, docobj* obj);
// The page break of the text export: a form feed. 0 after a failed write (message S_WRTFIL).
int wrttxtpag(appctx* app, int fd);
// Writes out the bytes the export file's buffer holds (a finished page, for whoever reads
// the file as it grows). 0 after a failed write (message S_WRTFIL).
int flsexp(appctx* app, int fd);
// The bytes that end a paragraph of a text export: CR LF, or TAB before a later cell of
// the same table row. `nxt` is the paragraph written next in the same text, or null.
const char* txtpghsep(const pgh* p, const pgh* nxt);
