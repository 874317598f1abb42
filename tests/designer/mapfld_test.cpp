// The field-mapping dialog reached from the unmapped-field question: after the report query
// loses two of the agents report's columns, the fields show "<0 or blank>"; one is given a
// column of its datatype, the other stays unmapped and is marked so, and a field's column
// shows as its name and number when the query names no tables.
#include "designer/mapfld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/rptses.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "shell/wincmd.h"
#include "shell/winddexe.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

using namespace win;
using kaldotest::runprog;

namespace {

const std::string agents = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";

std::vector<std::string> shown;

void mapping(HWND dlg, int pass) {
  if (pass || !GetDlgItem(dlg, 174)) return;
  auto n = SendDlgItemMessage(dlg, 174, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char t[128] = "";
    SendDlgItemMessage(dlg, 174, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(t));
    shown.push_back(t);
  }
  // FIRST takes the text column LAST_NAME.
  auto f = SendDlgItemMessage(dlg, 174, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("FIRST\t"));
  SendDlgItemMessage(dlg, 174, LB_SETCURSEL, WPARAM(f), 0);
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(174, LBN_SELCHANGE), 0);
  auto c = SendDlgItemMessage(dlg, 173, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("LAST_NAME #2"));
  SendDlgItemMessage(dlg, 173, CB_SETCURSEL, WPARAM(c), 0);
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(173, CBN_SELCHANGE), 0);
  SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
}

datobj* var(rptses* ses, const char* nam) {
  for (docobj* o = ses->dathed; o; o = o->nxt)
    if (o->dat && std::string(datrec(o)->nam) == nam) return datrec(o);
  return nullptr;
}

}  // namespace

TEST(MapFields, UnmappedFieldsAreGivenAColumnOrMarkedUnmapped) {
  kaldotest::mksmpdat();
  shown.clear();
  auto r = runprog({}, [&](appctx* app, HWND) {
    ASSERT_EQ(exeddestr(app, "System", ("[FILE.OPEN(" + agents + ")]").c_str()), 0);
    badmaphook = [](appctx*) { return 102; };
    setdialoghook(mapping);
    const std::string two = "select OFFICE, LAST_NAME from data\\AGENTS.DBF order by OFFICE, LAST_NAME";
    EXPECT_EQ(exeddestr(app, "System", ("[DATABASE.SET.SQL(2," + two + ")]").c_str()), 0);
    setdialoghook(nullptr);
    badmaphook = badmapdlg;
    rptses* ses = app->wnd.actses;
    datobj* first = var(ses, "FIRST");
    datobj* quota = var(ses, "QUOTA");
    ASSERT_TRUE(first && quota);
    EXPECT_EQ(first->colnum, 2);
    EXPECT_STREQ(first->colnam, "LAST_NAME");
    EXPECT_FALSE(first->stsflg & DSF_NOMAP);
    EXPECT_EQ(quota->colnum, 0);
    EXPECT_TRUE(quota->stsflg & DSF_NOMAP);
  });
  ASSERT_TRUE(r.ran);
  // The fields as the dialog opened, the first four the report's own in its order.
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
            (std::vector<std::string>{"OFFICE\tOFFICE #1", "LAST\tLAST_NAME #2", "FIRST\t<0 or blank>",
                                      "QUOTA\t<0 or blank>"}));
}

// Map Fields from the menu: the selected field's "used by" list names the formulas that use
// it, and a used field cannot be deleted.
TEST(MapFields, TheUsedByListNamesTheFormulasThatUseTheField) {
  kaldotest::mksmpdat();
  static std::map<std::string, std::vector<std::string>> users;
  static std::map<std::string, bool> deletable;
  users.clear();
  deletable.clear();
  auto r = runprog({}, [&](appctx* app, HWND frame) {
    ASSERT_EQ(exeddestr(app, "System", ("[FILE.OPEN(" + agents + ")]").c_str()), 0);
    setdialoghook([](HWND dlg, int pass) {
      if (pass || !GetDlgItem(dlg, 174)) return;
      for (const char* f : {"QUOTA\t", "OFFICE\t"}) {
        auto i = SendDlgItemMessage(dlg, 174, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(f));
        SendDlgItemMessage(dlg, 174, LB_SETCURSEL, WPARAM(i), 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(174, LBN_SELCHANGE), 0);
        auto n = SendDlgItemMessage(dlg, 175, LB_GETCOUNT, 0, 0);
        for (int k = 0; k < n; ++k) {
          char t[64] = "";
          SendDlgItemMessage(dlg, 175, LB_GETTEXT, WPARAM(k), reinterpret_cast<LPARAM>(t));
          users[f].push_back(t);
        }
        deletable[f] = IsWindowEnabled(GetDlgItem(dlg, 172));
      }
      SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
    });
    do_mnucmd(app, frame, WM_COMMAND, 212, 0);
    setdialoghook(nullptr);
  });
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(users["QUOTA\t"], (std::vector<std::string>{"OFFQUOTA", "ALLQUOTA"}));
  EXPECT_TRUE(users["OFFICE\t"].empty());
  EXPECT_FALSE(deletable["QUOTA\t"]);
  EXPECT_FALSE(deletable["OFFICE\t"]) << "the layout shows it";
}
