// The query window over the sample data: 25 rows read when it opens, the rest as scrolling
// reaches them with the vertical range growing as rows become known; a query without rows
// shows only its header; a query that shows no results shows the hint and holds no rows.
#include "shell/winqry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/winini.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "shell/winddexe.h"
#include "shell/winmdi.h"
#include "shell/winqrycmd.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/mdi.h"
#include "win16/message.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/window.h"

using namespace win;
using kaldotest::pump;
using kaldotest::runprog;

namespace {

// The rows in the query's list, the header row not counted.
int cached(const inp* q) {
  int n = 0;
  for (const typrec* r = q->rowcac.hed; r; r = r->nxt) ++n;
  return n ? n - 1 : 0;
}

const char* cell(const qryrow* r, int col) {
  const typrec* c = r ? r->cellst.hed : nullptr;
  while (c && col--) c = c->nxt;
  return c ? static_cast<const qrycel*>(c)->txt : nullptr;
}

// A new report over the client's SQL, whose report query the test then opens.
inp* newrpt(appctx* app, const std::string& sql) {
  std::string cmd = "[FILE.NEW(2,2,0,q.kdf," + sql + ")]";
  if (exeddestr(app, "System", cmd.c_str()) != 0) return nullptr;
  return app->wnd.actses ? app->wnd.actses->rptqry : nullptr;
}

// The query opened in the query window with its results shown, the window 400 by 300 pixels
// and painted; 0 when it did not open.
HWND shwqry(appctx* app, inp* q) {
  app->wnd.appflg |= APF_SHOWQRY;
  if (opnqrywnd(app, q) != 1) return nullptr;
  HWND wnd = wndses(app->wnd.actses->rptwnd)->qrywnd;
  MoveWindow(wnd, 0, 0, 400, 300, TRUE);
  InvalidateRect(wnd, nullptr, TRUE);
  UpdateWindow(wnd);
  pump();
  return wnd;
}

}  // namespace

TEST(QueryWindow, ReadsTwentyFiveRowsAtOpenAndTheRestAsScrollingReachesThem) {
  kaldotest::mksmpdat();
  auto r = runprog({}, [&](appctx* app, HWND) {
    inp* q = newrpt(app, "select SALE_ID, SALE_PRICE from data\\SALES.DBF order by SALE_ID");
    ASSERT_TRUE(q) << app->lstres;
    app->wnd.appflg |= APF_SHOWQRY;
    ASSERT_EQ(opnqrywnd(app, q), 1);
    rptses* own = wndses(app->wnd.actses->rptwnd);
    ASSERT_TRUE(own && IsWindow(own->qrywnd));
    HWND wnd = own->qrywnd;
    char cap[128];
    GetWindowText(wnd, cap, sizeof cap);
    EXPECT_EQ(std::string(cap).rfind("Query QUERY1 for ", 0), 0u) << cap;
    EXPECT_EQ(cached(q), 25);
    EXPECT_STREQ(cell(static_cast<qryrow*>(q->rowcac.hed), 0), "SALE_ID");
    EXPECT_STREQ(cell(getqryrow(app, q, 0), 0), "1");
    MoveWindow(wnd, 0, 0, 400, 300, TRUE);
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    pump();
    rptses* cpy = wndses(wnd);
    ASSERT_TRUE(cpy);
    int shown = cpy->vrtvis;
    ASSERT_GT(shown, 3);
    EXPECT_LT(shown, 25);
    EXPECT_EQ(cached(q), 25);  // what fits was read at open
    uint16_t rng = cpy->vrtrng;
    EXPECT_GE(rng, shown);
    // Paging down past the rows read fetches the next ones and widens the range.
    for (int k = 0; k < 10; ++k) {
      SendMessage(wnd, WM_VSCROLL, SB_PAGEDOWN, 0);
      pump();
    }
    EXPECT_GT(cached(q), 25);
    EXPECT_GT(cpy->vrtrng, rng);
    EXPECT_EQ(cpy->vrtpos, 10 * shown);
    EXPECT_EQ(GetScrollPos(wnd, SB_VERT), cpy->vrtpos);
    EXPECT_STREQ(cell(getqryrow(app, q, cpy->vrtpos), 0), std::to_string(cpy->vrtpos + 1).c_str());
    EXPECT_FALSE(q->roweod);
    // The thumb at the top again: nothing more is read.
    int had = cached(q);
    SendMessage(wnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    pump();
    EXPECT_EQ(cpy->vrtpos, 0);
    EXPECT_EQ(cached(q), had);
    // Closing the window frees its rows and the report forgets it.
    SendMessage(app->wnd.mdiclt, WM_MDIDESTROY, reinterpret_cast<WPARAM>(wnd), 0);
    EXPECT_FALSE(own->qrywnd);
    EXPECT_FALSE(q->rowcac.hed);
  });
  EXPECT_TRUE(r.ran);
}

TEST(QueryWindow, AQueryWithoutRowsShowsItsHeaderAndOneWithoutResultsTheHint) {
  kaldotest::mksmpdat();
  auto r = runprog({}, [&](appctx* app, HWND) {
    inp* q = newrpt(app, "select OFFICE, LAST_NAME from data\\AGENTS.DBF where OFFICE = 'Nowhere'");
    ASSERT_TRUE(q) << app->lstres;
    HWND wnd = shwqry(app, q);
    ASSERT_TRUE(wnd);
    rptses* cpy = wndses(wnd);
    EXPECT_EQ(cached(q), 0);
    EXPECT_STREQ(cell(static_cast<qryrow*>(q->rowcac.hed), 1), "LAST_NAME");
    EXPECT_TRUE(q->roweod);
    EXPECT_EQ(cpy->vrtrng, 0);
    SendMessage(wnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(cpy->vrtpos, 0);
    // The same window on a query that shows no results: no rows are read and the hint is
    // drawn where the grid was (the header band's grey is gone).
    app->wnd.appflg &= ~APF_SHOWQRY;
    frelst(app, &q->rowcac);
    ASSERT_EQ(opnqrywnd(app, q), 1);
    EXPECT_FALSE(q->rowcac.hed);
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    pump();
    HDC dc = GetDC(wnd);
    EXPECT_EQ(GetPixel(dc, 5, 3), GetSysColor(COLOR_WINDOW));
    ReleaseDC(wnd, dc);
  });
  EXPECT_TRUE(r.ran);
}

// The query window's commands: Display Query Results hides the rows (freed, the hint drawn)
// and shows them again (the first 25 read anew), the program's setting following; Execute
// reads the query afresh.
TEST(QueryWindow, DisplayResultsHidesAndShowsTheRowsAndExecuteReadsThemAgain) {
  kaldotest::mksmpdat();
  auto r = runprog({}, [&](appctx* app, HWND) {
    inp* q = newrpt(app, "select SALE_ID, SALE_PRICE from data\\SALES.DBF order by SALE_ID");
    ASSERT_TRUE(q) << app->lstres;
    HWND wnd = shwqry(app, q);
    ASSERT_TRUE(wnd);
    struct cas {
      const char* what;
      unsigned cmd;
      int rows;  // cached afterwards
      bool shown;
    };
    const std::vector<cas> cases = {
        {"hidden", 656, 0, false},
        {"shown again", 656, 25, true},
        {"executed again after scrolling", 657, 25, true},
    };
    for (const cas& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.cmd == 657) {
        getqryrow(app, q, 60);
        ASSERT_GT(cached(q), 60);
      }
      SendMessage(wnd, WM_COMMAND, c.cmd, 0);
      UpdateWindow(wnd);
      pump();
      EXPECT_EQ(cached(q), c.rows);
      EXPECT_EQ(bool(q->flg & QRF_SHOW), c.shown);
      EXPECT_EQ(bool(app->wnd.appflg & APF_SHOWQRY), c.shown);
      char val[8];
      getinistr(app, "ShowQueryResults", val, sizeof val, "");
      EXPECT_STREQ(val, c.shown ? "On" : "Off");
      HDC dc = GetDC(wnd);
      EXPECT_EQ(GetPixel(dc, 5, 3) == GetSysColor(COLOR_WINDOW), !c.shown) << "the hint, or the header band";
      ReleaseDC(wnd, dc);
    }
  });
  EXPECT_TRUE(r.ran);
}
