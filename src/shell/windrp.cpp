// File drag-and-drop.
//
// A drop previews the report it opened and no other: when the last dropped file does not
// open, no run is started, so the report that was active before is left as it was.
#include "shell/windrp.h"

#include "base/winini.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "shell/windlgut.h"
#include "shell/winfil.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/drop.h"
#include "win16/module.h"
#include "win16/msgbox.h"

namespace {

constexpr const char* SHELLLIB = "shell.dll";
constexpr int CHKPRT = 551, CHKPRV = 550;  // DRGDRP's check boxes: print, preview

// The export of the shell library, typed.
template <typename F>
F shellfn(win::HMODULE lib, const char* name) {
  return reinterpret_cast<F>(win::GetProcAddress(lib, name));
}

}  // namespace

void acpdrpfil(appctx* app, win::HWND wnd, int acp) {
  if (!(app->wnd.appflg & APF_WIN310)) return;
  win::HMODULE lib = win::LoadLibrary(SHELLLIB);
  if (!lib) return;
  if (auto acpfil = shellfn<win::DRAGACCEPTFILESPROC>(lib, "DragAcceptFiles"))
    acpfil(wnd, acp ? win::TRUE : win::FALSE);
  win::FreeLibrary(lib);
}

void prcdrpfil(appctx* app, win::HWND, win::WPARAM wp) {
  if (!(app->wnd.appflg & APF_WIN310)) return;
  auto drop = reinterpret_cast<win::HDROP>(wp);
  win::HMODULE lib = win::LoadLibrary(SHELLLIB);
  if (!lib) return;
  auto qryfil = shellfn<win::DRAGQUERYFILEPROC>(lib, "DragQueryFile");
  if (!qryfil) {
    win::FreeLibrary(lib);
    return;
  }
  // Only the last file counts; its name is read whole, however long the path.
  int opened = 0;
  if (win::UINT cnt = qryfil(drop, 0xFFFFFFFFu, nullptr, 0)) {
    win::UINT len = qryfil(drop, cnt - 1, nullptr, 0);
    auto* nam = len < 0xFFFF ? static_cast<char*>(malsiz(app, uint16_t(len + 1))) : nullptr;
    if (nam) {
      qryfil(drop, cnt - 1, nam, len + 1);
      opened = opnrptfil(app, nam, 1, 0);
      fresiz(app, nam);
    }
  }
  // The drop's names are freed once read.
  if (auto finish = shellfn<win::DRAGFINISHPROC>(lib, "DragFinish")) finish(drop);
  win::FreeLibrary(lib);
  if (opened) runrpt(app, RUN_PRV | RUN_HOLD, EXP_RTF, nullptr, 0, 0, nullptr, 0);
}

win::LRESULT drgdrpprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  struct opt {
    int ctl;
    const char* key;
  };
  static const opt opts[] = {{CHKPRT, "DragDropPrint"}, {CHKPRV, "DragDropPreview"}};
  switch (msg) {
    case win::WM_INITDIALOG:
      ctrdlgwnd(dlg);
      for (const opt& o : opts) {
        char val[8];
        getinistr(app, o.key, val, sizeof val, "Off");
        win::CheckDlgButton(dlg, o.ctl, cmpstri(val, "On") == 0 ? 1 : 0);
      }
      return win::TRUE;
    case win::WM_COMMAND:
      switch (win::LOWORD(static_cast<win::DWORD>(wp))) {
        case win::IDOK:
          for (const opt& o : opts)
            wrtinistr(app, o.key, win::SendDlgItemMessage(dlg, o.ctl, win::BM_GETCHECK, 0, 0) ? "On" : "Off");
          win::EndDialog(dlg, win::IDOK);
          return win::TRUE;
        case win::IDCANCEL:
          win::EndDialog(dlg, win::IDCANCEL);
          return win::TRUE;
      }
      break;
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
