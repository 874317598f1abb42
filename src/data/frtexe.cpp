// The fetch layer's execution: which text runs for a query, its parameter placeholders and
// their values, the cursor reservation, one-row statements and the library's name
// rewrite.
//
// Hand-written SQL names report parameters in placeholders ([_parameter1] with the default
// prefix). What runs has "?" in their place and the values go beside the text, typed: a
// placeholder in a quoted text makes the whole text one Text value; one standing where a
// table goes is a table's or data file's name, accepted only when that table or file
// exists and written as a quoted name; one inside a quoted name is spliced into the name
// only when its value cannot close the quotes. So no value, whatever it holds, changes
// what the statement does beyond the value compared.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/windb.h"
#include "data/winsql.h"
#include "document/winopn.h"
#include "document/datobj.h"
#include "engine/engcvt.h"
#include "engine/enggen.h"
#include "engine/engutl.h"
#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"
#include "win16/ansi.h"
#include "win16/dosname.h"

namespace {

constexpr const char* kmod = "frt";

// A text being built; after a failure it takes nothing more and gives null.
struct txtbuf {
  appctx* app;
  sqlbuf b;
  bool fail = false;

  void add(const char* s, uint32_t n) {
    if (!fail && !apptxtbufn(app, &b, s, n)) fail = true;
  }
  void add(const char* s) { add(s, static_cast<uint32_t>(std::strlen(s))); }
  void add(char c) { add(&c, 1); }
  char* take() {
    if (!fail && !b.dat) add("", 0);
    char* r = fail ? nullptr : b.dat;
    if (fail) fresiz(app, b.dat);
    b = {};
    return r;
  }
};

// The placeholder form at txt[i] ("[" "_" prefix-after-its-first-character digits "]"):
// its length, or 0.
uint16_t plclen(const char* txt, size_t i, const char* pfx) {
  if (txt[i] != '[' || txt[i + 1] != '_') return 0;
  size_t k = i + 2;
  for (const char* p = pfx && *pfx ? pfx + 1 : ""; *p; ++p, ++k) {
    char c = txt[k];
    if (!c) return 0;
    if (c != *p && win::AnsiLowerChar(c) != *p) return 0;
  }
  size_t d = k;
  while (txt[k] >= '0' && txt[k] <= '9') ++k;
  if (k == d || txt[k] != ']') return 0;
  return static_cast<uint16_t>(k - i + 1);
}

// A value of a parameter for a "?": Text as it stands, Date from its SQL timestamp form,
// the others as numbers they must be.
}  // namespace

int bndprmval(appctx* app, uint16_t typ, const char* val, sqlprms* out) {
  switch (typ) {
    case DT_TXT:
      return addsqlprm(app, out, DT_TXT, val, 0);
    case DT_DAT: {
      double d;
      if (!wctd(app, val, SQLDATPIC, &d)) {
        dspmsglog(app, MSG_EXCL, nullptr, S_SHTDAT, val);
        return 0;
      }
      return addsqlprm(app, out, DT_DAT, nullptr, d);
    }
    default: {
      if (!cct(app, DT_NUM, val, "")) return 0;
      double d;
      wctd(app, val, getfmtcod(app, ""), &d);
      return addsqlprm(app, out, typ == DT_NUM ? DT_NUM : DT_INT, nullptr, d);
    }
  }
}

namespace {

// Whether text placed in quotes q cannot close them.
bool safeinq(const char* val, char q) {
  for (const char* p = val; *p; ++p)
    if (*p == q || static_cast<unsigned char>(*p) < 0x20) return false;
  return true;
}

// The name between the brackets of the placeholder of length l at txt[i].
void plcnam(const char* txt, size_t i, uint16_t l, char* nam, uint16_t size) {
  cpystrz(nam, txt + i + 1, static_cast<uint16_t>(l - 1 < size ? l - 1 : size));
}

bool isfil(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// Whether the connection's catalog lists the table (an owner before a point).
bool catlists(inp* q, const char* nam) {
  appctx* app = q->app;
  char own[130], tbl[130];
  const char* dot = std::strchr(nam, '.');
  if (dot && static_cast<size_t>(dot - nam) < sizeof own) {
    cpystrz(own, nam, static_cast<uint16_t>(dot - nam + 1));
    cpystrz(tbl, dot + 1, sizeof tbl);
  } else {
    cpystrz(own, "%", sizeof own);
    cpystrz(tbl, nam, sizeof tbl);
  }
  uint16_t h = gethdl(q);
  if (!h || !rsvdbscur(app, q->dbstyp)) return false;
  bool found = false;
  if (ov::HCUR c = ov::dbtbl(h, "%", own, tbl, 3)) {
    while (!found && ov::dbfet(c) == ov::OVS_OK) {
      const char* n = ov::dbgettxt(c, 3, "", 0);
      found = n && cmpstri(n, tbl) == 0;
      if (found && dot) {
        const char* o = ov::dbgettxt(c, 2, "", 0);
        found = o && cmpstri(o, own) == 0;
      }
    }
    ov::dbcls(c);
  }
  reldbscur(app, q->dbstyp);
  return found;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Bound values

const char* getprmpfx(appctx* app) {
  rptses* ses = app->wnd.actses;
  return ses && ses->prmnam ? ses->prmnam : lodresstr2(app, S_PRMNAM);
}

int chksqltyp(uint16_t typ) { return typ != DBS_SMP && typ != DBS_NONE && typ != DBS_BKT; }

int addsqlprm(appctx* app, sqlprms* l, int16_t typ, const char* txt, double num) {
  uint32_t n = l->cnt + 1u;
  if (n * sizeof(sqlprm) > 0xFFF0) {
    dspnomem(app);
    return 0;
  }
  auto* a = static_cast<sqlprm*>(l->prm ? relsiz(app, l->prm, static_cast<uint16_t>(n * sizeof(sqlprm)))
                                        : malsiz(app, static_cast<uint16_t>(n * sizeof(sqlprm))));
  if (!a) return 0;
  l->prm = a;
  sqlprm& p = a[n - 1];
  p = sqlprm{};
  p.typ = typ;
  p.num = num;
  if (typ == DT_TXT && !(p.txt = dupstr(app, txt ? txt : ""))) return 0;
  l->cnt = static_cast<uint16_t>(n);
  return 1;
}

void fresqlprms(appctx* app, sqlprms* l) {
  for (uint16_t i = 0; i < l->cnt; ++i) fresiz(app, l->prm[i].txt);
  fresiz(app, l->prm);
  *l = {};
}

void frexqt(appctx* app, xqtsql* x) {
  if (!x) return;
  fresiz(app, x->src);
  fresiz(app, x->sql);
  fresqlprms(app, &x->prm);
  fresiz(app, x);
}

xqtsql* dupxqt(appctx* app, const xqtsql* x) {
  auto* d = static_cast<xqtsql*>(malsiz(app, sizeof(xqtsql)));
  if (!d) return nullptr;
  bool ok = (d->src = dupstr(app, x->src ? x->src : "")) && (d->sql = dupstr(app, x->sql ? x->sql : ""));
  for (uint16_t i = 0; ok && i < x->prm.cnt; ++i)
    ok = addsqlprm(app, &d->prm, x->prm.prm[i].typ, x->prm.prm[i].txt, x->prm.prm[i].num);
  if (!ok) {
    frexqt(app, d);
    return nullptr;
  }
  return d;
}

char* qtetblprm(inp* q, const char* val) {
  appctx* app = q->app;
  txtbuf b{app};
  bool ok;
  if (chkdbsfil(app, q->dbstyp)) {
    // A data file: it must exist (as named, or with the type's extension).
    std::string path = win::dosname(val ? val : "");
    ok = val && *val && safeinq(val, '`') && isfil(path);
    if (!ok && val && *val && safeinq(val, '`') &&
        !std::strchr(std::strrchr(val, '\\') ? std::strrchr(val, '\\') : val, '.')) {
      const char* ext = getdbsext(app, q->dbstyp);
      ok = ext && isfil(win::dosname(std::string(val) + "." + ext));
    }
    if (ok) {
      b.add('`');
      b.add(val);
      b.add('`');
    }
  } else {
    // A table of the connection, each part of an owner-qualified name quoted.
    ok = val && *val && safeinq(val, '`') && catlists(q, val);
    if (ok) {
      b.add('`');
      for (const char* p = val; *p; ++p) {
        if (*p == '.')
          b.add("`.`");
        else
          b.add(*p);
      }
      b.add('`');
    }
  }
  if (!ok) {
    dspmsglog(app, MSG_EXCL, nullptr, S_PRMTBL, val ? val : "");
    return nullptr;
  }
  return b.take();
}

// ---------------------------------------------------------------------------------------
// Parameters

int rpv(inp* q, const char* nam, char** val, int* own, datobj** out) {
  appctx* app = q->app;
  *val = nullptr;
  *own = 0;
  rptses* ses = app->wnd.actses;
  datobj* prm = nullptr;
  for (docobj* o = ses ? ses->dathed : nullptr; o && !prm; o = o->nxt) {
    datobj* d = datrec(o);
    if (d && (d->stsflg & DSF_PRM) && cmpstri(d->nam, nam) == 0) prm = d;
  }
  if (!prm) {
    dspmsglog(app, MSG_EXCL, nullptr, S_UNDPRM, nam);
    return 0;
  }
  if (!chkprmval(app, prm)) return 0;
  if (!prm->fml) {
    dspasrt(app, "rpv", 0, kmod);
    return 0;
  }
  if (out) *out = prm;
  if (prm->typ == DT_DAT && chksqltyp(q->dbstyp)) {
    char* d = cvtdatsql(app, prm->fml);
    if (!d) return 0;
    *own = 1;
    *val = d;
    return 1;
  }
  *val = prm->fml;
  return 1;
}

int fndsqlplc(inp* q, const char* txt, uint16_t* pos, uint16_t* len, char** val, int* own, datobj** prm) {
  appctx* app = q->app;
  if (val) *val = nullptr;
  const char* pfx = getprmpfx(app);
  size_t n = std::strlen(txt);
  for (size_t i = *pos; i < n; ++i) {
    uint16_t l = plclen(txt, i, pfx);
    if (!l) continue;
    *pos = static_cast<uint16_t>(i);
    *len = l;
    if (!val) return 1;
    char nam[80];
    plcnam(txt, i, l, nam, sizeof nam);
    int o = 0;
    return rpv(q, nam, val, own ? own : &o, prm);
  }
  return 1;
}

int fndsqlprm(inp* q, const datobj* var) {
  if (!(q->flg & QRF_HAND) || !q->sql || !var) return 0;
  const char* pfx = getprmpfx(q->app);
  for (size_t i = 0; q->sql[i]; ++i) {
    uint16_t l = plclen(q->sql, i, pfx);
    if (!l) continue;
    char nam[80];
    plcnam(q->sql, i, l, nam, sizeof nam);
    if (cmpstri(nam, var->nam) == 0) return 1;
  }
  return 0;
}

char* sbsprm(inp* q, char* txt, sqlprms* out) {
  if (!(q->flg & QRF_HAND) || !txt) return txt;
  appctx* app = q->app;
  const char* pfx = getprmpfx(app);
  txtbuf b{app};
  bool any = false;
  // The last word outside quotes and parentheses' contents, to tell a table's place.
  char lastwd[12] = "";
  bool infrom = false, aftcom = false;
  auto value = [&](size_t i, uint16_t l, char** v, datobj** prm, int* own) {
    char nam[80];
    plcnam(txt, i, l, nam, sizeof nam);
    return rpv(q, nam, v, own, prm);
  };
  auto fail = [&]() {
    b.fail = true;
    b.take();
    return static_cast<char*>(nullptr);
  };
  size_t n = std::strlen(txt);
  for (size_t i = 0; i < n;) {
    char c = txt[i];
    if (c == '-' && txt[i + 1] == '-') {  // a comment: copied as it stands
      size_t e = i;
      while (e < n && txt[e] != '\n') ++e;
      b.add(txt + i, static_cast<uint32_t>(e - i));
      i = e;
      continue;
    }
    if (c == '/' && txt[i + 1] == '*') {
      const char* e = std::strstr(txt + i + 2, "*/");
      size_t end = e ? static_cast<size_t>(e - txt) + 2 : n;
      b.add(txt + i, static_cast<uint32_t>(end - i));
      i = end;
      continue;
    }
    if (c == '\'') {
      // A quoted text: with placeholders inside, the whole text becomes one value.
      txtbuf in{app};
      bool plc = false;
      size_t k = i + 1;
      for (; k < n; ++k) {
        if (txt[k] == '\'') {
          if (txt[k + 1] == '\'') {
            in.add('\'');
            ++k;
            continue;
          }
          break;
        }
        uint16_t l = plclen(txt, k, pfx);
        if (!l) {
          in.add(txt[k]);
          continue;
        }
        char* v;
        int own = 0;
        if (!value(k, l, &v, nullptr, &own)) {
          in.fail = true;
          in.take();
          return fail();
        }
        in.add(v);
        if (own) fresiz(app, v);
        plc = true;
        k += l - 1;
      }
      size_t end = k < n ? k + 1 : n;
      if (plc) {
        char* lit = in.take();
        if (!lit || !addsqlprm(app, out, DT_TXT, lit, 0)) {
          fresiz(app, lit);
          return fail();
        }
        fresiz(app, lit);
        b.add('?');
        any = true;
      } else {
        fresiz(app, in.take());
        b.add(txt + i, static_cast<uint32_t>(end - i));
      }
      i = end;
      aftcom = false;
      continue;
    }
    if (c == '"' || c == '`') {
      // A quoted name: a value goes into it only when it cannot close the quotes.
      size_t k = i + 1;
      b.add(c);
      for (; k < n && txt[k] != c; ++k) {
        uint16_t l = plclen(txt, k, pfx);
        if (!l) {
          b.add(txt[k]);
          continue;
        }
        char* v;
        int own = 0;
        if (!value(k, l, &v, nullptr, &own)) return fail();
        bool ok = safeinq(v, c);
        if (ok)
          b.add(v);
        else
          dspmsglog(app, MSG_EXCL, nullptr, S_PRMQTE, v);
        if (own) fresiz(app, v);
        if (!ok) return fail();
        any = true;
        k += l - 1;
      }
      if (k < n) b.add(c), ++k;
      i = k;
      aftcom = false;
      continue;
    }
    uint16_t l = plclen(txt, i, pfx);
    if (l) {
      char* v;
      datobj* prm = nullptr;
      int own = 0;
      if (!value(i, l, &v, &prm, &own)) return fail();
      bool tblpos = cmpstri(lastwd, "FROM") == 0 || cmpstri(lastwd, "JOIN") == 0 || cmpstri(lastwd, "INTO") == 0 ||
                    cmpstri(lastwd, "UPDATE") == 0 || cmpstri(lastwd, "TABLE") == 0 || (aftcom && infrom);
      int ok;
      if (tblpos) {
        char* t = prm->typ == DT_TXT ? qtetblprm(q, v) : nullptr;
        if (prm->typ != DT_TXT) dspmsglog(app, MSG_EXCL, nullptr, S_PRMTBL, v);
        ok = t != nullptr;
        if (t) b.add(t);
        fresiz(app, t);
      } else {
        ok = bndprmval(app, prm->typ, v, out);
        if (ok) b.add('?');
      }
      if (own) fresiz(app, v);
      if (!ok) return fail();
      any = true;
      i += l;
      lastwd[0] = 0;
      aftcom = false;
      continue;
    }
    if (win::IsCharAlphaNumeric(c) || c == '_') {
      size_t e = i;
      while (e < n && (win::IsCharAlphaNumeric(txt[e]) || txt[e] == '_' || txt[e] == '$' || txt[e] == '#')) ++e;
      cpystrz(lastwd, txt + i, static_cast<uint16_t>(e - i + 1 < sizeof lastwd ? e - i + 1 : sizeof lastwd));
      if (e - i >= sizeof lastwd) lastwd[0] = 0;  // no keyword is that long
      if (cmpstri(lastwd, "FROM") == 0)
        infrom = true;
      else if (cmpstri(lastwd, "WHERE") == 0 || cmpstri(lastwd, "GROUP") == 0 || cmpstri(lastwd, "ORDER") == 0 ||
               cmpstri(lastwd, "HAVING") == 0 || cmpstri(lastwd, "UNION") == 0 || cmpstri(lastwd, "SELECT") == 0 ||
               cmpstri(lastwd, "ON") == 0 || cmpstri(lastwd, "SET") == 0 || cmpstri(lastwd, "VALUES") == 0)
        infrom = false;
      b.add(txt + i, static_cast<uint32_t>(e - i));
      i = e;
      aftcom = false;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      aftcom = c == ',';
      lastwd[0] = 0;
    }
    b.add(c);
    ++i;
  }
  if (!any) {
    b.fail = true;
    b.take();
    return txt;
  }
  return b.take();
}

// ---------------------------------------------------------------------------------------
// Execution

int ExecSQL(inp* q) {
  appctx* app = q->app;
  if (!q->sql && !(q->flg & QRF_HAND)) {
    char* s = maksql(q, 0);
    if (!s) return 0;
    q->sql = s;
  }
  sqlprms hand;
  const sqlprms* prm = &hand;
  char* x = q->sql ? q->sql : const_cast<char*>("");
  if (q->flg & QRF_HAND) {
    x = sbsprm(q, q->sql, &hand);
    if (!x) {
      fresqlprms(app, &hand);
      return 0;
    }
  } else if (q->xqt && q->sql && cmpstr(q->xqt->src, q->sql) == 0) {
    x = q->xqt->sql;
    prm = &q->xqt->prm;
  }
  bool mine = x != q->sql && (!q->xqt || x != q->xqt->sql);
  auto done = [&](int r) {
    if (mine) fresiz(app, x);
    fresqlprms(app, &hand);
    return r;
  };
  if ((q->flg & QRF_FAIL) && !mine) return done(0);
  if (!rsvdbscur(app, q->dbstyp)) return done(0);
  auto trc = [&] {
    if (!(trcflg & TRC_F)) return;
    wrtlog(app, "ExecSQL: ");
    wrtlog(app, x);
    wrtlognl(app);
  };
  trc();
  uint16_t h = gethdl(q);
  if (!h) {
    reldbscur(app, q->dbstyp);
    return done(0);
  }
  // Runs the text with its values; false when the values found no memory.
  auto run = [&] {
    ov::ovprm* v = nullptr;
    if (prm->cnt) {
      v = static_cast<ov::ovprm*>(malsiz(app, static_cast<uint16_t>(prm->cnt * sizeof(ov::ovprm))));
      if (!v) return false;
      for (uint16_t i = 0; i < prm->cnt; ++i) v[i] = {prm->prm[i].typ, prm->prm[i].txt, prm->prm[i].num};
    }
    q->cur = ov::dbexe(h, x, v, prm->cnt);
    fresiz(app, v);
    return true;
  };
  if (!run()) {
    reldbscur(app, q->dbstyp);
    return done(0);
  }
  // A data file that has moved: once the user has said where it is now, the text is made
  // again and runs once more.
  if (!q->cur && fnddbsfil(q)) {
    if (char* s = maksql(q, 0)) {
      if (mine) fresiz(app, x);
      mine = false;
      fresiz(app, q->sql);
      q->sql = s;
      x = q->sql;
      if (q->xqt && cmpstr(q->xqt->src, q->sql) == 0) {
        x = q->xqt->sql;
        prm = &q->xqt->prm;
      }
      trc();
      if (!run()) {
        reldbscur(app, q->dbstyp);
        return done(0);
      }
    }
  }
  int r = getdbssts(app);
  if (trcflg & TRC_F) wrtlogf(app, "sts=%d\n", r);
  if (q->cur && r == DBR_OK) return done(1);
  if (q->cur) ov::dbcls(q->cur);
  q->cur = 0;
  dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSEXE);
  wrtlog(app, "query error: ");
  wrtlog(app, x);
  wrtlognl(app);
  q->flg |= QRF_FAIL;
  reldbscur(app, q->dbstyp);
  return done(0);
}

int runsqlrow(inp* q, const char* sql) {
  appctx* app = q->app;
  uint16_t cur = q->cur;
  int32_t rows = q->rowcnt;
  if (!rsvdbscur(app, q->dbstyp)) return 0;
  uint16_t h = gethdl(q);
  ov::HCUR c = h ? ov::dbexe1(h, sql) : 0;
  if (h && (getdbssts(app) != DBR_OK || !c)) {
    if (c) ov::dbcls(c);
    dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSEXE);
    c = 0;
  }
  if (!c) {
    reldbscur(app, q->dbstyp);
    return 0;
  }
  q->cur = c;
  q->rowcnt = 0;  // the query's own row limit does not hold back this row
  int r = frtred(q);
  clsqrycur(q);
  q->cur = cur;
  q->rowcnt = rows;
  return r == 1;
}

int fmtdbsnam(inp* q, char* nam) {
  appctx* app = q->app;
  uint16_t h = gethdl(q);
  if (!h) return 0;
  ov::dbfmtnam(h, nam, 1);
  if (getdbssts(app) != DBR_OK) {
    dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSEXE);
    return 0;
  }
  return 1;
}
