// Input cells, group breaks and crosstab categories: interval categories of break values,
// the break test, the sorted categories with their creation numbers and positions.
#include "engine/eng.h"

#include <gtest/gtest.h>

#include "base/winutl3.h"
#include "document/datobj.h"
#include "document/qlwtxt.h"
#include "document/txtobj.h"
#include "engfix.h"
#include "engine/engcvt.h"
#include "engine/engexe.h"

namespace {

class Cel : public kaldotest::EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    lodtypnam(app());
  }
  double ymd(int y, int m, int d) {
    double r = 0;
    EXPECT_EQ(mkdatymd(ctx, y, m, d, &r), 1);
    return r;
  }
  // The category of a value under an interval, as a number or a text.
  double catnum(val* v, uint16_t knd, int32_t siz) {
    val out;
    out.itm.dattyp = v->itm.dattyp;
    EXPECT_EQ(grpcat(ctx, v, &out, knd, siz), 1);
    double d = out.itm.dbl;
    frevaldat(app(), &out);
    return d;
  }
};

}  // namespace

TEST_F(Cel, GroupsOfNRoundTowardMinusInfinity) {
  const struct { double v, want; } cases[] = {{-11, -19}, {-10, -9}, {-1, -9}, {0, 1}, {9, 1}, {10, 11}, {19.9, 11}};
  for (const auto& c : cases) EXPECT_EQ(catnum(mknum(c.v), BI_NUM, 10), c.want) << c.v;
  // A group size that is not positive (a report file can hold one) means no interval.
  EXPECT_EQ(catnum(mknum(7), BI_NUM, 0), 7);
  EXPECT_EQ(catnum(mknum(-3), BI_NUM, -5), -3);
}

TEST_F(Cel, DateAndTextIntervals) {
  double d = ymd(2024, 5, 17) + 0.5;
  EXPECT_EQ(catnum(mkdat(d), BI_YEAR, 0), ymd(2024, 1, 1));
  EXPECT_EQ(catnum(mkdat(d), BI_QTR, 0), ymd(2024, 4, 1));
  EXPECT_EQ(catnum(mkdat(d), BI_MON, 0), ymd(2024, 5, 1));
  // Weeks run from Sunday: 3 March 2024 is a Sunday, 9 March the Saturday after it.
  EXPECT_EQ(catnum(mkdat(ymd(2024, 3, 9) + 0.25), BI_WEEK, 0), ymd(2024, 3, 3) + 0.25);
  EXPECT_EQ(catnum(mkdat(ymd(2024, 3, 3)), BI_WEEK, 0), ymd(2024, 3, 3));
  EXPECT_EQ(catnum(mkdat(ymd(2024, 3, 10)), BI_WEEK, 0), ymd(2024, 3, 10));
  for (auto c : {std::pair<const char*, const char*>{"abc", "ab"}, {"a", "a"}, {"", ""}}) {
    val out;
    out.itm.dattyp = DT_TXT;
    ASSERT_EQ(grpcat(ctx, mktxt(c.first), &out, BI_TXT, 2), 1);
    EXPECT_EQ(txtof(&out), c.second);
    frevaldat(app(), &out);
  }
}

TEST_F(Cel, BreakTestCountsCaseAndNull) {
  const struct {
    val *a, *b;
    bool dif;
  } cases[] = {
      {mktxt("abc"), mktxt("abc"), false}, {mktxt("abc"), mktxt("ABC"), true}, {mknul(DT_TXT), mknul(DT_TXT), false},
      {mknul(DT_NUM), mknum(0), true},     {mknum(1.5), mknum(1.5), false},    {mkdat(2460000), mkdat(2460001), true},
  };
  for (const auto& c : cases) {
    c.a->flg = 0;
    setbrk(ctx, c.a, c.b);
    EXPECT_EQ((c.a->flg & VLF_CHG) != 0, c.dif);
  }
}

TEST_F(Cel, CategoriesSortWithNullFirstAndKeepTheirCreationNumbers) {
  VBL* col = mkvbl(VK_COL, DT_TXT);
  ctx->crscolvbl = col;  // its categories are texts
  std::vector<sctist*> ists;
  auto add = [&](val* v) {
    sctist* i;
    ASSERT_EQ(creist(ctx, &i), 1);
    addistpnd(ctx, i);
    ASSERT_EQ(setcrs(ctx, i, col, v), 1);
    ists.push_back(i);
  };
  add(mktxt("B"));
  add(mktxt("A"));
  add(mknul(DT_TXT));
  add(mktxt("C"));
  add(mktxt("A"));
  add(mknul(DT_TXT));
  std::vector<int> nums;
  for (sctist* i : ists) nums.push_back(i->crsnum);
  EXPECT_EQ(nums, (std::vector<int>{1, 2, 3, 4, 2, 3}));
  ASSERT_EQ(ctx->crscnt, 4);
  ASSERT_EQ(updcrsidx(ctx), 1);
  // Sorted: NULL, A, B, C; made as B, A, NULL, C.
  std::vector<int> vec(ctx->crsidxvec, ctx->crsidxvec + ctx->crscnt);
  EXPECT_EQ(vec, (std::vector<int>{2, 1, 0, 3}));
  uint16_t pos;
  ASSERT_EQ(fndcrsidx(ctx, mktxt("C"), &pos), 1);
  EXPECT_EQ(pos, 3);
  ASSERT_EQ(fndcrsidx(ctx, mknul(DT_TXT), &pos), 1);
  EXPECT_EQ(pos, 0);
  boxes().clear();
  EXPECT_EQ(fndcrsidx(ctx, mktxt("Z"), &pos), 0);  // no such category: an internal error
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Cel, AFieldHoldsEachNewTextWhateverItsLength) {
  auto* ref = crestrsiz<varblk>(app(), STR_VARBLK);
  ASSERT_NE(ref, nullptr);
  // A text takes the place of the one before; a shorter or empty one keeps no byte of it,
  // a longer one is all there.
  for (const char* t : {"12", "34", "5", "", "6789", "ab", "abcdefgh", "xyz"}) {
    ASSERT_EQ(stovrv(ctx, ref, 0, dupstr(app(), t), 0), 1) << t;
    ASSERT_NE(ref->val, nullptr);
    EXPECT_STREQ(ref->val->txt, t);
    EXPECT_EQ(ref->val->nxt, nullptr) << t;
  }
  // A field of several texts (a crosstab's, say) holds the one new text alone afterwards.
  ref->val->nxt = cretxtnod(app(), "wxyz");
  ASSERT_EQ(stovrv(ctx, ref, 0, dupstr(app(), "ABCD"), 0), 1);
  EXPECT_STREQ(ref->val->txt, "ABCD");
  EXPECT_EQ(ref->val->nxt, nullptr);
  frevartxt(app(), ref);
  fresiz(app(), ref);
}
