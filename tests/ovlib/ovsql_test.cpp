// The rewrite of the program's SQL dialect for each kind of back end.
#include "ovlib/ovsql.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using ov::rewritesql;
using ov::sqlkind;
using ov::sqlopts;
using ov::sqlout;

// Runs one rewrite without a table hook and folds both outcomes into one string: the new SQL, or
// "ERROR: " and the error text. A case can then expect a failure in the same way as a result.
std::string rw(const std::string& sql, sqlkind k = sqlkind::sqlite, sqlout* keep = nullptr) {
  sqlopts o;
  o.kind = k;
  sqlout out;
  bool ok = rewritesql(sql, o, &out);
  // The copy is made before the outcome is looked at, so a caller that passes keep gets the whole
  // result after a failed rewrite too.
  if (keep) *keep = out;
  return ok ? out.sql : "ERROR: " + out.err;
}

// One row of the table below. The kind picks the back end, and out is compared with what rw
// returns, so a row that must fail holds "ERROR: " and the exact message.
struct rwcase {
  const char* what;
  const char* in;
  sqlkind kind;
  const char* out;
};

// Each row is rewritten on its own. In an outer join the table on the far side from the star is
// the optional one: ORDERS.CID *= CUST.ID takes CUST out of the comma list into LEFT JOIN CUST,
// ORDERS and REP are left to cross join, and ORDERS.RID = REP.ID stays in WHERE. The list is built
// anew with its own line breaks, while the text before it and the order by after it keep theirs.
TEST(RewriteSql, GivesEachBackEndItsOwnForms) {
  const rwcase cases[] = {
      {"plain SQL passes unchanged", "select a, b from t where a = 1", sqlkind::sqlite,
       "select a, b from t where a = 1"},
      {"backquoted names become quoted identifiers", "select `Last Name`, `a\"b` from t", sqlkind::sqlite,
       "select \"Last Name\", \"a\"\"b\" from t"},
      {"a date at midnight is ISO text of the date alone", "where d > [d'1990-01-31 00:00:00.000000']", sqlkind::sqlite,
       "where d > '1990-01-31'"},
      {"a date with a time keeps it", "where d > [d'1990-01-31 12:30:00.000000']", sqlkind::odbclite,
       "where d > '1990-01-31 12:30:00'"},
      {"ODBC servers get the timestamp escape", "where d > [d'1990-01-31 00:00:00.000000']", sqlkind::odbc,
       "where d > {ts '1990-01-31 00:00:00.000000'}"},
      {"strings and quoted names keep what looks like dialect", "select '`x` [d''1990-01-01'']', \"`y`\" from t",
       sqlkind::sqlite, "select '`x` [d''1990-01-01'']', \"`y`\" from t"},
      {"SQLite placeholders are numbered", "where a = ? and b = ?", sqlkind::sqlite, "where a = ?1 and b = ?2"},
      {"a question mark in a string is no placeholder", "where a = '?' and b = ?", sqlkind::odbc,
       "where a = '?' and b = ?"},
      {"comments pass", "select 1 -- `x` ?\nfrom t", sqlkind::sqlite, "select 1 -- `x` ?\nfrom t"},
      {"an outer join becomes LEFT JOIN",
       " select \r\n\tA.X,\r\n\tB.Y\r\n from \r\n\tA,\r\n\tB\r\n where \r\n\tA.ID *= B.AID", sqlkind::sqlite,
       " select \r\n\tA.X,\r\n\tB.Y\r\n FROM A\r\n LEFT JOIN B ON A.ID = B.AID\r\n"},
      {"other tables cross join, other conditions stay",
       "select * from ORDERS, CUST, REP where ORDERS.CID *= CUST.ID AND ORDERS.RID = REP.ID and (ORDERS.AMT > 5) "
       "order by 1",
       sqlkind::odbc,
       "select * FROM ORDERS CROSS JOIN REP\r\n LEFT JOIN CUST ON ORDERS.CID = CUST.ID\r\n WHERE ORDERS.RID = "
       "REP.ID AND (ORDERS.AMT > 5)\r\norder by 1"},
      {"=* joins the other way", "select * from A, B where B.K =* A.K", sqlkind::sqlite,
       "select * FROM A\r\n LEFT JOIN B ON A.K = B.K\r\n"},
      {"two conditions of one outer join share its ON", "select * from A, B where A.K *= B.K and A.L *= B.L",
       sqlkind::sqlite, "select * FROM A\r\n LEFT JOIN B ON A.K = B.K AND A.L = B.L\r\n"},
      {"aliases name the optional table", "select * from ORDERS O, CUST C where O.CID *= C.ID", sqlkind::sqlite,
       "select * FROM ORDERS O\r\n LEFT JOIN CUST C ON O.CID = C.ID\r\n"},
      {"an outer join naming no table fails", "select * from A, B where A.K *= Z.K", sqlkind::sqlite,
       "ERROR: The outer join A.K *= Z.K names no table of the from list."},
      {"an outer join beside an explicit join fails", "select * from A join B on A.I = B.I, C where A.K *= C.K",
       sqlkind::sqlite, "ERROR: An outer join written with *= needs a from list of plain tables."},
      {"an outer join beside OR fails", "select * from A, B where A.K *= B.K or A.X = 1", sqlkind::sqlite,
       "ERROR: An outer join written with *= cannot stand beside OR."},
      {"a bad date literal fails", "where d = [d'1990-02-30 00:00:00.000000']", sqlkind::sqlite,
       "ERROR: The date literal [d'1990-02-30 00:00:00.000000'] is not a date."},
      {"an open string fails", "where a = 'x", sqlkind::sqlite, "ERROR: A text in quotes is not closed."},
      {"a closing semicolon is one statement", "select 1;\r\n", sqlkind::odbc, "select 1;\r\n"},
      {"a second statement fails", "select 1; delete from t", sqlkind::odbc,
       "ERROR: The SQL text holds more than one statement; one runs at a time."},
      {"a semicolon in a string is no end", "select ';delete' from t", sqlkind::odbc, "select ';delete' from t"},
  };
  // EXPECT lets the later rows run after one fails, and the text of what tells which row it was.
  for (const rwcase& c : cases) EXPECT_EQ(rw(c.in, c.kind), c.out) << c.what;
}

// ODBC question marks carry no number and take their values by position, so moving a condition
// could change which value a mark gets; prmord records the order. Here the join condition between
// the two marks moves into ON and both marked conditions stay in WHERE, so the order remains 0, 1.
TEST(RewriteSql, OdbcPlaceholdersFollowTheirValuesWhereverTheyMove) {
  sqlout out;
  rw("select * from A, B where A.X = ? and A.K *= B.K and B.Y = ?", sqlkind::odbc, &out);
  EXPECT_EQ(out.nprm, 2);
  EXPECT_EQ(out.prmord, (std::vector<int>{0, 1}));
  EXPECT_EQ(out.sql, "select * FROM A\r\n LEFT JOIN B ON A.K = B.K\r\n WHERE A.X = ? AND B.Y = ?\r\n");
}

// A table hook that names each table of a from list by a fixed map, as the data-file back
// end names the tables it loads.
class maphook : public ov::sqltblhook {
 public:
  // The key is the item's exact text, options in brackets included. A blank too many or another
  // case finds nothing, so these tests also check where the rewrite cuts an item.
  std::map<std::string, std::pair<std::string, std::string>> tables;  // item -> sql, order
  std::vector<std::string> seen;
  // Returning false refuses the table and leaves sql and order untouched; the rewrite then fails.
  bool table(std::string_view item, std::string* sql, std::string* order) override {
    seen.emplace_back(item);
    auto it = tables.find(std::string(item));
    if (it == tables.end()) return false;
    *sql = it->second.first;
    *order = it->second.second;
    return true;
  }
};

// The cut must take a path with its bracketed options as one item. In
// CUST.CSV(HEADERLINE=1,DELIMITER=';') the comma starts no new table and the semicolon ends no
// statement; ORD (2).DBF(C:\IX\A.NDX) has a blank and two pairs of brackets.
TEST(RewriteSql, HandsDataFilePathsWithTheirOptionsToTheTableHook) {
  maphook h;
  h.tables["C:\\DATA\\CUST.CSV(HEADERLINE=1,DELIMITER=';')"] = {"\"t1\" AS \"CUST\"", ""};
  // The second string is the index order, here the column AMT. The alias ORD is the name the
  // queries use in ORD.CID, though the file is called ORD (2).DBF.
  h.tables["C:\\My Data\\ORD (2).DBF(C:\\IX\\A.NDX)"] = {"\"t2\" AS \"ORD\"", "AMT"};
  sqlopts o;
  // The options hold only a pointer, so the hook must live as long as they are used. Entries added
  // to its map later would be seen too.
  o.tables = &h;
  sqlout out;
  ASSERT_TRUE(
      rewritesql(" select \r\n\tCODE,\r\n\tNAME\r\n from \r\n\tC:\\DATA\\CUST.CSV(HEADERLINE=1,DELIMITER=';')"
                 "\r\n where \r\n\t(NAME IS NULL)",
                 o, &out))
      << out.err;
  EXPECT_EQ(out.sql, " select \r\n\tCODE,\r\n\tNAME\r\n from \r\n\t\"t1\" AS \"CUST\"\r\n where \r\n\t(NAME IS NULL)");
  // One table with an index order and no order of its own is ordered by the index.
  ASSERT_TRUE(rewritesql("select * from C:\\My Data\\ORD (2).DBF(C:\\IX\\A.NDX)", o, &out)) << out.err;
  EXPECT_EQ(out.sql, "select * from \"t2\" AS \"ORD\" ORDER BY AMT");
  ASSERT_TRUE(rewritesql("select * from C:\\My Data\\ORD (2).DBF(C:\\IX\\A.NDX) order by NAME", o, &out));
  // The query's own order by wins, and AMT is not added behind it.
  EXPECT_EQ(out.sql, "select * from \"t2\" AS \"ORD\" order by NAME");
  // Outer joins over data files, and tables in subqueries, go through the hook too.
  ASSERT_TRUE(rewritesql(
      "select * from C:\\DATA\\CUST.CSV(HEADERLINE=1,DELIMITER=';'), C:\\My Data\\ORD (2).DBF(C:\\IX\\A.NDX) "
      "where CUST.ID *= ORD.CID",
      o, &out))
      << out.err;
  // ORD still has the index order AMT, but with two tables in the list no ORDER BY is added.
  EXPECT_EQ(out.sql, "select * FROM \"t1\" AS \"CUST\"\r\n LEFT JOIN \"t2\" AS \"ORD\" ON CUST.ID = ORD.CID\r\n");
  ASSERT_TRUE(
      rewritesql("select * from C:\\DATA\\CUST.CSV(HEADERLINE=1,DELIMITER=';') where ID in (select CID from C:\\My "
                 "Data\\ORD (2).DBF(C:\\IX\\A.NDX))",
                 o, &out))
      << out.err;
  // The subquery reads one table with an index order, yet gets no ORDER BY; only the outer
  // statement's single table, tested above, is ordered that way.
  EXPECT_EQ(out.sql, "select * from \"t1\" AS \"CUST\" where ID in (select CID from \"t2\" AS \"ORD\")");
  // A table the hook refuses fails the rewrite.
  EXPECT_FALSE(rewritesql("select * from NOWHERE.DBF", o, &out));
}

// A from list inside a table's text ends with that text: a statement of many "t from t"
// tables, or of brackets that never close, is rewritten once, not again at every level.
TEST(RewriteSql, FromListsInsideATableAreRewrittenOnce) {
  // If every level rewrote its inner text twice, 40 levels would mean 2 to the power of 40 passes,
  // so such a fault would show as a test that does not end.
  std::string many = "select a from t";
  for (int i = 0; i < 40; i++) many += " from t, t";
  EXPECT_EQ(rw(many), many);
  // The same depth with a bracket left open at each level. The text must come back unchanged, not
  // as an error.
  std::string open = "select a from t";
  for (int i = 0; i < 40; i++) open += " from t(x, t";
  EXPECT_EQ(rw(open), open);
}

// With explicit joins the from list is kept as written and only the table names are replaced. An
// item has to end before "left outer join" and before "on": were such a word part of it, the map
// would not find A.DBF or B.DBF and the rewrite would fail.
TEST(RewriteSql, KeepsExplicitJoinsAndCutsTheirTables) {
  maphook h;
  h.tables["A.DBF"] = {"\"t1\" AS \"A\"", ""};
  h.tables["B.DBF"] = {"\"t2\" AS \"B\"", ""};
  sqlopts o;
  o.tables = &h;
  sqlout out;
  ASSERT_TRUE(rewritesql("select * from A.DBF left outer join B.DBF on A.K = B.K where A.X = 1", o, &out)) << out.err;
  EXPECT_EQ(out.sql, "select * from \"t1\" AS \"A\" left outer join \"t2\" AS \"B\" on A.K = B.K where A.X = 1");
}

}  // namespace
