// The field-mapping dialogs.
#include "designer/mapfld.h"

#include "base/windlg.h"
#include "core/appctx.h"
#include "shell/windlgut.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"

int badmapdlg(appctx* app) { return rundlg(app, "BADMAP", badmapdlgprc, 0, 952); }

win::LRESULT badmapdlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      return win::TRUE;
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      if (id == 100 || id == 101 || id == 102 || id == win::IDCANCEL) {
        win::EndDialog(dlg, int(id));
        return win::TRUE;
      }
      break;
    }
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
