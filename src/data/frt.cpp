// The fetch layer's reads: the column count and definitions, the rows and the column
// values of a query by where its rows come from, closing, and the connection's catalog.
#include "data/frt.h"

#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "engine/engbkt.h"
#include "engine/engutl.h"
#include "ovlib/ovdb.h"

namespace {

// Reads a query's columns, rows and values and closes it, with each step choosing its path by the
// query's database type. The column definitions and frtred open the source on first use, through
// getbktsrc for a bucket table or ExecSQL for a cursor; frtredcol does not, so a row must have
// been read first. Library numbers and dates come back in slots shared through frtof, so a caller
// copies them before the next read of that kind. The catalog listing reuses frtred and frtredcol
// by putting its own cursor into the query for the length of one call.
constexpr const char* kmod = "frt";

// Keeps a text and its terminator within 16 bits: at most 65001 bytes are allocated, so the
// uint16_t casts in redtxtcol cannot wrap.
constexpr uint32_t MAXTXT = 65000;

// The format must take exactly two %lx values, the query and then its connection.
void trcqry(const char* fmt, const inp* q) {
  if (trcflg & TRC_F) wrtlogf(q->app, fmt, reinterpret_cast<uintptr_t>(q), reinterpret_cast<uintptr_t>(q->cnn));
}

// Returns 0 so that a caller can report and fail in one return statement.
int badtyp(const inp* q) {
  dspasrt(q->app, "Invalid data file type", 0, kmod);
  return 0;
}

// A type whose rows come from the library: one with a row of the type table.
bool libtyp(const inp* q) { return chksqltyp(q->dbstyp) && fnddbsidx(q->app, q->dbstyp) >= 0; }

// The query's cursor, executing its SQL first when it has none.
bool hascur(inp* q) { return q->cur || ExecSQL(q); }

// A text column of the current row from its pieces: 1 with the text (null for a NULL),
// -1 at the end of the data, 0 after a message.
int redtxtcol(inp* q, uint16_t col, char** out, uint16_t* len, uint16_t* nul) {
  appctx* app = q->app;
  char* txt = nullptr;
  uint32_t tot = 0;
  *out = nullptr;
  *len = 0;
  for (;;) {
    const char* piece = ov::dbgettxt(q->cur, static_cast<int16_t>(col), "", 0);
    int r = getdbssts(app);
    // A NULL is a success with a null text and length 0; *nul is written only here, so the caller
    // clears it beforehand.
    if (r == DBR_NULL) {
      fresiz(app, txt);
      *nul = 1;
      return 1;
    }
    if (r == DBR_EOD) {
      fresiz(app, txt);
      return -1;
    }
    if (r != DBR_OK && r != DBR_MORE) {
      fresiz(app, txt);
      dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSCOL, static_cast<int>(col), q->rowcnt);
      wrtlog(app, "read txt column\n");
      return 0;
    }
    win::LONG n = ov::dbtxtlen(q->cur);
    bool more = r == DBR_MORE;
    if (n == -2) n = 0;
    // A length of -1 counts as one full piece and forces another round, even when the status was
    // DBR_OK.
    if (n == -1) n = ov::OVPIECE, more = true;
    if (n < 0) n = 0;
    // Tested before allocating, and in 32 bits: 64900 bytes held plus a piece of 200 gives 65100,
    // so the whole text is refused, not cut short.
    if (tot + static_cast<uint32_t>(n) > MAXTXT) {
      fresiz(app, txt);
      dspmsglog(app, MSG_EXCL, nullptr, S_TXTLNG, q->rowcnt, static_cast<int>(col), static_cast<win::LONG>(MAXTXT));
      return 0;
    }
    // The text grows by a fresh block each round: pieces of 100 and 50 bytes allocate 101 and then
    // 151 bytes, and the older block is freed after its copy.
    auto* t = static_cast<char*>(malsiz(app, static_cast<uint16_t>(tot + n + 1)));
    if (!t) {
      fresiz(app, txt);
      return 0;
    }
    if (txt) std::memcpy(t, txt, tot);
    if (n && piece) std::memcpy(t + tot, piece, static_cast<size_t>(n));
    tot += static_cast<uint32_t>(n);
    t[tot] = 0;
    fresiz(app, txt);
    txt = t;
    if (!more) break;
  }
  *out = txt;
  *len = static_cast<uint16_t>(tot);
  return 1;
}

void trccol(appctx* app, const char* nam, uint16_t col, uint8_t dattyp, uint16_t dbdt, uint16_t len, uint16_t dig,
            uint16_t scl, int dbtyp) {
  if (trcflg & TRC_F)
    wrtlogf(app, " nam=%s, col=%d, dattyp=%d, dbdt=%d, len=%d, dig=%d, scl=%d, db_dattyp=%d\n", nam ? nam : "",
            static_cast<int>(col), dattyp, dbdt, len, dig, scl, dbtyp);
}

int colerr(appctx* app, uint16_t col, const char* item) {
  dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSDEF, static_cast<int>(col));
  wrtlogf(app, "Read col %d %s\n", static_cast<int>(col), item);
  return 0;
}

// The full definition of column col.
int redcoldef(inp* q, uint16_t col, const char** nam, uint8_t* dattyp, uint16_t* len, uint16_t* dbdt, uint16_t* dig,
              uint16_t* scl) {
  appctx* app = q->app;
  *dbdt = *dig = *scl = 0;
  if (q->dbstyp == DBS_BKT) {
    uint16_t typ, siz;
    // A zero bktid means the query has no bucket table yet, so asking for a definition can be what
    // fetches it.
    if (q->bktid == 0 && !getbktsrc(q, 1)) return 0;
    // Columns count from 1 here and from 0 in the bucket table: column 1 is asked for as 0.
    if (!getbktcol(app, q->bktid, static_cast<uint16_t>(col - 1), &typ, &siz, nam)) return colerr(app, col, "Type");
    switch (typ) {
      case DT_INT:
        *dattyp = DT_NUM, *len = siz, *dig = 11;
        break;
      case DT_TXT:
        *dattyp = DT_TXT, *len = siz ? siz : 10;
        break;
      case DT_NUM:
        *dattyp = DT_NUM, *len = siz, *dig = 11, *scl = 2;
        break;
      case DT_DAT:
        *dattyp = DT_DAT, *len = siz, *dig = 10;
        break;
      default:
        dspasrt(app, "?bkt dt", 0, kmod);
        return 0;
    }
    *dbdt = typ;
    trccol(app, *nam, col, *dattyp, *dbdt, *len, *dig, *scl, typ);
    return 1;
  }
  if (!libtyp(q)) return badtyp(q);
  // The library's column calls work on a cursor, so asking for a definition can run the query's
  // SQL.
  if (!hascur(q)) return 0;
  auto c = static_cast<int16_t>(col);
  *nam = ov::dbcolnam(q->cur, c);
  if (getdbssts(app) != DBR_OK || !*nam) return colerr(app, col, "Name");
  // For these types only the part after the last dot is kept, "orders.id" becoming "id"; the
  // result points into the library's own text and is not a separate block to free.
  if (chksqlbas(app, q->dbstyp)) {
    const char* dot = std::strrchr(*nam, '.');
    if (dot) *nam = dot + 1;
  }
  int16_t typ = ov::dbcoltyp(q->cur, c);
  if (getdbssts(app) != DBR_OK) return colerr(app, col, "Type");
  switch (typ) {
    case ov::OVT_CHAR:
    case ov::OVT_VARCHAR: {
      win::LONG w = ov::dbcolwid(q->cur, c);
      if (getdbssts(app) != DBR_OK) return colerr(app, col, "Width");
      // A width that is zero, negative or 2147483647 is taken as 10, and larger ones are clipped
      // to what *len can hold: 70000 becomes 65535.
      if (w <= 0 || w == 2147483647) w = 10;
      if (w > 0xFFFF) w = 0xFFFF;
      *dattyp = DT_TXT;
      *len = *dig = static_cast<uint16_t>(w);
      break;
    }
    // One digit more than the precision is reported: precision 10 with scale 2 gives *dig 11 and
    // *scl 2.
    case ov::OVT_DECIMAL: {
      int16_t p = ov::dbcolprc(q->cur, c);
      int16_t s = ov::dbcolscl(q->cur, c);
      if (getdbssts(app) != DBR_OK) return colerr(app, col, "Type");
      *dattyp = DT_NUM, *len = 8, *dig = static_cast<uint16_t>(p + 1), *scl = static_cast<uint16_t>(s);
      break;
    }
    // 11 places hold -2147483648 with its sign, as the 6 of the next case hold -32768.
    case ov::OVT_INTEGER:
      *dattyp = DT_NUM, *len = 8, *dig = 11;
      break;
    case ov::OVT_SMALLINT:
      *dattyp = DT_NUM, *len = 8, *dig = 6;
      break;
    case ov::OVT_REAL:
    case ov::OVT_DOUBLE:
      *dattyp = DT_NUM, *len = 8, *dig = 11, *scl = 2;
      break;
    case ov::OVT_DATE:
      *dattyp = DT_DAT, *len = 8, *dig = 10;
      break;
    case ov::OVT_NONE:
      *dattyp = DT_UNK, *len = *dig = 10;
      break;
    default:
      dspasrt(app, "?dt", 0, kmod);
      return 0;
  }
  *dbdt = static_cast<uint16_t>(typ);
  trccol(app, *nam, col, *dattyp, *dbdt, *len, *dig, *scl, typ);
  return 1;
}

}  // namespace

int frtnumcol(inp* q, uint16_t* cnt) {
  trcqry("frtnumcol: inp=%lx, con=%lx\n", q);
  *cnt = 0;
  switch (q->dbstyp) {
    case DBS_NONE:
      return 1;
    case DBS_BKT:
      if (q->bktid == 0 && !getbktsrc(q, 1)) return 0;
      *cnt = getbktnumcol(q->app, q->bktid);
      // A bucket table without columns counts as a failure, whereas "(None)" succeeds with a count
      // of 0.
      return *cnt != 0;
    default: {
      if (!libtyp(q)) return badtyp(q);
      if (!hascur(q)) return 0;
      int16_t n = ov::dbncol(q->cur);
      if (chkdbssts(q->app, "Read # cols\n", S_DBSEXE) != DBR_OK) return 0;
      *cnt = static_cast<uint16_t>(n < 0 ? 0 : n);
      return 1;
    }
  }
}

int frtcoltyp(inp* q, uint16_t col, const char** nam, uint8_t* dattyp, uint16_t* len) {
  trcqry("frtcoltyp: inp=%lx, con=%lx\n", q);
  uint16_t dbdt, dig, scl;
  return redcoldef(q, col, nam, dattyp, len, &dbdt, &dig, &scl);
}

int frtcoltyp2(inp* q, uint16_t col, const char** nam, uint8_t* dattyp, uint16_t* len, uint16_t* dbdt, uint16_t* dig,
               uint16_t* scl) {
  trcqry("frtcoltyp2: inp=%lx, con=%lx\n", q);
  return redcoldef(q, col, nam, dattyp, len, dbdt, dig, scl);
}

int frtred(inp* q) {
  appctx* app = q->app;
  if (trcflg & TRC_F)
    wrtlogf(app, "frtred: inp=%lx, con=%lx (%ld)\n", reinterpret_cast<uintptr_t>(q),
            reinterpret_cast<uintptr_t>(q->cnn), q->rowcnt + 1);
  // Tested before the source is touched: with a limit of 10 and 10 rows counted, the next call
  // ends the data. A limit of 0 means no limit.
  if (q->rowlim > 0 && q->rowcnt >= q->rowlim) return -1;
  switch (q->dbstyp) {
    case DBS_SMP:
      ++q->rowcnt;
      // Starting with both counters at 0, successive rows get the sample numbers 1, 2, 2, 3, 3, 3.
      if (++q->smprep > q->smpnum) {  // sample number k serves k rows in a row
        ++q->smpnum;
        q->smprep = 1;
      }
      return 1;
    case DBS_NONE:
      // The row counter doubles as the end marker: the first call delivers the one row, the second
      // ends the data.
      if (q->rowcnt > 0) return -1;
      ++q->rowcnt;
      return 1;
    case DBS_BKT: {
      if (q->bktid == 0 && !getbktsrc(q, 1)) return 0;
      // The row last delivered is the starting point for finding the next one. At the end
      // q->bktrow keeps its old value.
      bktrow* r = getbktrow(app, q->bktid, static_cast<const bktrow*>(q->bktrow));
      if (!r) return -1;
      q->bktrow = r;
      return 1;
    }
    default: {
      if (!libtyp(q)) return badtyp(q);
      if (!hascur(q)) return 0;
      ov::dbfet(q->cur);
      switch (getdbssts(app)) {
        case DBR_EOD:
          return -1;
        case DBR_OK:
          // Counted only after a successful fetch, which is why the failure message below names
          // rowcnt + 1, the row being tried.
          ++q->rowcnt;
          return 1;
        case DBR_INTR:
          return 0;
        default:
          dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSRED, q->rowcnt + 1);
          return 0;
      }
    }
  }
}

int frtredcol(inp* q, uint16_t col, uint8_t dattyp, uint8_t* outtyp, void** data, uint16_t* len, uint16_t* nul) {
  appctx* app = q->app;
  trcqry("frtredcol: inp=%lx, con=%lx\n", q);
  *nul = 0;
  if (col == 0) {  // a field bound to no column: an empty datum
    *outtyp = dattyp;
    switch (dattyp) {
      case DT_TXT:  // one byte: the terminator of an empty text
        // Even an empty text is a heap block, because the caller takes over and frees what it gets
        // for a Text.
        if (!(*data = malsiz(app, 1))) return 0;
        *len = 0;
        return 1;
      case DT_NUM:
      case DT_DAT:
        frtof(app).nulslt = 0.0;
        *data = &frtof(app).nulslt;
        *len = 8;
        return 1;
      // Other datatypes succeed too, but *data and *len are left as the caller had them.
      default:
        return 1;
    }
  }
  switch (q->dbstyp) {
    case DBS_SMP: {
      uint16_t k = q->smpnum;
      switch (dattyp) {
        case DT_INT:
        case DT_NUM:
          frtof(app).smpnumslt = k;
          *outtyp = DT_NUM;
          *data = &frtof(app).smpnumslt;
          *len = 8;
          return 1;
        case DT_DAT:
          // Consecutive sample numbers give consecutive days: number 3 gives 2447895.0.
          frtof(app).smpdatslt = 2447892.0 + k;
          *outtyp = DT_DAT;
          *data = &frtof(app).smpdatslt;
          *len = 8;
          return 1;
        case DT_TXT: {
          auto* t = static_cast<char*>(malsiz(app, 11));
          if (!t) return 0;
          // Ten copies of the number's last digit: sample number 12 gives "2222222222".
          std::memset(t, '0' + k % 10, 10);
          *outtyp = DT_TXT;
          *data = t;
          *len = 10;
          return 1;
        }
        default:
          dspasrt(app, "dfrc", 0, kmod);
          return 0;
      }
    }
    case DBS_BKT: {
      uint16_t typ, siz;
      void* ptr;
      // The datatype asked for is not used here: the cell comes back in the bucket's own type, so
      // the caller must go by *outtyp.
      if (!getbktcel(app, q->bktid, static_cast<const bktrow*>(q->bktrow), static_cast<uint16_t>(col - 1), &typ, &ptr,
                     &siz))
        return 0;
      *outtyp = static_cast<uint8_t>(typ);
      *data = ptr;
      *len = siz;
      return 1;
    }
    default:
      break;
  }
  // No SQL is run from here on: the cursor must already stand on a row fetched by frtred.
  if (!libtyp(q)) return badtyp(q);
  *outtyp = dattyp;
  switch (dattyp) {
    case DT_INT:
    case DT_NUM:
    case DT_DAT: {
      double d = 0;
      ov::dbgetdbl(q->cur, static_cast<int16_t>(col), &d);
      switch (getdbssts(app)) {
        case DBR_OK:
          break;
        // A NULL still delivers a usable value, 0.0, and returns 1; only *nul tells it from a real
        // zero.
        case DBR_NULL:
          *nul = 1;
          d = 0.0;
          break;
        case DBR_EOD:
          return -1;
        default:
          dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSCOL, static_cast<int>(col), q->rowcnt);
          wrtlog(app, dattyp == DT_DAT ? "read date column\n" : "read dbl column\n");
          return 0;
      }
      // An Integer is handed back as the 32-bit value its datatype promises.
      if (dattyp == DT_INT) {
        // The conversion drops the fraction: 12.9 becomes 12.
        frtof(app).sqlintslt = static_cast<int32_t>(d);
        *data = &frtof(app).sqlintslt;
        *len = 4;
      } else {
        // Dates and numbers have separate slots, so reading a date does not overwrite a number the
        // caller is still using.
        double& slt = dattyp == DT_DAT ? frtof(app).sqldatslt : frtof(app).sqlnumslt;
        slt = d;
        *data = &slt;
        *len = 8;
      }
      return 1;
    }
    case DT_TXT: {
      char* t;
      int r = redtxtcol(q, col, &t, len, nul);
      // On failure or end of data *data is not written; fto relies on this, since it frees the
      // null it started with.
      if (r > 0) *data = t;
      return r;
    }
    default:
      dspasrt(app, "tfrc", 0, kmod);
      return 0;
  }
}

int clsqrycur(inp* q) {
  // Nothing open counts as closed, so calling this twice does no harm.
  if (!q->cur) return 1;
  reldbscur(q->app, q->dbstyp);
  int r = ov::dbcls(q->cur) == 0;
  // Cleared even when the library reports a failed close; the next read through hascur then
  // executes the SQL again.
  q->cur = 0;
  return r;
}

int frtcls(inp* q) {
  trcqry("frtcls: inp=%lx, con=%lx\n", q);
  return frtclsqry(q);
}

int frtclsqry(inp* q) {
  if (trcflg & TRC_F) wrtlogf(q->app, "frtclsqry: inp=%lx\n", reinterpret_cast<uintptr_t>(q));
  switch (q->dbstyp) {
    case DBS_SMP:
    case DBS_NONE:
      return 1;
    case DBS_BKT:
      // The table is released only when this query holds a reference to it. Clearing the id
      // afterwards makes the next read fetch the table again, and the null row drops the old
      // reading position.
      if (q->bktref) frebkttbl(q->app, q->bktid);
      q->bktref = 0;
      q->bktid = 0;
      q->bktrow = nullptr;
      return 1;
    default:
      if (!libtyp(q)) return badtyp(q);
      return clsqrycur(q);
  }
}

int clssrvcur(inp* q) {
  switch (q->dbstyp) {
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 17:
    case 18:
    case 20:
    case 21:
    case 27:
    case 51:
    case 52:
    case 53:
      // The result is 1 whatever the close returned.
      return clsqrycur(q) || 1;
    default:
      // Types outside the list keep their cursor open and only lose this flag.
      q->flg &= ~QRF_NETTBL;
      return 1;
  }
}

int fto(inp* q, char** nam) {
  appctx* app = q->app;
  *nam = nullptr;
  // The list is that of clssrvcur plus type 16, so the two cannot simply be merged.
  switch (q->dbstyp) {
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 27:
    case 51:
    case 52:
    case 53:
      break;
    default:
      dspasrt(app, "fto", 0, kmod);
      return 0;
  }
  // frtred and frtredcol work on q->cur and q->rowcnt, so the query's own values are set aside and
  // must be put back on each way out after the swap.
  uint16_t cur = q->cur;
  int32_t rows = q->rowcnt;
  auto restore = [&]() {
    q->cur = cur;
    q->rowcnt = rows;
  };
  auto endcat = [&]() {
    if (q->catcur) {
      ov::dbcls(q->catcur);
      reldbscur(app, q->dbstyp);
      q->catcur = 0;
    }
  };
  // The catalog cursor stays in the query between calls, and each call moves it one table on. Once
  // it is closed, the next call starts the listing from the top.
  if (!q->catcur) {
    // The reservation is paired with reldbscur: given back below when the listing cannot be
    // opened, otherwise by endcat.
    if (!rsvdbscur(app, q->dbstyp)) return 0;
    uint16_t h = gethdl(q);
    ov::HCUR c = h ? ov::dbtbl(h, "%", "%", "%", 3) : 0;
    if (h && (getdbssts(app) != DBR_OK || !c)) {
      if (c) ov::dbcls(c);
      c = 0;
      dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSEXE);
    }
    if (!c) {
      reldbscur(app, q->dbstyp);
      return 0;
    }
    q->catcur = c;
  }
  // With a cursor in place frtred fetches from the catalog and does not execute the query's SQL.
  q->cur = q->catcur;
  int r = frtred(q);
  if (r <= 0) {
    restore();
    endcat();
    // The end of the listing (-1) becomes 1, with *nam still null to mark it; a failure stays 0.
    return r < 0 ? 1 : 0;
  }
  char* part[3] = {};
  int ok = 1;
  for (uint16_t i = 0; i < 3 && ok; ++i) {
    uint8_t typ;
    void* d = nullptr;
    uint16_t len, nul;
    // The first failing column ends the loop, and the parts not reached stay null.
    ok = frtredcol(q, static_cast<uint16_t>(i + 1), DT_TXT, &typ, &d, &len, &nul) > 0;
    part[i] = static_cast<char*>(d);
  }
  char buf[400] = "";
  for (char* p : part) {
    // Missing parts are skipped so that no stray dots appear: "sales", a NULL and "orders" give
    // "sales.orders".
    if (!p || !*p) continue;
    if (buf[0]) catstrz(buf, ".", sizeof buf);
    catstrz(buf, p, sizeof buf);
  }
  // Done before the result is tested, so the parts already read are freed on failure as well.
  for (char* p : part) fresiz(app, p);
  restore();
  if (!ok) {
    endcat();
    return 0;
  }
  *nam = dupstr(app, buf);
  return *nam != nullptr;
}

int odbcniy(inp* q, uint16_t col) {
  if (q->dbstyp != 3) return 0;
  // Without a cursor there is no column to ask about; this and a failed lookup both answer 0
  // without a message.
  if (!q->cur) return 0;
  int16_t t = ov::dbnattyp(q->cur, static_cast<int16_t>(col));
  return getdbssts(q->app) == DBR_OK && t == ov::OVN_LOGICAL;
}
