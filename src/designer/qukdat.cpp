// The quick data options dialog.
#include "designer/qukdat.h"

#include "base/winmsg.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "shell/windlgut.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

void inidlg(rptses* ses, win::HWND dlg) {
  win::CheckDlgButton(dlg, IDC_QUKDAT, ses->qukdat ? 1 : 0);
  if (ses->maxrow) {
    char buf[12];
    fmtstr(buf, sizeof buf, "%d", int(ses->maxrow));
    win::SetDlgItemText(dlg, IDC_MAXROW, buf);
  }
  ctrdlgwnd(dlg);
}

// The values into the session; false (the field refused) when the row limit is out of range.
bool savdlg(appctx* app, rptses* ses, win::HWND dlg) {
  char buf[11] = {};
  win::GetDlgItemText(dlg, IDC_MAXROW, buf, sizeof buf);
  int32_t rows = 0;
  if (qlwstrlen(buf)) cvtstrlng(buf, &rows);
  // Read whole, so that 70000 is refused rather than kept as the 4464 of its low word.
  if (rows < 0 || rows > 0xFFFF) {
    dspmsg(app, MSG_EXCL, nullptr, S_VALRNG, 0, 0xFFFF);
    win::SetFocus(win::GetDlgItem(dlg, IDC_MAXROW));
    return false;
  }
  ses->qukdat = win::IsDlgButtonChecked(dlg, IDC_QUKDAT) ? 1 : 0;
  ses->maxrow = uint16_t(rows);
  return true;
}

}  // namespace

win::LRESULT qukdatdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  switch (msg) {
    case win::WM_INITDIALOG:
      if (ses) inidlg(ses, dlg);
      return win::TRUE;
    case win::WM_COMMAND:
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDOK:
          if (ses && !savdlg(app, ses, dlg)) return win::TRUE;
          win::EndDialog(dlg, win::IDOK);
          return win::TRUE;
        case win::IDCANCEL:
          win::EndDialog(dlg, win::IDCANCEL);
          return win::TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
