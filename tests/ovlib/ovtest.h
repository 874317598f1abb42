// What the tests of the database library share: for its pictures, a fixture that starts from
// the United States [intl] values and the calls with their results as plain strings; for its
// cursors, a text column read whole and every row of a query; for its data files, a file
// written with its folders and a dBASE file made by the project's sqlite2dbf tool.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"

namespace ovtest {

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override { ov::setintl(nullptr); }
  void TearDown() override { ov::setintl(nullptr); }
};

// The formatted text, or "<null>" when the library refused.
inline std::string fmt(double v, const char* pic) {
  const char* s = ov::fmtdbl(v, pic);
  return s ? s : "<null>";
}

// The time of day of an hour, minute and second, as the program computes it.
inline double tod(int h, int m, double s) { return (h * 60 + m + s / 60.0) / 1440.0; }

// A German machine: the other [intl] setting the tests use.
inline ov::ovintl german() {
  ov::ovintl v;
  ov::getintl(&v);
  std::strcpy(v.sShortDate, "dd.MM.yyyy");
  std::strcpy(v.sLongDate, "dddd, d. MMMM yyyy");
  std::strcpy(v.sCurrency, "DM");
  v.iCurrency = 3;
  v.iNegCurr = 8;
  v.iLZero = 1;
  std::strcpy(v.sThousand, ".");
  std::strcpy(v.sDecimal, ",");
  v.iTime = 1;
  v.iTLZero = 1;
  v.s1159[0] = v.s2359[0] = 0;
  return v;
}

// A text column of the cursor's row read whole, piece by piece: "<null>" for NULL, "<error N>"
// with the status of a read that failed.
inline std::string text(ov::HCUR cur, int col) {
  std::string all;
  while (true) {
    const char* p = ov::dbgettxt(cur, int16_t(col), "", 0);
    int16_t sts = ov::getsts();
    if (!p || (sts != ov::OVS_OK && sts != ov::OVS_MORE && sts != ov::OVS_NULL))
      return "<error " + std::to_string(sts) + ">";
    if (sts == ov::OVS_NULL) return "<null>";
    win::LONG n = ov::dbtxtlen(cur);
    all.append(p, n < 0 ? ov::OVPIECE : size_t(n));
    if (sts == ov::OVS_OK) return all;
  }
}

// Every row of a query, columns joined by "|", rows by " / ".
inline std::string rows(ov::HDBC h, const std::string& sql) {
  ov::HCUR c = ov::dbexe(h, sql.c_str());
  if (!c) return std::string("<failed: ") + (ov::geterr() ? ov::geterr() : "") + ">";
  std::string r;
  int n = ov::dbncol(c);
  while (ov::dbfet(c) == ov::OVS_OK) {
    if (!r.empty()) r += " / ";
    for (int i = 1; i <= n; i++) r += (i > 1 ? "|" : "") + text(c, i);
  }
  ov::dbcls(c);
  return r;
}

inline void writefile(const std::string& path, const std::string& text) {
  if (std::filesystem::path(path).has_parent_path())
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A dBASE file made from a query on a scratch SQLite database, by the project's tool.
inline void makedbf(const std::string& out, const std::string& setup, const std::string& query) {
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  std::filesystem::remove("scratch.db");
  sqlite3* db;
  ASSERT_EQ(sqlite3_open("scratch.db", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  std::string cmd = KALDO_BINARY_DIR "/tools/sqlite2dbf/sqlite2dbf scratch.db '" + out + "' \"" + query + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

}  // namespace ovtest
