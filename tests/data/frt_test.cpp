// The fetch layer: connect strings, connection records shared and lent, dropped shared
// connections, column definitions, rows and values, the sample and "(None)" sources, the
// status mapping, the cursor limit, the catalog and one-row statements.
#include "data/frt.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstring>

#include "data/datfix.h"
#include "engine/engbkt.h"
#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"
#include "ovlib/ovsts.h"
#include "support/pgserver.h"
#include "win16/profile.h"

namespace {

// Row 2 has a quote in its name and nulls in amt and code, and row 3 has a null date, so one small
// table covers quoting and nulls. The recursion starts at 1 and adds 1 while n < 8, which puts 1
// to 8 into T: more rows than the limit of 5 tried later.
const char* kpeople =
    "CREATE TABLE people(id INTEGER, name VARCHAR(20), city TEXT, born DATE, amt NUMERIC(12,2), code CHAR(4));"
    "INSERT INTO people VALUES(1,'Ann','Salem','1990-01-01',10.5,'A1'),"
    "(2,'O''Brien','Riverton','1985-06-30',NULL,NULL),(3,'Carla','Salem',NULL,7,'C3');"
    "CREATE TABLE T(x INTEGER);"
    "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 8) INSERT INTO T SELECT n FROM c;";

// Adds to the shared fixture a reader for a single value, for sources where a test wants chosen
// columns and types instead of whole rows.
class Frt : public datfix::Data {
 protected:
  // Column col of the current row as text.
  std::string cell(inp* q, uint16_t col, uint8_t typ) {
    // The type that comes back decides how the pointer is read, not the type asked for: out tells
    // text from number.
    uint8_t out;
    void* data;
    uint16_t len, nul;
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(frtredcol(q, col, typ, &out, &data, &len, &nul), 1);
    // A text arrives in a buffer that the caller must release. Number data is only read through
    // the pointer and is not freed.
    if (out == DT_TXT) {
      std::string s(static_cast<char*>(data), len);
      fresiz(app, data);
      return s;
    }
    char b[32];
    // Whatever is not text is read as a double, so this helper suits only sources that deliver
    // one. No decimals are printed: day number 2447893 gives "2447893".
    std::snprintf(b, sizeof b, "%.0f", *static_cast<double*>(data));
    return b;
  }
};

// No connection succeeds here, as no data source is mapped. The connect string is therefore
// checked through the trace line in the log, and the failure through its message box.
TEST_F(Frt, ConnectStringsBraceWhatCouldEndAValueAndMaskThePassword) {
  // Has to be set before the connects, since the trace lines they write are what the test reads.
  trcflg = TRC_F;
  // Login values stand in the order server, user, password, database or application. A closing
  // brace inside a braced value is doubled, an opening one is not: a}b;c becomes {a}}b;c}, and
  // {app becomes {{app}. A leading blank or an equals sign also calls for braces.
  struct {
    uint16_t typ;
    const char* lgn[4];
    const char* want;
  } cases[] = {
      {8, {"srv", "a}b;c", "s3cret", nullptr}, "conn(DRV=OVORA;SRVR=srv;UID={a}}b;c};PWD=********)"},
      {20, {"db1", "u", "s3cret", "x"}, "conn(DRV=OVINF;DB=db1)"},                   // Informix: the database alone
      {18, {"srv", "u", "s3cret", "dbx"}, "conn(DRV=OVING;SRVR=srv;UID=u;DB=dbx)"},  // no PWD key
      {4, {"", "u", nullptr, nullptr}, "conn(DRV=OVSS;SRVR=;UID=u)"},                // empty kept, absent left out
      {6, {" lead", "x=1", "s3cret", "{app"}, "conn(DRV=OVDB2;SRVR={ lead};UID={x=1};PWD=********;APP={{app})"},
  };
  for (const auto& c : cases) {
    uint16_t h = 0;
    char* lgn[4];
    // A null entry stays null and is not turned into an empty copy, because the two differ: an
    // empty server gives "SRVR=;", an absent password gives no key at all.
    for (int i = 0; i < 4; ++i) lgn[i] = c.lgn[i] ? dupstr(app, c.lgn[i]) : nullptr;
    EXPECT_EQ(condbs(app, c.typ, lgn, &h), 0) << "no ODBC data source is mapped for " << c.typ;
    EXPECT_EQ(h, 0);
    for (char* t : lgn) fresiz(app, t);
  }
  clslog(app);
  std::string log = slurp("KALDOR0.log");
  for (const auto& c : cases) EXPECT_NE(log.find(c.want), std::string::npos) << c.want << "\n" << log;
  // Searches the whole log, so it also covers the types whose connect string has no password key.
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  ASSERT_EQ(t_.boxes().size(), std::size(cases));
  for (const auto& b : t_.boxes()) {
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with".
    EXPECT_EQ(b.text.rfind("Error connecting to database driver. ", 0), 0u) << b.text;
    EXPECT_GT(b.text.size(), std::strlen("Error connecting to database driver. ")) << "the library says why";
    EXPECT_EQ(b.text.find("s3cret"), std::string::npos);
  }
}

// A login type mapped to PostgreSQL through ODBC: the connect string the fetch layer builds
// logs in (a braced user name would not), and a password full of the characters that end
// values stays one value and never reaches the trace.
TEST_F(Frt, ALoginReachesPostgreSQLThroughODBC) {
  std::string why, sock = kaldotest::pgserver(&why);
  // Without a PostgreSQL server the test is skipped with the reason, not failed.
  if (sock.empty()) GTEST_SKIP() << why;
  // Type 8 connects with the driver key OVORA, so mapping "ORA" to the server's socket sends this
  // login type to PostgreSQL.
  kaldotest::mappgserver("ORA", sock);
  trcflg = TRC_F;
  // Holds a semicolon, both braces and an equals sign: unbraced, the value would end at the
  // semicolon.
  const char* pwd = "p;w}d={x";
  char* lgn[4] = {dupstr(app, "postgres"), dupstr(app, "postgres"), dupstr(app, pwd), nullptr};
  ASSERT_EQ(condbstyp(app, 8, lgn), 1) << (t_.boxes().empty() ? "" : t_.boxes()[0].text);
  for (char* t : lgn) fresiz(app, t);
  inp* q = addqry(8, "select current_user, current_database()");
  ASSERT_EQ(frtopn(ses, q), 1);
  EXPECT_EQ(rows(q), (std::vector<std::string>{"postgres|postgres"}));
  frtcls(q);
  // Both traces are closed before their files are read, the program's log first and then the
  // library's.
  clslog(app);
  clsdbstrc(app);
  std::string log = slurp("KALDOR0.log") + slurp("DATABASE.TRC");
  EXPECT_NE(log.find("conn(DRV=OVORA;SRVR=postgres;UID=postgres;PWD=********)"), std::string::npos) << log;
  // The first four characters are enough. With braces and doubling the value would read
  // {p;w}}d={x}, which contains them too, so both the plain and the escaped form would be found.
  EXPECT_EQ(log.find("p;w}"), std::string::npos) << log;
}

TEST_F(Frt, LibraryTraceNeverHoldsThePassword) {
  std::string db = mkdb("p.db", kpeople);
  trcflg = TRC_F;
  // This connection is made before the library's trace is on, so by itself it would prove little
  // about what a connect writes there. The second login below covers that case.
  login(53, db, "ann", "s3cret");
  inp* q = addqry(53, "select name from people");
  ASSERT_EQ(frtopn(ses, q), 1);  // the first record under letter F switches the library's trace on
  EXPECT_EQ(rows(q).size(), 3u);
  frtcls(q);
  login(53, db, "bob", "s3cret");  // a new connection while the trace is on
  clsdbstrc(app);
  std::string trc = slurp("DATABASE.TRC");
  // Shows that the trace really was written. With an empty file the check for the password would
  // pass without meaning anything.
  EXPECT_NE(trc.find("select name from people"), std::string::npos) << trc;
  EXPECT_EQ(trc.find("s3cret"), std::string::npos) << trc;
}

// From the first connect of a login type on, the program holds a password in clear (its
// connect string; the driver keeps it too): it leaves no core dump and is not dumpable from
// then on. Data files, which need no login, change nothing.
TEST_F(Frt, AFirstLoginTurnsCoreDumpsOffForGood) {
  std::string db = mkdb("p.db", kpeople);
  struct rlimit lim;
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &lim), 0);
  // A soft limit above the hard one would be refused, so this takes 1 MB (1 << 20) or the hard
  // limit if that is smaller. With a hard limit of 0 the soft limit is 0 as well, and no dump is
  // possible from the start.
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY || lim.rlim_max > (1 << 20) ? (1 << 20) : lim.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &lim), 0);
  // An earlier login in the same process may have cleared the flag, as its effect lasts, so the
  // test sets it before measuring.
  ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
  // A dump needs both the dumpable flag and a soft limit above 0. Either one missing makes this
  // false.
  auto dumps = [] {
    struct rlimit l;
    getrlimit(RLIMIT_CORE, &l);
    return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1 && l.rlim_cur > 0;
  };
  ASSERT_TRUE(dumps() || lim.rlim_max == 0);
  // Remembered so that the data file check compares with the state before it, which also holds
  // where the hard limit rules out dumps.
  bool could = dumps();
  inp* d = addqry(3);
  ASSERT_EQ(frtopn(ses, d), 1);
  EXPECT_EQ(dumps(), could) << "a data file needs no login";
  frtdis(ses, d, d->cnn);
  login(53, db);
  EXPECT_FALSE(dumps());
  // Checked apart from the lambda, which would also be false if only the size limit had been
  // lowered.
  EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
  inp* q = addqry(53, "select name from people");
  ASSERT_EQ(frtopn(ses, q), 1);
  frtcls(q);
  EXPECT_FALSE(dumps()) << "for as long as the program runs";
}

// Follows the handles: two queries in one session end up on one record, while a data file type
// lends its shared handle to one session at a time and counts the loan in lnt.
TEST_F(Frt, QueriesOfOneTypeShareARecordAndDataFilesLendTheSharedConnection) {
  std::string db = mkdb("p.db", kpeople);
  login(53, db);
  inp* a = addqry(53, "select id from people");
  inp* b = addqry(53, "select name from people");
  ASSERT_EQ(frtopn(ses, a), 1);
  ASSERT_EQ(frtopn(ses, b), 1);
  EXPECT_EQ(a->cnn, b->cnn);
  EXPECT_EQ(a->cnn->hdl, dbstbl[fnddbsidx(app, 53)].shrhdl);

  // Two report windows on dBASE data: the first borrows the type's connection, the second
  // connects on its own.
  rptses two;
  // A bare session with only its signature and program context stands for the second window.
  // TearDown clears ses alone, so the record opened here has to be disconnected within the test.
  two.sig = RPTSES_SIG;
  two.app = app;
  inp* d1 = addqry(3);
  inp* d2 = addqry(3);
  // A reference, not a copy, so that the later checks see the loan count and handle as they are at
  // that moment.
  dbstyp& row = dbstbl[fnddbsidx(app, 3)];
  ASSERT_EQ(frtopn(ses, d1), 1);
  ASSERT_NE(row.shrhdl, 0);
  EXPECT_EQ(d1->cnn->hdl, row.shrhdl);
  EXPECT_EQ(row.lnt, 1);
  ASSERT_EQ(frtopn(&two, d2), 1);
  // Kept in a variable because the connection record is not to be used after frtdis, while the
  // number is still needed to ask the library about it.
  uint16_t own = d2->cnn->hdl;
  EXPECT_NE(own, row.shrhdl);
  EXPECT_EQ(frtdis(ses, d1, d1->cnn), 1);
  EXPECT_EQ(row.lnt, 0) << "closing the first window gives the connection back";
  EXPECT_NE(row.shrhdl, 0) << "and keeps it open";
  EXPECT_EQ(frtdis(&two, d2, d2->cnn), 1);
  // Disconnecting the handle a second time must give an error, which shows that frtdis had already
  // closed it.
  EXPECT_NE(ov::dbdis(own), 0) << "the second window's own connection is closed";
  EXPECT_EQ(two.conlst.hed, nullptr);
}

// Since a handle's number can come back for another connection, comparing numbers cannot show that
// a record is stale. The query must fail once, lose its record, and get a new one at its next
// opening.
TEST_F(Frt, ADroppedSharedConnectionFailsItsQueryAndTheNextOpeningConnectsAnew) {
  std::string db = mkdb("p.db", kpeople);
  login(53, db);
  inp* q = addqry(53, "select id from people");
  ASSERT_EQ(frtopn(ses, q), 1);
  // Kept to look at the stale record after the query has let go of it: it is cleared, and the next
  // opening must not hand it out again.
  con* old = q->cnn;
  ASSERT_EQ(drpdbscon(app, 53), 1);
  login(53, db);  // a new connection of the type, which may even get the old handle's number
  // The failure comes at execution, with one message. Setting q->cnn to null is what makes the
  // following frtopn look for a connection again.
  EXPECT_EQ(ExecSQL(q), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text.rfind("Error connecting to database driver. ", 0), 0u);
  EXPECT_EQ(q->cnn, nullptr);
  EXPECT_EQ(old->dbstyp, 0) << "the stale record is cleared, never reused";
  ASSERT_EQ(frtopn(ses, q), 1);
  EXPECT_NE(q->cnn, old);
  EXPECT_EQ(rows(q), (std::vector<std::string>{"1", "2", "3"}));
  frtcls(q);

  // A record opened before a reconnection takes the type's new connection when reused.
  inp* r = addqry(53, "select name from people where id = 3");
  ASSERT_EQ(frtopn(ses, r), 1);
  // Here the type is connected again with no drop before it, and the query is opened again without
  // having run. Its record must then carry the handle of the new connection.
  login(53, db);
  ASSERT_EQ(frtopn(ses, r), 1);
  EXPECT_EQ(r->cnn->hdl, dbstbl[fnddbsidx(app, 53)].shrhdl);
  EXPECT_EQ(rows(r), (std::vector<std::string>{"Carla"}));
}

// Each declared SQLite type is checked in its translated form. Numbers and dates have length 8,
// the size of the double they are read as, and NUMERIC(12,2) gives 13 digits with scale 2.
TEST_F(Frt, ColumnDefinitionsByLibraryType) {
  std::string db = mkdb("p.db", kpeople);
  login(53, db);
  inp* q = addqry(53, "select id, name, city, born, amt, code from people");
  ASSERT_EQ(frtopn(ses, q), 1);
  uint16_t n;
  ASSERT_EQ(frtnumcol(q, &n), 1);
  // Must stop the test on a mismatch, as the loop below indexes the six expected entries by column
  // number.
  ASSERT_EQ(n, 6);
  struct {
    const char* nam;
    uint8_t typ;
    uint16_t len, dig, scl;
  } want[] = {
      {"id", DT_NUM, 8, 11, 0},   {"name", DT_TXT, 20, 20, 0}, {"city", DT_TXT, 10, 10, 0},  // no width: 10
      {"born", DT_DAT, 8, 10, 0}, {"amt", DT_NUM, 8, 13, 2},   {"code", DT_TXT, 4, 4, 0},
  };
  for (uint16_t c = 1; c <= n; ++c) {
    const char* nam;
    uint8_t typ;
    uint16_t len, dbdt, dig, scl;
    ASSERT_EQ(frtcoltyp2(q, c, &nam, &typ, &len, &dbdt, &dig, &scl), 1);
    // Columns count from 1 and the table from 0: column 5, amt, is want[4].
    const auto& w = want[c - 1];
    EXPECT_STREQ(nam, w.nam);
    EXPECT_EQ(typ, w.typ) << w.nam;
    EXPECT_EQ(len, w.len) << w.nam;
    EXPECT_EQ(dig, w.dig) << w.nam;
    EXPECT_EQ(scl, w.scl) << w.nam;
  }
}

// Reads each row with typed calls, then the same column once more as another type, and at the end
// checks that the row limit cuts a longer result.
TEST_F(Frt, RowsAndValuesWithNullsDatesAndTheRowLimit) {
  std::string db = mkdb("p.db", kpeople);
  login(53, db);
  inp* q = addqry(53, "select amt, born, code from people order by id");
  ASSERT_EQ(frtopn(ses, q), 1);
  // Dates are day numbers: 1 January 1990 is 2447893, and 30 June 1985 lies 1646 days earlier, at
  // 2446247. A null number or date reads as 0, so only the null flag tells it from a real 0.
  struct {
    double amt;
    uint16_t amtnul;
    double born;
    const char* code;
  } want[] = {{10.5, 0, 2447893, "A1"}, {0, 1, 2446247, nullptr}, {7, 0, 0, "C3"}};
  for (const auto& w : want) {
    ASSERT_EQ(frtred(q), 1);
    uint8_t typ;
    void* d;
    uint16_t len, nul;
    ASSERT_EQ(frtredcol(q, 1, DT_NUM, &typ, &d, &len, &nul), 1);
    EXPECT_EQ(*static_cast<double*>(d), w.amt);
    EXPECT_EQ(nul, w.amtnul);
    ASSERT_EQ(frtredcol(q, 2, DT_DAT, &typ, &d, &len, &nul), 1);
    EXPECT_EQ(typ, DT_DAT);
    EXPECT_EQ(*static_cast<double*>(d), w.born);
    ASSERT_EQ(frtredcol(q, 3, DT_TXT, &typ, &d, &len, &nul), 1);
    if (w.code) {
      EXPECT_STREQ(static_cast<char*>(d), w.code);
    } else {
      EXPECT_EQ(nul, 1);
    }
    // Frees the text just read, before the pointer is reused for the Integer. The number and date
    // reads above leave nothing to free.
    fresiz(app, d);
    // A column may be read twice in one row. As an Integer, 10.5 comes back as 10, cut and not
    // rounded, and the null as 0.
    ASSERT_EQ(frtredcol(q, 1, DT_INT, &typ, &d, &len, &nul), 1);
    EXPECT_EQ(typ, DT_INT);
    EXPECT_EQ(*static_cast<int32_t*>(d), static_cast<int32_t>(w.amt)) << "an Integer is a 32-bit value";
  }
  // The end of the rows is -1, distinct from 0 for a failure, so a loop that reads while the
  // result is 1 stops at both.
  EXPECT_EQ(frtred(q), -1);
  frtcls(q);

  inp* t = addqry(53, "select x from T");
  // Set before the opening. T has 8 rows, so the result of 5 comes from the limit and not from the
  // table.
  t->rowlim = 5;
  ASSERT_EQ(frtopn(ses, t), 1);
  EXPECT_EQ(rows(t).size(), 5u);
  EXPECT_EQ(t->rowcnt, 5);
}

// The first text is 2500 times x and then END, 2503 characters. The different tail shows a piece
// that is lost, repeated or out of order. The second, of 70000 characters, is over the limit of
// 65000.
TEST_F(Frt, LongTextsComeInPiecesUpToTheLimit) {
  std::string db = mkdb("p.db",
                        "CREATE TABLE m(t TEXT); INSERT INTO m VALUES(printf('%.2500c', 'x') || 'END'),"
                        "(printf('%.70000c', 'y'));");
  login(53, db);
  inp* q = addqry(53, "select t from m");
  ASSERT_EQ(frtopn(ses, q), 1);
  ASSERT_EQ(frtred(q), 1);
  uint8_t typ;
  void* d;
  uint16_t len, nul;
  ASSERT_EQ(frtredcol(q, 1, DT_TXT, &typ, &d, &len, &nul), 1);
  EXPECT_EQ(len, 2503);
  EXPECT_EQ(std::string(static_cast<char*>(d)), std::string(2500, 'x') + "END");
  fresiz(app, d);
  ASSERT_EQ(frtred(q), 1);
  // A text that is too long fails as a whole instead of being cut short, and the message counts
  // rows and columns from 1.
  EXPECT_EQ(frtredcol(q, 1, DT_TXT, &typ, &d, &len, &nul), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text, "The text value in row 2, column 1, exceeds the maximum length of 65000 characters. ");
}

// Sets the library's status by hand and checks what getdbssts makes of it, so no database is
// needed.
TEST_F(Frt, StatusesMapIntoTheCallersResults) {
  struct {
    // One status, OVS_HOST, gives two results: the host's own number decides between a break by
    // the user, which is not an error, and DBR_ERR. Only the errors name a log text.
    int16_t sts;
    win::LONG host;
    int want;
    const char* log;
  } cases[] = {
      {ov::OVS_OK, 0, DBR_OK, nullptr},
      {ov::OVS_EOD, 0, DBR_EOD, nullptr},
      {ov::OVS_NULL, 0, DBR_NULL, nullptr},
      {ov::OVS_MORE, 0, DBR_MORE, nullptr},
      {ov::OVS_HOST, 4018, DBR_INTR, nullptr},  // the user's break
      {ov::OVS_HOST, 4507, DBR_INTR, nullptr},
      {ov::OVS_HOST, 942, DBR_ERR, "Host database error: 942\nDatabase error: 4\n  table gone\n"},
      {-13, 0, DBR_ERR, "Database error: -13\n  table gone\n"},
  };
  for (const auto& c : cases) {
    if (c.sts == ov::OVS_OK)
      ov::setsts(c.sts);
    else
      ov::seterr(c.sts, "table gone", c.host);
    EXPECT_EQ(getdbssts(app), c.want) << c.sts << "/" << c.host;
  }
  clslog(app);
  std::string log = slurp("KALDOR0.log");
  for (const auto& c : cases) {
    if (c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
  }
  // A break leaves nothing in the log, and getdbssts on its own opens no box even for errors.
  // Showing a message is left to dspdbsmsg, called below.
  EXPECT_EQ(log.find("4018"), std::string::npos);
  EXPECT_TRUE(t_.boxes().empty());

  // A database file that cannot be opened: the library's text and the hint of text 1625.
  ov::seterr(ov::OVS_HOST, "The database file X cannot be opened.", ov::OVH_NOFILE);
  getdbssts(app);
  dspdbsmsg(app, 0, nullptr, S_DBSEXE);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text.rfind("Error executing database query. The database file X cannot be opened. If "
                                     "database file does exist",
                                     0),
            0u)
      << t_.boxes()[0].text;
}

// Both openings succeed, because the limit counts cursors and a query takes one only when it is
// first read.
TEST_F(Frt, ATypeOfOneCursorRefusesASecondUntilTheFirstCloses) {
  std::string db = mkdb("p.db", kpeople);
  login(52, db);
  inp* a = addqry(52, "select id from people");
  inp* b = addqry(52, "select name from people");
  ASSERT_EQ(frtopn(ses, a), 1);
  ASSERT_EQ(frtopn(ses, b), 1);
  ASSERT_EQ(frtred(a), 1);
  EXPECT_EQ(frtred(b), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text, "OV-PELLIDA/DB databases may only have 1 cursor open at a time");
  ASSERT_EQ(frtcls(a), 1);
  // The refused query was not marked as failed: it reads its first row without being opened again.
  EXPECT_EQ(frtred(b), 1);
}

// Runs other statements between two rows of one query. They must use cursors of their own, or the
// read at the end would not go on from the first row.
TEST_F(Frt, CatalogAndOneRowStatementsLeaveTheQuerysCursor) {
  std::string db = mkdb("p.db", kpeople);
  login(53, db);
  inp* q = addqry(53, "select id from people");
  ASSERT_EQ(frtopn(ses, q), 1);
  ASSERT_EQ(frtred(q), 1);
  uint16_t cur = q->cur;
  EXPECT_EQ(runsqlrow(q, "select count(*) from T"), 1);
  // T holds 1 to 8, so no row matches. The result 0 means "no row" here, where the count above
  // gives 1.
  EXPECT_EQ(runsqlrow(q, "select x from T where x > 100"), 0);
  EXPECT_EQ(q->cur, cur);
  EXPECT_EQ(q->rowcnt, 1);
  std::vector<std::string> names;
  // Each call hands over one table name, which the caller frees. A null name with result 1 is the
  // end of the list, and the catalog's cursor is then back at 0.
  for (;;) {
    char* n = nullptr;
    ASSERT_EQ(fto(q, &n), 1);
    if (!n) break;
    names.push_back(n);
    fresiz(app, n);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"T", "people"}));
  EXPECT_EQ(q->catcur, 0);
  EXPECT_EQ(q->cur, cur);
  ASSERT_EQ(frtred(q), 1) << "the query reads on where it was";
}

// Number k fills k rows, so 1 + 2 + 3 + 4 makes exactly the 10 rows of the limit. The text repeats
// the number ten times.
TEST_F(Frt, SampleRowsGiveNumberKToKRows) {
  inp* q = addqry(DBS_SMP);
  ASSERT_EQ(frtopn(ses, q), 1);
  EXPECT_EQ(q->rowlim, 10);  // the default limit
  std::vector<std::string> nums, dates, texts;
  while (frtred(q) == 1) {
    nums.push_back(cell(q, 1, DT_INT));
    dates.push_back(cell(q, 2, DT_DAT));
    texts.push_back(cell(q, 3, DT_TXT));
  }
  EXPECT_EQ(nums, (std::vector<std::string>{"1", "2", "2", "3", "3", "3", "4", "4", "4", "4"}));
  EXPECT_EQ(dates.front(), "2447893");  // 1 January 1990 for number 1
  EXPECT_EQ(texts.back(), "4444444444");
  // The loop has already met the end once. Reading on must give the end again, not another row.
  EXPECT_EQ(frtred(q), -1);
  EXPECT_EQ(frtcls(q), 1);
  EXPECT_EQ(ses->conlst.hed, nullptr);  // sample rows need no connection
}

TEST_F(Frt, NoneGivesOneRowAndUnboundColumnsAreEmpty) {
  inp* q = addqry(DBS_NONE);
  ASSERT_EQ(frtopn(ses, q), 1);
  // Starts at 9 so that the 0 expected below must have been written by the call.
  uint16_t n = 9;
  EXPECT_EQ(frtnumcol(q, &n), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(frtred(q), 1);
  // Column number 0 stands for a column bound to nothing. It reads as empty text or as 0, and the
  // read itself succeeds.
  EXPECT_EQ(cell(q, 0, DT_TXT), "");
  EXPECT_EQ(cell(q, 0, DT_NUM), "0");
  EXPECT_EQ(frtred(q), -1);
  // A second query of the type shares the connection record.
  inp* q2 = addqry(DBS_NONE);
  ASSERT_EQ(frtopn(ses, q2), 1);
  EXPECT_EQ(q2->cnn, q->cnn);
  // Head and tail being the same record means that the list holds just one.
  EXPECT_EQ(ses->conlst.hed, ses->conlst.tal);
}

TEST_F(Frt, BucketTableRowsAndColumns) {
  double id;
  ASSERT_EQ(crebkttbl(app, 2, &id), 1);
  // Here columns count from 0, while the fetch functions count from 1: "Cnt" is column 1 in the
  // definition and column 2 in frtcoltyp.
  defbktcol(app, id, 0, DT_TXT, 1, "Region");
  defbktcol(app, id, 1, DT_INT, 0, "Cnt");
  for (auto r : {std::pair<const char*, int32_t>{"East", 2}, {"West", 3}}) {
    bktvals v;
    v.cnt = 2;
    // The entries are addresses of the values, for text the address of the pointer to it. The pair
    // r must therefore live until addbktval has returned.
    v.val[0] = &r.first;
    v.val[1] = &r.second;
    markbktpos(app, id);
    ASSERT_EQ(addbktval(app, id, &v), 1);
  }
  inp* q = addqry(DBS_BKT);
  q->bktid = id;
  ASSERT_EQ(frtopn(ses, q), 1);
  uint16_t n;
  ASSERT_EQ(frtnumcol(q, &n), 1);
  EXPECT_EQ(n, 2);
  const char* nam;
  uint8_t typ;
  uint16_t len;
  ASSERT_EQ(frtcoltyp(q, 2, &nam, &typ, &len), 1);
  EXPECT_STREQ(nam, "Cnt");
  EXPECT_EQ(typ, DT_NUM);  // an Integer column is read as a Number
  std::vector<std::string> got;
  while (frtred(q) == 1) {
    uint8_t out;
    void* data;
    uint16_t l, nul;
    ASSERT_EQ(frtredcol(q, 2, DT_NUM, &out, &data, &l, &nul), 1);
    // The count arrives as a 32-bit integer although a Number is asked for, so it is read
    // directly. The helper cell would take the same bytes for a double.
    got.push_back(cell(q, 1, DT_TXT) + ":" + std::to_string(*static_cast<int32_t*>(data)));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"East:2", "West:3"}));
  EXPECT_EQ(frtcls(q), 1);
  EXPECT_EQ(q->bktid, 0);  // the query forgets its table
  // Closing the query only made it forget the table. The rows still belong to the test, which
  // frees them by id.
  frebkttbl(app, id);
}

}  // namespace
