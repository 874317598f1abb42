// Object drawing primitives.
#include "output/drwobj.h"

#include <algorithm>

#include "base/winmsr.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/txtobj.h"
#include "output/drwtxt.h"
#include "output/twpcrd.h"
#include "shell/appctx.h"
#include "shell/rptses.h"
#include "win16/dc.h"
#include "win16/gdi.h"

const win::COLORREF clrtbl[CLRCNT] = {
    win::RGB(0, 0, 0),       win::RGB(128, 0, 0),     win::RGB(0, 128, 0),     win::RGB(128, 128, 0),
    win::RGB(0, 0, 128),     win::RGB(128, 0, 128),   win::RGB(0, 128, 128),   win::RGB(128, 128, 128),
    win::RGB(192, 192, 192), win::RGB(255, 0, 0),     win::RGB(0, 255, 0),     win::RGB(255, 255, 0),
    win::RGB(0, 0, 255),     win::RGB(255, 0, 255),   win::RGB(0, 255, 255),   win::RGB(255, 255, 255),
};

win::COLORREF getclr(uint16_t idx) { return idx < CLRCNT ? clrtbl[idx] : clrtbl[0]; }

namespace {
constexpr win::DWORD ROP_HALFTONE = 0x005F00E9;  // the pattern over the screen, greying it
}

void drwhltrct(appctx* app, win::HDC dc, const win::RECT* rc) {
  win::HBRUSH grey = app->wnd.brs[2];
  if (!rc || !grey) return;
  win::HBRUSH old = win::SelectObject(dc, grey);
  win::PatBlt(dc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, ROP_HALFTONE);
  win::SelectObject(dc, old);
}

void drwlinobj(win::HDC dc, const lindat* lin, int32_t yoff, int32_t xoff) {
  if (!lin) return;
  win::HPEN pen = win::CreatePen(win::PS_INSIDEFRAME, lin->wid, getclr(lin->clr));
  win::HPEN old = pen ? win::SelectObject(dc, pen) : nullptr;
  win::MoveTo(dc, clpcrd(lin->bgn.x + xoff), clpcrd(lin->bgn.y + yoff));
  win::LineTo(dc, clpcrd(lin->end.x + xoff), clpcrd(lin->end.y + yoff));
  if (old) win::SelectObject(dc, old);
  if (pen) win::DeleteObject(pen);
}

void drwdrgrct(appctx* app, win::HDC dc, const lngrct* rct, int img) {
  using namespace win;
  int l = clpcrd(rct->lft), t = clpcrd(rct->top), r = clpcrd(rct->rgt), b = clpcrd(rct->btm);
  if (img && app->edt.drgdc) {
    BitBlt(dc, l, t, r - l, b - t, app->edt.drgdc, 0, 0, SRCINVERT);
    return;
  }
  HPEN oldpen = SelectObject(dc, app->wnd.pen[1] ? app->wnd.pen[1] : GetStockPen(BLACK_PEN));
  HBRUSH oldbrs = SelectObject(dc, GetStockBrush(NULL_BRUSH));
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
    shape(rd->brdwid);
  }
  win::HPEN pen = win::CreatePen(win::PS_INSIDEFRAME, shadow ? 0 : rd->brdwid, getclr(rd->clr[0]));
  win::HBRUSH brs = rd->sty == 0 ? win::CreateSolidBrush(getclr(rd->clr[2]))
                                 : win::CreateHatchBrush(rd->sty - 1, getclr(rd->clr[1]));
  win::SelectObject(dc, pen);
  win::SelectObject(dc, brs);
  win::SetBkMode(dc, win::OPAQUE);
  win::SetBkColor(dc, getclr(rd->clr[2]));
  shape(0);
  win::RestoreDC(dc, sav);
  win::DeleteObject(pen);
  win::DeleteObject(brs);
}

void drwobj(appctx* app, win::HDC dc, rptses* ses, docobj* obj, const lngrct& org, const win::RECT& upd, int grey,
            int prt, int pag) {
  if (!obj || !dc) return;
  lngrct r = obj->rct;
  addrctorg(&r, org);
  win::RECT dr{clpcrd(r.lft), clpcrd(r.top), clpcrd(r.rgt), clpcrd(r.btm)};
  bool running = ses && (ses->rptflg & RSF_RUN);
  switch (objknd(obj)) {
    case OBJ_LIN:
      drwlinobj(dc, static_cast<const lindat*>(obj->dat), org.top, org.lft);
      break;
    case OBJ_TXT: {
      bool hrz = ses && (ses->rptflg2 & RSF2_HRZPAG);
      bool meets = dr.left < upd.right && upd.left < dr.right && dr.top < upd.bottom && upd.top < dr.bottom;
      if (!meets && !(hrz && r.rgt < 0)) break;
      auto* td = static_cast<txtdat*>(obj->dat);
      if (!td || !td->fstpgh || !td->dsp) break;
      drwtxtobj(app, dc, ses, td->fstpgh, td->dsp, r, upd, grey, prt, pag);
      break;
    }
    case OBJ_RCT:
      drwrctelm(dc, static_cast<const rctdat*>(obj->dat), r);
      if (!running && grey) drwhltrct(app, dc, &dr);
      break;
    case OBJ_BMP: {
      auto* bd = static_cast<bmpdat*>(obj->dat);
      if (bd && bd->bmp) {
        win::HDC mem = win::CreateCompatibleDC(dc);
        win::HBITMAP old = win::SelectObject(mem, bd->bmp);
        win::StretchBlt(dc, dr.left, dr.top, dr.right - dr.left, dr.bottom - dr.top, mem, 0, 0, bd->pixwid,
                        bd->pixhgt, win::SRCCOPY);
        win::SelectObject(mem, old);
        win::DeleteDC(mem);
      } else {
        int sav = win::SaveDC(dc);
        win::SelectObject(dc, win::GetStockBrush(win::WHITE_BRUSH));
        win::Rectangle(dc, dr.left, dr.top, dr.right, dr.bottom);
        win::RestoreDC(dc, sav);
      }
      if (!running && grey) drwhltrct(app, dc, &dr);
      break;
    }
    default:
      break;
  }
}
