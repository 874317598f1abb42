// Measurements: lengths typed in dialogs in inches, centimetres or points, the mapping of
// a device context so that one logical unit is one twip (at 100 % or zoomed for the page
// view), and the snapping of points to the layout grid.
//
// Every position of the document is a long in twips (1440 per inch; a centimetre is
// 0.3937 × 1440 twips). The page view shrinks the page by a window extent above 1440: the
// zoom extent fits the page's width into the view and stays between 2160 and 5760.
#pragma once

#include <cstdint>

#include "core/lngpnt.h"
#include "win16/forward.h"

struct appctx;
struct docobj;
struct rptses;

inline constexpr double CMINCH = 0.3937;  // inches per centimetre

// A typed measurement in twips: a number, then a unit word with or without a blank ("in",
// "in.", "inch", "inches", "cm", "cm.", "pt", "pt.", "point", "points"; any other or none:
// the report's unit), rounded to the nearest twip. With check, a value beyond ±32767
// gives −1.
int32_t cvtstrtwp(appctx* app, const char* text, int check);

// The window extent of the zoom mapping: 1440 without an active session or in zoom mode
// 1, else the extent that fits the page's width into the view.
int getzomext(appctx* app);

// Snapping origins.
inline constexpr int SNP_SCR = 2;  // the scroll origin
inline constexpr int SNP_OBJ = 3;  // the object's top-left corner
inline constexpr int SNP_MRG = 4;  // the left and top margins
// Rounds the point to the grid step relative to the mode's origin; nothing for step 0.
void snpptl(appctx* app, lngpnt* pt, int mode, const docobj* obj);
// Rounds a 16-bit point to multiples of the grid step (the nearest inside the 16-bit range).
void snppnt(appctx* app, int16_t* x, int16_t* y);

void setrct(lngrct* rct, int32_t lft, int32_t top, int32_t rgt, int32_t btm);
// Moves left and top out by dx and dy, right and bottom likewise.
void infrctxy(lngrct* rct, int32_t dx, int32_t dy);
// Moves the edges a drag handle (0-7) holds.
void rszrcthdl(lngrct* rct, int32_t dx, int32_t dy, int hdl);

// A length in twips as a number of the report's unit (inches, or centimetres).
double twpunt(appctx* app, int32_t twips);
// A length in the report's unit with the unit's name ("in." or "cm."), with `dec` decimals.
void fmttwp(appctx* app, int32_t twips, uint16_t dec, char* out);

// Mapping of device contexts: MM_ANISOTROPIC with the window extent of the zoom (zoom set)
// or 1440 on both axes, the viewport extents given, and a transparent background.
void setdcmap(appctx* app, win::HDC dc, int zoom, int xvp, int yvp);
// One logical unit is one twip of the zoomed view on the screen.
void setdczom(appctx* app, win::HDC dc);
// One logical unit is one twip at the context's own resolution.
void setdctwp(appctx* app, win::HDC dc);
// The window's context with the zoomed mapping; the caller releases it.
win::HDC getdczom(appctx* app, win::HWND wnd);
// Device points to logical ones, in place.
void cvtdevlog(win::HDC dc, win::POINT* pts, int count);
// A device point to logical twips, snapped to the grid from the scroll origin with snap.
void cvtptlog(appctx* app, win::HDC dc, int y, int x, lngpnt* out, int snap);

// Invalidation of report areas.
void invrct(win::HDC dc, const lngrct* rct);
// A logical rectangle of the zoomed view grown by 2 pixels on every side, or (null) the
// whole window with erasing.
void invrctwnd(appctx* app, win::HWND wnd, const lngrct* rct, int erase);
// Paints now what of a window (0: none) waits to be painted.
void updwnd(win::HWND wnd);
void invelmrct(appctx* app, docobj* obj);
// The widest border of the section's bordered paragraphs plus 20, 0 without any.
int32_t getbrdext(appctx* app, docobj* sct);
// The part of the layout window where the section's content can lie (null: the whole
// page body), erased.
void invsctara(appctx* app, docobj* sct);

// Drag feedback of a rectangle: the new point is snapped to the grid from the scroll
// origin; when it differs from the old one, a copy of the rectangle moves by the
// difference, or with DRG_RSZ in flags the edges of the drag's handle (txtedt::drghdl)
// move. The copy is drawn as feedback on the window's zoomed context (with DRG_IMG the
// drag's off-screen image, else an outline), so that drawing it again erases it.
inline constexpr int DRG_IMG = 0x1, DRG_RSZ = 0x4;
void movdrgrct(appctx* app, win::HWND wnd, const lngrct* rct, const lngpnt* old, lngpnt* pnt, int32_t spare, int flags);
// Draws a bitmap (or, without one, a plain rectangle) at left, top in the context's
// logical units: stretched from (sx, sy) to its end onto width × height, or copied from
// (sx, sy) at width × height cut to its size (0 for the bitmap's). The bitmap's memory
// context is mapped as `map` says: 1 the screen's zoom, 2 twips at its own resolution,
// else none.
void drwbmp(appctx* app, win::HDC dc, win::HBITMAP bmp, int32_t lft, int32_t top, int32_t wid, int32_t hgt, int32_t sx,
            int32_t sy, int stretch, int map);

// The text's extent on a zoomed screen context in the screen font of a font-table entry,
// or (font −1) in the system font of the plain screen context.
void gettxtext(appctx* app, const char* text, int* wid, int* hgt, int fnt);

// Measurements in dialogs.
// A typed length from an edit control (cvtstrtwp over its first 31 characters).
int32_t getdlgtwp(appctx* app, win::HWND dlg, int item, int check);
// 1 when the length lies in low..high (or is 0 with zero allowed), stored in out; else,
// with show, "The measurement must be between %s and %s" and the focus back on the item.
int getdlgmsr(appctx* app, win::HWND dlg, int item, uint16_t low, uint16_t high, int show, int zero, uint16_t* out);
int getdlgmsrl(appctx* app, win::HWND dlg, int item, int32_t low, int32_t high, int show, int zero, int32_t* out);
// An integer in low..high, else, with show, "The value must be between %d and %d".
int getdlgint(appctx* app, win::HWND dlg, int item, uint16_t low, uint16_t high, int show, int16_t* out);
// Shows a length in the report's unit with the unit's name.
void setdlgtwp(appctx* app, win::HWND dlg, int32_t twips, int item, uint16_t dec);
// Fills a list box, or a combo box (its text then limited to 80 characters), with every
// display picture, the built-in ones first.
void filfmtlst(appctx* app, win::HWND dlg, int item);

// Scrolling of the active session's view in steps of 360 twips.
void setscrrng(appctx* app, int32_t cw, int32_t ch);
void ctrpaghrz(appctx* app);
void setscrbar(appctx* app);
void setscrpos(rptses* ses, int pos, int hrz);
// A window (0: none) scrolled down to a new position in steps: its scroll box moves, and its
// whole client area is drawn again, erased first.
void shwvrtpos(win::HWND wnd, uint16_t pos);
