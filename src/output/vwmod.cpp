// View modes.
#include "output/vwmod.h"

#include <utility>

#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/qlwsct.h"
#include "win16/menu.h"
#include "win16/window.h"

// The early return matters because the exchange is its own inverse: repeating it for the same mode
// would bring in the other mode's scroll position.
void setvwmod(appctx* app, int nrm) {
  rptses* ses = app->wnd.actses;
  uint16_t want = nrm ? 1 : 3;
  if (!ses || ses->vwmod == want) return;
  ses->vwmod = want;
  std::swap(ses->hrzpos, ses->savhrz);
  std::swap(ses->vrtpos, ses->savvrt);
  if (win::HMENU m = app->wnd.frmwnd ? win::GetMenu(app->wnd.frmwnd) : nullptr) {
    win::CheckMenuItem(m, CMD_NRMVW, nrm ? win::MF_CHECKED : win::MF_UNCHECKED);
    win::CheckMenuItem(m, CMD_PAGVW, nrm ? win::MF_UNCHECKED : win::MF_CHECKED);
  }
  // Runs after the new mode and its scroll positions are in place, since ranges and bands must fit
  // them.
  setscrrng(app, ses->vwwid, ses->vwhgt);
  updsctbnd(app);
  ses->remeas = 1;
  for (win::HWND w : {ses->vwwnd, ses->hrlwnd, ses->vrlwnd})
    if (w) win::InvalidateRect(w, nullptr, win::TRUE);
}
