// The database calls (ovdb.h): handles, statuses and the call trace over the back ends.
//
// This layer owns every connection and cursor the program holds, by 16-bit handle. It
// checks handles, rewrites SQL through the connection's back end, matches placeholders
// with their values, keeps the cells of the current row and cuts texts into pieces, so
// the back ends only run SQL and read rows.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "ovlib/ovdbint.h"
#include "ovlib/ovlib.h"
#include "ovlib/ovsts.h"
#include "win16/dosname.h"

namespace ov {

namespace {

// Carries a database call from a 16-bit handle to the back end that serves it. dbcon picks the
// back end by driver name and stores it in cons; execute and dbtbl store the cursors they get in
// curs; dbfet moves a cursor to its next row, and only then can dbgettxt and dbgetdbl read cells.
// A call reports through the shared status, set by ok on success and by dbfail on the errors found
// here. Closing a connection drops its cursors too.
struct conrec {
  std::unique_ptr<dbconn> be;
  std::string drv;
};

// One open cursor. cells and loaded run parallel to the back end's cols, one entry for each
// column, and loaded tells which cells belong to the current row.
struct currec {
  HDBC dbc = 0;
  std::unique_ptr<dbcur> be;
  bool one = false;  // a one-row statement
  long rows = 0;     // rows fetched
  bool row = false;  // a current row is there
  std::vector<dbcell> cells;
  std::vector<uint8_t> loaded;
  // Set to -1 when no text is partly read; otherwise txtoff is where the next piece of this column
  // starts.
  int txtcol = -1;  // the column whose pieces are being read
  size_t txtoff = 0;
  std::string piece;
  // The length of the piece given last, or -1 when more pieces follow, or -2 for a null cell.
  win::LONG piecelen = 0;
};

std::map<uint16_t, conrec> cons;
std::map<uint16_t, currec> curs;
// One counter serves connections and cursors, so no live cursor has the number of a live
// connection.
uint16_t lasthdl = 0;
FILE* trcfile = nullptr;
ovbrk brktest = nullptr;

template <class M>
uint16_t newhdl(const M& live) {
  // Handles count up through the 16-bit range, skipping 0 and every live one, so a handle
  // comes back only long after it was closed.
  do {
    // After 65535 the counter wraps to 0, which the loop skips because 0 is what the calls return
    // for failure.
    lasthdl++;
  } while (lasthdl == 0 || live.count(lasthdl) || cons.count(lasthdl) || curs.count(lasthdl));
  return lasthdl;
}

void ok(int16_t sts = OVS_OK) { setsts(sts); }

// The record of an open handle, else null after OVS_BADHDL with the call's name.
template <class M>
typename M::mapped_type* fndopn(M& live, uint16_t h, const char* call, const char* what) {
  auto it = live.find(h);
  if (it == live.end()) {
    dbfail(OVS_BADHDL, 0, std::string(call) + ": " + std::to_string(h) + " is not an open " + what + ".");
    return nullptr;
  }
  return &it->second;
}

conrec* fndcon(HDBC h, const char* call) { return fndopn(cons, h, call, "connection"); }
// The cursor found last, since the calls of a row all name the same one; forgotten when
// any cursor is closed.
HCUR lastcur = 0;
currec* lastrec = nullptr;

currec* fndcur(HCUR h, const char* call) {
  // A lastcur of 0 means nothing is remembered, hence the test of h: handle 0 must reach the
  // lookup and fail there. lastrec stays good while other cursors are opened, since a std::map
  // does not move its entries; erasing one is what requires the reset of lastcur.
  if (h && h == lastcur) return lastrec;
  currec* c = fndopn(curs, h, call, "cursor");
  if (c) lastcur = h, lastrec = c;
  return c;
}

// Columns count from 1 for the caller and from 0 in cols, so column 1 is cols[0].
const dbcolinf* fndcol(currec* c, int16_t col, const char* call) {
  if (col < 1 || size_t(col) > c->be->cols.size()) {
    dbfail(OVS_BADCOL, 0, std::string(call) + ": the result has no column " + std::to_string(col) + ".");
    return nullptr;
  }
  return &c->be->cols[col - 1];
}

// One item of a column's description.
template <class T, class F>
T colinfo(HCUR cur, int16_t col, const char* call, T bad, F get) {
  // Needs no fetched row, only an open cursor and a valid column. On failure the caller gets bad,
  // and the status already tells why.
  currec* c = fndcur(cur, call);
  const dbcolinf* i = c ? fndcol(c, col, call) : nullptr;
  if (!i) return bad;
  ok();
  return get(*i);
}

// Reads a cell from the back end on first use and keeps it for the rest of the row, so asking
// again costs nothing. A failed read leaves loaded at 0 and the next call tries again. Success
// does not set the status; that is left to the caller, which may still find a null or an
// unreadable value.
dbcell* getcell(currec* c, int16_t col, const char* call) {
  if (!fndcol(c, col, call)) return nullptr;
  if (!c->row) {
    dbfail(OVS_BADCOL, 0, std::string(call) + ": no row has been fetched.");
    return nullptr;
  }
  if (!c->loaded[col - 1]) {
    if (!c->be->cell(col - 1, &c->cells[col - 1])) return nullptr;
    c->loaded[col - 1] = 1;
  }
  return &c->cells[col - 1];
}

// Writes a value for the trace only; the back end gets the ovprm itself. Quotes inside a text are
// doubled, so O'Neil shows as 'O''Neil'. An unknown type falls to the number form, because the
// trace is written before the types are checked.
std::string prmtext(const ovprm& p) {
  char buf[64];
  switch (p.typ) {
    case OVP_TEXT: {
      std::string r = "'";
      for (const char* s = p.txt ? p.txt : ""; *s; s++) {
        r.push_back(*s);
        if (*s == '\'') r.push_back('\'');
      }
      return r + "'";
    }
    case OVP_DATE:
      return "date " + jdniso(p.num);
    case OVP_INT:
      snprintf(buf, sizeof buf, "%.0f", p.num);
      return buf;
    default:
      snprintf(buf, sizeof buf, "%.15g", p.num);
      return buf;
  }
}

HCUR execute(HDBC dbc, const char* sql, const ovprm* prm, int nprm, bool one) {
  const char* call = one ? "dbexe1" : "dbexe";
  conrec* c = fndcon(dbc, call);
  if (!c) return 0;
  if (!sql) sql = "";
  // Traced ahead of the checks, so that a refused call shows in the trace with its values.
  if (dbtrcon()) {
    std::string l = std::string(call) + "(" + std::to_string(dbc) + "): " + sql;
    for (int i = 0; i < nprm; i++) l += "\n  ?" + std::to_string(i + 1) + " = " + prmtext(prm[i]);
    dbtrc(l);
  }
  for (int i = 0; i < nprm; i++)
    if (prm[i].typ != OVP_TEXT && prm[i].typ != OVP_INT && prm[i].typ != OVP_NUM && prm[i].typ != OVP_DATE) {
      dbfail(OVS_BADPRM, 0,
             "Value " + std::to_string(i + 1) + " has the type " + std::to_string(prm[i].typ) +
                 ", which cannot be bound.");
      return 0;
    } else if (prm[i].typ != OVP_TEXT && !std::isfinite(prm[i].num)) {
      dbfail(OVS_BADPRM, 0, "Value " + std::to_string(i + 1) + " is not a finite number.");
      return 0;
    }
  sqlout out;
  if (!c->be->rewrite(sql, &out)) return 0;
  // rewrite has counted the placeholders; a count that differs from the number of values is
  // refused before anything runs.
  if (out.nprm != nprm) {
    dbfail(OVS_BADPRM, 0,
           "The SQL text has " + std::to_string(out.nprm) + " placeholders for " + std::to_string(nprm) + " values.");
    return 0;
  }
  if (dbtrcon() && out.sql != sql) dbtrc("  as: " + out.sql);
  // SQLite gets the values in the caller's order. The other back ends get them in the order prmord
  // lists: with prmord 1, 0 the second value goes first.
  std::vector<ovprm> vals;
  if (c->be->kind != sqlkind::sqlite)
    for (int k : out.prmord) vals.push_back(prm[k]);
  else
    vals.assign(prm, prm + nprm);
  std::unique_ptr<dbcur> be = c->be->exec(out.sql, vals);
  if (!be) return 0;
  // The handle is taken only after the statement has run, so a failed one leaves no record behind.
  HCUR h = newhdl(curs);
  currec& r = curs[h];
  r.dbc = dbc;
  r.one = one;
  r.cells.resize(be->cols.size());
  r.loaded.assign(be->cols.size(), 0);
  // Moved last, since the sizes above are read through be, which is null from here on.
  r.be = std::move(be);
  ok();
  if (dbtrcon()) dbtrc("  = cursor " + std::to_string(h) + ", " + std::to_string(r.be->cols.size()) + " columns");
  return h;
}

}  // namespace

void dbfail(int16_t sts, win::LONG host, std::string_view text) {
  seterr(sts, text, host);
  if (dbtrcon())
    dbtrc("  failed: status " + std::to_string(sts) + ", host code " + std::to_string(host) + ": " + std::string(text));
}

bool dbtrcon() { return trcfile != nullptr; }

void dbsetbrk(ovbrk test) { brktest = test; }

bool dbbrk() { return brktest && brktest(); }

void cancelled() { dbfail(OVS_INTR, OVH_CANCEL, "The database call was cancelled."); }

// Flushed after each line, so the trace still ends with the latest call if the program dies in it.
void dbtrc(std::string_view line) {
  if (!trcfile) return;
  fwrite(line.data(), 1, line.size(), trcfile);
  fputc('\n', trcfile);
  fflush(trcfile);
}

HDBC dbcon(const char* constr) {
  conkeys keys;
  // The connect string goes through maskcon before it is traced, while parsecon gets it as it
  // came.
  if (dbtrcon()) dbtrc("dbcon: " + maskcon(constr ? constr : ""));
  if (!parsecon(constr, &keys)) return 0;
  // The driver name selects the back end by exact, case-sensitive match. The list lengths are
  // repeated by hand in the calls of among below, so a name added here needs its count changed
  // there.
  static const char* const own[] = {"VLM", "VLP", "TRX"};
  static const char* const files[] = {"TXT", "DBF", "XLS", "PDX", "BTR"};
  static const char* const servers[] = {"SS", "DB2", "XQL", "ORA", "EE", "GUP", "XDB", "ING", "INF", "OR"};
  std::unique_ptr<dbconn> be;
  auto among = [&](const char* const* list, size_t n) {
    for (size_t i = 0; i < n; i++)
      if (keys.drv == list[i]) return true;
    return false;
  };
  if (among(own, 3)) {
    be = sqlitecon(keys);
  } else if (among(files, 5)) {
    be = filecon(keys);
  } else if (among(servers, 10)) {
    be = odbccon(keys);
  } else {
    dbfail(OVS_BADCON, 0,
           "The connect string names the driver 'OV" + keys.drv + "', which this library does not have.");
    return 0;
  }
  if (!be) return 0;
  HDBC h = newhdl(cons);
  cons[h] = conrec{std::move(be), keys.drv};
  ok();
  if (dbtrcon()) dbtrc("  = connection " + std::to_string(h));
  return h;
}

// Returns 0 for success and 1 for a bad handle.
int16_t dbdis(HDBC dbc) {
  if (dbtrcon()) dbtrc("dbdis(" + std::to_string(dbc) + ")");
  if (!fndcon(dbc, "dbdis")) return 1;
  lastcur = 0;
  // The cursors go before their connection, so none is left holding a back end whose connection is
  // gone.
  for (auto it = curs.begin(); it != curs.end();) it = it->second.dbc == dbc ? curs.erase(it) : std::next(it);
  cons.erase(dbc);
  ok();
  return 0;
}

// Compares device and inode numbers rather than names, so another path or a link to the same file
// is recognised too. Leaves the status alone.
bool dbreads(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return false;
  for (const auto& [h, c] : cons)
    if (c.be && c.be->reads(st.st_dev, st.st_ino)) return true;
  return false;
}

HCUR dbexe(HDBC dbc, const char* sql, const ovprm* prm, int nprm) { return execute(dbc, sql, prm, nprm, false); }

HCUR dbexe1(HDBC dbc, const char* sql, const ovprm* prm, int nprm) { return execute(dbc, sql, prm, nprm, true); }

int16_t dbcls(HCUR cur) {
  currec* c = fndcur(cur, "dbcls");
  if (!c) return 1;
  if (dbtrcon()) dbtrc("dbcls(" + std::to_string(cur) + "): " + std::to_string(c->rows) + " rows fetched");
  // fndcur has just remembered this cursor, so it must be forgotten before its record is erased;
  // otherwise the next call with this handle would use a freed record.
  lastcur = 0;
  curs.erase(cur);
  ok();
  return 0;
}

int16_t dbncol(HCUR cur) {
  currec* c = fndcur(cur, "dbncol");
  if (!c) return 0;
  ok();
  return int16_t(c->be->cols.size());
}

// The name belongs to the cursor's column description, so the pointer must not be used after the
// cursor is closed.
const char* dbcolnam(HCUR cur, int16_t col) {
  return colinfo(cur, col, "dbcolnam", static_cast<const char*>(nullptr),
                 [](const dbcolinf& i) { return i.nam.c_str(); });
}

int16_t dbcoltyp(HCUR cur, int16_t col) {
  return colinfo(cur, col, "dbcoltyp", int16_t(0), [](const dbcolinf& i) { return i.typ; });
}

win::LONG dbcolwid(HCUR cur, int16_t col) {
  return colinfo(cur, col, "dbcolwid", win::LONG(0), [](const dbcolinf& i) { return i.wid; });
}

int16_t dbcolprc(HCUR cur, int16_t col) {
  return colinfo(cur, col, "dbcolprc", int16_t(0), [](const dbcolinf& i) { return i.prc; });
}

int16_t dbcolscl(HCUR cur, int16_t col) {
  return colinfo(cur, col, "dbcolscl", int16_t(0), [](const dbcolinf& i) { return i.scl; });
}

int16_t dbnattyp(HCUR cur, int16_t col) {
  return colinfo(cur, col, "dbnattyp", int16_t(0), [](const dbcolinf& i) { return i.nat; });
}

int16_t dbfet(HCUR cur) {
  currec* c = fndcur(cur, "dbfet");
  if (!c) return getsts();
  // The old row is given up before the fetch, so after the end of the data or an error the cell
  // calls report that there is no row.
  c->row = false;
  c->txtcol = -1;
  std::fill(c->loaded.begin(), c->loaded.end(), 0);
  // A one-row statement ends here on its second fetch, without asking the back end for more.
  if (c->one && c->rows >= 1) {
    ok(OVS_EOD);
    return OVS_EOD;
  }
  int16_t sts = c->be->fetch();
  if (sts == OVS_OK) {
    c->row = true;
    c->rows++;
    ok();
  } else if (sts == OVS_EOD) {
    ok(OVS_EOD);
    if (dbtrcon()) dbtrc("dbfet(" + std::to_string(cur) + "): end of data after " + std::to_string(c->rows) + " rows");
  }
  return sts;
}

// Hands out a long text over several calls: each but the last sets OVS_MORE, and a text of two and
// a half times OVPIECE takes three. Null pointer means failure; a null cell gives an empty string
// with OVS_NULL.
const char* dbgettxt(HCUR cur, int16_t col, const char* pic, int16_t opt) {
  currec* c = fndcur(cur, "dbgettxt");
  if (!c) return nullptr;
  dbcell* v = getcell(c, col, "dbgettxt");
  if (!v) return nullptr;
  if (v->k == dbcell::null) {
    c->piece.clear();
    c->piecelen = -2;
    c->txtcol = -1;
    ok(OVS_NULL);
    return c->piece.c_str();
  }
  // Asking for another column abandons a half-read text, which then starts over when it is read
  // again.
  if (c->txtcol != col) {
    c->txtcol = col;
    c->txtoff = 0;
  }
  const std::string& txt = v->gettxt();
  // A rest of exactly OVPIECE characters counts as the last piece, so no empty piece follows it.
  size_t left = txt.size() - c->txtoff;
  if (left > size_t(OVPIECE)) {
    c->piece.assign(txt, c->txtoff, OVPIECE);
    c->txtoff += OVPIECE;
    c->piecelen = -1;
    ok(OVS_MORE);
    return c->piece.c_str();
  }
  // The last piece is the end of the cell's text, which ends as a piece must: it is given
  // as it is (it lasts until the column is read again after the next fetch).
  const char* last = txt.c_str() + c->txtoff;
  c->piecelen = win::LONG(left);
  c->txtcol = -1;  // read whole: the next call starts again
  ok();
  return last;
}

// Describes the latest dbgettxt that gave a text. It sets the status to OVS_OK, so a caller that
// needs OVS_MORE or OVS_NULL must look at the status first.
win::LONG dbtxtlen(HCUR cur) {
  currec* c = fndcur(cur, "dbtxtlen");
  if (!c) return 0;
  ok();
  return c->piecelen;
}

double* dbgetdbl(HCUR cur, int16_t col, double* buf) {
  *buf = 0;
  currec* c = fndcur(cur, "dbgetdbl");
  if (!c) return buf;
  dbcell* v = getcell(c, col, "dbgetdbl");
  if (!v) return buf;
  // The buffer already holds 0, which is what a null cell or a bad text leaves in it; only the
  // status tells these from a real 0.
  switch (v->k) {
    case dbcell::null:
      ok(OVS_NULL);
      return buf;
    case dbcell::number:
    case dbcell::date:
      *buf = v->num;
      ok();
      return buf;
    case dbcell::text: {
      bool good = false;
      double d = 0;
      if (c->be->cols[col - 1].typ == OVT_DATE) {
        // A text in a date column is tried as a date first, then as a time of day alone.
        d = isojdn(v->txt, &good);
        if (!good) d = isotod(v->txt, &good);
      } else {
        const char* s = v->txt.c_str();
        char* end;
        d = strtod(s, &end);
        while (*end == ' ') end++;
        // The whole text must be a number, apart from trailing blanks: '12.5  ' passes, while
        // '12a', an empty text and 'inf' do not.
        good = end != s && *end == 0 && std::isfinite(d);
      }
      if (!good) {
        dbfail(OVS_BADVAL, 0,
               "Column " + std::to_string(col) + " of row " + std::to_string(c->rows) + " holds '" +
                   v->txt.substr(0, 40) + "', which is not a " +
                   (c->be->cols[col - 1].typ == OVT_DATE ? "date." : "number."));
        return buf;
      }
      *buf = d;
      ok();
      return buf;
    }
  }
  return buf;
}

int16_t dbtrcopn(const char* file) {
  // An open trace is closed first, and mode w empties an existing file. If the open fails, tracing
  // is off.
  if (trcfile) fclose(trcfile);
  std::string path = win::dosname(file ? file : "DATABASE.TRC");
  trcfile = fopen(path.c_str(), "w");
  if (!trcfile) {
    dbfail(OVS_NOFILE, 0, "The trace file " + std::string(file ? file : "") + " cannot be written.");
    return 0;
  }
  ok();
  dbtrc("database library call trace");
  return 1;
}

int16_t dbtrccls() {
  if (trcfile) fclose(trcfile);
  // The null pointer is what turns tracing off, as dbtrcon tests it.
  trcfile = nullptr;
  ok();
  return 1;
}

// A name left null becomes %, so it does not narrow the list. The result is an ordinary cursor,
// read with dbfet and closed with dbcls.
HCUR dbtbl(HDBC dbc, const char* qual, const char* owner, const char* table, int16_t opt) {
  if (dbtrcon())
    dbtrc("dbtbl(" + std::to_string(dbc) + ", " + (qual ? qual : "%") + ", " + (owner ? owner : "%") + ", " +
          (table ? table : "%") + ")");
  conrec* c = fndcon(dbc, "dbtbl");
  if (!c) return 0;
  std::unique_ptr<dbcur> be = c->be->tables(qual ? qual : "%", owner ? owner : "%", table ? table : "%");
  if (!be) return 0;
  HCUR h = newhdl(curs);
  currec& r = curs[h];
  r.dbc = dbc;
  r.cells.resize(be->cols.size());
  r.loaded.assign(be->cols.size(), 0);
  r.be = std::move(be);
  ok();
  return h;
}

// Quotes a name in place unless it is made of ASCII letters, digits and underscores and does not
// start with a digit. The caller's buffer needs room for two more characters: my table grows from
// 8 to 10, plus the NUL. Returns 1 for success.
int16_t dbfmtnam(HDBC dbc, char* name, int16_t opt) {
  if (!fndcon(dbc, "dbfmtnam")) return 0;
  if (!name) {
    dbfail(OVS_BADVAL, 0, "dbfmtnam: no name was given.");
    return 0;
  }
  size_t n = strlen(name);
  bool plain = n > 0 && !(name[0] >= '0' && name[0] <= '9');
  for (size_t i = 0; i < n && plain; i++) {
    unsigned char ch = name[i];
    plain = ch == '_' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  }
  if (!plain) {
    if (strchr(name, '"')) {
      dbfail(OVS_BADVAL, 0, "The name " + std::string(name) + " holds a double quote.");
      return 0;
    }
    // memmove, because the name shifts by one within the same buffer and the ranges overlap.
    memmove(name + 1, name, n);
    name[0] = '"';
    name[n + 1] = '"';
    name[n + 2] = 0;
  }
  ok();
  return 1;
}

}  // namespace ov
