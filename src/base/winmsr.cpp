// Measurements in dialogs, the zoom extent, grid snapping and rectangle helpers.
#include "base/winmsr.h"

#include <cmath>
#include <cstring>

#include "base/windlg.h"
#include "base/winstr.h"
#include "base/winmsg.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "output/drwobj.h"
#include "output/twpcrd.h"
#include "shell/windlgut.h"
#include "win16/ansi.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/window.h"

namespace {

// Twips per unit of the unit word, 0 for a word that names no unit.
double unitfactor(const char* word) {
  // The words are stored in lower case, and the caller lowers its text before the lookup. The
  // factor for centimetres is CMINCH * 1440, so CMINCH counts inches per centimetre; twpunt
  // divides by it for the way back.
  static const struct {
    const char* word;
    double twips;
  } units[] = {
      {"in", 1440},           {"in.", 1440}, {"inch", 1440}, {"inches", 1440}, {"cm", CMINCH * 1440},
      {"cm.", CMINCH * 1440}, {"pt", 20},    {"pt.", 20},    {"point", 20},    {"points", 20},
  };
  for (const auto& u : units)
    if (cmpstr(word, u.word) == 0) return u.twips;
  return 0;
}

// Rounds v to the nearest multiple of s, halves away from zero.
int32_t rndstp(int32_t v, int32_t s) {
  int32_t m = v < 0 ? -v : v;
  // Adding half a step before the whole division does the rounding: v = -270 with s = 180 gives
  // 270 + 90 = 360, two steps, and the result is -360. Working on the magnitude keeps both signs
  // symmetric. s must not be 0; the callers test snpstp first.
  m = (m + s / 2) / s * s;
  return v < 0 ? -m : m;
}

}  // namespace

// Reads a number with an optional unit word and returns twips: "2 pt" gives 40 and "1.5 in." gives
// 2160. Without a known unit word the session's unit applies, inches when there is no session. A
// null text is read as an empty one, and characters past the 31st are dropped.
int32_t cvtstrtwp(appctx* app, const char* text, int check) {
  char buf[32];
  cpystrz(buf, text ? text : "", sizeof buf);
  trmspc(buf);
  double v;
  cvtstrdbl(buf, &v);
  // The unit word: the letters at the end, with a final dot.
  size_t n = std::strlen(buf), w = n;
  // The final dot is stepped over so that the letters before it are found, but it stays part of
  // the word, which is why the table also holds "in.", "cm." and "pt.". For "5." the word is just
  // ".", which matches nothing and leaves the session's unit.
  if (w > 0 && buf[w - 1] == '.') --w;
  while (w > 0 && win::IsCharAlpha(buf[w - 1])) --w;
  lwrstr(buf + w);
  double f = unitfactor(buf + w);
  if (f == 0) {
    rptses* ses = app->wnd.actses;
    f = ses && ses->unt == 1 ? CMINCH * 1440 : 1440;
  }
  v *= f;
  // With check set, -1 stands for a measure outside the signed 16-bit range. It looks the same as
  // a real measure of -1 twip, so callers that need negative values pass 0.
  if (check && (v > 32767 || v < -32767)) return -1;
  return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Returns the logical units that setdcmap lays over one inch of screen pixels, so a larger number
// means a smaller picture: 1440 is actual size, 2880 half size and 5760 a quarter.
int getzomext(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses || ses->vwmod == 1) return 1440;
  if (ses->vwhgt == 0) return 5760;
  // The page width plus 360 twips is fitted to the shorter side of the view. A 12240 twip page
  // with a shorter side of 6300 gives 1440 * 12600 / 6300 = 2880.
  int ext = win::MulDiv(1440, ses->pagwid + 360, ses->vwwid < ses->vwhgt ? ses->vwwid : ses->vwhgt);
  if (ext < 2160) ext = 2160;
  if (ext > 5760) ext = 5760;
  // Rounding to a multiple of the pixels per inch makes each pixel cover a whole number of logical
  // units. It comes after the limits, so the result may pass them slightly: 2160 at 96 pixels
  // becomes 2208, or 23 units per pixel.
  if (int lpx = app->scrlpx) ext = (ext + lpx / 2) / lpx * lpx;
  return ext;
}

// Snaps the point in place to a grid that starts at the origin chosen by mode. Without a session
// or with a step of 0 the point stays as it is. An unknown mode, or SNP_OBJ without an object,
// measures the grid from 0.
void snpptl(appctx* app, lngpnt* pt, int mode, const docobj* obj) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->snpstp) return;
  int32_t ox = 0, oy = 0;
  if (mode == SNP_SCR) {
    ox = ses->scrorgx, oy = ses->scrorgy;
  } else if (mode == SNP_OBJ && obj) {
    ox = obj->rct.lft, oy = obj->rct.top;
  } else if (mode == SNP_MRG) {
    ox = ses->lftmrg, oy = ses->topmrg;
  }
  // The origin is taken off before rounding and put back after it, so grid lines fall at origin
  // plus whole steps. With an origin of 100 and a step of 180, x = 500 becomes 360 + 100 = 460.
  pt->x = rndstp(pt->x - ox, ses->snpstp) + ox;
  pt->y = rndstp(pt->y - oy, ses->snpstp) + oy;
}

void snppnt(appctx* app, int16_t* x, int16_t* y) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->snpstp) return;
  // A multiple beyond the 16-bit range would wrap to the other sign: the nearest one
  // inside it is taken.
  auto snp = [&](int16_t v) {
    int32_t r = rndstp(v, ses->snpstp);
    // With a step of 500, 32767 rounds to 33000, which does not fit, so 32500 is taken.
    if (r > 32767) r -= ses->snpstp;
    if (r < -32768) r += ses->snpstp;
    return static_cast<int16_t>(r);
  };
  *x = snp(*x);
  *y = snp(*y);
}

void setrct(lngrct* rct, int32_t lft, int32_t top, int32_t rgt, int32_t btm) { *rct = {lft, top, rgt, btm}; }

void infrctxy(lngrct* rct, int32_t dx, int32_t dy) {
  rct->lft -= dx, rct->top -= dy;
  rct->rgt += dx, rct->btm += dy;
}

// Handles 0 to 3 move one edge (top, bottom, right, left) and 4 to 7 move the two edges of a
// corner; other numbers change nothing. The edges are not put back in order, so a drag past the
// opposite side leaves a rectangle with its edges swapped.
void rszrcthdl(lngrct* rct, int32_t dx, int32_t dy, int hdl) {
  switch (hdl) {
    case 0:
      rct->top += dy;
      break;
    case 1:
      rct->btm += dy;
      break;
    case 2:
      rct->rgt += dx;
      break;
    case 3:
      rct->lft += dx;
      break;
    case 4:
      rct->top += dy, rct->rgt += dx;
      break;
    case 5:
      rct->top += dy, rct->lft += dx;
      break;
    case 6:
      rct->btm += dy, rct->rgt += dx;
      break;
    case 7:
      rct->btm += dy, rct->lft += dx;
      break;
  }
}

// Chooses the unit by the same test as cvtstrtwp, so a shown number typed back without a unit word
// is read in the same unit. 720 twips show as 0.5 in inches.
double twpunt(appctx* app, int32_t twips) {
  rptses* ses = app->wnd.actses;
  double v = twips / 1440.0;
  return ses && ses->unt == 1 ? v / CMINCH : v;
}

void fmttwp(appctx* app, int32_t twips, uint16_t dec, char* out) { cvttwptxt(app, twips, out, dec); }

// ---- mapping ----

void setdcmap(appctx* app, win::HDC dc, int zoom, int xvp, int yvp) {
  int ext = zoom ? getzomext(app) : 1440;
  // The mode has to be set before the extents, because Windows ignores extents set under a fixed
  // mapping mode. From here ext logical units span xvp pixels across and yvp pixels down.
  win::SetMapMode(dc, win::MM_ANISOTROPIC);
  win::SetWindowExt(dc, ext, ext);
  win::SetViewportExt(dc, xvp, yvp);
  win::SetBkMode(dc, win::TRANSPARENT);
}

void setdczom(appctx* app, win::HDC dc) { setdcmap(app, dc, 1, app->scrlpx, app->scrlpy); }

void setdctwp(appctx* app, win::HDC dc) {
  setdcmap(app, dc, 0, win::GetDeviceCaps(dc, win::LOGPIXELSX), win::GetDeviceCaps(dc, win::LOGPIXELSY));
}

// The caller releases the context. The mapping carries no scroll offset, so coordinates used with
// it are relative to the view and not to the page.
win::HDC getdczom(appctx* app, win::HWND wnd) {
  win::HDC dc = win::GetDC(wnd);
  if (dc) setdczom(app, dc);
  return dc;
}

void cvtdevlog(win::HDC dc, win::POINT* pts, int count) { win::DPtoLP(dc, pts, count); }

// Takes y before x. The conversion uses the mapping already set in dc, so the context must come
// prepared, for instance from getdczom.
void cvtptlog(appctx* app, win::HDC dc, int y, int x, lngpnt* out, int snap) {
  win::POINT p{x, y};
  cvtdevlog(dc, &p, 1);
  *out = {p.x, p.y};
  if (snap) snpptl(app, out, SNP_SCR, nullptr);
}

// ---- drag feedback and bitmaps ----

void movdrgrct(appctx* app, win::HWND wnd, const lngrct* rct, const lngpnt* old, lngpnt* pnt, int32_t, int flags) {
  // The snapped position is written back through pnt, so the caller sees the point actually used.
  // The distance is then measured from old, which is not snapped here; rct itself stays unchanged.
  snpptl(app, pnt, SNP_SCR, nullptr);
  lngrct r = *rct;
  int32_t dx = pnt->x - old->x, dy = pnt->y - old->y;
  if (dx || dy) {
    if (flags & DRG_RSZ)
      rszrcthdl(&r, dx, dy, app->edt.drghdl);
    else
      r = {r.lft + dx, r.top + dy, r.rgt + dx, r.btm + dy};
  }
  win::HDC dc = getdczom(app, wnd);
  if (!dc) return;
  drwdrgrct(app, dc, &r, flags & DRG_IMG);
  reldc(wnd, dc);
}

void drwbmp(appctx* app, win::HDC dc, win::HBITMAP bmp, int32_t lft, int32_t top, int32_t wid, int32_t hgt, int32_t sx,
            int32_t sy, int stretch, int map) {
  using namespace win;
  // Without a bitmap a rectangle of the requested size is drawn in its place, with the pen and
  // brush selected in dc.
  if (!bmp) {
    Rectangle(dc, clpcrd(lft), clpcrd(top), clpcrd(lft + wid), clpcrd(top + hgt));
    return;
  }
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HBITMAP old = SelectObject(mem, bmp);
  // The mapping of the memory context decides the units of sx, sy and the bitmap's size. With map
  // neither 1 nor 2 it keeps the default mapping, one unit per pixel.
  if (map == 1)
    setdczom(app, mem);
  else if (map == 2)
    setdctwp(app, mem);
  BITMAP bm{};
  GetObject(bmp, sizeof bm, &bm);
  // The bitmap's size in the memory context's logical units.
  POINT ext{bm.bmWidth, bm.bmHeight};
  DPtoLP(mem, &ext, 1);
  if (stretch) {
    StretchBlt(dc, clpcrd(lft), clpcrd(top), clpcrd(wid), clpcrd(hgt), mem, clpcrd(sx), clpcrd(sy), ext.x - clpcrd(sx),
               ext.y - clpcrd(sy), SRCCOPY);
  } else {
    // A width or height of 0 means that of the whole bitmap, and a larger one is cut to it: for a
    // bitmap 1500 units wide, 0 and 2000 both give 1500, while 600 stays 600.
    int32_t w = wid && wid < ext.x ? wid : ext.x;
    int32_t h = hgt && hgt < ext.y ? hgt : ext.y;
    BitBlt(dc, clpcrd(lft), clpcrd(top), clpcrd(w), clpcrd(h), mem, clpcrd(sx), clpcrd(sy), SRCCOPY);
  }
  // The bitmap has to leave the memory context before that is deleted, since GDI does not delete a
  // bitmap still selected in a context. It stays the caller's.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// ---- invalidation ----

void invrct(win::HDC dc, const lngrct* rct) {
  // Inverting the same pixels again restores them, so a second call with the same rectangle and
  // mapping removes the mark.
  win::RECT r{clpcrd(rct->lft), clpcrd(rct->top), clpcrd(rct->rgt), clpcrd(rct->btm)};
  win::InvertRect(dc, &r);
}

// rct is in logical units relative to the view, so callers holding page coordinates subtract the
// scroll origin first. A null rct invalidates the whole window and erases it whatever erase says.
void invrctwnd(appctx* app, win::HWND wnd, const lngrct* rct, int erase) {
  if (!rct) {
    win::InvalidateRect(wnd, nullptr, win::TRUE);
    return;
  }
  win::HDC dc = getdczom(app, wnd);
  if (!dc) return;
  win::POINT p[2] = {{clpcrd(rct->lft), clpcrd(rct->top)}, {clpcrd(rct->rgt), clpcrd(rct->btm)}};
  win::LPtoDP(dc, p, 2);
  win::ReleaseDC(wnd, dc);
  // The corners are sorted, since a rectangle with swapped edges would count as empty, and two
  // pixels are added on each side.
  win::RECT r{std::min(p[0].x, p[1].x) - 2, std::min(p[0].y, p[1].y) - 2, std::max(p[0].x, p[1].x) + 2,
              std::max(p[0].y, p[1].y) + 2};
  win::InvalidateRect(wnd, &r, erase);
}

void updwnd(win::HWND wnd) {
  if (wnd) win::UpdateWindow(wnd);
}

void invelmrct(appctx* app, docobj* obj) {
  rptses* ses = app->wnd.actses;
  if (!ses || !obj) return;
  lngrct r = obj->rct;
  int32_t grow = 90;
  if (objknd(obj) == OBJ_LIN && obj->dat) grow += static_cast<lindat*>(obj->dat)->wid;
  if (objknd(obj) == OBJ_RCT && obj->dat) {
    auto* rd = static_cast<rctdat*>(obj->dat);
    if (rd->flg & 4) grow += rd->brdwid;
  }
  infrctxy(&r, grow, grow);
  subrctorg(&r, scrorgrct(ses));
  invrctwnd(app, ses->vwwnd, &r, 1);
}

// Returns how far the borders of a section's paragraphs may reach outside it: the widest border
// plus 20 twips. Starting at -1 tells no bordered paragraph (0) from a border of width 0 (20).
// Widths of paragraphs without a border flag are ignored.
int32_t getbrdext(appctx* app, docobj* sct) {
  docobj* txt = gettxtobj(app, sct);
  auto* td = txt ? static_cast<txtdat*>(txt->dat) : nullptr;
  int32_t wid = -1;
  for (pgh* p = td ? td->fstpgh : nullptr; p; p = static_cast<pgh*>(p->nxt))
    if (p->brdflg & (BRD_LFT | BRD_RGT | BRD_TOP | BRD_BTM | BRD_CEL | BRD_BOX))
      wid = std::max<int32_t>(wid, p->brdwid);
  return wid < 0 ? 0 : wid + 20;
}

// Repaints from the section's top down to the bottom margin, not just the section itself. With a
// null sct the area starts at the top margin.
void invsctara(appctx* app, docobj* sct) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  int32_t rgt = ses->rgtedg;
  for (uint16_t i = 1; i < ses->coldefcnt && i < COLDEFSLOTS; ++i) {
    // Columns can end to the right of the session's right edge, so the area is widened to the end
    // of each definition's last column. Slot 0 is not looked at.
    const coldef* cd = ses->coldefs[i];
    if (cd && cd->colcnt) rgt = std::max<int32_t>(rgt, ses->lftmrg + colend(cd->col[cd->colcnt - 1]));
  }
  lngrct r;
  r.lft = (ses->vwflg[0] & VWF_SCTDIV) ? 0 : ses->lftmrg;
  r.rgt = rgt;
  r.top = ses->topmrg;
  r.btm = ses->paghgtl - ses->btmmrg;
  if (sct) {
    r.top = sct->rct.top;
    // A section of this kind can extend past the margins, so its own left and right edges are
    // taken in too.
    if (objsub(sct) == SCT_BCK) {
      r.lft = std::min(r.lft, sct->rct.lft);
      r.rgt = std::max(r.rgt, sct->rct.rgt);
    }
    int32_t b = getbrdext(app, sct);
    infrctxy(&r, b, b);
  }
  subrctorg(&r, scrorgrct(ses));
  invrctwnd(app, ses->vwwnd, &r, 1);
}

// With fnt at 0 or above the size comes in logical units of the zoomed view; with a negative fnt
// it comes in pixels with the window's default font. A number outside the table, or an entry
// without a screen font, is measured with the font already in the context.
void gettxtext(appctx* app, const char* text, int* wid, int* hgt, int fnt) {
  win::HWND frm = app->wnd.frmwnd;
  win::HDC dc = fnt >= 0 ? getdczom(app, frm) : win::GetDC(frm);
  win::HFONT old = nullptr;
  if (fnt >= 0 && fnt < app->fntcnt && app->fnttbl[fnt].hscr) old = win::SelectObject(dc, app->fnttbl[fnt].hscr);
  win::SIZE sz;
  win::GetTextExtentPoint(dc, text, qlwstrlen(text), &sz);
  if (old) win::SelectObject(dc, old);
  win::ReleaseDC(frm, dc);
  *wid = sz.cx;
  *hgt = sz.cy;
}

// ---- measurements in dialogs ----

namespace {

// A bad value: the message with the frame disabled meanwhile, then the focus on the item.
template <class... A>
void badvalue(appctx* app, win::HWND dlg, int item, unsigned id, const A&... a) {
  win::HWND frm = app->wnd.frmwnd;
  if (frm) win::EnableWindow(frm, win::FALSE);
  dspmsg(app, MSG_EXCL, nullptr, id, a...);
  if (frm) win::EnableWindow(frm, win::TRUE);
  // This comes last because closing the box hands activation back to its owner.
  win::SetFocus(win::GetDlgItem(dlg, item));
}

// Stores the value and returns 1 when it lies in low to high, both included, or when it is 0 and
// zero is set. With low 360 and zero set, 0 passes and 200 does not. On failure out stays
// untouched.
template <class T>
int chkmsr(appctx* app, win::HWND dlg, int item, T v, T low, T high, int show, int zero, T* out) {
  if ((zero && v == 0) || (v >= low && v <= high)) {
    *out = v;
    return 1;
  }
  if (show) {
    char lo[64], hi[64];
    fmttwp(app, static_cast<int32_t>(low), 2, lo);
    fmttwp(app, static_cast<int32_t>(high), 2, hi);
    badvalue(app, dlg, item, S_MSRRNG, lo, hi);
  }
  return 0;
}

}  // namespace

int32_t getdlgtwp(appctx* app, win::HWND dlg, int item, int check) {
  char buf[32];
  win::GetDlgItemText(dlg, item, buf, sizeof buf);
  return cvtstrtwp(app, buf, check);
}

// Negative entries wrap to large unsigned values and so fail the range test as long as high lies
// below them: -0.5 in is -720 twips and reads as 64816.
int getdlgmsr(appctx* app, win::HWND dlg, int item, uint16_t low, uint16_t high, int show, int zero, uint16_t* out) {
  uint16_t v = static_cast<uint16_t>(getdlgtwp(app, dlg, item, 1));  // −1 reads as 65535
  return chkmsr<uint16_t>(app, dlg, item, v, low, high, show, zero, out);
}

// Passes check as 0, so measures beyond 32767 twips come through whole and negative ones are
// compared with their sign.
int getdlgmsrl(appctx* app, win::HWND dlg, int item, int32_t low, int32_t high, int show, int zero, int32_t* out) {
  return chkmsr<int32_t>(app, dlg, item, getdlgtwp(app, dlg, item, 0), low, high, show, zero, out);
}

// The range test is unsigned, so -1 counts as 65535, while out receives the signed value, and only
// on success.
int getdlgint(appctx* app, win::HWND dlg, int item, uint16_t low, uint16_t high, int show, int16_t* out) {
  char buf[20];
  win::GetDlgItemText(dlg, item, buf, sizeof buf);
  int16_t v = 0;
  cvtstrint(buf, &v);
  auto u = static_cast<uint16_t>(v);
  if (u >= low && u <= high) {
    *out = v;
    return 1;
  }
  if (show) badvalue(app, dlg, item, S_VALRNG, low, high);
  return 0;
}

void setdlgtwp(appctx* app, win::HWND dlg, int32_t twips, int item, uint16_t dec) {
  setdlgmsr(app, dlg, item, twpunt(app, twips), dec);
}

void filfmtlst(appctx* app, win::HWND dlg, int item) {
  lodfmtpic(app);
  char cls[32] = "";
  // List boxes and combo boxes use different messages for adding a string, so the class name
  // decides. Any class but ListBox is handled as a combo box, which also gets a limit of 80 typed
  // characters. Entries already in the control are kept.
  win::GetClassName(win::GetDlgItem(dlg, item), cls, sizeof cls);
  bool lst = cmpstri(cls, "ListBox") == 0;
  win::UINT add = lst ? win::LB_ADDSTRING : win::CB_ADDSTRING;
  for (const fmtpic* list : {app->fmtblt, app->fmtusr})
    for (const fmtpic* p = list; p; p = p->nxt)
      win::SendDlgItemMessage(dlg, item, add, 0, reinterpret_cast<win::LPARAM>(p->txt));
  if (!lst) win::SendDlgItemMessage(dlg, item, win::CB_LIMITTEXT, 80, 0);
}

// ---- scrolling ----

namespace {
win::HWND scrwnd(const rptses* ses) { return ses->vwwnd ? ses->vwwnd : ses->rptwnd; }
}  // namespace

// Works out the scroll ranges for a client area of cw by ch, then clamps the positions to them.
// The page is scaled by the zoom first: at an extent of 2880 a 12240 twip page counts as 6120 and
// a scroll step as 180.
void setscrrng(appctx* app, int32_t cw, int32_t ch) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  uint32_t e = static_cast<uint32_t>(getzomext(app));
  uint32_t w = uint32_t(ses->pagwid) * 1440u / e;
  uint32_t h = uint32_t(ses->paghgtl) * 1440u / e;
  uint32_t step = 360u * 1440u / e;
  ses->hrzvis = static_cast<uint16_t>(cw / 360);
  int64_t dw = int64_t(w) - cw, dh = int64_t(h) - ch;
  // The horizontal range rounds a part step up, while the vertical one below adds a step even to
  // an exact multiple: an excess of 3600 at a step of 360 gives 10 here and 11 there.
  ses->hrzrng = dw > 0 ? static_cast<uint16_t>((dw + step - 1) / step) : 0;
  // Has to follow the new range, because setscrpos clamps the old position against it.
  setscrpos(ses, ses->hrzpos, 1);
  ses->vrtvis = static_cast<uint16_t>(ch / 360);
  ses->vrtrng = dh > 0 ? static_cast<uint16_t>(dh / step + 1) : 0;
  setscrpos(ses, ses->vrtpos, 0);
  setscrbar(app);
}

void ctrpaghrz(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses || ses->vwmod != 1) return;
  // Half the difference in steps of 360 twips: a page of 12240 in a view of 9000 gives (6120 -
  // 4500) / 360 = 4. A view wider than the page gives a negative number, which setscrpos turns
  // into 0.
  setscrpos(ses, (ses->pagwid / 2 - ses->vwwid / 2) / 360, 1);
}

void setscrbar(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses || !scrwnd(ses)) return;
  win::HWND w = scrwnd(ses);
  // The range is set without redrawing, since setting the position right after it redraws the bar.
  win::SetScrollRange(w, win::SB_HORZ, 0, ses->hrzrng, win::FALSE);
  win::SetScrollPos(w, win::SB_HORZ, ses->hrzpos, win::TRUE);
  win::SetScrollRange(w, win::SB_VERT, 0, ses->vrtrng, win::FALSE);
  win::SetScrollPos(w, win::SB_VERT, ses->vrtpos, win::TRUE);
}

void setscrpos(rptses* ses, int pos, int hrz) {
  int rng = hrz ? ses->hrzrng : ses->vrtrng;
  // Positions run from 0 to the range less one. The lower limit must be tested second: a range of
  // 0 first gives -1, which then becomes 0.
  if (pos > rng - 1) pos = rng - 1;
  if (pos < 0) pos = 0;
  win::HWND w = scrwnd(ses);
  if (hrz) {
    ses->hrzpos = static_cast<uint16_t>(pos);
    // One position is 360 twips, so position 4 puts the origin at 1440. Origin and far edge change
    // together with the position, before the windows are told to repaint.
    ses->scrorgx = int32_t(pos) * 360;
    ses->scredgx = ses->scrorgx + ses->vwwid;
  } else {
    ses->vrtpos = static_cast<uint16_t>(pos);
    ses->scrorgy = int32_t(pos) * 360;
    ses->scredgy = ses->scrorgy + ses->vwhgt;
  }
  if (w) win::SetScrollPos(w, hrz ? win::SB_HORZ : win::SB_VERT, pos, win::TRUE);
  if (hrz) {
    if (ses->hrlwnd) win::InvalidateRect(ses->hrlwnd, nullptr, win::TRUE);
  } else {
    if (ses->app) updsctbnd(ses->app);
    if (ses->vrlwnd) win::InvalidateRect(ses->vrlwnd, nullptr, win::TRUE);
    if (ses->strwnd && (ses->vwflg[0] & VWF_STRUCT)) win::InvalidateRect(ses->strwnd, nullptr, win::TRUE);
  }
  if (w) win::InvalidateRect(w, nullptr, win::FALSE);
}

// Moves the scroll thumb and repaints the window without touching the position or origin held in
// the session.
void shwvrtpos(win::HWND wnd, uint16_t pos) {
  if (!wnd) return;
  win::InvalidateRect(wnd, nullptr, win::TRUE);
  win::SetScrollPos(wnd, win::SB_VERT, pos, win::TRUE);
}
