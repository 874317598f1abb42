// The parse tree, the operand type checks, the built-in functions, the reference lists and
// the entry points of the formula parser.
#include "engine/engllr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/hep.h"
#include "base/winlog.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/engprs.h"
#include "engine/engxpr.h"
#include "support/testapp.h"
#include "support/xprfix.h"

namespace {

using kaldotest::parse;
using kaldotest::TestApp;
using kaldotest::XprFix;

// A report with fields of every datatype, two queries (one of them a bucket-table query
// whose table comes from the field BT), two macro functions and a macro procedure.
struct Report {
  // The application must be declared before the fixture built on it: members are constructed in
  // this order and destroyed in the reverse one.
  TestApp t;
  XprFix f{t};
  datobj *n, *m, *tx, *u, *d, *e, *i, *bt, *x;
  inp *q, *b;
  varblk* src = nullptr;
  Report() {
    // The second argument is the datatype the checks go by: 8 is Number, 1 Text, 10 Date, 0
    // Integer and 2 Unknown.
    n = f.var("N", 8, 4);
    m = f.var("M", 8);
    tx = f.var("T", 1, 4);
    u = f.var("U", 1);
    d = f.var("D", 10);
    e = f.var("E", 10);
    i = f.var("I", 0, 4);
    bt = f.var("BT", 11);
    // This field shares its name with a built-in function and the next one with a macro, so the
    // tests can show that the use decides: FIELDNAME('sum') gives the field Sum, F alone the field
    // F, and F( the macro.
    f.var("Sum", 8);
    f.var("F", 8);
    x = f.var("X", 2);
    q = f.qry("Q");
    b = f.qry("B", 50);
    src = malobj<varblk>(t.app());
    src->var = bt;
    b->bktsrc = src;
    f.udf("F", 8);
    f.udf("G", 1);
    // The false makes P a procedure, which a formula must not call.
    f.udf("P", 8, false);
  }
  // The query lets go of the block before it is freed, because f and t are destroyed only after
  // this body and would otherwise still see a query pointing at freed memory.
  ~Report() {
    b->bktsrc = nullptr;
    fresiz(t.app(), src);
  }
};

// The tree is written in prefix form: node name, a colon, a datatype letter, then the operands in
// parentheses. N is Number, T Text, D Date, Q a query and K a bucket table; U stands on keywords
// such as REPORT and on defaults such as DEFCOL. Fields appear by name and literals by value.
struct treecase {
  const char* text;
  const char* tree;
};

// A formula must parse with code 0 and without messages before its tree counts. The checks do not
// stop the loop, so one bad formula does not hide the others.
void expecttrees(Report& r, std::initializer_list<treecase> cases) {
  for (auto& c : cases) {
    auto res = parse(r.t, c.text);
    EXPECT_EQ(res.code, 0) << c.text;
    EXPECT_TRUE(res.msgs.empty()) << c.text << ": message " << (res.msgs.empty() ? 0 : res.msgs[0]);
    EXPECT_EQ(res.tree, c.tree) << c.text;
  }
}

// From tight to loose the order is unary minus, * and /, + and -, NOT, the ordering comparisons, =
// and <>, AND, OR. So NOT N + 1 negates the sum, but NOT N < 1 compares the negated N with 1.
// Equality chains to the left, and N < 1 = M >= 2 compares the results of two comparisons.
TEST(Trees, PrecedenceAndAssociativity) {
  Report r;
  expecttrees(r, {
                     {"1 + 2 * 3", "ADD:N(1, MUL:N(2, 3))"},
                     {"(1 + 2) * 3", "MUL:N(ADD:N(1, 2), 3)"},
                     {"1 - 2 - 3", "SUB:N(SUB:N(1, 2), 3)"},
                     {"8 / 4 / 2", "DIV:N(DIV:N(8, 4), 2)"},
                     {"-N * 2", "MUL:N(NEG:N(N), 2)"},
                     {"1 - -N", "SUB:N(1, NEG:N(N))"},
                     {"NOT N + 1", "NOT:N(ADD:N(N, 1))"},
                     {"NOT N < 1", "LSS:N(NOT:N(N), 1)"},
                     {"NOT (NOT N)", "NOT:N(NOT:N(N))"},
                     {"N = 1 = 2", "EQL:N(EQL:N(N, 1), 2)"},
                     {"N < 1 = M >= 2", "EQL:N(LSS:N(N, 1), GEQ:N(M, 2))"},
                     {"N <> 1 AND M <= 2", "AND:N(NEQ:N(N, 1), LEQ:N(M, 2))"},
                     {"1 OR 2 AND 3", "OR:N(1, AND:N(2, 3))"},
                     {"1 AND 2 OR 3 > 4", "OR:N(AND:N(1, 2), GTR:N(3, 4))"},
                 });
}

// An operator takes its datatype from its operands, and a Date wins over a Number in N + D. A
// quote is doubled only inside quotes of its own kind. The long number keeps 21 of its 23 digits,
// hence 1.23457e+20 and not e+22. Names match without regard to case, so n is printed as N.
TEST(Trees, LiteralsAndOperandDatatypes) {
  Report r;
  expecttrees(r, {
                     {"5.", "5"},
                     {".25", "0.25"},
                     {"007", "7"},
                     {"12345678901234567890123", "1.23457e+20"},  // the first 21 characters count
                     {"'It''s' + \"say \"\"hi\"\"\"", "ADD:T('It's', 'say \"hi\"')"},
                     {"\"it's\"", "'it's'"},
                     {"T = U", "EQL:T(T, U)"},
                     {"T + U", "ADD:T(T, U)"},
                     {"N + D", "ADD:D(N, D)"},
                     {"D + E", "ADD:D(D, E)"},
                     {"D - N", "SUB:D(D, N)"},
                     {"n + sum(n, report)", "ADD:N(N, SUM:N(N, REPORT:U, DEFCOL:U))"},
                     {"FIELDNAME('sum')", "Sum"},
                     {"F(N, 'x') + F()", "ADD:N(UDF:N(N, 'x'), UDF:N)"},
                     {"F + F(1)", "ADD:N(F, UDF:N(1))"},  // before "(" the name is the macro, else the field
                     {"G()", "UDF:T"},
                 });
}

// An argument left out still takes its place in the tree through a node such as DEFCOL, DEFSCT,
// DEFDIG or DEFPIC, so ROUND(N) has two operands just like ROUND(N, -2). MAX and MIN take the
// datatype of the first argument, LOOKUP that of its default value, and SQL that of the argument
// after the query: SQL(Q, D) is a Date, SQL(Q, 0) a Number.
TEST(Trees, FunctionsWithAndWithoutOptionalArguments) {
  Report r;
  expecttrees(r, {
                     {"SUM(N, REPORT)", "SUM:N(N, REPORT:U, DEFCOL:U)"},
                     {"AVERAGE(N, BODY)", "AVG:N(N, BODY:U, DEFCOL:U)"},
                     {"MAX(T, REPORT)", "MAX:T(T, REPORT:U, DEFCOL:U)"},
                     {"MIN(D, BODY)", "MIN:D(D, BODY:U, DEFCOL:U)"},
                     {"STDEV(N, REPORT) + VARP(N, REPORT)",
                      "ADD:N(STDEV:N(N, REPORT:U, DEFCOL:U), VARP:N(N, REPORT:U, DEFCOL:U))"},
                     {"COUNT(REPORT)", "COUNT:N(REPORT:U, DEFSCT:U, DEFCOL:U)"},
                     {"COUNT(REPORT, BODY)", "COUNT:N(REPORT:U, BODY:U, DEFCOL:U)"},
                     {"RUNNINGCOUNT(REPORT)", "RUNNINGCOUNT:N(REPORT:U, DEFSCT:U)"},
                     {"RUNNINGCOUNT(BODY, REPORT)", "RUNNINGCOUNT:N(BODY:U, REPORT:U)"},
                     {"RUNNINGSUM(N, BODY)", "RUNNINGSUM:N(N, BODY:U)"},
                     {"PERCENTOFTOTAL(N, REPORT)", "PERCENTOFTOTAL:N(N, REPORT:U, DEFCOL:U)"},
                     {"RANK(N, REPORT)", "RANK:N(N, REPORT:U, DEFCOL:U)"},
                     {"ROUND(N)", "ROUND:N(N, DEFDIG:N)"},
                     {"ROUND(N, -2)", "ROUND:N(N, -2)"},
                     {"TRUNCATE(N, 3)", "TRUNCATE:N(N, 3)"},
                     {"DATETOTEXT(D)", "DATETOTEXT:T(D, DEFPIC:U)"},
                     {"DATETOTEXT(D, 'mm/dd')", "DATETOTEXT:T(D, 'mm/dd')"},
                     {"NUMBERTOTEXT(N)", "NUMBERTOTEXT:T(N, DEFPIC:U)"},
                     {"TEXTTODATE(T)", "TEXTTODATE:D(T, DEFPIC:U)"},
                     {"TEXTTONUMBER(T, '#')", "TEXTTONUMBER:N(T, '#')"},
                     {"LOOKUP(N, q, 'none')", "LOOKUP:T(N, Q:Q, 'none', DEFEXC:U)"},
                     {"LOOKUP(N, Q, 0, 'N')", "LOOKUP:N(N, Q:Q, 0, 'N')"},
                     {"SQL(Q, D)", "SQL:D(Q:Q, D, DEFEXC:U)"},
                     {"SQL(Q, 0, T)", "SQL:N(Q:Q, 0, T)"},
                     // On a bucket-table query the call reads the table of the bucket-source field.
                     {"SQL(B, 0)", "SQL:N(Q:B, 0, BT)"},
                     {"LOOKUP(T, B, '')", "LOOKUP:T(T, Q:B, '', BT)"},
                     {"PI + PI()", "ADD:N(PI:N, PI:N)"},
                 });
}

// Synonyms end in the same node: ABSOLUTEVALUE becomes ABS and TRIMRIGHT becomes TRIM. CASE wraps
// the tested value in CASVAL and takes the datatype of its results, even when there is only a
// default, as in CASE(N, D). In BUCKETTABLE, KEY turns into 1 and NONKEY into 0, while a number
// such as 2 is kept as it is.
TEST(Trees, EveryFunctionFamily) {
  Report r;
  expecttrees(
      r, {
             {"ABS(N) + ABSOLUTEVALUE(N)", "ADD:N(ABS:N(N), ABS:N(N))"},
             {"ADDDAYS(D, 1)", "ADDDAYS:D(D, 1)"},
             {"SUBMONTHS(D, N)", "SUBMONTHS:D(D, N)"},
             {"ADDWEEKS(D, 1) - SUBYEARS(D, 1)", "SUB:D(ADDWEEKS:D(D, 1), SUBYEARS:D(D, 1))"},
             {"DAYSBETWEEN(D, E) + YEARSBETWEEN(D, E)", "ADD:N(DAYSBETWEEN:N(D, E), YEARSBETWEEN:N(D, E))"},
             {"DAY(D) + MONTH(D) + QUARTER(D) + HALF(D)",
              "ADD:N(ADD:N(ADD:N(DAY:N(D), MONTH:N(D)), QUARTER:N(D)), HALF:N(D))"},
             {"DAYNAME(D) + MONTHNAME(D)", "ADD:T(DAYNAME:T(D), MONTHNAME:T(D))"},
             {"DATETONUMBER(D)", "DATETONUMBER:N(D)"},
             {"NUMBERTODATE(N)", "NUMBERTODATE:D(N)"},
             {"YMDTODATE(2020, 1, 2)", "YMDTODATE:D(2020, 1, 2)"},
             {"SYSTEMDATE() + SYSTEMTIME()", "ADD:D(SYSTEMDATE:D, SYSTEMTIME:D)"},
             {"SYSTEMDATETIME() = RUNNINGDATETIME()", "EQL:D(SYSTEMDATETIME:D, RUNNINGDATETIME:D)"},
             {"PAGENUMBER()", "PAGENUMBER:N"},
             {"DOWNCASE(T) + UPCASE(T) + PROPER(T)", "ADD:T(ADD:T(DOWNCASE:T(T), UPCASE:T(T)), PROPER:T(T))"},
             {"TRIM(T) + TRIMRIGHT(T) + TRIMLEFT(T)", "ADD:T(ADD:T(TRIM:T(T), TRIM:T(T)), TRIMLEFT:T(T))"},
             {"LENGTH(T) + WORDCOUNT(T) + SEARCH(T, U)", "ADD:N(ADD:N(LENGTH:N(T), WORDCOUNT:N(T)), SEARCH:N(T, U))"},
             {"SWAP(T, ',')", "SWAP:T(T, ',')"},
             {"WORD(T, 2) + EXTRACT(T, 1, 2)", "ADD:T(WORD:T(T, 2), EXTRACT:T(T, 1, 2))"},
             {"REPLICATE(T, 3)", "REPLICATE:T(T, 3)"},
             {"STUFF(T, 1, 2, U)", "STUFF:T(T, 1, 2, U)"},
             {"FORMATDATE(D, T) + FORMATNUMBER(N, '#')", "ADD:T(FORMATDATE:T(D, T), FORMATNUMBER:T(N, '#'))"},
             {"EXP(N) + LOG(N) + POWER(N, 2) + MODULO(N, 2)",
              "ADD:N(ADD:N(ADD:N(EXP:N(N), LOG:N(N)), POWER:N(N, 2)), MODULO:N(N, 2))"},
             {"MAX2(T, U)", "MAX2:T(T, U)"},
             {"MIN2(N, 1)", "MIN2:N(N, 1)"},
             {"SPELLNUMBER(N) + SPELLMONEY(N)", "ADD:T(SPELLNUMBER:T(N), SPELLMONEY:T(N))"},
             {"FV(1, 2, 3, 4, N) + PMT(1, 2, 3, 4, 5) - PV(1, 2, 3, 4, 5)",
              "SUB:N(ADD:N(FV:N(1, 2, 3, 4, N), PMT:N(1, 2, 3, 4, 5)), PV:N(1, 2, 3, 4, 5))"},
             {"IF(N, T, U)", "IF:T(N, T, U)"},
             {"IIF(N > 1, D, E)", "IIF:D(GTR:N(N, 1), D, E)"},
             {"INRANGE(N, 1, 2)", "INRANGE:N(N, 1, 2)"},
             {"ISNULL(T)", "ISNULL:N(T)"},
             {"PREVIOUS(N)", "PREVIOUS:N(N)"},
             {"CASE(N, 1, T, 2, U, T)", "CASE:T(CASVAL:N(N), 1, T, 2, U, T)"},
             {"ICASE(T, 'a', 1, 2)", "ICASE:N(CASVAL:T(T), 'a', 1, 2)"},
             {"CASE(N, D)", "CASE:D(CASVAL:N(N), D)"},
             {"BUCKETTABLE(REPORT, BODY, T, KEY, N, NONKEY)", "BUCKETTABLE:K(REPORT:U, BODY:U, T, 1, N, 0)"},
             {"BUCKETTABLE(BODY, REPORT, T, 1, N, 2)", "BUCKETTABLE:K(BODY:U, REPORT:U, T, 1, N, 2)"},
         });
}

// Negative, so it cannot be mistaken for a position in the text.
constexpr int32_t ATCLOSE = -2;  // the offset of the text's last ")"

// The offset belongs to the last token taken in before the check ran, not to the operand at fault:
// T + N is refused for its pair of operands, yet the offset is 4, where N stands.
struct errcase {
  const char* text;
  unsigned msg;  // 0: refused without a message
  int32_t off;   // of the last shifted token
};

// Each text must be refused by a semantic action and not by the grammar, hence PRS_ACTION
// throughout. A message number means exactly that one message; 0 means that none may appear.
void expecterrors(Report& r, std::initializer_list<errcase> cases) {
  for (auto& c : cases) {
    auto res = parse(r.t, c.text);
    int32_t off = c.off == ATCLOSE ? static_cast<int32_t>(std::string(c.text).rfind(')')) : c.off;
    EXPECT_EQ(res.code, PRS_ACTION) << c.text;
    EXPECT_EQ(res.off, off) << c.text;
    if (c.msg)
      EXPECT_EQ(res.msgs, std::vector<unsigned>{c.msg}) << c.text;
    else
      EXPECT_TRUE(res.msgs.empty()) << c.text;
  }
}

// 1348 says that an operand lacks the required datatype, 1349 that two operands do not go
// together, and 1350 that a datatype is not allowed here at all. That is why T - U gives 1350
// although both sides are Text.
TEST(Checks, OperatorsRefuseWrongDatatypes) {
  Report r;
  expecterrors(r, {
                      {"T + N", 1349, 4},
                      {"N + T", 1349, 4},
                      {"D + T", 1349, 4},
                      {"T - U", 1350, 4},
                      {"N * T", 1348, 4},
                      {"T / 2", 1348, 4},
                      {"I * 2", 1348, 4},  // an Integer is not a Number
                      {"-T", 1348, 1},
                      {"T = N", 1349, 4},
                      {"1 < D", 1349, 4},
                      {"UNDEF + 1", 1305, 0},
                  });
}

// Argument datatypes are checked once the whole call has been read, so those errors lie at the
// closing parenthesis. Names are looked up as soon as they are read, so an unknown field, query or
// macro is reported at its own offset: 7 in SUM(N, UNDEF), 0 in NOSUCH(1). For CASE, 1972 is a
// compared value that does not fit the tested one, and 1973 is results of different datatypes.
TEST(Checks, FunctionsRefuseWrongDatatypes) {
  Report r;
  expecterrors(r, {
                      {"ABS(T)", 1348, ATCLOSE},
                      {"SPELLMONEY(D)", 1348, ATCLOSE},
                      {"SUM(T, REPORT)", 1350, ATCLOSE},
                      {"RUNNINGSUM(T, REPORT)", 1350, ATCLOSE},
                      {"PERCENTOFTOTAL(D, REPORT)", 1350, ATCLOSE},
                      {"RANK(T, REPORT)", 1350, ATCLOSE},
                      {"ADDDAYS(N, 1)", 1348, ATCLOSE},
                      {"ADDDAYS(D, D)", 1348, ATCLOSE},
                      {"DAYSBETWEEN(D, N)", 1348, ATCLOSE},
                      {"MONTH(N)", 1348, ATCLOSE},
                      {"DATETOTEXT(N)", 1348, ATCLOSE},
                      {"DATETONUMBER(T)", 1348, ATCLOSE},
                      {"NUMBERTODATE(D)", 1348, ATCLOSE},
                      {"TEXTTONUMBER(N, '#')", 1348, ATCLOSE},
                      {"FORMATDATE(D, N)", 1348, ATCLOSE},
                      {"FORMATNUMBER(T, '#')", 1348, ATCLOSE},
                      {"UPCASE(N)", 1348, ATCLOSE},
                      {"SEARCH(T, N)", 1348, ATCLOSE},
                      {"EXTRACT(T, 1, T)", 1348, ATCLOSE},
                      {"STUFF(T, 1, 2, 3)", 1348, ATCLOSE},
                      {"WORD(T, T)", 1348, ATCLOSE},
                      {"YMDTODATE(1, D, 3)", 1348, ATCLOSE},
                      {"FV(1, 2, 3, 4, T)", 1348, ATCLOSE},
                      {"POWER(N, T)", 1348, ATCLOSE},
                      {"ROUND(T)", 1348, ATCLOSE},
                      {"MAX2(N, T)", 1349, ATCLOSE},
                      {"IIF(N, 1, T)", 1353, ATCLOSE},
                      {"IF(N, D, 1)", 1353, ATCLOSE},
                      {"INRANGE(N, T, 1)", 4136, ATCLOSE},
                      {"INRANGE(N, 1, T)", 4136, ATCLOSE},
                      {"INRANGE(X, 1, 1)", 512, ATCLOSE},  // an operand of Unknown datatype
                      {"CASE(N, 1, T, 2, 3, U)", 1973, ATCLOSE},
                      {"CASE(N, 1, T, 2, U, 3)", 1973, ATCLOSE},
                      {"CASE(N, 'a', T, U)", 1972, ATCLOSE},
                      {"LOOKUP(N, Q, 0, N)", 1348, ATCLOSE},
                      {"SQL(Q, 0, N)", 1348, ATCLOSE},
                      {"SQL(B, 0, T)", 0, ATCLOSE},  // a bucket-table query takes no datatype argument
                      {"LOOKUP(N, NOQ, 0)", 1364, 10},
                      {"SUM(N, UNDEF)", 1305, 7},
                      {"FIELDNAME('nope')", 1305, ATCLOSE},
                      {"SUM(N, REPORT, N)", 1652, 15},  // the report has no crosstab
                      {"P(1)", 1629, 0},                // a procedure, not a function
                      {"NOSUCH(1)", 1629, 0},
                  });
}

TEST(Checks, MessagesNameTheFunctionTheFieldAndTheDatatype) {
  Report r;
  auto* app = r.t.app();
  xprnod* root;
  int32_t off;
  int code;
  r.t.boxes().clear();
  // nulxpr is called directly because the field passed to it is what the message names; with a
  // null field the name between the quotes is empty. Each call is followed by frexprstk.
  nulxpr(app, "N * T", r.x, &root, &off, &code);
  frexprstk();
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].text,
            "The second parameter of the Multiply function in field 'X' must have a Number datatype");
  r.t.boxes().clear();
  nulxpr(app, "DATETOTEXT(N)", nullptr, &root, &off, &code);
  frexprstk();
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].text,
            "The first parameter of the DateToText function in field '' must have a Date datatype");
  r.t.boxes().clear();
  nulxpr(app, "SUM(T, BODY)", nullptr, &root, &off, &code);
  frexprstk();
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].text, "The first parameter of the Sum function in field '' cannot have a Text datatype");
  r.t.boxes().clear();
  // While the compiler compiles a field, that field names the messages.
  app->prs.curfld = r.m;
  // The parse ends at the refused T - U, so NOPE in the same formula is not reported. The second
  // message comes from the next call, which makes two boxes and not three.
  nulxpr(app, "T - U + NOPE", nullptr, &root, &off, &code);
  frexprstk();
  nulxpr(app, "NOPE", nullptr, &root, &off, &code);
  frexprstk();
  app->prs.curfld = nullptr;
  ASSERT_EQ(r.t.boxes().size(), 2u);
  EXPECT_EQ(r.t.boxes()[0].text,
            "The first parameter of the Subtract function in field 'M' cannot have a Text datatype");
  EXPECT_EQ(r.t.boxes()[1].text, "Computed field 'M' references undefined field 'NOPE'");
}

TEST(Checks, Limits) {
  Report r;
  // The text starts with one argument and the loop adds nineteen, which gives the permitted
  // twenty.
  std::string udf20 = "F(1", udf21;
  for (int k = 1; k < 20; ++k) udf20 += ", 1";
  // The longer call has to be built before the shorter one gets its closing parenthesis.
  udf21 = udf20 + ", 1)";
  udf20 += ")";
  EXPECT_EQ(parse(r.t, udf20.c_str()).code, 0);
  r.t.boxes().clear();
  xprnod* root;
  int32_t off;
  int code;
  EXPECT_EQ(nulxpr(r.t.app(), udf21.c_str(), nullptr, &root, &off, &code), 0);
  frexprstk();
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].text, "The F function was passed 21 parameters, the maximum is 20.");

  // The tested value counts as an operand too: N and ten pairs make 21.
  std::string cas = "CASE(N";
  for (int k = 0; k < 10; ++k) cas += ", 1, 2";
  // Cutting the last three characters removes the final ", 2". What is left is N, nine pairs and a
  // lone 1 that serves as the default: 1 + 18 + 1 = 20.
  EXPECT_EQ(parse(r.t, (cas.substr(0, cas.size() - 3) + ")").c_str()).code, 0);  // 20 operands
  r.t.boxes().clear();
  nulxpr(r.t.app(), (cas + ", 3)").c_str(), nullptr, &root, &off, &code);  // 10 pairs, a default
  frexprstk();
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].text, "Case function has 22 operands, 20 is the maximum");

  // A column is a value together with its KEY, and the two sections in front are not counted.
  // Nineteen columns pass and the twentieth is refused.
  std::string bkt = "BUCKETTABLE(REPORT, BODY";
  for (int k = 0; k < 19; ++k) bkt += ", N, KEY";
  EXPECT_EQ(parse(r.t, (bkt + ")").c_str()).code, 0);
  r.t.boxes().clear();
  nulxpr(r.t.app(), (bkt + ", N, KEY)").c_str(), nullptr, &root, &off, &code);
  frexprstk();
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].text, "BucketTable was defined with 20 columns, the maximum is 19.");
}

// Counts the entries of the field's reference list; a field used twice counts twice.
int reflen(const datobj* v) {
  int k = 0;
  for (const vblref* r = v->reflst; r; r = r->nxt) ++k;
  return k;
}

TEST(References, FormulaRecordsTheFieldsAndQueriesItUses) {
  Report r;
  int32_t off;
  int code;
  ASSERT_EQ(prsxpr(r.t.app(), "N + LOOKUP(N, Q, 0) + SQL(Q, 1)", r.x, &off, &code), 1);
  EXPECT_EQ(r.x->typ, 8);  // the formula's datatype becomes the field's
  // Each use is an entry of its own: N stands in the formula twice and gives two references, just
  // as the two uses of Q raise its use count to 2.
  EXPECT_EQ(reflen(r.x), 2);
  EXPECT_EQ(r.x->reflst->vbl, r.n);
  ASSERT_NE(r.x->qrylst, nullptr);
  EXPECT_EQ(r.x->qrylst->qry, r.q);
  EXPECT_EQ(r.q->usecnt, 2);
  EXPECT_TRUE(r.x->stsflg & DTS_OPR);
  // Set only by a formula that uses the page number, as the next one does.
  EXPECT_FALSE(r.x->stsflg & DTS_PAGNUM);
  // Parsing again first empties the lists and gives the queries back.
  ASSERT_EQ(prsxpr(r.t.app(), "PAGENUMBER()", r.x, &off, &code), 1);
  EXPECT_EQ(r.x->reflst, nullptr);
  EXPECT_EQ(r.x->qrylst, nullptr);
  EXPECT_EQ(r.q->usecnt, 0);
  EXPECT_TRUE(r.x->stsflg & DTS_PAGNUM);
  // A database field is required by PREVIOUS; the formula is accepted all the same.
  r.t.boxes().clear();
  EXPECT_EQ(prsxpr(r.t.app(), "PREVIOUS(M)", r.x, &off, &code), 1);
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].id, S_NOTDBS);
}

TEST(References, ReadingModeRemembersWhatIsNotDefinedYet) {
  Report r;
  appctx* app = r.t.app();
  int32_t off;
  int code;
  // In this mode unknown names are kept for later instead of refused, since a formula may name a
  // field or query that comes further down in the report.
  app->rdgrpt = 1;
  datobj* a = r.f.var("A", 8);
  // No datatype checks while reading, and queries by name.
  EXPECT_EQ(prsxpr(app, "LATER + T * NOQUERY_FIELD + LOOKUP(1, NOQ, 0)", a, &off, &code), 1);
  ASSERT_NE(a->qrylst, nullptr);
  // The query is remembered by name with a null pointer, where a parse outside this mode would
  // refuse it.
  EXPECT_EQ(a->qrylst->qry, nullptr);
  EXPECT_STREQ(a->qrylst->nam, "NOQ");
  EXPECT_EQ(reflen(a), 1);  // T; LATER and NOQUERY_FIELD wait
  // Defining LATER settles the entry: A now references it.
  datobj* later = r.f.var("Later", 8);
  EXPECT_EQ(prsxpr(app, "1", later, &off, &code), 1);
  EXPECT_EQ(reflen(a), 2);
  // LATER in the formula matches the field Later regardless of case, and the settled reference
  // goes to the head of the list, in front of T.
  EXPECT_EQ(a->reflst->vbl, later);
  // Reading ends: what no variable has is reported.
  app->rdgrpt = 0;
  r.t.boxes().clear();
  // One name without a field is enough for the result 0. The waiting entries are dropped even so,
  // which is why the second call below succeeds.
  EXPECT_EQ(pxe(app), 0);
  ASSERT_EQ(r.t.boxes().size(), 1u);
  EXPECT_EQ(r.t.boxes()[0].text, "Computed field 'A' references undefined field 'NOQUERY_FIELD'");
  EXPECT_EQ(pxe(app), 1);  // the list is empty now
}

TEST(References, PxeFindsFieldsDefinedLater) {
  Report r;
  appctx* app = r.t.app();
  int32_t off;
  int code;
  app->rdgrpt = 1;
  datobj* a = r.f.var("A", 8);
  EXPECT_EQ(prsxpr(app, "B1 + B2", a, &off, &code), 1);
  app->rdgrpt = 0;
  // Unlike Later in the test above, these fields are created after reading has ended and no
  // formula is parsed for them, so it is pxe itself that has to find them. B2 matches b2
  // regardless of case.
  datobj* b1 = r.f.var("B1", 8);
  datobj* b2 = r.f.var("b2", 8);
  EXPECT_EQ(pxe(app), 1);
  EXPECT_EQ(reflen(a), 2);
  // The order in which the waiting names are settled is left open, so both orders pass.
  EXPECT_TRUE((a->reflst->vbl == b1 && a->reflst->nxt->vbl == b2) ||
              (a->reflst->vbl == b2 && a->reflst->nxt->vbl == b1));
}

TEST(Parse, TraceNamesTheActions) {
  Report r;
  appctx* app = r.t.app();
  // The trace flags are global and must be put back after the parse, or later tests would write to
  // the log as well.
  trcflg = TRC_P;
  int32_t off;
  int code;
  prsxpr(app, "TEXTTONUMBER('1') + N", nullptr, &off, &code);
  rsttrcflg();
  // The log has to be closed before it is read back, so that all its lines are in the file.
  clslog(app);
  std::ifstream in("KALDOR0.log");
  std::stringstream ss;
  ss << in.rdbuf();
  // The actions come in the order of reduction, operands before their operator: the literal, the
  // default picture for the argument left out, the conversion, then the field N, the addition and
  // the end of the formula.
  EXPECT_EQ(ss.str(), "prsxpr begin\ntSTR\ntFNCPICDEF\ntFNCCVTTTD\ntID\ntADD\ntDON\nprsxpr end\n");
}

TEST(Parse, SetsTheBucketTableFeature) {
  Report r;
  // Cleared first, so that only the parse below can have set the flag.
  r.t.app()->ftrflg = 0;
  parse(r.t, "BUCKETTABLE(REPORT, BODY, T, KEY)");
  EXPECT_TRUE(r.t.app()->ftrflg & APX_BKTTBL);
}

TEST(Parse, LeavesNoBlockBehind) {
  Report r;
  // Taken once the report stands, so its own blocks are part of the count. The list mixes accepted
  // formulas with ones that fail at different points: a datatype check, an unknown macro, a syntax
  // error, too many arguments. A refused formula must give back the nodes it had already built.
  unsigned before = gethepsts().livblk;
  for (const char* text :
       {"STUFF(T, 1, 2, U) + FORMATDATE(D, 'x') + FORMATNUMBER(N, T)", "F(N, 'a', 'b')", "CASE(N, 1, T, U)",
        "BUCKETTABLE(REPORT, BODY, T, KEY, N, 2)", "SQL(B, 0)", "SQL(B, 0, T)", "IIF(N, 'a', 1)", "NOSUCH('a')",
        "SUM(N, REPORT", "'a' + 'b' +", "F(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1)"})
    parse(r.t, text);
  EXPECT_EQ(gethepsts().livblk, before);
}

TEST(Parse, NullTextIsAnInternalError) {
  Report r;
  auto res = parse(r.t, nullptr);
  EXPECT_EQ(res.ok, 0);
  EXPECT_EQ(res.msgs, std::vector<unsigned>{S_INTERR});
}

// Calls nested five deep, twenty arguments each, hold more nodes than the semantic stack
// has room for: the node that does not fit is dropped, and the formula is refused rather
// than accepted with an argument missing.
TEST(Parse, FullSemanticStackRefusesTheFormula) {
  Report r;
  std::string s;
  // Each level contributes nineteen literals and leaves its twentieth argument to the next call,
  // so nothing can be reduced until the innermost call closes. At that point 5 * 19 + 1 = 96
  // literals are waiting; with four levels it is 4 * 19 + 1 = 77. No call goes over the limit of
  // twenty arguments, so that check plays no part.
  for (int lv = 0; lv < 5; ++lv) {
    s += "F(1";
    for (int k = 0; k < 18; ++k) s += ", 1";
    s += ", ";
  }
  s += "1" + std::string(5, ')');
  auto res = parse(r.t, s.c_str());
  EXPECT_EQ(res.ok, 0);
  EXPECT_EQ(res.msgs, (std::vector<unsigned>{S_INTERR, S_INTERR}));  // the dropped node, then the tree check
  fresiz(r.t.app(), r.t.app()->lstres);
  // Cleared so that nothing later finds the freed block.
  r.t.app()->lstres = nullptr;
  // Four deep fits.
  s = s.substr(s.find("F(1", 1));
  // The search for "F(1" began at position 1 and so found the second call; the outermost opening
  // is already gone, and this removes the parenthesis that belonged to it.
  s.pop_back();
  res = parse(r.t, s.c_str());
  EXPECT_EQ(res.ok, 1);
}

TEST(Sections, GroupNumbersAndBreakFields) {
  Report r;
  expecterrors(r, {{"SUM(N, 1)", 1317, 7}});  // no group sections
  r.f.sct(SCT_RHD);
  r.f.sct(SCT_GHD, 1, {"T"});
  r.f.sct(SCT_GHD, 2, {"U", "D"});
  r.f.sct(SCT_BDY);
  r.f.sct(SCT_GFT, 2);
  // A group can be given by number or by one of its break fields. T breaks group 1, and d is the
  // second break field of group 2, so it becomes GRP:N(2).
  expecttrees(r, {
                     {"SUM(N, 2)", "SUM:N(N, GRP:N(2), DEFCOL:U)"},
                     {"COUNT(1, d)", "COUNT:N(GRP:N(1), GRP:N(2), DEFCOL:U)"},
                     {"RANK(N, T)", "RANK:N(N, GRP:N(1), DEFCOL:U)"},
                 });
  // With two groups, 3 and 0 are both out of range. N is a field but breaks no group, which is an
  // error of its own.
  expecterrors(r, {
                      {"SUM(N, 3)", 1318, 7},
                      {"SUM(N, 0)", 1318, 7},
                      {"SUM(N, N)", 1316, 7},
                      {"SUM(N, REPORT, U)", 1652, 15},  // no crosstab
                  });
  r.t.boxes().clear();
  xprnod* root;
  int32_t off;
  int code;
  nulxpr(r.t.app(), "SUM(N, 3)", nullptr, &root, &off, &code);
  frexprstk();
  r.t.app()->prs.curfld = r.m;
  nulxpr(r.t.app(), "SUM(N, N)", nullptr, &root, &off, &code);
  frexprstk();
  // Put back to null so that later messages do not name M.
  r.t.app()->prs.curfld = nullptr;
  ASSERT_EQ(r.t.boxes().size(), 2u);
  EXPECT_EQ(r.t.boxes()[0].text, "3 is an invalid group break number.  There are only 2 group breaks.");
  EXPECT_EQ(r.t.boxes()[1].text, "'N' is not a group break field. Used to defined the 'M' field.");
  // A crosstab column field is one group level more, and the matrix column of aggregates.
  r.f.crscol("e");
  // SUM(N, 3) was refused above; it now passes because the crosstab column counts as level 3 after
  // the two groups.
  expecttrees(r, {
                     {"SUM(N, 3)", "SUM:N(N, GRP:N(3), DEFCOL:U)"},
                     {"SUM(N, REPORT, E)", "SUM:N(N, REPORT:U, GRP:N(3))"},
                     {"COUNT(REPORT, BODY, E)", "COUNT:N(REPORT:U, BODY:U, GRP:N(3))"},
                 });
  // A crosstab alone is not enough: U breaks a group but is not the column field, so it is refused
  // as the third argument.
  expecterrors(r, {{"SUM(N, REPORT, U)", 1652, 15}});
  // While a report file is read, no level is looked up.
  r.t.app()->rdgrpt = 1;
  // Outside this mode 9 would be out of range and N would not be a break field.
  EXPECT_EQ(parse(r.t, "SUM(N, 9) + SUM(N, N)").code, 0);
  // An undefined name in the place of the group is refused even in this mode.
  expecterrors(r, {{"SUM(N, NOFIELD)", 1305, 7}});
  r.t.app()->rdgrpt = 0;
}

}  // namespace
