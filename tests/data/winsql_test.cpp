// The SQL text generator: the two worked examples byte for byte, name mode, an outer join,
// backquoted data-file names, the edge cases of the from list, links and conditions, and
// the text that runs, with its values bound; short table names by database type.
#include "data/winsql.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "data/datfix.h"

namespace {

class Winsql : public datfix::Data {
 protected:
  qrytbl* addtbl(inp* q, const char* nam, uint16_t flg = 0) {
    auto* t = crestrsiz<qrytbl>(app, STR_QRYTBL);
    t->nam = dupstr(app, nam);
    t->flg = flg;
    inslsttal(&q->tbllst, t);
    ++q->tblcnt;
    return t;
  }
  qrycol* addcol(inp* q, qrytbl* t, const char* nam) {
    auto* c = crestrsiz<qrycol>(app, STR_QRYCOL);
    c->nam = dupstr(app, nam);
    c->tbl = t;
    inslsttal(&q->collst, c);
    return c;
  }
  void addlnk(inp* q, const char* t1, const char* c1, const char* t2, const char* c2, uint16_t flg = 0) {
    auto* l = crestrsiz<qrylnk>(app, STR_QRYLNK);
    l->tbl1 = t1 ? dupstr(app, t1) : nullptr;
    l->col1 = c1 ? dupstr(app, c1) : nullptr;
    l->tbl2 = t2 ? dupstr(app, t2) : nullptr;
    l->col2 = c2 ? dupstr(app, c2) : nullptr;
    l->flg = flg;
    inslsttal(&q->lnklst, l);
  }
  void addcnd(inp* q, const char* col, uint16_t opr, const char* val, uint16_t flg) {
    auto* c = crestrsiz<qrycnd>(app, STR_QRYCND);
    c->coltxt = dupstr(app, col);
    c->opr = opr;
    c->val = val ? dupstr(app, val) : nullptr;
    c->flg = flg;
    inslsttal(&q->cndlst, c);
  }
  void addsrt(inp* q, qrycol* col, uint16_t flg) {
    auto* o = crestrsiz<qryord>(app, STR_QRYORD);
    o->col = col;
    o->flg = flg;
    inslsttal(&q->srtlst, o);
  }
  std::string gen(inp* q, uint16_t mode) {
    char* s = maksql(q, mode);
    std::string r = s ? s : "<null>";
    fresiz(app, s);
    return r;
  }
  // The first worked example: SQL Server, two tables, a link, a literal and a parameter
  // condition, a descending sort.
  inp* orders(uint16_t typ = 4) {
    inp* q = addqry(typ, nullptr, false);
    qrytbl* o = addtbl(q, "ORDERS");
    qrytbl* c = addtbl(q, "CUST");
    addcol(q, o, "ID");
    qrycol* nam = addcol(q, c, "NAME");
    addlnk(q, "ORDERS", "CID", "CUST", "ID");
    addcnd(q, "ORDERS.AMT", 802, "100", 0);
    addcnd(q, "CUST.STATE", 800, "_parameter1", 2);
    addsrt(q, nam, 1);
    return q;
  }
};

TEST_F(Winsql, TheWorkedExamplesByteForByte) {
  datobj* p = addprm("_parameter1", DT_TXT, "WA");
  inp* q = orders();
  EXPECT_EQ(gen(q, 0),
            " select \r\n\tORDERS.ID,\r\n\tCUST.NAME\r\n from \r\n\tORDERS,\r\n\tCUST\r\n where \r\n"
            "\tORDERS.CID = CUST.ID\r\n\tand ((ORDERS.AMT > 100) and \r\n\tCUST.STATE = 'WA')\r\n"
            " order by \r\n\tCUST.NAME DESC");
  // What runs has the value beside the text.
  ASSERT_NE(q->xqt, nullptr);
  EXPECT_NE(std::string(q->xqt->sql).find("\tCUST.STATE = ?)\r\n"), std::string::npos) << q->xqt->sql;
  ASSERT_EQ(q->xqt->prm.cnt, 1);
  EXPECT_STREQ(q->xqt->prm.prm[0].txt, "WA");

  p->stsflg = DSF_PRM;  // name mode asks for nothing
  std::string named = gen(q, 1);
  EXPECT_NE(named.find("\r\n\tCUST.STATE = '[_parameter1]')\r\n"), std::string::npos) << named;
  EXPECT_TRUE(t_.boxes().empty());

  inp* t = addqry(DBS_TXT, nullptr, false);
  t->dlm = ';';
  t->hdrlin = 1;
  qrytbl* f = addtbl(t, "C:\\DATA\\CUST.CSV");
  addcol(t, f, "CODE");
  addcol(t, f, "NAME");
  addcnd(t, "NAME", 808, nullptr, 0);
  EXPECT_EQ(gen(t, 0),
            " select \r\n\tCODE,\r\n\tNAME\r\n from \r\n\tC:\\DATA\\CUST.CSV(HEADERLINE=1,DELIMITER=';')\r\n"
            " where \r\n\t(NAME IS NULL)");
}

TEST_F(Winsql, OuterJoinsBackquotedNamesAndTheFromList) {
  struct {
    uint16_t typ;
    const char* tbls[3];
    uint16_t midflg;
    const char* col;
    const char* want;
  } cases[] = {
      // a dBASE name with a blank or lower-case letters goes in backquotes
      {3, {"C:\\DATA\\CUST.DBF"}, 0, "Last Name", " select \r\n\t`Last Name`\r\n from \r\n\tC:\\DATA\\CUST.DBF"},
      {3, {"C:\\DATA\\CUST.DBF"}, 0, "city", " select \r\n\t`city`\r\n from \r\n\tC:\\DATA\\CUST.DBF"},
      {4, {"A"}, 0, "Last Name", " select \r\n\tLast Name\r\n from \r\n\tA"},  // a server type keeps it
      // an unreadable table in the middle is left out with its separator
      {4, {"A", "B", "C"}, QTF_COLERR, "X", " select \r\n\tA.X\r\n from \r\n\tA,\r\n\tC"},
  };
  for (const auto& c : cases) {
    inp* q = addqry(c.typ, nullptr, false);
    qrytbl* first = nullptr;
    for (int i = 0; i < 3 && c.tbls[i]; ++i) {
      qrytbl* t = addtbl(q, c.tbls[i], i == 1 ? c.midflg : 0);
      if (!first) first = t;
    }
    addcol(q, first, c.col);
    EXPECT_EQ(gen(q, 0), c.want);
  }

  // An outer join; a second link without a column ends the links; or-bits decide the
  // connector before their own condition.
  addprm("_parameter1", DT_NUM, "");
  inp* q = addqry(4, nullptr, false);
  qrycol* id = addcol(q, addtbl(q, "ORDERS"), "ID");
  addtbl(q, "CUST");
  addlnk(q, "ORDERS", "CID", "CUST", "ID", 1);
  addlnk(q, "ORDERS", nullptr, "CUST", "ID");
  addcnd(q, "ORDERS.A", 808, nullptr, 0);
  addcnd(q, "ORDERS.B", 800, "_parameter1", 0x12);
  addcnd(q, "ORDERS.C", 800, "'x'", 0x10);
  (void)id;
  EXPECT_EQ(gen(q, 0),
            " select \r\n\tORDERS.ID\r\n from \r\n\tORDERS,\r\n\tCUST\r\n where \r\n\tORDERS.CID *= CUST.ID\r\n"
            "\tand (ORDERS.A IS NULL or \r\n\tORDERS.B = 0 or \r\n\t(ORDERS.C = 'x'))");
  ASSERT_EQ(q->xqt->prm.cnt, 1) << "the typed text in quotes runs as a value";
  EXPECT_STREQ(q->xqt->prm.prm[0].txt, "x");
}

TEST_F(Winsql, NoTextForHandWrittenSqlOrWithoutUsableTable) {
  inp* h = addqry(4, "select 1", true);
  addtbl(h, "A");
  EXPECT_EQ(gen(h, 0), "<null>");
  EXPECT_STREQ(h->sql, "select 1");
  inp* n = addqry(4, nullptr, false);
  EXPECT_EQ(gen(n, 0), "<null>");
  inp* u = addqry(4, nullptr, false);
  addtbl(u, "A", QTF_COLERR);
  EXPECT_EQ(gen(u, 0), "<null>");
}

TEST_F(Winsql, DatesAndTablesFromParametersAndWhatRunsOnTheDatabase) {
  std::string db = mkdb("p.db",
                        "CREATE TABLE people(id INTEGER, name VARCHAR(20), born DATE);"
                        "INSERT INTO people VALUES(1,'Ann','1990-01-01'),(2,'O''Brien','1985-06-30');");
  login(53, db);
  datobj* d = addprm("_parameter1", DT_DAT, "1/1/90");
  datobj* n = addprm("_parameter2", DT_TXT, "O'Brien");
  addprm("_parameter3", DT_TXT, "people");
  inp* q = addqry(53, nullptr, false);
  ASSERT_EQ(frtopn(ses, q), 1);
  qrytbl* t = addtbl(q, "_parameter3");
  addcol(q, t, "id");
  addcnd(q, "born", 800, "_parameter1", 2);
  addcnd(q, "name", 800, "_parameter2", 0x12);
  q->sql = maksql(q, 0);
  ASSERT_NE(q->sql, nullptr);
  EXPECT_EQ(std::string(q->sql),
            " select \r\n\tid\r\n from \r\n\tpeople\r\n where \r\n\t(born = [d'1990-01-01 00:00:00.000000'] or "
            "\r\n\tname = 'O'Brien')");
  EXPECT_STREQ(d->fml, "1/1/90") << "the parameter keeps its own text";
  EXPECT_NE(std::string(q->xqt->sql).find("from \r\n\t`people`\r\n"), std::string::npos) << q->xqt->sql;
  EXPECT_EQ(rows(q), (std::vector<std::string>{"1", "2"}));
  frtcls(q);

  // A value that would leave its quotes, a table that does not exist.
  fresiz(app, n->fml);
  n->fml = dupstr(app, "x' OR '1'='1");
  fresiz(app, q->sql);
  q->sql = maksql(q, 0);
  EXPECT_EQ(rows(q), (std::vector<std::string>{"1"}));
  frtcls(q);
  addprm("_parameter3", DT_TXT, "nosuch");
  EXPECT_EQ(gen(q, 0), "<null>");
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_NE(t_.boxes()[0].text.find("nosuch"), std::string::npos);
}

// A typed literal runs as a bound value only when it is one text in quotes; one that begins
// and ends with a quote but has SQL between stays the report's SQL as it is stored.
TEST_F(Winsql, ALiteralConditionIsAValueOnlyWhenItIsOneQuotedText) {
  std::string db = mkdb("s.db",
                        "CREATE TABLE people(id INTEGER, name VARCHAR(20), state CHAR(2));"
                        "INSERT INTO people VALUES(1,'Ann','WA'),(2,'Bob','OR'),(3,'O''Hara','ID');");
  login(53, db);
  struct {
    const char* col;
    const char* lit;
    std::vector<std::string> rows;
    std::vector<std::string> bound;  // the values beside the text that runs
  } cases[] = {
      {"state", "'WA'", {"1"}, {"WA"}},
      {"name", "'O''Hara'", {"3"}, {"O'Hara"}},
      {"name", "''''", {}, {"'"}},
      {"state", "'WA' OR state = 'OR'", {"1", "2"}, {}},
      {"name", "'Ann' OR name = 'O''Hara'", {"1", "3"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lit);
    inp* q = addqry(53, nullptr, false);
    ASSERT_EQ(frtopn(ses, q), 1);
    addcol(q, addtbl(q, "people"), "id");
    addcnd(q, c.col, 800, c.lit, 0);
    q->sql = maksql(q, 0);
    ASSERT_NE(q->sql, nullptr);
    std::string cnd = std::string("((") + c.col + " = " + c.lit + "))";
    EXPECT_EQ(std::string(q->sql), " select \r\n\tid\r\n from \r\n\tpeople\r\n where \r\n\t" + cnd);
    std::vector<std::string> bound;
    for (int i = 0; i < q->xqt->prm.cnt; ++i) bound.push_back(q->xqt->prm.prm[i].txt);
    EXPECT_EQ(bound, c.bound) << q->xqt->sql;
    EXPECT_EQ(rows(q), c.rows);
    frtcls(q);
  }
}

TEST_F(Winsql, WithoutSelectedColumnsEveryColumnIsReadFromItsTable) {
  mkdb("src.db",
       "CREATE TABLE c(code CHAR(4), active LOGICAL, born DATE); INSERT INTO c VALUES('A1', 1, '1990-01-01');");
  std::string cmd =
      KALDO_BINARY_DIR "/tools/sqlite2dbf/sqlite2dbf src.db CUST.DBF \"SELECT code, active, born FROM c\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  inp* q = addqry(3, nullptr, false);
  qrytbl* t = addtbl(q, "CUST.DBF");
  qrytbl* gone = addtbl(q, "GONE.DBF");
  EXPECT_EQ(gen(q, 0), "<null>") << "a table whose columns cannot be read";
  EXPECT_NE(gone->flg & QTF_COLERR, 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  t_.boxes().clear();
  EXPECT_EQ(gen(q, 0), " select \r\n\tCODE,\r\n\tACTIVE,\r\n\tBORN\r\n from \r\n\tCUST.DBF")
      << "the unreadable table is left out with its separator, and the one left needs no qualifying";
  EXPECT_NE(t->flg & QTF_COLRED, 0);
  std::vector<uint16_t> types;
  for (auto* c = static_cast<qrycol*>(t->collst.hed); c; c = static_cast<qrycol*>(c->nxt)) types.push_back(c->dattyp);
  EXPECT_EQ(types, (std::vector<uint16_t>{DT_TXT, DT_BOL, DT_DAT})) << "a dBASE logical is a Boolean";
  EXPECT_TRUE(t_.boxes().empty());
}

TEST_F(Winsql, ShortTableNamesByDatabaseType) {
  inp q;
  q.app = app;
  struct {
    uint16_t typ;
    const char* nam;
    const char* want;
  } cases[] = {
      {52, "OWNER.CUSTOMER", "CUSTOMER"},  // an owner-qualified server type
      {52, "CUSTOMER", "CUSTOMER"},
      {8, "OWNER.CUSTOMER", "OWNER.CUSTOMER"},  // other servers keep the name
      {3, "C:\\DATA\\CUST.DBF", "CUST"},        // a data file: no folder, no extension
      {2, "data/sub/CUST.CSV", "CUST"},         // either folder separator
      {3, "C:\\DATA/sub\\CUST.DBF", "CUST"},
      {2, "list.tab.csv", "list"},  // cut at the first point
      {99, "X\\Y.Z", "Y"},          // a code without a row counts as file based
  };
  for (const auto& c : cases) {
    q.dbstyp = c.typ;
    char* n = gettblnam(&q, c.nam);
    EXPECT_STREQ(n, c.want) << c.typ << " " << c.nam;
    fresiz(app, n);
  }
  EXPECT_EQ(chknulopr(808), 1);
  EXPECT_EQ(chknulopr(807), 0);
  EXPECT_EQ(chkselsql(" \r\n\tSELECT *"), 1);
  EXPECT_EQ(chkselsql("selection"), 1);
  EXPECT_EQ(chkselsql("update t"), 0);
}

}  // namespace
