// Object drawing primitives.
#include "output/drwobj.h"

#include "base/winmsr.h"
#include "document/docobj.h"
#include "output/twpcrd.h"
#include "shell/appctx.h"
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
