// The macro editor: a failed macro-file save keeps the old file whole and leaves nothing
// beside it; a file of 64 KB or more opens no editor; a run-time error selects its line and a
// file macro's editor closes after its run; a changed file macro asked about on close stays
// on Cancel. The macro list keeps a macro an editor shows and forgets the current macro when
// it is deleted; a new function starts as a Lua skeleton naming its parameters.
#include "shell/winmcr.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/windlg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "designer/stsbar.h"
#include "shell/mcrdef.h"
#include "shell/wincmd.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "support/filedlg.h"
#include "support/files.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "support/testapp.h"
#include "win16/controls.h"
#include "win16/cdlids.h"
#include "win16/dialog.h"
#include "win16/mdi.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"

using namespace win;
using kaldotest::pump;
using kaldotest::runprog;

namespace {

const std::string agents = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";

void settext(HWND wnd, const std::string& t) {
  mcredt* e = mcredtof(wnd);
  ASSERT_TRUE(e);
  SetWindowText(e->edt, t.c_str());
}

// Saves with the process allowed files of `limit` bytes at most (0: no limit of its own).
int savlim(appctx* app, HWND wnd, const char* name, rlim_t limit) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto prev = signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  if (limit) lim.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &lim);
  int r = savmcrfil(app, wnd, name);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, prev);
  return r;
}

mcrdef* addmcr(appctx* app, rptses* ses, const char* nam, const char* src) {
  auto* m = crestrsiz<mcrdef>(app, STR_MCRDEF);
  m->nam = dupstr(app, nam);
  m->src = dupstr(app, src);
  addsesmcr(ses, m);
  return m;
}

int beeps = 0;
void beep(UINT) { ++beeps; }

}  // namespace

TEST(MacroEditor, AFailedSaveKeepsTheOldFileAndABigFileOpensNoEditor) {
  std::ofstream("old.mcr") << "old text";
  std::ofstream("big.mcr") << std::string(70000, '-');
  auto r = runprog({}, [&](appctx* app, HWND) {
    HWND wnd = opnmcrfil(app, "old.mcr");
    ASSERT_TRUE(wnd);
    char cap[64];
    GetWindowText(wnd, cap, sizeof cap);
    EXPECT_STREQ(cap, "old.mcr");
    settext(wnd, std::string(4000, 'x'));
    rptses* ses = wndses(wnd);
    ASSERT_TRUE(ses->rptflg & RSF_CHANGED);
    // The disk takes only part of the new text: the save fails, the old file stays whole.
    EXPECT_EQ(savlim(app, wnd, "old.mcr", 1000), 0);
    EXPECT_EQ(kaldotest::slurp("old.mcr"), "old text");
    EXPECT_TRUE(ses->rptflg & RSF_CHANGED);
    int files = 0;
    for (auto& f : std::filesystem::directory_iterator(".")) files += f.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0);  // no temporary file left
    EXPECT_EQ(savlim(app, wnd, "old.mcr", 0), 1);
    EXPECT_EQ(kaldotest::slurp("old.mcr"), std::string(4000, 'x'));
    EXPECT_FALSE(ses->rptflg & RSF_CHANGED);
    EXPECT_FALSE(opnmcrfil(app, "big.mcr"));
    EXPECT_FALSE(opnmcrfil(app, "none.mcr"));
  });
  ASSERT_TRUE(r.ran);
  ASSERT_EQ(r.boxes.size(), 3u);
  EXPECT_EQ(r.boxes[0], "Can't write the file 'old.mcr'");
  EXPECT_EQ(r.boxes[1], "Macro file is too large.");
  EXPECT_EQ(r.boxes[2], "Can't open the file 'none.mcr'");
}

TEST(MacroEditor, AnErrorSelectsItsLineAFileMacroClosesAfterItsRunAndCancelKeepsAChangedOne) {
  kaldotest::mksmpdat();
  std::ofstream("run.mcr") << "local a = 1\r\n";
  auto r = runprog({}, [&](appctx* app, HWND) {
    ASSERT_EQ(opnrptfil(app, agents.c_str(), 0, 0), 1);
    rptses* ses = app->wnd.actses;
    mcrdef* m = addmcr(app, ses, "FAILS", "local a = 1\r\nlocal b = 2\r\nerror('stop')\r\nlocal c = 3\r\n");
    HWND wnd = cremcredt(app, m);
    ASSERT_TRUE(wnd);
    SendMessage(wnd, WM_COMMAND, 695, 0);
    ASSERT_TRUE(IsWindow(wnd));  // an embedded macro's editor stays
    DWORD sel = DWORD(SendMessage(mcredtof(wnd)->edt, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 26);  // the third line, up to its carriage return
    EXPECT_EQ(HIWORD(sel), 39);
    HWND fil = opnmcrfil(app, "run.mcr");
    ASSERT_TRUE(fil);
    SendMessage(fil, WM_COMMAND, 695, 0);
    EXPECT_FALSE(IsWindow(fil));
    // A changed file macro: Cancel on the question keeps the editor and its text.
    fil = opnmcrfil(app, "run.mcr");
    settext(fil, "local changed = 1");
    static std::string asked;
    setdialoghook([](HWND dlg, int pass) {
      kaldotest::shownbox seen;
      if (pass == 0 && kaldotest::answerbox(dlg, IDCANCEL, &seen)) asked = seen.text;
    });
    SendMessage(fil, WM_CLOSE, 0, 0);
    setdialoghook(nullptr);
    EXPECT_EQ(asked, "Save macro run.mcr?");
    ASSERT_TRUE(IsWindow(fil));
    char t[64];
    GetWindowText(mcredtof(fil)->edt, t, sizeof t);
    EXPECT_STREQ(t, "local changed = 1");
    wndses(fil)->rptflg &= ~RSF_CHANGED;  // the program's end asks nothing more
  });
  ASSERT_TRUE(r.ran);
}

TEST(MacroEditor, OpenMacroFileRunsTheFileChosenAndClosesItsEditor) {
  std::ofstream("hello.mcr") << "print(\"macro ran\")\r\n";
  auto r = runprog({}, [&](appctx* app, HWND frame) {
    static std::string path;
    path = (std::filesystem::current_path() / "hello.mcr").string();
    setdialoghook([](HWND dlg, int pass) {
      if (pass || !GetDlgItem(dlg, edt1)) return;
      SetDlgItemText(dlg, edt1, path.c_str());
      SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    });
    do_mnucmd(app, frame, WM_COMMAND, 681, 0);
    setdialoghook(nullptr);
    HWND ed = GetWindow(app->wnd.mdiclt, GW_CHILD);
    ASSERT_TRUE(mcredtof(ed));
    pump();
    EXPECT_FALSE(IsWindow(ed));  // it ran and closed
    auto* t = reinterpret_cast<const char*>(GetWindowLongPtr(app->wnd.stsbar, GWLP_STSTXT));
    EXPECT_STREQ(t ? t : "", "macro ran");
  });
  ASSERT_TRUE(r.ran);
}

TEST(MacroEditor, TheMacroListKeepsAShownMacroForgetsTheCurrentOneAndNewOnesStartAsLua) {
  kaldotest::mksmpdat();
  auto r = runprog({}, [&](appctx* app, HWND) {
    setbeephook(beep);
    ASSERT_EQ(opnrptfil(app, agents.c_str(), 0, 0), 1);
    rptses* ses = app->wnd.actses;
    mcrdef* shown = addmcr(app, ses, "SHOWN", "local a = 1");
    mcrdef* cur = addmcr(app, ses, "CURRENT", "local b = 2");
    HWND wnd = cremcredt(app, shown);
    ASSERT_TRUE(wnd);
    app->wnd.actses = ses;
    ses->curmcr = cur;
    static const char* del;
    setdialoghook([](HWND dlg, int pass) {
      if (pass) return;
      SendDlgItemMessage(dlg, 626, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(del));
      SendDlgItemMessage(dlg, 625, BM_CLICK, 0, 0);
      SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
    });
    beeps = 0;
    del = "SHOWN";
    rundlg(app, "edtmcr", edtmcrdlgprc, 0, 696);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(ses->mcrhed, shown);
    EXPECT_EQ(mcredtof(wnd)->mcr, shown);
    del = "CURRENT";
    rundlg(app, "edtmcr", edtmcrdlgprc, 0, 696);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(ses->curmcr);
    EXPECT_EQ(ses->mcrhed, shown);
    EXPECT_FALSE(shown->nxt);
    // A new function of two parameters.
    setdialoghook([](HWND dlg, int pass) {
      if (pass) return;
      SetDlgItemText(dlg, 627, "TWICE");
      SetDlgItemText(dlg, 629, "2");
      CheckRadioButton(dlg, 636, 639, 637);
      SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    });
    app->wnd.actses = ses;
    EXPECT_EQ(rundlg(app, "defmcr", defmcrdlgprc, 0, 697), 1);
    setdialoghook(nullptr);
    ASSERT_TRUE(shown->nxt);
    auto* m = static_cast<mcrdef*>(shown->nxt);
    EXPECT_STREQ(m->nam, "TWICE");
    EXPECT_EQ(m->prmcnt, 2);
    EXPECT_TRUE(m->flg & MCF_FNC);
    EXPECT_EQ(m->restyp, 8);
    EXPECT_STREQ(m->src, "function TWICE(mp1, mp2)\r\n\r\nend");
    EXPECT_EQ(ses->curmcr, m);
    pump();
    EXPECT_TRUE(fndmcredt(app, m));  // the editor opens on it
    setbeephook(nullptr);
  });
  ASSERT_TRUE(r.ran);
}

// Save and Save As through the Save dialog: a new macro file is named on its first save, a
// named one saved at once, Save As writes a new file and leaves the old one as it was,
// Cancel writes nothing and keeps the change; closing a changed new file and answering Yes
// asks for its name and keeps the editor when that is cancelled.
TEST(MacroEditor, SaveAndSaveAsNameTheFileThroughTheSaveDialog) {
  const std::string dir = std::filesystem::absolute("saves").string();
  std::filesystem::create_directories(dir);
  auto r = runprog({}, [&](appctx* app, HWND) {
    HWND wnd = opnmcrfil(app, nullptr);
    ASSERT_TRUE(wnd);
    rptses* ses = wndses(wnd);
    struct cas {
      const char* what;
      const char* text;  // typed into the editor
      unsigned cmd;
      const char* name;   // typed into the Save dialog; null: Cancel
      bool asked;         // the Save dialog came up
      const char* first;  // new.mcr afterwards; null: not there
      const char* copy;   // copy.mcr afterwards
      const char* cap;
    };
    const std::vector<cas> cases = {
        {"Save of a new file asks for its name", "A", 683, "new.mcr", true, "A", nullptr, "new.mcr"},
        {"Save of a named file writes it at once", "B", 683, nullptr, false, "B", nullptr, "new.mcr"},
        {"Save As writes the new file only", "C", 684, "copy.mcr", true, "B", "C", "copy.mcr"},
        {"Save As cancelled writes nothing", "D", 684, nullptr, true, "B", "C", "copy.mcr"},
    };
    for (const cas& c : cases) {
      SCOPED_TRACE(c.what);
      bool asked = false;
      kaldotest::FileDialogs files([&](HWND) -> std::string {
        asked = true;
        return c.name ? dir + "/" + c.name : "";
      });
      settext(wnd, c.text);
      SendMessage(wnd, WM_COMMAND, c.cmd, 0);
      EXPECT_EQ(asked, c.asked);
      for (auto [f, want] : {std::pair{"/new.mcr", c.first}, std::pair{"/copy.mcr", c.copy}}) {
        if (want)
          EXPECT_EQ(kaldotest::slurp(dir + f), want) << f;
        else
          EXPECT_FALSE(std::filesystem::exists(dir + f)) << f;
      }
      EXPECT_EQ(bool(ses->rptflg & RSF_CHANGED), !c.name && c.asked) << "a cancelled save keeps the change";
      char cap[64];
      GetWindowText(wnd, cap, sizeof cap);
      EXPECT_STREQ(cap, c.cap);
    }
    ses->rptflg &= ~RSF_CHANGED;
    SendMessage(app->wnd.mdiclt, WM_MDIDESTROY, reinterpret_cast<WPARAM>(wnd), 0);

    // Closing a changed new file, Yes: the name is asked; Cancel there keeps the editor.
    wnd = opnmcrfil(app, nullptr);
    settext(wnd, "E");
    for (const char* name : {"", "closed.mcr"}) {
      SCOPED_TRACE(name);
      kaldotest::FileDialogs files([&](HWND) -> std::string { return *name ? dir + "/" + name : ""; },
                                   [](HWND dlg, int pass) {
                                     if (pass == 0) kaldotest::answerbox(dlg, IDYES, nullptr);
                                   });
      SendMessage(wnd, WM_CLOSE, 0, 0);
      EXPECT_EQ(IsWindow(wnd), !*name);
    }
    EXPECT_EQ(kaldotest::slurp(dir + "/closed.mcr"), "E");
  });
  ASSERT_TRUE(r.ran);
}

// A report's own macro saved from its editor saves the report: Save As names the report's
// new file, which holds the macro's new text, and the report window bears the name.
TEST(MacroEditor, SaveAsOfAReportMacroSavesItsReport) {
  kaldotest::mksmpdat();
  const std::string path = std::filesystem::absolute("withmacro.kdf").string();
  auto r = runprog({}, [&](appctx* app, HWND) {
    ASSERT_EQ(opnrptfil(app, agents.c_str(), 0, 0), 1);
    rptses* rpt = app->wnd.actses;
    HWND wnd = cremcredt(app, addmcr(app, rpt, "SHOWN", "local a = 1\r\n"));
    ASSERT_TRUE(wnd);
    settext(wnd, "local saved = 2\r\n");
    kaldotest::FileDialogs files([&](HWND) { return path; });
    SendMessage(wnd, WM_COMMAND, 684, 0);
    EXPECT_NE(kaldotest::slurp(path).find("local saved = 2"), std::string::npos);
    EXPECT_STREQ(rpt->rptfil, path.c_str());
    char ttl[300];
    GetWindowText(rpt->rptwnd, ttl, sizeof ttl);
    EXPECT_EQ(ttl, path);
    EXPECT_FALSE(wndses(wnd)->rptflg & RSF_CHANGED);
    EXPECT_FALSE(rpt->rptflg & RSF_CHANGED);
  });
  ASSERT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}
