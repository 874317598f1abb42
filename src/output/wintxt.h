// Text layout and measurement: a text's paragraphs broken into display lines, the width
// of a piece of text, and the font and justification of a block on a device context.
//
// Lines are always broken with printer metrics: every width that decides a break is
// measured on the printer information context with the printer variant of each font, so
// the same text breaks at the same places in the layout window, the preview and on paper.
// Each line also records its placement in the target context's own fonts (the screen),
// so that screen drawing is stretched or compressed to the printer line. Coordinates are
// 32-bit twips; the measuring calls return 16-bit widths.
#pragma once

#include <cstdint>

#include "base/winmsr.h"
#include "document/txtobj.h"
#include "win16/forward.h"

struct appctx;
struct docobj;
struct rptses;

// Lays the text out into *dsp (which may be replaced by a larger structure). With no start
// position the whole text is laid out; with one, what follows it, stopping after its
// paragraph with onepgh. 1, or 0 when memory runs out.
int laytxt(appctx* app, win::HDC hdc, docobj* sct, const lngrct& rct, pgh* fst, dspinf** dsp, txtpos* start,
           rptses* ses, int onepgh);
// Lays a section's text out again completely and keeps the lines in the text and in the
// session; 0 on failure.
int updobjtxt(appctx* app, docobj* sct);
// The width of the text between two positions of one paragraph on the context; cnt gets
// the characters (a field or subreport block counts 1). prt forces printer fonts.
uint16_t gettxtwid(appctx* app, win::HDC hdc, const txtpos* from, const txtpos* to, int prt, uint16_t* cnt);
void maxfntmet(appctx* app, uint16_t* hgt, uint16_t* extled, uint16_t* asc, uint16_t* sasc);
int setwrkdsp(appctx* app, const dspinf* src);
void cpydspstr(appctx* app, dspinf* trg, const dspinf* src);

// The contexts of the layout: the printer information context (null when the program has
// none), and the context texts are laid out for: the session's layout window, zoomed, or
// without one the information context (then both placements are the printer's).
win::HDC prtic(appctx* app);
win::HDC getlaydc(appctx* app);
void rellaydc(appctx* app, win::HDC hdc);

// Fonts and justification of blocks.
void selelmfnt(appctx* app, win::HDC hdc, const blk* b, int prt);
// The hook run before another block's font is selected: it does nothing.
void rlselmfnt(appctx* app, win::HDC hdc, const blk* b);
void setlinjst(appctx* app, win::HDC hdc, const dspinf* dsp, uint16_t lin, int prt);
// The width of a field (its variable's name when names are shown, else its first value,
// else its column or 720 twips) and of a subreport box (its file name without folders),
// measured on the context.
// The text a field shows: its variable's name (or formula) when names are shown, else its
// first value text when not empty; null when it has none yet.
const char* fldtxt(appctx* app, const varblk* fld);
uint16_t drwvblfld(appctx* app, win::HDC hdc, const varblk* fld, uint16_t* wid, int prt);
uint16_t drwsubbox(appctx* app, win::HDC hdc, subblk* sub, uint16_t* wid, int prt);
