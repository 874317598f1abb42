// Text editing: the edited text, the current paragraph, the typing font and the text
// cursor.
#include "output/txtedt.h"

#include <cstring>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "output/wintxt.h"
#include "win16/window.h"

namespace {

// Either flag alone suppresses the screen side, meaning the tool bar state and the text cursor.
// The document changes themselves never ask this function.
bool noupd(const rptses* ses) { return (ses->rptflg & (RSF_NOUPD | RSF_MINWND)) != 0; }

}  // namespace

// Both ways out set the anchor and the session's saved position to the new insertion point, so
// neither still points into the text edited before. The focus is moved only for a click.
int settxtobjact(appctx* app, docobj* sct, const lngpnt* pnt) {
  rptses* ses = app->wnd.actses;
  docobj* txt = gettxtobj(app, sct);
  if (!txt || !ses) return 0;
  auto* td = static_cast<txtdat*>(txt->dat);
  ses->edtobj = sct;
  app->edt.txtrct = txt->rct;
  app->edt.sctrct = sct->rct;
  app->edt.dsp = td->dsp;
  app->edt.fstpgh = td->fstpgh;
  ses->curpgh = td->fstpgh;
  if (pnt) {
    if (ses->vwwnd && win::GetFocus() != ses->vwwnd) win::SetFocus(ses->vwwnd);
    // The window point becomes a point in the text: add the scroll origin, then take off the
    // section's corner. With y 50, a scroll origin of 1000 and a section top of 800, the text y is
    // 250. A background section keeps its x unshifted.
    lngpnt p{pnt->x + ses->scrorgx, pnt->y + ses->scrorgy - sct->rct.top};
    if (objsub(sct) != SCT_BCK) p.x -= sct->rct.lft;
    win::HDC hdc = getlaydc(app);
    getxypos(app, hdc, td->dsp, &app->edt.inspos, p);
    plctxtcur(app, hdc, td->dsp, &app->edt.inspos);
    rellaydc(app, hdc);
    app->edt.anchor = app->edt.inspos;
    ses->savpos = app->edt.inspos;
    return 1;
  }
  // A text without paragraphs gives a null block here, and setcurpgh is then skipped. The editing
  // functions below test for that null before they use the block.
  app->edt.inspos = {td->fstpgh ? td->fstpgh->fstblk : nullptr, 0};
  app->edt.crspnt = {0, 0};
  if (app->edt.inspos.blk) setcurpgh(app, 1);
  if (!noupd(ses)) {
    app->edt.fntboxidx = app->curfnt;
    if (td->fstpgh && td->fstpgh->coldefidx != app->edt.shwcoldef) app->edt.shwcoldef = td->fstpgh->coldefidx;
  }
  app->edt.anchor = app->edt.inspos;
  ses->savpos = app->edt.inspos;
  return 1;
}

// The paragraph is taken from the block's par link, so that link has to be right after every split
// or join. Null comes back without a block or a session, and curpgh then keeps its old value.
pgh* setcurpgh(appctx* app, int shw) {
  rptses* ses = app->wnd.actses;
  blk* b = app->edt.inspos.blk;
  if (!b || !ses) return nullptr;
  pgh* p = b->par;
  ses->curpgh = p;
  uint16_t aln = p->aln & 0xFF;
  // shwaln changes only when the buttons were really updated. A change that could not be shown is
  // therefore still noticed by the next call that can show it.
  if (shw && aln != app->edt.shwaln && !noupd(ses) && (app->appopt & APO_TOOLBAR)) {
    // The alignment buttons are tool-table entries 3 (left) to 6 (justify).
    auto setsts = [&](uint16_t a, uint16_t sts) {
      // Alignment 2 lights entry 5. A value above 3 has no button and is skipped, as is an index
      // beyond the tool table.
      uint16_t idx = static_cast<uint16_t>(a + 3);
      if (a <= 3 && app->toltbl && idx < app->tolcnt) app->toltbl[idx].sts = sts;
    };
    setsts(app->edt.shwaln, 0);
    setsts(aln, 1);
    app->edt.shwaln = aln;
  }
  return p;
}

void setfntidx(appctx* app, uint16_t fnt, uint16_t clr) {
  app->edt.fntboxidx = fnt;
  app->curfnt = fnt;
  app->curclr = clr;
}

// The block is split so that typed text gets its own font without changing the text around it. 1
// means typing can go on, also when nothing had to be split; 0 follows a failed allocation or
// move.
int splblkfnt(appctx* app) {
  txtpos& ip = app->edt.inspos;
  if (!istxtblk(ip.blk)) return 1;
  txtblk* t = astxt(ip.blk);
  // An empty block simply takes the new font, so repeated font changes without typing don't pile
  // up empty blocks.
  if (t->len == 0) {
    t->fntidx = app->curfnt;
    t->clr = app->curclr;
    return 1;
  }
  // With 12 characters and the insertion point at 5, aft is 7 and 20 is asked for. At offset 0 aft
  // is the whole length, which nb has to take in.
  uint16_t aft = static_cast<uint16_t>(t->len - ip.off);
  txtblk* nb = cretxtblk(app, t->par, t, aft > 20 ? aft : 20);
  if (!nb) return 0;
  if (ip.off == 0) {
    // The whole text moves into the new block, which keeps the old font; the block that
    // held it takes the new one and receives the typing.
    if (!movblktxt(app, t, nb, &ip)) {
      delblk(app, nb);
      return 0;
    }
    nb->fntidx = t->fntidx;
    nb->clr = t->clr;
    t->fntidx = app->curfnt;
    t->clr = app->curclr;
    ip = {t, 0};
    return 1;
  }
  // In the middle of a block three blocks result: "abcdef" split at 2 becomes "ab", the empty nb
  // for typing, and "cdef" in rest, which keeps the old font and colour. At the end of a block
  // rest is not needed.
  if (aft > 0) {
    txtblk* rest = cretxtblk(app, t->par, nb, aft);
    if (!rest || !movblktxt(app, t, rest, &ip)) {
      if (rest) delblk(app, rest);
      delblk(app, nb);
      return 0;
    }
    rest->fntidx = t->fntidx;
    rest->clr = t->clr;
  }
  ip = {nb, 0};
  return 1;
}

void updtxtcur(appctx* app) {
  app->edt.crshgt = 0;
  plctxtcur(app, nullptr, app->edt.dsp, &app->edt.inspos);
}

void plctxtcur(appctx* app, win::HDC, const dspinf*, const txtpos*) {
  rptses* ses = app->wnd.actses;
  // The text cursor lives in a report layout window; without one there is nothing to place.
  if (!ses || noupd(ses) || ses->wndknd != 1 || !ses->vwwnd) return;
}

namespace {

// Null without a session, an edited section or a text object, so callers test the result.
txtdat* edttxt(appctx* app) {
  rptses* ses = app->wnd.actses;
  docobj* t = ses && ses->edtobj ? gettxtobj(app, ses->edtobj) : nullptr;
  return t ? static_cast<txtdat*>(t->dat) : nullptr;
}

// The first paragraph is recorded both in the text object and in the editing state. updcurtxt lays
// out from the second, so the two must change together.
void setfst(appctx* app, pgh* p) {
  if (txtdat* td = edttxt(app)) td->fstpgh = p;
  app->edt.fstpgh = p;
}

void setchg(appctx* app) { app->wnd.actses->rptflg |= RSF_CHANGED; }

// A block that isn't text counts as content, so a paragraph holding just such a block isn't
// treated as empty.
bool pghhastext(const pgh* p) {
  for (const blk* b = p->fstblk; b; b = nxtblk(b))
    if (!istxtblk(b) || static_cast<const txtblk*>(b)->len) return true;
  return false;
}

// Takes the paragraph out of the text, keeping its blocks elsewhere or freeing them.
void rmvpgh(appctx* app, pgh* p) {
  // The first-paragraph pointers move on before the deletion, while p still has its link to the
  // next paragraph.
  if (edttxt(app) && edttxt(app)->fstpgh == p) setfst(app, nxtpgh(p));
  delpgh(app, p);
}

// Enter: the paragraph is split at the insertion point.
int newpgh(appctx* app) {
  rptses* ses = app->wnd.actses;
  txtpos& ip = app->edt.inspos;
  setchg(app);
  txtpos a = app->edt.anchor;
  movtxtpos(app, nullptr, &a, 0);
  app->edt.anchor = a;
  pgh* cur = ip.blk->par;
  pgh* np = crepgh(app, cur);
  if (!np) return 0;
  blk* mov = nullptr;  // the first block that moves into the new paragraph
  // In a text block the characters behind the insertion point move into the new paragraph's first
  // block, in the same font: "ab|cd" leaves "ab" and "cd". The blocks that followed are then hung
  // behind that new block.
  if (istxtblk(ip.blk)) {
    txtblk* t = astxt(ip.blk);
    txtblk* nb = astxt(np->fstblk);
    nb->fntidx = t->fntidx, nb->clr = t->clr;
    // The chain of blocks is still untouched here, so deleting the new paragraph is enough to undo
    // the attempt.
    if (!movblktxt(app, t, nb, &ip)) {
      delpgh(app, np);
      return 0;
    }
    mov = nxtblk(t);
    if (mov) {
      t->nxt = nullptr;
      mov->prv = nb;
      nb->nxt = mov;
    }
  } else {
    blk* f = ip.blk;
    blk* bfr = prvblk(f);
    // The old paragraph must still end in a text block once f is gone. If none stands before f, an
    // empty one is made; when f came first, the typing font is switched for that call so the empty
    // block gets f's font.
    if (!istxtblk(bfr)) {
      uint16_t fnt = app->curfnt, clr = app->curclr;
      if (!bfr) app->curfnt = f->fntidx, app->curclr = f->clr;
      txtblk* e = cretxtblk(app, cur, bfr, 20);
      app->curfnt = fnt, app->curclr = clr;
      if (!e) {
        delpgh(app, np);
        return 0;
      }
      // Without a predecessor the new block has to be linked in by hand as the head of the
      // paragraph.
      if (!bfr) {
        cur->fstblk = e;
        e->nxt = f;
        f->prv = e;
      }
      bfr = e;
    }
    // f takes the place of the block the new paragraph was made with, so that one is freed before
    // fstblk is overwritten.
    bfr->nxt = nullptr;
    frerec(app, np->fstblk);
    np->fstblk = f;
    f->prv = nullptr;
    mov = f;
  }
  // The moved blocks still name the old paragraph until this loop has run.
  for (blk* b = np->fstblk; b; b = nxtblk(b)) b->par = np;
  (void)mov;
  ip = {np->fstblk, 0};
  ses->curpgh = np;
  return 1;
}

// Backspace.
int bckspc(appctx* app) {
  txtpos& ip = app->edt.inspos;
  txtpos p = ip;
  // The step back may land in the previous paragraph; comparing the par links tells that case from
  // a plain deletion.
  if (movtxtpos(app, nullptr, &p, 0) && p.blk->par == ip.blk->par) {
    int flg = 1;
    setchg(app);
    ip = p;
    delchr(app, &ip, 1, &flg, 1);
    app->edt.anchor = ip;
    return 1;
  }
  pgh* prv = prvpgh(ip.blk->par);
  if (!prv) return 0;
  blk* l = prv->fstblk;
  while (l->nxt) l = nxtblk(l);
  // At the start of a paragraph the insertion point goes to the end of the one before, and delkey
  // does the join, so both keys follow the same rules for rows.
  ip = {l, blklen(l)};
  app->wnd.actses->curpgh = prv;
  int r = delkey(app);
  app->edt.anchor = ip;
  return r;
}

}  // namespace

int delkey(appctx* app) {
  txtpos& ip = app->edt.inspos;
  blk* b = ip.blk;
  if (!b) return 0;
  int flg = 1;
  if (istxtblk(b) && ip.off < astxt(b)->len) {
    setchg(app);
    delchr(app, &ip, 1, &flg, 0);
    return 1;
  }
  if (!istxtblk(b) && ip.off == 0) {
    setchg(app);
    delchr(app, &ip, 1, &flg, 1);
    return 1;
  }
  // At the end of a block the work goes on at the start of the next one. Each call moves one block
  // further, so the recursion ends at a deletable item or at the paragraph's last block.
  if (b->nxt) {
    ip = {nxtblk(b), 0};
    return delkey(app);
  }
  // The end of the paragraph.
  pgh* cur = b->par;
  pgh* nxt = nxtpgh(cur);
  rptses* ses = app->wnd.actses;
  // Behind the last paragraph there is nothing to join. An empty plain paragraph is removed
  // instead if another precedes it, and the insertion point goes to that one's end.
  if (!nxt) {
    pgh* prv = prvpgh(cur);
    if (cur->coldefidx == 0 && !pghhastext(cur) && prv) {
      setchg(app);
      rmvpgh(app, cur);
      blk* l = prv->fstblk;
      while (l->nxt) l = nxtblk(l);
      ip = {l, blklen(l)};
      ses->curpgh = prv;
      return 1;
    }
    return 0;
  }
  if (issubblk(nxt->fstblk) && pghhastext(cur)) return 0;
  // At the edge of a row, an empty plain paragraph in front may go. Otherwise the two paragraphs
  // are joined only if cmppghcel accepts them, so that cells don't run into each other.
  if (cur->coldefidx || nxt->coldefidx) {
    if (cur->coldefidx == 0 && !pghhastext(cur)) {
      setchg(app);
      rmvpgh(app, cur);
      ip = {nxt->fstblk, 0};
      ses->curpgh = nxt;
      return 1;
    }
    if (!cmppghcel(cur, nxt)) return 0;
  }
  setchg(app);
  // An empty paragraph is removed rather than joined, so the next one survives as it is, with its
  // own alignment.
  if (!pghhastext(cur)) {
    rmvpgh(app, cur);
    ip = {nxt->fstblk, 0};
    ses->curpgh = nxt;
    return 1;
  }
  // The next paragraph's blocks join this one.
  blk* l = cur->fstblk;
  while (l->nxt) l = nxtblk(l);
  blk* f = nxt->fstblk;
  l->nxt = f;
  f->prv = l;
  for (blk* c = f; c; c = nxtblk(c)) c->par = cur;
  // The joined blocks are detached from nxt first, so that deleting it leaves them alone.
  nxt->fstblk = nullptr;
  delblk(app, nxt);
  return 1;
}

// A row's cells are consecutive paragraphs, so the same step serves for a cell and for a
// paragraph.
int tabcel(appctx* app, txtpos* ip, int fwd) {
  rptses* ses = app->wnd.actses;
  pgh* p = ip->blk ? ip->blk->par : nullptr;
  if (!p) return 0;
  if (fwd) {
    if (pgh* n = nxtpgh(p)) {
      *ip = {n->fstblk, 0};
    } else {
      docobj* s = ses->edtobj ? ses->edtobj->nxt : nullptr;
      if (!s || !settxtobjact(app, s)) return 0;
    }
  } else {
    if (pgh* v = prvpgh(p)) {
      *ip = {v->fstblk, 0};
    } else {
      docobj* s = ses->edtobj ? ses->edtobj->prv : nullptr;
      // settxtobjact puts the insertion point at the start of the text, so going backwards it is
      // moved on to the last paragraph afterwards. The background section is never entered this
      // way.
      if (!s || objsub(s) == SCT_BCK || !settxtobjact(app, s)) return 0;
      pgh* l = getendpgh(app, s);
      app->edt.inspos = {l->fstblk, 0};
    }
  }
  setcurpgh(app, 1);
  return 1;
}

int prctxtchr(appctx* app, win::HWND wnd, uint8_t ch, int rdsp) {
  rptses* ses = app->wnd.actses;
  txtpos& ip = app->edt.inspos;
  if (!ses || !ip.blk) return 0;
  app->edt.anchor = ip;
  int ok = 1;
  switch (ch) {
    case 8:
      ok = bckspc(app);
      break;
    case 9:
      ok = tabcel(app, &ip, 1);
      break;
    // Counts as handled but changes nothing, so it returns before the new layout; 27 does the
    // same.
    case 10:
      return 1;
    case 13:
      ok = newpgh(app);
      break;
    case 27:
      return 1;
    default: {
      setchg(app);
      int flg = 1;
      ok = inschr(app, &ip, static_cast<char>(ch), &flg);
      break;
    }
  }
  if (rdsp && ok) updcurtxt(app, wnd, &ip, 0, 0);
  return ok;
}

int setpghrow(appctx* app, uint16_t sty) {
  rptses* ses = app->wnd.actses;
  pgh* p = app->edt.inspos.blk ? app->edt.inspos.blk->par : nullptr;
  coldef* cd = sty < COLDEFSLOTS ? ses->coldefs[sty] : nullptr;
  if (!p || !cd) return 0;
  if (p->coldefidx) {
    char t[256];
    cpystrz(t, lodresstr(app, S_ROWCOL), sizeof t);
    dspasrt(app, t, 0, "wintxt");
    return 0;
  }
  p->coldefidx = sty;
  p->colidx = 0;
  pgh* last = p;
  // The row is a run of paragraphs numbered by colidx: a style of 3 columns gives p the number 0
  // and its followers 1 and 2.
  for (uint16_t k = 1; k < cd->colcnt; ++k) {
    pgh* n = crepgh(app, last);
    if (!n) return 0;
    n->colidx = k;
    last = n;
  }
  ses->curpgh = p;
  if (!(app->wnd.appflg & APF_PASTE) && !(ses->rptflg & RSF_BUSY)) updcurtxt(app, ses->vwwnd, nullptr, 0, 0);
  updtxtcur(app);
  return 1;
}

int instblrow(appctx* app, uint16_t sty) {
  rptses* ses = app->wnd.actses;
  txtpos& ip = app->edt.inspos;
  pgh* p = ip.blk ? ip.blk->par : nullptr;
  if (!p) return 0;
  // Inside a row the new one goes behind the whole row. The paragraph made there is set back to
  // plain, because setpghrow refuses one that already belongs to a row.
  if (p->coldefidx) {
    pgh* n = crepgh(app, getrowlst(ses, p));
    if (!n) return 0;
    n->coldefidx = 0, n->colidx = 0;
    ip = {n->fstblk, 0};
    ses->curpgh = n;
  } else if (pghhastext(p)) {
    // Two new paragraphs and back up into the first of them: the row goes between the
    // two halves.
    if (!prctxtchr(app, ses->vwwnd, 13, 1) || !prctxtchr(app, ses->vwwnd, 13, 1)) return 0;
    // "ab|cd" has become "ab", an empty paragraph and "cd", with the insertion point in "cd"; one
    // step back reaches the empty one.
    pgh* mid = prvpgh(ip.blk->par);
    ip = {mid->fstblk, 0};
    ses->curpgh = mid;
  }
  return setpghrow(app, sty);
}

int initxtobj(appctx* app, docobj* sct) {
  rptses* ses = app->wnd.actses;
  docobj* txt = gettxtobj(app, sct);
  if (!txt || !ses) return 0;
  auto* td = static_cast<txtdat*>(txt->dat);
  app->edt.txtrct = txt->rct;
  app->edt.sctrct = sct->rct;
  pgh* p = crepgh(app, nullptr);
  if (!p) return 0;
  // The text object is filled only after both allocations have succeeded, so a failure leaves it
  // as it was.
  dspinf* d = credspinf(app, nullptr, 10);
  if (!d) {
    delpgh(app, p);
    return 0;
  }
  p->fstblk->fntidx = 1;
  td->fstpgh = p;
  td->dsp = d;
  app->edt.inspos = {p->fstblk, 0};
  app->edt.dsp = d;
  app->edt.fstpgh = p;
  ses->curpgh = p;
  ses->edtobj = sct;
  return updcurtxt(app, ses->vwwnd, nullptr, 0, 0);
}

int updcurtxt(appctx* app, win::HWND, txtpos* pos, int partial, int defer) {
  rptses* ses = app->wnd.actses;
  docobj* sct = ses ? ses->edtobj : nullptr;
  txtdat* td = edttxt(app);
  if (!td || !app->edt.dsp) return 0;
  // The layout goes into the session's work lines and is copied over at the end, so a failed
  // layout leaves the lines in use unchanged.
  if (!setwrkdsp(app, app->edt.dsp)) return 0;
  docobj* txt = gettxtobj(app, sct);
  win::HDC hdc = getlaydc(app);
  int ok = laytxt(app, hdc, sct, txt->rct, app->edt.fstpgh, &ses->wrkdsp, partial ? pos : nullptr, ses, defer);
  rellaydc(app, hdc);
  if (!ok) return 0;
  if (app->edt.dsp->maxlincnt < ses->wrkdsp->lincnt) {
    dspinf* nw = credspinf(app, nullptr, ses->wrkdsp->maxlincnt);
    if (!nw) return 0;
    // The old lines may also be held by newdsp and by the text object. Both are dealt with before
    // the memory is freed, or they would point at freed lines.
    if (ses->newdsp == app->edt.dsp) ses->newdsp = nullptr;
    if (td->dsp == app->edt.dsp) td->dsp = nw;
    fresiz(app, app->edt.dsp);
    app->edt.dsp = nw;
  }
  cpydspstr(app, app->edt.dsp, ses->wrkdsp);
  ses->newdsp = app->edt.dsp;
  // A deferred layout stops early, so its height says nothing about the whole text and the section
  // isn't measured.
  if (!defer && grwscttxt(app, sct, app->edt.dsp)) ses->remeas = 1;
  if (pos && !(ses->rptflg & RSF_NOUPD)) plctxtcur(app, nullptr, app->edt.dsp, pos);
  return 1;
}

int grwscttxt(appctx* app, docobj* sct, const dspinf* dsp) {
  int32_t th = getdsphgt(app, dsp);
  if (th < 0) th = 32767;
  int32_t h = sct->rct.btm - sct->rct.top;
  docobj* txt = gettxtobj(app, sct);
  bool auto_ = (sctrec(sct)->flg & SCF_TXTHGT) != 0;
  // With a height of 500 and a text of 300, a section without SCF_TXTHGT stays as it is, while one
  // with the flag goes on to be resized.
  if (h >= th && (!auto_ || h == th)) {
    if (txt) txt->rct.btm = txt->rct.top + th;
    return 0;
  }
  int32_t nh = calscthgt(app, sct);
  // The page footer keeps its bottom edge and grows upwards; other sections keep their top.
  if (objsub(sct) == SCT_PFT)
    sct->rct.top = sct->rct.btm - nh;
  else
    sct->rct.btm = sct->rct.top + nh;
  if (txt) txt->rct.btm = txt->rct.top + th;
  app->edt.txtrct.btm = app->edt.txtrct.top + th;
  updtxtcur(app);
  return 1;
}
