// The dialog that asks for a missing data or report file.
#include "data/filbad.h"

#include "base/winmsg.h"
#include "base/winstr.h"
#include "document/winopn.h"
#include "shell/appctx.h"
#include "shell/windlgut.h"
#include "shell/rptses.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

constexpr int EDTNAM = 506;
constexpr int BTNBRW = 508;

}  // namespace

win::LRESULT filbaddlg(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      auto* prm = reinterpret_cast<filbadprm*>(lp);
      win::SetWindowLongPtr(dlg, win::DWLP_USER, lp);
      ctrdlgwnd(dlg);
      win::SendDlgItemMessage(dlg, EDTNAM, win::EM_LIMITTEXT, FILBADLEN - 1, 0);
      win::SetDlgItemText(dlg, EDTNAM, prm && prm->nam ? prm->nam : "");
      // Browsing needs the program's Open dialog for data files, which this version lacks.
      win::EnableWindow(win::GetDlgItem(dlg, BTNBRW), win::FALSE);
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      auto* prm = reinterpret_cast<filbadprm*>(win::GetWindowLongPtr(dlg, win::DWLP_USER));
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDOK: {
          char nam[FILBADLEN];
          win::GetDlgItemText(dlg, EDTNAM, nam, FILBADLEN);
          if (!chktblfil(prm ? prm->qry : nullptr, nam)) {
            dspmsg(app, MSG_EXCL, nullptr, 521);
            win::SetFocus(win::GetDlgItem(dlg, EDTNAM));
            return win::TRUE;
          }
          if (prm && prm->nam) cpystrz(prm->nam, nam, FILBADLEN);
          if (app && app->wnd.actses) app->wnd.actses->rptflg |= RSF_CHANGED;
          win::EndDialog(dlg, win::IDOK);
          return win::TRUE;
        }
        case win::IDCANCEL:
          win::EndDialog(dlg, win::IDCANCEL);
          return win::TRUE;
      }
      break;
    }
  }
  return win::FALSE;
}
