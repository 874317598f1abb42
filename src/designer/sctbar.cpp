// The section bar's window procedure.
#include "designer/sctbar.h"

#include "base/winmsr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "output/twpcrd.h"
#include "shell/winmdi.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

// Paints the strip and turns a left click into a section selection; other messages go to the
// default procedure. Both paths first make the parent report window's session the active one,
// because the shared drawing and search helpers are handed only the context, and then map a DC to
// the zoom so that sections are drawn and found in the same logical units. The context must be in
// window long 0 before either can run.
appctx* ctxof(win::HWND wnd) { return reinterpret_cast<appctx*>(win::GetWindowLongPtr(wnd, 0)); }

// The parent report window's session becomes the active one.
rptses* parses(appctx* app, win::HWND wnd) {
  if (rptses* ses = wndses(win::GetParent(wnd))) app->wnd.actses = ses;
  return app->wnd.actses;
}

void paint(appctx* app, win::HWND wnd) {
  rptses* ses = parses(app, wnd);
  win::PAINTSTRUCT ps;
  win::HDC dc = win::BeginPaint(wnd, &ps);
  if (ses && (ses->vwflg[0] & VWF_STRUCT)) {
    win::RECT rc;
    win::GetClientRect(wnd, &rc);
    // LineTo leaves out its end point: in a bar 40 pixels wide the top line covers x 0 to 38.
    if (ses->vwflg[0] & VWF_RULER) {
      win::MoveTo(dc, 0, 0);
      win::LineTo(dc, rc.right - 1, 0);
    } else {
      win::MoveTo(dc, rc.right - 1, rc.bottom);
      win::LineTo(dc, rc.right - 1, 0);
    }
    if (ses->sctpar && ses->sctpar->chd) {
      setdczom(app, dc);
      drwsctbar(app, dc);
    }
  }
  win::SelectObject(dc, win::GetStockFont(win::SYSTEM_FONT));
  win::EndPaint(wnd, &ps);
  setrptsesact(app);
}

// The section whose band holds the point of the bar, or null.
docobj* sctat(appctx* app, win::HWND wnd, win::LPARAM lp, lngrct* band) {
  win::HDC dc = win::GetDC(wnd);
  setdczom(app, dc);
  // The mouse gives pixels but the bands are searched in logical units, so the point goes through
  // the same mapping that paint draws with.
  win::POINT pt{win::GET_X_LPARAM(lp), win::GET_Y_LPARAM(lp)};
  win::DPtoLP(dc, &pt, 1);
  win::ReleaseDC(wnd, dc);
  uint16_t ord = 0;
  return fndsctpnt(app, pt.x, pt.y, band, &ord);
}

void click(appctx* app, win::HWND wnd, win::LPARAM lp) {
  rptses* ses = parses(app, wnd);
  lngrct band;
  docobj* sct = ses ? sctat(app, wnd, lp, &band) : nullptr;
  if (!sct) return;
  clrsel(app);
  win::HDC dc = win::GetDC(ses->vwwnd);
  addselobj(app, dc, sct);
  setdczom(app, dc);
  // The band is in logical units and InvalidateRect wants client pixels, hence the way back
  // through the view window's own zoomed DC.
  win::POINT pt[2] = {{int(band.lft), int(band.top)}, {int(band.rgt), int(band.btm)}};
  win::LPtoDP(dc, pt, 2);
  win::ReleaseDC(ses->vwwnd, dc);
  win::RECT r{pt[0].x, pt[0].y, pt[1].x, pt[1].y};
  win::InvalidateRect(ses->vwwnd, &r, win::FALSE);
}

}  // namespace

win::LRESULT sctbarprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  if (msg == win::WM_CREATE) {
    auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lp);
    win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(cs->lpCreateParams));
    return 0;
  }
  appctx* app = ctxof(wnd);
  if (!app) return win::DefWindowProc(wnd, msg, wp, lp);
  switch (msg) {
    case win::WM_PAINT:
      paint(app, wnd);
      return 0;
    case win::WM_LBUTTONDOWN:
      click(app, wnd, lp);
      return 0;
    default:
      return win::DefWindowProc(wnd, msg, wp, lp);
  }
}
