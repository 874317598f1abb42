// The report-file reader: the byte reader, the tokenizer and the text readers, the main
// loop, and what follows the reading of a whole file. The control words and their actions
// are winopnkw*.cpp.
#include "document/winopn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "designer/winrul.h"
#include "base/winprt.h"
#include "base/winini.h"
#include "engine/engllr.h"
#include "document/txtobj.h"
#include "document/winclp.h"
#include "document/qlwsct.h"
#include "document/qlwgen.h"
#include "document/docobj.h"
#include "document/datobj.h"
#include "document/crsdef.h"
#include "document/coldef.h"
#include "data/windb.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "data/frt.h"
#include "data/windlgva.h"
#include "data/filbad.h"
#include "data/qrydef.h"
#include "data/rptprm.h"
#include "data/winsql.h"
#include "base/windlg.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "win16/dosname.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

constexpr const char* kmod = "winopn";

// What a plain file begins with.
constexpr char khdr[] = "{\\rtf1";

// One character through the escapes: a backslash before a backslash or a brace gives that
// character, marked escaped; any other character after a backslash is given back, and the
// backslash comes unescaped.
int redesc(appctx* app, int fd, redbuf* buf, uint8_t* c, bool* esc) {
  *esc = false;
  if (!redchr(app, fd, buf, c)) return 0;
  if (*c != '\\') return 1;
  uint8_t n;
  if (!redchr(app, fd, buf, &n)) return 1;
  if (n == '\\' || n == '{' || n == '}') {
    *c = n;
    *esc = true;
  } else {
    putchr(app, fd, buf);
  }
  return 1;
}

// atol over a text that may run to its end: leading blanks skipped, an optional sign, then
// digits. Values beyond 32 bits saturate and set *ovf.
int32_t redatol(const char* s, bool* ovf = nullptr) {
  while (*s == ' ' || *s == '\t') ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  int64_t v = 0;
  bool big = false;
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + (*s - '0');
    if (v > int64_t(INT32_MAX) + 1) {
      big = true;
      v = int64_t(INT32_MAX) + 1;
    }
  }
  if (neg) v = -v;
  if (v > INT32_MAX) {
    big = true;
    v = INT32_MAX;
  }
  if (ovf) *ovf = big;
  return static_cast<int32_t>(v);
}

}  // namespace

int redtok(appctx* app, int fd, redbuf* buf, char* wrd, int32_t* prm) {
  char col[REDWRDSIZ];
  int n = 0, num = -1;
  uint8_t c = 0, prv = 0;
  bool end = true;
  while (redchr(app, fd, buf, &c)) {
    if (c == '\\' && prv == '*') {  // "\*\word": the asterisk is dropped
      n = 0;
      num = -1;
      prv = c;
      continue;
    }
    if (c == '\\' || c == '{' || c == '}' || c == ' ' || c == '\r' || c == '\n') {
      end = false;
      break;
    }
    if (n >= REDTXTMAX) {
      col[n] = 0;
      wrtlogf(app, "Report file: control word too long: \\%.40s...\n", col);
      return 0;
    }
    if (num < 0 && ((c >= '0' && c <= '9') || c == '-')) num = n;
    col[n++] = static_cast<char>(c);
    prv = c;
  }
  col[n] = 0;
  if (!end && c != ' ') putchr(app, fd, buf);
  *prm = 0;
  if (num >= 0) {
    bool ovf = false;
    *prm = redatol(col + num, &ovf);
    col[num] = 0;
    if (ovf) return redbad(app, col, "number out of range", *prm);
  }
  cpystrz(wrd, col, REDWRDSIZ);
  return 1;
}

int chkhdr(appctx* app, int fd, redbuf* buf) {
  app->wnd.appflg &= ~APF_LOCKED;
  uint8_t b[6];
  int n = 0;
  while (n < 6 && redchr(app, fd, buf, &b[n])) ++n;
  if (n < 6) return 0;
  bool lck = true;
  for (int i = 0; i < 6; ++i) lck = lck && b[i] == tglchr(static_cast<uint8_t>(khdr[i]));
  if (lck) {
    app->wnd.appflg |= APF_LOCKED;
    for (uint8_t& x : b) x = tglchr(x);
  }
  if (std::memcmp(b, khdr, 6) != 0) {
    app->wnd.appflg &= ~APF_LOCKED;
    return 0;
  }
  // Give the six back: they are read again by the main loop.
  if (buf->pos >= 6) {
    buf->pos = static_cast<uint16_t>(buf->pos - 6);
  } else {  // the first reads were short: read the file again from its start
    ::lseek(fd, 0, SEEK_SET);
    buf->cnt = buf->pos = REDBUFSIZ;
  }
  return 1;
}

// ---- the byte reader ----

int redchr(appctx* app, int fd, redbuf* buf, uint8_t* c) {
  if (buf->pos >= buf->cnt) {
    if (fd < 0) return 0;
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    app->red.filpos = at < 0 ? 0 : static_cast<int32_t>(at);
    uint16_t want = buf->cnt ? buf->cnt : REDBUFSIZ;
    ssize_t got = ::read(fd, buf->byt, want);
    if (got < 0) app->red.rederr = 1;  // a read error ends the input as a failure
    if (got <= 0) {
      buf->cnt = buf->pos = 0;
      return 0;
    }
    buf->cnt = static_cast<uint16_t>(got);
    buf->pos = 0;
    if (app->red.filsiz > 0) drwprgbar(app, static_cast<int>(int64_t(app->red.filpos) * 100 / app->red.filsiz));
    if (app->red.rered) {
      buf->pos = static_cast<uint16_t>(buf->cnt - 1);
      app->red.rered = 0;
    }
  }
  uint8_t b = static_cast<uint8_t>(buf->byt[buf->pos++]);
  *c = (app->wnd.appflg & APF_LOCKED) ? tglchr(b) : b;
  return 1;
}

void putchr(appctx* app, int fd, redbuf* buf) {
  if (buf->pos > 0) {
    --buf->pos;
    return;
  }
  if (fd < 0) {
    dspasrt(app, "Backup memory read", 3350, kmod);
    return;
  }
  // The byte lies at the end of the previous buffer: read that buffer again and go on at
  // its last byte.
  if (app->red.filpos < buf->cnt) {
    dspasrt(app, "Backup file read", 3366, kmod);
    return;
  }
  ::lseek(fd, app->red.filpos - buf->cnt, SEEK_SET);
  buf->pos = buf->cnt;
  app->red.rered = 1;
}

// ---- text readers ----

int redpln(appctx* app, int fd, redbuf* buf, char* out, uint16_t max, int nl, int* more) {
  int n = 0;
  *more = 0;
  uint8_t c;
  bool esc;
  while (redesc(app, fd, buf, &c, &esc)) {
    if (!esc && (c == '\\' || c == '{' || c == '}')) {
      putchr(app, fd, buf);
      break;
    }
    if (!nl && (c == '\r' || c == '\n')) continue;
    out[n++] = static_cast<char>(c);
    if (n >= max) {
      *more = 1;
      break;
    }
  }
  out[n] = 0;
  return n;
}

char* redlng(appctx* app, int fd, redbuf* buf, int nl) {
  char* txt = dupstr(app, "");
  char pc[81];
  int more = 1;
  while (txt && more) {
    int n = redpln(app, fd, buf, pc, 80, nl, &more);
    if (!n) break;
    char* t = catdup(app, txt, pc);
    fresiz(app, txt);
    txt = t;
  }
  if (!txt) {  // the rest of the text still belongs to the word
    while (more) more = redpln(app, fd, buf, pc, 80, nl, &more) > 0 && more;
  }
  return txt;
}

int redgrp(appctx* app, int fd, redbuf* buf, char* out, uint32_t lim) {
  uint32_t n = 0;
  int dep = 0;
  uint8_t c;
  bool esc;
  while (redesc(app, fd, buf, &c, &esc)) {
    if (!esc && c == '{') ++dep;
    if (!esc && c == '}' && --dep < 0) {
      putchr(app, fd, buf);
      out[n] = 0;
      return 1;
    }
    if (n + 1 >= lim) {
      out[n] = 0;
      return 0;
    }
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return 0;  // the input ended inside the group
}

void skpgrp(appctx* app, int fd, redbuf* buf) {
  int32_t bgn = app->red.dep;
  uint8_t c;
  bool esc;
  while (app->red.dep >= bgn && redesc(app, fd, buf, &c, &esc)) {
    if (esc) continue;
    if (c == '{') ++app->red.dep;
    if (c == '}') --app->red.dep;
  }
}

int redwrd(appctx* app, int fd, redbuf* buf, char* out, uint16_t size) {
  uint16_t n = 0;
  uint8_t c;
  while (redchr(app, fd, buf, &c)) {
    if (c == ' ') {
      if (n) break;
      continue;
    }
    if (c == '}') {
      putchr(app, fd, buf);
      break;
    }
    if (n + 1 < size) out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return n > 0;
}

int redbad(appctx* app, const char* word, const char* what, int32_t val) {
  char line[300];
  fmtstr(line, sizeof line, "Report file: \\%s: %s (%ld)", word, what, static_cast<long>(val));
  wrtlogln(app, line);
  // The box that follows says only that the file did not open: where no one reads the log
  // at once, the reason goes to stderr with the boxes' texts.
  if (noboxes(app)) wrtskpbox(line);
  return 0;
}

// ---- the main loop ----

namespace {

// The text that follows a known word: typed at the insertion point piece by piece.
int redwrdtxt(appctx* app, int fd, redbuf* buf, bool known) {
  char pc[REDTXTMAX + 1];
  int more = 1;
  while (more) {
    int n = redpln(app, fd, buf, pc, REDTXTMAX, 0, &more);
    if (!n || !known) continue;
    if (!app->red.cursct && fd >= 0) {
      // Text outside any section: the file is not a report definition of this system.
      if (app->red.hasver) dspmsg(app, MSG_EXCL, nullptr, S_UNXTXT, pc);
      return 0;
    }
    if (!typtxt(app, pc, app->curfnt)) return 0;
  }
  return 1;
}

}  // namespace

int prsrptrtf(appctx* app, int fd, redbuf* buf, int* badhdr) {
  redsta& r = app->red;
  rptses* ses = app->wnd.actses;
  *badhdr = 0;
  r.rederr = 0;
  if (!ses || !chkhdr(app, fd, buf)) {
    *badhdr = 1;
    return 0;
  }
  bool paste = (app->wnd.appflg & APF_PASTE) != 0;
  if (paste) {
    r.pspcnt = 0;
    r.pstord = 0;
    r.fstrow = 1;
    r.rowend = 0;
    pgh* p = ses->curpgh;
    r.cursty = p ? p->coldefidx : 0;
    coldef* cd = r.cursty < COLDEFSLOTS ? ses->coldefs[r.cursty] : nullptr;
    r.celcnt = r.cursty && p ? p->colidx : 0;
    r.coldef = r.cursty && cd ? cd->colcnt : 0;
    r.cursct = ses->edtobj;
  }
  r.instygrp = 0;
  uint8_t c;
  bool grpbgn = false;  // a group has just begun
  while (redchr(app, fd, buf, &c)) {
    if (c == '{') {
      ++r.dep;
    } else if (c == '}') {
      r.ownend = r.ownpar >= 0 && r.dep == r.ownpar;
      if (r.ownend)
        r.ownpar = -1;
      else
        --r.dep;
      r.sty = 0;
      r.wgt = 400;
      app->curclr = 0;
      if (paste && r.instygrp && r.dep == r.stydep) {
        r.instygrp = 0;
        if (!mrgpststy(app, r.cursty)) return 0;
      }
    } else if (c == '\\') {
      char wrd[REDWRDSIZ];
      int32_t prm = 0;
      int known = 0;
      if (!redtok(app, fd, buf, wrd, &prm)) return 0;
      if (!paste && grpbgn && (cmpstr(wrd, "qlwvar") == 0 || cmpstr(wrd, "qlwsct") == 0)) {
        --r.dep;  // an own group: not counted; it closes the one before it
        r.ownpar = r.dep;
      }
      if (!prcrtfkwd(app, fd, wrd, buf, prm, &known)) return 0;
      if (!redwrdtxt(app, fd, buf, known != 0)) return 0;
    }
    // Any other character (line ends, text after a group brace) is ignored.
    grpbgn = c == '{';
  }
  // A file that ends before its outermost group closes was cut short: a damaged file, never
  // a report that merely lacks its end. Its last brace may close the last own group or the
  // file, as the writer leaves own groups open. A paste is the clipboard's text, which may
  // end anywhere.
  if (!paste && r.dep > (r.ownend ? 1 : 0))
    return redbad(app, "rtf1", "the file ends inside its groups, cut short", r.dep);
  return r.rederr ? 0 : 1;
}

// ---- reading a file ----

void frefactbl(appctx* app) {
  for (auto& f : app->red.facs) {
    fresiz(app, f.nam);
    f = {};
  }
}

void rstredsta(appctx* app) {
  frefactbl(app);
  redchn* chn = app->red.subchn;
  app->red = redsta{};
  app->red.subchn = chn;
}

namespace {

// Every variable's references to queries by name point at the queries now.
void rslqryref(appctx* app, rptses* ses) {
  for (docobj* o = ses->dathed; o; o = o->nxt) {
    datobj* var = datrec(o);
    if (!var) continue;
    for (qryref* ref = var->qrylst; ref; ref = ref->nxt) {
      if (!ref->nam) continue;
      for (inp* q = ses->qryhed; q; q = q->nxt) {
        if (!q->nam || cmpstri(q->nam, ref->nam) != 0) continue;
        fresiz(app, ref->nam);
        ref->nam = nullptr;
        ref->qry = q;
        ++q->usecnt;
        if (q->dbstyp == DBS_BKT && q->bktsrc && q->bktsrc->var) addvblref(var, q->bktsrc->var);
        break;
      }
    }
  }
}

// The x of every column of the styles from 2 on: the widths and gutters before it.
void setcolpos(rptses* ses) {
  for (uint16_t i = 2; i < ses->coldefcnt && i < COLDEFSLOTS; ++i) {
    coldef* cd = ses->coldefs[i];
    if (!cd) continue;
    int32_t x = 0;
    for (uint16_t c = 0; c < cd->colcnt; ++c) {
      cd->col[c].x = x;
      x += cd->col[c].wid + cd->col[c].gtr;
    }
  }
}

// The command line's parameter values go to the parameters "<prefix>1", "<prefix>2", ...
void setcmdprm(appctx* app, rptses* ses) {
  for (uint16_t i = 0; i < app->xargcnt; ++i) {
    char nam[64];
    fmtstr(nam, sizeof nam, "%s%d", ses->prmnam ? ses->prmnam : lodresstr(app, S_PRMNAM), i + 1);
    docobj* o = fnddatobj(app, nam);
    datobj* var = o ? datrec(o) : nullptr;
    if (!var || !(var->stsflg & DSF_PRM) || !app->xarglst[i]) continue;
    // A date is read in the short-date form; one that does not read is kept as given, and
    // the run then says why it cannot use it.
    if (!putprmval(app, var, app->xarglst[i], nullptr)) {
      char* v = dupstr(app, app->xarglst[i]);
      if (!v) continue;
      fresiz(app, var->fml);
      var->fml = v;
    }
    var->stsflg |= DSF_ASK;  // given: it is not asked for
  }
}

}  // namespace

int lodrptfil(const char* filnam, rptses* ses, int qry, int keep) {
  appctx* app = ses->app;
  redsta& r = app->red;
  ses->rptflg |= RSF_BUSY;
  app->rdgrpt = 1;
  ses->rptflg &= ~RSF_CTRCOL;
  auto endbusy = [&] {
    ses->rptflg &= ~RSF_BUSY;
    app->rdgrpt = 0;
  };
  int fd = ::open(win::dosname(filnam ? filnam : "").c_str(), O_RDONLY);
  if (fd < 0) {
    dspmsg(app, MSG_EXCL, nullptr, S_OPNFIL, filnam ? filnam : "");
    endbusy();
    return 0;
  }
  redbuf buf;
  buf.byt = static_cast<char*>(malsiz(app, REDBUFSIZ));
  if (!buf.byt) {
    ::close(fd);
    endbusy();
    return 0;
  }
  buf.cnt = buf.pos = REDBUFSIZ;
  setprtori(app, 0);
  shobsy(app, 1);
  uint16_t rdg = ses->rptflg & RSF_NOUPD;
  ses->rptflg |= RSF_NOUPD;
  uint16_t snp = ses->snpstp;
  ses->snpstp = 0;
  app->curfnt = 1;
  ses->rptflg2 &= ~RSF2_RELOC;

  rstredsta(app);
  r.filsiz = getfilsiz(fd);
  setststxt(app, nullptr, 1);
  drwprgbar(app, 0);

  int bad = 0;
  int ok = prsrptrtf(app, fd, &buf, &bad);
  ::close(fd);
  fresiz(app, buf.byt);
  frefactbl(app);

  auto rstrdg = [&] { ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | rdg); };
  if (ok) {
    rslqryref(app, ses);
    if (ses->docroot && ses->docroot->chd) {
      ses->docroot->chd = static_cast<docobj*>(srtlst(ses->docroot->chd, cmpsct));
      fixobjlnk(app, ses->docroot->chd);
    }
    setcolpos(ses);
    setscrrng(app, ses->vwwid, ses->vwhgt);
    if (!keep) scrtomrg(app);
    // The folder of the file is where the next Open looks.
    if (filnam) {
      const char* sep = std::strrchr(filnam, '\\');
      if (const char* s2 = std::strrchr(filnam, '/'); s2 && (!sep || s2 > sep)) sep = s2;
      if (sep) {
        char dir[260];
        cpystrz(dir, filnam, static_cast<uint16_t>(std::min<size_t>(sep - filnam + 1, sizeof dir)));
        wrtinistr(app, "ReportDirectory", dir);
      }
    }
    if (app->xargcnt) setcmdprm(app, ses);
    if (qry) {
      if (!runrptqry(app, 1)) {
        endbusy();
        rstrdg();
        ok = 0;
      }
    } else {
      ses->rptflg2 |= RSF2_QRYPND;
    }
    if (ok) {
      docobj* fst = r.fstsct;
      if (!fst && ses->docroot)
        for (docobj* s = ses->docroot->chd; s && !fst; s = s->nxt)
          if (objsub(s) != SCT_BCK) fst = s;
      if (fst) setcursct(app, objsub(fst), 1);
      endbusy();
      rstrdg();
      if (!(ses->rptflg & RSF_CTRCOL) || !ctrcoldef(app, ses)) aplpagmrg(app, 0, ses);
    }
  } else {
    endbusy();
    rstrdg();
    freundvar();
    dspmsg(app, MSG_EXCL, nullptr, bad ? S_BADRPT : S_OPNFIL, filnam ? filnam : "");
    // Nothing of the half-read document is left, and no file name: no Save can write it
    // over the original.
    clrrptdoc(app, 1);
  }
  ses->snpstp = snp;
  // A report just read is unchanged, unless a data file was relocated while it was read.
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_CHANGED) | ((ses->rptflg2 & RSF2_RELOC) ? RSF_CHANGED : 0));
  shobsy(app, 0);
  if (app->wnd.frmwnd) win::InvalidateRect(app->wnd.frmwnd, nullptr, win::TRUE);
  return ok;
}

// ---- the report query ----

void updqrysql(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  for (inp* q = ses->qryhed; q; q = q->nxt) {
    if (q->flg & QRF_HAND) continue;
    if (char* s = maksql(q, 0)) {
      fresiz(app, q->sql);
      q->sql = s;
    }
  }
}

int runrptqry(appctx* app, int chk) {
  rptses* ses = app->wnd.actses;
  inp* q = ses ? ses->rptqry : nullptr;
  if (!q) return 1;  // a report without a query has nothing to ask
  prpqryidx(q);
  setststxt(app, lodresstr(app, S_QRYFLD), 0);
  // The query is connected before its SQL is made again: the names in it are written the
  // way its database wants them, which the connection tells.
  int ok = frtopn(ses, q);
  if (ok) updqrysql(app);
  ok = ok && qcqt(app);
  if (ok) ses->rptflg2 &= ~RSF2_QRYPND;
  // Fields left without a column are looked for by the field-mapping check, which comes
  // with the data-source commands; until then a run reports them.
  (void)chk;
  setststxt(app, nullptr, 1);
  return ok;
}

// ---- data files ----

int chktblfil(inp* qry, const char* path) {
  if (!path || !*path) return 0;
  if (qry && qry->dbstyp == DBS_BTR) return runsqlrow(qry, path);
  int fd = ::open(win::dosname(path).c_str(), O_RDONLY);
  if (fd < 0) return 0;
  ::close(fd);
  return 1;
}

int fnddbsfil(inp* qry) {
  appctx* app = qry ? qry->app : nullptr;
  if (!app || (qry->flg & QRF_HAND) || !chkdbsfil(app, qry->dbstyp)) return 0;
  rptses* ses = app->wnd.actses;
  int rpl = 0;
  for (auto* t = static_cast<qrytbl*>(static_cast<void*>(qry->tbllst.hed)); t;
       t = static_cast<qrytbl*>(static_cast<void*>(t->nxt))) {
    if (!t->nam || !*t->nam) continue;
    // A table named by a parameter is a placeholder: its file is known only at run time.
    if (isprmnam(app, t->nam)) continue;
    if (chktblfil(qry, t->nam)) continue;
    char nam[FILBADLEN];
    cpystrz(nam, t->nam, FILBADLEN);
    inp* cur = ses && ses->curqry ? ses->curqry : qry;
    char* flt = getdbsflt(app, cur->dbstyp);
    filbadprm prm{nam, 0, flt, qry};
    int r = rundlg(app, "DB_FILBAD", filbaddlg, reinterpret_cast<win::LPARAM>(&prm), 966);
    fresiz(app, flt);
    if (r != win::IDOK) return 0;
    char* p = dupstr(app, nam);
    if (!p) return rpl;
    if (ses) ses->rptflg2 |= RSF2_RELOC;
    fresiz(app, t->nam);
    t->nam = p;
    rpl = 1;
  }
  return rpl;
}

// ---- open reports ----

rptses* fndrptses(appctx* app, const char* filnam) {
  if (!filnam || !app->wnd.mdiclt) return nullptr;
  // The window's caption is the file's base name: after the last folder separator.
  const char* bas = filnam;
  for (const char* c = filnam; *c; ++c)
    if (*c == '\\' || *c == '/') bas = c + 1;
  for (win::HWND w = win::GetWindow(app->wnd.mdiclt, win::GW_CHILD); w; w = win::GetWindow(w, win::GW_HWNDNEXT)) {
    char cls[32], cap[260];
    if (!win::GetClassName(w, cls, sizeof cls) || cmpstr(cls, "QLWReport") != 0) continue;
    if (win::GetWindowText(w, cap, sizeof cap) <= 0 || cmpstri(cap, bas) != 0) continue;
    auto* ses = reinterpret_cast<rptses*>(win::GetWindowLongPtr(w, 0));
    if (ses && ses->wndknd == 1 && ses->rptfil && cmpstri(ses->rptfil, filnam) == 0) return ses;
  }
  return nullptr;
}

bool isopnrpt(appctx* app, const char* path) {
  struct stat tg;
  if (!path || !app->wnd.mdiclt || ::stat(path, &tg) != 0) return false;
  for (win::HWND w = win::GetWindow(app->wnd.mdiclt, win::GW_CHILD); w; w = win::GetWindow(w, win::GW_HWNDNEXT)) {
    char cls[32];
    if (!win::GetClassName(w, cls, sizeof cls) || cmpstr(cls, "QLWReport") != 0) continue;
    auto* ses = reinterpret_cast<rptses*>(win::GetWindowLongPtr(w, 0));
    struct stat st;
    if (ses && ses->rptfil && ::stat(win::dosname(ses->rptfil).c_str(), &st) == 0 && st.st_dev == tg.st_dev &&
        st.st_ino == tg.st_ino)
      return true;
  }
  return false;
}

// ---- subreports ----

namespace {

bool inchn(appctx* app, const rptses* ses) {
  for (redchn* c = app->red.subchn; c; c = c->up)
    if (c->ses == ses) return true;
  return false;
}

// A subreport file that cannot be opened where the report says: its new place, asked for
// and kept in the block. 0 only when memory runs out; after Cancel the block keeps its name
// and the open that follows says that the file cannot be opened.
int fndsubfil(appctx* app, subblk* sb) {
  if (chktblfil(nullptr, sb->filnam)) return 1;
  char nam[FILBADLEN];
  cpystrz(nam, sb->filnam ? sb->filnam : "", FILBADLEN);
  uint16_t len = 0;
  char* flt = makfilflt(app, nullptr, S_RPTFLT, &len);
  filbadprm prm{nam, 0, flt, nullptr};
  int r = rundlg(app, "DB_FILBAD", filbaddlg, reinterpret_cast<win::LPARAM>(&prm), 966);
  fresiz(app, flt);
  if (r != win::IDOK) return 1;
  char* p = dupstr(app, nam);
  if (!p) return 0;
  fresiz(app, sb->filnam);
  sb->filnam = p;
  return 1;
}

}  // namespace

int opnsubrpt(appctx* app, const char* filnam) {
  rptses* ses = app->wnd.actses;
  if (!ses) return opnrptfil(app, filnam, 0, 1);
  uint16_t hrz = ses->hrzpos, vrt = ses->vrtpos;
  txtedt edt = app->edt;
  ses->savpos = app->edt.inspos;
  int ok = opnrptfil(app, filnam, 0, 1);
  app->wnd.actses = ses;
  app->edt = edt;
  setscrpos(ses, hrz, 1);
  setscrpos(ses, vrt, 0);
  rstrptpos(ses);
  if (ses->vwwnd) win::ValidateRect(ses->vwwnd, nullptr);
  return ok;
}

int opnallsub(rptses* ses) {
  appctx* app = ses->app;
  if (!app || !ses->docroot || inchn(app, ses)) return 1;
  redchn me{ses, app->red.subchn};
  app->red.subchn = &me;
  rptses* act = app->wnd.actses;
  int ok = 1;
  for (docobj* s = ses->docroot->chd; s && ok; s = s->nxt) {
    sctatr* sa = sctrec(s);
    if (!sa) continue;
    sa->flg2 &= ~SCF2_SUBRPT;
    docobj* t = gettxtobj(app, s);
    for (pgh* p = t ? static_cast<txtdat*>(t->dat)->fstpgh : nullptr; p && ok; p = nxtpgh(p)) {
      if (!issubblk(p->fstblk)) continue;
      sa->flg2 |= SCF2_SUBRPT;
      subblk* sb = assub(p->fstblk);
      if (!sb->filnam) continue;
      rptses* sub = fndrptses(app, sb->filnam);
      if (!sub) {
        // The dialog and the open work for this report: it is the one that changes.
        app->wnd.actses = ses;
        if (!fndsubfil(app, sb) || !opnsubrpt(app, sb->filnam)) {
          ok = 0;
          break;
        }
        sub = fndrptses(app, sb->filnam);
      }
      if (sub && !opnallsub(sub)) ok = 0;
    }
  }
  app->wnd.actses = act;
  app->red.subchn = me.up;
  return ok;
}
