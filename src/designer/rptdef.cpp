// The layout window: the hidden view window of a report, its tools and its scrolling.
#include "designer/rptdef.h"

#include <algorithm>

#include "base/windlg.h"
#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "designer/tolbar.h"
#include "document/qlwsct.h"
#include "output/twpcrd.h"
#include "shell/winmdi.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

constexpr int32_t SCRSTP = 360;  // one scroll step: a quarter inch

// The new position a scroll-bar code asks for, before it is held to the range; false for a
// code that does not scroll (the thumb being dragged, the end of a scroll, ...).
bool scrpos(int code, int newpos, int pos, int page, int max, int* to) {
  switch (code) {
    case win::SB_LINEUP:
      *to = pos - 1;
      return true;
    case win::SB_LINEDOWN:
      *to = pos + 1;
      return true;
    case win::SB_PAGEUP:
      *to = pos - page;
      return true;
    case win::SB_PAGEDOWN:
      *to = pos + page;
      return true;
    case win::SB_THUMBPOSITION:
      *to = newpos;
      return true;
    case win::SB_TOP:
      *to = 0;
      return true;
    case win::SB_BOTTOM:
      *to = max;
      return true;
    default:
      return false;
  }
}

}  // namespace

void scrrptwnd(appctx* app, int code, int newpos, uint16_t* pos, uint16_t page, uint16_t max, int hrz) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->docroot || !ses->docroot->chd) return;
  int to;
  if (!scrpos(code, newpos, *pos, page, max, &to)) return;
  to = std::clamp(to, 0, int(max));
  if (to == *pos) return;
  int32_t dx = 0, dy = 0;
  (hrz ? dx : dy) = (to - *pos) * SCRSTP;
  limscrmov(ses, &dx, &dy);
  // The move in pixels, on the window's zoom mapping.
  win::HWND wnd = ses->vwwnd;
  win::POINT p[2] = {{0, 0}, {clpcrd(dx), clpcrd(dy)}};
  if (win::HDC dc = getdczom(app, wnd)) {
    win::LPtoDP(dc, p, 2);
    reldc(wnd, dc);
  }
  int px = p[1].x - p[0].x, py = p[1].y - p[0].y;
  if (hrz) {
    win::SetScrollPos(wnd, win::SB_HORZ, to, win::TRUE);
    win::ScrollWindow(wnd, -px, 0, nullptr, nullptr);
    if (ses->hrlwnd) win::InvalidateRect(ses->hrlwnd, nullptr, win::TRUE);
  } else {
    win::SetScrollPos(wnd, win::SB_VERT, to, win::TRUE);
    win::ScrollWindow(wnd, 0, -py, nullptr, nullptr);
    ses->sctchg = 1;  // the structure window and the vertical ruler repaint after the view
    if (ses->vrlwnd) win::InvalidateRect(ses->vrlwnd, nullptr, win::TRUE);
  }
  *pos = static_cast<uint16_t>(to);
  updsctbnd(app);
  win::UpdateWindow(wnd);
}

void setvwsiz(appctx* app, win::HWND wnd, win::LPARAM lp, int snap) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  uint16_t mod = ses->vwmod;
  ses->vwmod = 1;
  win::POINT p{win::LOWORD(win::DWORD(lp)), win::HIWORD(win::DWORD(lp))};
  if (win::HDC dc = getdczom(app, wnd)) {
    cvtdevlog(dc, &p, 1);
    win::ReleaseDC(wnd, dc);
  }
  ses->vwmod = mod;
  auto x = int16_t(p.x), y = int16_t(p.y);
  if (snap) snppnt(app, &x, &y);
  ses->vwwid = uint16_t(std::max<int16_t>(x, 0));
  ses->vwhgt = uint16_t(std::max<int16_t>(y, 0));
  setscrrng(app, ses->vwwid, ses->vwhgt);
}

namespace {

// The session of the layout window's report window.
rptses* rptofdef(win::HWND wnd) {
  auto* ses = reinterpret_cast<rptses*>(win::GetWindowLongPtr(win::GetParent(wnd), 0));
  return ses && ses->sig == RPTSES_SIG ? ses : nullptr;
}

}  // namespace

win::LRESULT rptdefprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  if (msg == win::WM_CREATE) {
    auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lp);
    win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(cs ? cs->lpCreateParams : nullptr));
    return 0;
  }
  auto* app = reinterpret_cast<appctx*>(win::GetWindowLongPtr(wnd, 0));
  rptses* ses = rptofdef(wnd);
  if (!app) return win::DefWindowProc(wnd, msg, wp, lp);
  if (ses) app->wnd.actses = ses;
  switch (msg) {
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
    case win::WM_LBUTTONDBLCLK:
    case WM_TOLSEL:
    case WM_TOLEND:
    case WM_TOLACT: {
      int16_t r = tolhdlmsg(app, wnd, msg, wp, lp);
      if (r && msg == win::WM_LBUTTONDOWN) win::SetFocus(wnd);
      // The active window's session comes back (a tool may have made another active).
      setrptsesact(app);
      break;
    }
    case win::WM_SIZE:
      if (!ses) break;
      if (wp == win::SIZE_MINIMIZED) {
        ses->rptflg |= RSF_MINWND;
        break;
      }
      setvwsiz(app, wnd, lp, 0);
      ses->rptflg &= ~RSF_MINWND;
      break;
    case win::WM_HSCROLL:
      if (ses) scrrptwnd(app, win::LOWORD(wp), win::HIWORD(wp), &ses->hrzpos, ses->hrzvis, ses->hrzrng, 1);
      return 0;
    case win::WM_VSCROLL:
      if (ses) scrrptwnd(app, win::LOWORD(wp), win::HIWORD(wp), &ses->vrtpos, ses->vrtvis, ses->vrtrng, 0);
      return 0;
    default:
      break;
  }
  return win::DefWindowProc(wnd, msg, wp, lp);
}
