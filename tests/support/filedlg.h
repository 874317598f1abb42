// Answers the program's file dialogs the way a user would, through the dialog hook: the
// answer function sees the dialog (its caption, the folder its pane shows, its controls by
// id) and gives the name to type into the name field before OK, or an empty text for
// Cancel. Any other modal dialog goes to the hook given beside it. The answer is asked once
// per dialog; a name OK refuses leaves the dialog up until the hook's pass limit ends it.
#pragma once

#include <functional>
#include <string>

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/filedlg.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace kaldotest {

using FileAnswer = std::function<std::string(win::HWND dlg)>;

class FileDialogs {
 public:
  explicit FileDialogs(FileAnswer answer, win::DialogHook other = nullptr) {
    state() = {std::move(answer), other};
    win::setdialoghook(hook);
  }
  ~FileDialogs() {
    win::setdialoghook(nullptr);
    state() = {};
  }
  FileDialogs(const FileDialogs&) = delete;
  FileDialogs& operator=(const FileDialogs&) = delete;

  // The caption of a dialog.
  static std::string caption(win::HWND dlg) {
    char cap[128] = {};
    win::GetWindowText(dlg, cap, sizeof cap);
    return cap;
  }

 private:
  struct State {
    FileAnswer answer;
    win::DialogHook other = nullptr;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void hook(win::HWND dlg, int pass) {
    if (!win::GetDlgItem(dlg, win::lst1) || !win::GetDlgItem(dlg, win::edt1)) {
      if (state().other) state().other(dlg, pass);
      return;
    }
    if (pass > 0 || !state().answer) return;
    std::string name = state().answer(dlg);
    if (name.empty()) {
      win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0);
      return;
    }
    win::SetDlgItemText(dlg, win::edt1, name.c_str());
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  }
};

}  // namespace kaldotest
