// A program context for tests: the application context with the program's resources and
// a first report session, as the program entry makes them. Message boxes, the platform's
// and the program's own (shown for real and answered through the dialog hook), are
// recorded and answered with the test's answer (the first button unless told otherwise);
// other modal dialogs go to the test's handler, or end with Cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "core/rptses.h"

namespace kaldotest {

struct shownbox {
  std::string text, caption;
  unsigned style;
  unsigned id = 0;  // the string id of the message (the help id while the box is up)
};

// When `dlg` is one of the program's message boxes (msgboxdlg): what it shows, with the
// style read back from its controls, and it is answered with `answer` (0, or a button it
// does not have: its first button). False for any other dialog.
bool answerbox(win::HWND dlg, int answer, shownbox* seen);

// A shown top-level window of a plain class (DefWindowProc, 16 extra bytes, the button-face
// background): a frame, status bar or tool bar for the code under test to find.
win::HWND plainwindow(const char* text = "", int cx = 400, int cy = 30);

class TestApp {
 public:
  TestApp();
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  appctx* app() { return &app_; }
  rptses* ses() { return &ses_; }
  // Boxes shown since the start (or the last clear).
  std::vector<shownbox>& boxes();
  // The answer the next boxes get; 0 = the first button.
  void answer(int id);
  // What to do with the other modal dialogs, each time their loop is idle.
  void dialogs(std::function<void(win::HWND dlg, int pass)> handler);

 private:
  appctx app_;
  rptses ses_;
};

}  // namespace kaldotest
