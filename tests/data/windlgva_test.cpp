// The query-column table and the field binding: new fields for the columns with their
// duplicates and unnamed columns, the saved mapping and its repair, binding by column and
// by variable name, and the mapping saved back; a report file's query run on the sample data
// and its fields bound.
#include "data/windlgva.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/datfix.h"
#include "document/winopn.h"
#include "output/rptrun.h"
#include "support/rptwnd.h"
#include "support/smpdat.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"

namespace {

class Windlgva : public datfix::Data {
 protected:
  void SetUp() override {
    login(53, mkdb("p.db",
                   "CREATE TABLE people(id INTEGER, NAME VARCHAR(20), city VARCHAR(12));"
                   "INSERT INTO people VALUES(1,'Ann','Salem');"
                   "CREATE TABLE firms(id INTEGER, NAME VARCHAR(30));"));
  }
  inp* rptqry(const char* sql) {
    inp* q = addqry(53, sql);
    ses->rptqry = q;
    EXPECT_EQ(frtopn(ses, q), 1);
    return q;
  }
  fldmap* addmap(inp* q, const char* var, const char* col, uint16_t num, const char* tbl = nullptr) {
    auto* m = crestrsiz<fldmap>(app, STR_FLDMAP);
    m->varnam = dupstr(app, var);
    m->colnam = col ? dupstr(app, col) : nullptr;
    m->tblnam = tbl ? dupstr(app, tbl) : nullptr;
    m->colnum = num;
    inslsttal(&q->fldmap, m);
    return m;
  }
  datobj* dbfield(const char* nam, const char* col, const char* tbl = nullptr) {
    datobj* d = datrec(credatobj(app, nam, 0, nullptr, nullptr, DKF_COL, 0, DT_TXT, col));
    if (tbl) d->tblnam = dupstr(app, tbl);
    return d;
  }
};

TEST_F(Windlgva, EveryColumnGetsAFieldWithDuplicatesNumbered) {
  inp* q = rptqry("select NAME, NAME, NAME, city, 1 AS \"\", 2 AS \"\" from people");
  ASSERT_EQ(qcqt(app), 1);
  ASSERT_EQ(ses->qrycolcnt, 6);
  EXPECT_EQ(fields(), (std::vector<std::string>{"NAME=NAME#1", "NAME_2=NAME#2", "NAME_3=NAME#3", "city=city#4",
                                                "field1=field1#5", "field2=field2#6"}));
  EXPECT_EQ(ses->qrycol[2].dupnum, 2);
  datobj* city = datrec(fnddatobj(app, "city"));
  EXPECT_EQ(city->typ, DT_TXT);
  EXPECT_EQ(city->len, 12) << "the column's type is copied into its field";
  EXPECT_EQ(q->cur, 0) << "the cursor qcqt opened is closed again";
  // The binding is saved with the query, one record per field.
  int n = 0;
  for (auto* m = static_cast<fldmap*>(q->fldmap.hed); m; m = static_cast<fldmap*>(m->nxt), ++n)
    EXPECT_EQ(m->colnum, n + 1);
  EXPECT_EQ(n, 6);
  EXPECT_TRUE(t_.boxes().empty());
}

TEST_F(Windlgva, SavedMappingsAreKeptRepairedOrLeftUnbound) {
  inp* q = rptqry("select id, NAME, city from people");
  dbfield("Who", "NAME");
  dbfield("Where", "city");
  dbfield("Nothing", "id");
  addmap(q, "Who", "NAME", 2);
  addmap(q, "Where", "city", 9);  // beyond the columns: dropped, bound by name instead
  addmap(q, "Nothing", "id", 0);  // mapped to nothing stays unbound
  ASSERT_EQ(qcqt(app), 1);
  EXPECT_EQ(fields(), (std::vector<std::string>{"Who=NAME#2", "Where=city#3", "Nothing=id#0", "id=id#1", "NAME=NAME#2",
                                                "city=city#3"}));
  EXPECT_NE(datrec(fnddatobj(app, "Nothing"))->stsflg & DSF_NOMAP, 0);
  uint16_t where = 0;
  for (auto* m = static_cast<fldmap*>(q->fldmap.hed); m; m = static_cast<fldmap*>(m->nxt))
    if (cmpstr(m->varnam, "Where") == 0) where = m->colnum;
  EXPECT_EQ(where, 3) << "the saved list is rewritten";
}

TEST_F(Windlgva, AFieldBindsToTheColumnOfItsOwnTable) {
  inp* q = rptqry("select p.NAME, f.NAME from people p, firms f");
  // The query's column records say which table each result column comes from.
  auto* tp = crestrsiz<qrytbl>(app, STR_QRYTBL);
  tp->nam = dupstr(app, "people");
  auto* tf = crestrsiz<qrytbl>(app, STR_QRYTBL);
  tf->nam = dupstr(app, "firms");
  inslsttal(&q->tbllst, tp);
  inslsttal(&q->tbllst, tf);
  for (qrytbl* t : {tp, tf}) {
    auto* c = crestrsiz<qrycol>(app, STR_QRYCOL);
    c->nam = dupstr(app, "NAME");
    c->tbl = t;
    inslsttal(&q->collst, c);
  }
  dbfield("FirmName", "NAME", "firms");
  ASSERT_EQ(qcqt(app), 1);
  EXPECT_EQ(datrec(fnddatobj(app, "FirmName"))->colnum, 2);
  EXPECT_STREQ(ses->qrycol[0].tblnam, "people");
}

}  // namespace

namespace {

// A report file whose query runs on the sample database (examples/mksampledb.sh), here named
// office.db: reached as the maker's own SQLite type with its login answered in the dialog,
// and as the dBASE and text files that examples/mksampledata.sh writes from it (in office/),
// which need no login.
class OfficeReport : public datfix::Data {
 protected:
  void SetUp() override {
    kaldotest::mksmpdat();
    std::filesystem::rename("sample.db", "office.db");
    std::filesystem::rename("data", "office");
    kaldotest::opnrptwnd(t_);
  }
  void TearDown() override {
    kaldotest::clsrptwnd(t_);
    datfix::Data::TearDown();
  }
  // The fixture's text with its database type and tables replaced: data files in the folder
  // office, named with the separator given.
  static std::string office(uint16_t typ, const char* ext, const char* sep) {
    std::string s = slurp(KALDO_SOURCE_DIR "/tests/fixtures/kdf/office.kdf");
    auto put = [&](const std::string& from, const std::string& to) {
      size_t at = s.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      s.replace(at, from.size(), to);
    };
    put("\\inptyp53", "\\inptyp" + std::to_string(typ) + (typ == 2 ? " {\\*\\hdrlin1}" : ""));
    if (ext) {
      put("{\\*\\qrytbl AGENTS}", std::string("{\\*\\qrytbl office") + sep + "AGENTS." + ext + "}");
      put("{\\*\\qrytbl CONTACTS}", std::string("{\\*\\qrytbl office") + sep + "CONTACTS." + ext + "}");
    }
    return s;
  }
};

TEST_F(OfficeReport, OpensRunsItsQueryAndBindsItsFieldsOnEveryFormOfTheSampleData) {
  // What the query gives, straight from the database.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("office.db", &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db,
                         "SELECT a.last_name || '|' || c.last_name || '|' || c.city, count(*) OVER () FROM agents a, "
                         "contacts c WHERE a.agent_id = c.agent_id ORDER BY c.contact_id",
                         -1, &st, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::string first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  size_t count = size_t(sqlite3_column_int(st, 1));
  sqlite3_finalize(st);
  sqlite3_close(db);
  ASSERT_GT(count, 100u);

  std::string path = std::filesystem::absolute("office.db").string();
  struct {
    uint16_t typ;
    const char* ext;  // the data files' extension, null for the database file
    int logins;       // login dialogs shown
    const char* nam;  // the name the database gives the last_name columns
    const char* sep;  // the folder separator of the data files' names, escaped for the file
  } cases[] = {{53, nullptr, 1, "last_name", ""},
               {3, "DBF", 0, "LAST_NAME", "\\\\"},
               {2, "CSV", 0, "last_name", "\\\\"},
               {3, "DBF", 0, "LAST_NAME", "/"},
               {2, "CSV", 0, "last_name", "/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.typ) + " " + c.sep);
    int shown = 0;
    t_.dialogs([&](win::HWND dlg, int) {
      ++shown;
      win::SetDlgItemText(dlg, 169, path.c_str());
      win::SetDlgItemText(dlg, 171, "agent");
      win::SetDlgItemText(dlg, 170, "s3cret");
      win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
    });
    { std::ofstream("office.kdf", std::ios::binary) << office(c.typ, c.ext, c.sep); }
    ASSERT_EQ(lodrptfil("office.kdf", ses, 1, 0), 1) << (t_.boxes().empty() ? "" : t_.boxes()[0].text);
    EXPECT_EQ(shown, c.logins);
    EXPECT_TRUE(t_.boxes().empty()) << t_.boxes()[0].text;
    // The saved mapping keeps AGENT on the agents' column (which it now names as the
    // database does), CITY binds by its column name, and every column gets a field of its
    // own name, the second last_name numbered.
    std::string n = c.nam;
    EXPECT_EQ(fields(),
              (std::vector<std::string>{"AGENT=" + n + "#1", "CITY=CITY#3", n + "=" + n + "#1", n + "_2=" + n + "#2"}));
    ASSERT_EQ(ses->qrycolcnt, 3);
    EXPECT_STREQ(ses->qrycol[1].tblnam, "CONTACTS");
    EXPECT_EQ(ses->qrycol[1].dupnum, 1);
    inp* q = ses->rptqry;
    ASSERT_EQ(frtopn(ses, q), 1);
    std::vector<std::string> got = rows(q);
    ASSERT_EQ(got.size(), count) << q->sql;
    EXPECT_EQ(got[0], first);
    frtcls(q);
    while (ses->conlst.hed) frtdis(ses, nullptr, static_cast<con*>(ses->conlst.hed));
    kaldotest::emprptwnd(t_);
    disalldbs(app);
  }
}

// A column that no value gives a type (a data file of names only, a column of blanks) leaves
// each field bound to it the type its report gives it: the report's sums still compile and
// the run ends, with an empty report when there are no rows.
class UntypedColumns : public datfix::Data {
 protected:
  void SetUp() override { kaldotest::opnrptwnd(t_); }
  void TearDown() override {
    frerunrec(app, ses);
    kaldotest::clsrptwnd(t_);
    datfix::Data::TearDown();
  }
};

TEST_F(UntypedColumns, KeepTheTypesTheirFieldsHaveAndTheRunEnds) {
  std::string sql = "SELECT N, AMT, DAY, NAME, NOTE FROM rows.csv";
  std::string kdf =
      std::string("{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n") +
      "\\paperw12240 \\paperh15840 \\margl1440 \\margr1440 \\margt1440 \\margb1440\n\\sectd \\linex0 \\pard\n"
      "{\\*\\qlwvar {\\v0 N\\colnum1\\colnam N\\int }\n{\\v1 AMT\\colnum2\\colnam AMT\\flt }\n"
      "{\\v2 DAY\\colnum3\\colnam DAY\\dat }\n{\\v3 NAME\\colnum4\\colnam NAME\\len20\\txt }\n"
      "{\\v4 TOTAL{\\expcr16 SUM(AMT, REPORT)}\\flt }\n{\\v5 COUNT{\\expcr14 SUM(N, REPORT)}\\flt }\n"
      "{\\*\\qlwqry \\qrynam ROWS\\inptyp2 {\\*\\hdrlin1}\n{\\*\\del ,}\n{\\qry" +
      std::to_string(sql.size()) + " " + sql +
      "} }\n{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
      "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref NAME}}{\\f0\\fs20  }{\\f0\\fs20 {\\*\\varref AMT}}\n}\n"
      "{\\*\\qlwsct {\\RFT240 {\\sctrct1440 1680 10800 1920}\\txthgt \\nstlev1 }\n"
      "\\pard\\plain\\ql {\\f0\\fs20 Total }{\\f0\\fs20 {\\*\\varref TOTAL}}{\\f0\\fs20 {\\*\\varref COUNT}}\n}\n}\n";
  struct {
    const char* csv;
    const char* out;  // the text export: no rows print nothing
  } cases[] = {
      {"N,AMT,DAY,NAME,NOTE\r\n", ""},
      {"N,AMT,DAY,NAME,NOTE\r\n,,,Ann,\r\n,,,Bob,\r\n", "Ann \r\nBob \r\nTotal \r\n"},  // sums of nothing but nulls
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv);
    { std::ofstream("rows.csv", std::ios::binary) << c.csv; }
    { std::ofstream("rows.kdf", std::ios::binary) << kdf; }
    ASSERT_EQ(lodrptfil("rows.kdf", ses, 1, 0), 1) << (t_.boxes().empty() ? "" : t_.boxes()[0].text);
    // NOTE, which no field of the report names, gets a Text field of its own.
    std::vector<int> types;
    for (const char* f : {"N", "AMT", "DAY", "NAME", "NOTE"}) types.push_back(datrec(fnddatobj(app, f))->typ);
    EXPECT_EQ(types, (std::vector<int>{DT_INT, DT_NUM, DT_DAT, DT_TXT, DT_TXT}));
    EXPECT_EQ(kaldotest::runopnrpt(app, ses, RUN_FIL, EXP_TXT, "rows.txt", nullptr), 1);
    EXPECT_TRUE(t_.boxes().empty()) << t_.boxes()[0].text;
    EXPECT_EQ(slurp("rows.txt"), c.out);
    frerunrec(app, ses);
    t_.boxes().clear();
    while (ses->conlst.hed) frtdis(ses, nullptr, static_cast<con*>(ses->conlst.hed));
    kaldotest::emprptwnd(t_);
    disalldbs(app);
  }
}

}  // namespace
