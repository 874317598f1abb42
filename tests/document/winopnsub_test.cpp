// Opening the subreports a report names: each once, whatever names whom, in report
// windows of their own while the report itself stays active; a subreport file missing from
// its place is asked for, and a report whose subreport cannot be had does not open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "document/winopn.h"
#include "shell/winfil.h"
#include "support/runprog.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "support/filedlg.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

using namespace win;

// A report with one body section whose paragraphs are subreports of the files.
void wrtrpt(const char* file, std::initializer_list<const char*> subs) {
  std::string t =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\qlwvern3\\qlwsubn0}"
      "{\\*\\qlwsct {\\BDY240 \\nstlev1 }\\pard\\plain\\ql {\\f0\\fs20 x}";
  for (const char* s : subs) t += std::string("\\par {\\*\\subrpt ") + s + "}{\\f0\\fs20 }";
  t += "}";
  std::ofstream(file, std::ios::binary) << t;
}

int rptwnds(appctx* app) {
  int n = 0;
  for (HWND w = GetWindow(app->wnd.mdiclt, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[32];
    if (GetClassName(w, cls, sizeof cls) && std::string(cls) == "QLWReport") ++n;
  }
  return n;
}

// The file names of the subreport blocks of a session's first body section.
std::string subnames(appctx* app, rptses* ses) {
  std::string r;
  for (docobj* s = ses->docroot->chd; s; s = s->nxt) {
    if (objsub(s) != SCT_BDY) continue;
    r += (sctrec(s)->flg2 & SCF2_SUBRPT) ? "sub:" : "none:";
    for (pgh* p = static_cast<txtdat*>(gettxtobj(app, s)->dat)->fstpgh; p; p = nxtpgh(p))
      if (issubblk(p->fstblk)) r += std::string(" ") + assub(p->fstblk)->filnam;
  }
  return r;
}

TEST(Subreports, EachOpensOnceWhoeverNamesItAndTheReportStaysActive) {
  wrtrpt("main.kdf", {"sub.kdf", "main.kdf", "sub.kdf"});
  wrtrpt("sub.kdf", {"main.kdf"});
  auto r = kaldotest::runprog({}, [](appctx* app, HWND) {
    ASSERT_EQ(opnrptfil(app, "main.kdf", 0, 0), 1);
    rptses* m = fndrptses(app, "main.kdf");
    rptses* s = fndrptses(app, "sub.kdf");
    ASSERT_TRUE(m && s);
    EXPECT_NE(m, s);
    EXPECT_EQ(app->wnd.actses, m);
    EXPECT_EQ(rptwnds(app), 2) << "the report naming itself and its subreport naming it back open nothing more";
    EXPECT_EQ(subnames(app, m), "sub: sub.kdf main.kdf sub.kdf");
    EXPECT_EQ(fndrptses(app, "MAIN.KDF"), m) << "names compare ignoring case";
    EXPECT_EQ(fndrptses(app, "other/main.kdf"), nullptr) << "the whole name must match";
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty());
}

const char* gnewplace = nullptr;
std::vector<std::string> gboxes;

// Answers "DB_FILBAD" with the new place (or Cancel), and the program's message boxes
// (dialogs with their text in item 999) with OK.
void answerfilbad(HWND dlg, int pass) {
  char cap[32], txt[256];
  GetWindowText(dlg, cap, sizeof cap);
  if (std::string(cap) != "File Not Found") {
    if (pass == 0 && GetDlgItemText(dlg, 999, txt, sizeof txt)) gboxes.push_back(txt);
    EndDialog(dlg, IDOK);
    return;
  }
  if (pass == 0) {
    GetDlgItemText(dlg, 506, txt, sizeof txt);
    gboxes.push_back(std::string("asked: ") + txt);
  }
  if (!gnewplace) {
    SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
    return;
  }
  // First a place where the file is not either: the dialog stays.
  SetDlgItemText(dlg, 506, pass == 0 ? "nowhere.kdf" : gnewplace);
  SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
}

TEST(Subreports, AMissingOneIsAskedForAndItsNewPlaceKept) {
  wrtrpt("lost.kdf", {"C:\\\\OLD\\\\GONE.KDF"});
  wrtrpt("moved.kdf", {});
  gnewplace = "moved.kdf";
  gboxes.clear();
  auto r = kaldotest::runprog({}, [](appctx* app, HWND) {
    setdialoghook(answerfilbad);
    ASSERT_EQ(opnrptfil(app, "lost.kdf", 0, 0), 1);
    setdialoghook(nullptr);
    rptses* m = app->wnd.actses;
    EXPECT_EQ(subnames(app, m), "sub: moved.kdf");
    EXPECT_TRUE(fndrptses(app, "moved.kdf"));
    EXPECT_TRUE(m->rptflg & RSF_CHANGED) << "a Save keeps the new place";
  });
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(gboxes, (std::vector<std::string>{"asked: C:\\OLD\\GONE.KDF", "File name is invalid."}));
}

TEST(Subreports, AReportWhoseSubreportIsNotFoundDoesNotOpen) {
  wrtrpt("lost.kdf", {"C:\\\\OLD\\\\GONE.KDF"});
  gnewplace = nullptr;
  gboxes.clear();
  auto r = kaldotest::runprog({}, [](appctx* app, HWND) {
    setdialoghook(answerfilbad);
    EXPECT_EQ(opnrptfil(app, "lost.kdf", 0, 0), 0);
    setdialoghook(nullptr);
    EXPECT_EQ(rptwnds(app), 0);
  });
  EXPECT_TRUE(r.ran);
  // Cancel keeps the old place, where the file cannot be opened.
  std::vector<std::string> all = gboxes;
  all.insert(all.end(), r.boxes.begin(), r.boxes.end());
  EXPECT_EQ(all, (std::vector<std::string>{"asked: C:\\OLD\\GONE.KDF", "Unable to open file C:\\OLD\\GONE.KDF."}));
}

// Browse finds the file in the Open dialog ("Find File") and OK takes the chosen path.
TEST(Subreports, BrowseFindsTheMissingOneInTheOpenDialog) {
  wrtrpt("lost.kdf", {"C:\\\\OLD\\\\GONE.KDF"});
  wrtrpt("moved.kdf", {});
  std::string moved = (std::filesystem::current_path() / "moved.kdf").string();
  std::string title;
  auto r = kaldotest::runprog({}, [&](appctx* app, HWND) {
    kaldotest::FileDialogs files(
        [&](HWND dlg) {
          title = kaldotest::FileDialogs::caption(dlg);
          return moved;
        },
        [](HWND dlg, int pass) {
          if (kaldotest::FileDialogs::caption(dlg) != "File Not Found" || pass > 0) return;
          SendDlgItemMessage(dlg, 508, BM_CLICK, 0, 0);
          SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
        });
    ASSERT_EQ(opnrptfil(app, "lost.kdf", 0, 0), 1);
    EXPECT_EQ(subnames(app, app->wnd.actses), "sub: " + moved);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(title, "Find File");
}

}  // namespace
