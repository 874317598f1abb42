// The dialog that asks for a missing data or report file.
#include "data/filbad.h"

#include "base/winmsg.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "document/winopn.h"
#include "shell/wincdl.h"
#include "shell/windlgut.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

// Asks for a replacement file name and stays open until the name passes the table-file check or
// the user cancels. The caller's record arrives with WM_INITDIALOG, is kept in the dialog's
// DWLP_USER slot and is fetched again for each command, so it must outlive the dialog. Browse only
// fills the edit, so a browsed name still has to pass the check made on OK.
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
      // One less than the buffer: 256 typed characters and the terminator fill the 257 bytes.
      win::SendDlgItemMessage(dlg, EDTNAM, win::EM_LIMITTEXT, FILBADLEN - 1, 0);
      win::SetDlgItemText(dlg, EDTNAM, prm && prm->nam ? prm->nam : "");
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      auto* prm = reinterpret_cast<filbadprm*>(win::GetWindowLongPtr(dlg, win::DWLP_USER));
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDOK: {
          char nam[FILBADLEN];
          win::GetDlgItemText(dlg, EDTNAM, nam, FILBADLEN);
          if (!chktblfil(prm ? prm->qry : nullptr, nam)) {
            dspmsg(app, MSG_EXCL, nullptr, S_BADFILNAM);
            win::SetFocus(win::GetDlgItem(dlg, EDTNAM));
            return win::TRUE;
          }
          // Copied only after the check, so Cancel or a refused name leaves the caller's text as
          // it was.
          if (prm && prm->nam) cpystrz(prm->nam, nam, FILBADLEN);
          // Set on each accepted OK, even when the name was not edited.
          if (app && app->wnd.actses) app->wnd.actses->rptflg |= RSF_CHANGED;
          win::EndDialog(dlg, win::IDOK);
          return win::TRUE;
        }
        case BTNBRW: {
          // The Open dialog, with the extension of the report's first query's type.
          const char* ext = nullptr;
          rptses* ses = app ? app->wnd.actses : nullptr;
          if (ses && ses->qryhed) {
            int i = fnddbsidx(app, ses->qryhed->dbstyp);
            if (i >= 0) ext = dbstbl[i].ext;
          }
          char nam[FILBADLEN];
          win::GetDlgItemText(dlg, EDTNAM, nam, FILBADLEN);
          // A null result leaves the edit's text alone.
          if (const char* got =
                  getopnfil(app, nam, ext, prm ? prm->flt : nullptr, nullptr, nullptr, 0, S_FNDFIL, nullptr, 966))
            win::SetDlgItemText(dlg, EDTNAM, got);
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
