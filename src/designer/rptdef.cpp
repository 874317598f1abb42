// The layout window: its scrolling.
#include "designer/rptdef.h"

#include <algorithm>

#include "base/windlg.h"
#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/qlwsct.h"
#include "output/twpcrd.h"
#include "win16/controls.h"
#include "win16/dc.h"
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
