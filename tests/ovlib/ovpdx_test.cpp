// Paradox tables behind the database calls: tables written through pxlib read with their
// field types, NULLs and memos as pxlib itself reads them, texts from the header's code page,
// and damaged files refused before a record is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"
#include "ovtest.h"
#include "support/files.h"
#include "support/pdxfile.h"
#include "win16/ansi.h"

namespace {

using namespace ov;
using kaldotest::pdxfld;
using kaldotest::pdxrow;
using ovtest::rows;
using ovtest::text;

// One field of each type the loader reads, a row of values, a row of blanks and a row whose
// memo lives in the memo file.
const std::vector<pdxfld> kinds = {
    {"NAME", pxfAlpha, 12}, {"QTY", pxfShort, 0},      {"RATIO", pxfNumber, 0}, {"PRICE", pxfCurrency, 0},
    {"ID", pxfLong, 0},     {"BORN", pxfDate, 0},      {"AT", pxfTime, 0},      {"STAMP", pxfTimestamp, 0},
    {"OK", pxfLogical, 0},  {"NOTE", pxfMemoBLOb, 20}, {"AMT", pxfBCD, 2},
};
const std::string longmemo = [] {
  std::string s;
  for (int i = 0; s.size() < 3000; i++) s += "line " + std::to_string(i) + "; ";
  return s;
}();
// Memos of three lengths: kept whole in the record, in a block of the memo file that small
// memos share, in blocks of their own.
const std::string midmemo(200, 'q');
const std::vector<pdxrow> kindrows = {
    {"Adams", "7", "0.125", "1234.56", "100000", "1990-01-01", "12:30:05", "2024-02-29 06:00:00", "1", "short note",
     "-123.45"},
    {"Baker", "0", "1e10", "-0.5", "0", "1900-03-01", "23:59:59", "1970-01-01 00:00:01", "1", midmemo.c_str(), "1"},
    {},
    {"O'Brien", "-1", "-5.5", "0", "-7", "2024-02-29", "00:00:01", "1999-12-31 23:59:59", "0", longmemo.c_str(),
     "0.05"},
};

TEST(Paradox, ReadsEveryFieldTypeAsPxlibReadsIt) {
  std::filesystem::create_directories("DATA");
  kaldotest::writepdx("DATA/KINDS.DB", "DATA/KINDS.MB", kinds, kindrows);
  std::vector<std::string> direct = kaldotest::readpdx("DATA/KINDS.DB", "DATA/KINDS.MB");
  ASSERT_EQ(direct.size(), 4u);
  EXPECT_EQ(direct[2], "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>");
  HDBC h = dbcon("DRV=OVPDX");
  ASSERT_NE(h, 0) << geterr();
  HCUR c = dbexe(h, "select * from C:\\DATA\\KINDS.DB");
  ASSERT_NE(c, 0) << geterr();
  ASSERT_EQ(dbncol(c), 11);
  struct {
    const char* name;
    int16_t typ;
  } want[] = {{"NAME", OVT_CHAR},   {"QTY", OVT_SMALLINT}, {"RATIO", OVT_DOUBLE}, {"PRICE", OVT_DECIMAL},
              {"ID", OVT_INTEGER},  {"BORN", OVT_DATE},    {"AT", OVT_DATE},      {"STAMP", OVT_DATE},
              {"OK", OVT_SMALLINT}, {"NOTE", OVT_VARCHAR}, {"AMT", OVT_DECIMAL}};
  for (int i = 0; i < 11; i++) {
    EXPECT_STREQ(dbcolnam(c, int16_t(i + 1)), want[i].name);
    EXPECT_EQ(dbcoltyp(c, int16_t(i + 1)), want[i].typ) << want[i].name;
  }
  EXPECT_EQ(dbcolwid(c, 1), 12);
  EXPECT_EQ(dbnattyp(c, 9), OVN_LOGICAL);
  EXPECT_EQ(dbcolscl(c, 4), 2);
  EXPECT_EQ(dbcolscl(c, 11), 2);
  for (const std::string& line : direct) {
    ASSERT_EQ(dbfet(c), OVS_OK);
    std::string got;
    for (int i = 1; i <= 11; i++) got += (i > 1 ? "|" : "") + text(c, i);
    EXPECT_EQ(got, line);
  }
  EXPECT_EQ(dbfet(c), OVS_EOD);
  dbcls(c);
  // Dates, times and timestamps read as day numbers, a time alone as its part of a day.
  c = dbexe(h, "select BORN, AT, STAMP from DATA\\KINDS where ID = 100000");
  ASSERT_NE(c, 0) << geterr();
  ASSERT_EQ(dbfet(c), OVS_OK);
  double d;
  EXPECT_EQ(*dbgetdbl(c, 1, &d), 2447893);
  EXPECT_NEAR(*dbgetdbl(c, 2, &d), (12 * 3600 + 30 * 60 + 5) / 86400.0, 1e-9);
  EXPECT_NEAR(*dbgetdbl(c, 3, &d), 2460370.25, 1e-9);
  dbcls(c);
  EXPECT_EQ(rows(h, "select NAME from DATA\\KINDS.DB where BORN = [d'2024-02-29 00:00:00.000000'] and OK = 0"),
            "O'Brien");
  dbdis(h);
}

std::vector<std::string> traced;

TEST(Paradox, TextsComeFromTheHeadersCodePage) {
  win::setconvtracehook(
      [](std::string_view utf8, int n) { traced.push_back(std::string(utf8) + ":" + std::to_string(n)); });
  struct {
    int cp;
    const char* in;
    const char* out;  // Windows-1252
    int replaced;
  } cases[] = {
      {437, "M\x81ller", "M\xFCller", 0},   // u with diaeresis in the DOS code page
      {437, "50\xF8 \xB0", "50\xB0 ?", 1},  // the degree sign; a shade block has no 1252 form
      {850, "Ni\xA4o", "Ni\xF1o", 0},
      {866, "\x8C\xA8\xE0", "???", 3},            // Cyrillic
      {1252, "Caf\xE9 \x80", "Caf\xE9 \x80", 0},  // the euro sign
  };
  HDBC h = dbcon("DRV=OVPDX");
  ASSERT_NE(h, 0) << geterr();
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cp);
    std::string f = "cp" + std::to_string(n++) + ".db";
    kaldotest::writepdx(f, "", {{"WORD", pxfAlpha, 20}}, {{k.in}}, k.cp);
    traced.clear();
    EXPECT_EQ(rows(h, "select * from " + f), k.out);
    EXPECT_EQ(traced.size(), k.replaced ? 1u : 0u);
  }
  // Field names are texts of the code page too.
  kaldotest::writepdx("names.db", "", {{"W\x81RT", pxfAlpha, 20}}, {{"x"}}, 437);
  HCUR c = dbexe(h, "select * from names.db");
  ASSERT_NE(c, 0);
  EXPECT_STREQ(dbcolnam(c, 1), "W\xFCRT");
  dbcls(c);
  win::setconvtracehook(nullptr);
  dbdis(h);
}

// A byte of the file changed in place, or its size changed.
void patch(const std::string& path, long at, std::initializer_list<unsigned char> bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  for (unsigned char b : bytes) f.put(char(b));
}

TEST(Paradox, AFileWhoseHeaderDisagreesWithItIsRefusedBeforeAnyRecord) {
  const std::vector<pdxfld> flds = {{"NAME", pxfAlpha, 10}, {"N", pxfLong, 0}};
  std::vector<pdxrow> many;
  for (int i = 0; i < 300; i++) many.push_back({"x", "1"});  // two blocks of 2 KiB
  kaldotest::writepdx("good.db", "", flds, many);
  const auto size = std::filesystem::file_size("good.db");
  std::string sizes = "its header gives " + std::to_string(size) + " bytes but the file holds ";
  struct {
    const char* what;
    std::function<void(const std::string&)> harm;
    std::string says;
  } cases[] = {
      {"cut short", [&](const std::string& p) { std::filesystem::resize_file(p, size - 100); },
       sizes + std::to_string(size - 100) + "."},
      {"grown", [&](const std::string& p) { std::filesystem::resize_file(p, size + 1024); },
       sizes + std::to_string(size + 1024) + "."},
      {"more records counted",
       [](const std::string& p) {
         patch(p, 6, {0x2D, 0x01});
       },
       "its header counts 301 records but its blocks hold 300."},
      {"a block chained to itself",
       [](const std::string& p) {
         patch(p, 2048, {0x01, 0x00});
       },
       "its chain of data blocks is broken."},
      {"a long field of 8 bytes", [](const std::string& p) { patch(p, 0x78 + 3, {8}); },
       "field 2 is not as long as its type."},
      {"an index file", [](const std::string& p) { patch(p, 4, {1}); }, "it is not a table (it may be an index file)."},
      {"blocks of 5 KiB", [](const std::string& p) { patch(p, 5, {5}); }, "its block size is not one Paradox uses."},
  };
  HDBC h = dbcon("DRV=OVPDX");
  ASSERT_NE(h, 0) << geterr();
  ASSERT_EQ(rows(h, "select count(*) from good.db"), "300") << "the table as written reads";
  int n = 0;
  for (const auto& k : cases) {
    std::string f = "bad" + std::to_string(n++) + ".db";
    std::filesystem::copy_file("good.db", f);
    k.harm(f);
    EXPECT_EQ(rows(h, "select count(*) from " + f), "<failed: The Paradox file " + f + " is damaged: " + k.says + ">")
        << k.what;
  }
  dbdis(h);
}

// A table kept under a password is refused, its blocks unread: with its key in the common
// header, or behind the marker that sends the reader to the data header's key.
TEST(Paradox, ATableUnderAPasswordIsRefusedUnread) {
  kaldotest::writepdx("open.db", "", {{"NAME", pxfAlpha, 10}}, {{"x"}});
  HDBC h = dbcon("DRV=OVPDX");
  ASSERT_NE(h, 0) << geterr();
  ASSERT_EQ(rows(h, "select count(*) from open.db"), "1") << "no password: the data header's key is zero";
  const std::pair<const char*, long> keys[] = {{"key1.db", 0x25}, {"key2.db", 0x5C}};
  for (const auto& [f, at] : keys) {
    std::filesystem::copy_file("open.db", f);
    patch(f, at, {0x00, 0xFF, 0x00, 0x01});  // and its blocks enciphered under it: the head of block 1 says nothing
    EXPECT_EQ(
        rows(h, std::string("select count(*) from ") + f),
        std::string("<failed: The Paradox file ") + f + " is protected by a password, which this system cannot read.>");
  }
  dbdis(h);
}

TEST(Paradox, AMemoBeyondTheRecordNeedsItsMemoFile) {
  kaldotest::writepdx("m.db", "m.mb", kinds, kindrows);
  HDBC h = dbcon("DRV=OVPDX");
  ASSERT_NE(h, 0) << geterr();
  EXPECT_EQ(rows(h, "select NOTE from m.db where ID = -7"), longmemo);
  dbdis(h);
  std::filesystem::remove("m.mb");
  h = dbcon("DRV=OVPDX");
  EXPECT_EQ(rows(h, "select NOTE from m.db where ID = -7"),
            "<failed: The memo file m.mb beside the Paradox table cannot be read.>");
  dbdis(h);
}

}  // namespace
