// The design tools: the view toggle switches the active report between page and normal view
// through the frame's commands and gives control back to the selection tool.
#include "designer/dsgtol.h"

#include <gtest/gtest.h>

#include "core/appctx.h"
#include "core/rptses.h"
#include "designer/tolbar.h"
#include "support/runprog.h"
#include "win16/menu.h"
#include "win16/window.h"

using namespace win;
using kaldotest::pump;
using kaldotest::runprog;

TEST(DsgTol, TheViewToggleSwitchesTheViewBothWaysAndHandsBackTheSelectionTool) {
  auto r = runprog({}, [](appctx* app, HWND frame) {
    rptses* ses = app->wnd.actses;
    ASSERT_TRUE(ses);
    ses->vwmod = 1;
    int tol = -1, sel = -1;
    for (uint16_t k = 0; k < app->tolcnt; ++k) {
      if (app->toltbl[k].id == 6) tol = k;
      if (app->toltbl[k].id == 1) sel = k;
    }
    ASSERT_GE(tol, 0);
    ASSERT_EQ(app->toltbl[tol].hdl, vwtol);
    for (uint16_t want : {3, 1}) {
      EXPECT_EQ(vwtol(app, nullptr, WM_TOLSEL, 0, 0), 1);
      pump();
      EXPECT_EQ(ses->vwmod, want);
      EXPECT_EQ(app->curtol, sel) << "the selection tool is current again";
      HMENU m = GetMenu(frame);
      if (m && GetMenuState(m, 250, MF_BYCOMMAND) != UINT(-1))
        EXPECT_EQ((GetMenuState(m, 251, MF_BYCOMMAND) & MF_CHECKED) != 0, want == 3);
    }
    EXPECT_EQ(vwtol(app, nullptr, WM_TOLEND, 0, 0), 0) << "only the tool's start is handled";
  });
  EXPECT_TRUE(r.ran);
}
