// The status bar's window procedure.
#include "designer/stsbar.h"

#include "base/windlg.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "win16/dc.h"
#include "win16/message.h"
#include "win16/window.h"

// Repaints the kept text with its two frames, draws a delayed progress text when the timer fires,
// and frees the text with the window. The context stored at creation and the text pointer are the
// only state, and a message that comes before creation finds no context, so the painting, timer
// and destroy cases test for it.
win::LRESULT stsbarprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  auto* app = reinterpret_cast<appctx*>(win::GetWindowLongPtr(wnd, GWLP_STSAPP));
  switch (msg) {
    case win::WM_CREATE: {
      auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lp);
      win::SetWindowLongPtr(wnd, GWLP_STSAPP, reinterpret_cast<intptr_t>(cs->lpCreateParams));
      win::SetWindowLongPtr(wnd, GWLP_STSTXT, 0);
      return 0;
    }
    case win::WM_PAINT: {
      win::PAINTSTRUCT ps;
      win::HDC dc = win::BeginPaint(wnd, &ps);
      // The text comes again first, then a raised frame round the bar and a sunken one
      // round the text.
      if (auto* txt = reinterpret_cast<const char*>(win::GetWindowLongPtr(wnd, GWLP_STSTXT)); txt && app)
        setststxt(app, txt, 1);
      win::RECT rc;
      win::GetClientRect(wnd, &rc);
      if (app) {
        drw3dfrm(app, dc, win::POINT{rc.left, rc.top}, win::POINT{rc.right - 1, rc.bottom - 1}, 0);
        // In a bar of 400 by 20 pixels the outer frame runs from (0,0) to (399,19) and this one
        // from (4,2) to (395,17).
        drw3dfrm(app, dc, win::POINT{rc.left + 4, rc.top + 2}, win::POINT{rc.right - 5, rc.bottom - 3}, 1);
      }
      win::EndPaint(wnd, &ps);
      return 0;
    }
    case win::WM_TIMER:
      // A run's progress text held back (setstsrun) is drawn now.
      if (wp == STSTMR && app) {
        app->wnd.stspnd = 0;
        // A window timer repeats until it is killed, so this makes it fire once for each delayed
        // text.
        win::KillTimer(wnd, STSTMR);
        if (auto* txt = reinterpret_cast<const char*>(win::GetWindowLongPtr(wnd, GWLP_STSTXT)))
          setststxt(app, txt, 1);
        else
          setststxt(app, nullptr, 1);
      }
      return 0;
    case win::WM_DESTROY:
      if (app) {
        app->wnd.stspnd = 0;
        win::KillTimer(wnd, STSTMR);
      }
      if (app) fresiz(app, reinterpret_cast<void*>(win::GetWindowLongPtr(wnd, GWLP_STSTXT)));
      // The slot is cleared after the free so that no later message reads the freed text.
      win::SetWindowLongPtr(wnd, GWLP_STSTXT, 0);
      return 0;
    default:
      return win::DefWindowProc(wnd, msg, wp, lp);
  }
}
