// Text drawing: a laid-out text drawn line by line from its display lines into any device
// context (a window, the preview, the printer), with the fonts, colours and justification
// of its blocks, and fields and subreport boxes drawn in their fixed colours.
//
// With the printer flag each line is drawn in the printer fonts at its printer placement;
// otherwise in the target's fonts at the target placement, so screen text is stretched or
// compressed to the printer's line. The page flag (a composed page on the preview or the
// printer) leaves out table columns that lie outside the current horizontal page.
#pragma once

#include <cstdint>

#include "base/winmsr.h"
#include "win16/forward.h"
#include "win16/types.h"

struct appctx;
struct dspinf;
struct pgh;
struct rptses;
struct varblk;
struct subblk;

// Draws every display line of the text; `rct` is the text's rectangle in the context's
// logical units (its left and top are added to every line), `upd` the area to repaint.
void drwtxtobj(appctx* app, win::HDC dc, rptses* ses, pgh* fst, const dspinf* dsp, const lngrct& rct,
               const win::RECT& upd, int grey, int prt, int pag);
// Draws a field at (x, y) (baseline placement done by the caller) inside the clip
// rectangle: its name or value text in blue, or the placeholder "AAAA" over its width.
// Returns its width.
uint16_t drwfld(appctx* app, win::HDC dc, const varblk* fld, int32_t y, int32_t x, const win::RECT& clp, int grey,
                int prt);
// Draws a subreport box (its file name without folders, in red); returns its width.
uint16_t drwsub(appctx* app, win::HDC dc, subblk* sub, int32_t y, int32_t x, const win::RECT& clp, int grey, int prt);
// The text colour: the grey text colour (grey 1) or colour 0.
void settxtclr(appctx* app, win::HDC dc, int grey);
// 1 when the paragraph is plain or its table column lies completely between the margins on
// the current horizontal page.
int colonpag(const rptses* ses, const pgh* p);
