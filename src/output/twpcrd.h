// Twips coordinates on their way to the graphics interface: the layout works in 32-bit
// twips, every GDI call takes 16-bit logical coordinates.
#pragma once

#include <cstdint>

#include "base/winmsr.h"
#include "win16/forward.h"
#include "win16/types.h"

struct appctx;

struct rptses;

// The value clamped to -32000..32000.
int32_t clpcrd(int32_t v);
// Subtracts the origin's left from both x coordinates and its top from both y, in place.
void subrctorg(lngrct* rct, lngrct org);
// The session's scroll origin as a rectangle: origin and the far edges of the visible area.
lngrct scrorgrct(const rptses* ses);
// Moves the session's scroll origin by dx, dy twips, each move shortened where it would
// take the visible area past the page's width or the document's height, or before 0; the
// moves made are given back.
void limscrmov(rptses* ses, int32_t* dx, int32_t* dy);

struct docobj;

// Long points into 16-bit points, less the origin when given, clamped.
void cvtlngpts(win::POINT* out, const lngpnt* in, int cnt, const lngpnt* org);
// 16-bit points into long points, plus the origin when given.
void cvtptslng(lngpnt* out, const win::POINT* in, int cnt, const lngpnt* org);
// The rectangle as 16-bit coordinates, clamped.
win::RECT cvtlngrct(const lngrct& r);
// Draws the object and the objects chained after it, the later ones first, so the first
// of the chain lies on top; the arguments go to drwobj.
void drwobjlst(appctx* app, win::HDC dc, rptses* ses, docobj* fst, const lngrct& org, const win::RECT& upd, int grey,
               int prt, int pag);
