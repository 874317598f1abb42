// The quick data options dialog: what it shows, what OK stores (an empty or letters-only row
// field as 0), a row count past 16 bits refused, and Cancel changing nothing.
#include "designer/qukdat.h"

#include "base/windlg.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "support/apptest.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

using namespace win;

class QukDat : public AppTest {
 protected:
  void SetUp() override { app->wnd.actses = ses; }
  // Runs the dialog: shows what it opened with, types the rows and the check box, then the
  // button; a second pass (the dialog still up) gets Cancel.
  struct seen {
    std::string rows;
    UINT chk = 0;
    bool stillup = false;
  };
  seen run(const char* rows, UINT chk, int button, int* res) {
    static seen s;
    s = {};
    t_.dialogs([rows, chk, button](HWND dlg, int pass) {
      if (pass == 0) {
        char buf[16] = {};
        GetDlgItemText(dlg, IDC_MAXROW, buf, sizeof buf);
        s.rows = buf;
        s.chk = IsDlgButtonChecked(dlg, IDC_QUKDAT);
        SetDlgItemText(dlg, IDC_MAXROW, rows);
        CheckDlgButton(dlg, IDC_QUKDAT, chk);
        SendDlgItemMessage(dlg, button, BM_CLICK, 0, 0);
      } else if (pass == 1) {
        s.stillup = IsWindow(dlg);
        SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
      }
    });
    *res = rundlg(app, "DBSIDXOPT", qukdatdlgprc, 0, CMD_QUKDAT);
    return s;
  }
};

TEST_F(QukDat, OkStoresTheRowsAndAnEmptyOrLettersOnlyFieldAsNoLimit) {
  int res = 0;
  seen s = run("250", BST_CHECKED, IDOK, &res);
  EXPECT_EQ(res, IDOK);
  EXPECT_EQ(s.rows, "") << "no limit shows an empty field";
  EXPECT_EQ(s.chk, 0u);
  EXPECT_EQ(ses->maxrow, 250);
  EXPECT_EQ(ses->qukdat, 1);
  struct {
    const char* typed;
    const char* shown;
    uint16_t stored;
  } cases[] = {{"", "250", 0}, {"abc", "", 0}, {"65535", "", 65535}};
  for (const auto& c : cases) {
    s = run(c.typed, BST_UNCHECKED, IDOK, &res);
    EXPECT_EQ(s.rows, c.shown) << c.typed;
    EXPECT_EQ(s.chk, c.stored == 0 && std::string(c.typed).empty() ? 1u : 0u) << c.typed;
    EXPECT_EQ(ses->maxrow, c.stored) << c.typed;
    EXPECT_EQ(ses->qukdat, 0) << c.typed;
    ses->maxrow = 0;
  }
}

TEST_F(QukDat, ARowCountPastSixteenBitsIsRefusedAndCancelChangesNothing) {
  ses->maxrow = 40, ses->qukdat = 1;
  int res = 0;
  seen s = run("70000", BST_UNCHECKED, IDOK, &res);
  EXPECT_TRUE(s.stillup) << "the dialog stays open";
  EXPECT_EQ(res, IDCANCEL);
  ASSERT_FALSE(t_.boxes().empty());
  EXPECT_EQ(t_.boxes().back().text, "The value must be between 0 and 65535");
  EXPECT_EQ(ses->maxrow, 40) << "never the low word of 70000";
  EXPECT_EQ(ses->qukdat, 1);
  s = run("12", BST_UNCHECKED, IDCANCEL, &res);
  EXPECT_EQ(s.rows, "40");
  EXPECT_EQ(res, IDCANCEL);
  EXPECT_EQ(ses->maxrow, 40);
  EXPECT_EQ(ses->qukdat, 1);
}

}  // namespace
}  // namespace kaldotest
