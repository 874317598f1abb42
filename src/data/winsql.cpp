// The SQL text generator and its name functions (see winsql.h).
//
// The generated text has one clause word or list item per line, each item after a TAB;
// lines end in carriage return and line feed. Two texts grow side by side: the stored and
// shown one, and the one that runs, which has "?" for every value from outside.
#include "data/winsql.h"

#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/rptprm.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "engine/engcvt.h"
#include "engine/engutl.h"
#include "win16/ansi.h"
#include "win16/window.h"

namespace {

constexpr const char* CRLF = "\r\n";

// The database type whose row answers for a query: type 19 is dBASE.
uint16_t rowtyp(const inp* q) { return q->dbstyp == 19 ? 3 : q->dbstyp; }
// Types 3 and 19 take the same paths here: index files in the from list, and number columns that
// may turn out to be yes/no columns.
bool dbftyp(const inp* q) { return q->dbstyp == 3 || q->dbstyp == 19; }

}  // namespace

// The prefix is compared without regard to case. An empty prefix or a null name gives false, so
// with no prefix set no name counts as a parameter. A name that is just the prefix counts as one.
bool isprmnam(appctx* app, const char* nam) {
  const char* pfx = getprmpfx(app);
  size_t n = std::strlen(pfx);
  if (!n || !nam || std::strlen(nam) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lwrchr(nam[i]) != lwrchr(pfx[i])) return false;
  return true;
}

namespace {

// A plain name: a letter, then letters, digits and "_".
bool plain(const char* s) {
  if (!s || !win::IsCharAlpha(*s)) return false;
  for (; *s; ++s)
    if (!win::IsCharAlphaNumeric(*s) && *s != '_') return false;
  return true;
}

// A name derived from a parameter's value, as the text that runs has it: plain names as
// they are, others in backquotes (each part of an owner-qualified name).
char* qteref(appctx* app, const char* nam) {
  if (plain(nam)) return dupstr(app, nam);
  // A backquote inside the name would end the quoting early, and an empty name cannot be quoted,
  // so both are refused with a message and null.
  if (std::strchr(nam, '`') || !*nam) {
    dspmsglog(app, MSG_EXCL, nullptr, S_PRMTBL, nam);
    return nullptr;
  }
  sqlbuf b;
  bool ok = apptxtbuf(app, &b, "`");
  // A dot closes one quoted part and opens the next: "own.my tab" becomes `own`.`my tab`. The dot
  // itself stays outside the quotes, so the owner and the table remain two names.
  for (const char* p = nam; *p && ok; ++p) {
    char c[2] = {*p, 0};
    ok = apptxtbuf(app, &b, *p == '.' ? "`.`" : c);
  }
  if (ok) ok = apptxtbuf(app, &b, "`");
  if (!ok) {
    fresiz(app, b.dat);
    return nullptr;
  }
  return b.dat;
}

// One generation: the shown text, the text that runs and its values.
struct gen {
  appctx* app;
  inp* q;
  // 0 generates with the parameters' values and also builds the text that runs. With 1, the
  // conditions show parameter names in brackets, and xqt and prm stay empty.
  uint16_t mode;
  uint16_t ntbl;  // the tables that are written: column references are qualified past one
  sqlbuf dsp, xqt;
  sqlprms prm;
  // Goes false at the first append that fails and stays false. The put calls then do nothing, so
  // callers may write several pieces and test ok once at the end.
  bool ok = true;

  void put(const char* s) { put2(s, s); }
  // d goes to the shown text and x to the one that runs. The two may differ only inside an item;
  // clause words and separators go through put, which keeps both texts in step.
  void put2(const char* d, const char* x) {
    if (!ok) return;
    ok = apptxtbuf(app, &dsp, d) && (mode != 0 || apptxtbuf(app, &xqt, x));
  }
  template <class... A>
  void fmt(const char* f, const A&... a) {
    // The formatted piece has to fit in 600 bytes, so this is for short options and not for values
    // of open length.
    char buf[600];
    fmtstr(buf, sizeof buf, f, a...);
    put(buf);
  }
  void sep() {
    put(",");
    put(CRLF);
    put("\t");
  }
  // For generations that failed. After a success the buffers and values belong to the caller or to
  // q->xqt and must not be freed here.
  void free() {
    fresiz(app, dsp.dat);
    fresiz(app, xqt.dat);
    fresqlprms(app, &prm);
    dsp = {}, xqt = {};
  }
};

// The short name of a table as column references use it, in both forms: the text that
// runs has a parameter's table as a quoted name.
bool tblref(gen& g, const char* nam, int ownmode, char** dsp, char** xqt) {
  *dsp = *xqt = nullptr;
  int isprm = 0;
  // May ask the user for the parameter's value. The result is borrowed, either nam itself or the
  // parameter's own text, and is not freed here.
  const char* t = gettblprm(g.app, nam, &isprm);
  if (!t) return false;
  char* s = gettblnam(g.q, t);
  if (!s) return false;
  char buf[100];
  // o may point into buf or at s itself, so both copies have to be made before s is freed.
  const char* o = ownmode ? qteownnam(g.q, s, buf) : s;
  *dsp = dupstr(g.app, o);
  *xqt = isprm ? qteref(g.app, s) : dupstr(g.app, o);
  fresiz(g.app, s);
  if (!*dsp || !*xqt) {
    fresiz(g.app, *dsp);
    fresiz(g.app, *xqt);
    return false;
  }
  return true;
}

// The quote that goes around column names in qualified references.
const char* colqte(const inp* q, int mode) {
  // Only database type 25 gets double quotes, and only in mode 1 with the exact-name flag set.
  // Otherwise the quote is an empty text that vanishes in the "%s.%s%s%s" formats.
  return mode == 1 && (q->app->wnd.appflg & APF_EXACTNAME) && q->dbstyp == 25 ? "\"" : "";
}

// A column reference in both forms.
bool colref(gen& g, const qrycol* col, int mode, char** dsp, char** xqt) {
  *dsp = *xqt = nullptr;
  appctx* app = g.app;
  char* c = qtesqlnam(col->nam, g.q);
  if (!c) return false;
  // With one table the bare column name is enough. c itself becomes the shown form here, so it
  // must not be freed on this path.
  if (g.ntbl <= 1) {
    *dsp = c;
    *xqt = dupstr(app, c);
    return *xqt != nullptr;
  }
  char *td, *tx;
  bool ok = col->tbl && col->tbl->nam && tblref(g, col->tbl->nam, mode == 1, &td, &tx);
  if (ok) {
    const char* qt = colqte(g.q, mode);
    char buf[600];
    // With two tables, a column NAME whose table comes from a parameter of value "my tab" is shown
    // as my tab.NAME and runs as `my tab`.NAME. For a table not taken from a parameter both forms
    // are the same.
    fmtstr(buf, sizeof buf, "%s.%s%s%s", td, qt, c, qt);
    *dsp = dupstr(app, buf);
    fmtstr(buf, sizeof buf, "%s.%s%s%s", tx, qt, c, qt);
    *xqt = dupstr(app, buf);
    ok = *dsp && *xqt;
    fresiz(app, td);
    fresiz(app, tx);
  }
  fresiz(app, c);
  if (!ok) {
    fresiz(app, *dsp);
    fresiz(app, *xqt);
  }
  return ok;
}

// Mode 1 asks colref for the owner and quote rules that the from list uses, so column references
// match the table names written there.
bool putcol(gen& g, const qrycol* col) {
  char *d, *x;
  if (!colref(g, col, 1, &d, &x)) return false;
  g.put2(d, x);
  fresiz(g.app, d);
  fresiz(g.app, x);
  return g.ok;
}

// A column of a table that can be read: the others are left out with their tables.
bool readable(const qrycol* c) { return !c->tbl || !(c->tbl->flg & QTF_COLERR); }

// Step 6: the from list.
bool putfrom(gen& g) {
  appctx* app = g.app;
  g.put(CRLF);
  g.put(" from ");
  g.put(CRLF);
  g.put("\t");
  bool first = true;
  for (auto* t = static_cast<qrytbl*>(static_cast<void*>(g.q->tbllst.hed)); t;
       t = static_cast<qrytbl*>(static_cast<void*>(t->nxt))) {
    // A table whose columns cannot be read is left out, and its separator with it.
    if (!(t->flg & QTF_COLERR)) {
      if (!first) g.sep();
      first = false;
      int isprm = 0;
      const char* nam = gettblprm(app, t->nam ? t->nam : "", &isprm);
      if (!nam) return false;
      char buf[100];
      // The result is either nam itself or buf, so it is used before buf goes out of scope and is
      // never freed.
      const char* o = qteownnam(g.q, nam, buf);
      if (isprm) {
        // The shown text has the value as it is, the text that runs has it quoted. The quoted copy
        // is a heap text owned here; null ends the generation.
        char* x = qtetblprm(g.q, nam);
        if (!x) return false;
        g.put2(o, x);
        fresiz(app, x);
      } else {
        g.put(o);
      }
      // A text source gets its reading options right after the table name, for example
      // (HEADERLINE=1,DELIMITER=';'). A tab is written as the word TAB. With no delimiter set the
      // options are left out.
      if (g.q->dbstyp == DBS_TXT && g.q->dlm) {
        if (g.q->dlm == '\t')
          g.fmt("(HEADERLINE=%d,DELIMITER=TAB)", g.q->hdrlin & 1);
        else
          g.fmt("(HEADERLINE=%d,DELIMITER='%c')", g.q->hdrlin & 1, g.q->dlm);
      }
      // An index specification with QTF_IDXCRE set is written only in mode 0, one without the mark
      // in both modes.
      if (dbftyp(g.q) && t->idxspc && (!(t->flg & QTF_IDXCRE) || g.mode == 0)) {
        char* idx = getidxprm(app, t->idxspc);
        if (!idx) return false;
        bool fromprm = isprmnam(app, t->idxspc);
        // An index path from a parameter stays inside its parentheses: an index file
        // that exists, with no character that could end the options.
        if (fromprm && (std::strpbrk(idx, "()'\"`") || !*idx)) {
          dspmsglog(app, MSG_EXCL, nullptr, S_PRMTBL, idx);
          fresiz(app, idx);
          return false;
        }
        g.put("(");
        g.put(idx);
        g.put(")");
        fresiz(app, idx);
      }
    }
  }
  return g.ok;
}

// Step 8: the links, each while complete.
bool putlinks(gen& g) {
  auto* l = static_cast<qrylnk*>(static_cast<void*>(g.q->lnklst.hed));
  // The first link decides: if it is incomplete, no where clause is written at all. putcnds makes
  // the same test to know whether "where" is already there, so the two tests must stay alike.
  if (!l || !chklnkful(l)) return true;
  appctx* app = g.app;
  const char* qt = (app->wnd.appflg & APF_EXACTNAME) && g.q->dbstyp == 25 ? "\"" : "";
  g.put(CRLF);
  g.put(" where ");
  g.put(CRLF);
  g.put("\t");
  // Stops at the first incomplete link, so complete ones behind it are not written either.
  for (; l && chklnkful(l); l = static_cast<qrylnk*>(static_cast<void*>(l->nxt))) {
    // One link takes two passes: the left side with its operator, then the right side. CUST.ID and
    // ORD.CID give "CUST.ID = ORD.CID", or "CUST.ID *= ORD.CID" when bit 1 of the link's flags is
    // set. Link columns are qualified whatever the number of tables.
    for (int side = 0; side < 2; ++side) {
      char* c = qtesqlnam(side ? l->col2 : l->col1, g.q);
      char *td = nullptr, *tx = nullptr;
      if (!c || !tblref(g, side ? l->tbl2 : l->tbl1, 1, &td, &tx)) {
        fresiz(app, c);
        return false;
      }
      const char* f = side ? "%s.%s%s%s" : (l->flg & 1) ? "%s.%s%s%s *= " : "%s.%s%s%s = ";
      char d[600], x[600];
      fmtstr(d, sizeof d, f, td, qt, c, qt);
      fmtstr(x, sizeof x, f, tx, qt, c, qt);
      g.put2(d, x);
      fresiz(app, c);
      fresiz(app, td);
      fresiz(app, tx);
    }
    auto* n = static_cast<qrylnk*>(static_cast<void*>(l->nxt));
    // Looks ahead with the same test as the loop, so " AND " is written only when another link
    // really follows.
    if (n && chklnkful(n)) {
      g.put(" AND ");
      g.put(CRLF);
      g.put("\t");
    }
  }
  return g.ok;
}

// A stored literal of a condition that is one text in single quotes: its content, with
// doubled quotes single again, in a new heap text; else null. A quote inside that is not
// doubled ends the text before its last quote ("'WA' OR B.STATE = 'OR'"): that literal is
// SQL, not one text.
char* litcontent(appctx* app, const char* v) {
  size_t n = v ? std::strlen(v) : 0;
  if (n < 2 || v[0] != '\'' || v[n - 1] != '\'') return nullptr;
  // The ++i steps over the second quote of a pair. A quote just before the closing one has no
  // partner left, as the closing quote must not count as one: 'ab'' gives null, while 'O''Neil'
  // passes.
  for (size_t i = 1; i + 1 < n; ++i)
    if (v[i] == '\'' && (i + 2 >= n || v[++i] != '\'')) return nullptr;
  sqlbuf b;
  // Appending nothing still allocates the buffer. The literal '' therefore gives an empty heap
  // text, which the caller can tell from null.
  if (!apptxtbuf(app, &b, "")) return nullptr;
  for (size_t i = 1; i + 1 < n; ++i) {
    char c[2] = {v[i], 0};
    // c already holds the quote, so skipping the second one of a pair leaves a single quote:
    // 'O''Neil' becomes O'Neil.
    if (v[i] == '\'' && v[i + 1] == '\'') ++i;
    if (!apptxtbuf(app, &b, c)) {
      fresiz(app, b.dat);
      return nullptr;
    }
  }
  return b.dat;
}

// One condition (step 9.1 to 9.4).
bool putcnd(gen& g, qrycnd* c) {
  appctx* app = g.app;
  // Resolves a column whose table is a parameter, and returns a heap copy in the plain case too,
  // so col is freed at the end on each path.
  char* col = getcndcol(app, g.q, c->coltxt ? c->coltxt : "");
  if (!col) return false;
  char opr[64];
  cpystrz(opr, lodresstr(app, c->opr), sizeof opr);
  bool ok = true;
  char d[700], x[700];
  if (chknulopr(c->opr)) {
    fmtstr(d, sizeof d, "%s %s", col, opr);
    g.put(d);
  } else if ((c->flg & 0x0F) == 2) {
    docobj* o = fnddatobj(app, c->val);
    datobj* p = o ? datrec(o) : nullptr;
    if (!p) {
      ok = false;
    } else if (g.mode == 1) {
      fmtstr(d, sizeof d, p->typ == DT_TXT ? "%s %s '[%s]'" : "%s %s [%s]", col, opr, c->val);
      g.put(d);
    } else if (!(p->stsflg & (DSF_ASK | DSF_SET)) && !getprmval(app, p)) {
      ok = false;
    } else {
      p->stsflg |= DSF_ASK;
      const char* v = p->fml ? p->fml : "";
      fmtstr(x, sizeof x, "%s %s ?", col, opr);
      if (p->typ == DT_TXT) {
        fmtstr(d, sizeof d, "%s %s '%s'", col, opr, v);
        // Each "?" needs its value added in the same order. Conditions are written one after
        // another and each adds at most one value, so the order of g.prm matches the question
        // marks.
        ok = addsqlprm(app, &g.prm, DT_TXT, v, 0);
        g.put2(d, x);
      } else if (p->typ == DT_DAT) {
        // cvtcnddat frees the text it is given. It gets a copy because v belongs to the parameter,
        // which needs it afterwards.
        char* cpy = dupstr(app, v);
        char* lit = cpy ? cvtcnddat(app, cpy, 1) : nullptr;
        ok = lit && bndprmval(app, DT_DAT, lit, &g.prm);
        if (ok) {
          fmtstr(d, sizeof d, "%s %s %s", col, opr, lit);
          g.put2(d, x);
        }
        fresiz(app, lit);
      } else if (!*v) {
        fmtstr(d, sizeof d, "%s %s 0", col, opr);
        g.put(d);
      } else {
        ok = bndprmval(app, p->typ, v, &g.prm);
        fmtstr(d, sizeof d, "%s %s %s", col, opr, v);
        if (ok) g.put2(d, x);
      }
    }
  } else {
    fmtstr(d, sizeof d, "(%s %s %s)", col, opr, c->val ? c->val : "");
    // A typed text in quotes runs as a value: its quotes may not be doubled inside.
    char* lit = (c->flg & 0x0F) == 0 && g.mode == 0 ? litcontent(app, c->val) : nullptr;
    if (lit) {
      fmtstr(x, sizeof x, "(%s %s ?)", col, opr);
      ok = addsqlprm(app, &g.prm, DT_TXT, lit, 0);
      g.put2(d, x);
      fresiz(app, lit);
    } else {
      g.put(d);
    }
  }
  fresiz(app, col);
  return ok && g.ok;
}

// Step 9: the conditions in one group.
bool putcnds(gen& g) {
  appctx* app = g.app;
  // Gives the first condition from r on that can be written. One whose parameter no longer exists
  // in the document is passed over and drops out with its connector.
  auto next = [&](typrec* r) {
    for (; r; r = r->nxt)
      if (chkcndprm(app, static_cast<qrycnd*>(r))) return static_cast<qrycnd*>(r);
    return static_cast<qrycnd*>(nullptr);
  };
  qrycnd* c = next(g.q->cndlst.hed);
  if (!c) return true;
  auto* l = static_cast<qrylnk*>(static_cast<void*>(g.q->lnklst.hed));
  // When putlinks has written a "where", the conditions join it with "and". The parentheses around
  // the whole group keep an "or" among the conditions from loosening the links.
  if (l && chklnkful(l)) {
    g.put(CRLF);
    g.put("\tand (");
  } else {
    g.put(CRLF);
    g.put(" where ");
    g.put(CRLF);
    g.put("\t(");
  }
  while (c) {
    if (!putcnd(g, c)) return false;
    c = next(c->nxt);
    if (c) {
      // The connector is kept with the condition that follows it, in the high four bits of its
      // flags: zero means "and", other values mean "or". c is already the next condition here.
      g.put((c->flg & 0xF0) ? " or " : " and ");
      g.put(CRLF);
      g.put("\t");
    }
  }
  g.put(")");
  return g.ok;
}

bool putorder(gen& g) {
  bool first = true;
  for (auto* o = static_cast<qryord*>(g.q->srtlst.hed); o; o = static_cast<qryord*>(o->nxt)) {
    // Columns of unreadable tables are skipped before the heading is written, so " order by "
    // appears only if at least one item follows.
    if (o->col && !readable(o->col)) continue;
    if (first) {
      g.put(CRLF);
      g.put(" order by ");
      g.put(CRLF);
      g.put("\t");
    } else {
      g.sep();
    }
    first = false;
    if (!o->col || !putcol(g, o->col)) return false;
    if (o->flg & 1) g.put(" DESC");
  }
  return g.ok;
}

bool putselect(gen& g) {
  appctx* app = g.app;
  g.put(" select ");
  g.put(CRLF);
  g.put("\t");
  bool first = true;
  // With columns chosen, just these are listed. With none, the columns of the tables are written
  // out one by one instead of a "*", which needs an active session and an open database
  // connection.
  if (g.q->collst.hed) {
    for (auto* c = static_cast<qrycol*>(static_cast<void*>(g.q->collst.hed)); c;
         c = static_cast<qrycol*>(static_cast<void*>(c->nxt))) {
      if (!readable(c)) continue;
      if (!first) g.sep();
      first = false;
      if (!putcol(g, c)) return false;
    }
    return g.ok;
  }
  rptses* ses = app->wnd.actses;
  if (!ses || !frtopn(ses, g.q)) return false;
  for (auto* t = static_cast<qrytbl*>(static_cast<void*>(g.q->tbllst.hed)); t;
       t = static_cast<qrytbl*>(static_cast<void*>(t->nxt))) {
    if (t->flg & QTF_COLERR) continue;
    // Reads the table's columns on first use. A failed read ends this generation; if it also set
    // QTF_COLERR, the next one leaves the table out.
    if (!(t->flg & QTF_COLRED) && !redtblcol(g.q, t)) return false;
    for (auto* c = static_cast<qrycol*>(static_cast<void*>(t->collst.hed)); c;
         c = static_cast<qrycol*>(static_cast<void*>(c->nxt))) {
      if (!first) g.sep();
      first = false;
      if (!putcol(g, c)) return false;
    }
  }
  return g.ok;
}

}  // namespace

int apptxtbuf(appctx* app, sqlbuf* buf, const char* txt) {
  // The length goes over in 32 bits, so a text too long for the buffer meets the size limit in
  // apptxtbufn and is not cut to 16 bits first.
  return apptxtbufn(app, buf, txt, static_cast<uint32_t>(std::strlen(txt)));
}

// Appends n bytes and a closing zero; txt need not end in zero itself. It must not point into this
// buffer, which may move as it grows. On 0 the buffer still belongs to the caller, who frees it.
int apptxtbufn(appctx* app, sqlbuf* buf, const char* txt, uint32_t n) {
  // "<=" keeps a byte for the closing zero. With cap 40, len 30 and n 10, the 10 free bytes are
  // not enough, and the buffer grows to 40 + 10 + 40 = 90. The extra 40 saves reallocations for
  // small pieces.
  if (!buf->dat || static_cast<uint32_t>(buf->cap - buf->len) <= n) {
    uint32_t cap = buf->dat ? buf->cap + n + 40u : (n + 1 > 40 ? n + 1 : 40u);
    // Capacity and length are 16-bit fields. The sum is made in 32 bits and tested before it is
    // narrowed.
    if (cap > 0xFFF0) {
      dspnomem(app);
      return 0;
    }
    auto* d = static_cast<char*>(buf->dat ? relsiz(app, buf->dat, static_cast<uint16_t>(cap))
                                          : malsiz(app, static_cast<uint16_t>(cap)));
    if (!d) return 0;
    buf->dat = d;
    buf->cap = static_cast<uint16_t>(cap);
  }
  std::memcpy(buf->dat + buf->len, txt, n);
  buf->len = static_cast<uint16_t>(buf->len + n);
  buf->dat[buf->len] = 0;
  return 1;
}

// Returns the shown text, which the caller then owns, or null. Hand-written queries and queries
// without tables have nothing to generate.
char* maksql(inp* q, uint16_t mode) {
  appctx* app = q->app;
  if ((q->flg & QRF_HAND) || q->tblcnt == 0) return nullptr;
  int cnt = 0;
  for (auto* t = static_cast<qrytbl*>(static_cast<void*>(q->tbllst.hed)); t;
       t = static_cast<qrytbl*>(static_cast<void*>(t->nxt))) {
    if (t->flg & QTF_COLERR) continue;
    // Resolves the table names first, so that missing or refused parameters end the generation
    // before references are pruned or text is written.
    if (!gettblprm(app, t->nam ? t->nam : "")) return nullptr;
    ++cnt;
  }
  // Columns, sort entries and links that refer to removed tables have to go before the clauses are
  // written from these lists.
  if (!cnt || !prnqryref(q)) return nullptr;
  gen g{app, q, mode, static_cast<uint16_t>(cnt)};
  // The calls stand in clause order and stop at the first failure. putcnds depends on putlinks
  // having run before it, as it continues that where clause.
  bool ok = putselect(g) && putfrom(g) && putlinks(g) && putcnds(g) && putorder(g) && g.ok;
  if (!ok) {
    g.free();
    return nullptr;
  }
  q->flg &= static_cast<uint16_t>(~QRF_FAIL);
  if (mode == 0) {
    // What runs for this text.
    auto* x = static_cast<xqtsql*>(malsiz(app, sizeof(xqtsql)));
    char* src = x ? dupstr(app, g.dsp.dat) : nullptr;
    if (!src) {
      fresiz(app, x);
      g.free();
      return nullptr;
    }
    // The new record takes over the text that runs and its values, and src is a copy of the shown
    // text they belong to. The old record is freed only now, so a failed generation leaves q->xqt
    // as it was.
    x->src = src;
    x->sql = g.xqt.dat;
    x->prm = g.prm;
    frexqt(app, q->xqt);
    q->xqt = x;
  }
  return g.dsp.dat;
}

// Returns a new heap text that the caller frees; a null name counts as empty. For the listed types
// the part up to the first dot is the owner and is dropped: "dbo.cust" gives "cust".
char* gettblnam(inp* qry, const char* nam) {
  appctx* app = qry->app;
  if (!nam) nam = "";
  switch (qry->dbstyp) {
    case 24:
    case 25:
    case 29:
    case 30:
    case 31:
    case 32:
    case 51:
    case 52:
    case 53: {
      const char* dot = std::strchr(nam, '.');
      return dupstr(app, dot ? dot + 1 : nam);
    }
    default:
      break;
  }
  if (!chkdbsfil(app, rowtyp(qry))) return dupstr(app, nam);
  // The file's name after its folder: a DOS name has backslashes, a Linux one slashes.
  const char* fil = nam;
  for (const char* c = nam; *c; ++c)
    if (*c == '\\' || *c == '/') fil = c + 1;
  // The search starts at the file name, so dots in folder names do not matter: "../data/cust.dbf"
  // gives "cust".
  const char* dot = std::strchr(fil, '.');
  return dot ? dupstrn(app, fil, static_cast<uint16_t>(dot - fil)) : dupstr(app, fil);
}

char* qtesqlnam(const char* nam, inp* q) {
  appctx* app = q->app;
  if (!nam || !*nam) return nullptr;
  uint16_t typ = rowtyp(q);
  // The name stays bare only when chklwrchr finds nothing in it and chkidnam accepts it; otherwise
  // it goes into backquotes. Database types that are not in the table skip both quoting rules and
  // get a plain copy.
  if (fnddbsidx(app, typ) >= 0 && chkdbsqte(app, typ)) {
    char* cpy = dupstr(app, nam);
    if (!cpy) return nullptr;
    bool bare = !chklwrchr(cpy) && chkidnam(app, cpy, 0, 1);
    fresiz(app, cpy);
    if (!bare) {
      char buf[300];
      fmtstr(buf, sizeof buf, "`%s`", nam);
      return dupstr(app, buf);
    }
  }
  if (fnddbsidx(app, typ) >= 0 && chkdbsown(app, typ)) {
    uint16_t n = qlwstrlen(nam);
    // The name is changed in place by fmtdbsnam, so the buffer has room for two more characters
    // besides the closing zero.
    auto* b = static_cast<char*>(malsiz(app, static_cast<uint16_t>(n + 3)));
    if (!b) return nullptr;
    cpystr(b, nam);
    if (!fmtdbsnam(q, b)) {
      fresiz(app, b);
      return nullptr;
    }
    return b;
  }
  return dupstr(app, nam);
}

// A condition without a parameter passes. One that names a parameter passes only while the
// document has an object of that name.
int chkcndprm(appctx* app, const qrycnd* cnd) {
  if (chknulopr(cnd->opr) || (cnd->flg & 0x0F) != 2) return 1;
  return fnddatobj(app, cnd->val) != nullptr;
}

int chknulopr(uint16_t opr) { return opr == S_OPNUL || opr == S_OPNOTNUL; }

int chkselsql(const char* txt) {
  if (!txt) return 0;
  while (*txt == ' ' || *txt == '\t' || *txt == '\r' || *txt == '\n') ++txt;
  static const char sel[] = "select";
  // A text shorter than the word fails at its closing zero, so nothing behind it is read. Only
  // these six letters are compared, in either case.
  for (int i = 0; i < 6; ++i)
    if (lwrchr(txt[i]) != sel[i]) return 0;
  return 1;
}

char* makcolref(inp* q, const qrycol* col, int mode) {
  // The generation serves only to carry the query and the table count into colref; no text is
  // written to it. The count includes unreadable tables, which maksql leaves out of its own.
  gen g{q->app, q, 1, q->tblcnt};
  char *d, *x;
  if (!colref(g, col, mode, &d, &x)) return nullptr;
  fresiz(q->app, x);
  return d;
}

// Compares addresses and never reads through rec, so a pointer to a record that has left the list
// can be tested. Null gives 0.
int chklstmem(const lst* l, const typrec* rec) {
  for (const typrec* r = l->hed; r; r = r->nxt)
    if (r == rec) return 1;
  return 0;
}

// Gives 1 when found, 0 when not and -1 when no name could be made. Short names of the stored
// table names are compared, so nam has to be a short name too, and a table from a parameter is
// found by the parameter's name and not by its value.
int fndqrytbl(inp* q, const char* nam, qrytbl** out) {
  *out = nullptr;
  for (auto* t = static_cast<qrytbl*>(static_cast<void*>(q->tbllst.hed)); t;
       t = static_cast<qrytbl*>(static_cast<void*>(t->nxt))) {
    char* s = gettblnam(q, t->nam);
    if (!s) return -1;
    bool eq = nam && cmpstr(s, nam) == 0;
    fresiz(q->app, s);
    if (eq) {
      *out = t;
      return 1;
    }
  }
  return 0;
}

// Returns 0 only when a table lookup fails. References that no longer fit are removed, which is
// not a failure.
int prnqryref(inp* q) {
  appctx* app = q->app;
  for (typrec* r = q->collst.hed; r;) {
    // The successor is fetched first because the record may be unlinked and freed before the loop
    // goes on.
    typrec* nxt = r->nxt;
    auto* c = static_cast<qrycol*>(r);
    if (!chklstmem(&q->tbllst, c->tbl)) {
      dellstnod(&q->collst, c);
      frerec(app, c);
    }
    r = nxt;
  }
  for (typrec* r = q->srtlst.hed; r;) {
    typrec* nxt = r->nxt;
    auto* o = static_cast<qryord*>(r);
    if (!o->col || !chklstmem(&q->tbllst, o->col->tbl)) {
      if (o->colnam && o->tblnam) dspmsg(app, MSG_EXCL, nullptr, S_SRTNOFLD, o->colnam, o->tblnam);
      dellstnod(&q->srtlst, o);
      frerec(app, o);
    }
    r = nxt;
  }
  for (typrec* r = q->lnklst.hed; r;) {
    typrec* nxt = r->nxt;
    auto* l = static_cast<qrylnk*>(r);
    qrytbl *t1, *t2;
    int a = fndqrytbl(q, l->tbl1, &t1);
    // If the first lookup ran out of memory, the second is not tried. A link goes only when one of
    // its tables is surely absent, not when the search itself failed.
    int b = a < 0 ? -1 : fndqrytbl(q, l->tbl2, &t2);
    if (a < 0 || b < 0) return 0;
    if (!a || !b) {
      dellstnod(&q->lnklst, l);
      frerec(app, l);
    }
    r = nxt;
  }
  return 1;
}

int chklnkful(const qrylnk* l) { return l && l->tbl1 && l->col1 && l->tbl2 && l->col2; }

// Returns nam itself when no quoting applies, else buf, which must have 100 bytes. The caller
// frees neither result.
const char* qteownnam(inp* q, const char* nam, char* buf) {
  appctx* app = q->app;
  const char* dot = nam ? std::strchr(nam, '.') : nullptr;
  if (!(app->wnd.appflg & APF_EXACTNAME) || (q->dbstyp != 25 && q->dbstyp != 51) || !dot) return nam;
  const size_t cap = 100;
  auto fits = [&](size_t more) { return std::strlen(buf) + more < cap; };
  buf[0] = 0;
  size_t own = static_cast<size_t>(dot - nam);
  if (own < cap) {
    std::memcpy(buf, nam, own);
    buf[own] = 0;
  }
  if (fits(2)) std::strcat(buf, ".\"");
  const char* tbl = dot + 1;
  // What follows a blank stays outside the quotes: dbo.cust c becomes dbo."cust" c. A piece is
  // added only if it fits together with the closing zero.
  const char* blank = std::strchr(tbl, ' ');
  size_t tl = blank ? static_cast<size_t>(blank - tbl) : std::strlen(tbl);
  if (fits(tl)) std::strncat(buf, tbl, tl);
  if (fits(1)) std::strcat(buf, "\"");
  if (blank && fits(std::strlen(blank))) std::strcat(buf, blank);
  return buf;
}

// Gives a plain name back unchanged and a parameter's value in place of its name. The result is
// borrowed, so callers copy what they keep. Null means an unknown parameter, no value, or a
// parameter that is not text; a null name also gives null.
const char* gettblprm(appctx* app, const char* nam, int* isprm) {
  if (isprm) *isprm = 0;
  if (!nam || !isprmnam(app, nam)) return nam;
  if (isprm) *isprm = 1;
  docobj* o = fnddatobj(app, nam);
  if (!o) {
    dspmsg(app, MSG_EXCL, nullptr, S_DELPRM, nam);
    return nullptr;
  }
  datobj* p = datrec(o);
  if (!(p->stsflg & (DSF_ASK | DSF_SET))) {
    if (!getprmval(app, p)) return nullptr;
    p->stsflg |= DSF_ASK;
  }
  return p->typ == DT_TXT ? p->fml : nullptr;
}

char* getcndcol(appctx* app, inp* q, const char* coltxt) {
  if (!isprmnam(app, coltxt)) return dupstr(app, coltxt);
  // The last dot separates table and column. With pTab a parameter, "pTab.STATE" is cut to "pTab"
  // for the lookup, and its value C:\DATA\CUST.DBF gives CUST.STATE on a file database.
  const char* dot = std::strrchr(coltxt, '.');
  if (!dot) return nullptr;
  char tbl[300];
  cpystrz(tbl, coltxt,
          static_cast<uint16_t>(dot - coltxt + 1 < static_cast<int>(sizeof tbl) ? dot - coltxt + 1 : sizeof tbl));
  const char* t = gettblprm(app, tbl);
  if (!t) return nullptr;
  char* s = gettblnam(q, t);
  if (!s) return nullptr;
  char buf[600];
  fmtstr(buf, sizeof buf, "%s.%s", s, dot + 1);
  fresiz(app, s);
  return dupstr(app, buf);
}

char* getidxprm(appctx* app, const char* idx) {
  if (!isprmnam(app, idx)) return dupstr(app, idx);
  // A parameter may stand for the folder: with pDir a parameter of value C:/DATA, "pDir/CUST.NDX"
  // gives C:/DATA/CUST.NDX. Without a slash the whole text is the parameter, and its value is the
  // index.
  const char* sl = std::strrchr(idx, '/');
  char nam[300];
  cpystrz(nam, idx,
          static_cast<uint16_t>(sl ? (sl - idx + 1 < static_cast<int>(sizeof nam) ? sl - idx + 1 : sizeof nam)
                                   : sizeof nam));
  const char* v = gettblprm(app, nam);
  if (!v) return nullptr;
  if (!sl) return dupstr(app, v);
  char buf[600];
  fmtstr(buf, sizeof buf, "%s/%s", v, sl + 1);
  return dupstr(app, buf);
}

// Takes over txt and frees it even when the conversion fails, so the caller must not use it again.
// Direction 1 converts to the SQL form, other values convert back.
char* cvtcnddat(appctx* app, char* txt, int dir) {
  char* r = dir == 1 ? cvtdatsql(app, txt) : cvtsqldat(app, txt);
  fresiz(app, txt);
  return r;
}

int redtblcol(inp* q, qrytbl* tbl) {
  appctx* app = q->app;
  // A table already known to be unreadable is not tried again. It counts as done, and its column
  // list stays as it is.
  if (tbl->flg & QTF_COLERR) return 1;
  // The reading runs on a copy of the query with cursors of its own and no prepared record, so the
  // statement, flags and text of q are not replaced by the ones used here.
  inp cpy = *q;
  cpy.flg = static_cast<uint16_t>((cpy.flg & ~QRF_FAIL) & ~QRF_HAND);
  cpy.cur = 0;
  cpy.catcur = 0;
  cpy.xqt = nullptr;
  // When chkdbscur denies the database type, the query's open cursor is closed before the new one
  // opens. The cached rows go with it, and the query window is repainted because they are no
  // longer shown.
  if (q->cur && !chkdbscur(app, q->dbstyp)) {
    frtclsqry(q);
    frelst(app, &q->rowcac);
    q->flg &= static_cast<uint16_t>(~QRF_SHOW);
    if (rptses* ses = app->wnd.actses; ses && ses->qrywnd) win::InvalidateRect(ses->qrywnd, nullptr, win::TRUE);
  }
  char sql[700];
  if (q->dbstyp == DBS_TXT) {
    getqrytxtopt(q);
    if (q->dlm == '\t')
      fmtstr(sql, sizeof sql, "select * from %s (HEADERLINE=%d,DELIMITER=TAB)%s", tbl->nam, q->hdrlin & 1, CRLF);
    else
      fmtstr(sql, sizeof sql, "select * from %s (HEADERLINE=%d,DELIMITER='%c')%s", tbl->nam, q->hdrlin & 1, q->dlm,
             CRLF);
  } else {
    int isprm = 0;
    const char* nam = gettblprm(app, tbl->nam, &isprm);
    if (!nam) return 0;
    char buf[100];
    char* x = isprm ? qtetblprm(q, nam) : nullptr;
    if (isprm && !x) return 0;
    fmtstr(sql, sizeof sql, "select * from %s", x ? x : qteownnam(q, nam, buf));
    fresiz(app, x);
  }
  // sql is a local array, so the copy must not be used after this function ends.
  cpy.sql = sql;
  uint16_t n = 0;
  if (!frtnumcol(&cpy, &n)) {
    // The mark makes the generator leave out this table with its columns and sort entries from now
    // on.
    tbl->flg |= QTF_COLERR;
    if (cpy.cur) clsqrycur(&cpy);
    return 0;
  }
  lst neu;
  bool all = true;
  for (uint16_t i = 1; i <= n; ++i) {
    const char* nam;
    uint8_t typ;
    uint16_t len;
    if (!frtcoltyp(&cpy, i, &nam, &typ, &len)) {
      all = false;
      continue;
    }
    if (dbftyp(q) && typ == DT_NUM && odbcniy(&cpy, i)) typ = DT_BOL;
    qrycol* c = nullptr;
    for (typrec* r = tbl->collst.hed; r && !c; r = r->nxt)
      if (static_cast<qrycol*>(r)->nam && cmpstr(static_cast<qrycol*>(r)->nam, nam) == 0) c = static_cast<qrycol*>(r);
    // A known column keeps its record, so pointers to it stay valid, and only its datatype is
    // refreshed. It moves to the new list at once, so a second result column of the same name
    // cannot take the same record.
    if (c) {
      dellstnod(&tbl->collst, c);
    } else {
      c = crestrsiz<qrycol>(app, STR_QRYCOL);
      if (!c || !(c->nam = dupstr(app, nam))) {
        if (c) frerec(app, c);
        all = false;
        continue;
      }
      c->tbl = tbl;
    }
    c->dattyp = typ;
    inslsttal(&neu, c);
  }
  clsqrycur(&cpy);
  // What is still in the old list are columns the table no longer has. They are freed before the
  // new list takes its place.
  frelst(app, &tbl->collst);
  tbl->collst = neu;
  // After a partial read the columns found are kept, but without QTF_COLRED, so the next use reads
  // the table again.
  if (!all) return 0;
  tbl->flg |= QTF_COLRED;
  return 1;
}
