// The design tools.
#include "designer/dsgtol.h"

#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "designer/tolbar.h"
#include "output/vwmod.h"
#include "win16/message.h"

// Picks the opposite of the active report's current view, or page view with no report open. The
// command is posted, so the frame handles it after this returns.
int16_t vwtol(appctx* app, win::HWND, win::UINT msg, win::WPARAM, win::LPARAM) {
  if (msg != WM_TOLSEL) return 0;
  const rptses* ses = app->wnd.actses;
  unsigned cmd = ses && ses->vwmod == 3 ? CMD_NRMVW : CMD_PAGVW;
  win::PostMessage(app->wnd.frmwnd, win::WM_COMMAND, cmd, 0);
  psttolcmd(app, 1, 0);
  return 1;
}
