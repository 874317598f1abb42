// The report-file writer: the low-level write, escaped texts, the face table, and the
// writers of each part of a kdf file.
#include "document/winsav.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/winsql.h"
#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "document/winrtf.h"
#include "output/drwobj.h"
#include "shell/mcrdef.h"
#include "shell/windde.h"
#include "win16/gdi.h"

namespace {

constexpr const char* CRLF = "\r\n";

// The file words of the section kinds 0-7.
constexpr const char* ksctwrd[8] = {"BCK", "PHD", "RHD", "GHD", "BDY", "GFT", "RFT", "PFT"};

// A sequence of writes to one target that stops writing at the first failure; ok tells
// whether every write succeeded.
struct wout {
  appctx* app;
  int fd;
  bool ok = true;

  wout(appctx* a, int f) : app(a), fd(f) {}
  void str(const char* s) {
    if (ok) ok = wrtstr(app, fd, s) != 0;
  }
  void txt(const char* s) {
    if (ok) ok = wrttxtz(app, fd, s) != 0;
  }
  void txtn(const char* s, uint16_t n) {
    if (ok) ok = wrttxt(app, fd, s, n) != 0;
  }
  template <class... A>
  void fmt(const char* f, const A&... a) {
    if (!ok) return;
    char buf[300];
    win::wsprintfn(buf, sizeof buf, f, a...);
    ok = wrtstr(app, fd, buf) != 0;
  }
  // The result of a writer of a complete file: 1, or 0 after the failure message.
  int end() { return ok ? 1 : wrterr(app, fd); }
};

// The state of the paragraphs of one text: a row is open, the next paragraph is the first
// of a row after a row definition, the column of the last table paragraph, the last column
// a "\cell" ended. For RTF readers (rtf) every row has a row definition of its own and is
// closed by its last cell's paragraph ("\cell\row"); ended tells that the last paragraph
// closed a row so.
struct txtsta {
  rptses* ses = nullptr;
  bool open = false;
  bool fst = false;
  uint16_t prvcol = 0;
  int lstcol = -1;
  bool rtf = false;
  bool ended = false;
};

rptses* actses(appctx* app) { return app->wnd.actses; }

// The table style a paragraph names in the session, or null for a plain paragraph (and for
// a style the session does not have).
const coldef* pghsty(const rptses* ses, const pgh* p) {
  if (!p || p->coldefidx == 0 || p->coldefidx >= COLDEFSLOTS) return nullptr;
  return ses->coldefs[p->coldefidx];
}

const char* varnam(const varblk* f) { return f->var ? f->var->nam : f->varnam; }

// ---- runs ----

// The run's opening words: colour, weight, italic, underline, face and size.
void wrtrunfmt(wout& w, const blk* b, int unl) {
  appctx* app = w.app;
  if (b->clr)
    w.fmt("{\\cf%d", static_cast<int>(b->clr));
  else
    w.str("{");
  const fntent* f = b->fntidx < FNTMAX ? &app->fnttbl[b->fntidx] : nullptr;
  if (f && f->weight == 700) w.str("\\b");
  if (f && (f->flg & FNF_ITALIC)) w.str("\\i");
  if (unl || (f && (f->flg & FNF_UNDER))) w.str("\\ul");
  int num = f && f->reqfac[0] ? fndwrtfnt(app, f->reqfac) : -1;
  w.fmt("\\f%d\\fs%d ", num < 0 ? 0 : num, f ? f->pts * 2 : 20);
}

// A field block's group.
void wrtfldgrp(wout& w, const varblk* f) {
  w.str("{\\*\\varref ");
  w.txt(varnam(f));
  if (f->pic[0]) {
    w.str("\\pic ");
    w.txt(f->pic);
    w.str(" ");
  }
  if (f->fldflg & FLD_ONCE) w.str("\\oncpergrp");
  if (f->fldflg & FLD_TRIM) w.str("\\trmblk");
  if (f->fldflg & FLD_BLNK0) w.str("\\blkzer");
  w.str("}");
}

void wrtsubgrp(wout& w, const subblk* s) {
  w.str("{\\*\\subrpt ");
  w.txt(s->filnam);
  if (s->subflg & SUB_PAGBRK) w.str("\\pagbrkfst");
  if (s->subflg & SUB_RSTPAG) w.str("\\subrstpagno");
  if (s->subflg & SUB_MRG) w.str("\\submrg");
  int n = 0;
  for (const typrec* r = s->prmlst.hed; r; r = r->nxt) {
    ++n;
    const varblk* f = static_cast<const sublnk*>(r)->fld;
    if (!f) continue;
    w.fmt("\\subprm%d ", n);
    w.txt(varnam(f));
  }
  w.str("}");
}

// One block as its run (or subreport group); a text block from offset bgn, at most cnt
// characters.
void wrtblk(wout& w, blk* b, int unl, int fld, uint16_t bgn = 0, uint16_t cnt = 0xFFFF) {
  if (issubblk(b)) {
    wrtsubgrp(w, assub(b));
    return;
  }
  wrtrunfmt(w, b, unl);
  if (istxtblk(b)) {
    const txtblk* t = astxt(b);
    if (bgn < t->len) w.txtn(t->buf + bgn, static_cast<uint16_t>(std::min<int>(cnt, t->len - bgn)));
  } else if (isvarblk(b)) {
    const varblk* f = asvar(b);
    if (fld)
      wrtfldgrp(w, f);
    else if (f->val)
      w.txt(f->val->txt);
  }
  w.str("}");
}

// ---- paragraphs ----

void wrtalnwrd(wout& w, const pgh* p) {
  static constexpr char klet[] = "lrcj";
  w.fmt("\\q%c ", klet[(p->aln & 0xFF) & 3]);
  uint8_t mod = static_cast<uint8_t>(p->aln >> 8);
  if (mod == 1) w.str("\\txttrn ");
  if (mod == 2) w.str("\\txtrun ");
}

void wrtpghwrd(wout& w, const pgh* p) {
  wrtalnwrd(w, p);
  if (p->flg & PGF_NOBLK) w.str("{\\*\\no_blk}");
  if (p->linspc) w.fmt("\\sl-%d", static_cast<int>(p->linspc));
  if (p->elmvar) {
    w.str("{\\*\\elmpgh ");
    w.txt(varnam(p->elmvar));
    w.str("}");
  }
  if (p->flg & PGF_PAGBRK) w.fmt("\\page%s", CRLF);
}

// Border words; the range writer (rng) leaves out box, cell and round corners.
void wrtbrdwrd(wout& w, const pgh* p, bool rng) {
  uint16_t f = p->brdflg;
  uint16_t any = rng ? (BRD_TOP | BRD_BTM | BRD_LFT | BRD_RGT) : (BRD_BOX | BRD_TOP | BRD_BTM | BRD_LFT | BRD_RGT);
  if (!p->brdwid || !(f & any)) return;
  w.fmt("{\\*\\brdwid%d}", static_cast<int>(p->brdwid));
  if (!rng && (f & BRD_RND)) w.str("{\\*\\boxrnd}");
  if (!rng && (f & BRD_BOX)) w.str("\\box");
  if (f & BRD_TOP) w.str("\\brdrt");
  if (f & BRD_BTM) w.str("\\brdrb");
  if (f & BRD_LFT) w.str("\\brdrl");
  if (f & BRD_RGT) w.str("\\brdrr");
  if (!rng && (f & BRD_CEL)) w.str("\\brdcel");
  w.fmt("\\brdrs\\brdrw%d", static_cast<int>(p->brdwid));
}

// The row definition of a style, for RTF readers, and the style's number for ours.
void wrtrowdef(wout& w, const coldef* cd, uint16_t sty) {
  int g = cd->col[0].gtr / 2;
  w.fmt("\\trowd \\trgaph%d\\trleft-%d", g, g);
  for (uint16_t i = 1; i < cd->colcnt; ++i) w.fmt("\\cellx%d", static_cast<int16_t>(cd->col[i].x - g));
  const coldefcol& l = cd->col[cd->colcnt - 1];
  w.fmt("\\cellx%d", static_cast<int16_t>(l.x + l.wid + g));
  w.fmt("%s{\\*\\qlwcoldef%d}%s", CRLF, static_cast<int>(sty), CRLF);
}

// Before a row is closed: a row that ends before its last cell is reported (message S_ROWDIR);
// writing goes on.
void chkcelcnt(appctx* app, const txtsta& ts) {
  rowsta& row = app->wrt.row;
  const coldef* cd = row.sty < COLDEFSLOTS ? ts.ses->coldefs[row.sty] : nullptr;
  if (!cd) return;
  if (ts.lstcol + 1 != cd->colcnt) dspmsg(app, MSG_STOP, nullptr, S_ROWDIR, ts.lstcol, static_cast<int>(cd->colcnt));
}

void clsrow(wout& w, txtsta& ts, const char* tail) {
  chkcelcnt(w.app, ts);
  w.fmt("\\row%s", tail);
  ts.open = false;
}

// The section writer's paragraphs of one text (steps 3 to 7 of the section contents).
void wrtpghlst(wout& w, txtsta& ts, pgh* fst, int unl, int fld) {
  rowsta& row = w.app->wrt.row;
  for (pgh* p = fst; p && w.ok; p = nxtpgh(p)) {
    pgh* q = nxtpgh(p);
    const coldef* cd = pghsty(ts.ses, p);
    ts.ended = false;
    w.str("\\pard\\plain");
    if (cd) {
      // A row definition is written when none is, or when the one written is of another
      // style (a text that begins with another style than the last text ended with); for
      // RTF readers before every row.
      if (!row.def || row.sty != p->coldefidx || (ts.rtf && !ts.open)) {
        if (ts.open) clsrow(w, ts, "\r\n\\pard ");
        wrtrowdef(w, cd, p->coldefidx);
        row.sty = p->coldefidx;
        row.def = 1;
        ts.fst = true;
      }
      if (ts.open && p->colidx < ts.prvcol) clsrow(w, ts, "\r\n\\pard ");
      ts.prvcol = p->colidx;
      w.str("\\intbl ");
      if (ts.fst) {
        for (uint16_t c = 0; c < p->colidx; ++c) w.str("\\cell");
        ts.fst = false;
      }
      ts.open = true;
    } else {
      if (ts.open) clsrow(w, ts, "\r\n\\pard ");
      row.def = 0;
    }
    wrtpghwrd(w, p);
    for (blk* b = p->fstblk; b && w.ok; b = nxtblk(b)) wrtblk(w, b, unl, fld);
    wrtbrdwrd(w, p, false);
    const coldef* qd = pghsty(ts.ses, q);
    if (cd) {
      if (qd && q->coldefidx == p->coldefidx && q->colidx == p->colidx) {
        w.str("\\par");
      } else {
        uint16_t to = qd && q->coldefidx == p->coldefidx && q->colidx > p->colidx ? q->colidx : cd->colcnt;
        for (uint16_t c = p->colidx; c < to; ++c) w.str("\\cell");
        ts.lstcol = to - 1;
        if (ts.rtf && to == cd->colcnt) {
          clsrow(w, ts, q ? CRLF : "");
          ts.ended = true;
        }
      }
    } else if (q) {
      w.str("\\par");
    }
    if (qd && q->coldefidx != row.sty) {
      if (ts.open) clsrow(w, ts, CRLF);
      ts.fst = true;
      row.def = 0;
    }
  }
}

// ---- header pieces ----

const char* famwrd(uint8_t pitfam) {
  switch (pitfam & 0xF0) {
    case 0x10:
      return "roman";
    case 0x20:
      return "swiss";
    case 0x30:
      return "modern";
    case 0x40:
      return "script";
    case 0x50:
      return "decor";
    default:
      return "nil";
  }
}

void wrtstp(wout& w, const char* wrd, const dattim& d) {
  w.fmt("{\\%s \\yr%d\\mo%d\\dy%d\\hr%d\\min%d}", wrd, static_cast<int>(d.yea), static_cast<int>(d.mon),
        static_cast<int>(d.day), static_cast<int>(d.hou), static_cast<int>(d.min));
}

// A group of one word and its escaped text, written when the text is set.
void wrtgrptxt(wout& w, const char* open, const char* txt) {
  if (!txt || !*txt) return;
  w.str(open);
  w.txt(txt);
  w.str("}");
}

// ---- queries ----

// The number of a table entry: its position in the query's table list, from 0.
int tblnum(const inp* q, const qrytbl* t) {
  int n = 0;
  for (const typrec* r = q->tbllst.hed; r; r = r->nxt, ++n)
    if (r == t) return n;
  return 0;
}

// The delimiter and header-line words of a delimited-text query, a missing delimiter first
// taken from the settings.
void wrtqrydlm(wout& w, inp* q) {
  if (q->dbstyp != DBS_TXT) return;
  getqrytxtopt(q);
  if (q->dlm) {
    w.fmt("{\\*\\hdrlin%d} %s", static_cast<int>(q->hdrlin & 1), CRLF);
    if (q->dlm == '\t') {
      w.fmt("{\\*\\del TAB} %s", CRLF);
    } else {
      char d[2] = {q->dlm, 0};
      w.str("{\\*\\del ");
      w.txt(d);
      w.fmt("} %s", CRLF);
    }
  }
}

void wrtqrygen(wout& w, inp* q) {
  int n = 0;
  for (typrec* r = q->tbllst.hed; r; r = r->nxt, ++n) {
    auto* t = static_cast<qrytbl*>(r);
    w.str("{\\*\\qrytbl ");
    w.txt(t->nam);
    w.fmt("}%s", CRLF);
    if (t->idxspc && !(t->flg & QTF_IDXCRE)) {
      w.fmt("{\\*\\tblidx%d %d ", n, static_cast<int>(t->idxknd));
      w.txt(t->idxspc);
      w.fmt("}%s", CRLF);
    } else if (t->tmpidx && !(t->flg & QTF_TMPCRE)) {
      w.fmt("{\\*\\tmpidx%d %d ", n, static_cast<int>(t->idxknd));
      w.txt(t->tmpidx);
      w.fmt("}%s", CRLF);
    }
  }
  for (typrec* r = q->lnklst.hed; r; r = r->nxt) {
    auto* l = static_cast<qrylnk*>(r);
    w.str("{\\*\\qrylnk ");
    w.txt(l->dsptxt);
    for (const char* s : {l->tbl1, l->col1, l->tbl2, l->col2}) {
      w.str("\t");
      w.txt(s);
    }
    w.fmt("\t%d}%s", static_cast<int>(l->flg & 1), CRLF);
  }
  for (typrec* r = q->collst.hed; r; r = r->nxt) {
    auto* c = static_cast<qrycol*>(r);
    w.str("{\\*\\qrycol ");
    w.txt(c->nam);
    w.fmt("\t%d }%s", tblnum(q, c->tbl), CRLF);
  }
  for (typrec* r = q->cndlst.hed; r; r = r->nxt) {
    auto* c = static_cast<qrycnd*>(r);
    w.str("{\\*\\qrycnd ");
    w.txt(c->dsptxt);
    w.str("\t");
    w.txt(c->coltxt);
    w.fmt("\t%d\t%d\t", static_cast<int>(c->opr), static_cast<int>(c->flg));
    if (chknulopr(c->opr)) {
      w.fmt("} %s", CRLF);
    } else {
      w.txt(c->val);
      w.fmt("\t} %s", CRLF);
    }
  }
  for (typrec* r = q->srtlst.hed; r; r = r->nxt) {
    auto* o = static_cast<qryord*>(r);
    w.str("{\\*\\qryord ");
    w.txt(o->col && o->col->nam ? o->col->nam : o->colnam);
    w.fmt("\t%d %d }%s", o->col ? tblnum(q, o->col->tbl) : 0, static_cast<int>(o->flg & 1), CRLF);
  }
}

void wrtqrymaps(wout& w, inp* q) {
  for (typrec* r = q->fldmap.hed; r; r = r->nxt) {
    auto* m = static_cast<fldmap*>(r);
    w.str("{\\map ");
    w.txt(m->varnam);
    if (m->colnam) {
      w.str("\\mapcol ");
      w.txt(m->colnam);
    }
    if (m->tblnam) {
      w.str("\\maptbl ");
      w.txt(m->tblnam);
    }
    w.fmt("\\mapnum%d}%s", static_cast<int>(m->colnum), CRLF);
  }
}

// A group variable's name stands in a word list that the reader takes as it is: a name
// that holds a blank, a brace or a backslash cannot be written there without breaking the
// section's group, so it is left out of the list.
bool plnwrd(const char* s) {
  if (!s || !*s) return false;
  for (; *s; ++s)
    if (*s == ' ' || *s == '{' || *s == '}' || *s == '\\' || *s == '\r' || *s == '\n') return false;
  return true;
}

}  // namespace

// ---- low-level writes ----

int wrtfilbuf(appctx* app, int fd, const void* bytes, uint16_t count) {
  if (fd == WRTMEM) return wrtmemout(app, bytes, count) == count ? count : -1;
  return wrtlckfil(app, fd, bytes, count);
}

int wrtstr(appctx* app, int fd, const char* txt) {
  uint16_t n = qlwstrlen(txt);
  return !n || wrtfilbuf(app, fd, txt, n) == n;
}

int wrttxt(appctx* app, int fd, const char* txt, uint16_t len) {
  char buf[88];
  int n = 0;
  for (uint16_t i = 0; i < len; ++i) {
    char c = txt[i];
    if (c == '\\' || c == '{' || c == '}') buf[n++] = '\\';
    buf[n++] = c;
    if (n >= 78 || i + 1 == len) {
      if (wrtfilbuf(app, fd, buf, static_cast<uint16_t>(n)) != n) return 0;
      n = 0;
    }
  }
  return 1;
}

int wrttxtz(appctx* app, int fd, const char* txt) { return txt ? wrttxt(app, fd, txt, qlwstrlen(txt)) : 1; }

int wrterr(appctx* app, int fd) {
  if (fd == WRTMEM)
    dspnomem(app);
  else
    dspmsg(app, MSG_STOP, nullptr, S_WRTFIL);
  return 0;
}

// ---- the face table ----

int fndwrtfnt(appctx* app, const char* face) {
  for (int i = 0; i < FNTMAX; ++i) {
    wrtfntent& e = app->wrtfnt[i];
    if (!e.nam) {
      if (i < FNTMAX - 1) e.nam = dupstr(app, face);
      return -1;
    }
    if (std::strcmp(e.nam, face) == 0) return i;
  }
  return -1;
}

void frewrtfnt(appctx* app) {
  for (wrtfntent& e : app->wrtfnt) {
    fresiz(app, e.nam);
    e = wrtfntent{};
  }
}

// ---- the header ----

int chkcoldefuse(appctx* app, uint16_t sty) {
  rptses* ses = actses(app);
  if (!ses || !ses->sellst || !ses->sellst->chd) return 1;
  docobj* obj = ses->sellst->chd;
  auto uses = [sty](pgh* from, pgh* to) {
    for (pgh* p = from; p; p = nxtpgh(p)) {
      if (p->coldefidx == sty) return 1;
      if (p == to) break;
    }
    return 0;
  };
  if (objknd(obj) == OBJ_SCT) {
    docobj* txt = gettxtobj(app, obj);
    auto* td = txt ? static_cast<txtdat*>(txt->dat) : nullptr;
    return td ? uses(td->fstpgh, nullptr) : 0;
  }
  if (objknd(obj) == OBJ_TXT) {
    auto* td = static_cast<txtdat*>(obj->dat);
    if (!td || !td->sel || !td->sel->bgn.blk || !td->sel->end.blk) return 1;
    return uses(td->sel->bgn.blk->par, td->sel->end.blk->par);
  }
  return 1;
}

int wrtfilhdr(appctx* app, int fd, int full, int sav) {
  rptses* ses = actses(app);
  wout w(app, fd);
  frewrtfnt(app);
  w.fmt("{\\rtf1\\ansi%s", CRLF);
  w.str("{\\fonttbl");
  for (uint16_t i = 0; i < FNTMAX && w.ok; ++i) {
    const fntent& f = app->fnttbl[i];
    if (!f.reqfac[0] || fndwrtfnt(app, f.reqfac) != -1) continue;
    int num = fndwrtfnt(app, f.reqfac);
    if (num < 0) continue;  // no room left in the face table
    w.fmt("{\\f%d\\f%s ", num, famwrd(f.pitfam));
    w.txt(f.reqfac);
    w.str(";}");
  }
  w.fmt("}%s", CRLF);
  if (full) {
    w.str("{\\colortbl");
    for (win::COLORREF c : clrtbl) {
      if (c == win::RGB(255, 255, 255)) break;
      w.fmt("\\red%d\\green%d\\blue%d;", win::GetRValue(c), win::GetGValue(c), win::GetBValue(c));
    }
    w.fmt("}%s", CRLF);
    w.str("{\\info");
    wrtgrptxt(w, "{\\author ", ses->author);
    wrtgrptxt(w, "{\\title ", ses->title);
    if (sav) {
      wrtgrptxt(w, "{\\doccom ", ses->doccom);
      wrtstp(w, "creatim", ses->crtstp);
      wrtstp(w, "revtim", ses->revstp);
    }
    w.str("}");
    if (sav) w.fmt("%s{\\*\\qlwvern%d\\qlwsubn%d}", CRLF, 3, 0);
    w.fmt("%s\\paperw%d \\paperh%d \\margl%d \\margr%d \\margt%d \\margb%d", CRLF, static_cast<int>(ses->pagwid),
          static_cast<int>(ses->paghgt), static_cast<int>(ses->lftmrg), static_cast<int>(ses->pagwid) - ses->rgtedg,
          static_cast<int>(ses->topmrg), static_cast<int>(ses->btmmrg));
    if (ses->lndscp == 1) w.str("\\landscape");
    w.str(CRLF);
  }
  for (uint16_t s = 1; s < ses->coldefcnt && s < COLDEFSLOTS && w.ok; ++s) {
    const coldef* cd = ses->coldefs[s];
    if (!cd || std::strcmp(cd->nam, "_crstab") == 0) continue;
    if (!sav && !chkcoldefuse(app, s)) continue;
    // The clipboard text carries each style's index in the copied report, so that a paste
    // maps the paragraphs' style numbers to the styles it merges by index, not by order.
    if (!full)
      w.fmt("{\\*\\qlwcol%d ", static_cast<int>(s));
    else
      w.str("{\\*\\qlwcol ");
    w.txt(cd->nam);
    for (uint16_t c = 0; c < cd->colcnt; ++c) {
      const coldefcol& k = cd->col[c];
      w.fmt("{\\col%d %ld %ld %d %d %d}", static_cast<int>(c), static_cast<long>(k.x), static_cast<long>(k.wid),
            static_cast<int>(k.gtr), (k.flg / 2) & 1, (k.flg / 4) & 1);
    }
    w.fmt("}%s", CRLF);
  }
  if (full) {
    if (ses->rptflg & RSF_CTRCOL) w.str("{\\*\\ctrcol}");
    if (ses->rptflg2 & RSF2_HRZPAG) w.str("{\\*\\hrzpagbrk}");
  }
  if (full && sav) {
    if (ses->pgcolcnt > 1)
      w.fmt("\\cols%d \\colsx%d ", static_cast<int>(ses->pgcolcnt), static_cast<int>(ses->pgcolgap));
    // A report without a prefix has none written: an empty group would read back as an
    // empty prefix.
    if (ses->prmnam) {
      w.str("{\\*\\qlwprmnam ");
      w.txt(ses->prmnam);
      w.str("}");
    }
    if (ses->rptflg2 & RSF2_NORFRIDX) w.str("{\\*\\no_rfridx}");
    if (ses->rptflg2 & RSF2_IDXALWCRE) w.str("{\\*\\idxalwcre}");
  }
  w.fmt("%s\\sectd \\linex0 \\pard%s", CRLF, CRLF);
  app->wrt.row = rowsta{};
  app->wrt.rowlst = false;
  return w.end();
}

int wrtrpthdr(appctx* app, int fd, int sav) { return wrtfilhdr(app, fd, 1, sav); }

// ---- macros, variables, crosstab ----

int wrtdsc(appctx* app, int fd, const char* txt) {
  wout w(app, fd);
  w.str("{\\desc ");
  w.txt(txt);
  w.str("}");
  return w.ok;
}

int wrtvbl(appctx* app, int fd, uint16_t ord, docobj*, datobj* v) {
  wout w(app, fd);
  w.fmt("{\\v%d ", static_cast<int>(ord));
  w.txt(v->nam);
  if (v->kndflg & DKF_COL) w.fmt("\\colnum%d", static_cast<int>(v->colnum));
  if (v->colnam) {
    w.str("\\colnam ");
    w.txt(v->colnam);
  }
  if (v->len) w.fmt("\\len%d", static_cast<int>(v->len));
  bool prm = (v->stsflg & DSF_PRM) != 0;
  if (v->fml && !prm) {
    w.fmt("{\\expcr%d ", static_cast<int>(qlwstrlen(v->fml)));
    w.txt(v->fml);
    w.str("}");
  }
  if (prm) {
    if (v->dftprm) {
      w.str("{\\dftprm ");
      w.txt(v->dftprm);
      w.str("}");
    }
    w.str("\\prm ");
  }
  // A variable of any other type (none reaches the writer) gets no type word and reads
  // back as the reader's default.
  switch (v->typ) {
    case 0:
      w.str("\\int");
      break;
    case 1:
      w.str("\\txt");
      break;
    case 8:
      w.str("\\flt");
      break;
    case 10:
      w.str("\\dat");
      break;
    case 11:
      w.str("\\bkt");
      break;
    default:
      break;
  }
  if (v->desc && w.ok) w.ok = wrtdsc(app, fd, v->desc);
  w.fmt("}%s", CRLF);
  return w.ok;
}

int wrtrptvbl(appctx* app, int fd) {
  rptses* ses = actses(app);
  wout w(app, fd);
  for (mcrdef* m = ses->mcrhed; m && w.ok; m = static_cast<mcrdef*>(m->nxt)) {
    if (!m->src) continue;
    w.fmt("{\\*\\qlwmcr%d ", static_cast<int>(m->restyp));
    w.txt(m->nam);
    w.str("{\\mcrtxt ");
    w.txt(m->src);
    w.str("}");
    for (typrec* r = m->prmlst.hed; r; r = r->nxt)
      w.fmt("\\mcrprm%d", static_cast<int>(static_cast<mcrprm*>(r)->valtyp));
    if (m->desc && w.ok) w.ok = wrtdsc(app, fd, m->desc);
    w.fmt("}%s", CRLF);
  }
  if (!ses->dathed) return w.end();
  w.str("{\\*\\qlwvar ");
  uint16_t ord = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (docobj* o = ses->dathed; o && w.ok; o = o->nxt) {
      datobj* v = datrec(o);
      if (!v || ((v->kndflg & DKF_COL) != 0) != (pass == 0)) continue;
      w.ok = wrtvbl(app, fd, ord++, o, v);
    }
  }
  if (const crsdef* c = ses->crs) {
    for (const typrec* r = c->rowlst.hed; r; r = r->nxt) {
      w.str("{\\*\\ctrow ");
      w.txt(static_cast<const crsfld*>(r)->nam);
      w.str("}");
    }
    w.str("{\\*\\ctcol ");
    w.txt(c->colfld);
    w.fmt(" %d %ld}%s", static_cast<int>(c->grpknd), static_cast<long>(c->grpsiz), CRLF);
  }
  return w.end();
}

// ---- queries ----

int wrtqrymap(appctx* app, int fd, inp* q) {
  wout w(app, fd);
  wrtqrymaps(w, q);
  return w.ok;
}

int wrtqry(appctx* app, int fd, inp* q) {
  wout w(app, fd);
  if (q->dbstyp == 0) q->dbstyp = 1;
  w.str("{\\*\\qlwqry \\qrynam ");
  w.txt(q->nam);
  w.fmt("\\inptyp%d ", static_cast<int>(q->dbstyp));
  if (q->desc && w.ok) w.ok = wrtdsc(app, fd, q->desc);
  if (!(q->flg & QRF_SHOW)) w.str("\\no_shores ");
  // Also for SQL written by hand: the delimiter belongs to the data file, not to the SQL.
  wrtqrydlm(w, q);
  if (q->dbstyp == DBS_BKT) {
    w.str("{\\bktnam ");
    if (q->bktsrc) w.txt(varnam(q->bktsrc));
    w.str("} ");
  } else if (q->flg & QRF_HAND) {
    if (q->sql) {
      w.fmt("{\\qry%d ", static_cast<int>(qlwstrlen(q->sql)));
      w.txt(q->sql);
      w.str("} ");
    }
  } else {
    wrtqrygen(w, q);
  }
  wrtqrymaps(w, q);
  w.fmt("}%s", CRLF);
  return w.ok;
}

int wrtqrylst(appctx* app, int fd) {
  rptses* ses = actses(app);
  if (!ses->rptqry) return 1;
  int ok = wrtqry(app, fd, ses->rptqry);
  // The reader puts each query it reads at the head of the list: the other queries go out
  // from the list's tail, so that reading the file gives back the list in its order.
  std::vector<inp*> rest;
  for (inp* q = ses->qryhed; q; q = q->nxt)
    if (q != ses->rptqry) rest.push_back(q);
  for (auto q = rest.rbegin(); q != rest.rend() && ok; ++q) ok = wrtqry(app, fd, *q);
  return ok ? 1 : wrterr(app, fd);
}

// ---- sections ----

int wrtscthdr(appctx* app, int fd, docobj* sct) {
  const sctatr* a = sctrec(sct);
  wout w(app, fd);
  w.fmt("{\\*\\qlwsct {\\%s%ld ", ksctwrd[objsub(sct) & 7], static_cast<long>(sct->rct.btm - sct->rct.top));
  w.fmt("{\\sctrct%ld %ld %ld %ld}", static_cast<long>(sct->rct.lft), static_cast<long>(sct->rct.top),
        static_cast<long>(sct->rct.rgt), static_cast<long>(sct->rct.btm));
  static constexpr struct {
    uint16_t bit;
    const char* wrd;
  } kflg[] = {
      {SCF_UNLLST, "\\unllst "},
      {SCF_KEPTGR, "\\keptgr "},
      {SCF_PAGBRK, "\\pagbrk "},
      {SCF_TXTHGT, "\\txthgt "},
      {SCF_LBL, "\\lbl "},
      {SCF_RPTBRK, "\\rptbrk "},
      {SCF_KEPNXT, "\\kepnxt "},
      {SCF_RPLPAGFTR, "\\rplpagftr "},
      {SCF_RSTPAGNO, "\\rstpagno "},
      {SCF_BFRFSTPHD, "\\bfrfstphd "},
      {SCF_RPLFSTPHD, "\\rplfstphd "},
  };
  for (const auto& f : kflg)
    if (a->flg & f.bit) w.str(f.wrd);
  w.fmt("\\nstlev%d ", static_cast<int>(a->lvl));
  if (a->blkcnt) w.fmt("\\blkcnt%d ", static_cast<int>(a->blkcnt));
  if (a->shdcnt) w.fmt("\\shdcnt%d ", static_cast<int>(a->shdcnt));
  if (a->sctoff) w.fmt("\\sctoff%ld ", static_cast<long>(a->sctoff));
  if (a->prtmsg) {
    w.str("\\prtmsg ");
    w.txt(varnam(a->prtmsg));
    w.str(" ");
  }
  if (a->grpvbllst) {
    w.str("{\\grpvbllst");
    for (const grpvbl* g = a->grpvbllst; g; g = g->nxt) {
      if (!plnwrd(g->nam)) continue;
      w.str(" ");
      w.str(g->nam);
    }
    w.str("}");
  }
  if (a->grpby) w.fmt("{\\grpby%d %ld}", static_cast<int>(a->grpby), static_cast<long>(a->grpbyarg));
  w.fmt("}%s", CRLF);
  return w.end();
}

int wrtsctcnt(appctx* app, int fd, docobj* sct, int unl, int fld, int sav, int nat, bckrpt* rpt) {
  rowsta& row = app->wrt.row;
  const sctatr* a = sctrec(sct);
  txtsta ts;
  ts.ses = !sav && a && a->plcses ? a->plcses : actses(app);
  ts.rtf = !nat;
  if (ts.ses != row.ses) {
    row.ses = ts.ses;
    row.def = 0;
  }
  wout w(app, fd);
  for (docobj* c = sct->chd; c && w.ok; c = c->nxt) {
    switch (objknd(c)) {
      case OBJ_TXT: {
        auto* td = static_cast<txtdat*>(c->dat);
        ts.open = false;
        ts.fst = false;
        ts.prvcol = 0;
        ts.lstcol = -1;
        ts.ended = false;
        if (td) wrtpghlst(w, ts, td->fstpgh, unl, fld);
        app->wrt.rowlst = ts.open || ts.ended;
        if (ts.open)
          clsrow(w, ts, "");
        else if (!sav && !ts.ended)
          w.str("\\par");
        w.str(CRLF);
        break;
      }
      case OBJ_LIN: {
        if (nat) {
          const auto* l = static_cast<const lindat*>(c->dat);
          if (!l) break;
          w.fmt("{\\*\\qlwgrf {\\qlwlin %ld %ld %ld %ld %d %d}}%s", static_cast<long>(l->bgn.x),
                static_cast<long>(l->bgn.y), static_cast<long>(l->end.x), static_cast<long>(l->end.y),
                static_cast<int>(l->wid), static_cast<int>(l->clr), CRLF);
        } else if (w.ok && wrtlinpic(app, fd, c, sct, rpt) < 0) {
          w.ok = false;
        }
        break;
      }
      case OBJ_RCT: {
        if (nat) {
          const auto* r = static_cast<const rctdat*>(c->dat);
          if (!r) break;
          w.fmt("{\\*\\qlwgrf {\\qlwrct %ld %ld %ld %ld %d %d %d %d %d %d %d}}%s", static_cast<long>(c->rct.lft),
                static_cast<long>(c->rct.top), static_cast<long>(c->rct.rgt), static_cast<long>(c->rct.btm),
                static_cast<int>(r->brdwid), static_cast<int>(r->clr[0]), static_cast<int>(r->clr[1]),
                static_cast<int>(r->clr[2]), static_cast<int>(r->sty), (r->flg & 4) ? 1 : 0, (r->flg & 8) ? 1 : 0,
                CRLF);
        } else if (w.ok && wrtrctpic(app, fd, c, sct, rpt) < 0) {
          w.ok = false;
        }
        break;
      }
      case OBJ_BMP: {
        const auto* b = static_cast<const bmpdat*>(c->dat);
        if (!nat) {
          if (w.ok && wrtbmppic(app, fd, c, sct, rpt) < 0) w.ok = false;
          break;
        }
        if (!b) break;
        w.fmt("{\\*\\qlwgrf {\\qlwbmp %ld %ld %ld %ld %d %d %d %d %d %d %d ", static_cast<long>(c->rct.lft),
              static_cast<long>(c->rct.top), static_cast<long>(c->rct.rgt), static_cast<long>(c->rct.btm),
              static_cast<int>(b->ldr1), static_cast<int>(b->ldr2), static_cast<int>(b->val3), b->fld ? 1 : 0,
              (b->flg & BMF_NATURAL) ? 1 : 0, (b->flg & BMF_4) ? 1 : 0, (b->flg & BMF_8) ? 1 : 0);
        // A variable's picture names the variable, any other its file.
        if (b->fld)
          w.txt(varnam(b->fld));
        else if (b->filnam)
          w.txt(b->filnam);
        w.fmt("}}%s", CRLF);
        break;
      }
      default:
        break;
    }
  }
  return w.end();
}

int wrtrptend(appctx* app, int fd) { return wrtstr(app, fd, "}"); }

int chkrowlst(appctx* app) { return app->wrt.rowlst; }

// ---- the range writer (clipboard copies) ----

int wrtpghrng(appctx* app, int fd, txtsel* sel, pgh* fst, int fld, int tbl) {
  rowsta& row = app->wrt.row;
  blk* bgnblk = nullptr;
  blk* endblk = nullptr;
  uint16_t bgnoff = 0, endoff = 0;
  if (sel) {
    bgnblk = sel->bgn.blk;
    bgnoff = sel->bgn.off;
    endblk = sel->end.blk;
    endoff = sel->end.off;
    tbl = (sel->flg & TSF_ROWS) != 0;
    fst = bgnblk ? bgnblk->par : nullptr;
  } else if (fst) {
    bgnblk = fst->fstblk;
  }
  if (!fst || !bgnblk) return 1;
  rptses* ses = actses(app);
  if (ses != row.ses) {
    row.ses = ses;
    row.def = 0;
  }
  txtsta ts;
  ts.ses = ses;
  wout w(app, fd);
  bool done = false;
  for (pgh* p = fst; p && !done && w.ok; p = nxtpgh(p)) {
    const coldef* cd = tbl ? pghsty(ses, p) : nullptr;
    w.str("\\pard\\plain");
    if (p->flg & PGF_PAGBRK) w.fmt("\\page%s", CRLF);
    if (cd) {
      if (!row.def || row.sty != p->coldefidx) {
        if (ts.open) clsrow(w, ts, CRLF);
        wrtrowdef(w, cd, p->coldefidx);
        row.sty = p->coldefidx;
        row.def = 1;
      }
      if (ts.open && p->colidx < ts.prvcol) clsrow(w, ts, "\r\n\\pard ");
      ts.prvcol = p->colidx;
      w.str("\\intbl ");
      ts.open = true;
    } else {
      if (ts.open) clsrow(w, ts, "\r\n\\pard ");
      row.def = 0;
    }
    wrtpghwrd(w, p);
    blk* b = p == fst ? bgnblk : p->fstblk;
    for (; b && w.ok; b = nxtblk(b)) {
      bool isend = b == endblk;
      if (!istxtblk(b)) {
        if (isend) {  // a field or subreport at the end of the range is not copied
          done = true;
          break;
        }
        if (b == bgnblk && sel && bgnoff > 0) continue;  // the range starts after it
        wrtblk(w, b, 0, fld);
        continue;
      }
      uint16_t from = b == bgnblk ? bgnoff : 0;
      uint16_t cnt = isend ? static_cast<uint16_t>(endoff > from ? endoff - from : 0) : 0xFFFF;
      wrtblk(w, b, 0, fld, from, cnt);
      if (isend) {
        done = true;
        break;
      }
    }
    wrtbrdwrd(w, p, true);
    // A table paragraph ends its cell even at the end of the range (the row is left open);
    // another paragraph ends only when the range goes on.
    pgh* q = done ? nullptr : nxtpgh(p);
    const coldef* qd = tbl ? pghsty(ses, q) : nullptr;
    if (cd) {
      if (qd && q->coldefidx == p->coldefidx && q->colidx == p->colidx) {
        w.str("\\par");
      } else {
        w.str("\\cell");
        ts.lstcol = p->colidx;
      }
    } else if (q) {
      w.str("\\par");
    }
    if (!q) break;
    if (cd && qd && q->coldefidx != p->coldefidx && ts.open) {
      clsrow(w, ts, CRLF);
      row.def = 0;
    }
  }
  return w.ok;
}
