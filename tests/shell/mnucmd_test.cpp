// The menu-command dispatcher: each command reaches its action through one table, after
// the guards (a busy report beeps, help mode shows the command's help instead), the
// run-sensitive commands refuse or defer while a report runs, and a command without an
// action here says it is not implemented.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/winini.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "shell/wincmd.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "support/filedlg.h"
#include "support/runprog.h"
#include "win16/controls.h"
#include "win16/help.h"
#include "win16/message.h"

namespace kaldotest {
namespace {

std::vector<std::string> gcalls;
win::BOOL rechelp(const char*, win::UINT cmd, win::DWORD data) {
  gcalls.push_back((cmd == win::HELP_INDEX ? "index " : "context ") + std::to_string(data));
  return win::TRUE;
}
void recbeep(win::UINT) { gcalls.emplace_back("beep"); }

// The command posted to a window, taken from the queue.
unsigned posted(win::HWND wnd) {
  win::MSG m;
  if (!win::PeekMessage(&m, wnd, win::WM_COMMAND, win::WM_COMMAND, win::PM_REMOVE)) return 0;
  return win::LOWORD(m.wParam);
}

TEST(MenuCommands, EachCommandReachesItsActionAfterTheGuards) {
  const std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/sections.kdf";
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    win::sethelphook(rechelp);
    ASSERT_EQ(opnrptfil(app, rpt.c_str(), 1, 0), 1);
    rptses* ses = app->wnd.actses;
    win::HWND wnd = ses->rptwnd;
    struct cas {
      const char* what;
      unsigned id;
      std::vector<std::string> calls;  // help and beeps
      unsigned post;                   // the command posted back to the window, or 0
    };
    const std::vector<cas> cases = {
        {"Help > Index", 800, {"index 0"}, 0},
        {"Help > Procedures", 802, {"context 10802"}, 0},
        {"Help > Commands", 803, {"context 10803"}, 0},
        {"Print Report, no run: Print later", CMD_PRTRPT, {}, CMD_PRT},
        {"First Page, no run: a preview run later", CMD_FSTPAG, {}, CMD_PRVRUN},
        {"Export Report, no run: the export later", CMD_EXPRPT, {}, CMD_EXPRUN},
        {"Last Page without a run: nothing", 125, {}, 0},
        {"a designer command not built: not implemented", 600, {}, 0},
    };
    for (const cas& c : cases) {
      SCOPED_TRACE(c.what);
      gcalls.clear();
      do_mnucmd(app, wnd, win::WM_COMMAND, c.id, 0);
      EXPECT_EQ(gcalls, c.calls);
      EXPECT_EQ(posted(wnd), c.post);
    }

    // Options: the flag, its setting.
    bool was = app->appopt & APO_BACKUP;
    do_mnucmd(app, wnd, win::WM_COMMAND, CMD_BACKUP, 0);
    EXPECT_NE(bool(app->appopt & APO_BACKUP), was);
    char val[8];
    getinistr(app, "BackupFiles", val, sizeof val, "");
    EXPECT_STREQ(val, was ? "Off" : "On");

    // F1 on the Close item: its help, and the report stays open.
    gcalls.clear();
    app->hlpmod = 1;
    app->hlpid = CMD_CLOSE;
    do_mnucmd(app, wnd, win::WM_COMMAND, CMD_CLOSE, 0);
    EXPECT_EQ(gcalls, std::vector<std::string>{"context 10108"});
    EXPECT_TRUE(win::IsWindow(wnd));
    EXPECT_EQ(app->hlpmod, 0);

    // A report being built takes no command.
    gcalls.clear();
    win::setbeephook(recbeep);
    ses->rptflg |= RSF_BUSY;
    do_mnucmd(app, wnd, win::WM_COMMAND, 800, 0);
    EXPECT_EQ(gcalls, std::vector<std::string>{"beep"});
    ses->rptflg &= ~RSF_BUSY;
    win::setbeephook(nullptr);

    // While another report runs, Print and Printer Setup refuse; while this one runs, Print
    // Report cancels it and waits in the deferred queue.
    app->wnd.appflg |= APF_RUN;
    do_mnucmd(app, wnd, win::WM_COMMAND, CMD_PRT, 0);
    do_mnucmd(app, wnd, win::WM_COMMAND, 105, 0);
    ses->rptflg |= RSF_RUN;
    do_mnucmd(app, wnd, win::WM_COMMAND, CMD_PRTRPT, 0);
    ASSERT_NE(app->dfrhed, nullptr);
    EXPECT_EQ(app->dfrhed->wp, CMD_PRT);
    EXPECT_EQ(app->dfrhed->wnd, wnd);
    ses->rptflg &= ~RSF_RUN;
    app->wnd.appflg &= ~APF_RUN;
    pstdfrcmd(app);
    EXPECT_EQ(posted(wnd), CMD_PRT);

    // Close closes the report window.
    do_mnucmd(app, wnd, win::WM_COMMAND, CMD_CLOSE, 0);
    EXPECT_FALSE(win::IsWindow(wnd));
    win::sethelphook(nullptr);
    (void)frame;
  });
  EXPECT_TRUE(r.ran);
  const std::string busy = "The report engine is currently running; only one report can be generated at a time.";
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"The ??? feature has not been implemented yet.", busy, busy}));
}

}  // namespace
}  // namespace kaldotest
