// The menu-command dispatcher: each command reaches its action through one table, after
// the guards (a busy report beeps, help mode shows the command's help instead), the
// run-sensitive commands refuse or defer while a report runs, and a command without an
// action here says it is not implemented. Print, Printer Setup and Export as a user gives
// them: the dialogs answered through the dialog hook, the pages read back from the PDF
// printer's file, the CUPS queue's job and the export files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/winini.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "document/docobj.h"
#include "shell/wincmd.h"
#include "shell/winmcr.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "support/cupsd.h"
#include "support/filedlg.h"
#include "support/files.h"
#include "support/pdf.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "support/testapp.h"
#include "win16/cdlids.h"
#include "win16/dialog.h"
#include "win16/gmem.h"
#include "win16/printer.h"
#include "win16/controls.h"
#include "win16/help.h"
#include "win16/mdi.h"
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

// The dialogs a command opens: message boxes recorded and answered with their first button;
// any other dialog noted by its help id in the calls and answered by the case, else
// cancelled.
appctx* gapp = nullptr;
std::vector<std::string> gboxes;
std::function<void(win::HWND)> ganswer;
void cmddlg(win::HWND dlg, int pass) {
  if (pass) return;
  shownbox seen;
  if (answerbox(dlg, 0, &seen)) {
    gboxes.push_back(seen.text);
    return;
  }
  gcalls.push_back("dialog " + std::to_string(gapp->hlpid));
  if (ganswer)
    ganswer(dlg);
  else
    win::EndDialog(dlg, win::IDCANCEL);
}

// DB_OPN answered: a query of no database named Q2.
void nonqry(win::HWND dlg) {
  win::SetDlgItemText(dlg, 211, "Q2");
  auto i = win::SendDlgItemMessage(dlg, 112, win::LB_FINDSTRINGEXACT, win::WPARAM(-1),
                                   reinterpret_cast<win::LPARAM>("(None)"));
  win::SendDlgItemMessage(dlg, 112, win::LB_SETCURSEL, win::WPARAM(i), 0);
  win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
}

std::string setting(appctx* app, const char* key) {
  char val[8];
  getinistr(app, key, val, sizeof val, "");
  return val;
}

// The macro editor among the frame's children, or 0.
win::HWND mcrwnd(appctx* app) {
  for (win::HWND c = win::GetWindow(app->wnd.mdiclt, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
    if (mcredtof(c)) return c;
  return nullptr;
}

// The tool a command posted to the tool bar, or 0.
unsigned tolposted(appctx* app) {
  win::MSG m;
  if (!win::PeekMessage(&m, app->wnd.tolbar, 0x7002, 0x7002, win::PM_REMOVE)) return 0;
  return app->toltbl[m.wParam].id;
}

TEST(MenuCommands, EachCommandReachesItsActionAfterTheGuards) {
  const std::string rpt = KALDO_SOURCE_DIR "/tests/fixtures/kdf/sections.kdf";
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    win::sethelphook(rechelp);
    ASSERT_EQ(opnrptfil(app, rpt.c_str(), 1, 0), 1);
    rptses* ses = app->wnd.actses;
    win::HWND wnd = ses->rptwnd;
    gapp = app;
    gboxes.clear();
    win::setdialoghook(cmddlg);
    struct cas {
      const char* what;
      unsigned id;
      std::vector<std::string> calls;                   // help, beeps and the dialogs opened
      unsigned post;                                    // the command posted back to the window, or 0
      std::function<void(win::HWND)> answer = nullptr;  // the dialog's answer; null: Cancel
      std::function<void()> done = nullptr;             // what else the action did
    };
    const bool ctr = ses->rptflg & RSF_CTRCOL, shw = app->wnd.appflg & APF_SHOWQRY;
    const std::vector<cas> cases = {
        {"Help > Index", 800, {"index 0"}, 0},
        {"Help > Procedures", 802, {"context 10802"}, 0},
        {"Help > Commands", 803, {"context 10803"}, 0},
        {"Print Report, no run: Print later", CMD_PRTRPT, {}, CMD_PRT},
        {"First Page, no run: a preview run later", CMD_FSTPAG, {}, CMD_PRVRUN},
        {"Export Report, no run: the export later", CMD_EXPRPT, {}, CMD_EXPRUN},
        {"Last Page without a run: nothing", 125, {}, 0},
        {"a designer command not built: not implemented", 600, {}, 0},
        {"New Query of no database: kept in the report, no query window",
         113,
         {"dialog 300"},
         0,
         nonqry,
         [&] {
           inp* q = ses->qryhed;
           ASSERT_TRUE(q && q->nam);
           EXPECT_STREQ(q->nam, "Q2");
           EXPECT_EQ(q->dbstyp, DBS_NONE);
           EXPECT_NE(ses->rptqry, q) << "not the report query";
           EXPECT_FALSE(win::IsWindow(ses->qrywnd));
         }},
        {"Sort Order of the current query", 653, {"dialog 653"}, 0},
        {"Delete Query", 114, {"dialog 114"}, 0},
        {"Report Query", 115, {"dialog 115"}, 0},
        {"Map Fields", 212, {"dialog 212"}, 0},
        {"Macro list", 696, {"dialog 696"}, 0},
        {"Center Columns",
         420,
         {},
         0,
         nullptr,
         [&] {
           EXPECT_NE(bool(ses->rptflg & RSF_CTRCOL), ctr);
           EXPECT_EQ(setting(app, "CenterColumns"), ctr ? "Off" : "On");
         }},
        {"Display Query Results without a query window: the option",
         656,
         {},
         0,
         nullptr,
         [&] {
           EXPECT_NE(bool(app->wnd.appflg & APF_SHOWQRY), shw);
           EXPECT_EQ(setting(app, "ShowQueryResults"), shw ? "Off" : "On");
         }},
        {"Selection tool", 509, {}, 0, nullptr, [&] { EXPECT_EQ(tolposted(app), 10u); }},
        {"Text tool", 511, {}, 0, nullptr, [&] { EXPECT_EQ(tolposted(app), 2u); }},
        {"Table tool", 518, {}, 0, nullptr, [&] { EXPECT_EQ(tolposted(app), 5u); }},
        {"New macro: an empty editor",
         680,
         {},
         0,
         nullptr,
         [&] {
           win::HWND m = mcrwnd(app);
           ASSERT_TRUE(m);
           EXPECT_EQ(win::GetWindowTextLength(mcredtof(m)->edt), 0);
           EXPECT_EQ(mcredtof(m)->fil, nullptr);
           win::SendMessage(app->wnd.mdiclt, win::WM_MDIDESTROY, reinterpret_cast<win::WPARAM>(m), 0);
         }},
        {"New Report over a query of no database: a blank report window",
         100,
         {"dialog 300"},
         0,
         nonqry,
         [&] {
           rptses* n = app->wnd.actses;
           ASSERT_TRUE(n && n != ses);
           ASSERT_TRUE(n->rptqry);
           EXPECT_EQ(n->rptqry->dbstyp, DBS_NONE);
           EXPECT_TRUE(n->docroot && n->docroot->chd) << "the blank report's sections";
           n->rptflg &= ~RSF_CHANGED;
           win::DestroyWindow(n->rptwnd);
           app->wnd.actses = ses;
         }},
    };
    for (const cas& c : cases) {
      SCOPED_TRACE(c.what);
      gcalls.clear();
      ganswer = c.answer;
      do_mnucmd(app, wnd, win::WM_COMMAND, c.id, 0);
      ganswer = nullptr;
      EXPECT_EQ(gcalls, c.calls);
      EXPECT_EQ(posted(wnd), c.post);
      if (c.done) c.done();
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
    win::setdialoghook(nullptr);
    const std::string busy = "The report engine is currently running; only one report can be generated at a time.";
    EXPECT_EQ(gboxes, (std::vector<std::string>{"The ??? feature has not been implemented yet.", busy, busy}));
    (void)frame;
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}

const std::string agents = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";

// The print dialogs answered by their captions ("Print", "Print Setup"), once each time
// one opens; any other dialog is a message box, answered with its first button, or ended.
std::map<std::string, std::function<void(win::HWND)>> gprtdlg;
void prthook(win::HWND dlg, int pass) {
  if (pass > 0) return;
  auto it = gprtdlg.find(FileDialogs::caption(dlg));
  if (it != gprtdlg.end()) {
    it->second(dlg);
    return;
  }
  shownbox seen;
  if (!answerbox(dlg, 0, &seen)) win::EndDialog(dlg, win::IDCANCEL);
}

void click(win::HWND dlg, int id) { win::SendDlgItemMessage(dlg, id, win::BM_CLICK, 0, 0); }

std::string itemtext(win::HWND dlg, int id) {
  char buf[128] = {};
  win::GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

// Until the run that a command started has ended.
void waitrun(appctx* app) {
  for (int i = 0; i < 3000 && (app->wnd.appflg & APF_RUN); ++i) {
    pump();
    usleep(2000);
  }
  EXPECT_FALSE(app->wnd.appflg & APF_RUN) << "the run did not end";
}

// The device a DEVMODE block names.
std::string devname(win::HGLOBAL h) {
  if (!h) return "";
  auto* dm = static_cast<const win::DEVMODE*>(win::GlobalLock(h));
  std::string n = dm->dmDeviceName;
  win::GlobalUnlock(h);
  return n;
}

// Print from the menu with no window up: the Open dialog asks for the report, then the
// Print dialog for the pages, which the PDF printer prints; Cancel prints nothing.
TEST(MenuPrint, ThePrintDialogsPagesReachThePdfPrinter) {
  mksmpdat();
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    FileDialogs files([&](win::HWND) { return agents; }, prthook);
    struct cas {
      const char* what;
      const char* from;  // null: All
      const char* to;
      bool ok;
      const char* pages;  // of agents.pdf; null: none written
    };
    const std::vector<cas> cases = {
        {"all pages", nullptr, nullptr, true, "4"},
        {"pages 2 to 3", "2", "3", true, "2"},
        {"cancelled", nullptr, nullptr, false, nullptr},
    };
    for (const cas& c : cases) {
      SCOPED_TRACE(c.what);
      std::filesystem::remove("agents.pdf");
      std::string printer;
      gprtdlg["Print"] = [&](win::HWND dlg) {
        printer = itemtext(dlg, win::stc1);
        if (c.from) {
          win::CheckRadioButton(dlg, win::rad1, win::rad3, win::rad3);
          win::SetDlgItemText(dlg, win::edt1, c.from);
          win::SetDlgItemText(dlg, win::edt2, c.to);
        }
        click(dlg, c.ok ? win::IDOK : win::IDCANCEL);
      };
      do_mnucmd(app, frame, win::WM_COMMAND, CMD_PRT, 0);
      waitrun(app);
      EXPECT_EQ(printer, "KALDO PDF on FILE:");
      if (c.pages)
        EXPECT_EQ(pdfinfo("agents.pdf", "Pages"), c.pages);
      else
        EXPECT_FALSE(std::filesystem::exists("agents.pdf"));
    }
    gprtdlg.clear();
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}

// The CUPS queue and its A4 paper chosen through the Print dialog's Setup button: the queue
// gets the job and the report is laid out again for the page; Printer Setup from the menu
// goes back to the default printer and Letter.
TEST(MenuPrint, AQueueChosenInThePrintDialogGetsTheJob) {
  CupsServer cups;
  if (!cups.ok()) GTEST_SKIP() << cups.why();
  mksmpdat();
  auto r = runprog({}, [&](appctx* app, win::HWND frame) {
    FileDialogs files([&](win::HWND) { return agents; }, prthook);
    const std::string queue = cups.queue() + " on CUPS:";
    std::string shown;
    gprtdlg["Print Setup"] = [&](win::HWND dlg) {
      win::LRESULT i = win::SendDlgItemMessage(dlg, win::cmb1, win::CB_FINDSTRINGEXACT, win::WPARAM(-1),
                                               reinterpret_cast<win::LPARAM>(queue.c_str()));
      ASSERT_NE(i, win::CB_ERR);
      win::SendDlgItemMessage(dlg, win::cmb1, win::CB_SETCURSEL, win::WPARAM(i), 0);
      win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(win::cmb1, win::CBN_SELCHANGE),
                       reinterpret_cast<win::LPARAM>(win::GetDlgItem(dlg, win::cmb1)));
      i = win::SendDlgItemMessage(dlg, win::cmb2, win::CB_FINDSTRINGEXACT, win::WPARAM(-1),
                                  reinterpret_cast<win::LPARAM>("A4 210 x 297 mm"));
      ASSERT_NE(i, win::CB_ERR) << "the queue's papers";
      win::SendDlgItemMessage(dlg, win::cmb2, win::CB_SETCURSEL, win::WPARAM(i), 0);
      click(dlg, win::IDOK);
    };
    gprtdlg["Print"] = [&](win::HWND dlg) {
      click(dlg, win::psh1);
      shown = itemtext(dlg, win::stc1);
      click(dlg, win::IDOK);
    };
    do_mnucmd(app, frame, win::WM_COMMAND, CMD_PRT, 0);
    waitrun(app);
    rptses* ses = wndses(app->wnd.actses->rptwnd);
    ASSERT_TRUE(ses);
    EXPECT_EQ(shown, queue);
    std::filesystem::path pdf = cups.waitpdf(30);
    ASSERT_FALSE(pdf.empty()) << "no job reached the queue";
    EXPECT_EQ(pdfinfo(pdf.string(), "Pages"), "4");
    EXPECT_EQ(pdfinfo(pdf.string(), "Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(devname(ses->hdevmod), cups.queue());
    EXPECT_EQ(ses->pagwid, 11900) << "the queue's A4";
    EXPECT_EQ(devname(app->hdevmod), cups.queue()) << "the program's printer, for reports opened later";
    EXPECT_FALSE(std::filesystem::exists("agents.pdf"));

    gprtdlg["Print Setup"] = [&](win::HWND dlg) {
      EXPECT_FALSE(win::IsDlgButtonChecked(dlg, win::rad3)) << "the queue is not the default printer";
      click(dlg, win::rad3);
      win::LRESULT i = win::SendDlgItemMessage(dlg, win::cmb2, win::CB_FINDSTRINGEXACT, win::WPARAM(-1),
                                               reinterpret_cast<win::LPARAM>("Letter 8 1/2 x 11 in"));
      win::SendDlgItemMessage(dlg, win::cmb2, win::CB_SETCURSEL, win::WPARAM(i), 0);
      click(dlg, win::IDOK);
    };
    do_mnucmd(app, frame, win::WM_COMMAND, 105, 0);
    EXPECT_FALSE(app->wnd.appflg & APF_RUN) << "setup prints nothing";
    EXPECT_EQ(devname(ses->hdevmod), "KALDO PDF");
    EXPECT_EQ(ses->pagwid, 12240) << "Letter";
    gprtdlg.clear();
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}

// Export from the menu: the Save dialog offers the two types, the last one first; the type
// chosen decides the format, and the folder and type are kept for the next export.
TEST(MenuExport, TheSaveDialogsTypeDecidesRtfOrText) {
  mksmpdat();
  auto r = runprog({}, [&](appctx* app, win::HWND) {
    ASSERT_EQ(opnrptfil(app, agents.c_str(), 1, 0), 1);
    win::HWND wnd = app->wnd.actses->rptwnd;
    const std::string dir = std::filesystem::absolute("exports").string();
    std::filesystem::create_directories(dir);
    struct cas {
      const char* what;
      int pick;          // the type chosen in the dialog, -1: as offered
      const char* name;  // typed; null: Cancel
      int offered;       // the type the dialog offered first
      const char* type;  // "ExportType" afterwards
    };
    const std::vector<cas> cases = {
        {"the first export: Rich Text Format", -1, "out.rtf", 0, "1"},
        {"text chosen", 1, "out.txt", 0, "2"},
        {"text offered after a text export", -1, "again.txt", 1, "2"},
        {"cancelled", 0, nullptr, 1, "2"},
    };
    for (const cas& c : cases) {
      SCOPED_TRACE(c.what);
      int offered = -2;
      std::string title, folder;
      FileDialogs files([&](win::HWND dlg) -> std::string {
        title = FileDialogs::caption(dlg);
        folder = win::filedlgfolder(dlg);
        offered = int(win::SendDlgItemMessage(dlg, win::cmb1, win::CB_GETCURSEL, 0, 0));
        if (c.pick >= 0) {
          win::SendDlgItemMessage(dlg, win::cmb1, win::CB_SETCURSEL, win::WPARAM(c.pick), 0);
          win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(win::cmb1, win::CBN_SELCHANGE),
                           reinterpret_cast<win::LPARAM>(win::GetDlgItem(dlg, win::cmb1)));
        }
        return c.name ? dir + "/" + c.name : "";
      });
      do_mnucmd(app, wnd, win::WM_COMMAND, CMD_EXPRUN, 0);
      waitrun(app);
      EXPECT_EQ(title, "Export Report to File");
      EXPECT_EQ(offered, c.offered);
      if (c.offered) {
        EXPECT_EQ(folder, dir) << "the folder of the last export";
      }
      char val[300];
      getinistr(app, "ExportType", val, sizeof val, "");
      EXPECT_STREQ(val, c.type);
      if (!c.name) continue;
      std::string got = slurp(dir + "/" + c.name);
      bool rtf = std::string(c.name).ends_with(".rtf");
      EXPECT_EQ(got.rfind("{\\rtf1", 0) == 0, rtf) << got.substr(0, 40);
      EXPECT_NE(got.find("Downtown"), std::string::npos);
      getinistr(app, "ExportDirectory", val, sizeof val, "");
      EXPECT_EQ(val, dir);
    }
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}

}  // namespace
}  // namespace kaldotest
