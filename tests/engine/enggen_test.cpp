// The code-list builder: variables per field and placement, group breaks with their
// intervals and the crosstab column group, parameters, the comparison datatypes.
#include "engine/enggen.h"

#include <gtest/gtest.h>

#include "engine/engxpr.h"
#include "rptfix.h"

namespace {

// Keeps the engine context of the last gen() in ctx_, so that a test can look at the sections,
// breaks and variables after the run. The next gen() or TearDown frees it.
class Gen : public kaldotest::RptTest {
 protected:
  // Parses the formulas of the fields that are not parameters, then runs crelitrun and gensctcod
  // on a fresh context. The result is 1 only when both succeed; the results of the parses
  // themselves are not looked at.
  int gen() {
    appctx* a = app();
    for (docobj* o = ses()->dathed; o; o = o->nxt) {
      datobj* d = datrec(o);
      if (d->fml && !(d->stsflg & DSF_PRM)) {
        int32_t off;
        int rc;
        prsxpr(a, d->fml, d, &off, &rc);
      }
    }
    // Messages of the parses above are dropped, so msgs() shows only what is raised from here on.
    boxes().clear();
    if (ctx_) frectx(ctx_);
    ctx_ = crestrtyp<engctx>(a, STR_CTX);
    ctx_->app = a;
    ctx_->wnd = &a->wnd;
    return crelitrun(ctx_) && gensctcod(ctx_);
  }
  // The context points at the application and its window, so it has to go before the base class
  // tears down.
  void TearDown() override {
    if (ctx_) frectx(ctx_);
    RptTest::TearDown();
  }
  std::vector<unsigned> msgs() {
    std::vector<unsigned> m;
    for (auto& b : boxes()) m.push_back(b.id);
    return m;
  }
  engctx* ctx_ = nullptr;
};

}  // namespace

TEST_F(Gen, EachPlacementHasItsOwnVariable) {
  datobj* x = col("X", DT_NUM, 1);
  sct(SCT_BDY, {"X"});
  sct(SCT_RFT, {"X"});
  ASSERT_EQ(gen(), 1);
  VBL* newest = x->vbl;
  ASSERT_NE(newest, nullptr);
  ASSERT_NE(newest->datobjvbllst, nullptr);
  EXPECT_EQ(newest->outsct, ctx_->rptftr);  // the second placement's variable is the newest
  EXPECT_EQ(newest->datobjvbllst->outsct, ctx_->bdy);
  EXPECT_EQ(newest->datobjvbllst->datobjvbllst, nullptr);
  EXPECT_NE(x->kndflg & DKF_USED, 0);
}

TEST_F(Gen, GroupBreaksAndTheCrosstabColumnGroup) {
  col("R", DT_TXT, 1);
  col("S", DT_TXT, 2);
  col("Q", DT_TXT, 3);
  crs("Q");
  sct(SCT_GHD, {"R"}, 1, {"R"});
  sct(SCT_GHD, {"S"}, 2, {"S"});
  sct(SCT_BDY, {"Q"});
  ASSERT_EQ(gen(), 1);
  std::vector<int> lev;
  // The list runs from the outermost break inward: the groups on R and S are levels 1 and 2, and
  // the crosstab field Q adds level 3 at the tail.
  for (struct brk* b = ctx_->brkhed; b; b = b->nxt) lev.push_back(b->nstlev);
  EXPECT_EQ(lev, (std::vector<int>{1, 2, 3}));
  struct brk* c = ctx_->brktal;
  EXPECT_EQ(c->flg & 1, 1);
  EXPECT_EQ(c->grphdr, nullptr);
  EXPECT_EQ(c->grpftr, ctx_->crscolftr);
  EXPECT_NE(ctx_->crscolftr->flg & ESF_CRSCOLFTR, 0);
  EXPECT_EQ(c->brkvbllst, ctx_->crscolvbl);
}

TEST_F(Gen, BreakFieldsThatCannotBreak) {
  col("R", DT_TXT, 1);
  // No field is called Nope, so the run fails with this one message.
  sct(SCT_GHD, {"R"}, 1, {"Nope"});
  EXPECT_EQ(gen(), 0);
  EXPECT_EQ(msgs(), std::vector<unsigned>{S_NOBRKFLD});
  reset();
  col("R", DT_TXT, 1);
  docobj* g = sct(SCT_GHD, {"R"}, 1, {"R"});
  sctrec(g)->grpby = BI_YEAR;  // years of a Text field
  EXPECT_EQ(gen(), 0);
  EXPECT_EQ(msgs(), std::vector<unsigned>{S_CRSTYP});
  reset();
  col("R", DT_TXT, 1);
  sct(SCT_GHD, {"R"}, 1, {"R"});
  sct(SCT_GHD, {"R"}, 2, {"R"});
  EXPECT_EQ(gen(), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("vbl in multiple grp breaks"), std::string::npos);
}

TEST_F(Gen, ParametersAreAskedForOncePerRun) {
  t.app()->wnd.appflg |= APF_NOMSG;
  datobj* p = prm("P", DT_TXT, "old");
  // Without DSF_SET the parameter counts as not passed in, so its text "old" does not survive the
  // run.
  p->stsflg &= ~DSF_SET;
  sct(SCT_BDY, {"P"});
  sct(SCT_RFT, {"P"});
  ASSERT_EQ(gen(), 1);
  EXPECT_NE(p->stsflg & DSF_ASK, 0);
  EXPECT_STREQ(p->fml, "");  // the default of a Text parameter, asked for once
  EXPECT_EQ(p->vbl->knd, VK_PRM);
  ASSERT_NE(p->vbl->vblvallst, nullptr);
  EXPECT_NE(p->vbl->datobjvbllst->vblvallst, p->vbl->vblvallst);  // each copy its own value
  // The pointer is cleared after the free, or the next gen() or TearDown would free the context a
  // second time.
  frectx(ctx_);
  ctx_ = nullptr;
  EXPECT_EQ(p->stsflg & DSF_ASK, 0);  // the next run asks again
  // A BucketTable parameter must be passed in.
  t.app()->wnd.appflg &= ~APF_NOMSG;
  reset();
  datobj* b = prm("B", DT_BKT, "1");
  b->stsflg &= ~DSF_SET;
  sct(SCT_BDY, {"B"});
  EXPECT_EQ(gen(), 0);
  EXPECT_EQ(msgs(), std::vector<unsigned>{S_BKTPRM});
}

TEST_F(Gen, ComparisonDatatypes) {
  // The report is empty; the run only provides the context that cmpdattyp needs.
  ASSERT_EQ(gen(), 1);
  const struct {
    uint8_t a, b, want;
  } cases[] = {
      {DT_INT, DT_BOL, DT_INT}, {DT_INT, DT_NUM, DT_NUM}, {DT_TXT, DT_NUM, DT_TXT},
      {DT_DAT, DT_TXT, DT_DAT}, {DT_BOL, DT_BOL, DT_BOL}, {DT_UNK, DT_INT, DT_TXT},
  };
  for (const auto& c : cases) {
    // 0xEE differs from the expected datatypes, so a call that returns 1 without setting the
    // result is noticed.
    uint8_t r = 0xEE;
    EXPECT_EQ(cmpdattyp(ctx_, c.a, c.b, &r), 1);
    EXPECT_EQ(r, c.want) << int(c.a) << " " << int(c.b);
  }
  uint8_t r;
  EXPECT_EQ(cmpdattyp(ctx_, DT_BKT, DT_BOL, &r), 0);
}
