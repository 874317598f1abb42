// The page composer's own steps, shared by its files (bckpag: placing sections and
// paginating; bckcpy: page copies of sections, labels and paragraph suppression; bckend: page
// sections, finishing a page and handing it to the run's outputs) and by its tests. The rest
// of the program reaches the composer through bckrun.h only.
//
// A page copy is a section object made for one instance: a copy of the section record, a
// text object whose paragraphs are output copies with the values of the moment, and copies
// of the pictures, lines and rectangles. Copies are positioned in page coordinates (twips
// from the page's top left) and linked into the run's composed page.
#pragma once

#include <cstddef>
#include <cstdint>

struct appctx;
struct bckrpt;
struct bckrun;
struct docobj;
struct dspinf;
struct pgh;
struct rptses;
struct sctist;

// ---- placing and paginating (bckpag) ----

// Places one instance of a section (or a pending copy again, then with its recorded
// instance). *pagful is set when the engine must stop. 1/0.
int plcsctist(bckrpt* rpt, docobj* sct, sctist* ist, int* pagful);
// Puts a positioned copy on the page: the part still to be placed (the copy itself or a
// continuation), or null when placed. *sts 1 go on, 0 stop.
docobj* putscton_pag(bckrpt* rpt, docobj* cpy, sctist* ist, uint16_t lblcol, int* sts, int* pagful);
// Everything at the top of a new page: page header, repeated sections. 1/0.
int begnewpag(bckrpt* rpt, docobj* pnd);
// The background and the page header of a page. 1/0.
int outpaghdr(bckrpt* rpt, sctist* ist);
// Dispatches messages between sections of printer and export runs, and holds while paused.
void pmprunmsg(bckrpt* rpt);
// The number of display lines of the copy that fit above the limit (a table row counts as a
// whole), or -1 when none does.
int fndsplln(int32_t lim, docobj* cpy);
// The line where a paragraph after a forced page break begins, or -1.
int fndpagbrk(docobj* cpy);
// 1 when a section of the kind of nxt may keep together with prv as a chain.
int chkkepfol(const docobj* prv, const docobj* nxt);
// The first page object of the keep-with-next chain that must move with the copy, or null.
docobj* fndkepchn(bckrpt* rpt, docobj* cpy);
// Moves an object into snaking column col (from 1) with its top at top.
void possnkcol(bckrpt* rpt, docobj* obj, uint16_t col, int32_t top);

// ---- subreport outputs (bcksub) ----

// Sets up the subreports of a copy being placed: cuts the copy before its first subreport
// paragraph (with its table row's other subreport cells), pushes an output record per
// subreport with its parameters bound, and gives the rest of the section as a continuation;
// null when the copy holds no subreport paragraph or on failure (*ok 0). *rowsty: the
// subreports' table row stays in the copy, after cells of text; *newpag: they start on a
// new page.
docobj* begsubrpt(bckrpt* rpt, docobj* cpy, int* ok, int* rowsty, int* newpag);
// The height of the table row that ends the copy's text (the row holding subreports).
int32_t getsubgap(docobj* cpy, rptses* ses);
// Starts the outputs begsubrpt pushed, where the placed copy ended (gap above it: the row
// that stays), keeps the continuation as the output's pending object and sets *pagful, so
// that the engine pauses for the run driver to run them. 1/0.
int strsubrpt(bckrpt* rpt, docobj* cnt, int newpag, int32_t gap, int* pagful);

// ---- page copies (bckcpy) ----

// The copy to place for an instance, or null (*sts 1: nothing to place; 0: failure). For a
// label section it handles the label row; *lblcol gets the label style's column count.
docobj* cresctcpy(bckrpt* rpt, docobj* sct, sctist* ist, uint16_t* lblcol, int* sts);
// A copy of the source section for the instance: from the paragraph fst (null: the first);
// with objs 0 the text only. Null on failure. A source whose only object is its text takes
// a copy the run kept (kepsctcpy), refilled as a fresh one.
docobj* cresctout(bckrun* run, rptses* ses, docobj* src, int lbl, sctist* ist, pgh* fst, int objs);
// Frees a page copy that has left the page: its paragraphs go to the run's keeper and, when
// the copy is a section with nothing but a text nobody else names, the rest of it to the
// run's kept copies (1; 0 when it must still be freed with freobjtre).
int kepsctcpy(appctx* app, bckrun* run, docobj* cpy);
// Frees everything the run keeps for the next copies.
void frekepcpy(appctx* app, bckrun* run);
// Lays out the copy's text for its width and gives the copy's bottom. 1/0.
int laysctcpy(appctx* app, docobj* cpy, int32_t* btm);
// Removes the output paragraphs to be suppressed; the first paragraph that remains.
pgh* elmoutpgh(rptses* ses, pgh* fst);
// 1 when the section (or copy) prints nothing; noblk also asks that every paragraph be
// marked to be dropped when blank.
int chksctemp(appctx* app, docobj* sct, int noblk);
int chkpghspc(const pgh* p);
int chkpghblk(const pgh* p);
// The x of label column col of a label section or row, from the section's left edge.
int32_t lblcolx(rptses* ses, docobj* sct, uint16_t col);
// Puts an instance into column col of an open label row. 1/0.
int putlblcol(rptses* ses, docobj* row, docobj* sct, uint16_t col);
// A new empty paragraph with the attributes of p (not linked); null when memory runs out.
pgh* newpgh(appctx* app, const pgh* p);
// Fills the row's text with empty cells up to column n - 1. 1/0.
int filcelrow(appctx* app, docobj* row, uint16_t n);
// Appends a copy (and any objects chained after it) to the composed page.
void apdpagobj(docobj* cpy, bckrun* run);
// The text object of a copy and its display lines.
// The copy of a picture in a page copy, moved right by dx. A picture named by a field is
// imported from the file its value names, as a DIB for a printer run, else as a bitmap on
// the report's zoomed context, and the copy owns it; with its own size the copy takes the
// picture's size. A picture from a file shares the source's bitmap and DIB.
docobj* cpypicout(docobj* pic, docobj* cpy, const bckrun* run, appctx* app, int32_t dx);
// A copy of an object's private record of `siz` bytes (a line or a rectangle) with its
// structure type; null when out of memory.
void* cpyobjdat(appctx* app, uint16_t knd, size_t siz, const void* dat);
docobj* cpytxt(docobj* cpy);
dspinf* cpydsp(docobj* cpy);

// ---- the page (bckend) ----

// Places a page section: kind 0 background, 1 page header, 7 page footer. 1/0.
int prcpagsct(bckrpt* rpt, uint8_t knd, sctist* ist, int* pagful);
// Finishes the current page (last: the report's final page; ftr: with its page footer). 1/0.
int endpag(bckrpt* rpt, int last, int ftr);
// Hands the composed page to the run's outputs: preview, printer, export. 0 when printing
// failed.
int outpag(bckrpt* rpt, int last);
// The x offset where the next horizontal slice of the page begins, 0 when all up to x fits.
int32_t getpagacr(rptses* ses, int32_t x);
// The last object of the composed page that belongs to this output, or null.
docobj* fndlstobj(bckrpt* rpt);

// A watcher of finished pages, called by outpag before the outputs (the tests' page
// recorder); null when none.
using pagwat = void (*)(bckrpt* rpt, int last);
void setpagwat(pagwat w);
