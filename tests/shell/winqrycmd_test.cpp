// New reports that save and run: the automation's FILE.NEW in each of its five styles over a
// client's SQL text, and the new-report command over a query of no database, its query named
// in DB_OPN (a taken name refused, Cancel leaving the report's queries as they were). Each
// saved report is run by the program itself from its command line.
#include "shell/winqrycmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/rptses.h"
#include "data/qrydlg.h"
#include "data/windb.h"
#include "base/windlg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "shell/wincmd.h"
#include "shell/winddexe.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "support/files.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

using namespace win;
using kaldotest::runprog;
using kaldotest::spawnprog;

namespace {

const char agtsql[] = "select OFFICE, LAST_NAME from data\\AGENTS.DBF order by OFFICE, LAST_NAME";

// The program run on its own: the saved report to text.
std::string runtxt(const std::string& kdf) {
  std::string out = kdf + ".txt";
  auto p = spawnprog({"/T", out, kdf}, kaldotest::nodisplay);
  EXPECT_EQ(p.code, 0) << kdf << ": " << p.err;
  return kaldotest::slurp(out);
}

// DB_OPN answered: the name typed, the type "(None)" chosen, OK.
std::string typed;
int boxes = 0;
void dbopn(HWND dlg, int pass) {
  if (pass != 0) return;
  if (!GetDlgItem(dlg, 211)) {  // a message box over the dialog
    ++boxes;
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    return;
  }
  SetDlgItemText(dlg, 211, typed.c_str());
  auto i = SendDlgItemMessage(dlg, 112, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("(None)"));
  SendDlgItemMessage(dlg, 112, LB_SETCURSEL, WPARAM(i), 0);
  SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
}

}  // namespace

TEST(NewReports, FileNewInEachStyleOverSqlSavesAReportThatRuns) {
  kaldotest::mksmpdat();
  // A label stock named by its number, as the client names it.
  std::ofstream("qlwlabel.dat") << "5160 Address,Address,0.5,0.1875,3,10,2.625,1,0.125,0\n";
  auto r = runprog({}, [&](appctx* app, HWND) {
    for (int sty = 0; sty < 5; ++sty) {
      std::string cmd =
          "[FILE.NEW(2," + std::to_string(sty) + ",5160,s" + std::to_string(sty) + ".kdf," + agtsql + ")]";
      EXPECT_EQ(exeddestr(app, "System", cmd.c_str()), 0) << sty << ": " << app->lstres;
    }
  });
  ASSERT_TRUE(r.ran);
  // Twelve agents: the columnar and tabular styles show their offices; the body alone is a
  // line a row, the labels three across, the letters of a dozen lines each.
  struct run {
    int sty;
    const char* word;  // null: only the lines count
    int lines;         // 0: only the word counts
  };
  for (run c :
       {run{0, nullptr, 12}, run{1, "Downtown", 0}, run{2, "Downtown", 0}, run{3, nullptr, 4}, run{4, nullptr, 144}}) {
    std::string kdf = "s" + std::to_string(c.sty) + ".kdf";
    ASSERT_NE(kaldotest::slurp(kdf).find("AGENTS.DBF"), std::string::npos) << kdf;
    std::string txt = runtxt(kdf);
    if (c.word) EXPECT_NE(txt.find(c.word), std::string::npos) << kdf << ":\n" << txt;
    if (c.lines) EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), c.lines) << kdf;
  }
}

TEST(NewReports, ANewReportOnNoDatabaseIsBlankSavesAndRuns) {
  auto r = runprog({}, [&](appctx* app, HWND) {
    setdialoghook(dbopn);
    boxes = 0;
    typed = "NOTHING";
    ASSERT_EQ(crerpt(app, nullptr), 1);
    rptses* ses = app->wnd.actses;
    ASSERT_TRUE(ses && IsWindow(ses->rptwnd));
    ASSERT_TRUE(ses->rptqry);
    EXPECT_STREQ(ses->rptqry->nam, "NOTHING");
    EXPECT_EQ(ses->rptqry->dbstyp, DBS_NONE);
    EXPECT_FALSE(ses->rptqry->flg & QRF_NEWRPT);
    // A second query may not take a name the report has, in any case; Cancel leaves the
    // report's queries as they were.
    typed = "nothing";
    EXPECT_EQ(creqry(app, 0), 0);
    EXPECT_EQ(ses->qryhed, ses->rptqry);
    EXPECT_FALSE(ses->rptqry->nxt);
    EXPECT_FALSE(ses->curqry);
    setdialoghook(nullptr);
    ses->curqry = ses->rptqry;
    ASSERT_EQ(savrpt("blank.kdf", ses), 1);
  });
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(boxes, 1);  // "Another query is already named <nothing>."
  runtxt("blank.kdf");
}

TEST(NewReports, EditQueryOpensTheOnlyQueryOrTheOnePicked) {
  kaldotest::mksmpdat();
  auto r = runprog({}, [&](appctx* app, HWND frame) {
    ASSERT_EQ(exeddestr(app, "System", (std::string("[FILE.NEW(2,2,0,pick.kdf,") + agtsql + ")]").c_str()), 0);
    rptses* ses = app->wnd.actses;
    inp* one = ses->rptqry;
    do_mnucmd(app, frame, WM_COMMAND, 301, 0);
    ASSERT_TRUE(IsWindow(ses->qrywnd));
    EXPECT_EQ(wndses(ses->qrywnd)->curqry, one);
    // A second query: the one picked in the list opens.
    inp* two = qrydup(one);
    ASSERT_TRUE(two);
    fresiz(app, two->nam);
    two->nam = dupstr(app, "SECOND");
    two->nxt = ses->qryhed;
    ses->qryhed = two;
    app->wnd.actses = ses;
    setdialoghook([](HWND dlg, int pass) {
      if (pass || !GetDlgItem(dlg, 503)) return;
      SendDlgItemMessage(dlg, 503, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("SECOND"));
      SendDlgItemMessage(dlg, 152, BM_CLICK, 0, 0);
    });
    do_mnucmd(app, frame, WM_COMMAND, 301, 0);
    setdialoghook(nullptr);
    EXPECT_EQ(wndses(ses->qrywnd)->curqry, two);
  });
  ASSERT_TRUE(r.ran);
}

TEST(NewReports, DeleteQueryListsOnlyUnusedOnesAndReportQueryMakesTheChosenOneFeedTheReport) {
  kaldotest::mksmpdat();
  static std::vector<std::string> listed;
  auto r = runprog({}, [&](appctx* app, HWND) {
    ASSERT_EQ(exeddestr(app, "System", (std::string("[FILE.NEW(2,2,0,del.kdf,") + agtsql + ")]").c_str()), 0);
    rptses* ses = app->wnd.actses;
    inp* rpt = ses->rptqry;
    for (const char* n : {"SPARE", "USED"}) {
      inp* q = qrydup(rpt);
      ASSERT_TRUE(q);
      fresiz(app, q->nam);
      q->nam = dupstr(app, n);
      q->nxt = ses->qryhed;
      ses->qryhed = q;
    }
    inp* used = ses->qryhed;
    used->usecnt = 1;
    // Delete: neither the report query nor one in use is offered.
    setdialoghook([](HWND dlg, int pass) {
      if (pass || !GetDlgItem(dlg, 401)) return;
      listed.clear();
      auto n = SendDlgItemMessage(dlg, 401, LB_GETCOUNT, 0, 0);
      for (int i = 0; i < n; ++i) {
        char t[64] = "";
        SendDlgItemMessage(dlg, 401, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(t));
        listed.push_back(t);
      }
      SendDlgItemMessage(dlg, 121, BM_CLICK, 0, 0);
    });
    ses->rptflg &= ~RSF_CHANGED;
    rundlg(app, "DELQRY", delqrydlgprc, 0, 114);
    EXPECT_EQ(listed, std::vector<std::string>{"SPARE"});
    EXPECT_EQ(ses->qryhed, used);
    EXPECT_EQ(used->nxt, rpt);
    EXPECT_TRUE(ses->rptflg & RSF_CHANGED);
    // Report query: the one chosen is opened and bound and feeds the report.
    setdialoghook([](HWND dlg, int pass) {
      if (pass || !GetDlgItem(dlg, 603)) return;
      SendDlgItemMessage(dlg, 603, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("USED"));
      SendDlgItemMessage(dlg, 604, BM_CLICK, 0, 0);
    });
    rundlg(app, "SETQRY", setqrydlgprc, 0, 115);
    setdialoghook(nullptr);
    EXPECT_EQ(ses->rptqry, used);
    EXPECT_EQ(ses->qrycolcnt, 2);
  });
  ASSERT_TRUE(r.ran);
}
