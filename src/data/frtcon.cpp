// The fetch layer's connections: opening a query's access, the session's connection
// records and their reuse, the connect strings of the database types, connecting and
// disconnecting.
//
// A login type always works on its type's one shared connection (made by the login
// dialog); a data-file type borrows the shared one when no other record holds it and else
// connects on its own. A record that refers to a shared connection remembers the
// generation of its type's shared slot: once the slot was dropped or made anew, the
// record is stale, and it is cleared instead of used.
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "base/windlg.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/windb.h"
#include "engine/engutl.h"
#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"
#include "win16/program.h"

namespace {

constexpr const char* kmod = "frt";

// The login keys of a type's connect string, by login field; null = never written.
struct conkey {
  uint16_t typ;
  const char* key[4];
};
constexpr conkey conkeys[] = {
    {4, {"SRVR", "UID", "PWD", nullptr}},    {6, {"SRVR", "UID", "PWD", "APP"}},
    {7, {"FILES", "UID", "PWD", "DICT"}},    {8, {"SRVR", "UID", "PWD", nullptr}},
    {9, {"DB", "UID", "PWD", nullptr}},      {16, {"DB", "UID", "PWD", nullptr}},
    {17, {"SRVR", "UID", "PWD", nullptr}},   {18, {"SRVR", "UID", nullptr, "DB"}},
    {20, {"DB", nullptr, nullptr, nullptr}}, {27, {"SRVR", "UID", "PWD", nullptr}},
    {51, {"DB", "UID", "PWD", nullptr}},     {52, {"DB", "UID", "PWD", nullptr}},
    {53, {"DB", "UID", "PWD", nullptr}},
};

const conkey* fndconkey(uint16_t typ) {
  for (const conkey& k : conkeys)
    if (k.typ == typ) return &k;
  return nullptr;
}

// The data-file types, which connect without keys.
bool filtyp(uint16_t typ) { return typ == 2 || typ == 3 || typ == 5 || typ == 10 || typ == 15; }

constexpr const char* PWDMASK = "********";

// Appends ";KEY=value", the value in braces with "}" doubled where it needs them to stay
// one value (the password always); a null value appends the password's mask instead.
void putkey(char* out, const char* key, const char* val, bool pwd) {
  char* p = out + std::strlen(out);
  *p++ = ';';
  for (const char* k = key; *k;) *p++ = *k++;
  *p++ = '=';
  if (!val) {
    cpystr(p, PWDMASK);
    return;
  }
  bool brc = ov::conbrc(val, pwd);
  if (brc) *p++ = '{';
  for (const char* v = val; *v; ++v) {
    *p++ = *v;
    if (brc && *v == '}') *p++ = '}';
  }
  if (brc) *p++ = '}';
  *p = 0;
}

uint32_t quotedlen(const char* val, bool pwd) {
  if (!ov::conbrc(val, pwd)) return static_cast<uint32_t>(std::strlen(val));
  uint32_t n = 2;
  for (const char* v = val; *v; ++v) n += *v == '}' ? 2 : 1;
  return n;
}

// The connect string of a type and the same with the password masked, both new heap
// texts; 0 after the internal error (an unknown type) or the out-of-memory box.
int mkconstr(appctx* app, uint16_t typ, char* const lgn[4], char** str, char** msk) {
  *str = *msk = nullptr;
  int i = fnddbsidx(app, typ);
  const conkey* keys = fndconkey(typ);
  if (i < 0 || !dbstbl[i].drv || (!keys && !filtyp(typ))) {
    dspasrt(app, "Invalid database type", 0, kmod);
    return 0;
  }
  const char* pfx = lodresstr2(app, S_OVPFX);
  char head[24];
  fmtstr(head, sizeof head, "DRV=%s%s", *pfx ? pfx : "OV", dbstbl[i].drv);
  uint32_t n = std::strlen(head) + 1, m = n;
  for (int k = 0; keys && k < 4; ++k) {
    if (!keys->key[k] || !lgn || !lgn[k]) continue;
    uint32_t fix = 2 + std::strlen(keys->key[k]);
    bool pwd = std::strcmp(keys->key[k], "PWD") == 0;
    n += fix + quotedlen(lgn[k], pwd);
    m += fix + (pwd ? std::strlen(PWDMASK) : quotedlen(lgn[k], false));
  }
  if (n > 0xFFF0 || m > 0xFFF0) {
    dspasrt(app, "bc", 0, kmod);
    return 0;
  }
  *str = static_cast<char*>(malsiz(app, static_cast<uint16_t>(n)));
  *msk = static_cast<char*>(malsiz(app, static_cast<uint16_t>(m)));
  if (!*str || !*msk) {
    fresiz(app, *str);
    fresiz(app, *msk);
    *str = *msk = nullptr;
    return 0;
  }
  cpystr(*str, head);
  cpystr(*msk, head);
  for (int k = 0; keys && k < 4; ++k) {
    if (!keys->key[k] || !lgn || !lgn[k]) continue;
    bool pwd = std::strcmp(keys->key[k], "PWD") == 0;
    putkey(*str, keys->key[k], lgn[k], pwd);
    putkey(*msk, keys->key[k], pwd ? nullptr : lgn[k], false);
  }
  return 1;
}

// Connects with a ready connect string (steps 2 to 4 of a connect): the handle, or 0
// after message S_DBSDRV (S_ORAMEM for Oracle's memory failure).
int conwith(appctx* app, uint16_t typ, const char* str, const char* msk, uint16_t* hdl) {
  if (trcflg & TRC_F) wrtlogf(app, "conn(%s)\n", msk);
  setststxt(app, lodresstr(app, S_CONBEG), 1);
  shobsy(app, 1);
  ov::HDBC h = ov::dbcon(str);
  shobsy(app, 0);
  setststxt(app, nullptr, 1);
  if (h) {
    *hdl = h;
    return 1;
  }
  getdbssts(app);
  if (ov::gethst() == 3112 && (typ == 8 || typ == 27)) {
    dspdbsmsg(app, MSG_EXCL, nullptr, S_ORAMEM);
  } else {
    dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSDRV);
    wrtlog(app, msk);
    wrtlognl(app);
  }
  return 0;
}

bool samlgn(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return cmpstri(a, b) == 0;
}

// Whether a record refers to a shared slot that no longer holds the connection it took.
bool stale(const con* c) {
  if (!c->shr) return false;
  int i = fnddbsidx(nullptr, c->dbstyp);
  return i < 0 || !dbstbl[i].shrhdl || dbstbl[i].shrgen != c->shrgen;
}

// Forgets a record's connection: no query reuses it again, and freeing it closes nothing.
void clrcon(appctx* app, con* c) {
  c->dbstyp = 0;
  c->hdl = 0;
  c->shr = 0;
  for (char*& t : c->lgn) {
    fresiz(app, t);
    t = nullptr;
  }
}

bool reuses(appctx* app, con* c, const inp* q) {
  if (!c->dbstyp || c->dbstyp != q->dbstyp) return false;
  if (stale(c)) {
    // A login type takes its type's connection of now; any other record is cleared and a
    // new one made.
    int i = fnddbsidx(app, c->dbstyp);
    if (chkdbslgn(app, c->dbstyp) && dbstbl[i].shrhdl) {
      c->hdl = dbstbl[i].shrhdl;
      c->shrgen = dbstbl[i].shrgen;
    } else {
      clrcon(app, c);
      return false;
    }
  }
  if (!chkdbslgn(app, q->dbstyp)) return true;
  for (int i = 0; i < 4; ++i)
    if (!samlgn(c->lgn[i], q->lgn[i])) return false;
  return true;
}

void trcqry(appctx* app, const char* fmt, const inp* q, const con* c) {
  if (trcflg & TRC_F) wrtlogf(app, fmt, reinterpret_cast<uintptr_t>(q), reinterpret_cast<uintptr_t>(c));
}

// Connects a new record for a query.
int concon(appctx* app, inp* q, con* c) {
  uint16_t typ = q->dbstyp;
  int i = fnddbsidx(app, typ);
  if (i >= 0 && dbstbl[i].lgn) {
    uint16_t h = getdbscon(app, typ);
    if (!h) return 0;
    c->hdl = h;
    c->shr = 1;
    c->shrgen = dbstbl[i].shrgen;
  } else if (i >= 0 && filtyp(typ)) {
    dbstyp& r = dbstbl[i];
    char *str, *msk;
    if (!mkconstr(app, typ, nullptr, &str, &msk)) return 0;
    if (r.shrhdl && !r.lnt) {
      c->hdl = r.shrhdl;
      c->shr = 1;
      c->shrgen = r.shrgen;
      r.lnt = 1;
    } else {
      uint16_t h = 0;
      if (conwith(app, typ, str, msk, &h)) {
        c->hdl = h;
        if (!r.shrhdl) {
          setdbshdl(app, i, h);
          c->shr = 1;
          c->shrgen = r.shrgen;
          r.lnt = 1;
        }
      }
    }
    if (trcflg & TRC_F) wrtlogf(app, "connect(%s)\n", r.drv);
    if (!c->hdl) {
      // conwith reported the failure with its message and the string in the trace log.
      fresiz(app, str);
      fresiz(app, msk);
      return 0;
    }
    fresiz(app, str);
    fresiz(app, msk);
  } else {
    dspasrt(app, "Invalid database type", 0, kmod);
    return 0;
  }
  c->dbstyp = typ;
  return 1;
}

}  // namespace

int condbs(appctx* app, uint16_t typ, char* const lgn[4], uint16_t* hdl) {
  // The password goes into the connect string in clear, and the driver keeps it: from the
  // first login on, no core dump of the program may hold it.
  win::KeepNoCoreDump();
  char *str, *msk;
  if (!mkconstr(app, typ, lgn, &str, &msk)) return 0;
  int ok = conwith(app, typ, str, msk, hdl);
  fresiz(app, str);
  fresiz(app, msk);
  return ok;
}

int frtopn(rptses* ses, inp* q) {
  appctx* app = q->app;
  trcqry(app, "frtopn: inp=%lx, con=%lx\n", q, q->cnn);
  q->rowcnt = 0;
  q->cur = 0;
  if (q->dbstyp == DBS_SMP) {
    if (q->rowlim == 0) q->rowlim = 10;
    q->smpnum = 1;
    q->smprep = 0;
    return 1;
  }
  for (auto* c = static_cast<con*>(ses->conlst.hed); c; c = static_cast<con*>(c->nxt))
    if (reuses(app, c, q)) {
      q->cnn = c;
      return 1;
    }
  auto* c = static_cast<con*>(crestrsiz(app, STR_CON, sizeof(con)));
  if (!c) return 0;
  int ok;
  if (q->dbstyp == DBS_NONE || q->dbstyp == DBS_BKT) {
    c->dbstyp = q->dbstyp;
    c->hdl = 1;
    ok = 1;
  } else {
    if (trcflg & TRC_F) opndbstrc(app);
    ok = concon(app, q, c);
  }
  if (ok) {
    inslsttal(&ses->conlst, c);
    q->cnn = c;
  } else {
    fresiz(app, c);
  }
  if (trcflg & TRC_F)
    wrtlogf(app, "frtopn+CON: sts=%d, inp=%lx, con=%lx\n", ok, reinterpret_cast<uintptr_t>(q),
            reinterpret_cast<uintptr_t>(ok ? c : nullptr));
  return ok;
}

int frtdis(rptses* ses, inp* q, con* c) {
  appctx* app = ses->app;
  trcqry(app, "frtdis: inp=%lx, con=%lx\n", q, c);
  int ok = 1;
  uint16_t typ = c->dbstyp;
  if (typ && typ != DBS_NONE && typ != DBS_BKT) {
    if (q && !frtclsqry(q)) ok = 0;
    int i = fnddbsidx(app, typ);
    if (c->hdl && i >= 0 && !dbstbl[i].lgn) {
      if (c->shr) {
        // Still the type's shared connection: it stays open for the next record.
        if (!stale(c)) dbstbl[i].lnt = 0;
      } else {
        ok = ov::dbdis(c->hdl) == 0 && ok;
      }
      c->hdl = 0;
      for (char*& t : c->lgn) {
        fresiz(app, t);
        t = nullptr;
      }
    }
  }
  if (q && q->cnn == c) q->cnn = nullptr;
  dellstnod(&ses->conlst, c);
  clrcon(app, c);
  fresiz(app, c);
  return ok;
}

int chkqrycon(inp* q) { return q->cnn && q->cnn->hdl; }

uint16_t gethdl(inp* q) {
  con* c = q->cnn;
  if (c && c->hdl && !stale(c)) return c->hdl;
  appctx* app = q->app;
  // The connection was dropped (or never made): the query fails, and forgets the record so
  // that its next opening connects anew.
  mapdbssts(app, ov::OVS_OK);
  dspdbsmsg(app, MSG_EXCL, nullptr, S_DBSDRV);
  if (c) clrcon(app, c);
  q->cnn = nullptr;
  return 0;
}
