// Section placement and pagination with fixed metrics: page breaks, keep-together and
// keep-with-next, splitting at display lines, oversize sections, snaking columns, header
// and footer replacement, page-number restart and the end of a print range.
#include "core/strids.h"
#include "output/bckfix.h"
#include "win16/msgbox.h"

namespace kaldotest {
namespace {

using Pag = BckTest;

TEST_F(Pag, SectionsThatDoNotFitMoveWholeToANewPageUnderItsHeader) {
  docobj* ph = sct(SCT_PHD, 500);
  docobj* b = sct(SCT_BDY, 3000, SCF_KEPTGR);
  (void)ph;
  start();
  EXPECT_EQ(out(b, 4), 1);
  finish();
  EXPECT_EQ(pages(),
            "1: PH@1000-1500 B@1500-4500 B@4500-7500\n"
            "2: PH@1000-1500 B@1500-4500 B@4500-7500\n");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Pag, PageBreakAfterASectionEvenWhenItPrintsNothing) {
  docobj* b = sct(SCT_BDY, 2000, SCF_PAGBRK | SCF_KEPTGR);
  docobj* gap = sct(SCT_GFT, 500, SCF_PAGBRK, {" "});
  txt(gap)->fstpgh->flg |= PGF_NOBLK;  // blank and dropped when blank: prints nothing
  start();
  EXPECT_EQ(out(b, 2), 1);
  docobj* b2 = sct(SCT_RFT, 1000, SCF_KEPTGR);
  EXPECT_EQ(out(b2), 1);
  EXPECT_EQ(out(gap), 1);
  EXPECT_EQ(out(b2), 1);
  finish();
  EXPECT_EQ(pages(),
            "1: B@1000-3000\n"
            "2: B@1000-3000\n"
            "3: RF@1000-2000\n"
            "4: RF@1000-2000\n");
}

// The page sections are placed by the page itself: their page-break flag means nothing, blank
// or not (a blank page footer that ended its own page would never stop).
TEST_F(Pag, PageSectionsIgnoreThePageBreakFlag) {
  struct {
    uint8_t knd;
    bool blank;
    const char* want;
  } cases[] = {
      {SCT_PFT, true, "1: B@1000-5000\n2: B@1000-5000\n3: B@1000-5000\n"},
      {SCT_PFT, false, "1: B@1000-5000 PF@8500-9000\n2: B@1000-5000 PF@8500-9000\n3: B@1000-5000 PF@8500-9000\n"},
      {SCT_PHD, true, "1: B@1000-5000 B@5000-9000\n2: B@1000-5000\n"},
      {SCT_PHD, false, "1: PH@1000-1500 B@1500-5500\n2: PH@1000-1500 B@1500-5500\n3: PH@1000-1500 B@1500-5500\n"},
      {SCT_BCK, true, "1: B@1000-5000 B@5000-9000\n2: B@1000-5000\n"},
  };
  for (const auto& c : cases) {
    gpags().clear();
    docobj* ps = sct(c.knd, 500, SCF_PAGBRK, {c.blank ? " " : "x"});
    if (c.blank) txt(ps)->fstpgh->flg |= PGF_NOBLK;
    docobj* b = sct(SCT_BDY, 4000, SCF_KEPTGR);
    start();
    EXPECT_EQ(out(b, 3), 1);
    finish();
    EXPECT_EQ(pages(), c.want) << objtxt(ps, 0, 0) << (c.blank ? " blank" : "");
    frepaglst(app(), &run_);
    fresiz(app(), rpt_);
    rpt_ = nullptr;
    freobjtre(app(), ps, 0);
    freobjtre(app(), b, 0);
  }
}

TEST_F(Pag, KeepWithNextTakesTheChainToTheNewPage) {
  struct {
    uint16_t ghflg;
    const char* want;
  } cases[] = {
      {SCF_KEPNXT, "1: GH1@1000-1500 B@1500-4500 B@4500-7500\n2: GH1@1000-1500 B@1500-4500\n"},
      {0, "1: GH1@1000-1500 B@1500-4500 B@4500-7500 GH1@7500-8000\n2: B@1000-4000\n"},
  };
  for (const auto& c : cases) {
    gpags().clear();
    docobj* gh = sct(SCT_GHD, 500, c.ghflg | SCF_KEPTGR);
    docobj* b = sct(SCT_BDY, 3000, SCF_KEPTGR);
    start();
    out(gh);
    out(b, 2);
    out(gh);
    out(b);
    finish();
    EXPECT_EQ(pages(), c.want) << c.ghflg;
    frepaglst(app(), &run_);
    fresiz(app(), rpt_);
    rpt_ = nullptr;
    freobjtre(app(), gh, 0);
    freobjtre(app(), b, 0);
  }
}

TEST_F(Pag, KeepChainsFollowTheSectionOrder) {
  docobj* rh = sct(SCT_RHD, 100);
  docobj* g1 = sct(SCT_GHD, 100, 0, {"x"}, 1);
  docobj* g2 = sct(SCT_GHD, 100, 0, {"x"}, 2);
  docobj* b = sct(SCT_BDY, 100);
  docobj* f1 = sct(SCT_GFT, 100, 0, {"x"}, 1);
  docobj* f2 = sct(SCT_GFT, 100, 0, {"x"}, 2);
  docobj* rf = sct(SCT_RFT, 100);
  struct {
    docobj *a, *b;
    int keep;
  } cases[] = {
      {rh, g1, 1}, {rh, b, 1}, {rh, rf, 1}, {g1, g2, 1}, {g2, g1, 0}, {g1, b, 1}, {g2, f1, 1},
      {b, f2, 1},  {b, b, 0},  {f2, f1, 1}, {f1, f2, 0}, {f1, rf, 1}, {rf, b, 0}, {b, g1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(chkkepfol(c.a, c.b), c.keep) << objtxt(c.a, 0, 0) << " " << objtxt(c.b, 0, 0);
}

TEST_F(Pag, ATextTallerThanTheSpaceLeftSplitsAtTheLastLineThatFits) {
  // Twelve lines of 1000 twips from y 1000: seven end above the limit of 9000.
  docobj* b = sct(SCT_BDY, 200, SCF_TXTHGT, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, 1, 1000);
  glines = true;
  start();
  EXPECT_EQ(out(b), 1);
  finish();
  EXPECT_EQ(pages(),
            "1: B@1000-9000/7\n"
            "2: B@1000-6000/5\n");
  // The continuation holds the rest of the text, from the eighth paragraph.
  EXPECT_EQ(show(static_cast<txtdat*>(cpytxt(run_.paghed)->dat)->fstpgh), "8");
}

TEST_F(Pag, AForcedPageBreakInsideTheTextEndsThePage) {
  // Three lines of 1000 twips with a break after the first, below a section of the height
  // given: the break clears keep-together for that copy; where not even the first line fits,
  // the copy moves to the next page and the break ends that page.
  struct {
    int32_t above;
    const char* want;
  } cases[] = {
      {0, "1: B@1000-9000/1\n2: B@1000-3000/2\n"},
      {4000, "1: RH@1000-5000/1 B@5000-9000/1\n2: B@1000-3000/2\n"},
      {7500, "1: RH@1000-8500/1\n2: B@1000-9000/1\n3: B@1000-3000/2\n"},
  };
  for (const auto& c : cases) {
    gpags().clear();
    docobj* rh = c.above ? sct(SCT_RHD, c.above, SCF_KEPTGR) : nullptr;
    docobj* b = sct(SCT_BDY, 200, SCF_TXTHGT | SCF_KEPTGR, {"a", "b", "c"}, 1, 1000);
    txt(b)->fstpgh->flg |= PGF_PAGBRK;
    glines = true;
    start();
    if (rh) EXPECT_EQ(out(rh), 1);
    EXPECT_EQ(out(b), 1);
    finish();
    EXPECT_EQ(pages(), c.want) << c.above;
    EXPECT_TRUE(txt(b)->fstpgh->flg & PGF_PAGBRK) << "the report itself is unchanged";
    frepaglst(app(), &run_);
    fresiz(app(), rpt_);
    rpt_ = nullptr;
    if (rh) freobjtre(app(), rh, 0);
    freobjtre(app(), b, 0);
  }
}

TEST_F(Pag, ASectionTallerThanAPageIsTruncatedOnAFreshPage) {
  // Ten lines of 1000 twips, keep-together, after a section of 2000: taller than the page's
  // body, or than the room the page header or the page footer leaves it.
  struct {
    int32_t phd, pft;
    int lines;
    const char* want;
  } cases[] = {
      {0, 0, 10, "1: B@1000-3000/1\n2: B@1000-9000/8\n3: B@1000-3000/1\n"},
      {500, 0, 8,
       "1: PH@1000-1500/1 B@1500-3500/1\n2: PH@1000-1500/1 B@1500-9000/7\n3: PH@1000-1500/1 B@1500-3500/1\n"},
      {0, 500, 8,
       "1: B@1000-3000/1 PF@8500-9000/1\n2: B@1000-8500/7 PF@8500-9000/1\n3: B@1000-3000/1 PF@8500-9000/1\n"},
  };
  const char* const text[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  for (const auto& c : cases) {
    gpags().clear();
    boxes().clear();
    docobj* ph = c.phd ? sct(SCT_PHD, c.phd) : nullptr;
    docobj* pf = c.pft ? sct(SCT_PFT, c.pft) : nullptr;
    docobj* b = sct(SCT_BDY, 2000, SCF_KEPTGR);
    docobj* big = sct(SCT_BDY, 200, SCF_KEPTGR | SCF_TXTHGT, {}, 1, 1000);
    for (int i = 0; i < c.lines; ++i) addpgh(big, {text[i]})->linspc = 1000;
    glines = true;
    start();
    out(b);
    EXPECT_EQ(out(big), 1);
    out(b);
    finish();
    EXPECT_EQ(pages(), c.want) << c.phd << "/" << c.pft;
    EXPECT_EQ(boxes().size(), 1u) << c.phd << "/" << c.pft;
    if (!boxes().empty())
      EXPECT_EQ(boxes()[0].text,
                "Page 2 contains an output row larger than the page size.  The row data has been truncated.");
    frepaglst(app(), &run_);
    fresiz(app(), rpt_);
    rpt_ = nullptr;
    for (docobj* s : {ph, pf, b, big})
      if (s) freobjtre(app(), s, 0);
  }
}

TEST_F(Pag, SnakingColumnsFillDownThenAcrossThenANewPage) {
  ses()->pgcolcnt = 3;
  ses()->pgcolgap = 500;
  docobj* b = sct(SCT_BDY, 4000, SCF_KEPTGR);
  gx = true;
  start();
  EXPECT_EQ(run_.colcnt, 3);
  EXPECT_EQ(run_.colwid, (10000 - 2 * 500) / 3);
  EXPECT_EQ(out(b, 7), 1);
  finish();
  EXPECT_EQ(pages(),
            "1: B@1000,1000-5000 B@1000,5000-9000 B@4500,1000-5000 B@4500,5000-9000 B@8000,1000-5000 "
            "B@8000,5000-9000\n"
            "2: B@1000,1000-5000\n");
}

TEST_F(Pag, TooWideSnakingColumnsAskAndNoEndsTheStart) {
  ses()->pgcolcnt = 3;
  ses()->pgcolgap = 1440;
  ASSERT_EQ(crecoldef(app(), 1, 2, 2000, 0, 0, "wide"), 1);
  ses()->coldefcnt = 2;
  answer(win::IDNO);
  bckrun run;
  auto* r = crestrsiz<bckrpt>(app(), STR_BCKRPT);
  r->run = &run;
  r->ses = ses();
  EXPECT_EQ(inisnkcol(r, 0, 1), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].id, S_SNKWID);
  EXPECT_NE(boxes()[0].text.find("3 snaking columns with a 1 in. gutter"), std::string::npos) << boxes()[0].text;
  fresiz(app(), r);
}

TEST_F(Pag, HeaderAndFooterReplacement) {
  struct {
    uint16_t rhflg;
    const char* want;
  } cases[] = {
      // The report header takes the first page header's place.
      {SCF_RPLFSTPHD, "1: RH@1000-2000 B@2000-7000\n2: PH@1000-1500 B@1500-6500\n"},
      // It prints before the first page header, which follows it.
      {SCF_BFRFSTPHD, "1: RH@1000-2000 PH@2000-2500 B@2500-7500\n2: PH@1000-1500 B@1500-6500\n"},
      {0, "1: PH@1000-1500 RH@1500-2500 B@2500-7500\n2: PH@1000-1500 B@1500-6500\n"},
  };
  for (const auto& c : cases) {
    gpags().clear();
    docobj* ph = sct(SCT_PHD, 500);
    docobj* rh = sct(SCT_RHD, 1000, c.rhflg | SCF_KEPTGR);
    docobj* b = sct(SCT_BDY, 5000, SCF_KEPTGR);
    start();
    out(rh);
    out(b, 2);
    finish();
    EXPECT_EQ(pages(), c.want) << c.rhflg;
    frepaglst(app(), &run_);
    fresiz(app(), rpt_);
    rpt_ = nullptr;
    for (docobj* s : {ph, rh, b}) freobjtre(app(), s, 0);
  }
}

TEST_F(Pag, ASectionReplacingThePageFooterSitsAtThePageBottom) {
  sct(SCT_PFT, 500);
  docobj* b = sct(SCT_BDY, 3000, SCF_KEPTGR);
  docobj* rf = sct(SCT_RFT, 1000, SCF_RPLPAGFTR | SCF_KEPTGR);
  start();
  EXPECT_EQ(run_.btmlim, 8500) << "page height less bottom margin less the page footer";
  out(b, 2);
  out(rf);
  finish();
  EXPECT_EQ(pages(), "1: B@1000-4000 B@4000-7000 RF@8000-9000\n") << "no page footer on that page";
}

TEST_F(Pag, PageFootersCloseEveryPage) {
  sct(SCT_PFT, 500);
  docobj* b = sct(SCT_BDY, 4000, SCF_KEPTGR);
  start();
  out(b, 3);
  finish();
  EXPECT_EQ(pages(),
            "1: B@1000-5000 PF@8500-9000\n"
            "2: B@1000-5000 PF@8500-9000\n"
            "3: B@1000-5000 PF@8500-9000\n");
}

TEST_F(Pag, ASectionCanRestartThePageNumbers) {
  docobj* b = sct(SCT_BDY, 4000, SCF_KEPTGR);
  docobj* gf = sct(SCT_GFT, 1000, SCF_RSTPAGNO | SCF_PAGBRK | SCF_KEPTGR);
  start();
  out(b, 3);  // pages 1 and 2
  out(gf);    // ends page 2, the next is number 1 again
  out(b, 3);
  finish();
  std::vector<uint16_t> nums;
  for (const pagrec& p : gpags()) nums.push_back(p.num);
  EXPECT_EQ(nums, (std::vector<uint16_t>{1, 2, 1, 2}));
  EXPECT_EQ(run_.pagcnt, 5) << "the page count goes on";
}

TEST_F(Pag, CompositionStopsPastTheLastPageOfTheRange) {
  docobj* b = sct(SCT_BDY, 4000, SCF_KEPTGR);
  start();
  run_.lstpag = 2;
  EXPECT_EQ(out(b, 4), 1);
  EXPECT_EQ(out(b), 0) << "page 3 would begin";
  EXPECT_EQ(gpags().size(), 2u);
  // The engine ends the run as failed; the run has still done what was asked.
  static std::string evt;
  evt.clear();
  app()->ntfcbk = [](uint16_t, intptr_t, const char* t, uint16_t) -> int32_t {
    evt = t;
    return 1;
  };
  EXPECT_EQ(bckcls(nullptr, 1, rpt_), 1);
  app()->ntfcbk = nullptr;
  EXPECT_EQ(evt, "Report.Complete");
}

TEST_F(Pag, ACancelledRunStopsAtTheNextSection) {
  docobj* b = sct(SCT_BDY, 1000);
  start();
  EXPECT_EQ(out(b), 1);
  run_.sts |= RST_CAN;
  EXPECT_EQ(out(b), 0);
  EXPECT_EQ(bckcls(nullptr, 0, rpt_), 1);
  EXPECT_TRUE(gpags().empty()) << "no last page after a cancel";
}

}  // namespace
}  // namespace kaldotest
