// Value conversions: the matrix of every source and target datatype with its edge rules,
// NULLs, the Text hand-over, copies, formatting with user pictures (numbers, currency with
// negative sections, percent, dates, times, named codes under two [intl] settings), text ->
// date -> text round trips, the date range check, dates from year and month, parameter
// checks and the SQL timestamp form.
#include "engine/engcvt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "engfix.h"
#include "engine/engbkt.h"
#include "engine/engexe.h"
#include "ovlib/ovlib.h"
#include "ovlib/ovtest.h"

namespace {

// Dates are day counts in a double: the whole part is the day, the fraction the time since
// midnight, so adding 0.5 gives noon of the same day.
constexpr double JAN5_94 = 2449358;  // 5 January 1994

// The [intl] settings and the datatype names must be in place before any conversion runs.
// NamedCodesFollowTheMachinesIntlValues ends with the German settings still on, so they are put
// back both before and after a test; otherwise texts such as "1/5/94" would come out differently
// in the next one.
class Cvt : public kaldotest::EngTest {
 protected:
  void SetUp() override {
    EngTest::SetUp();
    ov::setintl(nullptr);
    lodtypnam(app());
  }
  void TearDown() override {
    ov::setintl(nullptr);
    EngTest::TearDown();
  }

  // A value as a short text: datatype letter and payload, or "NULL" with the datatype.
  static std::string show(const val* v) {
    // The NULL test comes before the payload is read, so a NULL Number shows as "NULL Number" and
    // not as some number. Fifteen significant digits keep a date's fraction visible, as in "D
    // 2449358.5".
    const ITM& i = v->itm;
    std::string typ = getdattypnam(i.dattyp);
    if (isnul(i)) return "NULL " + typ;
    switch (i.dattyp) {
      case DT_INT:
        return "I " + std::to_string(i.lng);
      case DT_TXT:
        return "T " + txtof(v);
      case DT_BOL:
        return "B " + std::to_string(i.bol);
      default: {
        char b[64];
        std::snprintf(b, sizeof b, "%c %.15g", i.dattyp == DT_NUM ? 'N' : i.dattyp == DT_DAT ? 'D' : 'K', i.dbl);
        return b;
      }
    }
  }

  // Converts through cvtanycpy into a fresh target, which leaves the source usable: the table rows
  // below convert one source five times over. The target is not released here, so a BucketTable
  // reference it took stays counted.
  std::string cvt(val* src, uint8_t dattyp) {
    val* dst = mk(dattyp);
    if (!cvtanycpy(ctx, src, dst)) return "fail";
    return show(dst);
  }

  // Formats into a new Text and cuts the two characters "T " that show puts in front. It suits
  // non-NULL results only: "NULL Text" would lose its first two letters, which is why the NULL
  // case below calls prcpic itself.
  std::string pic(val* src, const char* p) {
    val* dst = mk(DT_TXT);
    if (!prcpic(ctx, p, src, dst)) return "fail";
    return show(dst).substr(2);
  }
};

}  // namespace

TEST_F(Cvt, EveryDatatypeIntoEveryOther) {
  double id;
  // The second argument is the number of buckets, and the table is known afterwards by the id
  // written to id. The value made from it carries that id as its double payload.
  crebkttbl(app(), 1, &id);
  val* bkt = mkdbl(DT_BKT, id);  // holds the table's first reference
  const struct {
    val* src;
    const char *toint, *tonum, *totxt, *tobol, *todat;
  } rows[] = {
      {mkint(12), "I 12", "N 12", "T 12", "B 1", "D 12"},
      {mkint(0), "I 0", "N 0", "T 0", "B 0", "D 0"},
      {mkint(-7), "I -7", "N -7", "T -7", "B 1", "D -7"},
      {mktxt("1,234.5"), "I 1234", "N 1234.5", "T 1,234.5", "B 0", "fail"},
      {mktxt(" -42 "), "I -42", "N -42", "T  -42 ", "B 0", "fail"},
      {mktxt("t"), "I 0", "N 0", "T t", "B 1", "fail"},
      {mktxt("T "), "I 0", "N 0", "T T ", "B 0", "fail"},
      {mktxt("True"), "I 0", "N 0", "T True", "B 0", "fail"},
      {mktxt("1/5/94"), "I 1", "N 1", "T 1/5/94", "B 0", "D 2449358"},
      // Decimals only: no hexadecimal, "nan" or "inf".
      {mktxt("0x1A"), "I 0", "N 0", "T 0x1A", "B 0", "fail"},
      {mktxt("nan"), "I 0", "N 0", "T nan", "B 0", "fail"},
      {mktxt("-inf"), "I 0", "N 0", "T -inf", "B 0", "fail"},
      {mknum(12.9), "I 12", "N 12.9", "T 12.9", "B 1", "D 12.9"},
      {mknum(-12.9), "I -12", "N -12.9", "T -12.9", "B 1", "D -12.9"},
      {mknum(0), "I 0", "N 0", "T 0", "B 0", "D 0"},
      {mknum(1e12), "I -2147483648", "N 1000000000000", "T 1000000000000", "B 1", "D 1000000000000"},
      {mkbol(1), "I 1", "N 1", "T T", "B 1", "D 1"},
      {mkbol(0), "I 0", "N 0", "T F", "B 0", "D 0"},
      {mkdat(JAN5_94 + 0.5), "I 2449358", "N 2449358.5", "T 1/5/94", "B 1", "D 2449358.5"},
      {bkt, "I 1", "N 1", "T 1", "B 1", "D 1"},
  };
  // Rules the rows fix: text to number reads the leading number and stops, so "1/5/94" gives 1 and
  // "abc"-like text gives 0 without failing. Text to Boolean compares the whole text, so "t" is
  // true but "T " and "True" are not. Number to Integer cuts toward zero, -12.9 giving -12, and
  // 1e12, too big for 32 bits, gives -2147483648. Text to Date is the one that can fail here.
  for (const auto& r : rows) {
    SCOPED_TRACE(show(r.src));
    EXPECT_EQ(cvt(r.src, DT_INT), r.toint);
    EXPECT_EQ(cvt(r.src, DT_NUM), r.tonum);
    EXPECT_EQ(cvt(r.src, DT_TXT), r.totxt);
    EXPECT_EQ(cvt(r.src, DT_BOL), r.tobol);
    EXPECT_EQ(cvt(r.src, DT_DAT), r.todat);
  }
  // Into BucketTable only a BucketTable goes; it takes a reference of its own.
  boxes().clear();
  EXPECT_EQ(cvt(bkt, DT_BKT), "K 1");
  // One reference belongs to bkt, the second to the copy just made inside cvt.
  EXPECT_EQ(fndbkttbl(app(), id)->refcnt, 2);
  EXPECT_EQ(cvt(mknum(1), DT_BKT), "fail");
  // The boxes were cleared after the rows, some of which fail on purpose, so the single box
  // counted here comes from the refused BucketTable conversion.
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("cnvbkt8"), std::string::npos);
  // No conversion into Unknown.
  EXPECT_EQ(cvt(mkint(1), DT_UNK), "fail");
  EXPECT_NE(boxes().back().text.find("cvtanyany2"), std::string::npos);
}

TEST_F(Cvt, ANullConvertsIntoANullOfTheTarget) {
  for (uint8_t from : {DT_INT, DT_TXT, DT_NUM, DT_BOL, DT_DAT, DT_BKT})
    for (uint8_t to : {DT_INT, DT_TXT, DT_NUM, DT_BOL, DT_DAT, DT_BKT}) {
      // The Text target starts with a content of its own, to show that a NULL result drops the old
      // text and does not just mark it. Pairs that fail with a real value, such as Number into
      // BucketTable, succeed for a NULL.
      val* dst = to == DT_TXT ? mktxt("old") : mk(to);
      ASSERT_EQ(cvtanyany(ctx, mknul(from), dst), 1);
      EXPECT_EQ(show(dst), std::string("NULL ") + getdattypnam(to));
      EXPECT_EQ(dst->itm.txt.ptr, nullptr);
    }
  val* dst = mk(DT_NUM);
  ASSERT_EQ(cvtanyany(ctx, nullptr, dst), 1);  // no source at all
  EXPECT_TRUE(isnul(dst->itm));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Cvt, TextIsHandedOverOrCopied) {
  val* src = mktxt("row text");
  // The buffer's address is kept because equal contents could not tell a hand-over from a copy.
  char* buf = src->itm.txt.ptr;
  val* dst = mktxt("old");
  ASSERT_EQ(cvtanyany(ctx, src, dst), 1);
  EXPECT_EQ(dst->itm.txt.ptr, buf);  // no copy
  EXPECT_EQ(dst->itm.txt.len, 8);
  // Were the pointer left in the source, two values would own one buffer and it could be freed
  // twice.
  EXPECT_EQ(src->itm.txt.ptr, nullptr);  // the source keeps nothing it could free
  val* cpy = mk(DT_TXT);
  // cvtanycpy is the counterpart to use when the source is still needed: same text, different
  // buffer.
  ASSERT_EQ(cvtanycpy(ctx, dst, cpy), 1);
  EXPECT_NE(cpy->itm.txt.ptr, buf);
  EXPECT_EQ(txtof(cpy), "row text");

  // In place: a Text made a Number frees its text once it is read.
  val* v = mktxt("2,500");
  // Source and target are the same value here, so the text has to be read before the number
  // replaces it.
  ASSERT_EQ(mngnum(ctx, v, DT_NUM), 1);
  EXPECT_EQ(show(v), "N 2500");

  // cpyv takes the source's datatype and a copy.
  double id;
  crebkttbl(app(), 1, &id);
  val* bkt = mkdbl(DT_BKT, id);
  val* into = mktxt("was text");
  ASSERT_EQ(cpyv(ctx, bkt, into), 1);
  EXPECT_EQ(show(into), "K 1");
  EXPECT_EQ(fndbkttbl(app(), id)->refcnt, 2);
  // Overwriting a BucketTable value must give its reference back, or the count would stay at 2 and
  // the table would outlive its users.
  ASSERT_EQ(cpyv(ctx, mktxt("copied"), into), 1);  // the reference goes with the old payload
  EXPECT_EQ(show(into), "T copied");
  EXPECT_EQ(fndbkttbl(app(), id)->refcnt, 1);
  ASSERT_EQ(cpyv(ctx, mknul(DT_NUM), into), 1);
  EXPECT_TRUE(isnul(into->itm));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Cvt, UserPicturesFormatByDatatype) {
  // A second section after the semicolon formats negative numbers and brings its own sign, so
  // -1234.5 becomes "($1,234.50)" with no minus. Percent multiplies by 100 before rounding: 0.256
  // under "0%" is 25.6, shown as 26%. The letter case of a month code carries over to the name:
  // Mmm gives Jan, MMM gives JAN. After an hour, mm means minutes.
  const struct {
    val* src;
    const char* pic;
    const char* want;
  } cases[] = {
      {mknum(1234.567), "0", "1235"},
      {mknum(1234.567), "0.00", "1234.57"},
      {mknum(1234.567), "#,##0", "1,235"},
      {mknum(1234.567), "#,##0.00", "1,234.57"},
      {mknum(1234.5), "$#,##0.00;($#,##0.00)", "$1,234.50"},
      {mknum(-1234.5), "$#,##0.00;($#,##0.00)", "($1,234.50)"},
      {mknum(-1234.5), "$#,##0;($#,##0)", "($1,235)"},
      {mknum(0.256), "0%", "26%"},
      {mknum(0.256), "0.00%", "25.60%"},
      {mkint(-1234567), "#,##0", "-1,234,567"},
      {mkbol(1), "0", "1"},
      {mkdbl(DT_BKT, 7), "0.0", "7.0"},
      {mkdat(JAN5_94), "m/d/yy", "1/5/94"},
      {mkdat(JAN5_94), "mm/dd/yyyy", "01/05/1994"},
      {mkdat(JAN5_94), "d-Mmm-yy", "5-Jan-94"},
      {mkdat(JAN5_94), "dd-MMM-yy", "05-JAN-94"},
      {mkdat(JAN5_94), "Dddd, Mmmm dd, yyyy", "Wednesday, January 05, 1994"},
      {mkdat(JAN5_94), "Short Date", "1/5/94"},  // a display name is its code
      {mkdat(JAN5_94), "GD", "1/5/94"},
      {mkdat(0.75), "h:mm AM/PM", "6:00 PM"},
      {mkdat((13 * 60 + 7 + 9.25 / 60.0) / 1440.0), "h:mm:ss.ssss AM/PM", "1:07:09.2500 PM"},
      {mktxt("as it is"), "0.00", "as it is"},  // a Text is not formatted
      {mknum(2.5), "", "2.5"},                  // no picture: the plain conversion
      // No number: the formatter's error text stands in its place, and the run goes on.
      {mknum(std::nan("")), "#,##0.00", "The value nan cannot be shown with the picture '#,##0.00'."},
  };
  for (const auto& c : cases) EXPECT_EQ(pic(c.src, c.pic), c.want) << c.pic;
  EXPECT_EQ(cvt(mknum(std::nan("")), DT_TXT), "T The value nan cannot be shown with the picture ''.");
  // A value that cannot be shown puts its message into the result and opens no box, unlike a
  // malformed picture, which fails further down.
  EXPECT_TRUE(boxes().empty());

  val* n = mk(DT_TXT);
  // A NULL stays NULL whatever the picture; it does not become an empty or zero text.
  ASSERT_EQ(prcpic(ctx, "0.00", mknul(DT_NUM), n), 1);
  EXPECT_TRUE(isnul(n->itm));
  EXPECT_EQ(prcpic(ctx, "0.00", mknum(1), mk(DT_NUM)), 0);  // the target must be a Text
  EXPECT_NE(boxes().back().text.find("prcpic8"), std::string::npos);
  boxes().clear();
  // This count is what the message below reports as "Row 9."
  ctx->rowcnt = 9;
  app()->runctx = ctx;
  // The lone quote opens a literal that is not closed, so the picture itself is refused and prcpic
  // returns 0.
  EXPECT_EQ(pic(mknum(1), "0.00\""), "fail");  // not a picture of the language
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("Data conversion error."), std::string::npos);
  EXPECT_NE(boxes()[0].text.find("Format string was '0.00\"'. Row 9."), std::string::npos);
  app()->runctx = nullptr;
}

TEST_F(Cvt, NamedCodesFollowTheMachinesIntlValues) {
  ov::ovintl de = ovtest::german();
  // 13:07:09 as a fraction of a day: 787 minutes plus 9/60 of a minute, divided by 1440.
  // Subtracting JAN5_94 again leaves the bare time, which the "Time" case needs.
  const double when = JAN5_94 + (13 * 60 + 7 + 9 / 60.0) / 1440.0;
  const struct {
    val* src;
    const char* pic;
    const char *us, *german;
  } cases[] = {
      {mknum(1234.5), "General", "1,234.50", "1.234,50"},
      {mknum(1234.5), "Currency", "$1,234.50", "1.234,50 DM"},
      {mknum(-1234.5), "GC", "($1,234.50)", "-1.234,50 DM"},
      {mkdat(JAN5_94), "GD", "1/5/94", "05.01.1994"},
      {mkdat(when - JAN5_94), "Time", "1:07:09 PM", "13:07:09"},
      {mkdat(when), "GDT", "1/5/94 1:07:09 PM", "05.01.1994 13:07:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(pic(c.src, c.pic), c.us) << c.pic;
  // The same values and pictures run again with nothing else reloaded, so the named codes must
  // look up the settings at the time of formatting.
  ov::setintl(&de);
  for (const auto& c : cases) EXPECT_EQ(pic(c.src, c.pic), c.german) << c.pic;
  // A date with no picture is turned into text, and back, in the machine's short form.
  EXPECT_EQ(cvt(mkdat(JAN5_94), DT_TXT), "T 05.01.1994");
  // Day comes first under these settings: the result is 5 January, not 1 May.
  EXPECT_EQ(cvt(mktxt("05.01.1994"), DT_DAT), "D 2449358");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Cvt, DatesSurviveTheRoundTripThroughEveryDatePicture) {
  const double noon = JAN5_94 + 0.5;
  const double tod = (13 * 60 + 7 + 9 / 60.0) / 1440.0;
  // Each value holds no more than its picture can show: whole days for date pictures, a fraction
  // below 1 for time pictures, both for combined ones. Anything else would be lost in the text and
  // could not come back. The last two rows are the first and last days of the calendar.
  const struct {
    const char* pic;
    double v;
  } cases[] = {
      {"m/d/yy", JAN5_94},
      {"mm/dd/yyyy", JAN5_94},
      {"d-Mmm-yy", JAN5_94},
      {"dd-MMM-yy", JAN5_94},
      {"Dddd d-Mmmm-yyyy", JAN5_94},
      {"Dddd, Mmmm dd, yyyy", JAN5_94},
      {"GD", JAN5_94},
      {"Short Date", JAN5_94},
      {"GL", JAN5_94},
      {"Long Date", JAN5_94},
      {"yyyy-mm-dd", JAN5_94},
      {"Dddd, Mmmm dd, yyyy hh:mm:ss", JAN5_94 + tod},
      {"GDT", noon},
      {"GLT", noon},
      {"Time", tod},
      {"h:mm AM/PM", 0.75},
      {"h:mm:ss.ssss AM/PM", tod},
      {SQLDATPIC, JAN5_94 + tod},
      {"yyyy-mm-dd", DATMIN},
      {"mm/dd/yyyy", DATEND - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pic);
    char* txt;
    ASSERT_EQ(cvtdatstr(app(), c.v, c.pic, &txt), 1);
    double back;
    ASSERT_EQ(cvtstrdat(app(), txt, c.pic, &back), 1) << txt;
    // One millionth of a day is about 0.09 seconds, enough for rounding in the time parts but far
    // less than a whole second.
    EXPECT_NEAR(back, c.v, 1e-6) << txt;
    char* again;
    // Formatting the value read back must give the same text, which catches a result that is
    // within tolerance but falls just below a second or a day.
    ASSERT_EQ(cvtdatstr(app(), back, c.pic, &again), 1);
    EXPECT_STREQ(again, txt);
    fresiz(app(), txt);
    fresiz(app(), again);
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Cvt, DatesOutsideTheRangeAreRefused) {
  // Two ranges are accepted: 0 to 1 inclusive, for times without a date, and DATMIN up to but not
  // including DATEND. The gap between them is refused, so 2.0 fails.
  const struct {
    double v;
    bool ok;
  } cases[] = {{0.5, true},     {0, true},      {1.0, true},           {2.0, false},
               {-0.1, false},   {DATMIN, true}, {DATMIN - 0.5, false}, {DATEND - 0.01, true},
               {DATEND, false}, {1e300, false}};
  for (const auto& c : cases) {
    boxes().clear();
    // Null beforehand, because the free below runs for refused dates too.
    char* txt = nullptr;
    EXPECT_EQ(cvtdatstr(app(), c.v, "GD", &txt), c.ok) << c.v;
    fresiz(app(), txt);
    if (c.ok) {
      EXPECT_TRUE(boxes().empty());
      continue;
    }
    // Two boxes: the range check's, then the caller's.
    ASSERT_EQ(boxes().size(), 2u) << c.v;
    // rfind with position 0 tests whether the text begins with the phrase; the rest holds the
    // value.
    EXPECT_EQ(boxes()[0].text.rfind("Invalid date value (", 0), 0u);
    EXPECT_EQ(boxes()[1].text.rfind("Error converting numeric value '", 0), 0u);
  }
  int16_t part;
  boxes().clear();
  EXPECT_EQ(getdatday(ctx, 2.0, &part), 0);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].text, "Error in Day(2.000000) function.");
}

TEST_F(Cvt, DatePartsAndDatesFromYearMonthAndDay) {
  int16_t d, m, y;
  // The fraction must not round the day up: 0.9 past midnight is still the 5th.
  ASSERT_EQ(getdatday(ctx, JAN5_94 + 0.9, &d), 1);
  ASSERT_EQ(getdatmon(ctx, JAN5_94, &m), 1);
  ASSERT_EQ(getdatyr(ctx, JAN5_94, &y), 1);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(y, 1994);
  // Expected dates are read from text, so the check does not lean on mkdatymd itself.
  auto ymd = [&](const char* txt) {
    double v;
    EXPECT_EQ(cvtstrdat(app(), txt, "yyyy-mm-dd", &v), 1) << txt;
    return v;
  };
  // Months and days outside their range carry over. Month 25 of 2000 is 24 months after January
  // 2000, so January 2002; month 0 is the December before, and month -11 is January 1999. 31
  // February 2001 runs 3 days past the 28th to 3 March, and day 0 of March is the last day of
  // February.
  const struct {
    int32_t yr, mon, day;
    const char* want;
  } cases[] = {
      {2000, 0, 1, "1999-12-01"},  {2000, 25, 1, "2002-01-01"},  {2001, 2, 31, "2001-03-03"},
      {2000, 2, 29, "2000-02-29"}, {2000, 3, 0, "2000-02-29"},   {2000, -11, 1, "1999-01-01"},
      {2000, 13, 1, "2001-01-01"}, {2000, -12, 1, "1998-12-01"}, {1994, 1, 5, "1994-01-05"},
  };
  for (const auto& c : cases) {
    double v;
    ASSERT_EQ(mkdatymd(ctx, c.yr, c.mon, c.day, &v), 1) << c.yr << "-" << c.mon;
    EXPECT_EQ(v, ymd(c.want)) << c.yr << "-" << c.mon << "-" << c.day;
  }
  double v;
  EXPECT_EQ(mkdatymd(ctx, 10000, 1, 1, &v), 0);  // beyond the calendar
  EXPECT_NE(boxes().back().text.find("Error converting text value '10000- 1-01' to date"), std::string::npos);
  // Today and now read the clock.
  double today, now;
  ASSERT_EQ(getdattdy(ctx, &today), 1);
  ASSERT_EQ(getdatnow(ctx, &now), 1);
  EXPECT_EQ(today, std::floor(today));
  EXPECT_GE(now, today);
  // The clock is read twice. If midnight passes in between, now lies just beyond today + 1, so the
  // bound is two days.
  EXPECT_LT(now, today + 2);
  double t = gettimday();
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 1.0);
}

TEST_F(Cvt, ParameterTextsAreChecked) {
  const struct {
    uint8_t dattyp;
    const char *txt, *pic;
    unsigned msg;  // 0 = accepted
  } cases[] = {
      {DT_NUM, "1000", "", 0},
      {DT_NUM, "1,000", "", S_BADNUM},
      {DT_NUM, "-2.5", "", 0},
      {DT_NUM, "", "", 0},
      {DT_NUM, "abc", "", S_BADNUM},
      {DT_DAT, "", "mm/dd/yyyy", 0},
      {DT_DAT, "01/05/1994", "mm/dd/yyyy", 0},
      {DT_DAT, "someday", "mm/dd/yyyy", S_BADDAT},
      {DT_DAT, "1/5/94", "Short Date", 0},
      {DT_TXT, "anything", "", 0},
  };
  for (const auto& c : cases) {
    boxes().clear();
    // cct checks typed parameters more strictly than the value conversions: a thousands comma is
    // refused here, while an empty number or date is accepted.
    EXPECT_EQ(cct(app(), c.dattyp, c.txt, c.pic), c.msg == 0) << c.txt;
    std::string want = c.msg == S_BADNUM   ? std::string("Invalid numeric value (") + c.txt + "). Please retype number."
                       : c.msg == S_BADDAT ? std::string("Invalid date value (") + c.txt + "). Please retype date."
                                           : "";
    // An accepted text has to be silent too, as an unexpected box would differ from the empty
    // want.
    EXPECT_EQ(boxes().empty() ? "" : boxes()[0].text, want);
  }
  // The same thousands comma reads fine as a value.
  EXPECT_EQ(cvt(mktxt("1,000"), DT_INT), "I 1000");
  // Starts at 9 so that the 0.0 below shows the empty text was really turned into zero.
  double d = 9;
  EXPECT_EQ(wctd(app(), "", "0.00", &d), 1);
  EXPECT_EQ(d, 0.0);
  // A parameter's value text into its value.
  val* n = mk(DT_NUM);
  // Unlike cct, ctv reads past the thousands comma. With a null picture, as in the next case, a
  // date is read in the machine's short form.
  ASSERT_EQ(ctv(ctx, "1,234.5", "#,##0.00", n), 1);
  EXPECT_EQ(show(n), "N 1234.5");
  val* dt = mk(DT_DAT);
  ASSERT_EQ(ctv(ctx, "1/5/94", nullptr, dt), 1);
  EXPECT_EQ(show(dt), "D 2449358");
  val* tx = mktxt("old");
  ASSERT_EQ(ctv(ctx, "new", nullptr, tx), 1);
  EXPECT_EQ(show(tx), "T new");
  boxes().clear();
  EXPECT_EQ(ctv(ctx, "12", nullptr, mk(DT_NUM)), 1);
  EXPECT_EQ(ctv(ctx, "twelve", "0", mk(DT_NUM)), 0);
  // The successful "12" before it adds no box, so this one belongs to "twelve".
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Error converting text value 'twelve' to number in row 0.  Format string was '0'.");
  EXPECT_EQ(ctv(ctx, "12", nullptr, mk(DT_INT)), 0);  // parameters are never Integers
  EXPECT_NE(boxes().back().text.find("ctv0"), std::string::npos);
}

TEST_F(Cvt, SqlTimestampsAndDisplayTexts) {
  // The text is read in the machine's short date form and written as a bracketed timestamp with a
  // zero time. The result is the caller's to free, and null means failure.
  char* sql = cvtdatsql(app(), "1/5/94");
  ASSERT_NE(sql, nullptr);
  EXPECT_STREQ(sql, "[d'1994-01-05 00:00:00.000000']");
  char* back = cvtsqldat(app(), sql);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back, "1/5/94");
  fresiz(app(), sql);
  fresiz(app(), back);
  EXPECT_EQ(cvtdatsql(app(), "not a date"), nullptr);
  EXPECT_EQ(boxes().back().text,
            "Failed to interpret date (not a date) using Windows Control Panel Short Date format.");
  // The way back accepts the bracketed form; a plain date is refused.
  EXPECT_EQ(cvtsqldat(app(), "1/5/94"), nullptr);
  EXPECT_EQ(boxes().back().text, "Internal error. Failed to interpret date.");

  const char* txt;
  // The text comes from the third argument for a Text and from the double otherwise. The result is
  // not freed by the caller, in contrast to the two conversions above.
  ASSERT_EQ(cvtvaltxt(app(), DT_NUM, nullptr, 12.5, &txt), 1);
  EXPECT_STREQ(txt, "12.5");
  ASSERT_EQ(cvtvaltxt(app(), DT_DAT, nullptr, JAN5_94, &txt), 1);
  EXPECT_STREQ(txt, "1/5/94");
  ASSERT_EQ(cvtvaltxt(app(), DT_TXT, "as fetched", 0, &txt), 1);
  EXPECT_STREQ(txt, "as fetched");
}

// Needs just an application, no engine context, so it stands outside the fixture and loads the
// names itself.
TEST(DatatypeNames, ForMessagesAndTraces) {
  kaldotest::TestApp t;
  ASSERT_EQ(lodtypnam(t.app()), 1);
  const struct {
    uint8_t cod;
    const char* nam;
  } cases[] = {{0, "Integer"}, {1, "Text"},         {2, "Unknown"}, {8, "Number"},   {9, "Boolean"},
               {10, "Date"},   {11, "BucketTable"}, {3, "Unknown"}, {255, "Unknown"}};
  // Codes that belong to no datatype, such as 3 and 255, get the same name as the real Unknown
  // code 2, so a message can be built from any of these.
  for (const auto& c : cases) EXPECT_STREQ(getdattypnam(c.cod), c.nam);
}
