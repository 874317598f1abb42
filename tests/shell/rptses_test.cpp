// Report sessions: the set-up of a new session, the copies of child windows, the active
// session following the active MDI child, and the release of what a session owns.
#include "shell/rptsesfn.h"

#include <gtest/gtest.h>

#include "base/windlg.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "document/coldef.h"
#include "document/docobj.h"
#include "shell/winmdi.h"
#include "support/runprog.h"
#include "win16/gmem.h"
#include "win16/mdi.h"
#include "win16/message.h"
#include "win16/window.h"

using namespace win;
using kaldotest::runprog;

namespace {

// MDI children of the program's kind (a "QLW" class) and of another kind, each holding a
// record in window long 0.
LRESULT holder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
    auto* mdi = static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams);
    SetWindowLongPtr(w, 0, mdi->lParam);
    return 0;
  }
  return DefMDIChildProc(w, msg, wp, lp);
}

HWND child(appctx* app, const char* cls, rptses* rec) {
  for (const char* name : {"QLWTestView", "TestView"}) {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, name, &wc)) continue;
    wc.lpfnWndProc = holder;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  MDICREATESTRUCT cs;
  cs.szClass = cls;
  cs.szTitle = cls;
  cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
  cs.lParam = reinterpret_cast<LPARAM>(rec);
  return reinterpret_cast<HWND>(SendMessage(app->wnd.mdiclt, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
}

}  // namespace

TEST(Rptses, ANewSessionTakesTheSettingsThePageAndItsOwnRecords) {
  auto r = runprog({}, [](appctx* app, HWND) {
    // Start-up set up the first session; it is the active one.
    rptses* ses = app->wnd.actses;
    ASSERT_TRUE(ses);
    EXPECT_EQ(ses->sig, RPTSES_SIG);
    EXPECT_EQ(ses->app, app);
    EXPECT_EQ(ses->vwmod, 1);
    EXPECT_EQ(ses->pagwid, 12240);  // letter, from the printer (or without one)
    EXPECT_EQ(ses->paghgt, 15840);
    EXPECT_EQ(ses->rgtedg, 12240 - 1440);  // the page width less the right margin
    EXPECT_EQ(ses->lftmrg, 1440);
    EXPECT_EQ(ses->hrzrng, 12240 / 360);
    ASSERT_TRUE(ses->docroot);
    EXPECT_EQ(objknd(ses->docroot), OBJ_PAG);
    EXPECT_EQ(ses->sctpar, ses->docroot);
    // Table style 0: one column across the text width.
    EXPECT_EQ(ses->coldefcnt, 1);
    ASSERT_TRUE(ses->coldefs[0]);
    EXPECT_EQ(ses->coldefs[0]->colcnt, 1);
    EXPECT_EQ(ses->coldefs[0]->col[0].x, 0);
    EXPECT_EQ(ses->coldefs[0]->col[0].wid, ses->rgtedg - ses->lftmrg);
    EXPECT_TRUE(ses->wrkdsp);
    EXPECT_EQ(ses->pgcolcnt, 1);
    EXPECT_EQ(ses->pgcolgap, 720);
    ASSERT_TRUE(ses->prmnam);
    EXPECT_STREQ(ses->prmnam, "_parameter");
    EXPECT_TRUE(ses->hdevmod);  // its own copy of the printer's DEVMODE
    EXPECT_NE(ses->hdevmod, app->hdevmod);
  });
  EXPECT_TRUE(r.ran);
}

TEST(Rptses, TheActiveSessionFollowsTheActiveChildOfTheProgramsOwnKind) {
  auto r = runprog({}, [](appctx* app, HWND) {
    rptses* first = app->wnd.actses;
    first->vwflg[0] = VWF_RULER;
    first->vrtpos = 3;
    first->rptflg |= RSF_CARET | RSF_CHANGED;
    HWND fake = app->wnd.tolbar;  // any window stands in for the preview here
    rptses* a = cpyrptses(app, first, fake, SES_PRV);
    ASSERT_TRUE(a);
    EXPECT_EQ(app->wnd.actses, a);  // a copy becomes active
    EXPECT_EQ(a->wndknd, SES_PRV);
    EXPECT_EQ(a->vwwnd, fake);
    EXPECT_EQ(first->prvwnd, fake);         // the report knows its preview
    EXPECT_EQ(a->docroot, first->docroot);  // it shares the document
    EXPECT_EQ(a->vwflg[0], 0);
    EXPECT_EQ(a->vrtpos, 0);
    EXPECT_EQ(a->dochgt, first->paghgtl);
    EXPECT_EQ(a->rptflg & (RSF_RUN | RSF_CARET | RSF_CHANGED), RSF_RUN);
    EXPECT_EQ(first->rptflg & RSF_CHANGED, RSF_CHANGED);  // the report's own record keeps its flags
    first->prvwnd = nullptr;
    first->vwflg[0] = 0;
    first->rptflg &= ~(RSF_CARET | RSF_CHANGED);
    app->wnd.actses = first;
    HWND wa = child(app, "QLWTestView", a);
    a->vwwnd = wa;
    setrptsesact(app);
    EXPECT_EQ(app->wnd.actses, a);
    // Another kind of window, or a record without the signature, changes nothing.
    rptses bad = *a;
    bad.sig = 0;
    HWND wb = child(app, "QLWTestView", &bad);
    setrptsesact(app);
    EXPECT_EQ(app->wnd.actses, a);
    HWND wc = child(app, "TestView", first);
    setrptsesact(app);
    EXPECT_EQ(app->wnd.actses, a);
    for (HWND w : {wa, wb, wc}) DestroyWindow(w);
    fresiz(app, a);
    app->wnd.actses = first;
  });
  EXPECT_TRUE(r.ran);
}

TEST(Rptses, ASessionSetUpAndReleasedLeavesNoActiveSession) {
  auto r = runprog({}, [](appctx* app, HWND) {
    rptses* first = app->wnd.actses;
    auto* ses = malobj<rptses>(app);
    ASSERT_TRUE(ses);
    app->wnd.actses = ses;
    ASSERT_TRUE(inirptses(app, ses));
    EXPECT_STREQ(ses->prmnam, "_parameter");
    // What the document reader would have made: the session's document goes with it.
    freobjtre(app, ses->docroot, 0);
    ses->docroot = ses->sctpar = nullptr;
    GlobalFree(ses->hdevmod);
    ses->hdevmod = nullptr;
    fresiz(app, ses->coldefs[0]);  // the document's styles go with the document
    ses->coldefs[0] = nullptr;
    fresesdat(app, &app->wnd);
    EXPECT_EQ(app->wnd.actses, nullptr);
    app->wnd.actses = first;
  });
  EXPECT_TRUE(r.ran);
}

namespace {

// A message the pump hands on may close a report: the pump does not make the freed session
// the active one again.
LRESULT closer(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    appctx* app = getappctx();
    app->wnd.actses = reinterpret_cast<rptses*>(lp);
    fresesdat(app, &app->wnd);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

}  // namespace

TEST(Rptses, ThePumpNeverBringsBackASessionFreedWhileItRan) {
  auto r = runprog({}, [](appctx* app, HWND) {
    rptses* first = app->wnd.actses;
    WNDCLASS wc{};
    wc.lpfnWndProc = closer;
    wc.lpszClassName = "TestCloser";
    RegisterClass(&wc);
    HWND w = CreateWindow("TestCloser", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto* ses = malobj<rptses>(app);
    ASSERT_TRUE(ses);
    app->wnd.actses = ses;
    PostMessage(w, WM_USER, 0, reinterpret_cast<LPARAM>(ses));
    pmpmsg(app);
    EXPECT_EQ(app->wnd.actses, nullptr);
    // With nothing freed the pump keeps the session it found.
    app->wnd.actses = first;
    pmpmsg(app);
    EXPECT_EQ(app->wnd.actses, first);
    DestroyWindow(w);
  });
  EXPECT_TRUE(r.ran);
}
