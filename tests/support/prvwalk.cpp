/*
 * Drives a report preview from inside the running program and pictures windows. walkprv starts the
 * run and then only pumps messages; a 10 ms timer calls step, which acts once a page is waiting
 * and lets the test's callback choose between the next page and the end. The two share their state
 * through gwalk, which must be set before the timer starts.
 */
#include "support/prvwalk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/rptses.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "support/files.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/message.h"
#include "win16/snapshot.h"
#include "win16/window.h"

namespace kaldotest {

namespace {

struct walk {
  const prvpage* atpage = nullptr;
  int pages = 0;
  bool done = false;
};
// The timer callback gets no pointer of the caller's, so step finds the walk here; null outside
// walkprv.
walk* gwalk = nullptr;

void step(win::HWND, win::UINT, win::UINT, win::DWORD) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  bckrun* run = ses ? ses->run : nullptr;
  // A page waits for the user when the run has left its busy state; it composes otherwise.
  if (!gwalk || gwalk->done || !run || !(run->sts & RST_OUT) || app->bsycnt || !run->prvwnd) return;
  win::HWND prv = run->prvwnd;
  // Counted before the call, so the first page is 1; a callback that answers false on page 3 makes
  // walkprv return 3.
  if ((*gwalk->atpage)(app, prv, ++gwalk->pages)) {
    win::SendMessage(app->wnd.frmwnd, win::WM_COMMAND, CMD_NXTPAG, 0);
  } else {
    // Set before Escape is sent, so a tick arriving while the run winds down does not call the
    // test again.
    gwalk->done = true;
    win::SendMessage(prv, win::WM_CHAR, win::VK_ESCAPE, 0);  // the run ends cancelled
  }
}

}  // namespace

int walkprv(const char* report, const prvpage& atpage) {
  mksmpdat();
  std::filesystem::copy_file(example(report), report, std::filesystem::copy_options::overwrite_existing);
  walk w;
  w.atpage = &atpage;
  gwalk = &w;
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    ASSERT_EQ(opnrptfil(app, report, 1, 0), 1);
    win::UINT t = win::SetTimer(nullptr, 0, 10, step);
    ASSERT_EQ(runrpt(app, RUN_PRV | RUN_HOLD, 0, nullptr, 0, 0, nullptr, 0), 1);
    // The round limit ends the wait if the run never clears APF_RUN.
    for (int i = 0; i < 3000 && (app->wnd.appflg & APF_RUN); ++i) pump();
    win::KillTimer(nullptr, t);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
  gwalk = nullptr;
  return w.pages;
}

std::string wndshot(win::HWND wnd, const std::string& name) {
  EXPECT_TRUE(win::SaveWindowImage(wnd, name.c_str()));
  return slurp(name);
}

std::string repaintshot(win::HWND wnd, const std::string& name) {
  win::InvalidateRect(wnd, nullptr, win::TRUE);
  win::UpdateWindow(wnd);
  return wndshot(wnd, name);
}

}  // namespace kaldotest
