// The SQLite back end: the maker's own database types (a SQLite file named by the DB key of
// the connect string) and, under the desktop data files (ovfile.cpp), the private database
// their files are loaded into.
//
// A statement is prepared, bound and stepped once when it runs, so its errors come back
// from the execute call and the columns that have no declared type take the type of their
// first value. Rows are stepped one at a time: memory stays flat in the row count.
// Column types come from the declared types: CHAR(n), VARCHAR(n)/TEXT, NUMERIC(p,s),
// INTEGER, SMALLINT/BOOLEAN, REAL, DOUBLE/FLOAT, DATE/TIME/TIMESTAMP, and LOGICAL (the
// dBASE logical, native type 110). Dates are stored as ISO text ("1990-01-31", with a time
// only when there is one) and bound dates take the same form, so they compare right.
#pragma once

#include <sqlite3.h>

#include "ovlib/ovdbint.h"

namespace ov {

// Added to the open flags of every connection. The database calls are made by one thread
// only (their handle tables have no lock either), so SQLite's lock of the connection, taken
// and given back by every column read, guards nothing.
inline constexpr int SQLT_ONETHREAD = SQLITE_OPEN_NOMUTEX;

class sqlitedb : public dbconn {
 public:
  explicit sqlitedb(sqlite3* db) : db_(db) {
    kind = sqlkind::sqlite;
    // Long statements ask the program's break test now and then.
    sqlite3_progress_handler(
        db_, 20000, [](void*) { return dbbrk() ? 1 : 0; }, nullptr);
  }
  ~sqlitedb() override;
  std::unique_ptr<dbcur> exec(const std::string& sql, const std::vector<ovprm>& prm) override;
  std::unique_ptr<dbcur> tables(const char* qual, const char* owner, const char* table) override;
  bool rewrite(const char* sql, sqlout* out) override;
  bool reads(dev_t dev, ino_t ino) const override;

  sqlite3* db() const { return db_; }
  // Runs SQL of our own (no result); false after dbfail.
  bool run(const std::string& sql);
  // Reports the database's last error as the failure of the call.
  void fail(int rc);

 protected:
  // Asked of every statement exec prepares, before it runs: false (after dbfail) refuses it.
  virtual bool allowed(sqlite3_stmt*) { return true; }

  sqlite3* db_;
};

// The column description of a declared type ("NUMERIC(12,2)"); null or empty is a text.
void decltype2col(const char* decl, dbcolinf* out);

}  // namespace ov
