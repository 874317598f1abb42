// The run engine over known rows: sections in report order, group breaks, aggregates shown
// in headers and footers, running values, percent of total and rank, repeated values,
// page sections, the stop and resume of the page composer, and the release of every value.
#include "engine/eng.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engfix.h"
#include "rptfix.h"
#include "shell/mcrdef.h"
#include "shell/mcreng.h"
#include "win16/message.h"
#include "win16/window.h"

using kaldotest::cell;

namespace {

// Runs small reports through the engine and compares the recorder's text with the expected report.
// A test gives the input columns and rows, then the fields, parameters and formulas, then the
// sections that show them, and calls run(). Settings of the recorder, such as a page size or a
// stop position, must be in place before run(), and a second run in one test needs rec().clear()
// first, since output and counts add up.
class Run : public kaldotest::RptTest {};

// The row counts at which a window's posted messages were handled.
std::vector<uint32_t> handled;
// Notes how many rows the run had read when a message arrived, or 0 when no run is active, which
// lets a test see at which rows the engine let messages through.
win::LRESULT countproc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  if (m == win::WM_USER) {
    appctx* a = getappctx();
    handled.push_back(a && a->runctx ? a->runctx->rowcnt : 0);
    return 0;
  }
  return win::DefWindowProc(w, m, wp, lp);
}

}  // namespace

TEST_F(Run, BodyShowsEveryRowInOrder) {
  cols({DT_TXT, DT_NUM});
  row({"Ann", 10});
  row({"Bob", 20.5});
  row({"Cid", -3});
  // The last argument is the input column, counted from 1.
  col("Name", DT_TXT, 1);
  col("Amount", DT_NUM, 2);
  sct(SCT_BDY, {"Name", "Amount"});
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(out(), "B Name=Ann Amount=10\nB Name=Bob Amount=20.5\nB Name=Cid Amount=-3\n");
  EXPECT_EQ(rec().opn, 1);
  EXPECT_EQ(rec().cls, 1);
  // The recorder starts with failed at -1, so 0 also proves that the closing step ran.
  EXPECT_EQ(rec().failed, 0);
}

TEST_F(Run, GroupTotalsInHeadersAndFooters) {
  cols({DT_TXT, DT_NUM});
  for (auto r : {std::pair<const char*, int>{"East", 10}, {"East", 20}, {"East", 30}, {"West", 5}, {"West", 15}})
    row({r.first, r.second});
  col("Region", DT_TXT, 1);
  col("Amount", DT_NUM, 2);
  fml("Cnt", "COUNT(1)");
  fml("Tot", "SUM(Amount, 1)");
  fml("Avg", "AVG(Amount, 1)");
  fml("Mx", "MAX(Amount, 1)");
  fml("Mn", "MIN(Amount, 1)");
  // VAR divides by the count less one: East deviates by -10, 0 and 10, so 200 / 2 = 100. West
  // gives 50 / 1 = 50, whose root rounds to 7.0711.
  fml("Vr", "VAR(Amount, 1)");
  fml("Sd", "ROUND(STDEV(Amount, 1), 4)");
  fml("Grand", "SUM(Amount, REPORT)");
  // Tot stands in the header, ahead of the rows it sums, so the header can be placed only once the
  // whole group has been read.
  sct(SCT_GHD, {"Region", "Tot"}, 1, {"Region"});
  sct(SCT_BDY, {"Amount"});
  sct(SCT_GFT, {"Cnt", "Tot", "Avg", "Mx", "Mn", "Vr", "Sd"}, 1);
  sct(SCT_RFT, {"Grand"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(),
            "GH1 Region=East Tot=60\n"
            "B Amount=10\nB Amount=20\nB Amount=30\n"
            "GF1 Cnt=3 Tot=60 Avg=20 Mx=30 Mn=10 Vr=100 Sd=10\n"
            "GH1 Region=West Tot=20\n"
            "B Amount=5\nB Amount=15\n"
            "GF1 Cnt=2 Tot=20 Avg=10 Mx=15 Mn=5 Vr=50 Sd=7.0711\n"
            "RF Grand=80\n");
  EXPECT_TRUE(boxes().empty());
  EXPECT_NE(ses()->rptflg & RSF_SUMHDR, 0);
}

// Equal values deviate by nothing: rounding never leaves a variance below 0, so no root
// of a negative number fails the run.
TEST_F(Run, DeviationsOfEqualValuesAreZero) {
  cols({DT_NUM});
  // 0.7 has no exact binary form, so sums of it and of its square can carry rounding errors; a
  // value such as 0.5 would not put this to the test.
  for (int i = 0; i < 5; ++i) row({0.7});
  col("X", DT_NUM, 1);
  fml("Sd", "STDEV(X, REPORT)");
  fml("Sp", "STDEVP(X, REPORT)");
  fml("Vr", "VAR(X, REPORT)");
  fml("Vp", "VARP(X, REPORT)");
  sct(SCT_BDY, {"X"});
  sct(SCT_RFT, {"Sd", "Sp", "Vr", "Vp"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(), "B X=0.7\nB X=0.7\nB X=0.7\nB X=0.7\nB X=0.7\nRF Sd=0 Sp=0 Vr=0 Vp=0\n");
  EXPECT_TRUE(boxes().empty());
}

// Without input not even the report header and footer come out, yet the run succeeds and the
// composer is still closed once.
TEST_F(Run, NoRowsOutputsNothing) {
  cols({DT_NUM});
  col("Amount", DT_NUM, 1);
  fml("Tot", "SUM(Amount, REPORT)");
  sct(SCT_RHD, {"Tot"});
  sct(SCT_BDY, {"Amount"});
  sct(SCT_RFT, {"Tot"});
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(rec().cls, 1);
  EXPECT_EQ(rec().failed, 0);
}

TEST_F(Run, OneRowRunsEverySectionOnce) {
  cols({DT_TXT, DT_NUM});
  row({"East", 4});
  col("Region", DT_TXT, 1);
  col("Amount", DT_NUM, 2);
  fml("Cnt", "COUNT(REPORT)");
  // The count is shown ahead of the row it counts, so the report header has to wait for the end of
  // the input.
  sct(SCT_RHD, {"Cnt"});
  sct(SCT_GHD, {"Region"}, 1, {"Region"});
  sct(SCT_BDY, {"Amount"});
  sct(SCT_GFT, {"Region"}, 1);
  sct(SCT_RFT, {"Cnt"});
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(out(), "RH Cnt=1\nGH1 Region=East\nB Amount=4\nGF1 Region=East\nRF Cnt=1\n");
}

TEST_F(Run, RunningValuesRestartAtEachGroup) {
  cols({DT_TXT, DT_NUM});
  for (auto r : {std::pair<const char*, int>{"A", 1}, {"A", 2}, {"A", 3}, {"B", 10}, {"B", 20}})
    row({r.first, r.second});
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  fml("RC", "RUNNINGCOUNT(1)");
  fml("RS", "RUNNINGSUM(X, 1)");
  // RT spans the report and goes on over the group break: 6 from group A plus 10 gives 16, while
  // RC and RS start again at 1 and 10.
  fml("RT", "RUNNINGSUM(X, REPORT)");
  sct(SCT_GHD, {"Grp"}, 1, {"Grp"});
  sct(SCT_BDY, {"X", "RC", "RS", "RT"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(),
            "GH1 Grp=A\n"
            "B X=1 RC=1 RS=1 RT=1\nB X=2 RC=2 RS=3 RT=3\nB X=3 RC=3 RS=6 RT=6\n"
            "GH1 Grp=B\n"
            "B X=10 RC=1 RS=10 RT=16\nB X=20 RC=2 RS=30 RT=36\n");
}

TEST_F(Run, PercentOfTotalAndRankWithTies) {
  cols({DT_TXT, DT_NUM});
  // The values add up to 100, so each percentage equals its X. The two 30s share rank 1, the 20
  // comes third because two values are larger, and the 10s share rank 4.
  for (auto r : {std::pair<const char*, int>{"a", 10}, {"b", 30}, {"c", 20}, {"d", 30}, {"e", 10}})
    row({r.first, r.second});
  col("Nam", DT_TXT, 1);
  col("X", DT_NUM, 2);
  fml("Pct", "ROUND(PERCENTOFTOTAL(X, REPORT) * 100, 1)");
  fml("Rnk", "RANK(X, REPORT)");
  sct(SCT_BDY, {"Nam", "X", "Pct", "Rnk"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(),
            "B Nam=a X=10 Pct=10 Rnk=4\n"
            "B Nam=b X=30 Pct=30 Rnk=1\n"
            "B Nam=c X=20 Pct=20 Rnk=3\n"
            "B Nam=d X=30 Pct=30 Rnk=1\n"
            "B Nam=e X=10 Pct=10 Rnk=4\n");
  EXPECT_NE(ses()->rptflg & RSF_PCTTOT, 0);
  EXPECT_NE(ses()->rptflg & RSF_RANK, 0);
}

// RANK holds a value per row for as many rows as there are, past the 16-bit blocks that
// once bounded it (16,380 rows with 4-byte pointers, 8,190 with 8-byte ones).
TEST_F(Run, RankOverTwentyThousandRows) {
  const int rows = 20000;
  cols({DT_NUM});
  // 7919 shares no factor with 20000, so the remainders run through 0 to 19999 without a repeat,
  // and the largest product, about 158 million, still fits an int.
  for (int i = 0; i < rows; ++i) row({double((i * 7919) % rows)});  // every value once, shuffled
  col("X", DT_NUM, 1);
  fml("Rnk", "RANK(X, REPORT)");
  sct(SCT_BDY, {"X", "Rnk"});
  ASSERT_EQ(run(), 1);
  std::string o = out();
  size_t lines = 0, wrong = 0;
  for (size_t at = 0, nl; (nl = o.find('\n', at)) != std::string::npos; at = nl + 1, ++lines) {
    // A line that does not parse keeps both at -1 and counts as wrong, since -1 is not 20000 + 1.
    int x = -1, rnk = -1;
    std::sscanf(o.c_str() + at, "B X=%d Rnk=%d", &x, &rnk);
    // With distinct values from 0 up, 19999 ranks 1 and 0 ranks 20000.
    if (rnk != rows - x) ++wrong;  // the largest ranks 1
  }
  EXPECT_EQ(lines, size_t(rows));
  EXPECT_EQ(wrong, 0u);
  EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
}

TEST_F(Run, PercentOfAGroupTotal) {
  cols({DT_TXT, DT_NUM});
  // Group A totals 4, giving 1/4 and 3/4. Group B totals 0, where the share is expected to be 0
  // and not a failed division or an empty text.
  for (auto r : {std::pair<const char*, int>{"A", 1}, {"A", 3}, {"B", 0}, {"B", 0}}) row({r.first, r.second});
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  fml("Pct", "PERCENTOFTOTAL(X, 1)");
  sct(SCT_GHD, {"Grp"}, 1, {"Grp"});
  sct(SCT_BDY, {"X", "Pct"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(), "GH1 Grp=A\nB X=1 Pct=0.25\nB X=3 Pct=0.75\nGH1 Grp=B\nB X=0 Pct=0\nB X=0 Pct=0\n");
}

TEST_F(Run, IntervalGroupsAndCaseSensitiveBreaks) {
  cols({DT_NUM, DT_TXT});
  for (auto r : {std::pair<int, const char*>{3, "abc"}, {8, "ABC"}, {12, "ABd"}, {-2, "ABd"}}) row({r.first, r.second});
  col("N", DT_NUM, 1);
  col("T", DT_TXT, 2);
  fml("Cnt", "COUNT(1)");
  docobj* g = sct(SCT_GHD, {"N"}, 1, {"N"});
  sctrec(g)->grpby = BI_NUM;
  // The interval decides the breaks but not the text: the header shows the first row's own value,
  // 3.
  sctrec(g)->grpbyarg = 10;
  // A break at level 1 also starts level 2 anew, so "ABd" gets a second header under -2 although
  // the text did not change.
  sct(SCT_GHD, {"T"}, 2, {"T"});
  sct(SCT_GFT, {"Cnt"}, 1);
  ASSERT_EQ(run(), 1) << out();
  // 3 and 8 are one group of ten; "abc" and "ABC" differ; -2 starts a group of its own.
  EXPECT_EQ(
      out(),
      "GH1 N=3\nGH2 T=abc\nGH2 T=ABC\nGF1 Cnt=2\nGH1 N=12\nGH2 T=ABd\nGF1 Cnt=1\nGH1 N=-2\nGH2 T=ABd\nGF1 Cnt=1\n");
}

TEST_F(Run, RepeatedValuesShowOncePerGroup) {
  cols({DT_TXT, DT_NUM});
  for (auto r : {std::pair<const char*, int>{"A", 1}, {"A", 1}, {"A", 2}, {"B", 2}}) row({r.first, r.second});
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  sct(SCT_GHD, {"Grp"}, 1, {"Grp"});
  // FLD_ONCE marks a value equal to the one before, which the recorder prints in brackets. The
  // last row has X=2 like the row before it but shows it again, because group B has begun.
  sct(SCT_BDY, {"Grp", "X"}, 1, {}, FLD_ONCE);
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(out(), "GH1 Grp=A\nB Grp=A X=1\nB Grp=[A] X=[1]\nB Grp=[A] X=2\nGH1 Grp=B\nB Grp=B X=2\n");
}

TEST_F(Run, PageSectionsShowThePageNumberAndTheRowsOfTheirPage) {
  cols({DT_TXT});
  for (const char* n : {"Ann", "Bob", "Cid"}) row({n});
  col("Name", DT_TXT, 1);
  fml("P", "PAGENUMBER()");
  sct(SCT_PHD, {"P", "Name"});
  sct(SCT_BDY, {"Name"});
  sct(SCT_PFT, {"Name", "P"});
  // Two placements fill a page, so Cid opens page 2 alone and its footer comes from the closing
  // step. The header takes its Name from the first row of the page, the footer from the last.
  rec().pagsiz = 2;
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(),
            "PH P=1 Name=Ann\nB Name=Ann\nB Name=Bob\nPF Name=Bob P=1\n"
            "PH P=2 Name=Cid\nB Name=Cid\nPF Name=Cid P=2\n");
}

TEST_F(Run, AStoppedOutputResumesWhereItStopped) {
  cols({DT_TXT, DT_NUM});
  for (auto r : {std::pair<const char*, int>{"A", 1}, {"A", 2}, {"B", 3}}) row({r.first, r.second});
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  fml("Tot", "SUM(X, 1)");
  sct(SCT_GHD, {"Grp", "Tot"}, 1, {"Grp"});
  sct(SCT_BDY, {"X"});
  const char* want = "GH1 Grp=A Tot=3\nB X=1\nB X=2\nGH1 Grp=B Tot=3\nB X=3\n";
  // The five placements are stopped after a group header (1 and 4), after a body row (2) and after
  // the very last one (5). Output must neither repeat nor lose a section, and even the stop at the
  // end takes one resume.
  for (long stop : {1, 2, 4, 5}) {
    rec().clear();
    // Set after clear(), which puts stopat back to -1.
    rec().stopat = stop;
    resumes_ = 0;
    ASSERT_EQ(run(), 1) << stop;
    EXPECT_EQ(out(), want) << stop;
    EXPECT_EQ(resumes_, 1) << stop;
    EXPECT_EQ(rec().cls, 1);
  }
}

TEST_F(Run, FailedOrCancelledOutputEndsTheRunAsFailed) {
  cols({DT_NUM});
  for (int i = 1; i <= 4; ++i) row({i});
  col("X", DT_NUM, 1);
  sct(SCT_BDY, {"X"});
  rec().failat = 2;
  EXPECT_EQ(run(), 0);
  // The failing placement is counted too, and none may follow it.
  EXPECT_EQ(rec().cnt, 2);
  EXPECT_EQ(rec().failed, 1);
  // Without this the count would go on from 2 and the old failure position would stay set.
  rec().clear();
  rec().cancelat = 3;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rec().cnt, 3);
  EXPECT_EQ(rec().failed, 1);
  // A cancelled run must still close the composer, and just once.
  EXPECT_EQ(rec().cls, 1);
}

TEST_F(Run, ParametersTakeTheirValueForTheRun) {
  cols({DT_NUM});
  row({2});
  row({5});
  col("X", DT_NUM, 1);
  prm("Rate", DT_NUM, "1.5");
  fml("Y", "X * Rate");
  sct(SCT_BDY, {"X", "Y", "Rate"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(), "B X=2 Y=3 Rate=1.5\nB X=5 Y=7.5 Rate=1.5\n");
  // A parameter not given by a client is asked for; without dialogs it takes its default.
  reset();
  t.app()->wnd.appflg |= APF_NOMSG;
  col("X", DT_NUM, 1);
  datobj* p = prm("Rate", DT_NUM, "9");
  // Makes the parameter count as not given. The "9" is then not used: Y comes out as 2 and 5, so
  // Rate stands at 0.
  p->stsflg &= ~DSF_SET;
  fml("Y", "X + Rate");
  sct(SCT_BDY, {"Y"});
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(out(), "B Y=2\nB Y=5\n");
}

TEST_F(Run, CrosstabColumnsInCategoryOrder) {
  cols({DT_TXT, DT_TXT, DT_NUM});
  // Q2 arrives before Q1, so the expected column order cannot come from the order of the rows.
  row({"East", "Q2", 20});
  row({"East", "Q1", 10});
  row({"East", "Q2", 1});
  row({"West", "Q3", 7});
  row({"West", "Q1", 5});
  col("Region", DT_TXT, 1);
  col("Qtr", DT_TXT, 2);
  col("Amount", DT_NUM, 3);
  crs("Qtr");
  fml("M", "SUM(Amount, 1, Qtr)");
  fml("C", "COUNT(1, BODY, Qtr)");
  fml("A", "AVG(Amount, 1, Qtr)");
  // East has 20 and 1 in Q2: the sum is 21, the mean 10.5 and the population variance 9.5 squared,
  // 90.25.
  fml("V", "VARP(Amount, 1, Qtr)");
  sct(SCT_RHD, {"Qtr"});
  sct(SCT_GHD, {"Region"}, 1, {"Region"});
  sct(SCT_GFT, {"Region", "M", "C", "A", "V"}, 1);
  // West has no Q2 and shows an empty text between the bars. East has no Q3, and a missing last
  // position adds no text at all.
  const char* want =
      "RH Qtr=Q1|Q2|Q3\nGH1 Region=East\nGF1 Region=East M=10|21 C=1|2 A=10|10.5 V=0|90.25\n"
      "GH1 Region=West\nGF1 Region=West M=5||7 C=1||1 A=5||7 V=0||0\n";
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(), want);
  EXPECT_EQ(ses()->crs->colcnt, 3);
  // Every instance waits for the end of the input; a stop of the page composer during that
  // final output keeps the rest pending for the resumed run.
  rec().clear();
  rec().stopat = 2;
  resumes_ = 0;
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(out(), want);
  EXPECT_EQ(resumes_, 1);
}

TEST_F(Run, NullInputsTakeNoPartInAggregates) {
  cols({DT_TXT, DT_NUM});
  for (auto r : {std::pair<const char*, int>{"A", 3}, {"A", 0}, {"A", 4}, {"B", 0}, {"B", 0}}) row({r.first, r.second});
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  fml("V", "IF(X = 0, MODULO(1, 0), X)");  // NULL where X is 0
  fml("S", "SUM(V, 1)");
  fml("A", "AVG(V, 1)");
  fml("M", "MAX(V, 1)");
  // COUNT takes rows, not values, so group A gives 3 although V is NULL in one of them. S is 3 + 4
  // = 7 and A is 7 / 2 = 3.5.
  fml("C", "COUNT(1)");
  // Group B has no value but NULL, so its sum is NULL and not 0, which this shows as 1.
  fml("N", "ISNULL(S)");
  fml("I", "IIF(V > 3, \"big\", \"small\")");  // a NULL condition: NULL, neither branch
  sct(SCT_GHD, {"Grp"}, 1, {"Grp"});
  sct(SCT_BDY, {"I"});
  sct(SCT_GFT, {"S", "A", "M", "C", "N"}, 1);
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(),
            "GH1 Grp=A\nB I=small\nB I=\nB I=big\nGF1 S=7 A=3.5 M=4 C=3 N=0\n"
            "GH1 Grp=B\nB I=\nB I=\nGF1 S= A= M= C=2 N=1\n");
}

TEST_F(Run, PreviousShowsTheValueBeforeAndTheFirstRowHasNone) {
  cols({DT_NUM});
  for (int i : {5, 7, 9}) row({i});
  col("X", DT_NUM, 1);
  fml("P", "PREVIOUS(X)");
  // The first row has nothing before it, and a difference with NULL is NULL, so D is empty there
  // and not 5.
  fml("D", "X - PREVIOUS(X)");
  sct(SCT_BDY, {"X", "P", "D"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(), "B X=5 P= D=\nB X=7 P=5 D=2\nB X=9 P=7 D=2\n");
}

TEST_F(Run, AMacroFunctionThatFailsFailsTheRun) {
  appctx* a = app();
  auto* m = static_cast<mcrdef*>(crestrsiz(a, 32, sizeof(mcrdef)));
  m->nam = dupstr(a, "Rate");
  // Dividing by nil makes the call itself fail at run time, on the second line of the source,
  // which the message must name.
  m->src = dupstr(a, "function Rate(x)\n  return x / nil\nend");
  m->restyp = DT_NUM;
  m->flg = MCF_FNC;
  m->prmcnt = 1;
  // The macro is hung into the session by hand, ahead of the formula that calls it by name.
  ses()->mcrhed = m;
  cols({DT_NUM});
  row({1});
  col("X", DT_NUM, 1);
  fml("R", "Rate(X)");
  sct(SCT_BDY, {"R"});
  EXPECT_EQ(run(), 0);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes()[0].text, "Rate: attempt to perform arithmetic on a nil value on line 2");
  EXPECT_EQ(rec().failed, 1);
  // The macro engine is closed before the record it worked from is freed, and the list head is
  // cleared last so that the session keeps no pointer to freed memory.
  clsmcreng(ses());
  frerec(a, m);
  ses()->mcrhed = nullptr;
}

TEST_F(Run, ACleanRunLeavesNothingForTheLeftOverCheck) {
  // The check reports through the trace log, so tracing must be on before the run.
  trcflg = TRC_E;
  cols({DT_TXT, DT_NUM});
  for (auto r : {std::pair<const char*, int>{"A", 1}, {"B", 2}}) row({r.first, r.second});
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  // The three formulas hold values in different ways: a group sum waiting in a header, a running
  // sum over the report, and the value of the row before.
  fml("S", "SUM(X, 1)");
  fml("R", "RUNNINGSUM(X, REPORT)");
  fml("P", "PREVIOUS(X)");
  sct(SCT_GHD, {"Grp", "S"}, 1, {"Grp"}, FLD_ONCE);
  sct(SCT_BDY, {"X", "R", "P"});
  ASSERT_EQ(run(), 1);
  rsttrcflg();
  std::string log = kaldotest::takelog(app());
  EXPECT_EQ(log.find("qbn"), std::string::npos);
  // Finding a state line proves that the log was written; without it, the missing "qbn" above
  // would prove nothing.
  EXPECT_NE(log.find("STATE=RPTFTR"), std::string::npos);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Run, TracesOfEveryLetterCoverARun) {
  trcflg = TRC_P | TRC_E | TRC_X | TRC_F;
  cols({DT_TXT, DT_NUM, DT_NUM});
  for (auto r : {std::pair<const char*, int>{"A", 1}, {"A", 2}, {"B", 3}}) row({r.first, r.second, r.second * 10});
  col("Grp", DT_TXT, 1);
  col("X", DT_NUM, 2);
  col("Y", DT_NUM, 3);
  col("X2", DT_NUM, 2);  // a second field of column 2 shares its cell
  fml("S", "SUM(X, 1)");
  // Y totals 60, so the shares are 10/60, 20/60 and 30/60.
  fml("P", "ROUND(PERCENTOFTOTAL(Y, REPORT), 4)");
  fml("L", "IIF(X > 1, UPCASE(Grp), \"-\")");
  fml("N", "PAGENUMBER()");
  sct(SCT_PHD, {"N", "Grp"});
  sct(SCT_GHD, {"Grp", "S"}, 1, {"Grp"});
  sct(SCT_BDY, {"X", "X2", "P", "L"});
  // Group headers count as placements too: page 1 holds the header of A and its first row, page 2
  // the second row and the header of B, page 3 the last row.
  rec().pagsiz = 2;
  ASSERT_EQ(run(), 1) << out();
  rsttrcflg();
  EXPECT_EQ(out(),
            "PH N=1 Grp=A\nGH1 Grp=A S=3\nB X=1 X2=1 P=0.1667 L=-\nPH N=2 Grp=A\nB X=2 X2=2 P=0.3333 L=A\n"
            "GH1 Grp=B S=3\nPH N=3 Grp=B\nB X=3 X2=3 P=0.5 L=B\n");
  // Taking the log hands over its text for the searches below, each of which names the missing
  // string if it fails.
  std::string log = kaldotest::takelog(app());
  for (const char* line : {"STATE=RPTHDR", "STATE=GRPHDR[1]", "STATE=PAGHDR", "bckoutsct begin",
                           "prcist2:", "frtred: inp=", "crelit TRUE", "Hdrsum for S", "engfilrun end"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_TRUE(boxes().empty());
}

// Waiting messages are handled during a run after the first and second rows and every tenth,
// at most ten each time.
TEST_F(Run, TheMessageQueueIsHandledAfterTheFirstRowsAndEveryTenth) {
  cols({DT_NUM});
  for (int i = 1; i <= 25; ++i) row({i});
  col("X", DT_NUM, 1);
  sct(SCT_BDY, {"X"});
  win::WNDCLASS wc;
  wc.lpfnWndProc = countproc;
  wc.lpszClassName = "RunTestCount";
  win::RegisterClass(&wc);
  win::HWND w =
      win::CreateWindow("RunTestCount", "", win::WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Empties the queue first, so that messages left from earlier do not use up part of the ten
  // handled at a time.
  win::MSG m;
  while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
  handled.clear();
  // Four stops of ten handle 40 messages. Posting 45 keeps the queue from running dry, so the
  // limit of ten shows even at the last stop.
  for (int i = 0; i < 45; ++i) win::PostMessage(w, win::WM_USER, 0, 0);
  ASSERT_EQ(run(), 1);
  std::vector<uint32_t> want;
  // Ten entries for each row count; 25 rows reach the 20th but not a 30th.
  for (uint32_t r : {1u, 2u, 10u, 20u}) want.insert(want.end(), 10, r);
  EXPECT_EQ(handled, want);
  // Five messages are still waiting after the run; the window goes and the loop below empties the
  // queue for the next test.
  win::DestroyWindow(w);
  while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
}

TEST_F(Run, CountsInHeadersShowTheirOwnGroup) {
  // A count shown in its group's header is complete only at the group's end; the header of
  // the next group shows that group's count, never a value already released.
  cols({DT_TXT, DT_TXT, DT_NUM});
  // The groups differ in size on purpose: East has two agents and three rows, North a single row
  // that begins and ends both levels, West two agents with one row each.
  for (auto r : {std::tuple<const char*, const char*, int>{"East", "Adams", 1},
                 {"East", "Adams", 2},
                 {"East", "Baker", 3},
                 {"North", "Cole", 4},
                 {"West", "Dunn", 5},
                 {"West", "Evans", 6}})
    row({std::get<0>(r), std::get<1>(r), std::get<2>(r)});
  col("Off", DT_TXT, 1);
  col("Agt", DT_TXT, 2);
  col("X", DT_NUM, 3);
  fml("N1", "COUNT(1)");
  fml("N2", "COUNT(2)");
  // Counts the level 2 groups within level 1: Adams is 1 and Baker 2, though Adams has two rows,
  // and Cole starts again at 1.
  fml("R2", "RUNNINGCOUNT(1, 2)");
  fml("S1", "SUM(X, 1)");
  // N1 and S1 are complete only after the inner groups have ended, so this header holds back the
  // sections of level 2 and the body behind it.
  sct(SCT_GHD, {"Off", "N1", "S1"}, 1, {"Off"});
  sct(SCT_GHD, {"Agt", "N2", "R2"}, 2, {"Agt"});
  sct(SCT_BDY, {"X"});
  ASSERT_EQ(run(), 1) << out();
  EXPECT_EQ(out(),
            "GH1 Off=East N1=3 S1=6\nGH2 Agt=Adams N2=2 R2=1\nB X=1\nB X=2\nGH2 Agt=Baker N2=1 R2=2\nB X=3\n"
            "GH1 Off=North N1=1 S1=4\nGH2 Agt=Cole N2=1 R2=1\nB X=4\n"
            "GH1 Off=West N1=2 S1=11\nGH2 Agt=Dunn N2=1 R2=1\nB X=5\nGH2 Agt=Evans N2=1 R2=2\nB X=6\n");
}
