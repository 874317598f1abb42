// Object drawing primitives.
#include "output/drwobj.h"

#include <algorithm>
#include <cstring>

#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/qlwtxt.h"
#include "core/fntent.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/txtobj.h"
#include "output/drwtxt.h"
#include "output/picimp.h"
#include "output/twpcrd.h"
#include "win16/dc.h"
#include "win16/gdi.h"

// Paints a document's lines, text, rectangles and pictures, and the paragraph borders, on a device
// context. drwobj is the dispatcher: it moves a copy of the object's rectangle by the caller's
// origin, then picks the painter by object kind; for text it draws the laid-out lines first and
// drwtxtbrd adds the borders over them. Colours travel as indexes into this table and become GDI
// colours through getclr. Each painter that creates a pen or brush takes it out of the context
// before deleting it, since GDI must not delete a selected object, and leaves the caller's own
// objects selected.
const win::COLORREF clrtbl[CLRCNT] = {
    win::RGB(0, 0, 0),       win::RGB(128, 0, 0),   win::RGB(0, 128, 0),   win::RGB(128, 128, 0),
    win::RGB(0, 0, 128),     win::RGB(128, 0, 128), win::RGB(0, 128, 128), win::RGB(128, 128, 128),
    win::RGB(192, 192, 192), win::RGB(255, 0, 0),   win::RGB(0, 255, 0),   win::RGB(255, 255, 0),
    win::RGB(0, 0, 255),     win::RGB(255, 0, 255), win::RGB(0, 255, 255), win::RGB(255, 255, 255),
};

// An index at or past CLRCNT falls back to entry 0, black, so a bad colour number still draws
// something and does not read past the table.
win::COLORREF getclr(uint16_t idx) { return idx < CLRCNT ? clrtbl[idx] : clrtbl[0]; }

namespace {
constexpr win::DWORD ROP_HALFTONE = 0x005F00E9;  // the pattern over the screen, greying it
}

void drwhltrct(appctx* app, win::HDC dc, const win::RECT* rc) {
  // The brush belongs to the application record and is only borrowed here, so it is deselected but
  // not deleted.
  win::HBRUSH grey = app->wnd.brs[2];
  if (!rc || !grey) return;
  win::HBRUSH old = win::SelectObject(dc, grey);
  win::PatBlt(dc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, ROP_HALFTONE);
  win::SelectObject(dc, old);
}

void drwlinobj(win::HDC dc, const lindat* lin, int32_t yoff, int32_t xoff) {
  if (!lin) return;
  win::HPEN pen = win::CreatePen(win::PS_INSIDEFRAME, lin->wid, getclr(lin->clr));
  // If the pen cannot be created, the line is still drawn, with whatever pen the context already
  // holds.
  win::HPEN old = pen ? win::SelectObject(dc, pen) : nullptr;
  win::MoveTo(dc, clpcrd(lin->bgn.x + xoff), clpcrd(lin->bgn.y + yoff));
  win::LineTo(dc, clpcrd(lin->end.x + xoff), clpcrd(lin->end.y + yoff));
  if (old) win::SelectObject(dc, old);
  if (pen) win::DeleteObject(pen);
}

void drwlinwid(win::HDC dc, lngpnt a, lngpnt b, int32_t wid, win::COLORREF clr) {
  using namespace win;
  // The width in whole device pixels, one at the least, and that again in logical units.
  POINT w[2] = {{0, 0}, {clpcrd(wid), clpcrd(wid)}};
  LPtoDP(dc, w, 2);
  // Taking the difference of two converted points cancels the viewport origin and leaves the bare
  // scale. At 15 units to the pixel, a width of 20 gives 1 pixel and so 15 units; a width of 5
  // rounds to 0 and is raised to 1 pixel, so thin lines do not vanish.
  int pxw = std::max(1, std::abs(w[1].x - w[0].x)), pxh = std::max(1, std::abs(w[1].y - w[0].y));
  POINT lw[2] = {{0, 0}, {pxw, pxh}};
  DPtoLP(dc, lw, 2);
  int lx = std::max(1, std::abs(lw[1].x - lw[0].x)), ly = std::max(1, std::abs(lw[1].y - lw[0].y));
  POINT p[2] = {{clpcrd(a.x), clpcrd(a.y)}, {clpcrd(b.x), clpcrd(b.y)}};
  HBRUSH br = CreateSolidBrush(clr);
  HBRUSH oldbr = SelectObject(dc, br);
  if (a.x == b.x || a.y == b.y) {
    // Snapped to whole pixels and painted as a bar below (or right of) the line.
    LPtoDP(dc, p, 2);
    DPtoLP(dc, p, 2);
    int l = std::min(p[0].x, p[1].x), t = std::min(p[0].y, p[1].y);
    // One side of the bar is the line's length and the other its thickness. When both ends
    // coincide the length is 0, and the maximum in the PatBlt call turns it into a dot as wide as
    // the line.
    int cx = a.y == b.y ? std::abs(p[1].x - p[0].x) : lx, cy = a.y == b.y ? ly : std::abs(p[1].y - p[0].y);
    PatBlt(dc, l, t, std::max(cx, lx), std::max(cy, ly), PATCOPY);
  } else {
    // A slanted line: the band between the line and its copy moved by the width, down when
    // it is flatter than 45 degrees, else right.
    bool flat = std::abs(b.x - a.x) > std::abs(b.y - a.y);
    // From (0,0) to (300,100) the line is flat, so the far corners are (300,100+ly) and (0,ly). At
    // exactly 45 degrees the comparison fails and the band is moved right.
    int dx = flat ? 0 : lx, dy = flat ? ly : 0;
    POINT q[4] = {p[0], p[1], {p[1].x + dx, p[1].y + dy}, {p[0].x + dx, p[0].y + dy}};
    // Width 0 gives a pen one pixel wide at any scale; in the brush's colour it only closes the
    // edge of the filled band.
    HPEN pen = CreatePen(PS_SOLID, 0, clr);
    HPEN oldpen = SelectObject(dc, pen);
    Polygon(dc, q, 4);
    SelectObject(dc, oldpen);
    DeleteObject(pen);
  }
  SelectObject(dc, oldbr);
  DeleteObject(br);
}

void drwdrgrct(appctx* app, win::HDC dc, const lngrct* rct, int img) {
  using namespace win;
  int l = clpcrd(rct->lft), t = clpcrd(rct->top), r = clpcrd(rct->rgt), b = clpcrd(rct->btm);
  // SRCINVERT combines by exclusive or, so a second call with the same rectangle and image
  // restores the screen. The caller has to erase with the same arguments it drew with, before
  // anything else paints there.
  if (img && app->edt.drgdc) {
    BitBlt(dc, l, t, r - l, b - t, app->edt.drgdc, 0, 0, SRCINVERT);
    return;
  }
  HPEN oldpen = SelectObject(dc, app->wnd.pen[1] ? app->wnd.pen[1] : GetStockPen(BLACK_PEN));
  // The empty brush leaves the inside alone; only the outline is inverted.
  HBRUSH oldbrs = SelectObject(dc, GetStockBrush(NULL_BRUSH));
  // This mode undoes itself too when the same outline is drawn twice. The old mode is put back
  // because it would affect all later drawing on the context.
  int rop = SetROP2(dc, R2_NOTXORPEN);
  Rectangle(dc, l, t, r, b);
  SetROP2(dc, rop);
  SelectObject(dc, oldbrs);
  SelectObject(dc, oldpen);
}

void drwrctelm(win::HDC dc, const rctdat* rd, const lngrct& r) {
  if (!rd) return;
  int l = clpcrd(r.lft), t = clpcrd(r.top), rt = clpcrd(r.rgt), b = clpcrd(r.btm);
  bool shadow = rd->flg & 8, round = rd->flg & 4;
  int32_t w = r.rgt - r.lft, h = r.btm - r.top;
  // The corner size is a quarter of the smaller side, capped at 360: a 2000 by 800 rectangle gets
  // 200, one of 4000 by 3000 would get 750 and is held to 360.
  int ell = static_cast<int>(std::min<int32_t>(std::min(w / 4, h / 4), 360));
  auto shape = [&](int dx) {
    if (round)
      win::RoundRect(dc, l + dx, t + dx, rt + dx, b + dx, ell, ell);
    else
      win::Rectangle(dc, l + dx, t + dx, rt + dx, b + dx);
  };
  int sav = win::SaveDC(dc);
  if (shadow) {
    win::SelectObject(dc, win::GetStockBrush(win::BLACK_BRUSH));
    win::SelectObject(dc, win::GetStockPen(win::BLACK_PEN));
    // The shadow is the same shape in black, moved right and down by the border width. It has to
    // come first, because the body painted afterwards covers all but the strip that sticks out.
    shape(rd->brdwid);
  }
  // With a shadow the border width is already used as the offset, so the outline itself shrinks to
  // one pixel.
  win::HPEN pen = win::CreatePen(win::PS_INSIDEFRAME, shadow ? 0 : rd->brdwid, getclr(rd->clr[0]));
  // Style 0 is a solid fill in the third colour; style n above 0 is GDI hatch n - 1 in the second
  // colour.
  win::HBRUSH brs =
      rd->sty == 0 ? win::CreateSolidBrush(getclr(rd->clr[2])) : win::CreateHatchBrush(rd->sty - 1, getclr(rd->clr[1]));
  win::SelectObject(dc, pen);
  win::SelectObject(dc, brs);
  // Opaque mode makes the gaps between hatch lines take the background colour set next; in
  // transparent mode whatever lies beneath, the shadow included, would show through.
  win::SetBkMode(dc, win::OPAQUE);
  win::SetBkColor(dc, getclr(rd->clr[2]));
  shape(0);
  // Restoring the context deselects the pen and brush and resets the background settings, so it
  // must precede the deletions.
  win::RestoreDC(dc, sav);
  win::DeleteObject(pen);
  win::DeleteObject(brs);
}

namespace {

// The rectangle a paragraph's borders enclose: its column (widened into the gutters) or the
// text's width, from its row's (or its own) first line to its row's (or its last line's)
// bottom; ox and oy are the text's origin, rgt its right edge.
lngrct pghbrdrct(rptses* ses, pgh* p, const dspinf* d, uint16_t fst, uint16_t lst, int32_t ox, int32_t oy,
                 int32_t rgt) {
  int32_t w = p->brdwid;
  lngrct r{ox, oy + d->lin[fst].y, rgt, oy + d->lin[lst].y + d->lin[lst].hgt};
  const coldef* cd = p->coldefidx && p->coldefidx < COLDEFSLOTS ? ses->coldefs[p->coldefidx] : nullptr;
  // A column index beyond the definition is handled like a paragraph outside any table, which
  // keeps the column lookup in range.
  if (cd && p->colidx < cd->colcnt) {
    const coldefcol& c = cd->col[p->colidx];
    r.lft = ox + c.x;
    r.rgt = r.lft + c.wid;
    if (p->colidx > 0) {
      // Neighbouring columns meet in the middle of the gutter. With a gutter of 100 and a border
      // of 20, the left edge moves to 60 before the column; the previous column's right edge, 50 -
      // 10 past its end, falls on the same spot, so their single rules coincide, centred in the
      // gutter. With BRD_CEL the gutter is left out and each cell keeps its own edge.
      if (!(p->brdflg & BRD_CEL)) r.lft -= cd->col[p->colidx - 1].gtr / 2;
      r.lft -= w / 2;
    } else if (p->brdflg & (BRD_LFT | BRD_BOX)) {
      r.lft -= w + 20;
    }
    if (p->colidx + 1 < cd->colcnt) {
      if (!(p->brdflg & BRD_CEL)) r.rgt += c.gtr / 2;
      r.rgt -= w / 2;
    } else if (p->brdflg & (BRD_RGT | BRD_BOX)) {
      r.rgt += 20;
    }
    uint16_t rf = fst, rl = lst;
    // The cells of a row may differ in line count, so top and bottom come from the whole row to
    // give its borders equal height. A returned bottom of 0 leaves the paragraph's own last line
    // in force.
    int32_t bot = getrowlin(ses, p, d, &rf, &rl);
    r.top = oy + d->lin[rf].y;
    if (bot) r.btm = oy + bot;
  } else {
    if (p->brdflg & (BRD_LFT | BRD_BOX)) r.lft -= 20;
    if (p->brdflg & (BRD_RGT | BRD_BOX)) r.rgt += 20;
  }
  return r;
}

// A bar of width w in colour 0 along a line of the border, snapped to whole units.
void brdbar(win::HDC dc, int32_t l, int32_t t, int32_t r, int32_t b) {
  win::HBRUSH br = win::CreateSolidBrush(getclr(0));
  win::HBRUSH old = win::SelectObject(dc, br);
  // Width and height are differences of converted edges, not converted sizes, so the bar ends
  // exactly where its neighbours' edges are.
  win::PatBlt(dc, clpcrd(l), clpcrd(t), clpcrd(r) - clpcrd(l), clpcrd(b) - clpcrd(t), win::PATCOPY);
  win::SelectObject(dc, old);
  win::DeleteObject(br);
}

// The single borders of a paragraph: top, bottom, left and right rules of its border width.
void drwpghbdr(win::HDC dc, const pgh* p, lngrct r) {
  int32_t w = p->brdwid ? p->brdwid : 1;
  // The top is raised even without a top rule, so the side rules start there as well. With a text
  // top of 500, width 20 and spacing 40, it becomes 440 and the top rule fills 440 to 460.
  r.top -= w + p->brdspc;
  // Only the first column moves out here; later columns already had their left edge set within the
  // gutter by pghbrdrct.
  if ((p->brdflg & BRD_LFT) && p->colidx == 0) r.lft -= w + p->brdspc;
  if (p->brdflg & BRD_TOP) brdbar(dc, r.lft, r.top, r.rgt, r.top + w);
  if (p->brdflg & BRD_BTM) brdbar(dc, r.lft, r.btm, r.rgt, r.btm + w);
  if (p->brdflg & BRD_LFT) brdbar(dc, r.lft, r.top, r.lft + w, r.btm);
  // The bottom rule stops at the right edge, so the right rule runs on by its width to fill the
  // corner between them.
  if (p->brdflg & BRD_RGT) brdbar(dc, r.rgt, r.top, r.rgt + w, r.btm + ((p->brdflg & BRD_BTM) ? w : 0));
}

// A box of the border width around the rectangle, grown by it; rounded with corners of a
// quarter of the smaller side, at most 360.
void drwbox(win::HDC dc, lngrct r, int32_t w, bool round) {
  if (!w) w = 1;
  // The pen draws inside the frame, so growing the rectangle by the pen's width first keeps the
  // border outside the enclosed text.
  r.lft -= w, r.top -= w, r.rgt += w, r.btm += w;
  int sav = win::SaveDC(dc);
  win::HPEN pen = win::CreatePen(win::PS_INSIDEFRAME, w, getclr(0));
  win::SelectObject(dc, pen);
  win::SelectObject(dc, win::GetStockBrush(win::NULL_BRUSH));
  int l = clpcrd(r.lft), t = clpcrd(r.top), rt = clpcrd(r.rgt), b = clpcrd(r.btm);
  if (round) {
    int e = static_cast<int>(std::min<int32_t>(std::min((r.rgt - r.lft) / 4, (r.btm - r.top) / 4), 360));
    win::RoundRect(dc, l, t, rt, b, e, e);
  } else {
    win::Rectangle(dc, l, t, rt, b);
  }
  win::RestoreDC(dc, sav);
  win::DeleteObject(pen);
}

}  // namespace

void drwtxtbrd(rptses* ses, win::HDC dc, const dspinf* d, int32_t ox, int32_t oy, int32_t rgt, int pag) {
  if (!ses || !d || !d->lincnt) return;
  // Columns are tested against the current horizontal page only when the caller draws by page;
  // otherwise borders are drawn for the whole text.
  bool hrz = pag && (ses->rptflg2 & RSF2_HRZPAG);
  bool box = false, boxrnd = false, lastonpag = true;
  int32_t boxw = 0;
  lngrct boxr{};
  // Each pass takes the run of consecutive lines that share a paragraph, so a paragraph's borders
  // are worked out once, however many lines it has.
  for (uint16_t i = 0; i < d->lincnt;) {
    pgh* p = d->lin[i].pgh;
    uint16_t last = i;
    while (last + 1 < d->lincnt && d->lin[last + 1].pgh == p) ++last;
    lastonpag = !hrz || colonpag(ses, p);
    if (p && lastonpag) {
      lngrct r = pghbrdrct(ses, p, d, i, last, ox, oy, rgt);
      if (p->brdflg & BRD_BOX) {
        if (!box) {
          box = true, boxr = r, boxw = p->brdwid, boxrnd = p->brdflg & BRD_RND;
        } else {
          // Consecutive boxed paragraphs share one box, grown to the union of their rectangles;
          // its width and rounding stay those of the first. Three with bottoms at 240, 480 and 720
          // give one box down to 720.
          boxr = {std::min(boxr.lft, r.lft), std::min(boxr.top, r.top), std::max(boxr.rgt, r.rgt),
                  std::max(boxr.btm, r.btm)};
        }
      } else {
        // A paragraph without a box ends the group, so the collected box is drawn before this
        // paragraph's own rules.
        if (box) drwbox(dc, boxr, boxw, boxrnd);
        box = false;
        if (p->brdflg & (BRD_LFT | BRD_RGT | BRD_TOP | BRD_BTM)) drwpghbdr(dc, p, r);
      }
    }
    i = static_cast<uint16_t>(last + 1);
  }
  if (box && lastonpag) drwbox(dc, boxr, boxw, boxrnd);
}

namespace {

// A picture: on the printer its DIB through the picture import; on the screen its bitmap,
// stretched unless it keeps its own size in normal view; without a bitmap a white box, with
// the name of the field that supplies the picture.
void drwpicobj(appctx* app, win::HDC dc, rptses* ses, const bmpdat* bd, const lngrct& r, const win::RECT& dr, int prt) {
  if (prt) {
    drwpicdib(app, dc, bd, {dr.left, dr.top, dr.right, dr.bottom});
    return;
  }
  if (bd && bd->bmp) {
    // Without a session the view counts as normal, and the picture's flags alone decide whether it
    // is stretched.
    bool stretch = (ses && ses->vwmod != 1) || !(bd->flg & (BMF_NATURAL | BMF_4));
    drwbmp(app, dc, bd->bmp, dr.left, dr.top, dr.right - dr.left, dr.bottom - dr.top, 0, 0, stretch, 1);
    return;
  }
  int sav = win::SaveDC(dc);
  win::SelectObject(dc, win::GetStockBrush(win::WHITE_BRUSH));
  win::Rectangle(dc, dr.left, dr.top, dr.right, dr.bottom);
  if (bd && bd->fld && bd->fld->var) {
    if (win::HFONT f = app->fnttbl[0].hscr) win::SelectObject(dc, f);
    settxtclr(app, dc, 0);
    win::SetBkMode(dc, win::TRANSPARENT);
    const char* n = bd->fld->var->nam;
    // The inset of 20 is added to the unconverted rectangle, so it is in document units like the
    // rest of the layout.
    win::TextOut(dc, clpcrd(r.lft + 20), clpcrd(r.top + 20), n, int(std::strlen(n)));
  }
  win::RestoreDC(dc, sav);
}

}  // namespace

void drwobj(appctx* app, win::HDC dc, rptses* ses, docobj* obj, const lngrct& org, const win::RECT& upd, int grey,
            int prt, int pag) {
  if (!obj || !dc) return;
  lngrct r = obj->rct;
  addrctorg(&r, org);
  win::RECT dr{clpcrd(r.lft), clpcrd(r.top), clpcrd(r.rgt), clpcrd(r.btm)};
  bool running = ses && (ses->rptflg & RSF_RUN);
  switch (objknd(obj)) {
    case OBJ_LIN:
      // A line is placed by its own end points plus the origin, not by its rectangle, and is drawn
      // without testing the update area.
      if (const auto* ld = static_cast<const lindat*>(obj->dat))
        drwlinwid(dc, {ld->bgn.x + org.lft, ld->bgn.y + org.top}, {ld->end.x + org.lft, ld->end.y + org.top}, ld->wid,
                  getclr(ld->clr));
      break;
    case OBJ_TXT: {
      bool hrz = ses && (ses->rptflg2 & RSF2_HRZPAG);
      bool meets = dr.left < upd.right && upd.left < dr.right && dr.top < upd.bottom && upd.top < dr.bottom;
      // Rectangles that only touch do not count as meeting. Under horizontal paging, text whose
      // right edge is left of zero is still passed on, since its position alone does not rule it
      // out.
      if (!meets && !(hrz && r.rgt < 0)) break;
      auto* td = static_cast<txtdat*>(obj->dat);
      // Text needs a finished layout; with no paragraphs or no display lines it is skipped,
      // borders included.
      if (!td || !td->fstpgh || !td->dsp) break;
      drwtxtobj(app, dc, ses, td->fstpgh, td->dsp, r, upd, grey, prt, pag);
      drwtxtbrd(ses, dc, td->dsp, r.lft, r.top, r.rgt, pag);
      break;
    }
    case OBJ_RCT:
      drwrctelm(dc, static_cast<const rctdat*>(obj->dat), r);
      // Greying goes over the finished shape and is left out during a report run. Text instead
      // gets the grey flag passed to its own painter.
      if (!running && grey) drwhltrct(app, dc, &dr);
      break;
    case OBJ_BMP:
      drwpicobj(app, dc, ses, static_cast<bmpdat*>(obj->dat), r, dr, prt);
      if (!running && grey) drwhltrct(app, dc, &dr);
      break;
    default:
      break;
  }
}
