// The default report generator's view: scrolling to the margins.
#include "document/qlwgen.h"

#include <gtest/gtest.h>

#include "shell/appctx.h"
#include "shell/rptses.h"
#include "support/testapp.h"

namespace {

struct mrgcase {
  uint16_t lftmrg, topmrg;
  uint16_t vwwid, vwhgt;
  uint16_t hrz, vrt;  // the scroll positions that show the margins at the edges
};

TEST(ScrollToMargins, MarginsComeToTheViewsEdges) {
  const mrgcase cases[] = {
      {1440, 1440, 5000, 5000, 3, 3},    // exact multiples of a step: the step before
      {1500, 1000, 5000, 5000, 4, 2},
      {0, 0, 5000, 5000, 0, 0},          // no margin
      {1440, 1440, 13000, 16000, 0, 0},  // the page fits across and the document down
      {30000, 30000, 5000, 5000, 9, 19}, // at most the last position of each range
  };
  kaldotest::TestApp t;
  rptses* s = t.ses();
  for (const auto& c : cases) {
    s->pagwid = 12240, s->dochgt = 15840;
    s->hrzrng = 10, s->vrtrng = 20;
    s->hrzpos = s->vrtpos = 7;
    s->lftmrg = c.lftmrg, s->topmrg = c.topmrg;
    s->vwwid = c.vwwid, s->vwhgt = c.vwhgt;
    scrtomrg(t.app());
    EXPECT_EQ(s->hrzpos, c.hrz) << c.lftmrg;
    EXPECT_EQ(s->vrtpos, c.vrt) << c.topmrg;
    EXPECT_EQ(s->scrorgx, c.hrz * 360);
  }
}

}  // namespace
