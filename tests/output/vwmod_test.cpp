// View modes: each mode comes back to its own scroll position, choosing the mode a session
// is in changes nothing, and run start puts a report into normal view.
#include "output/vwmod.h"

#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "support/apptest.h"

namespace kaldotest {
namespace {

class VwMod : public AppTest {
 protected:
  void SetUp() override {
    ses->pagwid = 12240, ses->paghgt = 15840, ses->paghgtl = 15840;
    ses->vwwid = ses->vwhgt = 2000;
    ses->vwmod = 1;
    app->wnd.actses = ses;
    setscrrng(app, ses->vwwid, ses->vwhgt);
  }
  std::pair<int, int> pos() const { return {ses->hrzpos, ses->vrtpos}; }
};

TEST_F(VwMod, PageViewTwiceKeepsItsPlaceAndNormalViewComesBackToItsOwn) {
  setscrpos(ses, 5, 1);
  setscrpos(ses, 7, 0);
  ASSERT_EQ(pos(), std::make_pair(5, 7));
  setvwmod(app, 0);
  EXPECT_EQ(ses->vwmod, 3);
  std::pair<int, int> page = pos();
  EXPECT_NE(page, std::make_pair(5, 7)) << "page view starts at its own position";
  setvwmod(app, 0);
  EXPECT_EQ(pos(), page) << "chosen again, page view stays where it is";
  EXPECT_EQ(ses->savhrz, 5);
  setvwmod(app, 1);
  EXPECT_EQ(ses->vwmod, 1);
  EXPECT_EQ(pos(), std::make_pair(5, 7));
  EXPECT_EQ(ses->scrorgx, 5 * 360) << "the scroll origin follows the position";
  EXPECT_EQ(ses->scrorgy, 7 * 360);
}

}  // namespace
}  // namespace kaldotest
