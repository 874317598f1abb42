// The engine over rows of a real database: a report on a SQLite file through the fetch
// layer, with NULL cells, NULL crosstab categories and the aggregates that skip NULLs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/windb.h"
#include "rptfix.h"
#include "support/home.h"

namespace {

class Sql : public kaldotest::RptTest {
 protected:
  void SetUp() override {
    RptTest::SetUp();
    std::remove("sales.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("sales.db", &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE sales(region VARCHAR(10), qtr VARCHAR(2), amount REAL);"
        "INSERT INTO sales VALUES('East','Q2',20),('East',NULL,5),('East','Q1',NULL),"
        "('West','Q1',7),('West',NULL,1);";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    char* lgn[4] = {dupstr(app(), "sales.db"), dupstr(app(), "ann"), dupstr(app(), "pw"), nullptr};
    ASSERT_EQ(condbstyp(app(), 53, lgn), 1);
    for (char* s : lgn) fresiz(app(), s);
  }
  void TearDown() override {
    clrdoc();
    rstdbstbl(app());
    RptTest::TearDown();
  }
  kaldotest::FreshHome home;
};

}  // namespace

TEST_F(Sql, NullCellsAndNullCategoriesFromADatabase) {
  inp* q = qry("Sales", 53);
  q->sql = dupstr(app(), "select region, qtr, amount from sales order by region");
  q->flg |= QRF_HAND;
  ses()->rptqry = q;
  col("Region", DT_TXT, 1);
  col("Qtr", DT_TXT, 2);
  col("Amount", DT_NUM, 3);
  crs("Qtr");
  fml("M", "SUM(Amount, 1, Qtr)");
  fml("Tot", "SUM(Amount, 1)");
  fml("Cnt", "COUNT(1)");
  fml("Avg", "AVG(Amount, REPORT)");
  sct(SCT_RHD, {"Qtr"});
  sct(SCT_GHD, {"Region"}, 1, {"Region"});
  sct(SCT_GFT, {"Region", "M", "Tot", "Cnt"}, 1);
  sct(SCT_RFT, {"Avg"});
  ASSERT_EQ(run(53), 1) << out();
  // The NULL category comes first; a column whose only input is NULL has no total.
  EXPECT_EQ(out(),
            "RH Qtr=|Q1|Q2\nGH1 Region=East\nGF1 Region=East M=5||20 Tot=25 Cnt=3\n"
            "GH1 Region=West\nGF1 Region=West M=1|7 Tot=8 Cnt=2\nRF Avg=8.25\n");
  EXPECT_TRUE(boxes().empty());
}

// A result column with no type of its own (an expression whose first value is null) serves
// SQL and LOOKUP as the datatype their formula asks for.
TEST_F(Sql, SqlAndLookupTakeAColumnWithNoTypeAsTheDatatypeAsked) {
  auto hand = [&](const char* nam, const char* sql) {
    inp* q = qry(nam, 53);
    q->sql = dupstr(app(), sql);
    q->flg |= QRF_HAND;
    return q;
  };
  ses()->rptqry = hand("Sales", "select region from sales where qtr = 'Q1' order by region");
  hand("Nothing", "select max(amount) from sales where region = 'North'");
  // East comes first, with no amount: the column's first value is null.
  hand("Pairs", "select region, CASE WHEN region = 'West' THEN amount END from sales order by region, amount DESC");
  col("Region", DT_TXT, 1);
  fml("S", "SQL(Nothing, 0)");
  fml("L", "LOOKUP(Region, Pairs, 0)");
  sct(SCT_BDY, {"Region", "S", "L"});
  ASSERT_EQ(run(53), 1) << out();
  EXPECT_EQ(out(), "B Region=East S= L=\nB Region=West S= L=7\n");
  EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
}
