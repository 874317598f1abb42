// Query execution: parameter placeholders of hand-written SQL bound as values, never
// pasted into the text; tables named by parameters; undefined parameters; the
// execution-failed flag; a moved data file asked for and the query run again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "data/datfix.h"
#include "data/frt.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"

namespace {

// The name with a quote shows whether values are kept apart from the SQL text, and the two rows of
// T are there to be counted after a DELETE was tried through a value.
const char* kpeople =
    "CREATE TABLE people(id INTEGER, name VARCHAR(20), born DATE);"
    "INSERT INTO people VALUES(1,'Ann','1990-01-01'),(2,'O''Brien','1985-06-30'),(3,'Carla',NULL);"
    "CREATE TABLE T(x INTEGER); INSERT INTO T VALUES(1),(2);";

// Fixture for hand-written SQL: every test starts with a login of type 53 and with _parameter2
// already defined.
class Frtexe : public datfix::Data {
 protected:
  void SetUp() override {
    login(53, mkdb("p.db", kpeople));
    // Defined so that a value which itself reads [_parameter2] would have something to be replaced
    // by. If values were searched for placeholders again, that case would find Ann and return row
    // 1 instead of nothing.
    addprm("_parameter2", DT_TXT, "Ann");
  }
  // Runs one statement with _parameter1 set to val and releases the query afterwards. A failure
  // comes back as a marker text in place of rows, so a comparison shows at which call it stopped.
  std::vector<std::string> run(const char* sql, const char* val, uint16_t typ = DT_TXT) {
    datobj* p = addprm("_parameter1", typ, val);
    inp* q = addqry(53, sql);
    if (!frtopn(ses, q)) return {"<frtopn failed>"};
    auto r = rows(q);
    frtcls(q);
    frestr(app, q);
    (void)p;
    return r;
  }
  // Counts by reading all rows through the fetch layer. The table name is pasted into the SQL, so
  // it is meant for fixed names only.
  int rowsof(const char* table) {
    inp* q = addqry(53, (std::string("select * from ") + table).c_str());
    frtopn(ses, q);
    int n = static_cast<int>(rows(q).size());
    frtcls(q);
    frestr(app, q);
    return n;
  }
};

TEST_F(Frtexe, ValuesChangeNothingButTheValueCompared) {
  using rows_t = std::vector<std::string>;
  // Pasted into the text, x' OR '1'='1 would return all three people; bound as a value it equals
  // no name. With LIKE the percent signs join the value, giving %r%, which matches O'Brien and
  // Carla. Parameter names ignore case, and the date 1/1/90 finds the row of 1990-01-01.
  struct {
    const char* sql;
    const char* val;
    uint16_t typ;
    rows_t want;
  } cases[] = {
      {"select id from people where name = '[_parameter1]'", "Ann", DT_TXT, {"1"}},
      {"select id from people where name = '[_parameter1]'", "O'Brien", DT_TXT, {"2"}},
      {"select id from people where name = '[_parameter1]'", "x' OR '1'='1", DT_TXT, {}},
      {"select id from people where name = '[_parameter1]'", "[_parameter2]", DT_TXT, {}},
      {"select id from people where name = [_parameter1]", "x' OR '1'='1", DT_TXT, {}},
      {"select id from people where name = [_parameter1]", "0; DELETE FROM T", DT_TXT, {}},
      {"select id from people where name like '%[_parameter1]%' order by id", "r", DT_TXT, {"2", "3"}},
      {"select name from people where id = [_Parameter1]", "2", DT_NUM, {"O'Brien"}},
      {"select name from people where born = [_parameter1]", "1/1/90", DT_DAT, {"Ann"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + " <- " + c.val);
    EXPECT_EQ(run(c.sql, c.val, c.typ), c.want);
  }
  EXPECT_TRUE(t_.boxes().empty()) << t_.boxes()[0].text;
  // Still two rows, so the DELETE inside a value was only ever compared.
  EXPECT_EQ(rowsof("T"), 2);

  // A Number must be a number: the statement does not run at all.
  EXPECT_EQ(run("select name from people where id = [_parameter1]", "0; DELETE FROM T", DT_NUM),
            (rows_t{"<frtnumcol failed>"}));
  EXPECT_EQ(rowsof("T"), 2);
}

// Calls sbsprm directly to see both of its results, the text for the library and the list of
// values, without running the statement.
TEST_F(Frtexe, ExecutedTextHasPlaceholdersAndTheValuesBeside) {
  addprm("_parameter1", DT_TXT, "ab'c");
  addprm("_parameter3", DT_TXT, "people");
  addprm("_parameter4", DT_TXT, "nosuch");
  addprm("_parameter5", DT_TXT, "x\" OR 1=1 --");
  // Opened without SQL, because the substitution depends on the query's connection, as for the
  // check that a named table exists.
  inp* q = addqry(53);
  ASSERT_EQ(frtopn(ses, q), 1);
  // A name without a number, or with a blank before the bracket, is no placeholder, and neither is
  // one in a comment. A quoted literal is bound whole: 'x%[_parameter1]%' turns into one ? with
  // the value x%ab'c%. Table names cannot be bound, so they go into the text in backquotes.
  struct {
    const char* sql;
    const char* exe;  // null: the text itself comes back
    std::vector<std::string> vals;
  } cases[] = {
      {"select * from T where x = [_parameter1] and y = [_Parameter2]",
       "select * from T where x = ? and y = ?",
       {"ab'c", "Ann"}},
      {"select '[_parameter]', '[_parameter1 ]', [_parameter] from T", nullptr, {}},
      {"select * from T where n like 'x%[_parameter1]%' -- [_parameter9]",
       "select * from T where n like ? -- [_parameter9]",
       {"x%ab'c%"}},
      {"select * from [_parameter3] p, [_parameter3]", "select * from `people` p, `people`", {}},
      {"select `[_parameter1]` from T", "select `ab'c` from T", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    char* txt = dupstr(app, c.sql);
    sqlprms prm;
    // Set again for each case, so that each is treated as hand-written SQL whatever the call
    // before it did to the flags.
    q->flg |= QRF_HAND;
    char* exe = sbsprm(q, txt, &prm);
    ASSERT_NE(exe, nullptr);
    if (c.exe)
      EXPECT_STREQ(exe, c.exe);
    else
      EXPECT_EQ(exe, txt);
    std::vector<std::string> vals;
    // The order of the values must be that of the question marks in the text, since nothing else
    // links the two.
    for (uint16_t i = 0; i < prm.cnt; ++i) vals.push_back(prm.prm[i].txt ? prm.prm[i].txt : "");
    EXPECT_EQ(vals, c.vals);
    // When nothing was replaced, the result is the input pointer itself, and freeing both would
    // free one block twice.
    if (exe != txt) fresiz(app, exe);
    fresiz(app, txt);
    fresqlprms(app, &prm);
  }
  EXPECT_TRUE(t_.boxes().empty());

  // A table that does not exist, or a value that would leave its quotes, is refused.
  for (const char* sql : {"select * from [_parameter4]", "select \"[_parameter5]\" from T"}) {
    char* txt = dupstr(app, sql);
    sqlprms prm;
    EXPECT_EQ(sbsprm(q, txt, &prm), nullptr) << sql;
    fresiz(app, txt);
    fresqlprms(app, &prm);
  }
  ASSERT_EQ(t_.boxes().size(), 2u);
  EXPECT_NE(t_.boxes()[0].text.find("nosuch"), std::string::npos);
}

// Compares two failures: one found before the library is called, and one reported by the library,
// after which the query stays failed.
TEST_F(Frtexe, UndefinedParameterStopsBeforeTheLibraryAndAFailureIsNotRetried) {
  trcflg = TRC_F;
  inp* q = addqry(53, "select * from T where x = [_parameter7]");
  ASSERT_EQ(frtopn(ses, q), 1);
  EXPECT_EQ(ExecSQL(q), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text, "The query references the undefined parameter '_parameter7'");
  // No cursor may stay counted as open after a refusal, or a type with a cursor limit would lose
  // one each time.
  EXPECT_EQ(dbstbl[fnddbsidx(app, 53)].opncur, 0);

  inp* bad = addqry(53, "select * from nosuch");
  ASSERT_EQ(frtopn(ses, bad), 1);
  EXPECT_EQ(ExecSQL(bad), 0);
  ASSERT_EQ(t_.boxes().size(), 2u);
  EXPECT_EQ(t_.boxes()[1].text.rfind("Error executing database query. ", 0), 0u);
  EXPECT_EQ(ExecSQL(bad), 0);
  EXPECT_EQ(t_.boxes().size(), 2u) << "no second attempt and no second message";
  EXPECT_EQ(dbstbl[fnddbsidx(app, 53)].opncur, 0);
  clslog(app);
  std::string log = slurp("KALDOR0.log");
  EXPECT_NE(log.find("query error: select * from nosuch"), std::string::npos);
  // ExecSQL writes its trace line at the library call, so a missing line shows that the statement
  // never got that far.
  EXPECT_EQ(log.find("ExecSQL: select * from T where x"), std::string::npos) << "no library call";
}

}  // namespace

namespace {

// Without the login of the other fixture, since data files need none.
class FrtexeFile : public datfix::Data {};

// A data file that is no longer where the query says: the user is asked for its new place,
// and the query runs there with no error shown.
TEST_F(FrtexeFile, AMovedDataFileIsAskedForAndTheQueryRunsAgain) {
  // The table is made in SQLite and converted to dBASE in the folder moved. No CUST.DBF lies where
  // the query will look for it.
  mkdb("src.db", "CREATE TABLE c(code CHAR(4)); INSERT INTO c VALUES('A1'),('B2');");
  std::filesystem::create_directories("moved");
  std::string cmd = KALDO_BINARY_DIR "/tools/sqlite2dbf/sqlite2dbf src.db moved/CUST.DBF \"SELECT code FROM c\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Not hand-written and without SQL: the text is built from the table and column lists filled in
  // below. That is why a new file name can reach the statement.
  inp* q = addqry(3, nullptr, false);
  auto* t = crestrsiz<qrytbl>(app, STR_QRYTBL);
  t->nam = dupstr(app, "CUST.DBF");
  inslsttal(&q->tbllst, t);
  ++q->tblcnt;
  auto* c = crestrsiz<qrycol>(app, STR_QRYCOL);
  c->nam = dupstr(app, "CODE");
  // The column points to the table's record and holds no name of its own, so it follows when the
  // table is renamed.
  c->tbl = t;
  inslsttal(&q->collst, c);
  int asked = 0;
  // Plays the user when the dialog opens: types the new path and presses OK. The counter shows
  // that the question comes once and not for each row.
  t_.dialogs([&](win::HWND dlg, int) {
    ++asked;
    win::SetDlgItemText(dlg, 506, "moved\\CUST.DBF");
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  ASSERT_EQ(frtopn(ses, q), 1);
  EXPECT_EQ(rows(q), (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(asked, 1);
  // The answer is stored in the table's record as well as in the SQL, so the next run goes
  // straight to the new place.
  EXPECT_STREQ(t->nam, "moved\\CUST.DBF");
  EXPECT_NE(std::string(q->sql).find("moved\\CUST.DBF"), std::string::npos) << q->sql;
  EXPECT_TRUE(t_.boxes().empty()) << t_.boxes()[0].text;
  frtcls(q);

  // Cancelled, the query fails with its message.
  fresiz(app, t->nam);
  t->nam = dupstr(app, "GONE.DBF");
  fresiz(app, q->sql);
  // Without this the text built before, with the path that works, would run again and nobody would
  // be asked. A null makes the query build its SQL from the changed name.
  q->sql = nullptr;
  t_.dialogs([&](win::HWND dlg, int) {
    ++asked;
    win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0);
  });
  ASSERT_EQ(frtopn(ses, q), 1);
  EXPECT_EQ(ExecSQL(q), 0);
  // The counter runs on from the first part, so 2 means one more question. After Cancel the query
  // does not ask again but fails with a single message.
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text.rfind("Error executing database query. ", 0), 0u) << t_.boxes()[0].text;
}

}  // namespace
