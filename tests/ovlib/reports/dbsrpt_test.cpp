// Reports over the database types the library reaches, run to a text export the way the run
// driver runs them: a Paradox table written through pxlib, whose export holds the values a
// direct reading by pxlib gives, and a table of the MariaDB test server reached through its
// ODBC driver with a login.
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "data/frt.h"
#include "data/windb.h"
#include "document/rptfix.h"
#include "output/bckrun.h"
#include "output/rptrun.h"
#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"
#include "support/files.h"
#include "support/pdxfile.h"
#include "support/pgserver.h"
#include "win16/profile.h"

namespace kaldotest {
namespace {

// A report of one body row: a table cell per field, each field a query column with its
// datatype keyword (txt, flt, int, dat) and picture.
struct rptfld {
  const char* col;
  const char* kw;
  // An empty string means no picture, and mkrpt then leaves out the \pic word.
  const char* pic;
};

// Writes the report as text, with the index i tying its parts together: field 0 is variable v0
// named F0, reads query column 1, and is shown by the varref F0 in the first cell. The fields must
// therefore stand in the order of the select list.
std::string mkrpt(int typ, const std::string& sql, const std::vector<rptfld>& flds) {
  std::ostringstream k;
  k << "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
       "\\paperw40000 \\paperh15840 \\margl720 \\margr720 \\margt720 \\margb720\n\\sectd \\linex0 "
       "\\pard\n{\\*\\qlwvar ";
  for (size_t i = 0; i < flds.size(); i++)
    k << "{\\v" << i << " F" << i << "\\colnum" << i + 1 << "\\colnam " << flds[i].col << "\\" << flds[i].kw << " }\n";
  k << "{\\*\\qlwcol T";
  for (size_t i = 0; i < flds.size(); i++) k << "{\\col" << i << " " << i * 4000 << " 3820 180 0 0}";
  k << "}\n";
  // The number before the SQL is its length in bytes, taken from the string itself so that the two
  // cannot drift apart. The backslash in data\ITEMS.DB counts as one byte.
  k << "{\\*\\qlwqry \\qrynam Q\\inptyp" << typ << " \n{\\qry" << sql.size() << " " << sql << "}}\n";
  k << "{\\*\\qlwsct {\\BDY240 {\\sctrct720 720 39280 960}\\txthgt \\nstlev1 }\n\\pard\\plain\\trowd "
       "\\trgaph90\\trleft-90";
  for (size_t i = 0; i < flds.size(); i++) k << "\\cellx" << (i + 1) * 4000;
  k << "\n";
  for (size_t i = 0; i < flds.size(); i++) {
    k << (i ? "\\pard\\plain" : "{\\*\\qlwcoldef1}\n") << "\\intbl \\ql {\\f0\\fs20 {\\*\\varref F" << i;
    if (*flds[i].pic) k << "\\pic " << flds[i].pic;
    k << " }}\\cell\n";
  }
  // The three closing brackets end, from the inside out, the qlwsct group, the qlwvar group opened
  // before the first field, and the document. The column and query groups have closed themselves
  // by then.
  k << "\\row\n}\n}\n}\n";
  return k.str();
}

class DbsRpt : public RptFile {
 protected:
  // What a run leaves in the app and session is released first, because the base class's TearDown
  // comes last. The pointer lstres is cleared after it is freed, so nothing later can free it
  // again.
  void TearDown() override {
    frerunrec(app(), ses());
    fresiz(app(), app()->lstres);
    app()->lstres = nullptr;
    while (ses()->conlst.hed) frtdis(ses(), nullptr, static_cast<con*>(ses()->conlst.hed));
    disalldbs(app());
    // This table is not reached through the app, so its opncur values are put back to 0 here for
    // the next test. An entry with cod 0 ends it.
    for (int i = 0; dbstbl[i].cod; ++i) dbstbl[i].opncur = 0;
    RptFile::TearDown();
  }
  // Reads the report and runs it to a text export; the export's lines.
  std::vector<std::string> export_(const std::string& kdf) {
    // A failure comes back as a single line of text, so the caller's comparison fails and prints
    // the reason.
    if (read(kdf) != 1) return {"<the report did not open>"};
    std::string out = (std::filesystem::current_path() / "out.txt").string();
    if (runopnrpt(app(), ses(), RUN_FIL, EXP_TXT, out.c_str(), nullptr) != 1) return {"<the run failed>"};
    std::vector<std::string> lines;
    std::istringstream in(slurp(out));
    for (std::string l; std::getline(in, l);) {
      // The stream splits at the line feed only; the carriage return before it would make each
      // line differ from the expected one.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
};

TEST_F(DbsRpt, AParadoxTableExportsTheValuesPxlibReads) {
  std::filesystem::create_directories("data");
  std::vector<pdxfld> flds = {{"NAME", pxfAlpha, 12},    {"QTY", pxfShort, 0},       {"RATIO", pxfNumber, 0},
                              {"PRICE", pxfCurrency, 0}, {"ID", pxfLong, 0},         {"BORN", pxfDate, 0},
                              {"AT", pxfTime, 0},        {"STAMP", pxfTimestamp, 0}, {"OK", pxfLogical, 0},
                              {"NOTE", pxfMemoBLOb, 11}, {"AMT", pxfBCD, 2}};
  // The IDs rise in the order the rows are written, so the report's order by ID gives the same
  // sequence as the direct reading.
  writepdx("data/ITEMS.DB", "data/ITEMS.MB", flds,
           {{"Adams", "7", "0.125", "1234.5", "1", "1990-01-01", "12:30:05", "2024-02-29 06:00:00", "1",
             "a memo from the memo file", "-123.45"},
            {nullptr, nullptr, nullptr, nullptr, "2"},
            {"O'Brien", "-1", "1e10", "0", "3", "2024-02-29", "00:00:01", "1999-12-31 23:59:59", "0", "x", "0.05"}});
  std::vector<std::string> want;
  for (std::string line : readpdx("data/ITEMS.DB", "data/ITEMS.MB")) {
    // Brings the direct reading into the form of the export, where a NULL is an empty cell and a
    // tab parts the columns: "<null>|-1|x" becomes a tab, -1, a tab and x.
    for (size_t p; (p = line.find("<null>")) != std::string::npos;) line.replace(p, 6, "");
    for (char& c : line)
      if (c == '|') c = '\t';
    want.push_back(line);
  }
  std::vector<std::string> got = export_(
      mkrpt(10, "select NAME, QTY, RATIO, PRICE, ID, BORN, AT, STAMP, OK, NOTE, AMT from data\\ITEMS.DB order by ID",
            {{"NAME", "txt", ""},
             {"QTY", "int", ""},
             {"RATIO", "flt", ""},
             {"PRICE", "flt", ""},
             {"ID", "int", ""},
             {"BORN", "dat", "yyyy-mm-dd"},
             {"AT", "dat", "hh:mm:ss"},
             {"STAMP", "dat", "yyyy-mm-dd hh:mm:ss"},
             {"OK", "int", ""},
             {"NOTE", "txt", ""},
             {"AMT", "flt", ""}}));
  EXPECT_EQ(got, want);
}

// Runs SQL of the test's own on the server as its administrator; false with the text.
bool onserver(const std::string& constr, const std::string& sql, std::string* err) {
  ov::HDBC h = ov::dbcon(constr.c_str());
  ov::HCUR c = h ? ov::dbexe(h, sql.c_str()) : 0;
  // The error text belongs to the last library call, so it is read before dbdis can replace it. On
  // success err is left as it was.
  if (!c) *err = ov::geterr() ? ov::geterr() : "";
  if (c) ov::dbcls(c);
  if (h) ov::dbdis(h);
  return c != 0;
}

TEST_F(DbsRpt, AMariaDBTableExportsThroughTheLoginOfItsType) {
  std::string why, sock = mariadbserver(&why);
  if (sock.empty()) GTEST_SKIP() << why;
  // SQL Server's type mapped to the server, as a user would map it in kaldo.ini.
  win::WritePrivateProfileString("ODBC", "SS", ("DRIVER={MariaDB Unicode};Socket=" + sock).c_str(), "kaldo.ini");
  // Sends the SRVR part of a connection string to the driver's Database keyword, so the SRVR
  // values below name databases, not servers.
  win::WritePrivateProfileString("ODBC", "SS.SRVR", "Database", "kaldo.ini");
  // The process number keeps test runs that share the server out of each other's database.
  std::string db = "kaldorpt_" + std::to_string(getpid()), err;
  std::string adm = "DRV=OVSS;SRVR={mysql};UID={kaldo};PWD={s3cret}";
  // Clears a database left under the same process number. The result is ignored, since the CREATE
  // that follows is the step that must succeed.
  onserver(adm, "DROP DATABASE IF EXISTS " + db, &err);
  ASSERT_TRUE(onserver(adm, "CREATE DATABASE " + db, &err)) << err;
  std::string in = "DRV=OVSS;SRVR={" + db + "};UID={kaldo};PWD={s3cret}";
  ASSERT_TRUE(onserver(in, "CREATE TABLE agents (id INTEGER, name VARCHAR(20), quota NUMERIC(10,2), hired DATE)", &err))
      << err;
  // The name holds the single byte FC, and the export must give back that same byte. The second
  // row is NULL except for its id.
  ASSERT_TRUE(onserver(in,
                       "INSERT INTO agents VALUES (1, 'M\xFCller', 1500.25, '1990-01-01'), (2, NULL, NULL, NULL), "
                       "(3, 'O''Brien', -7, '2024-02-29')",
                       &err))
      << err;
  // The first entry is the server, which the mapping above turns into the database name. The
  // strings are the test's own copies and are freed after the login.
  char* lgn[4] = {dupstr(app(), db.c_str()), dupstr(app(), "kaldo"), dupstr(app(), "s3cret"), nullptr};
  // The 4 is the same number mkrpt gets below, so the query runs through the login made here.
  ASSERT_EQ(condbstyp(app(), 4, lgn), 1) << (boxes().empty() ? "" : boxes()[0].text);
  for (char* t : lgn) fresiz(app(), t);
  std::vector<std::string> got = export_(
      mkrpt(4, "select ID, NAME, QUOTA, HIRED from agents order by ID",
            {{"ID", "int", ""}, {"NAME", "txt", ""}, {"QUOTA", "flt", "#,##0.00"}, {"HIRED", "dat", "yyyy-mm-dd"}}));
  // The picture #,##0.00 turns 1500.25 into 1,500.25 and -7 into -7.00. The NULL row keeps its
  // three tabs with nothing between them.
  EXPECT_EQ(got, (std::vector<std::string>{"1\tM\xFCller\t1,500.25\t1990-01-01", "2\t\t\t",
                                           "3\tO'Brien\t-7.00\t2024-02-29"}));
  EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
  onserver(adm, "DROP DATABASE " + db, &err);
}

}  // namespace
}  // namespace kaldotest
