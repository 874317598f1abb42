// Table rows and the editing operations on rows, ranges, fields, subreports and pastes.
#include "document/qlwtxtut.h"

#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/qlwgen.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "output/txtedt.h"
#include "output/wintxt.h"
#include "shell/wincmd.h"

// Edits the active report's text in terms of table rows, selected ranges, fields, subreports and
// pasted paragraphs. The row operations find a row's two ends with getrowfst and getrowlst, change
// the paragraph list, and finish in redisplay. A paste runs from inspghlst through typpgh, which
// replays characters as typed input and hands fields and subreports to insrefblk and inssubrpt.
// The operations share the insertion point, the anchor and the text's first paragraph in app->edt,
// and the session's curpgh; whatever deletes a paragraph or block must move these off it before
// the text is laid out again.
pgh* getrowfst(pgh* p) {
  pgh* q = p;
  pgh* prv = prvpgh(q);
  // A paragraph that already starts its row must return here: with column 2 of the row above
  // before it, the first loop below would walk back into that row.
  if (q->colidx == 0 && (!prv || prv->coldefidx != q->coldefidx || prv->colidx != 0)) return q;
  while ((prv = prvpgh(q)) && prv->coldefidx == p->coldefidx && prv->colidx != 0) q = prv;
  while ((prv = prvpgh(q)) && prv->coldefidx == p->coldefidx && prv->colidx == 0) q = prv;
  return q;
}

// Walks forward to the last column, steps back one paragraph, then runs on over the same style's
// non-zero columns. With three columns and a start in column 0 it stops at column 2, steps back to
// 1 and goes on to the last paragraph of column 2. The step back also gives a valid paragraph when
// the walk ran off the end of the text. Plain paragraphs and styles of one column or none return p
// itself.
pgh* getrowlst(rptses* ses, pgh* p) {
  if (p->coldefidx == 0 || p->coldefidx >= COLDEFSLOTS) return p;
  const coldef* cd = ses->coldefs[p->coldefidx];
  if (!cd || cd->colcnt <= 1) return p;
  pgh* q = p;
  pgh* bfr = nullptr;
  while (q && q->colidx < cd->colcnt - 1) {
    bfr = q;
    q = nxtpgh(q);
  }
  if (q != p && bfr) q = bfr;  // the paragraph before the stop, never before the start
  pgh* n;
  while ((n = nxtpgh(q)) && n->coldefidx == p->coldefidx && n->colidx != 0) q = n;
  return q;
}

namespace {

rptses* actses(appctx* app) { return app->wnd.actses; }

// Null when there is no session, no edited section or no text object, so callers test the result
// or pass it to setfst, which accepts null.
txtdat* edttxt(appctx* app) {
  rptses* ses = actses(app);
  docobj* t = ses && ses->edtobj ? gettxtobj(app, ses->edtobj) : nullptr;
  return t ? static_cast<txtdat*>(t->dat) : nullptr;
}

void setchg(appctx* app) { actses(app)->rptflg |= RSF_CHANGED; }

// The text's first paragraph changes: the text object's and the editing state's.
void setfst(appctx* app, txtdat* td, pgh* p) {
  if (td) td->fstpgh = p;
  app->edt.fstpgh = p;
}

// The anchor takes the insertion point, the edited text is laid out again and redisplayed
// with the insertion point placed, and the edited section's area is repainted.
void redisplay(appctx* app) {
  rptses* ses = actses(app);
  app->edt.anchor = app->edt.inspos;
  updcurtxt(app, ses->vwwnd, &app->edt.inspos, 0, 0);
  invsctara(app, ses->edtobj);
}

// An index out of range or an undefined style counts 0 columns, which callers take as "no such
// table style".
uint16_t colcnt(rptses* ses, uint16_t sty) {
  return sty < COLDEFSLOTS && ses->coldefs[sty] ? ses->coldefs[sty]->colcnt : 0;
}

}  // namespace

void delrow(appctx* app) {
  if (pgh* p = actses(app)->curpgh) delrowpgh(app, p);
}

void delrowpgh(appctx* app, pgh* p) {
  rptses* ses = actses(app);
  if (!p || p->coldefidx == 0) return;
  txtdat* td = edttxt(app);
  pgh* fst = getrowfst(p);
  pgh* lst = getrowlst(ses, p);
  // Chosen while the row is still linked: the paragraph after it, or the one before it when the
  // row ends the text.
  pgh* aft = nxtpgh(lst) ? nxtpgh(lst) : prvpgh(fst);
  bool wasfst = td && td->fstpgh == fst;
  // A text never loses its last paragraph: the empty one that replaces the row is made
  // before anything is deleted, so running out of memory changes nothing.
  pgh* rpl = nullptr;
  if (wasfst && !nxtpgh(lst)) {
    rpl = crepgh(app, nullptr);
    if (!rpl) return;
  }
  pgh* nxt = nxtpgh(lst);
  for (pgh* q = fst; q;) {
    pgh* n = q == lst ? nullptr : nxtpgh(q);
    delpgh(app, q);
    q = n;
  }
  if (wasfst) {
    pgh* first = nxt;
    if (!first) {
      first = rpl;
      ses->curpgh = rpl;
    }
    setfst(app, td, first);
    app->edt.inspos = {first->fstblk, 0};
    setcurpgh(app, 0);
  } else {
    ses->curpgh = aft;
    blk* b = aft->fstblk;
    // The insertion point goes to the end of the block's text; a field or subreport block takes
    // offset 0.
    app->edt.inspos = {b, istxtblk(b) ? astxt(b)->len : static_cast<uint16_t>(0)};
  }
  redisplay(app);
}

// Inserts a plain paragraph, not a table row, before or after the row that holds the current
// paragraph, which gives a place to type next to a table.
void insrowpgh(appctx* app, int bfr) {
  rptses* ses = actses(app);
  pgh* p = ses->curpgh;
  if (!p || p->coldefidx == 0) return;
  pgh* n = nullptr;
  if (bfr) {
    pgh* s = getrowfst(p);
    if (prvpgh(s)) {
      n = crepgh(app, prvpgh(s));
    } else {
      // With nothing before the row there is no paragraph to insert after, so the new one is
      // linked by hand and becomes the text's first.
      n = crepgh(app, nullptr);
      if (n) {
        n->nxt = s;
        s->prv = n;
        setfst(app, edttxt(app), n);
      }
    }
  } else {
    n = crepgh(app, getrowlst(ses, p));
  }
  if (!n) return;
  setchg(app);
  n->coldefidx = 0, n->colidx = 0, n->aln = 0;
  app->edt.inspos = {n->fstblk, 0};
  ses->curpgh = n;
  redisplay(app);
}

// Works as a toggle: in a table the row's paragraphs become plain, otherwise plain paragraphs from
// the current one on become the cells of a row of style sty.
void cvtpghrow(appctx* app, uint16_t sty) {
  rptses* ses = actses(app);
  uint16_t n = colcnt(ses, sty);
  pgh* p = ses->curpgh;
  if (!n || !p) return;
  setchg(app);
  if (p->coldefidx != 0) {
    while (p->colidx != 0 && prvpgh(p)) p = prvpgh(p);
    p->coldefidx = 0, p->colidx = 0;
    for (pgh* q = nxtpgh(p); q && q->coldefidx != 0 && q->colidx != 0; q = nxtpgh(q)) q->coldefidx = 0, q->colidx = 0;
  } else {
    pgh* last = p;
    uint16_t k = 0;
    // With three columns and only two plain paragraphs before a table or the end, those two become
    // columns 0 and 1, and the loop below creates column 2.
    for (pgh* q = p; q && q->coldefidx == 0 && k < n; q = nxtpgh(q), ++k) {
      q->coldefidx = sty;
      q->colidx = k;
      last = q;
    }
    for (; k < n; ++k) {
      pgh* c = crepgh(app, last);
      if (!c) break;
      c->coldefidx = sty;
      c->colidx = k;
      last = c;
    }
  }
  redisplay(app);
}

// Makes the current cell a plain paragraph. If exactly columns 1 to n - 1 follow, all empty, they
// are deleted; otherwise a new empty column 0 is inserted after it, so that the remaining cells
// still begin with a first column.
void cvtcelpgh(appctx* app) {
  rptses* ses = actses(app);
  pgh* p = ses->curpgh;
  if (!p) return;
  uint16_t sty = p->coldefidx;
  uint16_t n = colcnt(ses, sty);
  bool emp = true;
  pgh* q = p;
  for (uint16_t k = 1; k < n; ++k) {
    q = nxtpgh(q);
    if (!q || q->coldefidx != sty || q->colidx != k || !chkpghemp(q)) {
      emp = false;
      break;
    }
  }
  setchg(app);
  if (emp) {
    for (uint16_t k = 1; k < n; ++k) {
      pgh* d = nxtpgh(p);
      // The insertion point must leave the paragraph before delpgh frees it.
      if (app->edt.inspos.blk && app->edt.inspos.blk->par == d) app->edt.inspos = {p->fstblk, 0};
      delpgh(app, d);
    }
  } else if (pgh* c = crepgh(app, p)) {
    c->coldefidx = sty;
    c->colidx = 0;
  }
  p->coldefidx = 0, p->colidx = 0;
  redisplay(app);
}

namespace {

// Deletes from the position to the end (or all) of one text block in a range; the caller
// moves on to the noted block.
void cutblk(appctx* app, txtdat* td, txtpos* ip) {
  txtblk* t = astxt(ip->blk);
  // Text behind a field or subreport is emptied but kept, since a subreport block must be followed
  // by a text block. The cut bytes become spare room: length 10, spare 2, cut at 4 gives length 4
  // and spare 8.
  if (ip->off != 0 || (t->prv && !istxtblk(prvblk(t)))) {
    t->frecap = static_cast<uint16_t>(t->frecap + t->len - ip->off);
    t->len = ip->off;
    return;
  }
  pgh* p = t->par;
  if (p->fstblk != t) {
    delblk(app, t);
  } else if (t->nxt) {
    // delblk mends only the neighbours' links, so the paragraph's first pointer is moved on
    // beforehand.
    p->fstblk = nxtblk(t);
    delblk(app, t);
  } else if (nxtpgh(p) && nxtpgh(p)->colidx == p->colidx) {
    if (td->fstpgh == p) setfst(app, td, nxtpgh(p));
    delpgh(app, p);
  } else {
    // No paragraph of the same column index follows, so this one stays, empty, to keep its cell or
    // the end of the text in place.
    t->frecap = static_cast<uint16_t>(t->frecap + t->len);
    t->len = 0;
  }
}

}  // namespace

// Deletes every selected range and frees the range records. RSF_NOUPD is set meanwhile and then
// put back to its earlier state, so a caller that had already set it keeps it.
void deltxtsel(appctx* app, docobj* txt) {
  rptses* ses = actses(app);
  auto* td = static_cast<txtdat*>(txt->dat);
  uint16_t noupd = ses->rptflg & RSF_NOUPD;
  ses->rptflg |= RSF_NOUPD;
  txtpos& ip = app->edt.inspos;
  for (txtsel* r = td->sel; r;) {
    txtsel* nxtrng = r->nxt;
    ip = r->bgn;
    blk* c = ip.blk;
    while (c) {
      pgh* cp = c->par;
      if ((r->flg & TSF_ROWS) && cp->coldefidx && cp->colidx == 0 && getrowfst(cp) == cp) {
        pgh* last = getrowlst(ses, cp);
        pgh* q = cp;
        while (q != last && q != r->end.blk->par) q = nxtpgh(q);
        // The whole row lies in the range only if its last paragraph is reached no later than the
        // range's end; otherwise its blocks are cut one by one and the cells remain.
        if (q == last) {
          // Read before delrowpgh, which frees the paragraphs that the range's end may point into.
          bool endsin = r->end.blk->par == last;
          pgh* aft = nxtpgh(last);
          delrowpgh(app, cp);
          if (endsin || !aft) break;
          c = aft->fstblk;
          ip = {c, 0};
          continue;
        }
      }
      // The next block is noted first because the current one may be freed below.
      blk* noted = getnxtblk(ip.blk);
      blk* f = ip.blk;
      bool isend = f == r->end.blk;
      if (!istxtblk(f)) {
        if (isend && r->end.off == 0) break;
        int flg = 1;
        delchr(app, &ip, 1, &flg, 0);
        if (isend) break;  // the range ended just after the block
      } else if (isend) {
        // Only the first block can have a non-zero start: a range from 2 to 7 in one block deletes
        // 5 characters, while one ending at 7 in a later block deletes 7.
        if (r->end.off != ip.off) {
          int flg = 1;
          delchr(app, &ip, static_cast<uint16_t>(r->end.off - ip.off), &flg, 1);
        }
        break;
      } else {
        cutblk(app, td, &ip);
      }
      ip = {noted, 0};
      c = noted;
    }
    fresiz(app, r);
    r = nxtrng;
  }
  td->sel = nullptr;
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | noupd);
  savtxtpos(app);
  updobjtxt(app, txt->par);
  clrsel(app);
  updtxtcur(app);
  rsttxtpos(app);
}

namespace {

// An insertion first empties a selection of sections or columns and deletes any other.
void clrselins(appctx* app) {
  uint8_t k = getselknd(app);
  if (k == OBJ_SCT || k == OBJ_COL)
    clrsel(app);
  else if (k)
    delwrk(app, 0);
}

}  // namespace

// Places a field for var at the insertion point, splitting a text block if needed, and leaves the
// insertion point just after it. Returns null without a position, on a subreport block, or when
// memory runs out.
varblk* insrefblk(appctx* app, datobj* var, uint16_t fmtnum, const char* pic, uint16_t fldflg, int rdsp) {
  rptses* ses = actses(app);
  clrselins(app);
  setchg(app);
  txtpos& ip = app->edt.inspos;
  if (!ip.blk) return nullptr;
  if (issubblk(ip.blk)) {
    dspmsg(app, MSG_EXCL, nullptr, S_SUBPAR);
    return nullptr;
  }
  auto* f = static_cast<varblk*>(malsiz(app, sizeof(varblk)));
  if (!f) {
    dspmsg(app, MSG_EXCL, nullptr, S_MEMFLD);
    return nullptr;
  }
  f->typ = STR_VARBLK;
  f->par = ip.blk->par;
  f->var = var;
  f->fntidx = app->curfnt;
  f->clr = app->curclr;
  f->lin = -1;
  f->fmtnum = fmtnum;
  f->fldflg = static_cast<uint16_t>(fldflg & ~FLD_ONCE);
  // The trim and blank-when-zero bits are also added to the variable itself, so they reach beyond
  // this one field.
  var->kndflg |= static_cast<uint8_t>(fldflg & (FLD_TRIM | FLD_BLNK0));
  if (pic) cpystrz(f->pic, pic, sizeof f->pic);
  app->edt.anchor = {f, 0};
  pgh* p = f->par;
  blk* b = ip.blk;
  if (istxtblk(b) && astxt(b)->len && ip.off > 0) {
    txtblk* t = astxt(b);
    // Splitting 10 characters at 4 needs room for 6; at the end of the text nothing moves, and the
    // new block gets 20 bytes for typing.
    uint16_t cap = ip.off == t->len ? 20 : static_cast<uint16_t>(t->len - ip.off);
    uint16_t fnt = app->curfnt, clr = app->curclr;
    // cretxtblk is called under the split block's font and colour so that the second half looks
    // like the first; the typing font is put back straight after.
    app->curfnt = t->fntidx, app->curclr = t->clr;
    txtblk* rest = cretxtblk(app, p, t, cap);
    app->curfnt = fnt, app->curclr = clr;
    if (!rest || !movblktxt(app, t, rest, &ip)) {
      if (rest) delblk(app, rest);
      fresiz(app, f);
      dspmsg(app, MSG_EXCL, nullptr, S_MEMFLD);
      return nullptr;
    }
    inslst(t, f);
    ip = {rest, 0};
  } else {
    f->prv = b->prv;
    f->nxt = b;
    if (b->prv) b->prv->nxt = f;
    b->prv = f;
    if (p->fstblk == b) p->fstblk = f;
  }
  // Counted only once the field is linked, so the failure returns above leave the count right;
  // frevarref lowers it again.
  ++var->usecnt;
  if (!chkrdgrpt(app) && p->coldefidx && (var->typ == 8 || var->typ == 0) && p->fstblk == f && istxtblk(nxtblk(f)) &&
      astxt(nxtblk(f))->len == 0)
    p->aln = static_cast<uint16_t>((p->aln & 0xFF00) | ALN_RGT);
  if (rdsp) updcurtxt(app, ses->vwwnd, &ip, 0, 0);
  setcurpgh(app, 1);
  return f;
}

// Puts a subreport block first in an empty paragraph, adding a paragraph when the current one has
// content. Without an edited section it is refused like a background section; the message about a
// filled cell does not stop it.
subblk* inssubrpt(appctx* app, const char* filnam, int rdsp) {
  rptses* ses = actses(app);
  docobj* sct = ses->edtobj;
  uint8_t k = sct ? objsub(sct) : SCT_BCK;
  if (k == SCT_BCK || k == SCT_PHD || k == SCT_PFT) {
    dspmsg(app, MSG_EXCL, nullptr, S_SUBSCT);
    return nullptr;
  }
  pgh* p = ses->curpgh;
  if (!p) return nullptr;
  if (!chkcelemp(p) && !chkrdgrpt(app)) dspmsg(app, MSG_EXCL, nullptr, S_SUBCEL, filnam);
  clrselins(app);
  setchg(app);
  if (!chkpghemp(p)) {
    pgh* n = crepgh(app, p);
    if (!n) return nullptr;
    p = n;
    ses->curpgh = p;
    app->edt.inspos = {p->fstblk, 0};
  }
  auto* sb = crestrsiz<subblk>(app, STR_SUBBLK);
  if (!sb) return nullptr;
  sb->filnam = dupstr(app, filnam ? filnam : "");
  if (!sb->filnam) {
    fresiz(app, sb);
    return nullptr;
  }
  sb->par = p;
  sb->lin = -1;
  blk* old = p->fstblk;
  sb->nxt = old;
  old->prv = sb;
  p->fstblk = sb;
  app->edt.anchor = {sb, 0};
  app->edt.inspos = {old, 0};
  if (rdsp) updcurtxt(app, ses->vwwnd, &app->edt.inspos, 0, 0);
  setcurpgh(app, 1);
  sctrec(sct)->flg &= ~(SCF_RPTBRK | SCF_RPLPAGFTR);
  return sb;
}

namespace {

// Tests against this report's own styles, so a pasted cell whose style or column is not defined
// here is typed as ordinary text.
bool iscell(rptses* ses, const pgh* r) {
  return r->coldefidx && r->coldefidx < ses->coldefcnt && r->colidx < colcnt(ses, r->coldefidx);
}

}  // namespace

// Returns 0 only when nothing was attempted: no current paragraph, or a target inside a table for
// an element without CLP_INCEL. Pasted cells replace the contents of the cells they land on, while
// plain paragraphs are typed in.
int inspghlst(appctx* app, const clpelm* elm) {
  rptses* ses = actses(app);
  pgh* cur = ses->curpgh;
  if (!cur) return 0;
  if (cur->coldefidx && !(elm->flg & CLP_INCEL)) {
    dspmsg(app, MSG_EXCL, nullptr, S_PSTCEL);
    return 0;
  }
  uint16_t noupd = ses->rptflg & RSF_NOUPD;
  ses->rptflg |= RSF_NOUPD;
  pgh* keep = cur;
  win::HWND wnd = ses->vwwnd;
  for (const pgh* r = elm->fstpgh; r;) {
    cur = ses->curpgh;
    if (chkpghemp(cur) || r != elm->fstpgh) cur->aln = r->aln;
    if (!(elm->flg & CLP_CELLS) || !iscell(ses, r)) {
      typpgh(app, r);
      const pgh* n = nxtpgh(r);
      if (n && n->coldefidx == 0) prctxtchr(app, wnd, 13, 0);
      r = n;
      continue;
    }
    uint16_t s = r->coldefidx, k = r->colidx;
    if (cur->coldefidx == 0) {
      if (!instblrow(app, s)) break;
      cur = ses->curpgh;
      while (cur && cur->colidx < k && nxtpgh(cur)) cur = nxtpgh(cur);
      ses->curpgh = cur;
    }
    // The target cell: the run of paragraphs of style s and column k around cur.
    pgh* c0 = cur;
    while (prvpgh(c0) && prvpgh(c0)->coldefidx == s && prvpgh(c0)->colidx == k) c0 = prvpgh(c0);
    // The insertion point returns here at the end; the cell's first paragraph is taken because the
    // loop below deletes its others.
    if (r == elm->fstpgh) keep = c0;
    while (nxtpgh(c0) && nxtpgh(c0)->coldefidx == s && nxtpgh(c0)->colidx == k) delpgh(app, nxtpgh(c0));
    txtblk* b = clrpgh(app, c0);
    if (!b) break;
    ses->curpgh = c0;
    app->edt.inspos = {b, 0};
    for (;;) {
      typpgh(app, r);
      const pgh* n = nxtpgh(r);
      if (!n) {
        r = nullptr;
        break;
      }
      bool same = n->coldefidx == s && n->colidx == k;
      pgh* at = ses->curpgh;
      if (same) {
        prctxtchr(app, wnd, 13, 0);
      } else if (at->colidx + 1 == colcnt(ses, s) && !nxtpgh(at)) {
        if (!instblrow(app, s)) {
          r = nullptr;
          break;
        }
        // The new row serves only to get past the table: its first cell becomes the plain
        // paragraph for the following text, and its empty cells are deleted.
        if (n->coldefidx == 0) cvtcelpgh(app);
      } else {
        prctxtchr(app, wnd, 9, 0);
      }
      r = n;
      if (!same) break;
    }
  }
  if (ses->edtobj) updobjtxt(app, ses->edtobj);
  app->edt.inspos = {keep->fstblk, 0};
  ses->curpgh = keep;
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | noupd);
  updtxtcur(app);
  return 1;
}

// Replays a paragraph at the insertion point. Fields are looked up by name in the active report,
// so a copy binds to this report's variable; an unknown name is reported and typed as text.
void typpgh(appctx* app, const pgh* src) {
  rptses* ses = actses(app);
  if (ses->curpgh) ses->curpgh->aln = src->aln;
  for (const blk* b = src->fstblk; b; b = nxtblk(b)) {
    if (istxtblk(b)) {
      auto* t = static_cast<const txtblk*>(b);
      if (t->fntidx != app->curfnt) setfntidx(app, t->fntidx, t->clr);
      // The cast keeps character codes above 127 from turning negative where char is signed.
      for (uint16_t i = 0; i < t->len; ++i) prctxtchr(app, ses->vwwnd, static_cast<uint8_t>(t->buf[i]), 0);
    } else if (isvarblk(b)) {
      auto* f = static_cast<const varblk*>(b);
      setfntidx(app, f->fntidx, f->clr);
      const char* nam = f->var ? f->var->nam : f->varnam;
      if (docobj* v = fnddatobj(app, nam)) {
        insrefblk(app, datrec(v), f->fmtnum, f->pic, f->fldflg, 0);
      } else {
        dspmsg(app, MSG_EXCL, nullptr, S_NOFLDNAM, nam);
        typtxt(app, nam, app->curfnt);
      }
    } else if (issubblk(b)) {
      inssubrpt(app, static_cast<const subblk*>(b)->filnam, 0);
    }
  }
}

// Replaces the whole alignment word of the insertion point's paragraph, so aln must carry the text
// mode too: passing plain ALN_CTR sets the mode to 0.
void setpghaln(appctx* app, uint16_t aln, int rdsp) {
  txtpos& ip = app->edt.inspos;
  if (!ip.blk) return;
  ip.blk->par->aln = aln;
  if (rdsp) {
    updcurtxt(app, actses(app)->vwwnd, &ip, 0, 0);
    setcurpgh(app, 1);
  }
}
