// The page: horizontal slices of table styles wider than the page, sections repeated at the
// top of each page, the gap after a block of instances and the extra space above sections.
#include "document/coldef.h"
#include "output/bckfix.h"

namespace kaldotest {
namespace {

class End : public BckTest {
 protected:
  void SetUp() override {
    BckTest::SetUp();
    offs().clear();
    setpagwat(watchoff);
  }
  static std::vector<int32_t>& offs() {
    static std::vector<int32_t> o;
    return o;
  }
  static void watchoff(bckrpt* r, int last) {
    watch(r, last);
    offs().push_back(r->ses->pagoff);
  }
};

TEST_F(End, WideTableStylesPrintEachPageInSlices) {
  // Three columns of 5000 on a printable width of 10000: the third begins the second slice.
  ses()->rptflg2 |= RSF2_HRZPAG;
  ASSERT_EQ(crecoldef(app(), 1, 3, 5000, 0, 0, "wide"), 1);
  ses()->coldefcnt = 2;
  for (uint16_t k = 0; k < 3; ++k) ses()->coldefs[1]->col[k] = {k * 5000, 5000, 0, 0};
  EXPECT_EQ(getpagacr(ses(), ses()->rgtedg), 10000);
  EXPECT_EQ(getpagacr(ses(), ses()->rgtedg + 10000), 0) << "the rest fits";
  docobj* b = sct(SCT_BDY, 5000, SCF_KEPTGR);
  start(RUN_PRT);
  out(b, 2);
  finish();
  std::vector<uint16_t> nums;
  for (const pagrec& p : gpags()) nums.push_back(p.num);
  EXPECT_EQ(nums, (std::vector<uint16_t>{1, 2, 3, 4})) << "every slice counts as a page";
  EXPECT_EQ(offs(), (std::vector<int32_t>{0, 10000, 0, 10000}));
  EXPECT_EQ(ses()->pagoff, 0);
}

TEST_F(End, AColumnWiderThanThePageStopsTheSlices) {
  ses()->rptflg2 |= RSF2_HRZPAG;
  ASSERT_EQ(crecoldef(app(), 1, 2, 4000, 0, 0, "wide"), 1);
  ses()->coldefcnt = 2;
  coldefcol* col = ses()->coldefs[1]->col;
  col[0] = {0, 4000, 0, 0};
  col[1] = {4000, 12000, 0, 0};
  EXPECT_EQ(getpagacr(ses(), ses()->rgtedg), 0);
  ses()->rptflg2 &= ~RSF2_HRZPAG;
  col[1].wid = 9000;
  EXPECT_EQ(getpagacr(ses(), ses()->rgtedg), 0) << "slices are off";
  ses()->rptflg2 |= RSF2_HRZPAG;
  EXPECT_EQ(getpagacr(ses(), ses()->rgtedg), 4000);
  ses()->pgcolcnt = 2;
  EXPECT_EQ(getpagacr(ses(), ses()->rgtedg), 0) << "a snaking report has none";
}

TEST_F(End, SectionsMarkedToRepeatOpenEachFollowingPage) {
  docobj* gh = sct(SCT_GHD, 500, SCF_RPTBRK | SCF_KEPTGR);
  docobj* b = sct(SCT_BDY, 4000, SCF_KEPTGR);
  start();
  out(gh);
  out(b, 3);
  finish();
  EXPECT_EQ(pages(),
            "1: GH1@1000-1500 B@1500-5500\n"
            "2: GH1@1000-1500 B@1500-5500\n"
            "3: GH1@1000-1500 B@1500-5500\n");
}

TEST_F(End, GapsAfterBlocksOfInstancesAndSpaceAboveSections) {
  // The gap is a line of the current font: after the layout, the font of the texts.
  const fntent& f = app()->fnttbl[0];
  int32_t g = f.cellhgt + f.extlead;
  docobj* b = sct(SCT_BDY, 1000, SCF_KEPTGR);
  sctrec(b)->blkcnt = 2;
  docobj* gf = sct(SCT_GFT, 1000, SCF_KEPTGR);
  sctrec(gf)->sctoff = 300;
  start();
  out(b, 3);
  out(gf, 2);
  finish();
  auto at = [](int32_t t) { return std::to_string(t) + "-" + std::to_string(t + 1000); };
  int32_t y3 = 3000 + g;
  EXPECT_EQ(pages(),
            "1: B@1000-2000 B@2000-3000 B@" + at(y3) + " GF1@" + at(y3 + 1000 + 300) + " GF1@" + at(y3 + 2300) + "\n")
      << "no extra space between two group footers of one level";
}

}  // namespace
}  // namespace kaldotest
