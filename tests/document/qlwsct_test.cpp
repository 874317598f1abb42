// Sections: naming and alternates, the order of the list, stacking, sizing, the band table.
#include "docfix.h"

#include <string>

namespace kaldotest {
namespace {

// Sections made through the command path, so a test starts from what newsection leaves: a record,
// an empty text and the edit position in it. The fonts are set after the base SetUp, and the tests
// reckon with the base font's line height of 225.
class Sections : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
  }
  // A section made by its command, then given a height.
  docobj* add(uint8_t knd, int32_t hgt = 0) {
    // EXPECT_TRUE lets the test run on, so the pointer is tested again before it is used. A height
    // of 0 keeps the one newsection gave.
    docobj* s = newsection(knd, 1);
    EXPECT_TRUE(s);
    if (s && hgt) setscthgt(app(), s, hgt);
    return s;
  }
};

// Follows the nxt links below the page root, so alternates, which hang from alt, don't show. The
// name table is indexed by the section kind and must stay in the order of the SCT_ values. Group
// sections add their level, as in "GHD2".
std::string order(rptses* ses) {
  std::string o;
  for (docobj* s = ses->docroot->chd; s; s = s->nxt) {
    static const char* nam[] = {"BCK", "PHD", "RHD", "GHD", "BDY", "GFT", "RFT", "PFT"};
    o += nam[objsub(s)];
    if (objsub(s) == SCT_GHD || objsub(s) == SCT_GFT) o += std::to_string(sctrec(s)->lvl);
    o += " ";
  }
  return o;
}

TEST_F(Sections, NewSectionsGetTheirRectanglesRecordsAndAnEmptyText) {
  docobj* bck = add(SCT_BCK);
  // The offsets must be set before cresct, which works them into the rectangle: left 270, bottom
  // 15840 - 180 = 15660. The text's right edge counts from its section, so it is the width 12240 -
  // 540 = 11700.
  ses()->prtoffx = 270, ses()->prtoffy = 180;
  docobj* bck2 = cresct(app(), SCT_BCK, 0);
  EXPECT_EQ(bck2->rct.lft, 270);
  EXPECT_EQ(bck2->rct.btm, 15840 - 180) << "the Background spans the printable page";
  EXPECT_EQ(bck2->chd->rct.rgt, 12240 - 2 * 270);
  EXPECT_EQ(sctrec(bck2)->flg, 0);
  freobjtre(app(), bck2, 0);
  docobj* ghd = add(SCT_GHD);
  EXPECT_EQ(sctrec(ghd)->flg, SCF_TXTHGT | SCF_RPTBRK);
  EXPECT_EQ(ghd->rct.lft, 1440);
  EXPECT_EQ(ghd->rct.btm - ghd->rct.top, 225) << "one line of the base font";
  EXPECT_EQ(gettxtobj(app(), ghd), ghd->chd);
  // An ASSERT, because the next lines read through the first paragraph.
  ASSERT_TRUE(txt(ghd)->fstpgh);
  EXPECT_EQ(txt(ghd)->fstpgh->fstblk->fntidx, 1);
  EXPECT_EQ(txt(ghd)->dsp->lincnt, 1);
  EXPECT_EQ(ses()->edtobj, ghd) << "the new section's text is the edited one";
  EXPECT_EQ(cresctcmd(app(), 508, 0), nullptr);
  EXPECT_TRUE(ses()->rptflg & RSF_CHANGED);
  (void)bck;
}

// A later section of the same kind takes the place in the list and the earlier one moves to its
// alt. With three bodies the list holds b3, b3->alt is b2 and b2->nxt is b1, so cntsct still
// counts one.
TEST_F(Sections, FurtherBodiesBecomeTheListedOneAndHangTheOthersAsAlternates) {
  docobj* b1 = add(SCT_BDY);
  EXPECT_STREQ(b1->nam, "Default");
  docobj* b2 = add(SCT_BDY);
  EXPECT_STREQ(b2->nam, "Alternate1");
  EXPECT_EQ(ses()->docroot->chd, b2);
  EXPECT_EQ(b2->alt, b1);
  EXPECT_EQ(b1->nxt, nullptr);
  docobj* b3 = add(SCT_BDY);
  EXPECT_STREQ(b3->nam, "Alternate2");
  EXPECT_EQ(b3->alt, b2);
  EXPECT_EQ(b2->nxt, b1) << "the displaced section heads the chain";
  EXPECT_EQ(cntsct(app(), SCT_BDY), 1);
  // The document is freed from the page root; alternates hang from the listed section.
  for (docobj* a = b3->alt; a;) {
    // The next link is read before it is cleared. Each alternate is cut from its neighbours and
    // parent first, so that freobjtre releases it as a tree of its own.
    docobj* n = a->nxt;
    a->nxt = a->prv = nullptr;
    a->par = nullptr;
    freobjtre(app(), a, 0);
    a = n;
  }
  // Without this the listed section would still point to freed alternates when the fixture frees
  // the document.
  b3->alt = nullptr;
}

// The kinds are added out of order, so the expected string can't come from appending. Group
// headers rise from level 1 to 3 towards the body and the footers fall from 3 to 1 after it, which
// nests the groups around it.
TEST_F(Sections, TheListReadsInItsFixedOrder) {
  for (uint8_t k :
       {SCT_PFT, SCT_BDY, SCT_GHD, SCT_GFT, SCT_GHD, SCT_GFT, SCT_BCK, SCT_RHD, SCT_RFT, SCT_PHD, SCT_GHD, SCT_GFT})
    add(k);
  EXPECT_EQ(order(ses()), "BCK PHD RHD GHD1 GHD2 GHD3 BDY GFT3 GFT2 GFT1 RFT PFT ");
  EXPECT_EQ(fndsct(app(), SCT_GFT, 2)->nam[0], 'D');
  // Level 0 finds the first group header, here the fourth section after BCK, PHD and RHD. Level 4
  // finds nothing, as three groups exist.
  EXPECT_EQ(fndsct(app(), SCT_GHD, 0), ses()->docroot->chd->nxt->nxt->nxt);
  EXPECT_EQ(fndsct(app(), SCT_GHD, 4), nullptr);
}

TEST_F(Sections, StackingPutsThePageFooterAtTheBottomUntilTheOthersReachIt) {
  // Cleared so that the height of 15840 checked below has to be computed after this point.
  ses()->dochgt = 0;
  docobj* bck = add(SCT_BCK);
  // A top that stacking would not produce, which shows that laysct passes the Background by.
  bck->rct.top = 100;
  docobj* phd = add(SCT_PHD, 500);
  docobj* bdy = add(SCT_BDY, 1000);
  docobj* pft = add(SCT_PFT, 400);
  laysct(app(), ses()->docroot);
  EXPECT_EQ(bck->rct.top, 100) << "the Background stays";
  // Stacking starts at the top margin of 720. The header is 500 high, so the body begins at 1220.
  // The footer is placed from the bottom margin instead: it ends at 15120 and begins at 14720.
  EXPECT_EQ(phd->rct.top, 720);
  EXPECT_EQ(bdy->rct.top, 1220);
  EXPECT_EQ(pft->rct.btm, 15840 - 720);
  EXPECT_EQ(pft->rct.top, 15840 - 720 - 400);
  EXPECT_EQ(ses()->dochgt, 15840) << "one page high";
  // A page footer's divider moves its top: dragging it up makes it taller.
  setsctpos(app(), pft, -600);
  EXPECT_EQ(pft->rct.top, 15840 - 720 - 1000);
  laysct(app(), ses()->docroot);
  EXPECT_EQ(pft->rct.btm, 15840 - 720);
  EXPECT_EQ(pft->rct.btm - pft->rct.top, 1000);
  // The sections above reach the page bottom: the footer follows them.
  setscthgt(app(), bdy, 14000);
  EXPECT_EQ(pft->rct.top, bdy->rct.btm);
  EXPECT_GT(ses()->dochgt, 15840);
  // The Background heads the list but adds nothing to the sum of 15500.
  EXPECT_EQ(sumscthgt(app(), ses()->docroot->chd), 500 + 14000 + 1000);
}

TEST_F(Sections, DraggingAboveTheTextKeepsTheSectionAsTallAsItsText) {
  docobj* bdy = add(SCT_BDY);
  type("three\rshort\rlines");
  setscthgt(app(), bdy, 1000);
  // The flags are cleared so that SCF_TXTHGT, checked below, must have been set by setsctpos.
  sctrec(bdy)->flg = 0;
  // The drag asks for 1000 - 600 = 400, less than the three lines need, so the height stops at 3 *
  // 225 = 675.
  setsctpos(app(), bdy, -600);
  EXPECT_EQ(bdy->rct.btm - bdy->rct.top, 3 * 225);
  EXPECT_TRUE(sctrec(bdy)->flg & SCF_TXTHGT) << "automatic height on";
  EXPECT_EQ(bdy->chd->rct.btm, 3 * 225);
  EXPECT_EQ(bdy->chd->rct.rgt, 10800 - 1440);
  int32_t h = bdy->rct.btm - bdy->rct.top;
  // 675 - 5000 would be negative, and such a drag is refused as a whole instead of being cut to
  // the text height.
  setsctpos(app(), bdy, -5000);
  EXPECT_EQ(bdy->rct.btm - bdy->rct.top, h) << "no height left: nothing changes";
  // The text object must come first.
  docobj* bad = add(SCT_RFT, 500);
  docobj* txtobj = bad->chd;
  // With the text unlinked, the rectangle becomes the first child, and setsctpos reports the
  // section in a message box.
  unlobj(app(), txtobj);
  creobjchd(app(), OBJ_RCT, 0, {}, nullptr, bad);
  setsctpos(app(), bad, 90);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("setsctpos failure"), std::string::npos);
  // The unlinked text is no longer reached from the document, so the test frees it itself.
  freobjtre(app(), txtobj, 0);
}

TEST_F(Sections, PageHeaderTextIsCutToWhatThePageLeaves) {
  docobj* pft = add(SCT_PFT, 1000);
  docobj* phd = add(SCT_PHD, 500);
  (void)pft;
  pgh* p = txt(phd)->fstpgh;
  // The text's line table is replaced by one with a single line whose last value, 20000, is more
  // than the page can give. The new section is the edited one, so the editor's pointer is switched
  // too and doesn't keep the freed table.
  fresiz(app(), txt(phd)->dsp);
  dspinf* d = credspinf(app(), nullptr, 2);
  d->lincnt = 1;
  d->lin[0] = {p->fstblk, 0, p, 4, 0, 0, 0, 0, 20000};
  txt(phd)->dsp = d;
  app()->edt.dsp = d;
  // The page less both margins, the footer's 1000 and a further 120 leaves 13280 units. At 1440 to
  // the inch that is the 9.22 in. of the message.
  const int32_t lim = 15840 - (720 + 720) - 1000 - 120;
  // While rdgrpt is set the height is cut to the same limit, but without a message.
  app()->rdgrpt = 1;
  EXPECT_EQ(calscthgt(app(), phd), lim);
  EXPECT_TRUE(boxes().empty()) << "no message while a report file is read";
  app()->rdgrpt = 0;
  EXPECT_EQ(calscthgt(app(), phd), lim);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "The section height (Page Header) cannot exceed 9.22 in..");
  EXPECT_EQ(phd->rct.btm - phd->rct.top, lim);
}

TEST_F(Sections, BandsAndDividersAnswerTheDesignView) {
  // Each section is 100 high and they are stacked without gaps, so a band's lower edge is also the
  // next one's top. The band table is full after 25, and a slot with top and bottom 0 counts as
  // unused.
  for (int i = 0; i < 26; ++i) mksct(SCT_GHD, static_cast<uint16_t>(i + 1), 0, 100);
  laysct(app(), ses()->docroot);
  int used = 0;
  for (const lngrct& r : app()->bnd.rct) used += (r.top || r.btm) ? 1 : 0;
  EXPECT_EQ(used, 25) << "the 26th section gets no band";
  docobj* s2 = ses()->docroot->chd->nxt;
  uint16_t ord = 99;
  lngrct r{};
  EXPECT_EQ(fndsctpnt(app(), 50, s2->rct.top + 10, &r, &ord), s2);
  // The ordinal counts from 0, so the second section gives 1. The 99 set before shows that the
  // call wrote it.
  EXPECT_EQ(ord, 1);
  EXPECT_EQ(r.lft, 0);
  // A divider is hit up to 45 units below its section's edge and no longer at 46. At 100 below,
  // the point lies on the lower edge of the third section, whose divider has index 2.
  EXPECT_EQ(fndsctdiv(app(), {100, s2->rct.btm + 45}, &r), 1);
  EXPECT_EQ(fndsctdiv(app(), {100, s2->rct.btm + 46}, &r), -1);
  EXPECT_EQ(fndsctdiv(app(), {100, s2->rct.btm + 100}, &r), 2) << "the next band's divider";
  // While the Background is being edited, the same point finds no section.
  ses()->rptflg |= RSF_BCKEDT;
  EXPECT_EQ(fndsctpnt(app(), 50, s2->rct.top + 10, &r, &ord), nullptr);
  ses()->rptflg &= ~RSF_BCKEDT;
}

TEST_F(Sections, ElementsMoveBackButNeverBeforeTheText) {
  docobj* s = mksct(SCT_BDY);
  docobj* a = creobjchd(app(), OBJ_RCT, 0, {}, nullptr, s);
  docobj* b = creobjchd(app(), OBJ_LIN, 0, {}, nullptr, s);
  // The element before a is the text, so nothing moves and that element is returned. For b the
  // move succeeds and gives null, and the order becomes text, b, a.
  EXPECT_EQ(movobjprv(app(), a), s->chd) << "the text object stays first";
  EXPECT_EQ(movobjprv(app(), b), nullptr);
  EXPECT_EQ(s->chd->nxt, b);
  EXPECT_EQ(b->nxt, a);
  EXPECT_EQ(a->prv, b);
  EXPECT_EQ(a->nxt, nullptr);
}

}  // namespace
}  // namespace kaldotest
