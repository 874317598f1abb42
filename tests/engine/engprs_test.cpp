// The formula scanner, the parse driver and the generated tables.
#include "engine/engprs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "base/hep.h"
#include "core/appctx.h"
#include "core/prssta.h"
#include "core/strids.h"
#include "engine/engllr.h"
#include "support/testapp.h"
#include "support/xprfix.h"

namespace {

// An entry of redtbl: before terminal trm, production prd is reduced. It has to be declared ahead
// of the tables included below.
struct prsred {
  uint16_t trm, prd;
};
#include "engine/prstbl.inc"

using kaldotest::parse;
using kaldotest::TestApp;
using kaldotest::XprFix;

// The tokens of a text as the driver sees them: keywords and operators by their terminal
// name, other tokens as kind:text; a scanner error as ERR<kind>@offset.
std::string scan(const char* text) {
  // The scanner works on this copy and upper-cases names in place, which is why x comes out as X.
  // The state only points into the string, so it must not be reallocated during the scan.
  std::string w = text;
  // The scanner recognizes the end by this character and not by a length, so it has to be there;
  // one inside the text ends the scan early.
  w += PRSEND;
  getchrcls(0);
  prsstt s;
  s.txt = s.cur = w.data();
  std::string out;
  for (;;) {
    int kind = scntok(s);
    if (kind < 0)
      return out + (out.empty() ? "" : " ") + "ERR" + std::to_string(kind) + "@" + std::to_string(s.tok - s.txt);
    if (kind == TOK_END) return out;
    // Names and operators are looked up among the grammar's terminals, which are numbered above
    // TOK_END. One that is not a terminal keeps its kind, so != comes out as opr:!=.
    int trm = kind == TOK_IDN ? fndtrm(s) : kind == TOK_OPR || kind == TOK_PCT ? fndoprtrm(s, kind) : kind;
    std::string txt(s.tok, s.cur);
    // Indexed by token kind, so the order must follow the TOK_ values.
    static const char* const kindnam[] = {"oth", "id", "opr", "pct", "num", "int", "str"};
    if (!out.empty()) out += " ";
    out += trm > TOK_END ? std::string(trmnam[trm]) : std::string(kindnam[trm]) + ":" + txt;
  }
}

TEST(Scanner, TokensByCharacterClass) {
  struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"x<=y", "id:X <= id:Y"},
      {"x<-y", "id:X < - id:Y"},
      {"x == y", "id:X = = id:Y"},
      {"<>>=<<=", "<> >= < <="},
      {"+.5", "+ num:.5"},
      {"5. + 1e3", "num:5. + int:1 id:E3"},
      {"1.2.3", "num:1.2 num:.3"},
      {"'It''s'", "str:'It''s'"},
      {"\"a'b\"\"c\"", "str:\"a'b\"\"c\""},
      {"sum(Amount, report)", "SUM ( id:AMOUNT , REPORT )"},
      {"abs (x_1y)", "ABS ( id:X_1Y )"},
      {"Max2(", "MAX2 ("},
      {"/* c */ x /* ***/", "id:X"},
      {"a/**/b", "id:A id:B"},
      {"x != y", "id:X opr:!= id:Y"},
      {"5 % 2", "int:5 opr:% int:2"},
      {"[x];{?}", "pct:[ id:X pct:] pct:; pct:{ pct:? pct:}"},
      {"\xE9t\xE9@#", "oth:\xE9 id:T oth:\xE9@#"},
      {"a\tb\r\nc\x1e", "id:A id:B id:C"},
      {"x\x1Ay", "id:X"},  // the end marker ends the text
      {"x /* open", "id:X ERR-7@2"},
      {"'line\nbreak'", "ERR-6@0"},
      {"1 + \"open", "int:1 + ERR-6@4"},
      {"'a\x1A'", "ERR-6@0"},
  };
  for (auto& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.text;
}

// Operators and the grammar's own names, such as <identifier>, count as reserved too; null is
// simply not reserved.
TEST(Scanner, ReservedWordsIgnoreCase) {
  EXPECT_EQ(chkrsvwrd("sum"), 1);
  EXPECT_EQ(chkrsvwrd("PercentOfTotal"), 1);
  EXPECT_EQ(chkrsvwrd("<identifier>"), 1);
  EXPECT_EQ(chkrsvwrd(">="), 1);
  EXPECT_EQ(chkrsvwrd("amount"), 0);
  EXPECT_EQ(chkrsvwrd(nullptr), 0);
}

// The offset is that of the token the grammar cannot accept, and at the end of the text it is the
// text's length, so "(1" gives 2. An unfinished string or comment is reported where it starts.
// Comparisons do not chain, so the second < in 1 < 2 < 3 is refused at 6, and NOT NOT needs
// parentheses.
TEST(Driver, ErrorCodesAndOffsets) {
  TestApp t;
  struct {
    const char* text;
    int code;
    int32_t off;
  } cases[] = {
      {"", PRS_SYNTAX, 0},
      {"   ", PRS_SYNTAX, 3},
      {"1 == 2", PRS_SYNTAX, 3},
      {"1 != 2", PRS_SYNTAX, 2},
      {"5 % 2", PRS_SYNTAX, 2},
      {"1 < 2 < 3", PRS_SYNTAX, 6},
      {"NOT NOT 1", PRS_SYNTAX, 4},
      {"--1", PRS_SYNTAX, 1},
      {"1 2", PRS_SYNTAX, 2},
      {"[1]", PRS_SYNTAX, 0},
      {"(1", PRS_SYNTAX, 2},
      {"SYSTEMDATE", PRS_SYNTAX, 10},
      {"PERCENTOFTOTAL(1, BODY)", PRS_SYNTAX, 18},
      {"DATETOTEXT(SYSTEMDATE(), 'x' + 'y')", PRS_SYNTAX, 29},
      {"DATETOTEXT(SYSTEMDATE(), FMT)", PRS_SYNTAX, 25},  // the format is a string literal
      {"\xE9", PRS_SYNTAX, 0},
      {"'abc", PRS_SYMBOL, 0},
      {"1 + /* x", PRS_SYMBOL, 4},
      {"1 - -1", PRS_OK, -1},
      {"PI", PRS_OK, -1},
      {"pi()", PRS_OK, -1},
  };
  for (auto& c : cases) {
    auto r = parse(t, c.text);
    EXPECT_EQ(r.code, c.code) << c.text;
    EXPECT_EQ(r.off, c.off) << c.text;
    EXPECT_EQ(r.ok, c.code == PRS_OK) << c.text;
    // For syntax and symbol errors the message number is the error code itself.
    if (c.code == PRS_OK)
      EXPECT_TRUE(r.msgs.empty()) << c.text;
    else
      ASSERT_EQ(r.msgs, std::vector<unsigned>{static_cast<unsigned>(c.code)}) << c.text;
  }
}

TEST(Driver, ParseStackLimit) {
  TestApp t;
  // 250 open parentheses fill the stack before the operand can be shifted.
  auto r = parse(t, (std::string(250, '(') + "1" + std::string(250, ')')).c_str());
  EXPECT_EQ(r.code, PRS_LONG);
  // Running out of stack has no token to point at, so there is no offset, and the message has a
  // number of its own.
  EXPECT_EQ(r.off, -1);
  EXPECT_EQ(r.msgs, std::vector<unsigned>{S_XPRLNG});
  // Each level of parentheses takes one entry; a reduction needs one more for a moment.
  r = parse(t, (std::string(240, '(') + "1" + std::string(240, ')')).c_str());
  EXPECT_EQ(r.code, PRS_OK);
  // Parentheses only group and leave no node in the tree.
  EXPECT_EQ(r.tree, "1");
}

TEST(Tables, MadeByTheLalrConstruction) {
  // These counts belong to the current grammar and have to be adjusted whenever a change to it
  // yields new tables.
  EXPECT_EQ(PRSSTTCNT, 613);
  EXPECT_EQ(PRSPRDCNT, 171);
  EXPECT_EQ(PRSNTMCNT, 44);
  // The one state with two reductions: an identifier before "(" names a function.
  ASSERT_EQ(PRSREDCNT, 1);
  EXPECT_EQ(trmnam[redtbl[0].trm], std::string("("));
  EXPECT_EQ(prdtxt[redtbl[0].prd], std::string("udf-name: \"<identifier>\""));
  // An identifier before another token is reduced to a field instead, so F + F(1) reads first a
  // field and then a macro.
  EXPECT_EQ(prdtxt[154], std::string("field-ref: \"<identifier>\""));
  EXPECT_EQ(prdtxt[0], std::string("accept: formula \"<eof>\""));
  EXPECT_EQ(*std::max_element(prdact, prdact + PRSPRDCNT), 124);  // semantic actions
}

// Kept outside the test because the hook is a plain function and cannot capture a local set.
std::set<int> reduced;
void record(int prd) { reduced.insert(prd); }

// Every production is reduced by at least one of these formulas (read as a report file is
// read, so that no datatype or group check stands in the way).
TEST(Tables, EveryProductionIsReduced) {
  TestApp t;
  XprFix f(t);
  f.var("A", 8);
  f.var("D", 10);
  f.udf("F", 8);
  t.app()->rdgrpt = 1;
  const char* formulas[] = {
      "1 OR 2 AND 3 = 4 <> 5",
      "1 < 2",
      "1 > 2",
      "1 >= 2",
      "1 <= 2",
      "NOT 1 + 2 - 3 * 4 / 5",
      "-(1)",
      "1.5",
      "'s'",
      "A",
      "F(1, 2) + F()",
      "ABSOLUTEVALUE(1) + ABS(1)",
      "ADDDAYS(D, 1) + ADDWEEKS(D, 1) + ADDMONTHS(D, 1) + ADDYEARS(D, 1)",
      "SUBDAYS(D, 1) + SUBWEEKS(D, 1) + SUBMONTHS(D, 1) + SUBYEARS(D, 1)",
      "AVG(A, REPORT) + AVERAGE(A, BODY) + SUM(A, 1) + MAX(A, A) + MIN(A, REPORT, A)",
      "STDEV(A, REPORT) + STDEVP(A, REPORT) + VAR(A, REPORT) + VARP(A, REPORT)",
      "BUCKETTABLE(REPORT, BODY, A, KEY, A, NONKEY, A, 2)",
      "CASE(1, 2, 3, 4) + ICASE(1, 2)",
      "COUNT(REPORT) + COUNT(REPORT, BODY) + COUNT(1, BODY, A)",
      "RUNNINGCOUNT(REPORT) + RUNNINGCOUNT(REPORT, BODY) + RUNNINGSUM(A, REPORT)",
      "SYSTEMDATE() + SYSTEMTIME() + SYSTEMDATETIME() + RUNNINGDATETIME() + PAGENUMBER()",
      "DATETONUMBER(D) + DATETOTEXT(D) + DATETOTEXT(D, 'x') + NUMBERTOTEXT(1) + NUMBERTOTEXT(1, 'x')",
      "NUMBERTODATE(1) + TEXTTODATE('x') + TEXTTODATE('x', 'y') + TEXTTONUMBER('x', 'y')",
      "DAY(D) + DAYNAME(D) + DAYOFWEEK(D) + DAYSBETWEEN(D, D) + MONTH(D) + MONTHNAME(D)",
      "MONTHSBETWEEN(D, D) + WEEKSBETWEEN(D, D) + YEARSBETWEEN(D, D) + WEEKOFMONTH(D)",
      "YEAR(D) + QUARTER(D) + HALF(D) + YMDTODATE(1, 2, 3)",
      "DOWNCASE('x') + UPCASE('x') + PROPER('x') + TRIM('x') + TRIMLEFT('x') + TRIMRIGHT('x')",
      "LENGTH('x') + WORDCOUNT('x') + WORD('x', 1) + SEARCH('x', 'y') + SWAP('x', 'y')",
      "EXTRACT('x', 1, 2) + REPLICATE('x', 2) + STUFF('x', 1, 2, 'y')",
      "EXP(1) + LOG(1) + POWER(1, 2) + MODULO(1, 2) + MAX2(1, 2) + MIN2(1, 2)",
      "ROUND(1) + ROUND(1, -2) + TRUNCATE(1, 2) + PI + PI()",
      "FV(1, 2, 3, 4, 5) + PMT(1, 2, 3, 4, 5) + PV(1, 2, 3, 4, 5)",
      "SPELLNUMBER(1) + SPELLMONEY(1) + FORMATDATE(D, 'x') + FORMATNUMBER(1, 'x')",
      "FIELDNAME('A') + PREVIOUS(A) + ISNULL(A)",
      "IF(1, 2, 3) + IIF(1, 2, 3) + INRANGE(1, 2, 3)",
      "PERCENTOFTOTAL(A, REPORT) + RANK(A, 1)",
      "LOOKUP(1, Q, 2) + LOOKUP(1, Q, 2, 't') + SQL(Q, 1) + SQL(Q, 1, 't')",
  };
  // Emptied before the hook is set, so only the formulas below count.
  reduced.clear();
  t.app()->prs.redhook = record;
  for (const char* text : formulas) {
    auto r = parse(t, text);
    EXPECT_EQ(r.code, PRS_OK) << text;
    // The accept production is entered here by hand when a formula succeeds; the other productions
    // come in through the hook.
    if (r.ok) reduced.insert(0);
  }
  // The production's text is printed, so that a new rule without a formula can be found and given
  // one.
  for (int p = 0; p < PRSPRDCNT; ++p) EXPECT_TRUE(reduced.count(p)) << "never reduced: " << p << " " << prdtxt[p];
}

TEST(Driver, LeavesNoBlockBehind) {
  TestApp t;
  XprFix f(t);
  f.var("A", 8);
  f.var("T", 1);
  // Counted after the fields exist. Most of the formulas below are refused, some by the grammar
  // and some by a check, and must leave as little behind as the accepted ones.
  unsigned before = gethepsts().livblk;
  for (const char* text : {"SUM(A, REPORT) + 1", "A + T", "CASE(A, 1, 'x', 'y')", "(((A", "'open", "IF(A, 'x', 2)",
                           "FIELDNAME('T') + 1", "UNDEFINED"}) {
    parse(t, text);
  }
  EXPECT_EQ(gethepsts().livblk, before);
}

}  // namespace
