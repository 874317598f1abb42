// The contract of the database calls, run alike against SQLite, SQLite through its ODBC
// driver, and PostgreSQL and MariaDB through their ODBC drivers (throwaway servers that
// ctest starts: tests/ovlib/pgserver.sh, tests/ovlib/mariadb.sh).
#include "ovlib/ovdb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "ovlib/ovlib.h"
#include "ovtest.h"
#include "support/files.h"
#include "support/pgserver.h"
#include "win16/profile.h"

namespace {

using namespace ov;

using ovtest::text;

double num(HCUR cur, int col, int16_t* sts = nullptr) {
  double v = -1;
  dbgetdbl(cur, int16_t(col), &v);
  if (sts) *sts = getsts();
  return v;
}

const std::string longtext = [] {
  std::string s;
  for (int i = 0; s.size() < 2500; i++) s += "line " + std::to_string(i) + " \xE9t\xE9; ";
  return s.substr(0, 2500);
}();

// A server back end: how the test reaches it through ODBC and logs in as its administrator.
struct server {
  const char* param;
  std::string (*sock)(std::string* why);
  const char* drv;    // the database type's driver code that [ODBC] maps
  const char* odbc;   // the mapping, before the socket
  const char* admdb;  // a database that is always there
  const char* login;  // ";UID=...;PWD=..."
};
const server servers[] = {
    {"postgres", kaldotest::pgserver, "ORA", "DRIVER={PostgreSQL Unicode};Port=5432;Servername=", "postgres",
     ";UID={postgres};PWD={s3cret}"},
    {"mariadb", kaldotest::mariadbserver, "SS", "DRIVER={MariaDB Unicode};Socket=", "mysql",
     ";UID={kaldo};PWD={s3cret}"},
};
const server* findserver(const std::string& param) {
  for (const server& v : servers)
    if (param == v.param) return &v;
  return nullptr;
}

class Contract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string b = GetParam();
    std::string dir = std::filesystem::current_path().string();
    if (b == "sqlite" || b == "sqliteodbc") {
      std::string path = dir + "/contract.db";
      std::filesystem::remove(path);
      sqlite3* db;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      sqlite3_close(db);
      if (b == "sqlite") {
        constr_ = "DRV=OVVLP;DB={" + path + "};UID={admin};PWD={s3cret}";
      } else {
        win::WritePrivateProfileString("ODBC", "SS", ("DRIVER={SQLite3};Database=" + path).c_str(), "kaldo.ini");
        constr_ = "DRV=OVSS;UID={admin};PWD={s3cret}";
      }
    } else {
      srv_ = findserver(b);
      ASSERT_NE(srv_, nullptr) << b;
      std::string why;
      std::string sock = srv_->sock(&why);
      if (sock.empty()) GTEST_SKIP() << why;
      win::WritePrivateProfileString("ODBC", srv_->drv, (srv_->odbc + sock).c_str(), "kaldo.ini");
      win::WritePrivateProfileString("ODBC", (std::string(srv_->drv) + ".SRVR").c_str(), "Database", "kaldo.ini");
      // A database of this test's own, so tests run side by side on one server.
      srvdb_ = "kaldo_" + std::to_string(getpid());
      HDBC adm = admin();
      ASSERT_NE(adm, 0) << geterr();
      HCUR c = dbexe(adm, ("DROP DATABASE IF EXISTS " + srvdb_).c_str());
      if (c) dbcls(c);
      c = dbexe(adm, ("CREATE DATABASE " + srvdb_).c_str());
      ASSERT_NE(c, 0) << geterr();
      dbcls(c);
      dbdis(adm);
      constr_ = "DRV=OV" + std::string(srv_->drv) + ";SRVR={" + srvdb_ + "}" + srv_->login;
    }
    dbc_ = dbcon(constr_.c_str());
    ASSERT_NE(dbc_, 0) << geterr();
    run("CREATE TABLE kt (id INTEGER, name VARCHAR(20), code CHAR(3), amount NUMERIC(12,2), qty SMALLINT, "
        "ratio DOUBLE PRECISION, born DATE, stamp TIMESTAMP, note VARCHAR(5000))");
    const char* ins = "INSERT INTO kt VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    ovprm r1[] = {{OVP_INT, nullptr, 1},          {OVP_TEXT, "M\xFCller", 0},
                  {OVP_TEXT, "ABC", 0},           {OVP_NUM, nullptr, 1234.56},
                  {OVP_INT, nullptr, 7},          {OVP_NUM, nullptr, 0.125},
                  {OVP_DATE, nullptr, 2447893},   {OVP_DATE, nullptr, 2447893 + 0.5 + 1.0 / 48},
                  {OVP_TEXT, longtext.c_str(), 0}};
    run(ins, r1, 9);
    run("INSERT INTO kt (id) VALUES (2)");
    ovprm r3[] = {{OVP_INT, nullptr, 3},        {OVP_TEXT, "O'Brien", 0},     {OVP_TEXT, "XYZ", 0},
                  {OVP_NUM, nullptr, -5.5},     {OVP_INT, nullptr, -1},       {OVP_NUM, nullptr, 1e10},
                  {OVP_DATE, nullptr, 2460370}, {OVP_DATE, nullptr, 2460370}, {OVP_TEXT, "short", 0}};
    run(ins, r3, 9);
  }

  void TearDown() override {
    if (dbc_) {
      EXPECT_EQ(dbdis(dbc_), 0);
    }
    if (!srvdb_.empty()) {
      HDBC adm = admin();
      if (adm) {
        HCUR c = dbexe(adm, ("DROP DATABASE IF EXISTS " + srvdb_).c_str());
        if (c) dbcls(c);
        dbdis(adm);
      }
    }
  }

  void run(const char* sql, const ovprm* prm = nullptr, int n = 0) {
    HCUR c = dbexe(dbc_, sql, prm, n);
    ASSERT_NE(c, 0) << sql << ": " << (geterr() ? geterr() : "");
    EXPECT_EQ(dbcls(c), 0);
  }

  // The one value of a query.
  std::string one(const char* sql, const ovprm* prm = nullptr, int n = 0) {
    HCUR c = dbexe(dbc_, sql, prm, n);
    if (!c) return std::string("<failed: ") + (geterr() ? geterr() : "") + ">";
    std::string r = dbfet(c) == OVS_OK ? text(c, 1) : "<no row>";
    dbcls(c);
    return r;
  }

  bool is(const char* b) const { return std::string(GetParam()) == b; }

  // A connection to the server's own database as its administrator.
  HDBC admin() {
    return dbcon(("DRV=OV" + std::string(srv_->drv) + ";SRVR={" + srv_->admdb + "}" + srv_->login).c_str());
  }

  const server* srv_ = nullptr;
  std::string constr_, srvdb_;
  HDBC dbc_ = 0;
};

TEST_P(Contract, DescribesColumnsByTypeWidthAndPrecision) {
  HCUR c = dbexe(dbc_, "select * from kt");
  ASSERT_NE(c, 0) << geterr();
  ASSERT_EQ(dbncol(c), 9);
  struct want {
    const char* name;
    int16_t typ;
    win::LONG wid;  // -1: not checked
    int16_t prc, scl;
  };
  // The SQLite ODBC driver reports a NUMERIC(12,2) as a double and a CHAR(3) as varying.
  bool lite = is("sqliteodbc");
  const want w[] = {
      {"id", OVT_INTEGER, -1, -1, 0},
      {"name", OVT_VARCHAR, 20, -1, 0},
      {"code", lite ? OVT_VARCHAR : OVT_CHAR, 3, -1, 0},
      {"amount", lite ? OVT_DOUBLE : OVT_DECIMAL, -1, int16_t(lite ? -1 : 12), int16_t(lite ? 0 : 2)},
      {"qty", OVT_SMALLINT, -1, -1, 0},
      {"ratio", OVT_DOUBLE, -1, -1, 0},
      {"born", OVT_DATE, -1, -1, -1},
      {"stamp", OVT_DATE, -1, -1, -1},
      {"note", OVT_VARCHAR, 5000, -1, 0},
  };
  for (int i = 0; i < 9; i++) {
    SCOPED_TRACE(w[i].name);
    const char* nam = dbcolnam(c, int16_t(i + 1));
    ASSERT_NE(nam, nullptr);
    EXPECT_STREQ(nam, w[i].name);
    EXPECT_EQ(dbcoltyp(c, int16_t(i + 1)), w[i].typ);
    if (w[i].wid >= 0) {
      EXPECT_EQ(dbcolwid(c, int16_t(i + 1)), w[i].wid);
    }
    if (w[i].prc >= 0) {
      EXPECT_EQ(dbcolprc(c, int16_t(i + 1)), w[i].prc);
    }
    if (w[i].scl >= 0) {
      EXPECT_EQ(dbcolscl(c, int16_t(i + 1)), w[i].scl);
    }
  }
  // Columns out of range fail with a text.
  EXPECT_EQ(dbcolnam(c, 10), nullptr);
  EXPECT_NE(getsts(), OVS_OK);
  EXPECT_NE(geterr(), nullptr);
  EXPECT_EQ(dbcls(c), 0);
}

TEST_P(Contract, ReadsValuesNullsDatesAndLongTextsInPieces) {
  HCUR c = dbexe(dbc_, "select id, name, code, amount, qty, ratio, born, stamp, note from kt order by id");
  ASSERT_NE(c, 0) << geterr();
  ASSERT_EQ(dbfet(c), OVS_OK);
  EXPECT_EQ(num(c, 1), 1);
  EXPECT_EQ(text(c, 2), "M\xFCller");
  EXPECT_EQ(text(c, 3), "ABC");
  EXPECT_DOUBLE_EQ(num(c, 4), 1234.56);
  EXPECT_EQ(num(c, 5), 7);
  EXPECT_EQ(num(c, 6), 0.125);
  EXPECT_EQ(num(c, 7), 2447893);  // 1 January 1990
  EXPECT_NEAR(num(c, 8), 2447893.5 + 1.0 / 48, 1e-6);
  // Columns may be read in any order and again.
  EXPECT_EQ(text(c, 2), "M\xFCller");
  EXPECT_EQ(num(c, 1), 1);
  // A long text comes in pieces of 1000, each but the last saying more follows.
  const char* p = dbgettxt(c, 9, "", 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(getsts(), OVS_MORE);
  EXPECT_EQ(dbtxtlen(c), -1);
  EXPECT_EQ(std::string(p, OVPIECE), longtext.substr(0, 1000));
  dbgettxt(c, 9, "", 0);
  EXPECT_EQ(getsts(), OVS_MORE);
  p = dbgettxt(c, 9, "", 0);
  EXPECT_EQ(getsts(), OVS_OK);
  EXPECT_EQ(dbtxtlen(c), 500);
  EXPECT_EQ(std::string(p), longtext.substr(2000));
  EXPECT_EQ(text(c, 9), longtext);

  // The row of nulls.
  ASSERT_EQ(dbfet(c), OVS_OK);
  for (int col : {2, 3, 9}) {
    dbgettxt(c, int16_t(col), "", 0);
    EXPECT_EQ(getsts(), OVS_NULL) << col;
    EXPECT_EQ(dbtxtlen(c), -2);
  }
  for (int col : {4, 5, 6, 7, 8}) {
    int16_t sts;
    EXPECT_EQ(num(c, col, &sts), 0.0) << col;
    EXPECT_EQ(sts, OVS_NULL) << col;
  }

  ASSERT_EQ(dbfet(c), OVS_OK);
  EXPECT_EQ(text(c, 2), "O'Brien");
  EXPECT_EQ(num(c, 4), -5.5);
  EXPECT_EQ(num(c, 5), -1);
  EXPECT_EQ(num(c, 6), 1e10);
  EXPECT_EQ(num(c, 7), 2460370);  // 29 February 2024
  EXPECT_EQ(dbfet(c), OVS_EOD);
  EXPECT_EQ(getsts(), OVS_EOD);
  EXPECT_EQ(dbfet(c), OVS_EOD);
  EXPECT_EQ(dbcls(c), 0);
}

// SQLite's numbers are read as numbers; their text is made only when a text is asked for,
// and it is the same whichever is read first: a whole number with all its digits (beyond a
// double's), a real with 15 significant digits.
TEST_P(Contract, ANumberReadAsTextGivesItsDigitsWhicheverIsReadFirst) {
  if (!is("sqlite")) GTEST_SKIP() << "the driver's own text of a number";
  HCUR c = dbexe(dbc_, "select 9007199254740993, 0.125, -5, 1e10, 2.0/3");
  ASSERT_NE(c, 0) << geterr();
  ASSERT_EQ(dbfet(c), OVS_OK);
  EXPECT_EQ(text(c, 1), "9007199254740993");
  EXPECT_EQ(num(c, 1), 9007199254740992.0);
  EXPECT_EQ(num(c, 2), 0.125);
  EXPECT_EQ(text(c, 2), "0.125");
  EXPECT_EQ(text(c, 3), "-5");
  EXPECT_EQ(text(c, 4), "10000000000");
  EXPECT_EQ(num(c, 5), 2.0 / 3);
  EXPECT_EQ(text(c, 5), "0.666666666666667");
  EXPECT_EQ(dbcls(c), 0);
}

TEST_P(Contract, BoundValuesChangeNothingButTheValueCompared) {
  struct {
    const char* value;
    const char* count;
  } cases[] = {
      {"x' OR '1'='1", "0"}, {"0; DELETE FROM kt", "0"}, {"[_parameter2]", "0"}, {"O'Brien", "1"}, {"M\xFCller", "1"},
  };
  for (const auto& k : cases) {
    ovprm p{OVP_TEXT, k.value, 0};
    EXPECT_EQ(one("select count(*) from kt where name = ?", &p, 1), k.count) << k.value;
  }
  EXPECT_EQ(one("select count(*) from kt"), "3");
  // Numbers and dates bind typed; dates compare with dates and date literals alike.
  ovprm n{OVP_NUM, nullptr, 0};
  EXPECT_EQ(one("select count(*) from kt where amount > ?", &n, 1), "1");
  ovprm d{OVP_DATE, nullptr, 2447893};
  EXPECT_EQ(one("select count(*) from kt where born = ?", &d, 1), "1");
  EXPECT_EQ(one("select count(*) from kt where born > ?", &d, 1), "1");
  EXPECT_EQ(one("select count(*) from kt where born = [d'1990-01-01 00:00:00.000000']"), "1");
  EXPECT_EQ(one("select count(*) from kt where born >= [d'1990-01-01 00:00:00.000000']"), "2");
  // A placeholder without a value, or a value without a placeholder, runs nothing.
  EXPECT_EQ(dbexe(dbc_, "select count(*) from kt where name = ?"), 0);
  EXPECT_EQ(getsts(), -16);
  EXPECT_EQ(dbexe(dbc_, "select count(*) from kt", &n, 1), 0);
}

TEST_P(Contract, RunsTheProgramsDialect) {
  run("CREATE TABLE ag (id INTEGER, nm VARCHAR(10))");
  run("INSERT INTO ag VALUES (1, 'one')");
  run("INSERT INTO ag VALUES (3, 'three')");
  // An outer join keeps the rows without a partner; backquoted names are names.
  HCUR c = dbexe(dbc_,
                 " select \r\n\tkt.id,\r\n\tag.`nm`\r\n from \r\n\tkt,\r\n\tag\r\n where \r\n\tkt.id *= ag.id"
                 "\r\n order by \r\n\tkt.id");
  ASSERT_NE(c, 0) << geterr();
  std::string got;
  while (dbfet(c) == OVS_OK) got += text(c, 1) + "=" + text(c, 2) + " ";
  EXPECT_EQ(got, "1=one 2=<null> 3=three ");
  dbcls(c);
}

TEST_P(Contract, RunsTheGeneratorsWorkedExample) {
  run("CREATE TABLE ORDERS (ID INTEGER, CID INTEGER, AMT NUMERIC(10,2))");
  run("CREATE TABLE CUST (ID INTEGER, NAME VARCHAR(20), STATE CHAR(2))");
  run("INSERT INTO ORDERS VALUES (1, 1, 150), (2, 2, 50), (3, 2, 500), (4, 3, 900)");
  run("INSERT INTO CUST VALUES (1, 'Adams', 'WA'), (2, 'Baker', 'WA'), (3, 'Carey', 'OR')");
  // The generator's text, its Text parameter bound in place of the quoted value.
  const char* sql =
      " select \r\n\tORDERS.ID,\r\n\tCUST.NAME\r\n from \r\n\tORDERS,\r\n\tCUST\r\n where \r\n\tORDERS.CID = "
      "CUST.ID\r\n\tand ((ORDERS.AMT > 100) and \r\n\tCUST.STATE = ?)\r\n order by \r\n\tCUST.NAME DESC";
  ovprm wa{OVP_TEXT, "WA", 0};
  HCUR c = dbexe(dbc_, sql, &wa, 1);
  ASSERT_NE(c, 0) << geterr();
  std::string got;
  while (dbfet(c) == OVS_OK) got += text(c, 1) + "=" + text(c, 2) + " ";
  EXPECT_EQ(got, "3=Baker 1=Adams ");
  dbcls(c);
  // Hand-written SQL runs one statement at a time.
  EXPECT_EQ(dbexe(dbc_, "select 1 from kt; delete from kt"), 0);
  EXPECT_EQ(one("select count(*) from kt"), "3");
}

TEST_P(Contract, ServesManyOpenCursorsOnOneConnection) {
  HCUR a = dbexe(dbc_, "select id from kt order by id");
  HCUR b = dbexe(dbc_, "select id from kt order by id desc");
  ASSERT_NE(a, 0) << geterr();
  ASSERT_NE(b, 0) << geterr();
  EXPECT_NE(a, b);
  std::string got;
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(dbfet(a), OVS_OK);
    ASSERT_EQ(dbfet(b), OVS_OK);
    got += text(a, 1) + text(b, 1) + " ";
  }
  EXPECT_EQ(got, "13 22 31 ");
  // A one-row statement gives its first row only.
  HCUR o = dbexe1(dbc_, "select id from kt order by id");
  ASSERT_NE(o, 0) << geterr();
  EXPECT_EQ(dbfet(o), OVS_OK);
  EXPECT_EQ(dbfet(o), OVS_EOD);
  EXPECT_EQ(dbcls(o), 0);
  EXPECT_EQ(dbcls(a), 0);
  EXPECT_EQ(dbcls(b), 0);
  // Closed handles are no handles, and so are the cursors of a closed connection.
  EXPECT_EQ(dbfet(a), -10);
  EXPECT_EQ(dbcls(a), 1);
  HCUR c = dbexe(dbc_, "select id from kt order by id");
  ASSERT_NE(c, 0) << geterr();
  ASSERT_EQ(dbfet(c), OVS_OK);
  EXPECT_EQ(dbdis(dbc_), 0);
  dbc_ = 0;
  EXPECT_EQ(dbfet(c), -10);
  EXPECT_EQ(dbcls(c), 1);
}

TEST_P(Contract, ReportsHostErrorsWithTheirTexts) {
  EXPECT_EQ(dbexe(dbc_, "select nosuchcolumn from kt"), 0);
  EXPECT_EQ(getsts(), OVS_HOST);
  ASSERT_NE(geterr(), nullptr);
  EXPECT_NE(std::string(geterr()).find("nosuchcolumn"), std::string::npos) << geterr();
  // The next good call clears them.
  EXPECT_EQ(one("select count(*) from kt"), "3");
  EXPECT_EQ(getsts(), OVS_OK);
  EXPECT_EQ(gethst(), 0);
  EXPECT_EQ(geterr(), nullptr);
}

// The program opens its report's query once to learn the columns and closes it unread: over
// SQLite that open computes no row. A query that fails only once a row is computed opens and
// describes its columns, and its first fetch gives the failure; a column typed only by its
// first value is still typed at the open, and a statement that writes runs unfetched.
TEST_P(Contract, AQueryOpenedForItsColumnsComputesNoRowUntilFetched) {
  if (!is("sqlite")) GTEST_SKIP() << "a server or driver runs the query when it is opened";
  HCUR c = dbexe(dbc_, "select id, name from kt where abs(-9223372036854775807 - 1) > 0 order by name");
  ASSERT_NE(c, 0) << geterr();
  EXPECT_EQ(dbncol(c), 2);
  EXPECT_EQ(dbcoltyp(c, 1), OVT_INTEGER);
  EXPECT_EQ(dbcoltyp(c, 2), OVT_VARCHAR);
  EXPECT_EQ(dbfet(c), OVS_HOST);
  ASSERT_NE(geterr(), nullptr);
  EXPECT_NE(std::string(geterr()).find("overflow"), std::string::npos) << geterr();
  EXPECT_EQ(dbcls(c), 0);

  c = dbexe(dbc_, "select id * 2, name from kt order by id");
  ASSERT_NE(c, 0) << geterr();
  EXPECT_EQ(dbcoltyp(c, 1), OVT_INTEGER);
  ASSERT_EQ(dbfet(c), OVS_OK);
  EXPECT_EQ(text(c, 1), "2");
  EXPECT_EQ(dbcls(c), 0);

  c = dbexe(dbc_, "delete from kt where id = 2");
  ASSERT_NE(c, 0) << geterr();
  EXPECT_EQ(dbcls(c), 0);
  EXPECT_EQ(one("select count(*) from kt"), "2");
}

int brkcalls = 0;

TEST_P(Contract, StopsWhenTheBreakTestSaysSo) {
  brkcalls = 0;
  dbsetbrk([] { return ++brkcalls > 1 ? 1 : 0; });
  HCUR c =
      dbexe(dbc_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) SELECT i FROM n");
  int16_t sts = c ? OVS_OK : getsts();
  long rows = 0;
  if (c) {
    while ((sts = dbfet(c)) == OVS_OK) rows++;
  }
  EXPECT_EQ(sts, OVS_INTR);
  EXPECT_EQ(gethst(), OVH_CANCEL);
  EXPECT_LT(rows, 1000000);
  dbsetbrk(nullptr);
  if (c) {
    EXPECT_EQ(dbcls(c), 0);
  }
  EXPECT_EQ(one("select count(*) from kt"), "3");
}

TEST_P(Contract, ListsTheCatalogsTables) {
  HCUR c = dbtbl(dbc_, "%", "%", "%", 3);
  ASSERT_NE(c, 0) << geterr();
  ASSERT_GE(dbncol(c), 3);
  bool found = false;
  while (dbfet(c) == OVS_OK)
    if (text(c, 3) == "kt") found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(dbcls(c), 0);
}

TEST_P(Contract, NeverTracesThePassword) {
  ASSERT_EQ(dbtrcopn("DATABASE.TRC"), 1);
  HDBC h = dbcon(constr_.c_str());
  EXPECT_NE(h, 0) << geterr();
  HCUR c = dbexe(h, "select count(*) from kt");
  if (c) dbcls(c);
  dbdis(h);
  dbtrccls();
  std::string all = kaldotest::slurp("DATABASE.TRC");
  EXPECT_NE(all.find("select count(*) from kt"), std::string::npos);
  EXPECT_NE(all.find("PWD="), std::string::npos);
  EXPECT_EQ(all.find("s3cret"), std::string::npos) << all;
}

TEST(Names, TheMakersOwnDatabasesQuoteNamesThatAreNotPlain) {
  std::filesystem::remove("names.db");
  sqlite3* db;
  ASSERT_EQ(sqlite3_open("names.db", &db), SQLITE_OK);
  sqlite3_close(db);
  HDBC h = dbcon("DRV=OVVLM;DB=names.db;UID=u;PWD=p");
  ASSERT_NE(h, 0) << geterr();
  struct {
    const char* in;
    const char* out;
    int16_t ok;
  } cases[] = {{"NAME", "NAME", 1},
               {"last_name2", "last_name2", 1},
               {"Last Name", "\"Last Name\"", 1},
               {"2nd", "\"2nd\"", 1},
               {"a\"b", "a\"b", 0}};
  for (const auto& k : cases) {
    char buf[40];
    snprintf(buf, sizeof buf, "%s", k.in);
    EXPECT_EQ(dbfmtnam(h, buf, 1), k.ok) << k.in;
    EXPECT_STREQ(buf, k.out);
  }
  dbdis(h);
  // A database file that is not there is not made: the connect fails with the host code
  // that says so.
  EXPECT_EQ(dbcon("DRV=OVVLP;DB=C:\\NOWHERE\\NONE.DB;UID=u;PWD=p"), 0);
  EXPECT_EQ(getsts(), OVS_HOST);
  EXPECT_EQ(gethst(), OVH_NOFILE);
  EXPECT_FALSE(std::filesystem::exists("NOWHERE"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Contract, ::testing::Values("sqlite", "sqliteodbc", "postgres", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });

// What only a server back end has: a connection the server can close.
using ServerContract = Contract;

TEST_P(ServerContract, AQueryOnADroppedConnectionFailsWithTheDriversTextAndTheNextConnectWorks) {
  std::string id = one(is("postgres") ? "select pg_backend_pid()" : "select connection_id()");
  HDBC adm = admin();
  ASSERT_NE(adm, 0) << geterr();
  HCUR k = dbexe(adm, ((is("postgres") ? "select pg_terminate_backend(" : "kill (") + id + ")").c_str());
  ASSERT_NE(k, 0) << geterr();
  dbcls(k);
  dbdis(adm);
  EXPECT_EQ(dbexe(dbc_, "select count(*) from kt"), 0);
  EXPECT_EQ(getsts(), OVS_HOST);
  ASSERT_NE(geterr(), nullptr);
  // The server's word through psqlODBC; MariaDB's driver says what its socket met, in its
  // own tagged form.
  EXPECT_NE(std::string(geterr()).find(is("postgres") ? "terminating connection" : "[ma-"), std::string::npos)
      << geterr();
  dbdis(dbc_);
  dbc_ = dbcon(constr_.c_str());
  ASSERT_NE(dbc_, 0) << geterr();
  EXPECT_EQ(one("select count(*) from kt"), "3");
}

// A password holding what ends a value in a connect string stays one value on its way to
// the server (PostgreSQL's test server trusts every login; MariaDB's checks).
TEST_P(ServerContract, APasswordHoldingWhatEndsAValueLogsIn) {
  HDBC adm = admin();
  ASSERT_NE(adm, 0) << geterr();
  std::string user = "odd" + std::to_string(getpid());
  HCUR c =
      dbexe(adm, ("CREATE USER " + user + (is("postgres") ? " PASSWORD" : " IDENTIFIED BY") + " 'p;w}d={x'").c_str());
  ASSERT_NE(c, 0) << geterr();
  dbcls(c);
  if (is("mariadb")) {
    c = dbexe(adm, ("GRANT SELECT ON " + srvdb_ + ".* TO " + user).c_str());
    ASSERT_NE(c, 0) << geterr();
    dbcls(c);
  }
  std::string con = "DRV=OV" + std::string(srv_->drv) + ";SRVR={" + srvdb_ + "};UID={" + user + "};PWD={";
  HDBC h = dbcon((con + "p;w}}d={x}").c_str());
  EXPECT_NE(h, 0) << geterr();
  if (h) dbdis(h);
  if (is("mariadb")) EXPECT_EQ(dbcon((con + "p;w}").c_str()), 0) << "a wrong password is refused";
  c = dbexe(adm, ("DROP USER " + user).c_str());
  if (c) dbcls(c);
  dbdis(adm);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerContract, ::testing::Values("postgres", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
