// The ruler's marker band painted again when the insertion point changes table style: only
// with the Ruler view flag and a horizontal ruler, and only the band below the baseline.
#include "designer/winrul.h"

#include <gtest/gtest.h>

#include "core/rptses.h"
#include "support/apptest.h"
#include "win16/window.h"

using namespace win;

namespace {

class Ruler : public kaldotest::AppTest {};

TEST_F(Ruler, TheMarkerBandIsPaintedAgainWithTheRulerShown) {
  HWND rul = kaldotest::plainwindow("ruler", 400, 40);
  RECT cr;
  GetClientRect(rul, &cr);
  app->wnd.actses = ses;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    ValidateRect(rul, nullptr);
    ses->vwflg[0] = shown ? VWF_RULER : 0;
    ses->hrlwnd = rul;
    updrul(app);
    RECT upd{};
    EXPECT_EQ(GetUpdateRect(rul, &upd, FALSE) != FALSE, shown);
    if (shown) {
      EXPECT_EQ(upd.left, 0);
      EXPECT_EQ(upd.right, cr.right);
      EXPECT_EQ(upd.bottom, cr.bottom);
      EXPECT_GT(upd.top, 0) << "the ticks above the baseline stay";
      EXPECT_LT(upd.top, cr.bottom);
    }
  }
  ses->hrlwnd = nullptr;
  updrul(app);  // no ruler: nothing to do
  DestroyWindow(rul);
}

}  // namespace
