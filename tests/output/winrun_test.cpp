// Run start: a second run refused, the checks that keep a run from starting (query, label
// style, group levels, a failed ReportStart macro) leaving nothing behind, and a started
// export run's records.
#include "output/winrun.h"

#include <unistd.h>

#include <fstream>

#include "base/winprt.h"
#include "core/appctx.h"
#include "data/windb.h"
#include "output/bckfix.h"
#include "shell/mcreng.h"
#include "shell/winfil.h"
#include "support/runprog.h"
#include "engine/engutl.h"
#include "shell/winmdi.h"
#include "win16/dc.h"
#include "win16/message.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

// Report runs are started through runrpt, and what a refused or accepted start leaves in the
// session and application is checked. A start needs a report query, passes its checks, then
// creates the run and output records, opens the destination and posts WM_RUNRPT with the output
// record for the driver. These tests take that message themselves and end the run with bckcls, so
// no page is composed. bckcls leaves the busy state standing, which is why setrunbsy follows it.
// The preview case runs inside a whole program instead of the fixture.
class RunStart : public BckTest {
 protected:
  void TearDown() override {
    if (bckrun* r = ses()->run) {
      // An output record made by the run is freed here, but the fixture's own rpt_ is left to the
      // base class. The pointer is cleared next, so the run record no longer refers to it when it
      // is freed.
      if (r->rpthed && r->rpthed != rpt_) frerec(app(), r->rpthed);
      r->rpthed = nullptr;
      // A handle of 0 means that no file is open, as after bckcls, so it is not closed twice.
      if (r->outfil > 0) ::close(r->outfil);
      r->outfil = 0;
      frerunrec(app(), ses());
    }
    while (ses()->qryhed) {
      inp* q = ses()->qryhed;
      // The next link is read before the record that holds it is freed.
      ses()->qryhed = q->nxt;
      frestr(app(), q);
    }
    ses()->qrytal = ses()->rptqry = nullptr;
    app()->wnd.appflg = 0;
    win::MSG m;
    // The queue is drained because a posted WM_RUNRPT carries a pointer to an output record that
    // is gone by now and must not reach a later test.
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    }
    BckTest::TearDown();
  }
  // A report query of the type that gives one empty row: nothing to prepare.
  void noneqry() {
    auto* q = crestrtyp<inp>(app(), STR_INP);
    q->dbstyp = DBS_NONE;
    q->app = app();
    // One record serves as head and tail of the query list and as the report's query. Earlier
    // pointers are overwritten, so a test that calls this again must free the old list first.
    ses()->qryhed = ses()->qrytal = ses()->rptqry = q;
  }
  // Nothing of a refused start stays behind.
  void refused() {
    EXPECT_EQ(ses()->run, nullptr);
    EXPECT_FALSE(ses()->rptflg & RSF_RUN);
    EXPECT_FALSE(app()->wnd.appflg & APF_RUN);
    EXPECT_EQ(app()->bsycnt, 0) << "the busy state is left";
  }
};

TEST_F(RunStart, ASecondRunIsRefused) {
  // With a query in place, the running flag is the one thing left to refuse the start.
  noneqry();
  app()->wnd.appflg |= APF_RUN;
  EXPECT_EQ(runrpt(app(), RUN_FIL, EXP_TXT, "out.txt", 0, 0, nullptr, 0), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "The report engine is currently running; only one report can be generated at a time.");
  EXPECT_EQ(ses()->run, nullptr);
  EXPECT_NE(access("out.txt", F_OK), 0) << "nothing was opened";
}

TEST_F(RunStart, ChecksThatRefuseTheStart) {
  struct {
    const char* name;
    std::function<void()> setup;
    const char* box;
  } cases[] = {
      {"no query", [] {}, "A database query is required before running the report."},
      {"label styles",
       [this] {
         noneqry();
         docobj* l = sct(SCT_BDY, 1000, SCF_LBL, {});
         // Two paragraphs with table styles 1 and 2 in one label section set off the check.
         addpgh(l, {"a"}, 1, 0);
         addpgh(l, {"b"}, 2, 0);
       },
       "Label section has more than one table style."},
      {"group levels",
       [this] {
         noneqry();
         // The section is a group header of level 2, and the document has none of level 1.
         sct(SCT_GHD, 500, 0, {"x"}, 2);
       },
       "Group Header level 2 is incorrect; no level 1 is defined; report cannot be printed."},
  };
  // The sections of the case before are removed, so that its label section cannot set off the
  // label check again in the group level case. The message boxes are cleared below for the same
  // reason.
  for (const auto& c : cases) {
    while (docobj* s = ses()->docroot->chd) freobjtre(app(), s, 0);
    boxes().clear();
    c.setup();
    EXPECT_EQ(runrpt(app(), RUN_FIL, EXP_TXT, "out.txt", 0, 0, nullptr, 0), 0) << c.name;
    ASSERT_EQ(boxes().size(), 1u) << c.name;
    EXPECT_EQ(boxes()[0].text, c.box);
    refused();
    while (ses()->qryhed) {
      inp* q = ses()->qryhed;
      ses()->qryhed = q->nxt;
      frestr(app(), q);
    }
    ses()->qrytal = ses()->rptqry = nullptr;
  }
}

// A print run takes the printing context it is handed: refused, the run deletes it, so the
// menu's and the automation's print commands, whose dialogs and actions make the context,
// leak none.
TEST_F(RunStart, ARefusedPrintRunDeletesItsPrintingContext) {
  struct {
    const char* name;
    std::function<void()> setup;
  } cases[] = {
      {"another run", [this] { noneqry(), app()->wnd.appflg |= APF_RUN; }},
      {"no query", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    // A fresh context is made for each case, because runrpt takes it over even when it refuses.
    win::HDC dc = creprtdc(app());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(runrpt(app(), RUN_PRT, EXP_RTF, nullptr, 0, 0, dc, 0), 0);
    EXPECT_EQ(ses()->run, nullptr);
    // DeleteDC fails on a context that is already gone, so a false result here shows that runrpt
    // deleted it.
    EXPECT_FALSE(win::DeleteDC(dc)) << "the context is still live";
    EXPECT_EQ(app()->job.dc, nullptr);
    // The flag is taken back so the next case gets past the running check and is refused for its
    // missing query.
    app()->wnd.appflg &= ~APF_RUN;
    while (ses()->qryhed) {
      inp* q = ses()->qryhed;
      ses()->qryhed = q->nxt;
      frestr(app(), q);
    }
    ses()->qrytal = ses()->rptqry = nullptr;
  }
}

TEST_F(RunStart, AReportStartMacroThatFailsRefusesTheStart) {
  noneqry();
  auto* m = crestrsiz<mcrdef>(app(), STR_MCRDEF);
  m->nam = dupstr(app(), "ReportStart");
  m->src = dupstr(app(), "function ReportStart()\n  error('not today')\nend");
  ses()->mcrhed = m;
  EXPECT_EQ(runrpt(app(), RUN_FIL, EXP_TXT, "out.txt", 0, 0, nullptr, 0), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "ReportStart: not today on line 2");
  refused();
  EXPECT_NE(access("out.txt", F_OK), 0) << "nothing was opened";
  // The macro engine is closed while the macro still exists, and the list head is cleared before
  // the record is freed, so teardown meets no stale pointer.
  clsmcreng(ses());
  ses()->mcrhed = nullptr;
  frerec(app(), m);
}

TEST_F(RunStart, AStartedExportRunHasItsRecordsAndHandsOverToTheDriver) {
  noneqry();
  sct(SCT_PHD, 500);
  sct(SCT_PFT, 700);
  // Page view is set beforehand so that the change to normal view, mode 1, can be seen.
  ses()->vwmod = 3;
  EXPECT_EQ(runrpt(app(), RUN_FIL, EXP_TXT, "out.txt", 2, 3, nullptr, 0), 1);
  EXPECT_EQ(ses()->vwmod, 1) << "a run without a preview puts its report into normal view";
  bckrun* r = ses()->run;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flg, RUN_FIL);
  EXPECT_EQ(r->expfmt, EXP_TXT);
  EXPECT_EQ(r->fstpag, 2);
  EXPECT_EQ(r->lstpag, 3);
  EXPECT_GT(r->outfil, 0);
  // The export is written beside its file until the run's end.
  ASSERT_NE(r->exptmp, nullptr);
  // The name is copied because the checks after bckcls still need it, whatever becomes of the run
  // record's own string.
  std::string tmp = r->exptmp;
  EXPECT_EQ(access(tmp.c_str(), F_OK), 0);
  EXPECT_NE(access("out.txt", F_OK), 0);
  ASSERT_NE(r->rpthed, nullptr);
  bckrpt* m = r->rpthed;
  EXPECT_EQ(m->ses, ses());
  EXPECT_EQ(m->y, 1000) << "the top margin";
  // The page header ends at the top margin plus its height: 1000 + 500 = 1500.
  EXPECT_EQ(m->phdbot, 1500);
  EXPECT_EQ(m->pfthgt, 700);
  // The lower limit for the body is the page height less the bottom margin and the page footer:
  // 10000 - 1000 - 700 = 8300.
  EXPECT_EQ(r->btmlim, 10000 - 1000 - 700);
  EXPECT_TRUE(m->flg & BRF_PHDPND);
  EXPECT_EQ(r->pagcnt, 1);
  EXPECT_EQ(r->pagnum, 1);
  EXPECT_TRUE(ses()->rptflg & RSF_RUN);
  EXPECT_TRUE(app()->wnd.appflg & APF_RUN);
  win::MSG msg;
  // The filter asks for WM_RUNRPT alone, and removing it keeps the driver from starting the run.
  // Its lParam is the output record, the handover to the engine.
  ASSERT_TRUE(win::PeekMessage(&msg, nullptr, WM_RUNRPT, WM_RUNRPT, win::PM_REMOVE));
  EXPECT_EQ(reinterpret_cast<bckrpt*>(msg.lParam), m);
  // A second start while it runs changes nothing of it.
  EXPECT_EQ(runrpt(app(), RUN_FIL, EXP_TXT, "other.txt", 0, 0, nullptr, 0), 0);
  EXPECT_EQ(ses()->run, r);
  // The 1 ends the run as failed, so the temporary file is deleted and out.txt does not appear.
  EXPECT_EQ(bckcls(nullptr, 1, m), 1);
  EXPECT_FALSE(app()->wnd.appflg & APF_RUN);
  EXPECT_FALSE(ses()->rptflg & RSF_RUN);
  EXPECT_EQ(r->outfil, 0) << "the file is closed";
  EXPECT_NE(access(tmp.c_str(), F_OK), 0) << "and dropped with its failed run";
  EXPECT_NE(access("out.txt", F_OK), 0);
  EXPECT_EQ(app()->bsycnt, 1) << "the engine leaves the busy state after bckcls";
  // This is the step the engine would take after bckcls; without it the busy count would stay at
  // 1.
  setrunbsy(app(), 1, 0);
  std::remove("out.txt");
}

TEST_F(RunStart, AnExportFileThatCannotBeCreatedStillStartsTheRun) {
  noneqry();
  // The folder does not exist, so opening fails. Unlike the refusals above, this shows a message
  // and still returns 1.
  EXPECT_EQ(runrpt(app(), RUN_FIL, EXP_TXT, "no/such/dir/out.txt", 0, 0, nullptr, 0), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Unable to open file no/such/dir/out.txt.");
  ASSERT_NE(ses()->run, nullptr);
  // Both output flags must be off, or the composer would write to a file that was not opened.
  EXPECT_EQ(ses()->run->flg & (RUN_FIL | RUN_MEM), 0) << "the pages are composed without being written";
  EXPECT_EQ(bckcls(nullptr, 0, ses()->run->rpthed), 1);
  setrunbsy(app(), 1, 0);
}

}  // namespace
}  // namespace kaldotest

namespace kaldotest {
namespace {

// The lambda runs inside a started program with its real windows. An ASSERT in it leaves the
// lambda alone, so the final check on r.ran still runs.
TEST(RunStartPreview, APreviewRunOpensThePreviewWindowWithItsCopyOfTheSession) {
  auto r = runprog({}, [](appctx* app, win::HWND) {
    std::string path = std::string(KALDO_SOURCE_DIR "/tests/fixtures/kdf/sections.kdf");
    ASSERT_EQ(opnrptfil(app, path.c_str(), 1, 0), 1);
    rptses* ses = app->wnd.actses;
    // A query is added only if the opened report has none. It goes in at the head of the list, and
    // the tail is set just when the list was empty.
    if (!ses->rptqry) {
      auto* q = crestrtyp<inp>(app, STR_INP);
      q->dbstyp = DBS_NONE;
      q->app = app;
      q->nxt = ses->qryhed;
      ses->qryhed = ses->rptqry = q;
      if (!ses->qrytal) ses->qrytal = q;
    }
    // Its group sections break on fields of no query: they go, the rest stays.
    for (docobj* s = ses->docroot->chd; s;) {
      // The next section is read first, since s may be freed in this step.
      docobj* n = s->nxt;
      if (objsub(s) == SCT_GHD || objsub(s) == SCT_GFT) freobjtre(app, s, 0);
      s = n;
    }
    ASSERT_EQ(runrpt(app, RUN_PRV | RUN_HOLD, 0, nullptr, 0, 0, nullptr, 0), 1);
    bckrun* run = ses->run;
    ASSERT_NE(run, nullptr);
    ASSERT_NE(ses->prvwnd, nullptr);
    EXPECT_EQ(run->prvwnd, ses->prvwnd);
    char tit[80] = {};
    win::GetWindowText(ses->prvwnd, tit, sizeof tit);
    EXPECT_STREQ(tit, "Preview for sections.kdf");
    // The preview has a session of its own that shares the run record, while the report's session
    // stays the active one.
    rptses* prv = run->prvses;
    ASSERT_NE(prv, nullptr);
    EXPECT_EQ(prv->wndknd, SES_PRV);
    EXPECT_EQ(prv->run, run);
    EXPECT_TRUE(ses->rptflg2 & RSF2_PRVCPY) << "a preview run of this report is under way";
    EXPECT_EQ(app->wnd.actses, ses);
    bckrpt* m = run->rpthed;
    // The run is handed to the frame's run driver; here it ends without composing.
    win::MSG msg;
    ASSERT_TRUE(win::PeekMessage(&msg, nullptr, WM_RUNRPT, WM_RUNRPT, win::PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<bckrpt*>(msg.lParam), m);
    // The output record is unhooked from the run before it is freed below, so the run keeps no
    // pointer to it. bckcls gets it directly and must come before frerec.
    run->rpthed = run->rpttal = nullptr;
    EXPECT_EQ(bckcls(nullptr, 1, m), 1);
    frerec(app, m);
    setrunbsy(app, 1, 1);
    EXPECT_FALSE(app->wnd.appflg & APF_RUN);
  });
  EXPECT_TRUE(r.ran);
}

}  // namespace
}  // namespace kaldotest
