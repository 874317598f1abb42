// What the data-access tests share: a program context with a settings folder of its own,
// a SQLite database file made from SQL text, queries and report parameters of the active
// session, and a clean database-type table afterwards (no shared connections, no cursors).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/winlog.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "document/datobj.h"
#include "engine/engutl.h"
#include "support/apptest.h"
#include "support/files.h"

namespace datfix {

class Data : public kaldotest::AppTest {
 protected:
  void TearDown() override {
    while (ses->conlst.hed) frtdis(ses, nullptr, static_cast<con*>(ses->conlst.hed));
    while (ses->qryhed) frestr(app, ses->qryhed);
    while (docobj* o = ses->dathed) {
      ses->dathed = o->nxt;
      freobj(app, o);
    }
    ses->dattal = nullptr;
    freqrycol(ses);
    rstdbstbl(app);
    clsdbstrc(app);
    fresiz(app, app->lstres);
    app->lstres = nullptr;
  }

  // A SQLite database file made from SQL text; its path.
  std::string mkdb(const char* file, const std::string& sql) {
    std::remove(file);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file, &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
    return file;
  }

  // The type's shared connection to a SQLite database file (the maker's own types), as
  // DATABASE.CONNECT makes it.
  void login(uint16_t typ, const std::string& file, const char* user = "ann", const char* pwd = "s3cret") {
    char* lgn[4] = {dupstr(app, file.c_str()), dupstr(app, user), dupstr(app, pwd), nullptr};
    ASSERT_EQ(condbstyp(app, typ, lgn), 1);
    for (char* t : lgn) fresiz(app, t);
  }

  // A query of the active session (at the head of its list).
  inp* addqry(uint16_t typ, const char* sql = nullptr, bool hand = true) {
    auto* q = crestrtyp<inp>(app, STR_INP);
    q->app = app;
    q->dbstyp = typ;
    q->nam = dupstr(app, "QUERY1");
    if (sql) q->sql = dupstr(app, sql);
    if (hand) q->flg |= QRF_HAND;
    q->nxt = ses->qryhed;
    ses->qryhed = q;
    if (!ses->qrytal) ses->qrytal = q;
    return q;
  }

  // A report parameter with a value given from outside (no prompt).
  datobj* addprm(const char* nam, uint16_t typ, const char* val) {
    docobj* o = credatobj(app, nam, 0, nullptr, nullptr, 0, 0, typ, nullptr);
    datobj* d = datrec(o);
    d->stsflg |= DSF_PRM | DSF_SET;
    fresiz(app, d->fml);
    d->fml = dupstr(app, val);
    return d;
  }

  // Every row of the query: the columns as text ("NULL" for a null), "|" between them.
  std::vector<std::string> rows(inp* q) {
    std::vector<std::string> out;
    uint16_t n = 0;
    if (!frtnumcol(q, &n)) return {"<frtnumcol failed>"};
    while (frtred(q) == 1) {
      std::string r;
      for (uint16_t c = 1; c <= n; ++c) {
        uint8_t typ;
        void* d = nullptr;
        uint16_t len, nul;
        if (frtredcol(q, c, DT_TXT, &typ, &d, &len, &nul) != 1) return {"<frtredcol failed>"};
        if (c > 1) r += "|";
        r += nul ? "NULL" : std::string(static_cast<char*>(d), len);
        fresiz(app, d);
      }
      out.push_back(r);
    }
    return out;
  }

  // The report's fields: name=column#number, in list order.
  std::vector<std::string> fields() {
    std::vector<std::string> r;
    for (docobj* o = ses->dathed; o; o = o->nxt) {
      datobj* d = datrec(o);
      r.push_back(std::string(d->nam) + "=" + (d->colnam ? d->colnam : "") + "#" + std::to_string(d->colnum));
    }
    return r;
  }

  static std::string slurp(const char* file) { return kaldotest::slurp(file); }
};

}  // namespace datfix
