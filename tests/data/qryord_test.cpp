// The sort dialog over a report grouped by office and then agent whose query sorts by agent
// first, which the group check would question: the dialog moves the office up, adds the
// quota descending and takes nothing twice; after OK the query's sort entries, its SQL text
// and the group check agree. Cancel changes nothing.
#include "data/qryord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/windlgqr.h"
#include "shell/winfil.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"

using namespace win;
using kaldotest::runprog;

namespace {

void mkrpt() {
  std::ofstream("grp.kdf") << "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
                              "\\sectd \\linex0 \\pard\n"
                              "{\\*\\qlwvar {\\v0 OFFICE\\colnum1\\colnam OFFICE\\len20\\txt }\n"
                              "{\\v1 LAST\\colnum2\\colnam LAST_NAME\\len25\\txt }\n"
                              "{\\v2 QUOTA\\colnum3\\colnam QUOTA\\flt }\n"
                              "{\\*\\qlwqry \\qrynam AGENTS\\inptyp3 \n"
                              "{\\*\\qrytbl data\\\\AGENTS.DBF}\n"
                              "{\\*\\qrycol OFFICE\t0 }\n{\\*\\qrycol LAST_NAME\t0 }\n{\\*\\qrycol QUOTA\t0 }\n"
                              "{\\*\\qryord LAST_NAME\t0 0 }\n{\\*\\qryord OFFICE\t0 0 }\n}\n"
                              "{\\*\\qlwsct {\\GHD240 {\\sctrct1440 1260 10800 1500}\\txthgt \\nstlev1 {\\grpvbllst "
                              "OFFICE}}\n\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref OFFICE}}\n}\n"
                              "{\\*\\qlwsct {\\GHD240 {\\sctrct1440 1500 10800 1740}\\txthgt \\nstlev2 {\\grpvbllst "
                              "LAST}}\n\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref LAST}}\n}\n"
                              "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1740 10800 1980}\\txthgt \\nstlev1 }\n"
                              "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref QUOTA}}\n}\n}\n";
}

std::vector<std::string> sortlist(const inp* q) {
  std::vector<std::string> v;
  for (const typrec* r = q->srtlst.hed; r; r = r->nxt) {
    auto* o = static_cast<const qryord*>(r);
    v.push_back(std::string(o->colnam) + (o->flg & 1 ? " DESC" : ""));
  }
  return v;
}

std::vector<std::string> lines(HWND dlg, int id) {
  std::vector<std::string> v;
  auto n = SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char t[256] = "";
    SendDlgItemMessage(dlg, id, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(t));
    v.push_back(t);
  }
  return v;
}

void pick(HWND dlg, int id, const char* txt) {
  auto i = SendDlgItemMessage(dlg, id, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(txt));
  SendDlgItemMessage(dlg, id, LB_SETCURSEL, WPARAM(i), 0);
}

void click(HWND dlg, int id) { SendDlgItemMessage(dlg, id, BM_CLICK, 0, 0); }

std::vector<std::string> seen[2];  // the lists as the dialog opened: available, sort list
int ending = IDOK;

void reorder(HWND dlg, int pass) {
  if (pass) return;
  seen[0] = lines(dlg, 437);
  seen[1] = lines(dlg, 436);
  pick(dlg, 436, "OFFICE");
  click(dlg, 438);  // up
  pick(dlg, 437, "QUOTA");
  click(dlg, 434);  // add: selected at the end
  click(dlg, 440);  // descending
  // Adding and removing again brings a column back without a second line.
  pick(dlg, 437, "LAST_NAME");
  pick(dlg, 436, "LAST_NAME");
  click(dlg, 435);
  pick(dlg, 437, "LAST_NAME");
  click(dlg, 434);
  pick(dlg, 436, "LAST_NAME");
  click(dlg, 438);
  click(dlg, ending);
}

}  // namespace

TEST(SortDialog, ReordersTheSortEntriesSoTheGroupCheckAcceptsThem) {
  kaldotest::mksmpdat();
  mkrpt();
  auto r = runprog({}, [&](appctx* app, HWND) {
    ASSERT_EQ(opnrptfil(app, "grp.kdf", 1, 0), 1);
    rptses* ses = app->wnd.actses;
    inp* q = ses->rptqry;
    ASSERT_TRUE(q);
    ses->curqry = q;
    EXPECT_EQ(sortlist(q), (std::vector<std::string>{"LAST_NAME", "OFFICE"}));
    // Cancel leaves the sort list and the text.
    std::string sql = q->sql ? q->sql : "";
    ending = IDCANCEL;
    setdialoghook(reorder);
    EXPECT_EQ(runqryord(app), 0);
    auto has = [](const std::string& c) { return std::count(seen[0].begin(), seen[0].end(), c); };
    EXPECT_EQ(has("QUOTA"), 1);  // every column of the table but those the sort list has
    EXPECT_EQ(has("OFFICE") + has("LAST_NAME"), 0);
    EXPECT_EQ(seen[1], (std::vector<std::string>{"LAST_NAME", "OFFICE"}));
    EXPECT_EQ(sortlist(q), (std::vector<std::string>{"LAST_NAME", "OFFICE"}));
    EXPECT_EQ(q->sql ? q->sql : "", sql);
    ses->rptflg &= ~RSF_CHANGED;
    ending = IDOK;
    EXPECT_EQ(runqryord(app), 1);
    setdialoghook(nullptr);
    EXPECT_EQ(sortlist(q), (std::vector<std::string>{"OFFICE", "LAST_NAME", "QUOTA DESC"}));
    ASSERT_TRUE(q->sql);
    std::string got = q->sql;
    got.erase(std::remove_if(got.begin(), got.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }),
              got.end());
    EXPECT_NE(got.find("order by OFFICE,LAST_NAME,QUOTA DESC"), std::string::npos) << got;
    EXPECT_TRUE(ses->rptflg & RSF_CHANGED);
    EXPECT_TRUE(ses->rptflg & RSF_QRYEDT);
    // The group check now finds every break column in level order and asks nothing.
    EXPECT_EQ(chkgrpdef(app), 1);
  });
  ASSERT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}
