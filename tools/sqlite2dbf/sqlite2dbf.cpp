// sqlite2dbf: writes the rows of a query on a SQLite database as a dBASE III file, with a
// .dbt memo file beside it for long texts. The examples script makes the file-based sample
// data with it, and the tests their dBASE fixtures.
//
//   sqlite2dbf DATABASE OUT.DBF "SELECT ..."
//
// Field types follow the declared types of the query's columns: INTEGER N(11), NUMERIC(p,s)
// N(p+2,s), REAL and DOUBLE N(19,4), DATE D, BOOLEAN or LOGICAL L, CHAR(n) and VARCHAR(n)
// up to 254 C(n), longer or unbounded texts M (memo). An expression without a declared type
// takes the type of its values. Field names are upper case, cut to ten characters and made
// unique; texts are written in Windows-1252.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "win16/ansi.h"

namespace {

struct field {
  std::string name;
  char type = 'C';
  int len = 1, dec = 0;
};

std::string upper(const char* s) {
  std::string r;
  for (; s && *s; s++) r.push_back(*s >= 'a' && *s <= 'z' ? char(*s - 32) : *s);
  return r;
}

void le(std::string* out, uint32_t v, int n) {
  for (int i = 0; i < n; i++) out->push_back(char((v >> (8 * i)) & 0xFF));
}

[[noreturn]] void die(const std::string& msg) {
  fprintf(stderr, "sqlite2dbf: %s\n", msg.c_str());
  exit(1);
}

field fieldfor(sqlite3_stmt* st, int i, size_t maxlen, int valtype) {
  field f;
  std::string d = upper(sqlite3_column_decltype(st, i));
  int a = -1, b = -1;
  size_t p = d.find('(');
  if (p != std::string::npos) sscanf(d.c_str() + p + 1, "%d , %d", &a, &b);
  auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
  if (d.empty()) d = valtype == SQLITE_INTEGER ? "INTEGER" : valtype == SQLITE_FLOAT ? "DOUBLE" : "TEXT";
  if (has("BOOL") || has("LOGICAL")) {
    f.type = 'L', f.len = 1;
  } else if (has("INT")) {
    f.type = 'N', f.len = 11;
  } else if ((has("NUMERIC") || has("DECIMAL")) && a > 0) {
    f.type = 'N', f.dec = b > 0 ? b : 0, f.len = a + (f.dec > 0 ? 2 : 1);
  } else if (has("REAL") || has("DOUB") || has("FLOA") || has("NUMERIC") || has("DECIMAL")) {
    f.type = 'N', f.len = 19, f.dec = 4;
  } else if (has("DATE")) {
    f.type = 'D', f.len = 8;
  } else if (has("CHAR") && a > 0 && a <= 254) {
    f.type = 'C', f.len = a;
  } else if (maxlen <= 254 && !has("TEXT") && !has("CLOB")) {
    f.type = 'C', f.len = int(maxlen > 0 ? maxlen : 1);
  } else {
    f.type = 'M', f.len = 10;
  }
  if (f.len > 254) f.len = 254;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) die("usage: sqlite2dbf DATABASE OUT.DBF \"SELECT ...\"");
  sqlite3* db;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    die(std::string("cannot open ") + argv[1]);
  sqlite3_stmt* st;
  if (sqlite3_prepare_v2(db, argv[3], -1, &st, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
  int n = sqlite3_column_count(st);
  // First pass: the longest text and the value type of each column.
  std::vector<size_t> maxlen(n, 0);
  std::vector<int> valtype(n, SQLITE_NULL);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int i = 0; i < n; i++) {
      int t = sqlite3_column_type(st, i);
      if (t == SQLITE_NULL) continue;
      if (valtype[i] == SQLITE_NULL || (valtype[i] == SQLITE_INTEGER && t == SQLITE_FLOAT)) valtype[i] = t;
      if (t == SQLITE_TEXT && valtype[i] != SQLITE_TEXT) valtype[i] = SQLITE_TEXT;
      size_t len = win::fromutf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))).size();
      if (len > maxlen[i]) maxlen[i] = len;
    }
  std::vector<field> flds;
  bool memo = false;
  for (int i = 0; i < n; i++) {
    field f = fieldfor(st, i, maxlen[i], valtype[i]);
    std::string name = upper(sqlite3_column_name(st, i)).substr(0, 10);
    for (int k = 2;; k++) {
      bool clash = false;
      for (const field& g : flds) clash = clash || g.name == name;
      if (!clash) break;
      std::string suffix = std::to_string(k);
      name = name.substr(0, 10 - suffix.size()) + suffix;
    }
    f.name = name;
    memo = memo || f.type == 'M';
    flds.push_back(f);
  }
  sqlite3_reset(st);

  std::string out, memofile(512, '\0');
  int rlen = 1;
  for (const field& f : flds) rlen += f.len;
  std::string records;
  uint32_t nrec = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    nrec++;
    records.push_back(' ');
    for (int i = 0; i < n; i++) {
      const field& f = flds[i];
      bool null = sqlite3_column_type(st, i) == SQLITE_NULL;
      std::string v = null ? "" : win::fromutf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
      std::string cell;
      char buf[64];
      switch (f.type) {
        case 'N':
          if (!null) {
            snprintf(buf, sizeof buf, "%*.*f", f.len, f.dec, sqlite3_column_double(st, i));
            cell = buf;
          }
          break;
        case 'L':
          cell = null ? "?" : sqlite3_column_int(st, i) ? "T" : "F";
          break;
        case 'D':
          if (v.size() >= 10) cell = v.substr(0, 4) + v.substr(5, 2) + v.substr(8, 2);
          break;
        case 'M':
          if (!null && !v.empty()) {
            snprintf(buf, sizeof buf, "%10zu", memofile.size() / 512);
            cell = buf;
            memofile += v + "\x1A\x1A";
            memofile.resize((memofile.size() + 511) / 512 * 512, '\0');
          }
          break;
        default:
          cell = v;
          break;
      }
      cell.resize(f.len, ' ');
      if (f.type == 'N' && cell.size() > size_t(f.len)) die("a number of column " + f.name + " is too wide");
      records += cell;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);

  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  out.push_back(char(memo ? 0x83 : 0x03));
  out.push_back(char(t.tm_year % 256));
  out.push_back(char(t.tm_mon + 1));
  out.push_back(char(t.tm_mday));
  le(&out, nrec, 4);
  le(&out, uint32_t(32 + 32 * flds.size() + 1), 2);
  le(&out, uint32_t(rlen), 2);
  out.append(20, '\0');
  for (const field& f : flds) {
    std::string d = f.name;
    d.resize(11, '\0');
    d.push_back(f.type);
    d.append(4, '\0');
    d.push_back(char(f.len));
    d.push_back(char(f.dec));
    d.append(14, '\0');
    out += d;
  }
  out.push_back('\x0D');
  out += records;
  out.push_back('\x1A');
  auto write = [](const std::string& path, const std::string& data) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(data.data(), 1, data.size(), f) != data.size() || fclose(f) != 0) die("cannot write " + path);
  };
  write(argv[2], out);
  if (memo) {
    std::string path = argv[2];
    size_t dot = path.rfind('.');
    bool up = dot != std::string::npos && path.size() > dot + 1 && path[dot + 1] >= 'A' && path[dot + 1] <= 'Z';
    path = (dot == std::string::npos ? path : path.substr(0, dot)) + (up ? ".DBT" : ".dbt");
    uint32_t next = uint32_t(memofile.size() / 512);
    for (int i = 0; i < 4; i++) memofile[i] = char((next >> (8 * i)) & 0xFF);
    write(path, memofile);
  }
  return 0;
}
