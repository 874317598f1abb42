// The SQL-server database types through ODBC (unixODBC).
//
// Section [ODBC] of kaldo.ini maps each driver code of the connect string to an ODBC
// connection string, a data source or a driver with its settings:
//   [ODBC]
//   SS=DSN=office
//   ORA=DRIVER={PostgreSQL Unicode};Servername=db.example.com;Port=5432
//   ORA.SRVR=Database
// The login keys of the connect string join it under their ODBC names: SRVR as SERVER, DB
// and FILES as DATABASE, UID, PWD, APP and DICT as DICTIONARY, unless a key "<code>.<key>"
// names another (an empty one leaves the key out). A login value can never add a keyword
// of its own: the password, and any value holding ";", braces or "=", goes in braces with
// "}" doubled.
//
// The two drivers Debian ships buffer a whole result unless told not to: the SQLite driver
// gets StepAPI=1, the PostgreSQL driver UseDeclareFetch=1;Fetch=10000 (and BoolsAsChar=0,
// so logicals read as numbers), unless the mapping sets them itself. A driver that allows
// one active statement per connection gets a further connection for each cursor opened
// while another is open. All calls are the wide ones: texts travel as UTF-16.
#include <cmath>
#include <cstring>
#include <optional>

#include "ovlib/ovdbint.h"
#include "ovlib/ovlib.h"
#include "ovlib/ovpic.h"
#include "win16/ansi.h"
#include "win16/profile.h"

// The ODBC headers come last: they define BOOL as a macro.
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#undef BOOL

namespace ov {

namespace {

SQLHENV henv = SQL_NULL_HENV;

const SQLWCHAR* wz(const std::u16string& s) { return reinterpret_cast<const SQLWCHAR*>(s.c_str()); }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// The first diagnostic of a handle as the failure of the call.
void odbcfail(SQLSMALLINT type, SQLHANDLE h, const std::string& secret) {
  SQLWCHAR state[6] = {0};
  SQLWCHAR msg[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  SQLRETURN rc = SQLGetDiagRecW(type, h, 1, state, &native, msg, 1024, &len);
  if (!SQL_SUCCEEDED(rc)) {
    dbfail(OVS_HOST, 0, "The ODBC driver failed and gave no reason.");
    return;
  }
  std::string st = utf8(reinterpret_cast<const char16_t*>(state), 5);
  if (len > 1023) len = 1023;
  std::string text = maskpwd(win::fromutf8(utf8(reinterpret_cast<const char16_t*>(msg), len)), secret);
  while (!text.empty() && (text.back() == '\n' || text.back() == ';')) text.pop_back();
  if (st == "HY008")
    dbfail(OVS_INTR, OVH_CANCEL, text);
  else if (st == "HY001")
    dbfail(OVS_NOMEM, native, text);
  else
    dbfail(OVS_HOST, native, text + " (" + st + ")");
}

bool envok() {
  if (henv != SQL_NULL_HENV) return true;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv))) {
    henv = SQL_NULL_HENV;
    dbfail(OVS_BADCON, 0, "The ODBC driver manager cannot be started.");
    return false;
  }
  SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return true;
}

struct physcon {
  SQLHDBC dbc = SQL_NULL_HDBC;
  int open = 0;  // cursors open on it
};

class odbcdb;

class odbccur : public dbcur {
 public:
  odbccur(odbcdb* db, physcon* pc, SQLHSTMT st) : db_(db), pc_(pc), st_(st) { pc_->open++; }
  ~odbccur() override {
    SQLFreeHandle(SQL_HANDLE_STMT, st_);
    pc_->open--;
  }
  bool describe();
  int16_t fetch() override;
  bool cell(int col, dbcell* out) override;

  std::vector<std::u16string> texts;  // bound texts live as long as the statement
  std::vector<SQL_TIMESTAMP_STRUCT> stamps;
  std::vector<double> nums;
  std::vector<SQLBIGINT> ints;
  std::vector<SQLLEN> inds;

 private:
  bool load(int col, dbcell* c);
  std::optional<bool> endload(SQLRETURN rc, SQLLEN ind, dbcell* c);
  odbcdb* db_;
  physcon* pc_;
  SQLHSTMT st_;
  std::vector<dbcell> row_;
  std::vector<SQLSMALLINT> sqltyp_;
  int next_ = 0;  // the next column SQLGetData may read in this row
};

class odbcdb : public dbconn {
 public:
  ~odbcdb() override {
    for (auto& p : phys_) {
      SQLDisconnect(p->dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, p->dbc);
    }
  }

  // Connects one physical connection; false after dbfail.
  bool connect(physcon* p) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, henv, &p->dbc))) {
      dbfail(OVS_NOMEM, 0, "No ODBC connection handle is left.");
      return false;
    }
    std::u16string w = utf16(win::toutf8(constr_));
    SQLWCHAR out[1024];
    SQLSMALLINT outlen = 0;
    // The driver's own completed string holds the password: it is never kept or shown.
    SQLRETURN rc = SQLDriverConnectW(p->dbc, nullptr, const_cast<SQLWCHAR*>(wz(w)), SQL_NTS, out, 1024, &outlen,
                                     SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
      odbcfail(SQL_HANDLE_DBC, p->dbc, pwd_);
      SQLFreeHandle(SQL_HANDLE_DBC, p->dbc);
      p->dbc = SQL_NULL_HDBC;
      return false;
    }
    return true;
  }

  bool open(const std::string& constr, const std::string& pwd, bool lite) {
    constr_ = constr;
    pwd_ = pwd;
    kind = lite ? sqlkind::odbclite : sqlkind::odbc;
    auto p = std::make_unique<physcon>();
    if (!connect(p.get())) return false;
    SQLUSMALLINT maxact = 0;
    SQLGetInfo(p->dbc, SQL_MAX_CONCURRENT_ACTIVITIES, &maxact, sizeof maxact, nullptr);
    single_ = maxact == 1;
    char q[4] = {0};
    SQLSMALLINT ql = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(p->dbc, SQL_IDENTIFIER_QUOTE_CHAR, q, sizeof q, &ql)) && q[0] != ' ' && q[0])
      quote_ = q[0];
    phys_.push_back(std::move(p));
    return true;
  }

  // A physical connection for one more cursor.
  physcon* take() {
    if (!single_ || phys_[0]->open == 0) return phys_[0].get();
    for (auto& p : phys_)
      if (p->open == 0) return p.get();
    auto p = std::make_unique<physcon>();
    if (!connect(p.get())) return nullptr;
    phys_.push_back(std::move(p));
    return phys_.back().get();
  }

  SQLHSTMT newstmt(physcon* p) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, p->dbc, &st))) {
      odbcfail(SQL_HANDLE_DBC, p->dbc, pwd_);
      return SQL_NULL_HSTMT;
    }
    return st;
  }

  bool rewrite(const char* sql, sqlout* out) override {
    sqlopts o;
    o.kind = kind;
    o.quote = quote_;
    if (!rewritesql(sql, o, out)) {
      dbfail(OVS_BADSQL, 0, out->err);
      return false;
    }
    return true;
  }

  std::unique_ptr<dbcur> exec(const std::string& sql, const std::vector<ovprm>& prm) override {
    physcon* p = take();
    if (!p) return nullptr;
    SQLHSTMT st = newstmt(p);
    if (!st) return nullptr;
    auto cur = std::make_unique<odbccur>(this, p, st);
    size_t n = prm.size();
    cur->texts.resize(n);
    cur->stamps.resize(n);
    cur->nums.resize(n);
    cur->ints.resize(n);
    cur->inds.resize(n);
    for (size_t i = 0; i < n; i++) {
      const ovprm& v = prm[i];
      SQLUSMALLINT k = SQLUSMALLINT(i + 1);
      SQLRETURN rc;
      bool astext = v.typ == OVP_TEXT || (v.typ == OVP_DATE && kind == sqlkind::odbclite);
      if (astext) {
        cur->texts[i] = utf16(win::toutf8(v.typ == OVP_TEXT ? (v.txt ? v.txt : "") : jdniso(v.num)));
        cur->inds[i] = SQLLEN(cur->texts[i].size() * sizeof(SQLWCHAR));
        rc = SQLBindParameter(st, k, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                              cur->texts[i].empty() ? 1 : cur->texts[i].size(), 0,
                              const_cast<char16_t*>(cur->texts[i].c_str()), cur->inds[i], &cur->inds[i]);
      } else if (v.typ == OVP_DATE) {
        std::string iso = jdniso(v.num, true);
        SQL_TIMESTAMP_STRUCT& t = cur->stamps[i];
        int y, mo, d, h, mi, s, us;
        sscanf(iso.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &mo, &d, &h, &mi, &s, &us);
        t = SQL_TIMESTAMP_STRUCT{SQLSMALLINT(y),   SQLUSMALLINT(mo), SQLUSMALLINT(d),       SQLUSMALLINT(h),
                                 SQLUSMALLINT(mi), SQLUSMALLINT(s),  SQLUINTEGER(us) * 1000};
        cur->inds[i] = sizeof t;
        rc = SQLBindParameter(st, k, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6, &t, 0,
                              &cur->inds[i]);
      } else if (v.typ == OVP_INT) {
        cur->ints[i] = SQLBIGINT(std::llround(v.num));
        cur->inds[i] = 0;
        bool small = cur->ints[i] >= -2147483647LL && cur->ints[i] <= 2147483647LL;
        rc = SQLBindParameter(st, k, SQL_PARAM_INPUT, SQL_C_SBIGINT, small ? SQL_INTEGER : SQL_BIGINT, 0, 0,
                              &cur->ints[i], 0, &cur->inds[i]);
      } else {
        cur->nums[i] = v.num;
        cur->inds[i] = 0;
        rc = SQLBindParameter(st, k, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &cur->nums[i], 0, &cur->inds[i]);
      }
      if (!SQL_SUCCEEDED(rc)) {
        odbcfail(SQL_HANDLE_STMT, st, pwd_);
        return nullptr;
      }
    }
    std::u16string w = utf16(win::toutf8(sql));
    SQLRETURN rc = SQLExecDirectW(st, const_cast<SQLWCHAR*>(wz(w)), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
      odbcfail(SQL_HANDLE_STMT, st, pwd_);
      return nullptr;
    }
    if (!cur->describe()) return nullptr;
    return cur;
  }

  std::unique_ptr<dbcur> tables(const char* qual, const char* owner, const char* table) override {
    physcon* p = take();
    if (!p) return nullptr;
    SQLHSTMT st = newstmt(p);
    if (!st) return nullptr;
    auto cur = std::make_unique<odbccur>(this, p, st);
    // A qualifier is no pattern in ODBC: "%" means any, which an empty one says.
    std::u16string q = utf16(strcmp(qual, "%") == 0 ? "" : win::toutf8(qual));
    std::u16string o = utf16(win::toutf8(owner)), t = utf16(win::toutf8(table)), k = utf16("TABLE,VIEW");
    SQLRETURN rc = SQLTablesW(st, q.empty() ? nullptr : const_cast<SQLWCHAR*>(wz(q)), q.empty() ? 0 : SQL_NTS,
                              const_cast<SQLWCHAR*>(wz(o)), SQL_NTS, const_cast<SQLWCHAR*>(wz(t)), SQL_NTS,
                              const_cast<SQLWCHAR*>(wz(k)), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
      odbcfail(SQL_HANDLE_STMT, st, pwd_);
      return nullptr;
    }
    if (!cur->describe()) return nullptr;
    return cur;
  }

  const std::string& pwd() const { return pwd_; }

 private:
  std::string constr_;  // Windows-1252, with the password: kept only to open more connections
  std::string pwd_;
  std::vector<std::unique_ptr<physcon>> phys_;
  bool single_ = false;
  char quote_ = '"';
};

bool odbccur::describe() {
  SQLSMALLINT n = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(st_, &n))) {
    odbcfail(SQL_HANDLE_STMT, st_, db_->pwd());
    return false;
  }
  cols.resize(n);
  sqltyp_.resize(n);
  row_.resize(n);
  for (SQLSMALLINT i = 0; i < n; i++) {
    SQLWCHAR name[256];
    SQLSMALLINT nl = 0, dt = 0, dd = 0, nu = 0;
    SQLULEN sz = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(st_, SQLUSMALLINT(i + 1), name, 256, &nl, &dt, &sz, &dd, &nu))) {
      odbcfail(SQL_HANDLE_STMT, st_, db_->pwd());
      return false;
    }
    if (nl > 255) nl = 255;
    dbcolinf& c = cols[i];
    c.nam = win::fromutf8(utf8(reinterpret_cast<const char16_t*>(name), nl));
    c.nat = dt;
    sqltyp_[i] = dt;
    win::LONG size = sz > 2147483647 ? 2147483647 : win::LONG(sz);
    switch (dt) {
      case SQL_DECIMAL:
      case SQL_NUMERIC:
        setcoltyp(&c, OVT_DECIMAL);
        c.prc = int16_t(sz), c.scl = dd, c.wid = size + 2;
        break;
      case SQL_INTEGER:
      case SQL_BIGINT:
        setcoltyp(&c, OVT_INTEGER);
        break;
      case SQL_SMALLINT:
      case SQL_TINYINT:
      case SQL_BIT:
        setcoltyp(&c, OVT_SMALLINT);
        break;
      case SQL_REAL:
        setcoltyp(&c, OVT_REAL);
        break;
      case SQL_FLOAT:
      case SQL_DOUBLE:
        setcoltyp(&c, OVT_DOUBLE);
        break;
      case SQL_TYPE_DATE:
      case SQL_DATE:
        setcoltyp(&c, OVT_DATE);
        break;
      case SQL_TYPE_TIME:
      case SQL_TIME:
      case SQL_TYPE_TIMESTAMP:
      case SQL_TIMESTAMP:
        setcoltyp(&c, OVT_DATE);
        c.wid = 26, c.scl = dd;
        break;
      default:  // fixed, varying and long texts, binary, anything else read as text
        c.typ = dt == SQL_CHAR || dt == SQL_WCHAR ? OVT_CHAR : OVT_VARCHAR;
        c.wid = size, c.prc = int16_t(size > 32767 ? 32767 : size);
        break;
    }
  }
  return true;
}

int16_t odbccur::fetch() {
  next_ = 0;
  if (dbbrk()) {
    cancelled();
    return OVS_INTR;
  }
  SQLRETURN rc = SQLFetch(st_);
  if (rc == SQL_NO_DATA) return OVS_EOD;
  if (!SQL_SUCCEEDED(rc)) {
    odbcfail(SQL_HANDLE_STMT, st_, db_->pwd());
    return getsts();
  }
  return OVS_OK;
}

bool odbccur::cell(int col, dbcell* out) {
  // Drivers may hand columns out in order only: read up to this one, keeping the rest.
  while (next_ <= col) {
    if (!load(next_, &row_[next_])) return false;
    next_++;
  }
  *out = std::move(row_[col]);
  return true;
}

// A read of a column that failed (the error recorded: false) or found NULL (the cell a NULL:
// true) ends the column's load with that result; else nothing.
std::optional<bool> odbccur::endload(SQLRETURN rc, SQLLEN ind, dbcell* c) {
  if (!SQL_SUCCEEDED(rc)) {
    odbcfail(SQL_HANDLE_STMT, st_, db_->pwd());
    return false;
  }
  if (ind == SQL_NULL_DATA) {
    c->k = dbcell::null;
    return true;
  }
  return std::nullopt;
}

bool odbccur::load(int col, dbcell* c) {
  c->txt.clear();
  c->num = 0;
  SQLUSMALLINT k = SQLUSMALLINT(col + 1);
  SQLSMALLINT dt = sqltyp_[col];
  SQLLEN ind = 0;
  if (cols[col].typ == OVT_DATE) {
    bool time = dt == SQL_TYPE_TIME || dt == SQL_TIME;
    SQL_TIMESTAMP_STRUCT ts{};
    SQL_TIME_STRUCT tm{};
    SQLRETURN rc = time ? SQLGetData(st_, k, SQL_C_TYPE_TIME, &tm, sizeof tm, &ind)
                        : SQLGetData(st_, k, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
    if (auto done = endload(rc, ind, c)) return *done;
    if (time) {
      ts.hour = tm.hour, ts.minute = tm.minute, ts.second = tm.second;
      c->num = (ts.hour * 3600 + ts.minute * 60 + ts.second) / 86400.0;
    } else {
      c->num = double(jdnymd(ts.year, ts.month, ts.day)) +
               (ts.hour * 3600 + ts.minute * 60 + ts.second + ts.fraction / 1e9) / 86400.0;
    }
    c->k = dbcell::date;
    c->txt = time ? jdniso(c->num + 1, true).substr(11, 8) : jdniso(c->num);
    return true;
  }
  // Everything else as text, in pieces as long as it goes on.
  std::u16string all;
  char16_t buf[2048];
  while (true) {
    SQLRETURN rc = SQLGetData(st_, k, SQL_C_WCHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (auto done = endload(rc, ind, c)) return *done;
    size_t got = (ind == SQL_NO_TOTAL || size_t(ind) >= sizeof buf) ? sizeof buf / sizeof(char16_t) - 1
                                                                    : size_t(ind) / sizeof(char16_t);
    all.append(buf, got);
    if (rc == SQL_SUCCESS) break;
    SQLWCHAR st[6] = {0};
    SQLINTEGER native;
    SQLSMALLINT len;
    SQLGetDiagRecW(SQL_HANDLE_STMT, st_, 1, st, &native, nullptr, 0, &len);
    if (utf8(reinterpret_cast<const char16_t*>(st), 5) != "01004") break;  // not truncated: all there
  }
  c->txt = win::fromutf8(utf8(all.data(), all.size()));
  c->k = dbcell::text;
  switch (cols[col].typ) {
    case OVT_DECIMAL:
    case OVT_INTEGER:
    case OVT_SMALLINT:
    case OVT_REAL:
    case OVT_DOUBLE: {
      char* end;
      double v = strtod(c->txt.c_str(), &end);
      if (end != c->txt.c_str() && *end == 0) c->k = dbcell::number, c->num = v;
      break;
    }
    default:
      break;
  }
  return true;
}

// The driver library behind a connection string's DRIVER or DSN, in lower case.
std::string driverlib(const std::vector<std::pair<std::string, std::string>>& kv) {
  char buf[512] = {0};
  std::string name;
  for (const auto& [k, v] : kv)
    if (k == "DRIVER") name = v;
  if (name.empty())
    for (const auto& [k, v] : kv)
      if (k == "DSN") {
        SQLGetPrivateProfileString(v.c_str(), "Driver", "", buf, sizeof buf, "odbc.ini");
        name = buf;
      }
  if (name.empty() || name.find('/') != std::string::npos) return lower(name);
  buf[0] = 0;
  SQLGetPrivateProfileString(name.c_str(), "Driver", "", buf, sizeof buf, "odbcinst.ini");
  return lower(buf[0] ? std::string(buf) : name);
}

// A login value for an ODBC connection string. A value that could end its keyword or
// begin another (";", braces, "=", blanks at its ends) goes in braces with "}" doubled, and
// so does every password; other values stay plain, since some drivers (psqlODBC) take
// braces off the password alone.
std::string odbcval(const std::string& v, bool pwd) {
  if (!conbrc(v.c_str(), pwd)) return v;
  std::string q = "{";
  for (char c : v) {
    q.push_back(c);
    if (c == '}') q.push_back('}');
  }
  return q + "}";
}

}  // namespace

std::unique_ptr<dbconn> odbccon(const conkeys& keys) {
  char map[1024];
  win::GetPrivateProfileString("ODBC", keys.drv.c_str(), "", map, sizeof map, "kaldo.ini");
  std::string base = map;
  while (!base.empty() && (base.back() == ';' || base.back() == ' ')) base.pop_back();
  if (base.empty()) {
    dbfail(OVS_BADCON, 0,
           "No ODBC data source is set up for the database type OV" + keys.drv +
               ": section [ODBC] of kaldo.ini needs " + keys.drv + "=<ODBC connection string>.");
    return nullptr;
  }
  if (!envok()) return nullptr;
  // The mapping's own keys, to find its driver and the settings it makes itself.
  std::vector<std::pair<std::string, std::string>> kv;
  {
    conkeys tmp;
    if (parsecon(("DRV=OVX;" + base).c_str(), &tmp)) kv = tmp.kv;
  }
  auto has = [&](const char* key) {
    for (const auto& [k, v] : kv)
      if (k == key) return true;
    return false;
  };
  std::string constr = base;
  static const std::pair<const char*, const char*> names[] = {
      {"SRVR", "SERVER"}, {"DB", "DATABASE"}, {"FILES", "DATABASE"}, {"UID", "UID"},
      {"PWD", "PWD"},     {"APP", "APP"},     {"DICT", "DICTIONARY"}};
  std::string pwd;
  for (const auto& [k, v] : keys.kv) {
    const char* odbckey = nullptr;
    for (const auto& [lk, ok] : names)
      if (k == lk) odbckey = ok;
    if (!odbckey) continue;
    char over[64];
    std::string key = keys.drv + "." + k;
    win::GetPrivateProfileString("ODBC", key.c_str(), "\x01", over, sizeof over, "kaldo.ini");
    std::string name = over[0] == '\x01' ? std::string(odbckey) : std::string(over);
    if (name.empty()) continue;
    if (k == "PWD") pwd = v;
    constr += ";" + name + "=" + odbcval(v, k == "PWD");
  }
  std::string lib = driverlib(kv);
  bool lite = lib.find("sqlite") != std::string::npos;
  if (lite && !has("STEPAPI")) constr += ";StepAPI=1";
  if (lib.find("psqlodbc") != std::string::npos) {
    if (!has("USEDECLAREFETCH")) constr += ";UseDeclareFetch=1";
    if (!has("FETCH")) constr += ";Fetch=10000";
    if (!has("BOOLSASCHAR")) constr += ";BoolsAsChar=0";
  }
  if (dbtrcon()) dbtrc("  ODBC: " + maskcon(constr));
  auto db = std::make_unique<odbcdb>();
  if (!db->open(constr, pwd, lite)) return nullptr;
  return db;
}

}  // namespace ov
