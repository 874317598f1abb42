// The expression compiler: where the code records of a formula go (section by section), the
// order of fields that wait for others, the cycle check, and the messages of the section
// rules.
#include "engine/engxpr.h"

#include <gtest/gtest.h>

#include "engine/enggen.h"
#include "rptfix.h"

namespace {

class Xpr : public kaldotest::RptTest {
 protected:
  // Compiles the report as a run would, and lists every engine section's records as
  // "code flags" in list order, e.g. "GH1: NOP:all | B: Sum ...".
  std::string compile() {
    appctx* a = app();
    for (docobj* o = ses()->dathed; o; o = o->nxt) {
      datobj* d = datrec(o);
      if (d->fml && !(d->stsflg & DSF_PRM)) {
        int32_t off;
        int rc;
        prsxpr(a, d->fml, d, &off, &rc);
      }
    }
    ctx_ = crestrtyp<engctx>(a, STR_CTX);
    ctx_->app = a;
    ctx_->wnd = &a->wnd;
    int ok = crelitrun(ctx_) && gensctcod(ctx_);
    std::string s = ok ? "" : "<failed>";
    auto nam = [](const engsct* e) -> std::string {
      switch (e->knd) {
        case SK_RPTHDR:
          return "RH";
        case SK_RPTFTR:
          return "RF";
        case SK_BDY:
          return "B";
        case SK_GRPHDR:
          return "GH" + std::to_string(e->grpbrk->nstlev);
        case SK_GRPFTR:
          return "GF" + std::to_string(e->grpbrk->nstlev);
        case SK_PAGHDR:
          return "PH";
        case SK_PAGFTR:
          return "PF";
        default:
          return "BCK";
      }
    };
    // Sections in the order of one row cycle.
    std::vector<engsct*> order;
    if (ctx_->rpthdr) order.push_back(ctx_->rpthdr);
    for (struct brk* b = ctx_->brkhed; b; b = b->nxt)
      if (b->grphdr) order.push_back(b->grphdr);
    if (ctx_->bdy) order.push_back(ctx_->bdy);
    for (struct brk* b = ctx_->brktal; b; b = b->prv)
      if (b->grpftr) order.push_back(b->grpftr);
    for (engsct* e : {ctx_->rptftr, ctx_->paghdr, ctx_->pagftr})
      if (e) order.push_back(e);
    for (engsct* e : order) {
      std::string l;
      for (COD* c = e->codlst.hed; c; c = c->nxt) {
        if (c->cod == COD_OUTSCT || c->cod == COD_OUTVAL) continue;
        l += std::string(l.empty() ? "" : " ") + getcodnam(a, c->cod);
        static const char* const f[] = {"all", "chg", "don", "out", "lnk", "que", "ref", "der"};
        std::string fl;
        for (int i = 0; i < 8; ++i)
          if (c->flg & (1 << i)) fl += std::string(fl.empty() ? ":" : ",") + f[i];
        l += fl;
      }
      if (!l.empty()) s += (s.empty() ? "" : " | ") + nam(e) + ": " + l;
    }
    return s;
  }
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

TEST_F(Xpr, GroupSumShownInTheBodyIsLinkedAndAssignedAtTheFooter) {
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  fml("Tot", "SUM(X, 1)");
  sct(SCT_GHD, {"Grp"}, 1, {"Grp"});
  sct(SCT_BDY, {"X", "Tot"});
  EXPECT_EQ(compile(), "GH1: NOP:all | B: Sum:chg NOP:all,lnk | GF1: SeriesDone:don ASS:chg,don");
  EXPECT_NE(ses()->rptflg & RSF_SUMHDR, 0);
}

TEST_F(Xpr, AveragesAndVariancesUseAuxiliaryTemporaries) {
  col("X", DT_NUM, 1);
  fml("Av", "AVG(X, REPORT)");
  fml("Vr", "VAR(X, REPORT)");
  sct(SCT_RFT, {"Av", "Vr"});
  EXPECT_EQ(compile(),
            "RH: NOP:all NOP:all NOP:all NOP:all NOP:all | B: SumAverage:chg SumVar:chg | "
            "RF: NOP:don Average:chg,don ASS:all,chg,don NOP:don NOP:don Var:chg,don ASS:all,chg,don");
}

TEST_F(Xpr, FieldsWaitForTheFormulasTheyReference) {
  col("X", DT_NUM, 1);
  fml("U", "X + 100");  // placed nowhere, compiled for C by the repeated passes
  fml("A", "X * 2");
  fml("B", "A + 1");
  fml("C", "A + B + U");  // placed first, compiled after A, B and U
  fml("N", "X - 1");      // neither placed nor referenced: not compiled
  sct(SCT_BDY, {"C", "B", "A"});
  compile();
  ASSERT_NE(ctx_, nullptr);
  // The assignments in the body's code list, in order.
  std::vector<std::string> ass;
  for (COD* c = ctx_->bdy->codlst.hed; c; c = c->nxt)
    if (c->cod == COD_ASS && c->resvbl->dat) ass.push_back(c->resvbl->dat->nam);
  EXPECT_EQ(ass, (std::vector<std::string>{"A", "B", "U", "C"}));
  for (VBL* v = ctx_->vblhed; v; v = v->ctxvbllst)
    if (v->knd == VK_USR) EXPECT_EQ(v->flg & VBF_CMP, std::string(v->dat->nam) == "N" ? 0 : VBF_CMP) << v->dat->nam;
}

TEST_F(Xpr, SectionRulesRefuseWithTheirMessages) {
  struct tc {
    const char* fml;
    uint8_t sct;
    unsigned msg;
  } cases[] = {
      {"PAGENUMBER()", SCT_BDY, 1329},         {"UPCASE(Name)", SCT_PFT, 1330},
      {"COUNT(BODY, 1)", SCT_BDY, 1327},       {"RUNNINGSUM(X, 1)", SCT_RHD, 1326},
      {"RUNNINGCOUNT(1)", SCT_RHD, 1328},      {"IIF(X > 1, X, SUM(X, 1))", SCT_BDY, 1974},
      {"ROUND(X, 16)", SCT_BDY, 1614},         {"BUCKETTABLE(1, REPORT, X, KEY)", SCT_BDY, 1902},
      {"PERCENTOFTOTAL(X, 1)", SCT_RFT, 1322}, {"RANK(SUM(X, 1), 1)", SCT_BDY, 1321},
  };
  for (const tc& c : cases) {
    reset();
    col("Grp", DT_TXT, 1);
    col("X", DT_NUM, 2);
    col("Name", DT_TXT, 3);
    fml("F", c.fml);
    sct(SCT_GHD, {"Grp"}, 1, {"Grp"});
    sct(c.sct, {"F"});
    EXPECT_EQ(compile().rfind("<failed>", 0), 0u) << c.fml;
    EXPECT_EQ(msgs(), std::vector<unsigned>{c.msg}) << c.fml;
    frectx(ctx_);
    ctx_ = nullptr;
  }
}

TEST_F(Xpr, ReferenceCyclesAreRefused) {
  col("X", DT_NUM, 1);
  fml("A", "B + 1");
  fml("B", "A + 1");
  sct(SCT_BDY, {"A"});
  EXPECT_EQ(compile().rfind("<failed>", 0), 0u);
  EXPECT_EQ(msgs(), std::vector<unsigned>{S_CIRREF});
  frectx(ctx_);
  ctx_ = nullptr;
  reset();
  col("X", DT_NUM, 1);
  fml("A", "X + A");
  sct(SCT_BDY, {"A"});
  EXPECT_EQ(compile().rfind("<failed>", 0), 0u);
  EXPECT_EQ(msgs().back(), S_SLFREF);
}

TEST_F(Xpr, PageNumberCompilesInAPageFooter) {
  fml("P", "PAGENUMBER()");
  sct(SCT_PFT, {"P"});
  EXPECT_EQ(compile(), "PF: PageNumber:all,chg,don ASS:all,chg,don");
  EXPECT_TRUE(boxes().empty());
}

// A value that never changes, shown in a page header, is assigned once in the report header
// and kept from there to the report footer.
TEST_F(Xpr, ALiteralInAPageHeaderIsAssignedOnceInTheReportHeader) {
  fml("L", "'Sales by region'");
  sct(SCT_PHD, {"L"});
  EXPECT_EQ(compile(), "RH: ASS:all,chg,don NOP:ref | RF: NOP:der");
}
