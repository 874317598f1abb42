// Execute strings, read inside the running program: each string of a table gives its
// command and arguments (seen in what the command did) or its error (the last result text),
// and the result the server turns into its answer.
#include "shell/winddexe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/rptses.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "base/winutl3.h"
#include "actfix.h"
#include "support/files.h"
#include "support/runprog.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "win16/window.h"

using namespace win;
using kaldotest::runprog;

namespace {

using kaldotest::prmval;
using kaldotest::wndtxt;

struct exe {
  const char* text;
  int result;                          // 0 done, 1 failed, 2 busy
  const char* res;                     // the last result text afterwards (null: not looked at)
  std::function<void(appctx*)> check;  // what the command did
};

void runtable(appctx* app, const std::vector<exe>& cases) {
  for (const exe& e : cases) {
    EXPECT_EQ(exeddestr(app, "System", e.text), e.result) << e.text;
    if (e.res) {
      EXPECT_STREQ(app->lstres ? app->lstres : "", e.res) << e.text;
    }
    if (e.check) e.check(app);
  }
}

}  // namespace

TEST(ExecuteStrings, ATableOfStringsGivesTheirCommandsArgumentsAndErrors) {
  const std::string ok = "DDE command succeeded";
  auto r = runprog({}, [&](appctx* app, HWND frame) {
    // Without a report.
    runtable(
        app,
        {
            {"[APP.HIDE]", 0, ok.c_str(), [&](appctx*) { EXPECT_FALSE(IsWindowVisible(frame)); }},
            {"[app.restore()]", 0, ok.c_str(), [&](appctx*) { EXPECT_TRUE(IsWindowVisible(frame)); }},
            {"[APP.HIDE.NOW]", 0, ok.c_str(), nullptr},  // a further word is ignored
            {"[APP.RESTORE]", 0, ok.c_str(), nullptr},
            {"[APP.MOVE(10,20)]", 0, ok.c_str(),
             [&](appctx*) {
               RECT rc;
               GetWindowRect(frame, &rc);
               EXPECT_EQ(rc.left, 10);
               EXPECT_EQ(rc.top, 20);
             }},
            {"[SET.TITLE]", 1, "Invalid DDE execute string syntax at offset 12", nullptr},
            {"[SET.TITLE(\"Sales, north\")]", 0, ok.c_str(),
             [&](appctx*) { EXPECT_EQ(wndtxt(frame), "Sales, north"); }},
            {"[SET.TITLE('say \"\"hi\"\"')]", 0, ok.c_str(),
             [&](appctx*) { EXPECT_EQ(wndtxt(frame), "say \"\"hi\"\""); }},
            {"[SET.TITLE(\"a \"\"b\"\" c\")]", 0, ok.c_str(), [&](appctx*) { EXPECT_EQ(wndtxt(frame), "a \"b\" c"); }},
            {"[SET.TITLE(\"open)]", 1, "Invalid DDE execute string syntax at offset 19", nullptr},
            {"[FROB.NICATE]", 1, "Invalid DDE execute string syntax at offset 2", nullptr},
            {"[FILE.FROB]", 1, "Invalid DDE execute string syntax at offset 7", nullptr},
            {"[SET]", 1, "Invalid DDE execute string syntax at offset 6", nullptr},
            {"[FILE.SAVE]", 1, "DDE command failed", nullptr},  // a missing word there is no syntax error
            {"[FILE.PRINT(0,0)]", 1, "This command requires an open report", nullptr},
            {"[EXPORT(a.txt,TEXT)]", 1, "This command requires an open report", nullptr},
            {"[WINDOW.MAXIMIZE]", 1, "This command requires an active window", nullptr},
            {"[ACTIVATE(Nowhere)]", 1, "Window Nowhere not found", nullptr},
            {"[SET.EXCLUSIVE(1)]", 0, ok.c_str(), [](appctx* a) { EXPECT_TRUE(a->wnd.appflg & APF_NODDE); }},
            {"[SET.EXCLUSIVE(0)]", 0, ok.c_str(), [](appctx* a) { EXPECT_FALSE(a->wnd.appflg & APF_NODDE); }},
            {"[DATABASE.CONNECT(28,scott,db,tiger,x)]", 1, "Invalid database type (28) for DDE command", nullptr},
            {"[FILE.OPEN(\"no,such.kdf\")]", 1, nullptr, nullptr},  // the reader's own message
        });
    // A report file the server would read must be a regular file: a pipe would hold the
    // program's one thread.
    ASSERT_EQ(mkfifo("pipe.kdf", 0600), 0);
    EXPECT_EQ(exeddestr(app, "System", "[FILE.OPEN(pipe.kdf)]"), 1);
    EXPECT_STREQ(app->lstres, "Unable to open file pipe.kdf.");
    // The report topic must name the active report.
    EXPECT_EQ(exeddestr(app, "C:\\OTHER.KDF", "[APP.HIDE]"), 1);
    EXPECT_STREQ(app->lstres, "Report C:\\OTHER.KDF is not open");
    win::ShowWindow(frame, SW_SHOW);

    // With a report.
    std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/params.kdf";
    ASSERT_EQ(opnrptfil(app, rpt.c_str(), 0, 0), 1);
    runtable(
        app,
        {
            {"[SET.PARAMETER(1,\"north, west\")]", 0, ok.c_str(),
             [](appctx* a) { EXPECT_EQ(prmval(a, "_parameter1"), "north, west"); }},
            {"[SET.PARAMETER(1)]", 0, ok.c_str(), [](appctx* a) { EXPECT_EQ(prmval(a, "_parameter1"), "]"); }},
            {"[SET.PARAMETER(3,12.5)]", 0, ok.c_str(), [](appctx* a) { EXPECT_EQ(prmval(a, "_parameter3"), "12.5"); }},
            // A date keeps its century.
            {"[SET.PARAMETER(2,\"2031-05-04 00:00:00.000000\")]", 0, ok.c_str(),
             [](appctx* a) { EXPECT_EQ(prmval(a, "_parameter2"), "5/4/2031"); }},
            {"[SET.PARAMETER(9,x)]", 1, "Field '_parameter9' is undefined.", nullptr},
            {"[SET.MAXROWS(70000)]", 0, ok.c_str(), [](appctx* a) { EXPECT_EQ(a->wnd.actses->maxrow, 70000); }},
            {"[SET.MAXROWS(-1)]", 1, "Invalid DDE execute string syntax at offset 14", nullptr},
            {"[SET.MAXROWS(99999999999)]", 1, "Invalid DDE execute string syntax at offset 14", nullptr},
            {"[FILE.PRINT(-1,0)]", 1, "Invalid DDE execute string syntax at offset 13", nullptr},
            {"[FILE.PRINT(1,4294967296)]", 1, "Invalid DDE execute string syntax at offset 15", nullptr},
            {"[EXPORT(out.pdf,PDF)]", 1, "PDF output format not supported", nullptr},
            {"[SET.NOTIFICATION(GROUP.FOOTER)]", 0, ok.c_str(),
             [](appctx* a) {
               rptses* s = wndses(a->wnd.actses->rptwnd);
               EXPECT_EQ(s->ntfknd, 5);
               EXPECT_EQ(s->ntfgrp, 1);
             }},
            {"[SET.NOTIFICATION(REPORT.HEADER,NOSUCH)]", 1, "Field 'NOSUCH' is undefined.", nullptr},
            {"[SET.USEQUICKDATA(1)]", 0, ok.c_str(), [](appctx* a) { EXPECT_EQ(a->wnd.actses->qukdat, 1); }},
        });
    // While a run is active every string is busy, and nothing else changes.
    char* before = app->lstres;
    app->wnd.appflg |= APF_RUN;
    EXPECT_EQ(exeddestr(app, "System", "[SET.TITLE(x)]"), 2);
    app->wnd.appflg &= ~APF_RUN;
    EXPECT_EQ(app->lstres, before);
    EXPECT_NE(wndtxt(frame), "x");
  });
  EXPECT_TRUE(r.ran);
  // Every failed string is in the trace log, DATABASE.CONNECT's texts masked.
  std::string log = kaldotest::slurp("KALDOR0.log");
  EXPECT_NE(log.find("DDE command rejected: [SET.TITLE]\n"), std::string::npos);
  EXPECT_NE(log.find("DDE command rejected: [DATABASE.CONNECT(28,****)]\n"), std::string::npos);
  EXPECT_EQ(log.find("tiger"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat("KALDOR0.log", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ExecuteStrings, TheMaskHidesTheLoginOfDatabaseConnectOnly) {
  EXPECT_EQ(mskddetxt("[DATABASE.CONNECT(3,scott,srv,tiger,x)]"), "[DATABASE.CONNECT(3,****)]");
  EXPECT_EQ(mskddetxt("[ database . connect (3, \"a,b)c\", pw)]"), "[ database . connect (3,****)]");
  EXPECT_EQ(mskddetxt("[SET.TITLE(tiger)]"), "[SET.TITLE(tiger)]");
}
