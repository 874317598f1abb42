// Fuzz target: arbitrary bytes through the database library's readers of outside input.
// The first byte picks what the rest is: 0 SQL text for the dialect rewrite (with data-file
// tables), 1 a connect string, 2 a dBASE file, 3 a delimited text file, 4 a tab-delimited
// text file without a header line, 5 a dBASE file and its memo file (the table's length
// first, two bytes little-endian), 6 a Paradox table, 7 a Paradox table and its memo file
// (the table's length first, as for 5). The files are queried whole; every column of every row
// is read as text and as a number. Excel files are left out: libfreexl reads them, and its
// own faults on damaged files (a stack-buffer underflow in its text conversion) are not
// ours to find here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ovlib/ovdb.h"
#include "ovlib/ovdbint.h"
#include "ovlib/ovlib.h"
#include "ovlib/ovsql.h"

namespace {

using namespace ov;

class anyhook : public sqltblhook {
 public:
  bool table(std::string_view item, std::string* sql, std::string* order) override {
    *sql = "\"t\" AS \"" + std::string(item.substr(0, 8)) + "\"";
    if (item.size() % 3 == 0) *order = "1";
    return item.size() % 7 != 0;
  }
};

void write(const char* path, const std::string& data) {
  FILE* f = fopen(path, "wb");
  if (!f) return;
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

void readall(const char* drv, const char* sql) {
  HDBC h = dbcon(drv);
  if (!h) return;
  HCUR c = dbexe(h, sql);
  if (c) {
    int n = dbncol(c);
    for (int i = 1; i <= n; i++) dbcolnam(c, int16_t(i)), dbcoltyp(c, int16_t(i)), dbcolwid(c, int16_t(i));
    for (int rows = 0; rows < 10000 && dbfet(c) == OVS_OK; rows++)
      for (int i = 1; i <= n; i++) {
        double d;
        dbgetdbl(c, int16_t(i), &d);
        while (dbgettxt(c, int16_t(i), "", 0) && getsts() == OVS_MORE) dbtxtlen(c);
      }
    dbcls(c);
  }
  dbdis(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The files live in a folder of this process's own (the working folder stays: libFuzzer
  // reads its corpus folders by the names it was given).
  static const std::string dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("ovdbfuzz." + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    static std::filesystem::path gone = d;
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(gone, ec);
    });
    return d.string() + "/";
  }();
  const std::string dbf = dir + "f.dbf", dbt = dir + "f.dbt", csv = dir + "f.csv", pdx = dir + "f.db",
                    mb = dir + "f.mb";
  if (size < 1) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 8) {
    case 0: {
      anyhook h;
      sqlopts o;
      o.kind = sqlkind(data[0] / 6 % 3);
      o.tables = data[0] & 0x80 ? &h : nullptr;
      sqlout out;
      rewritesql(rest, o, &out);
      break;
    }
    case 1: {
      conkeys k;
      parsecon(rest.c_str(), &k);
      maskcon(rest);
      maskpwd(rest, "secret");
      break;
    }
    case 2:
      write(dbf.c_str(), rest);
      std::filesystem::remove(dbt);
      readall("DRV=OVDBF", ("select * from " + dbf).c_str());
      break;
    case 3:
      write(csv.c_str(), rest);
      readall("DRV=OVTXT", ("select * from " + csv + (data[0] & 0x80 ? "(HEADERLINE=0,DELIMITER=';')" : "")).c_str());
      break;
    case 4:
      write(csv.c_str(), rest);
      readall("DRV=OVTXT", ("select * from " + csv + "(HEADERLINE=0,DELIMITER=TAB)").c_str());
      break;
    case 5:
    case 7: {
      if (rest.size() < 2) break;
      size_t n = uint8_t(rest[0]) | (uint8_t(rest[1]) << 8);
      rest.erase(0, 2);
      bool px = data[0] % 8 == 7;
      write((px ? pdx : dbf).c_str(), rest.substr(0, n));
      write((px ? mb : dbt).c_str(), n < rest.size() ? rest.substr(n) : std::string());
      readall(px ? "DRV=OVPDX" : "DRV=OVDBF", ("select * from " + (px ? pdx : dbf)).c_str());
      break;
    }
    case 6:
      write(pdx.c_str(), rest);
      std::filesystem::remove(mb);
      readall("DRV=OVPDX", ("select * from " + pdx).c_str());
      break;
  }
  return 0;
}
