// File drag-and-drop on the frame: the last file of a drop opens as a report and is
// previewed; a file that is not a report gets its message and previews nothing, not even
// the report that was open before; and the options dialog of drag-and-drop.
#include "shell/windrp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/winini.h"
#include "base/windlg.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "output/bckrun.h"
#include "shell/winmdi.h"
#include "support/apptest.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/drop.h"
#include "win16/msgbox.h"
#include "win16/message.h"
#include "win16/window.h"
#include "win16/wndobj.h"

using namespace win;
using kaldotest::pump;
using kaldotest::runprog;

namespace {

const std::string kdf = KALDO_SOURCE_DIR "/tests/fixtures/kdf/";

// Files dragged from a file manager and dropped in the middle of the window, as Qt hands
// them over.
void dropon(HWND wnd, const std::vector<std::string>& files) {
  QList<QUrl> urls;
  for (const std::string& f : files)
    urls << QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(f).string()));
  QMimeData md;
  md.setUrls(urls);
  QWidget* w = wndp(wnd)->widget;
  QPoint at = w->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
}

// What the preview showed when its first page waited: the report's file; the wait is
// ended with Escape.
struct waited {
  int pages = 0;
  std::string file;
};
waited gwait;

void atpage(HWND, UINT, UINT, DWORD) {
  appctx* app = getappctx();
  rptses* ses = app->wnd.actses;
  bckrun* run = ses ? ses->run : nullptr;
  if (!run || !(run->sts & RST_OUT) || app->bsycnt || !IsWindow(run->prvwnd)) return;
  ++gwait.pages;
  rptses* own = wndses(ses->rptwnd);
  gwait.file = own && own->rptfil ? own->rptfil : "";
  SendMessage(run->prvwnd, WM_CHAR, VK_ESCAPE, 0);
}

int reports(appctx* app) {
  int n = 0;
  char cls[32];
  for (HWND c = GetWindow(app->wnd.mdiclt, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetClassName(c, cls, sizeof cls) && std::string(cls) == "QLWReport") ++n;
  return n;
}

}  // namespace

TEST(DragDrop, TheLastDroppedFileOpensAndIsPreviewedAndANonReportPreviewsNothing) {
  kaldotest::mksmpdat();
  std::ofstream("notes.txt") << "Call the agents on Monday.\n";
  gwait = {};
  auto r = runprog({}, [&](appctx* app, HWND frame) {
    EXPECT_TRUE(GetWindowLong(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    UINT t = SetTimer(nullptr, 0, 10, atpage);
    // Dropped on the MDI client, the files reach the frame; only the last one opens.
    dropon(app->wnd.mdiclt, {"notes.txt", kdf + "sections.kdf", kdf + "agents.kdf"});
    for (int i = 0; i < 3000 && !gwait.pages; ++i) pump();
    for (int i = 0; i < 3000 && (app->wnd.appflg & APF_RUN); ++i) pump();
    EXPECT_EQ(gwait.pages, 1);
    EXPECT_EQ(gwait.file, kdf + "agents.kdf");
    EXPECT_EQ(reports(app), 1);

    // A file that is not a report: the reader's message, no window, and the report open
    // before is not run again.
    rptses* own = wndses(app->wnd.actses->rptwnd);
    bckrun* run = own->run;
    dropon(app->wnd.mdiclt, {"notes.txt"});
    for (int i = 0; i < 100; ++i) pump();
    EXPECT_EQ(gwait.pages, 1);
    EXPECT_FALSE(app->wnd.appflg & APF_RUN);
    EXPECT_EQ(own->run, run);
    EXPECT_EQ(reports(app), 1);
    KillTimer(nullptr, t);
  });
  EXPECT_TRUE(r.ran);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_NE(r.boxes[0].find("notes.txt"), std::string::npos) << r.boxes[0];
}

namespace {
class DragDropDlg : public kaldotest::AppTest {};
}  // namespace

TEST_F(DragDropDlg, TheOptionsShowTheirSettingsAndOkAloneWritesThem) {
  const struct {
    const char *prt, *prv;  // the settings before (null: none)
    bool ok;                // OK after ticking print and clearing preview, else Cancel
    const char *wantprt, *wantprv;
  } cases[] = {
      {nullptr, nullptr, true, "On", "Off"},
      {"Off", "On", false, "Off", "On"},
      {"on", "On", true, "On", "Off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ok);
    if (c.prt) wrtinistr(app, "DragDropPrint", c.prt);
    if (c.prv) wrtinistr(app, "DragDropPreview", c.prv);
    t_.dialogs([&](HWND dlg, int) {
      auto checked = [&](int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; };
      EXPECT_EQ(checked(551), c.prt && std::string(c.prt) != "Off");
      EXPECT_EQ(checked(550), c.prv && std::string(c.prv) == "On");
      CheckDlgButton(dlg, 551, BST_CHECKED);
      CheckDlgButton(dlg, 550, BST_UNCHECKED);
      SendDlgItemMessage(dlg, c.ok ? IDOK : IDCANCEL, BM_CLICK, 0, 0);
    });
    rundlg(app, "DRGDRP", drgdrpprc, 0, 976);
    char prt[8], prv[8];
    getinistr(app, "DragDropPrint", prt, sizeof prt, "(none)");
    getinistr(app, "DragDropPreview", prv, sizeof prv, "(none)");
    EXPECT_STREQ(prt, c.wantprt);
    EXPECT_STREQ(prv, c.wantprv);
  }
}
