// Desktop data files behind the database calls: delimited text, dBASE, Excel and Paradox
// files are loaded into a private SQLite database and queried there.
//
// Each table of a from list is a file path (a DOS name; a name without its extension gets
// the type's own), with options in parentheses right after it:
//   text files   (HEADERLINE=1,DELIMITER=';') or DELIMITER=TAB; without options the first
//                line holds the names and "," delimits. Without a header line the columns
//                are F1, F2, ... Columns whose values are all whole numbers load as
//                INTEGER, all numbers as DOUBLE, all ISO dates as DATE, others as text;
//                a column with no value at all has no type (OVT_NONE).
//   dBASE files  (A.NDX,B.MDX/TAG ): index files of ours, made by "create index"; the rows
//                come in the order of the first index, or of the production index's tag.
//   Excel files  the first worksheet; a first row all of texts holds the names.
//   Paradox      the table with its field types, memos from the .MB file beside it
//                (ovpdx.h); a file whose header disagrees with it is refused.
// A loaded table is reused while its file keeps its identity, size and time; it is loaded
// again when they change. Loaded tables are kept between runs in the cache of data files
// (ovfilc.h), attached to the private database, and a file is read again only when it
// changed; without a usable cache a file loads into the private database itself. A file
// that changes while it loads (its size, time or identity, or its memo file's), and a dBASE
// file whose length disagrees with the records its header counts, fail the query: their
// rows are neither the old nor the new content, and nothing of them is kept. Every table of
// a report's statement is a data file loaded through the from-list hook, and the
// statement may only read: an authorizer refuses attaching and detaching, writing (in the
// cache too), pragmas that set and loading extensions, so no statement makes or changes a
// file anywhere. The loaded table takes the name the program qualifies its columns with:
// the file name without folder and extension, or the alias written after the options.
// Texts of the files are Windows-1252 (a text file that is valid UTF-8 is read as UTF-8; a
// Paradox file names its code page); dates are stored as ISO text like every date of the
// library.
//
// Index files: "create index C:\X.NDX on C:\T.DBF(NAME)" (also "create index X.MDX /TAG on
// ..." and "create index /TAG on ..." for the production index beside the table) checks
// the expression on the table and writes a small text file of ours naming the table and
// the expression of each tag. A statement makes an index file only in its table's folder and
// with an index kind's extension, never over a file that is not an index of ours, and
// always whole through a temporary file renamed into place. Btrieve files cannot be read here: no library reads them, and
// connecting fails with a text that says so.
#include <freexl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "ovlib/ovfilc.h"
#include "ovlib/ovlib.h"
#include "ovlib/ovpdx.h"
#include "ovlib/ovsqlt.h"
#include "ovlib/ovxls.h"
#include "win16/ansi.h"
#include "win16/dosname.h"
#include "win16/newfile.h"

namespace ov {

namespace {

enum class fkind : uint8_t { txt, dbf, xls, pdx };

bool iprefix(std::string_view s, std::string_view p) {
  if (s.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); i++)
    if (win::AnsiUpperChar(s[i]) != win::AnsiUpperChar(p[i])) return false;
  return true;
}

std::string qid(std::string_view name) {
  std::string r = "\"";
  for (char c : name) {
    r.push_back(c);
    if (c == '"') r.push_back('"');
  }
  return r + "\"";
}

bool isfile(const std::string& path, struct stat* sb) { return stat(path.c_str(), sb) == 0 && S_ISREG(sb->st_mode); }

bool validutf8(std::string_view s, bool* multi) {
  *multi = false;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (int k = 1; k < n; k++)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    if (n > 1) *multi = true;
    i += n;
  }
  return true;
}

// The columns of a table being loaded, with the type their values allow.
struct loadcol {
  std::string name;  // UTF-8
  bool allint = true, allnum = true, alldate = true, any = false;
  size_t width = 0;
  std::string decl;  // the declared type once known
};

void seecell(loadcol* c, std::string_view v) {
  if (v.empty()) return;
  c->any = true;
  c->width = std::max(c->width, v.size());
  // A code with a leading zero (a zip code, "007") is a text: as a number it would lose
  // the zero.
  if (v.size() > 1 && v[0] == '0' && v[1] >= '0' && v[1] <= '9') c->allint = c->allnum = false;
  if (c->allint || c->allnum) {
    std::string s(v);
    char* end;
    errno = 0;
    long long x = strtoll(s.c_str(), &end, 10);
    if (*end != 0 || end == s.c_str() || errno || x > 2147483647LL || x < -2147483647LL) c->allint = false;
    double d = strtod(s.c_str(), &end);
    if (*end != 0 || end == s.c_str() || !std::isfinite(d)) c->allnum = false;
  }
  if (c->alldate) {
    bool ok;
    isojdn(v, &ok);
    c->alldate = ok;
  }
}

void settypes(std::vector<loadcol>* cols) {
  for (loadcol& c : *cols) {
    if (!c.any)
      c.decl = "VARCHAR(" + std::to_string(std::max<size_t>(c.width, 1)) + ")";
    else if (c.allint)
      c.decl = "INTEGER";
    else if (c.allnum)
      c.decl = "DOUBLE";
    else if (c.alldate)
      c.decl = "DATE";
    else
      c.decl = "VARCHAR(" + std::to_string(c.width) + ")";
  }
}

// Names of loaded columns: empty ones become Fn, repeated ones get _2, _3 ...
void uniquenames(std::vector<loadcol>* cols) {
  std::set<std::string> seen;  // upper case
  auto key = [](std::string n) {
    win::AnsiUpper(n.data());
    return n;
  };
  for (size_t i = 0; i < cols->size(); i++) {
    std::string& n = (*cols)[i].name;
    if (n.empty()) n = "F" + std::to_string(i + 1);
    std::string base = n;
    for (int k = 2; seen.count(key(n)); k++) n = base + "_" + std::to_string(k);
    seen.insert(key(n));
  }
}

// The most columns a loaded table may have (SQLite's own limit).
constexpr size_t MAXCOLS = 2000;

// The information pragmas a report's SQL may ask (with no value: a pragma with one sets it).
bool readpragma(const char* name) {
  static const char* const names[] = {"table_info", "table_xinfo", "index_list",
                                      "index_info", "index_xinfo", "table_list"};
  for (const char* n : names)
    if (name && sqlite3_stricmp(name, n) == 0) return true;
  return false;
}

// A file modified this recently (in nanoseconds) is loaded privately, not kept: see ovfilc.h.
constexpr long long RECENT = 2000000000LL;

long long nowns() {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000000000 + t.tv_nsec;
}

std::string abspath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

class filedb : public sqlitedb, public sqltblhook {
 public:
  filedb(sqlite3* db, fkind k) : sqlitedb(db), fk_(k) { sqlite3_set_authorizer(db_, guard, this); }
  // The database closes before the cache lets go of its lock.
  ~filedb() override {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  bool rewrite(const char* sql, sqlout* out) override {
    if (iprefix(trimws(sql), "create index")) {
      out->sql = sql;
      out->nprm = 0;
      return true;
    }
    sqlopts o;
    o.kind = sqlkind::sqlite;
    o.tables = this;
    if (!rewritesql(sql, o, out)) {
      if (!out->err.empty()) dbfail(OVS_BADSQL, 0, out->err);
      return false;
    }
    return true;
  }

  std::unique_ptr<dbcur> exec(const std::string& sql, const std::vector<ovprm>& prm) override {
    if (iprefix(trimws(sql), "create index")) {
      if (!creidx(trimws(sql).substr(12))) return nullptr;
      return sqlitedb::exec("SELECT 1 WHERE 0", {}) ? nocols() : nullptr;
    }
    // A report's SQL only reads: the loading and the index code above are the only writers.
    guard_ = true;
    denied_ = read_ = false;
    std::unique_ptr<dbcur> cur = sqlitedb::exec(sql, prm);
    guard_ = false;
    if (!cur && denied_) refuse();
    return cur;
  }

  std::unique_ptr<dbcur> tables(const char*, const char*, const char*) override {
    // Data files are chosen as files: the catalog lists none.
    return sqlitedb::exec(
        "SELECT NULL AS TABLE_QUALIFIER, NULL AS TABLE_OWNER, NULL AS TABLE_NAME, NULL AS TABLE_TYPE WHERE 0", {});
  }

  bool table(std::string_view item, std::string* sql, std::string* order) override;

  bool reads(dev_t dev, ino_t ino) const override {
    auto same = [&](const std::string& path) {
      struct stat st;
      return !path.empty() && stat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    };
    for (const auto& [key, l] : cache_)
      if (same(key.substr(0, key.find('\n'))) || same(memopath(key.substr(0, key.find('\n'))))) return true;
    for (const std::string& path : idxread_)
      if (same(path)) return true;
    return kc_.on() && same(kc_.file());
  }

 protected:
  bool allowed(sqlite3_stmt* st) override {
    if (!guard_ || (read_ && sqlite3_stmt_readonly(st))) return true;
    refuse();
    return false;
  }

 private:
  // A loaded table: where it is and the key of the file it holds (ovfilc.h).
  struct loaded {
    std::string schema, name, key;
    std::string sql() const { return qid(schema) + "." + qid(name); }
  };

  // The authorizer of a report's statements: selects that read, with their functions, and
  // the information pragmas; no attaching, writing, setting pragmas or loading extensions.
  static int guard(void* self, int op, const char* a, const char* b, const char*, const char*) {
    auto* me = static_cast<filedb*>(self);
    if (!me->guard_) return SQLITE_OK;
    bool ok = op == SQLITE_SELECT || op == SQLITE_READ || op == SQLITE_RECURSIVE ||
              (op == SQLITE_FUNCTION && !(b && sqlite3_stricmp(b, "load_extension") == 0)) ||
              (op == SQLITE_PRAGMA && !b && readpragma(a));
    if (op == SQLITE_SELECT || op == SQLITE_PRAGMA) me->read_ = me->read_ || ok;
    if (!ok) me->denied_ = true;
    return ok ? SQLITE_OK : SQLITE_DENY;
  }
  void refuse() { dbfail(OVS_BADSQL, 0, "A query on data files may only read them: this statement does not run."); }

  std::unique_ptr<dbcur> nocols() {
    struct none : dbcur {
      int16_t fetch() override { return OVS_EOD; }
      bool cell(int, dbcell*) override { return false; }
    };
    return std::make_unique<none>();
  }

  const char* ext() const {
    return fk_ == fkind::txt ? "csv" : fk_ == fkind::dbf ? "dbf" : fk_ == fkind::xls ? "xls" : "db";
  }
  // The memo file beside a table ("" for kinds without one), in the table name's case.
  std::string memopath(const std::string& path) const;
  bool find(const std::string& name, std::string* path);
  bool split(std::string_view item, std::string* path, std::string* written, std::string* opts, std::string* alias);
  char kind() const { return fk_ == fkind::txt ? 't' : fk_ == fkind::dbf ? 'd' : fk_ == fkind::xls ? 'x' : 'p'; }
  bool load(const std::string& path, const std::string& opts, loaded* out);
  int loadkc(const std::string& path, const std::string& opts, const std::string& abs, const std::string& memo,
             loaded* l);
  bool loadfile(const std::string& path, const std::string& opts, const loaded& l);
  bool loadtxt(const std::string& path, const std::string& opts, const std::string& table);
  bool loaddbf(const std::string& path, const std::string& table);
  bool loadxls(const std::string& path, const std::string& table);
  bool loadpdx(const std::string& path, const std::string& table);
  bool fill(const std::string& table, std::vector<loadcol>& cols,
            const std::function<bool(std::vector<std::string>*, bool*)>& next);
  bool idxorder(const std::string& spec, std::string* order);
  bool creidx(std::string_view stmt);

  fkind fk_;
  std::map<std::string, loaded> cache_;  // by path and options
  filcache kc_;
  bool kctried_ = false;  // the cache was opened (or refused)
  int ntbl_ = 0;
  bool guard_ = false;             // a report's statement is being prepared
  bool denied_ = false;            // the authorizer refused a part of it
  bool read_ = false;              // it is a select or an information pragma
  std::set<std::string> idxread_;  // the index files read
};

bool filedb::find(const std::string& name, std::string* path) {
  struct stat sb;
  std::string n = trimws(name);
  if (n.size() >= 2 && (n[0] == '`' || n[0] == '"') && n.back() == n[0]) n = n.substr(1, n.size() - 2);
  if (n.empty()) return false;
  *path = win::dosname(n);
  if (isfile(*path, &sb)) return true;
  std::string leaf = n.substr(n.find_last_of("\\/:") == std::string::npos ? 0 : n.find_last_of("\\/:") + 1);
  if (leaf.find('.') == std::string::npos) {
    *path = win::dosname(n + "." + ext());
    if (isfile(*path, &sb)) return true;
    if (fk_ == fkind::txt) {
      *path = win::dosname(n + ".txt");
      if (isfile(*path, &sb)) return true;
    }
  }
  return false;
}

// A from-list table: the file, its options and the name its columns go by.
bool filedb::split(std::string_view item, std::string* path, std::string* written, std::string* opts,
                   std::string* alias) {
  size_t p = std::string::npos;
  if (item[0] == '`' || item[0] == '"') {
    size_t e = item.find(item[0], 1);
    if (e != std::string_view::npos && find(std::string(item.substr(0, e + 1)), path)) p = e + 1;
    *written = std::string(item.substr(1, e == std::string_view::npos ? item.size() - 1 : e - 1));
  } else {
    // The path may hold blanks and parentheses: the longest beginning that names a file.
    for (size_t k = item.size() + 1; k-- > 0;) {
      if (k < item.size() && item[k] != '(' && item[k] != ' ') continue;
      std::string cand = trimws(item.substr(0, k));
      if (!cand.empty() && find(cand, path)) {
        p = k;
        *written = cand;
        break;
      }
    }
  }
  if (p == std::string::npos) {
    std::string name = trimws(item.substr(0, item.find('(')));
    dbfail(OVS_NOFILE, 0, "The data file " + name + " cannot be found.");
    return false;
  }
  std::string_view rest = item.substr(p);
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  opts->clear();
  if (!rest.empty() && rest[0] == '(') {
    int depth = 0;
    char q = 0;
    size_t e = 0;
    for (; e < rest.size(); e++) {
      char c = rest[e];
      if (q) {
        if (c == q) q = 0;
      } else if (c == '\'' || c == '"') {
        q = c;
      } else if (c == '(') {
        depth++;
      } else if (c == ')' && --depth == 0) {
        break;
      }
    }
    if (e >= rest.size()) {
      dbfail(OVS_BADSQL, 0, "The options after the data file " + *written + " are not closed.");
      return false;
    }
    *opts = std::string(rest.substr(1, e - 1));
    rest.remove_prefix(e + 1);
  }
  std::string a = trimws(rest);
  if (iprefix(a, "AS ")) a = trimws(a.substr(3));
  if (a.size() >= 2 && (a[0] == '"' || a[0] == '`') && a.back() == a[0]) a = a.substr(1, a.size() - 2);
  if (a.empty()) {
    size_t s = written->find_last_of("\\/:");
    a = written->substr(s == std::string::npos ? 0 : s + 1);
    a = a.substr(0, a.find('.'));
  }
  *alias = a;
  return true;
}

bool filedb::table(std::string_view item, std::string* sql, std::string* order) {
  std::string path, written, opts, alias;
  loaded table;
  if (!split(item, &path, &written, &opts, &alias)) return false;
  std::string loadopts = fk_ == fkind::txt ? opts : "";
  if (!load(path, loadopts, &table)) return false;
  *sql = table.sql() + " AS " + qid(win::toutf8(alias));
  if (fk_ == fkind::dbf && !trimws(opts).empty()) return idxorder(opts, order);
  return true;
}

bool filedb::load(const std::string& path, const std::string& opts, loaded* out) {
  struct stat sb;
  if (!isfile(path, &sb)) {
    dbfail(OVS_NOFILE, 0, "The data file " + win::fromutf8(path) + " cannot be read.");
    return false;
  }
  std::string memo = memopath(path), abs = abspath(path), absmemo = memo.empty() ? "" : abspath(memo);
  long long newest = 0;
  std::string key = filkey(kind(), abs, absmemo, opts, &newest);
  std::string slot = path + "\n" + opts;
  auto it = cache_.find(slot);
  if (it != cache_.end()) {
    const loaded& l = it->second;
    if (l.key == key && (l.schema == "main" || kc_.find(key) == l.name)) {
      *out = l;
      return true;
    }
    // Changed: load anew beside the old table, which open cursors may still read.
    if (l.schema == "main") sqlite3_exec(db_, ("DROP TABLE IF EXISTS " + l.sql()).c_str(), nullptr, nullptr, nullptr);
    cache_.erase(it);
  }
  loaded l{"main", "", key};
  bool keep = !key.empty() && newest < nowns() - RECENT;
  if (keep && !kctried_) {
    kctried_ = true;
    kc_.open(db_);
  }
  int r = keep ? loadkc(path, opts, abs, absmemo, &l) : 0;
  if (r < 0) return false;
  if (r == 0) {
    l = loaded{"main", "t" + std::to_string(++ntbl_), key};
    if (dbtrcon()) dbtrc("  loading " + win::fromutf8(path) + " as " + l.name);
    if (!loadfile(path, opts, l)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, ("DROP TABLE IF EXISTS " + l.sql()).c_str(), nullptr, nullptr, nullptr);
      return false;
    }
  }
  cache_[slot] = l;
  *out = l;
  return true;
}

// Through the cache: 1 when the table is there now, 0 when the file is to load privately,
// -1 when it failed to load.
int filedb::loadkc(const std::string& path, const std::string& opts, const std::string& abs, const std::string& memo,
                   loaded* l) {
  std::string shown = win::fromutf8(path);
  l->schema = filcache::SCHEMA;
  l->name = kc_.find(l->key);
  if (!l->name.empty()) {
    if (dbtrcon()) dbtrc("  cached " + shown + " as " + l->name);
    return 1;
  }
  if (!kc_.begin()) return 0;
  bool had;
  std::string name = kc_.add(l->key, kind(), abs, memo, opts, &had);
  if (name.empty()) {
    kc_.rollback();
    return 0;
  }
  l->name = name;
  if (had) {  // another copy loaded it while this one waited
    if (dbtrcon()) dbtrc("  cached " + shown + " as " + name);
    return kc_.commit() ? 1 : 0;
  }
  if (dbtrcon()) dbtrc("  loading " + shown + " as " + name + " into the cache");
  if (loadfile(path, opts, *l)) return kc_.commit() ? 1 : 0;
  int16_t why = getsts();
  kc_.rollback();
  // The cache's own failure (a full disk, say) leaves the private load.
  return why == OVS_HOST || why == OVS_NOMEM ? 0 : -1;
}

// Loads the file into the table; a file written while it was read gave rows of neither its
// old nor its new content.
bool filedb::loadfile(const std::string& path, const std::string& opts, const loaded& l) {
  std::string t = l.sql();
  bool good = fk_ == fkind::txt   ? loadtxt(path, opts, t)
              : fk_ == fkind::dbf ? loaddbf(path, t)
              : fk_ == fkind::xls ? loadxls(path, t)
                                  : loadpdx(path, t);
  std::string memo = memopath(path);
  if (good && filkey(kind(), abspath(path), memo.empty() ? "" : abspath(memo), opts) != l.key) {
    dbfail(OVS_NOFILE, 0, "The data file " + win::fromutf8(path) + " changed while it was read.");
    good = false;
  }
  return good;
}

// Creates the table (its quoted name, with its schema) and inserts the rows `next` gives
// (values UTF-8, null flags beside), inside the caller's transaction when there is one.
bool filedb::fill(const std::string& table, std::vector<loadcol>& cols,
                  const std::function<bool(std::vector<std::string>*, bool*)>& next) {
  if (cols.empty() || cols.size() > MAXCOLS) {
    dbfail(OVS_NOFILE, 0,
           cols.empty() ? "The data file has no columns."
                        : "The data file has more than " + std::to_string(MAXCOLS) + " columns.");
    return false;
  }
  std::string create = "CREATE TABLE " + table + " (";
  std::string ins = "INSERT INTO " + table + " VALUES (";
  for (size_t i = 0; i < cols.size(); i++) {
    create += (i ? ", " : "") + qid(cols[i].name) + " " + cols[i].decl;
    ins += i ? ", ?" : "?";
  }
  bool own = sqlite3_get_autocommit(db_);
  if (!run(create + ")") || (own && !run("BEGIN"))) return false;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, (ins + ")").c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    return false;
  }
  std::vector<std::string> vals;
  bool more = true;
  for (long row = 1;; row++) {
    vals.clear();
    if (row % 1000 == 0 && dbbrk()) {
      cancelled();
      sqlite3_finalize(st);
      return false;
    }
    if (!next(&vals, &more)) {
      sqlite3_finalize(st);
      return false;
    }
    if (!more) break;
    sqlite3_reset(st);
    for (size_t i = 0; i < cols.size(); i++) {
      const std::string* v = i < vals.size() ? &vals[i] : nullptr;
      int k = int(i) + 1;
      if (!v || v->empty() || (*v)[0] == '\x01') {
        sqlite3_bind_null(st, k);
      } else if (cols[i].decl == "INTEGER" || cols[i].decl == "LOGICAL") {
        sqlite3_bind_int64(st, k, strtoll(v->c_str(), nullptr, 10));
      } else if (cols[i].decl == "DOUBLE" || cols[i].decl.compare(0, 7, "NUMERIC") == 0) {
        sqlite3_bind_double(st, k, strtod(v->c_str(), nullptr));
      } else if (cols[i].decl == "DATE") {
        bool ok;
        std::string iso = jdniso(isojdn(*v, &ok));
        if (ok)
          sqlite3_bind_text(st, k, iso.c_str(), int(iso.size()), SQLITE_TRANSIENT);
        else
          sqlite3_bind_null(st, k);
      } else {
        sqlite3_bind_text(st, k, v->c_str(), int(v->size()), SQLITE_TRANSIENT);
      }
    }
    rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
      fail(rc);
      sqlite3_finalize(st);
      return false;
    }
  }
  sqlite3_finalize(st);
  return !own || run("COMMIT");
}

// ---- Delimited text

struct txtopts {
  bool header = true;
  char delim = ',';
};

bool parsetxtopts(const std::string& opts, txtopts* o) {
  // HEADERLINE=n, DELIMITER=TAB | 'c' | c, separated by commas outside quotes.
  size_t i = 0;
  while (i < opts.size()) {
    size_t e = i;
    char q = 0;
    while (e < opts.size() && (q || opts[e] != ',')) {
      if (q && opts[e] == q)
        q = 0;
      else if (!q && opts[e] == '\'')
        q = opts[e];
      e++;
    }
    std::string part = trimws(opts.substr(i, e - i));
    i = e + 1;
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string k = trimws(part.substr(0, eq)), v = eq == std::string::npos ? "" : trimws(part.substr(eq + 1));
    if (iprefix(k, "HEADERLINE") && k.size() == 10) {
      o->header = atoi(v.c_str()) != 0;
    } else if (iprefix(k, "DELIMITER") && k.size() == 9) {
      if (iprefix(v, "TAB") && v.size() == 3)
        o->delim = '\t';
      else if (v.size() == 3 && v[0] == '\'' && v[2] == '\'')
        o->delim = v[1];
      else if (v.size() == 1)
        o->delim = v[0];
      else
        return dbfail(OVS_BADSQL, 0, "The delimiter " + v + " is not one character."), false;
    } else {
      return dbfail(OVS_BADSQL, 0, "The text-file option " + part + " is not known."), false;
    }
  }
  return true;
}

// Reads delimited records: fields in double quotes may hold delimiters, quotes ("") and
// line breaks.
class txtreader {
 public:
  txtreader(FILE* f, char delim) : f_(f), d_(delim) {}
  bool next(std::vector<std::string>* out) {
    out->clear();
    int c = getc(f_);
    if (c == EOF) return false;
    if (first_ && c == 0xEF) {  // a UTF-8 byte-order mark
      int b = getc(f_), e = getc(f_);
      if (b == 0xBB && e == 0xBF)
        c = getc(f_);
      else
        ungetc(e, f_), ungetc(b, f_);
    }
    first_ = false;
    std::string cur;
    bool quoted = false, wasq = false;
    while (true) {
      if (c == EOF) break;
      if (quoted) {
        if (c == '"') {
          int n = getc(f_);
          if (n == '"')
            cur.push_back('"');
          else
            quoted = false, ungetc(n, f_);
        } else {
          cur.push_back(char(c));
        }
      } else if (c == '"' && cur.empty() && !wasq) {
        quoted = wasq = true;
      } else if (c == d_) {
        out->push_back(wasq ? cur : trimws(cur));
        cur.clear();
        wasq = false;
      } else if (c == '\n') {
        break;
      } else if (c != '\r') {
        cur.push_back(char(c));
      }
      c = getc(f_);
    }
    out->push_back(wasq ? cur : trimws(cur));
    return true;
  }

 private:
  FILE* f_;
  char d_;
  bool first_ = true;
};

bool filedb::loadtxt(const std::string& path, const std::string& opts, const std::string& table) {
  txtopts o;
  if (!parsetxtopts(opts, &o)) return false;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return dbfail(OVS_NOFILE, 0, "The data file " + win::fromutf8(path) + " cannot be read."), false;
  // First pass: names, widths, types and the file's character set.
  std::vector<loadcol> cols;
  std::vector<std::string> rec;
  txtreader rd(f, o.delim);
  bool utf = true, multi = false, hdr = o.header;
  std::vector<std::string> names;
  while (rd.next(&rec)) {
    if (rec.size() == 1 && rec[0].empty()) continue;
    bool m = false;
    for (const std::string& v : rec) {
      if (utf && !validutf8(v, &m)) utf = false;
      multi = multi || m;
    }
    if (hdr) {
      names = rec;
      hdr = false;
      continue;
    }
    if (rec.size() > cols.size()) cols.resize(rec.size());
    for (size_t i = 0; i < rec.size(); i++) seecell(&cols[i], rec[i]);
  }
  utf = utf && multi;
  if (names.size() > cols.size()) cols.resize(names.size());
  if (cols.size() > MAXCOLS) {
    fclose(f);
    return dbfail(OVS_NOFILE, 0, "The data file has more than " + std::to_string(MAXCOLS) + " columns."), false;
  }
  for (size_t i = 0; i < cols.size(); i++)
    cols[i].name = i < names.size() ? (utf ? names[i] : win::toutf8(names[i])) : "";
  uniquenames(&cols);
  settypes(&cols);
  // A column with no value (a file of names only, a column of blanks) says nothing of its
  // type: it is declared with none, and the program reads it as its field asks.
  for (loadcol& c : cols)
    if (!c.any) c.decl.clear();
  rewind(f);
  txtreader rd2(f, o.delim);
  bool skip = o.header;
  bool good = fill(table, cols, [&](std::vector<std::string>* vals, bool* more) {
    while (true) {
      if (!rd2.next(vals)) {
        *more = false;
        return true;
      }
      if (vals->size() == 1 && (*vals)[0].empty()) continue;
      if (skip) {
        skip = false;
        continue;
      }
      break;
    }
    if (!utf)
      for (std::string& v : *vals) v = win::toutf8(v);
    *more = true;
    return true;
  });
  fclose(f);
  return good;
}

// ---- dBASE

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool filedb::loaddbf(const std::string& path, const std::string& table) {
  std::ifstream in(path, std::ios::binary);
  unsigned char hdr[32];
  std::string name = win::fromutf8(path);
  if (!in.read(reinterpret_cast<char*>(hdr), 32))
    return dbfail(OVS_NOFILE, 0, "The dBASE file " + name + " is too short."), false;
  uint32_t nrec = le32(hdr + 4);
  uint16_t hlen = le16(hdr + 8), rlen = le16(hdr + 10);
  struct fld {
    char type;
    int len, dec, off;
  };
  std::vector<fld> flds;
  std::vector<loadcol> cols;
  int off = 1;
  while (true) {
    unsigned char fd[32];
    if (!in.read(reinterpret_cast<char*>(fd), 1)) break;
    if (fd[0] == 0x0D) break;
    if (!in.read(reinterpret_cast<char*>(fd + 1), 31)) break;
    fld f{char(fd[11]), fd[16], fd[17], off};
    if (f.type == 'C') f.len = fd[16] | (fd[17] << 8), f.dec = 0;  // long character fields
    off += f.len;
    loadcol c;
    c.name = win::toutf8(trimws(std::string(reinterpret_cast<char*>(fd), strnlen(reinterpret_cast<char*>(fd), 11))));
    switch (f.type) {
      case 'C':
        c.decl = "CHAR(" + std::to_string(f.len) + ")";
        break;
      case 'N':
      case 'F':
        c.decl = f.dec == 0 && f.len < 10 ? "INTEGER"
                                          : "NUMERIC(" + std::to_string(f.len) + "," + std::to_string(f.dec) + ")";
        break;
      case 'I':
        c.decl = "INTEGER";
        break;
      case 'D':
        c.decl = "DATE";
        break;
      case 'L':
        c.decl = "LOGICAL";
        break;
      case 'M':
        c.decl = "TEXT";
        break;
      default:
        c.decl = "TEXT";
        break;
    }
    flds.push_back(f);
    cols.push_back(c);
  }
  if (flds.empty() || off > rlen)
    return dbfail(OVS_NOFILE, 0, "The dBASE file " + name + " has no valid field list."), false;
  // The records the header counts fill the file, which may end with one end-of-file byte.
  struct stat fs;
  long long need = (long long)hlen + (long long)nrec * rlen;
  std::string miscount =
      "The dBASE file " + name + " does not hold the " + std::to_string(nrec) + " records its header counts.";
  if (stat(path.c_str(), &fs) != 0 || fs.st_size < need || fs.st_size >= need + std::max<long long>(rlen, 2))
    return dbfail(OVS_NOFILE, 0, miscount), false;
  uniquenames(&cols);
  // Memo texts live in the .dbt file beside the table.
  std::ifstream memo;
  uint32_t block = 512;
  long long memosize = 0;
  for (const fld& f : flds)
    if (f.type == 'M' && !memo.is_open()) {
      std::string mp = memopath(path);
      memo.open(mp, std::ios::binary);
      struct stat ms;
      if (stat(mp.c_str(), &ms) == 0) memosize = ms.st_size;
      unsigned char mh[32];
      if (memo && memo.read(reinterpret_cast<char*>(mh), 32)) {
        uint16_t bs = le16(mh + 20);
        if (hdr[0] != 0x83 && bs >= 64 && bs <= 32768) block = bs;  // dBASE IV keeps its block size there
      }
    }
  in.seekg(hlen);
  std::vector<char> rec(rlen);
  uint32_t seen = 0;
  return fill(table, cols, [&](std::vector<std::string>* vals, bool* more) {
    while (true) {
      if (seen >= nrec) {
        *more = false;
        return true;
      }
      if (!in.read(rec.data(), rlen))
        return dbfail(OVS_NOFILE, 0, "The data file " + name + " changed while it was read."), false;
      if (rec[0] == 0x1A) return dbfail(OVS_NOFILE, 0, miscount), false;
      seen++;
      if (rec[0] != '*') break;  // deleted records are left out
    }
    for (const fld& f : flds) {
      std::string raw(rec.data() + f.off, f.len);
      std::string t = trimws(raw);
      switch (f.type) {
        case 'C':
          while (!raw.empty() && (raw.back() == ' ' || raw.back() == 0)) raw.pop_back();
          vals->push_back(raw.empty() ? std::string() : win::toutf8(raw));
          break;
        case 'L':
          vals->push_back(t.empty() || t == "?" ? "" : strchr("TtYy", t[0]) ? "1" : "0");
          break;
        case 'D':
          vals->push_back(t.size() == 8 ? t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) : "");
          break;
        case 'I': {
          int32_t v = int32_t(le32(reinterpret_cast<const unsigned char*>(raw.data())));
          vals->push_back(std::to_string(v));
          break;
        }
        case 'M': {
          long blk = atol(t.c_str());
          std::string text;
          if (blk > 0 && (long long)blk * block < memosize && memo) {
            memo.clear();
            memo.seekg(std::streamoff(blk) * block);
            unsigned char mb[8];
            if (memo.read(reinterpret_cast<char*>(mb), 8) && mb[0] == 0xFF && mb[1] == 0xFF && mb[2] == 0x08) {
              uint32_t len = le32(mb + 4);
              if (len > 8 && len - 8 <= memosize) {  // a damaged length claims no more than the file
                text.resize(len - 8);
                memo.read(text.data(), len - 8);
                text.resize(memo.gcount());
              }
            } else {
              memo.clear();
              memo.seekg(std::streamoff(blk) * block);
              for (int c; (c = memo.get()) != EOF && c != 0x1A;) text.push_back(char(c));
            }
          }
          vals->push_back(text.empty() ? "" : win::toutf8(text));
          break;
        }
        default:
          vals->push_back(t.empty() ? "" : win::toutf8(t));
          break;
      }
    }
    *more = true;
    return true;
  });
}

std::string filedb::memopath(const std::string& path) const {
  if (fk_ != fkind::dbf && fk_ != fkind::pdx) return "";
  size_t dot = path.find_last_of("./");
  std::string base = dot != std::string::npos && path[dot] == '.' ? path.substr(0, dot) : path;
  bool lower = !path.empty() && path.back() >= 'a' && path.back() <= 'z';
  return base + (fk_ == fkind::dbf ? (lower ? ".dbt" : ".DBT") : lower ? ".mb" : ".MB");
}

// ---- Paradox

bool filedb::loadpdx(const std::string& path, const std::string& table) {
  pdxtbl px;
  if (!px.open(path, memopath(path))) return false;
  std::vector<loadcol> cols;
  for (const pdxtbl::col& c : px.cols()) {
    loadcol l;
    l.name = c.name;
    l.decl = c.decl;
    cols.push_back(l);
  }
  uniquenames(&cols);
  return fill(table, cols, [&](std::vector<std::string>* vals, bool* more) { return px.next(vals, more); });
}

// ---- Excel

bool filedb::loadxls(const std::string& path, const std::string& table) {
  std::string name = win::fromutf8(path);
  xlssheet x;
  switch (x.read(path)) {
    case xlssheet::OK:
      break;
    case xlssheet::NOFILE:
      return dbfail(OVS_NOFILE, 0, "The Excel file " + name + " cannot be read."), false;
    case xlssheet::NOSHEET:
      return dbfail(OVS_NOFILE, 0, "The Excel file " + name + " has no worksheet."), false;
    case xlssheet::DAMAGED:
      return dbfail(OVS_NOFILE, 0, "The Excel file " + name + " is damaged: the Excel reader failed on it."), false;
  }
  unsigned rows = x.rows();
  unsigned short ncol = x.cols();
  std::vector<loadcol> cols(ncol);
  bool header = rows > 0 && ncol > 0;
  for (unsigned short c = 0; c < ncol && header; c++) {
    bool n;
    int t;
    x.text(0, c, &n, &t);
    header = !n && (t == FREEXL_CELL_TEXT || t == FREEXL_CELL_SST_TEXT);
  }
  for (unsigned short c = 0; c < ncol; c++) {
    bool n;
    int t;
    if (header) cols[c].name = x.text(0, c, &n, &t);
  }
  for (unsigned r = header ? 1 : 0; r < rows; r++)
    for (unsigned short c = 0; c < ncol; c++) {
      bool n;
      int t;
      std::string v = x.text(r, c, &n, &t);
      if (!n) seecell(&cols[c], win::fromutf8(v));
    }
  uniquenames(&cols);
  settypes(&cols);
  unsigned r = header ? 1 : 0;
  bool good = fill(table, cols, [&](std::vector<std::string>* vals, bool* more) {
    if (r >= rows) {
      *more = false;
      return true;
    }
    for (unsigned short c = 0; c < ncol; c++) {
      bool n;
      int t;
      std::string v = x.text(r, c, &n, &t);
      vals->push_back(n ? std::string() : v);
    }
    r++;
    *more = true;
    return true;
  });
  return good;
}

// ---- Index files of ours

constexpr const char* IDXMAGIC = "KALDORUN INDEX";

struct idxfile {
  std::string table;
  std::vector<std::pair<std::string, std::string>> tags;  // tag ("" for a one-key index), expression
};

// A value on its line: "%", carriage returns and line feeds are written as %25, %0D and
// %0A, so no value of a statement can begin a line of its own.
std::string idxesc(std::string_view v) {
  std::string r;
  for (char c : v) {
    if (c == '%')
      r += "%25";
    else if (c == '\r')
      r += "%0D";
    else if (c == '\n')
      r += "%0A";
    else
      r.push_back(c);
  }
  return r;
}

std::string idxunesc(std::string_view v) {
  std::string r;
  for (size_t i = 0; i < v.size(); i++) {
    std::string_view e = v.substr(i, 3);
    if (e == "%25" || e == "%0D" || e == "%0A") {
      r.push_back(e == "%25" ? '%' : e == "%0D" ? '\r' : '\n');
      i += 2;
    } else {
      r.push_back(v[i]);
    }
  }
  return r;
}

bool readidx(const std::string& path, idxfile* out) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || trimws(line) != IDXMAGIC) return false;
  while (std::getline(in, line)) {
    line = trimws(line);
    if (iprefix(line, "TABLE="))
      out->table = idxunesc(line.substr(6));
    else if (iprefix(line, "EXPR="))
      out->tags.emplace_back("", idxunesc(line.substr(5)));
    else if (iprefix(line, "TAG ") && line.find('=') != std::string::npos)
      out->tags.emplace_back(idxunesc(trimws(line.substr(4, line.find('=') - 4))),
                             idxunesc(line.substr(line.find('=') + 1)));
  }
  return true;
}

// The folder part of a path ("." for a bare name).
std::string folderof(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// An index file a statement may make: one of the index kinds, in its table's own folder.
bool idxplace(const std::string& ipath, const std::string& table, const std::string& shown) {
  size_t slash = ipath.find_last_of('/'), dot = ipath.find_last_of('.');
  std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : ipath.substr(dot + 1);
  win::AnsiUpper(ext.data());
  if (ext != "NDX" && ext != "MDX" && ext != "NTX")
    return dbfail(OVS_BADSQL, 0, "The index file " + shown + " is not named as an index (.NDX, .MDX or .NTX)."), false;
  struct stat a, b;
  if (stat(folderof(ipath).c_str(), &a) != 0 || stat(folderof(table).c_str(), &b) != 0 || a.st_dev != b.st_dev ||
      a.st_ino != b.st_ino)
    return dbfail(OVS_BADSQL, 0, "The index file " + shown + " is not in the folder of its table."), false;
  return true;
}

bool filedb::idxorder(const std::string& spec, std::string* order) {
  // Entries "path" or "path/TAG " or "path/USE ", separated by commas.
  std::string first, prod;
  bool haveprod = false;
  size_t i = 0;
  while (i <= spec.size()) {
    size_t e = spec.find(',', i);
    if (e == std::string::npos) e = spec.size();
    std::string ent = trimws(spec.substr(i, e - i));
    i = e + 1;
    if (ent.empty()) continue;
    std::string tag;
    size_t slash = ent.find('/');
    if (slash != std::string::npos) {
      tag = trimws(ent.substr(slash + 1));
      ent = trimws(ent.substr(0, slash));
    }
    std::string p = win::dosname(ent);
    idxfile ix;
    idxread_.insert(p);
    if (!readidx(p, &ix)) {
      dbfail(OVS_NOFILE, 0, "The index file " + ent + " cannot be read: it is missing or is not an index made here.");
      return false;
    }
    if (slash != std::string::npos) {
      if (iprefix(tag, "USE") && tag.size() == 3) tag.clear();
      haveprod = true;
      if (!tag.empty()) {
        bool found = false;
        for (auto& [t, x] : ix.tags)
          if (win::lstrcmpi(t.c_str(), tag.c_str()) == 0) prod = x, found = true;
        if (!found) {
          dbfail(OVS_NOFILE, 0, "The index file " + ent + " has no tag " + tag + ".");
          return false;
        }
      }
    } else if (first.empty() && !ix.tags.empty()) {
      first = ix.tags[0].second;
    }
  }
  *order = haveprod && !prod.empty() ? prod : first;
  return true;
}

bool filedb::creidx(std::string_view stmt) {
  // [path] [/tag] on table(expr)
  std::string s = trimws(stmt);
  size_t on = std::string::npos;
  for (size_t k = 0; k + 4 <= s.size(); k++)
    if ((k == 0 || s[k] == ' ') && iprefix(s.substr(k), k == 0 ? "on " : " on ")) on = k;
  size_t lp = s.find('(', on == std::string::npos ? 0 : on);
  if (on == std::string::npos || lp == std::string::npos || s.back() != ')')
    return dbfail(OVS_BADSQL, 0, "The index statement is not create index <file> on <table>(<expression>)."), false;
  std::string left = trimws(s.substr(0, on)), tbl = trimws(s.substr(on + 3, lp - on - 3));
  std::string expr = trimws(s.substr(lp + 1, s.size() - lp - 2));
  std::string idx, tag;
  size_t slash = left.find(" /");
  if (!left.empty() && left[0] == '/')
    tag = trimws(left.substr(1));
  else if (slash != std::string::npos)
    idx = trimws(left.substr(0, slash)), tag = trimws(left.substr(slash + 2));
  else
    idx = left;
  if (expr.empty() || (idx.empty() && tag.empty()))
    return dbfail(OVS_BADSQL, 0, "The index statement names no index file or no expression."), false;
  std::string path, written, opts, alias;
  loaded table;
  if (!split(tbl, &path, &written, &opts, &alias) || !load(path, "", &table)) return false;
  // The expression must read on the table.
  sqlite3_stmt* st = nullptr;
  std::string probe = "SELECT " + win::toutf8(expr) + " FROM " + table.sql() + " LIMIT 0";
  int rc = sqlite3_prepare_v2(db_, probe.c_str(), -1, &st, nullptr);
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) {
    fail(rc);
    return false;
  }
  std::string ipath = idx.empty() ? path.substr(0, path.rfind('.')) + ".mdx" : win::dosname(idx);
  std::string shown = idx.empty() ? win::fromutf8(ipath) : idx;
  if (!idxplace(ipath, path, shown)) return false;
  // A file of that name is replaced only when it is an index of ours.
  idxfile ix;
  struct stat lb;
  if (lstat(ipath.c_str(), &lb) == 0 && (!S_ISREG(lb.st_mode) || !readidx(ipath, &ix)))
    return dbfail(OVS_NOFILE, 0, "The index file " + shown + " is not an index made here; it is left as it is."), false;
  ix.table = written;
  if (tag.empty()) {
    ix.tags = {{"", expr}};
  } else {
    bool found = false;
    for (auto& [t, x] : ix.tags)
      if (win::lstrcmpi(t.c_str(), tag.c_str()) == 0) x = expr, found = true;
    if (!found) ix.tags.emplace_back(tag, expr);
  }
  std::string body = std::string(IDXMAGIC) + "\nTABLE=" + idxesc(ix.table) + "\n";
  for (auto& [t, x] : ix.tags) body += (t.empty() ? "EXPR=" : "TAG " + idxesc(t) + "=") + idxesc(x) + "\n";
  // Written whole beside the old one and renamed over it: a failure leaves the old file.
  win::NewFile nf;
  bool good = win::OpenNewFile(ipath, &nf, false);
  if (good && !win::WriteAll(nf.fd, body)) {
    win::DiscardNewFile(&nf);
    good = false;
  }
  if (!good || !win::CommitNewFile(&nf))
    return dbfail(OVS_NOFILE, 0, "The index file " + shown + " cannot be written."), false;
  // An index of the loaded table speeds up the ordering; a dBASE expression SQLite cannot
  // index still orders.
  std::string ix2 = "CREATE INDEX IF NOT EXISTS " + qid(table.schema) + "." +
                    qid(table.name + "_" + std::to_string(ix.tags.size()) + tag) + " ON " + qid(table.name) + " (" +
                    win::toutf8(expr) + ")";
  sqlite3_exec(db_, ix2.c_str(), nullptr, nullptr, nullptr);
  return true;
}

}  // namespace

std::unique_ptr<dbconn> filecon(const conkeys& keys) {
  fkind k;
  if (keys.drv == "TXT")
    k = fkind::txt;
  else if (keys.drv == "DBF")
    k = fkind::dbf;
  else if (keys.drv == "XLS")
    k = fkind::xls;
  else if (keys.drv == "PDX")
    k = fkind::pdx;
  else {
    dbfail(OVS_BADCON, 0, "Btrieve data files cannot be read on this system: no library for them is installed.");
    return nullptr;
  }
  sqlite3* db = nullptr;
  // An empty name: a private database in a temporary file, so large files stay out of memory.
  if (sqlite3_open_v2("", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLT_ONETHREAD, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    dbfail(OVS_NOMEM, 0, "The database for the data files cannot be made.");
    return nullptr;
  }
  sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  return std::make_unique<filedb>(db, k);
}

}  // namespace ov
