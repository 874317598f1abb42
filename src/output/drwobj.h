// Object drawing primitives: the small set of drawing calls for report elements and the
// decorations of the layout window, the preview and the tool bar.
#pragma once

#include <cstdint>

#include "win16/forward.h"
#include "win16/types.h"

struct appctx;
struct lindat;
struct lngpnt;
struct lngrct;

// The colour table: the 16 colours that text blocks, lines and rectangles name by index
// (0 black ... 15 white); report files and RTF exports list the same colours.
inline constexpr int CLRCNT = 16;
extern const win::COLORREF clrtbl[CLRCNT];
// The colour of an index; black for one outside the table.
win::COLORREF getclr(uint16_t idx);

// Overlays a rectangle (device units of the context) with the grey pattern brush, as
// greyed objects and unavailable tool buttons show.
void drwhltrct(appctx* app, win::HDC dc, const win::RECT* rc);

// Draws a line record with an inside-frame pen of its width and colour, from its first
// point to its second, both moved by the offsets and clamped (also into a metafile).
void drwlinobj(win::HDC dc, const lindat* lin, int32_t yoff, int32_t xoff);

// A line of a width (twips, one pixel at the least) in a colour between two logical points:
// a horizontal or vertical one snapped to whole pixels and painted as a bar below or right
// of it, a slanted one as the band between it and its copy moved down (flatter than 45
// degrees) or right by the width.
void drwlinwid(win::HDC dc, lngpnt a, lngpnt b, int32_t wid, win::COLORREF clr);

// Drag feedback at a rectangle of the context's logical units: with img the drag's
// off-screen image (txtedt::drgdc) inverted onto the screen, else an outline in the dotted
// pen that drawing again erases.
void drwdrgrct(appctx* app, win::HDC dc, const lngrct* rct, int img);
struct docobj;
struct lngrct;
struct rptses;
struct rctdat;

// Draws one object of a section by its kind: a text from its display lines, a line, a
// rectangle, a picture's bitmap (a white box while none is loaded). `org` is the parent
// section's rectangle in the context's logical units, `upd` the area to repaint; grey
// greys objects outside a run, prt draws in printer fonts and placements, pag marks a
// composed page.
void drwobj(appctx* app, win::HDC dc, rptses* ses, docobj* obj, const lngrct& org, const win::RECT& upd, int grey,
            int prt, int pag);
// A rectangle record drawn into the rectangle (logical units): border, fill or hatch,
// rounded corners, shadow.
void drwrctelm(win::HDC dc, const rctdat* rd, const lngrct& r);

struct dspinf;
// The paragraph borders of a text's display lines at the origin (ox, oy) with the text's
// right edge: boxed paragraphs in a row share one box, single borders are rules of the
// paragraph's border width; with pag and horizontal page breaks only the columns on the page.
void drwtxtbrd(rptses* ses, win::HDC dc, const dspinf* d, int32_t ox, int32_t oy, int32_t rgt, int pag);
