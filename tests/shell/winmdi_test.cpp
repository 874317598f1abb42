// The frame: menu help on the status bar, the private messages that switch menus and clean
// up, closing with and without windows left, close-all during a run, batch ends and stay-open
// prints, commands without a child window, the busy cursor, the layout without a tool bar,
// and the menu loop choosing Exit.
#include "shell/winmdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "designer/stsbar.h"
#include "document/docobj.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "support/prvwalk.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "shell/wincmd.h"
#include "shell/winfil.h"
#include "shell/winqrycmd.h"
#include "base/winutl3.h"
#include "win16/accel.h"
#include "win16/controls.h"
#include "win16/cursor.h"
#include "win16/mdi.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/window.h"

using namespace win;
using kaldotest::pump;
using kaldotest::runprog;

namespace {

std::string ststxt(appctx* app) {
  auto* t = reinterpret_cast<const char*>(GetWindowLongPtr(app->wnd.stsbar, GWLP_STSTXT));
  return t ? t : "";
}

// An MDI child class of the test's own.
const char* childclass() {
  static bool done = false;
  if (!done) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefMDIChildProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TestChild";
    RegisterClass(&wc);
    done = true;
  }
  return "TestChild";
}

HWND mdichild(appctx* app, const char* title) {
  MDICREATESTRUCT cs;
  cs.szClass = childclass();
  cs.szTitle = title;
  cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
  return reinterpret_cast<HWND>(SendMessage(app->wnd.mdiclt, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
}

}  // namespace

TEST(Frame, MenuHelpOnTheStatusBar) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    struct Case {
      UINT item, flags;
      bool menu;
      const char* text;  // null: the text stays
      uint16_t hlpid;
    };
    const Case cases[] = {
        {111, 0, true, "Opens a report definition and previews it.", 111},
        {5001, 0, true, "Switches to specified window.", 5000},
        {0, MF_POPUP, true, "", 5000},  // a pop-up clears it
        {801, 0, true, "Shows the program's version.", 801},
        {SC_CLOSE, MF_SYSMENU, true, nullptr, 801},  // system-menu items leave it
        {0, 0xFFFF, false, nullptr, 801},            // the menu closed: repainted, kept
    };
    for (const Case& c : cases) {
      std::string before = ststxt(app);
      SendMessage(frame, WM_MENUSELECT, MAKEWPARAM(c.item, c.flags),
                  c.menu ? reinterpret_cast<LPARAM>(GetMenu(frame)) : 0);
      EXPECT_EQ(ststxt(app), c.text ? std::string(c.text) : before) << c.item;
      EXPECT_EQ(app->hlpid, c.hlpid) << c.item;
    }
  });
  EXPECT_TRUE(r.ran);
}

TEST(Frame, MenusSwitchAndComeBackWhenTheReportEnds) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    wndsys& w = app->wnd;
    SendMessage(frame, WM_SETMNU, reinterpret_cast<WPARAM>(w.vwmnu), reinterpret_cast<LPARAM>(w.vwwinmnu));
    EXPECT_EQ(GetMenu(frame), w.vwmnu);
    // The Window menu of "vw_mnu" now lists the MDI children.
    HWND a = mdichild(app, "Sales");
    ASSERT_TRUE(a);
    int n = GetMenuItemCount(w.vwwinmnu);
    char last[32];
    GetMenuString(w.vwwinmnu, UINT(n - 1), last, sizeof last, MF_BYPOSITION);
    EXPECT_STREQ(last, "&1 Sales");
    EXPECT_EQ(GetMenuItemID(w.vwwinmnu, n - 1), MDIFSTCHD);
    SendMessage(w.mdiclt, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
    // With no report window left the frame's own menu, tool set and accelerators return.
    app->acl = LoadAccelerators(app->hinst, "vw_acl");
    w.curbtn = app->btnlst[BTN_PRV];
    w.actses = nullptr;
    SendMessage(frame, WM_RPTEND, 0, 0);
    EXPECT_EQ(GetMenu(frame), w.inimnu);
    EXPECT_EQ(app->acl, LoadAccelerators(app->hinst, "iniacl"));
    EXPECT_EQ(w.curbtn, app->btnlst[BTN_FRM]);
    EXPECT_EQ(app->curtol, app->frmtol);
  });
  EXPECT_TRUE(r.ran);
}

TEST(Frame, CloseIsRefusedWhileAWindowRemainsInTheClient) {
  bool refused = false;
  auto r = runprog({}, [&](appctx* app, HWND frame) {
    HWND a = mdichild(app, "Left open");
    EXPECT_EQ(SendMessage(frame, WM_CLOSE, 0, 0), 0);
    refused = IsWindow(frame) && IsWindow(a);
    EXPECT_EQ(SendMessage(frame, WM_QUERYENDSESSION, 0, 0), 0);
    DestroyWindow(a);
    SendMessage(frame, WM_CLOSE, 0, 0);  // now it goes
    EXPECT_FALSE(IsWindow(frame));
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(r.code, 0);
}

TEST(Frame, CloseAllDuringARunCancelsItAndComesBackWhenItEnds) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    bckrun run;
    run.sts = RST_OUT;
    app->wnd.actses->run = &run;
    app->wnd.appflg |= APF_RUN;
    SendMessage(frame, WM_COMMAND, CMD_CLSALL, 0);
    EXPECT_EQ(run.sts, RST_CAN);  // cancelled, the page wait ended
    EXPECT_EQ(app->wnd.clsrun, CLS_ALL);
    app->wnd.appflg &= ~APF_RUN;
    app->wnd.actses->run = nullptr;
    SendMessage(frame, WM_RUNRPT, 0, 0);  // the run ends: close-all is posted again
    EXPECT_EQ(app->wnd.clsrun, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, CMD_CLSALL);
  });
  EXPECT_TRUE(r.ran);
}

TEST(Frame, APrintWithAStayOpenCountKeepsTheProgram) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    app->cmdflg |= CMF_PRINT;
    app->stycnt = 1;  // as /P 2 leaves it
    SendMessage(frame, WM_RUNRPT, 0, 0);
    EXPECT_TRUE(IsWindow(frame));
  });
  EXPECT_TRUE(r.ran);
}

TEST(Frame, CommandsWithoutAChildGoToTheDispatcher) {
  auto r = runprog({}, [](appctx*, HWND frame) {
    SendMessage(frame, WM_COMMAND, 600, 0);  // the designer's layout dialog: no action here
    SendMessage(frame, WM_COMMAND, 107, 0);  // Exit: the system-menu close, posted
    pump();
    EXPECT_FALSE(IsWindow(frame));
  });
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], "The ??? feature has not been implemented yet.");
  EXPECT_EQ(r.code, 0);
}

TEST(Frame, TheMenuLoopChoosesExit) {
  static UINT offered = 0;
  setmenuhook([](HWND, HMENU popup) -> UINT {
    offered = GetMenuItemID(popup, 2);
    return 107;
  });
  auto r = runprog({}, [](appctx*, HWND frame) {
    SendMessage(frame, WM_SYSCOMMAND, SC_KEYMENU, 'f');  // Alt+F
    pump();
    EXPECT_FALSE(IsWindow(frame));
  });
  setmenuhook(nullptr);
  EXPECT_EQ(offered, 107u);
  EXPECT_TRUE(r.boxes.empty());
}

TEST(Frame, TheBusyCursorAndTheLayoutWithoutToolBar) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    SendMessage(frame, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame), MAKELPARAM(HTCLIENT, 0));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    app->bsycnt = 1;
    EXPECT_EQ(SendMessage(frame, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame), MAKELPARAM(HTCLIENT, 0)), 1);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    app->bsycnt = 0;
    app->appopt &= ~APO_TOOLBAR;
    updfrmlay(app);
    RECT mc;
    GetWindowRect(app->wnd.mdiclt, &mc);
    POINT o{0, 0};
    ClientToScreen(frame, &o);
    EXPECT_EQ(mc.top, o.y);  // the client starts at the top
  });
  EXPECT_TRUE(r.ran);
}

TEST(Frame, CascadeAndTileReachTheClient) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    HWND a = mdichild(app, "A"), b = mdichild(app, "B");
    SendMessage(frame, WM_COMMAND, CMD_TILE, 0);
    RECT ra, rb, none;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_FALSE(IntersectRect(&none, &ra, &rb));
    SendMessage(frame, WM_COMMAND, CMD_CASCADE, 0);
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_TRUE(IntersectRect(&none, &ra, &rb));
    // A command with an active child goes to the child.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(app->wnd.mdiclt, WM_MDIGETACTIVE, 0, 0)), b);
    DestroyWindow(a);
    DestroyWindow(b);
  });
  EXPECT_TRUE(r.ran);
}

// ---- report and preview windows ----

namespace {

std::string fixture(const char* name) { return std::string(KALDO_SOURCE_DIR "/tests/fixtures/kdf/") + name; }

rptses* sesof(HWND w) { return w ? reinterpret_cast<rptses*>(GetWindowLongPtr(w, 0)) : nullptr; }

// A report opened with a preview window beside it.
struct withprv {
  rptses* own = nullptr;
  HWND rw = nullptr, pv = nullptr;
  rptses* cpy = nullptr;
};
withprv opnprv(appctx* app) {
  withprv p;
  EXPECT_EQ(opnrptfil(app, fixture("sections.kdf").c_str(), 1, 0), 1);
  p.own = app->wnd.actses;
  p.rw = p.own->rptwnd;
  p.pv = creprvwnd("Preview for sections", p.own);
  p.cpy = sesof(p.pv);
  EXPECT_TRUE(p.cpy);
  return p;
}

}  // namespace

TEST(ReportWindow, OpeningMakesAHiddenWindowWithTheSessionAndClosingFreesIt) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    wndsys& w = app->wnd;
    rptses* first = w.actses;
    std::string path = fixture("sections.kdf");
    ASSERT_EQ(opnrptfil(app, path.c_str(), 1, 0), 1);
    rptses* ses = w.actses;
    ASSERT_TRUE(ses);
    EXPECT_NE(ses, first);
    HWND rw = ses->rptwnd;
    ASSERT_TRUE(IsWindow(rw));
    EXPECT_EQ(GetParent(rw), w.mdiclt);
    EXPECT_FALSE(IsWindowVisible(rw));  // never shown
    EXPECT_EQ(sesof(rw), ses);
    EXPECT_EQ(ses->sig, RPTSES_SIG);
    EXPECT_EQ(ses->wndknd, SES_RPT);
    EXPECT_STREQ(ses->rptfil, path.c_str());
    EXPECT_EQ(ses->rptflg & (RSF_NOUPD | RSF_BUSY), 0);
    char title[64];
    GetWindowText(rw, title, sizeof title);
    EXPECT_STREQ(title, "sections.kdf");
    ASSERT_TRUE(app->rcnfil[0]);
    EXPECT_STREQ(app->rcnfil[0], path.c_str());
    ASSERT_TRUE(ses->docroot && ses->docroot->chd);  // the report's sections
    // Closing the report window frees its session; the frame's own menu comes back.
    SendMessage(frame, WM_SETMNU, reinterpret_cast<WPARAM>(w.vwmnu), reinterpret_cast<LPARAM>(w.vwwinmnu));
    SendMessage(rw, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(rw));
    EXPECT_EQ(w.actses, nullptr);
    pump();
    EXPECT_EQ(GetMenu(frame), w.inimnu);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty());
}

TEST(ReportWindow, AnOpenThatCannotSucceedLeavesNoWindow) {
  struct Case {
    const char* name;
    uint16_t appflg;
    const char* box;
  };
  const Case cases[] = {
      {"missing.kdf", 0, "Unable to open file missing.kdf."},
      {"sections.kdf", APF_RUN, "Cannot open a report without canceling execution of all other reports"},
  };
  for (const Case& c : cases) {
    auto r = runprog({}, [&](appctx* app, HWND) {
      std::string path = std::string(c.name) == "missing.kdf" ? c.name : fixture(c.name);
      char* recent = app->rcnfil[0];
      app->wnd.appflg |= c.appflg;
      EXPECT_EQ(opnrptfil(app, path.c_str(), 1, 0), 0);
      app->wnd.appflg &= ~c.appflg;
      EXPECT_EQ(GetWindow(app->wnd.mdiclt, GW_CHILD), nullptr) << c.name;
      EXPECT_EQ(app->rcnfil[0], recent);  // the recent files stay as they were
    });
    ASSERT_EQ(r.boxes.size(), 1u) << c.name;
    EXPECT_EQ(r.boxes[0], c.box);
  }
}

TEST(PreviewWindow, HoldsACopyAndClosingItClosesTheReport) {
  auto r = runprog({}, [](appctx* app, HWND) {
    wndsys& w = app->wnd;
    auto [own, rw, pv, cpy] = opnprv(app);
    ASSERT_TRUE(cpy);
    EXPECT_NE(cpy, own);
    EXPECT_EQ(cpy->wndknd, SES_PRV);
    EXPECT_EQ(cpy->docroot, own->docroot);  // the copy shares the document
    EXPECT_EQ(own->prvwnd, pv);
    EXPECT_EQ(cpy->vwflg[0], 0);
    // Its view size is its client area in twips.
    RECT cr;
    GetClientRect(pv, &cr);
    EXPECT_NEAR(cpy->vwwid, cr.right * 1440 / app->scrlpx, 200);
    // Activation makes the copy active with the report's menu.
    SendMessage(w.mdiclt, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pv), 0);
    pump();
    EXPECT_EQ(w.actses, cpy);
    EXPECT_EQ(w.actknd, ACT_PRV);
    EXPECT_EQ(GetMenu(w.frmwnd), w.vwmnu);
    // Next Page ends the page wait; Escape cancels.
    bckrun run;
    run.sts = RST_OUT;
    own->run = cpy->run = &run;
    SendMessage(pv, WM_COMMAND, CMD_NXTPAG, 0);
    EXPECT_EQ(run.sts, 0);
    SendMessage(pv, WM_CHAR, VK_ESCAPE, 0);
    EXPECT_EQ(run.sts, RST_CAN);
    own->run = cpy->run = nullptr;
    // Closing the preview closes its report.
    SendMessage(pv, WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindow(pv));
    EXPECT_FALSE(IsWindow(rw));
    EXPECT_EQ(GetWindow(w.mdiclt, GW_CHILD), nullptr);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty());
}

TEST(PreviewWindow, ClosingDuringARunCancelsItAndClosesAfterwards) {
  auto r = runprog({}, [](appctx* app, HWND) {
    wndsys& w = app->wnd;
    auto [own, rw, pv, cpy] = opnprv(app);
    ASSERT_TRUE(cpy);
    auto* run = static_cast<bckrun*>(malsiz(app, sizeof(bckrun)));
    run->sts = RST_OUT;
    run->prvwnd = pv;
    run->prvses = cpy;
    own->run = cpy->run = run;
    own->rptflg |= RSF_RUN;
    w.appflg |= APF_RUN;
    w.actses = cpy;
    SendMessage(pv, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(pv));  // kept while the run holds its data
    EXPECT_EQ(run->sts, RST_CAN);
    // The report window refuses too, and closes once the run is over.
    w.actses = own;
    SendMessage(rw, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(rw));
    own->rptflg &= ~RSF_RUN;
    w.appflg &= ~APF_RUN;
    pump();
    EXPECT_FALSE(IsWindow(pv));
    EXPECT_FALSE(IsWindow(rw));
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty());
}

// While a page waits the preview has the keys: the arrows, PgUp and PgDn, Home and End
// scroll it, and PgDn at its bottom shows the next page.
TEST(PreviewWindow, ItsKeysScrollItAndPagingPastItsBottomShowsTheNextPage) {
  int pages = kaldotest::walkprv("listing.kdf", [](appctx*, HWND prv, int page) -> bool {
    if (page > 1) return false;
    EXPECT_EQ(GetFocus(), prv);
    auto* ses = reinterpret_cast<rptses*>(GetWindowLongPtr(prv, 0));
    int max = ses->vrtrng, down = std::min(1 + ses->vrtvis, max);
    const struct {
      int vk, pos;
    } keys[] = {{VK_DOWN, 1},     {VK_NEXT, down}, {VK_PRIOR, 0}, {VK_END, max},
                {VK_UP, max - 1}, {VK_HOME, 0},    {VK_END, max}};
    for (const auto& k : keys) {
      SendMessage(prv, WM_KEYDOWN, WPARAM(k.vk), 0);
      EXPECT_EQ(ses->vrtpos, k.pos) << k.vk;
    }
    EXPECT_TRUE(ses->run->sts & RST_OUT) << "still on page 1";
    SendMessage(prv, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_FALSE(ses->run->sts & RST_OUT) << "page 2 comes";
    return true;
  });
  EXPECT_EQ(pages, 2);
}

namespace {

// A tool of the test's own in the tool table, recording what it is handed.
std::vector<std::pair<HWND, UINT>> toolseen;
int16_t rectool(appctx*, HWND wnd, UINT msg, WPARAM, LPARAM) {
  toolseen.emplace_back(wnd, msg);
  return 1;
}

}  // namespace

// The report window's hidden layout window: the session's view, where the report window's
// focus goes, and the window the current tool acts in; its scroll bars scroll the report.
TEST(ReportWindow, ItsHiddenLayoutWindowTakesTheFocusTheToolsAndTheScrollBars) {
  auto r = runprog({}, [](appctx* app, HWND) {
    ASSERT_EQ(opnrptfil(app, fixture("sections.kdf").c_str(), 1, 0), 1);
    rptses* ses = app->wnd.actses;
    HWND rw = ses->rptwnd, lay = ses->vwwnd;
    ASSERT_TRUE(IsWindow(lay));
    char cls[32];
    GetClassName(lay, cls, sizeof cls);
    EXPECT_STREQ(cls, "QLWReportDef");
    EXPECT_EQ(GetParent(lay), rw);
    EXPECT_FALSE(IsWindowVisible(lay)) << "hidden with its report window";
    SetFocus(app->wnd.frmwnd);
    SetFocus(rw);
    EXPECT_EQ(GetFocus(), lay);

    toolseen.clear();
    toldef& cur = app->toltbl[app->curtol];
    tolhdl was = cur.hdl;
    cur.hdl = rectool;
    app->wnd.actses = nullptr;
    SendMessage(lay, WM_LBUTTONDOWN, 0, 0);
    SendMessage(lay, 0x7000, app->curtol, 0);  // the tool was made current
    cur.hdl = was;
    EXPECT_EQ(toolseen, (std::vector<std::pair<HWND, UINT>>{{lay, WM_LBUTTONDOWN}, {lay, 0x7000}}));
    EXPECT_EQ(app->wnd.actses, ses) << "the layout window's report is the active one";

    ASSERT_GT(ses->vrtrng, 2);
    SendMessage(lay, WM_VSCROLL, SB_TOP, 0);
    SendMessage(lay, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(ses->vrtpos, 1);
    EXPECT_EQ(ses->scrorgy, 360);
    SendMessage(rw, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(lay));
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
}

// The preview's tool bar acts on the preview: its view toggle switches the preview between
// page view and normal view.
TEST(PreviewWindow, ItsViewToggleSwitchesItsView) {
  auto r = runprog({}, [](appctx* app, HWND) {
    auto [own, rw, pv, cpy] = opnprv(app);
    ASSERT_TRUE(cpy);
    SendMessage(app->wnd.mdiclt, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pv), 0);
    pump();
    int vwtgl = -1;
    for (int i = 0; i < app->tolcnt; ++i)
      if (app->toltbl[i].id == 6) vwtgl = i;
    ASSERT_GE(vwtgl, 0);
    app->curtol = uint16_t(vwtgl);
    for (uint16_t want : {uint16_t(cpy->vwmod == 1 ? 3 : 1), cpy->vwmod}) {
      SendMessage(pv, 0x7000, WPARAM(vwtgl), 0);
      pump();
      EXPECT_EQ(cpy->vwmod, want);
      app->curtol = uint16_t(vwtgl);
    }
    SendMessage(pv, WM_CLOSE, 0, 0);
    pump();
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
}

namespace {
int gstyasked = 0, gstyanswer = 0;
int recrptsty(appctx*) {
  ++gstyasked;
  return gstyanswer;
}
}  // namespace

// A new report whose query window let go of its report query before its layout was chosen:
// the report-style dialog comes; cancelled, the new report closes.
TEST(ReportWindow, ANewReportsQueryLeftWithoutLayoutAsksForItsStyle) {
  kaldotest::mksmpdat();
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    gstyasked = 0;
    gstyanswer = answer;
    auto r = runprog({}, [&](appctx* app, HWND) {
      ASSERT_EQ(opnrptfil(app, fixture("agents.kdf").c_str(), 1, 0), 1);
      rptses* own = app->wnd.actses;
      HWND rw = own->rptwnd;
      ASSERT_TRUE(own->rptqry);
      own->rptqry->flg |= QRF_NEWRPT;
      newrptdlg was = newrpthook;
      newrpthook.rptsty = recrptsty;
      SendMessage(rw, WM_QRYDLG, 0, 0);
      newrpthook = was;
      EXPECT_EQ(gstyasked, 1);
      EXPECT_EQ(IsWindow(rw) != FALSE, answer == 1);
      if (answer) {
        EXPECT_FALSE(own->rptqry->flg & QRF_NEWRPT);
        SendMessage(rw, WM_QRYDLG, 0, 0);
        EXPECT_EQ(gstyasked, 1) << "asked once";
      }
    });
    EXPECT_TRUE(r.ran);
  }
}

namespace {

// The pages a preview showed while they waited, each as (its run, its page number), and
// what the test does at each: the commands a user would choose.
struct pagewait {
  bckrun* run;
  uint32_t page;
};
std::vector<pagewait> gwaits;
std::vector<unsigned> gcmds;  // the command chosen at each wait, 0 Escape

void atwait(HWND, UINT, UINT, DWORD) {
  appctx* app = getappctx();
  rptses* act = app->wnd.actses;
  rptses* own = act ? sesof(act->rptwnd) : nullptr;
  bckrun* run = own ? own->run : nullptr;
  if (!run || !(run->sts & RST_OUT) || app->bsycnt || !(app->wnd.appflg & APF_RUN)) return;
  if (!gwaits.empty() && gwaits.back().run == run && gwaits.back().page == run->pagcnt) return;
  gwaits.push_back({run, run->pagcnt});
  unsigned cmd = gwaits.size() <= gcmds.size() ? gcmds[gwaits.size() - 1] : 0;
  if (cmd)
    SendMessage(app->wnd.frmwnd, WM_COMMAND, cmd, 0);  // as the accelerators send it
  else
    SendMessage(run->prvwnd, WM_CHAR, VK_ESCAPE, 0);
}

}  // namespace

// First Page during a preview ends the run and previews the report again from its first
// page, in the same window; Last Page runs on to the end without stopping.
TEST(PreviewWindow, FirstPageStartsAgainAndLastPageRunsToTheEnd) {
  kaldotest::mksmpdat();
  std::filesystem::copy_file(KALDO_SOURCE_DIR "/examples/listing.kdf", "listing.kdf",
                             std::filesystem::copy_options::overwrite_existing);
  gwaits.clear();
  constexpr unsigned LSTPAG = 125;  // Last Page
  gcmds = {CMD_NXTPAG, CMD_FSTPAG, CMD_NXTPAG, LSTPAG};
  auto r = runprog({}, [](appctx* app, HWND) {
    ASSERT_EQ(opnrptfil(app, "listing.kdf", 1, 0), 1);
    rptses* own = app->wnd.actses;
    UINT t = SetTimer(nullptr, 0, 10, atwait);
    ASSERT_EQ(runrpt(app, RUN_PRV | RUN_HOLD, 0, nullptr, 0, 0, nullptr, 0), 1);
    HWND pv = own->prvwnd;
    for (int i = 0; i < 6000 && (gwaits.size() < 4 || (app->wnd.appflg & APF_RUN)); ++i) pump();
    KillTimer(nullptr, t);
    ASSERT_EQ(gwaits.size(), 4u) << "no wait after Last Page";
    EXPECT_EQ(gwaits[0].page, 1u);
    EXPECT_EQ(gwaits[1].page, 2u);
    EXPECT_EQ(gwaits[2].page, 1u) << "First Page: page 1 again";
    EXPECT_EQ(gwaits[3].page, 2u);
    EXPECT_EQ(own->prvwnd, pv) << "in the same preview window";
    ASSERT_TRUE(own->run);
    EXPECT_GT(own->run->pagcnt, 3u) << "Last Page composed every page";
    EXPECT_FALSE(own->run->sts & RST_CAN);
    EXPECT_FALSE(app->wnd.appflg & APF_RUN);
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0]);
}

TEST(Frame, DeferredCommandsArePostedInOrderWhenTheRunEnds) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    ASSERT_TRUE(adddfrcmd(app, frame, WM_COMMAND, 104, 0));
    ASSERT_TRUE(adddfrcmd(app, frame, WM_COMMAND, 112, 0));
    SendMessage(frame, WM_RUNRPT, 0, 0);
    EXPECT_EQ(app->dfrhed, nullptr);
    MSG m;
    std::vector<WPARAM> got;
    while (PeekMessage(&m, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE)) got.push_back(m.wParam);
    EXPECT_EQ(got, (std::vector<WPARAM>{104, 112}));
  });
  EXPECT_TRUE(r.ran);
}

// ---- the run driver ----

namespace {

int gsecond = -1;        // what the second start returned, -1 before it was tried
bool gwhilerun = false;  // whether a run was active then

void secondrun(HWND, UINT, UINT id, DWORD) {
  KillTimer(nullptr, id);
  appctx* app = getappctx();
  gwhilerun = app->wnd.appflg & APF_RUN;
  gsecond = runrpt(app, RUN_FIL, EXP_TXT, "second.txt", 0, 0, nullptr, 0);
}

}  // namespace

TEST(RunDriver, ASecondRunWhileOneRunsIsRefusedAndTheFirstGoesOn) {
  std::ofstream("people.csv", std::ios::binary) << "NAME\r\nAnn\r\nBob\r\nCy\r\n";
  std::string sql = "SELECT NAME FROM people.csv";
  std::ofstream("people.kdf", std::ios::binary)
      << "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n\\sectd \\pard\n"
         "{\\*\\qlwvar {\\v0 NAME\\colnum1\\colnam NAME\\len20\\txt }\n"
         "{\\*\\qlwqry \\qrynam PEOPLE\\inptyp2 {\\*\\hdrlin1}\n{\\*\\del ,}\n{\\qry"
      << sql.size() << " " << sql
      << "} }\n{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref NAME}}\n}\n}\n";
  std::filesystem::remove("first.txt");
  std::filesystem::remove("second.txt");
  gsecond = -1;
  auto r = runprog({}, [](appctx* app, HWND) {
    ASSERT_EQ(opnrptfil(app, "people.kdf", 1, 0), 1);
    ASSERT_EQ(runrpt(app, RUN_FIL, EXP_TXT, "first.txt", 0, 0, nullptr, 0), 1);
    SetTimer(nullptr, 0, 0, secondrun);  // due at the first pump inside the run
    for (int i = 0; i < 100 && (gsecond < 0 || (app->wnd.appflg & APF_RUN)); ++i) pump();
    EXPECT_FALSE(app->wnd.appflg & APF_RUN);
    rptses* ses = app->wnd.actses;
    ASSERT_TRUE(ses && ses->run);
    EXPECT_FALSE(ses->run->sts & RST_CAN);  // the first run was not disturbed
  });
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(gwhilerun);
  EXPECT_EQ(gsecond, 0);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], "The report engine is currently running; only one report can be generated at a time.");
  EXPECT_TRUE(std::filesystem::exists("first.txt"));
  EXPECT_FALSE(std::filesystem::exists("second.txt"));
}
