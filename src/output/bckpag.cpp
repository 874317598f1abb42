// Section placement and pagination: each instance the engine outputs becomes a page copy,
// positioned at the output's current y and put on the page, moved to the next snaking column
// or page, split at a display line, or truncated; full pages are finished at once.
#include <cstring>

#include "base/hep.h"
#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/txtobj.h"
#include "engine/engutl.h"
#include "output/bckcmp.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "output/wintxt.h"

namespace {

appctx* appof(bckrpt* rpt) { return rpt->ses && rpt->ses->app ? rpt->ses->app : getappctx(); }

bool pagsct(uint8_t k) { return k == SCT_BCK || k == SCT_PHD || k == SCT_PFT; }

docobj* lstpagobj(bckrun* run) {
  docobj* o = run->paghed;
  while (o && o->nxt) o = o->nxt;
  return o;
}

bool onpag(bckrun* run, docobj* obj) {
  for (docobj* o = run->paghed; o; o = o->nxt)
    if (o == obj) return true;
  return false;
}

// Cuts the page's object list before obj: obj and what follows it leave the page.
void cutpag(bckrun* run, docobj* obj) {
  if (obj->prv) {
    obj->prv->nxt = nullptr;
    run->pagtal = &obj->prv->nxt;
  } else {
    run->paghed = nullptr;
    run->pagtal = &run->paghed;
  }
  obj->prv = nullptr;
}

void setrct(docobj* o, int32_t top) {
  int32_t h = o->rct.btm - o->rct.top;
  o->rct.top = top;
  o->rct.btm = top + h;
}

// A forced break found in a copy that is not split at it this time stays with the copy, to
// end the page where the copy goes.
void kepbrk(docobj* cpy, int brk) {
  dspinf* dsp = cpydsp(cpy);
  if (brk > 0 && dsp && brk <= dsp->lincnt && dsp->lin[brk - 1].pgh) dsp->lin[brk - 1].pgh->flg |= PGF_PAGBRK;
}

void drwobj(bckrpt* rpt, docobj* obj) {
  if (rpt->run->flg & RUN_PRV) drwplcobj(rpt, obj);
}

// The extra space above a section is left out between two sections of the same kind and
// level, and for a group header that follows its own group footer.
bool chksctofs(docobj* cpy, docobj* lst) {
  if (!lst || objknd(lst) != OBJ_SCT) return true;
  uint8_t a = objsub(cpy), b = objsub(lst);
  uint16_t la = sctrec(cpy)->lvl, lb = sctrec(lst)->lvl;
  if (a == b && la == lb) return false;
  if (a == SCT_GHD && b == SCT_GFT && la == lb) return false;
  return true;
}

// Positions the copy at y (page sections where they belong) and lays out its text.
void possctcpy(bckrpt* rpt, docobj* cpy, int* sts) {
  bckrun* run = rpt->run;
  uint8_t k = objsub(cpy);
  if (k == SCT_PFT) {
    cpy->rct.top = run->btmlim;
    cpy->rct.btm = run->btmlim + rpt->pfthgt;
  } else if (k != SCT_BCK) {
    setrct(cpy, rpt->y);
  }
  sctatr* sa = sctrec(cpy);
  if (sa->sctoff && run->paghed && chksctofs(cpy, lstpagobj(run))) {
    cpy->rct.top += sa->sctoff;
    cpy->rct.btm += sa->sctoff;
  }
  int32_t btm;
  if (!laysctcpy(appof(rpt), cpy, &btm)) *sts = 0;
}

// Shows a section's print message while it prints.
void shwprtmsg(bckrpt* rpt, docobj* sct) {
  bckrun* run = rpt->run;
  varblk* v = sctrec(sct)->prtmsg;
  if ((run->flg & RUN_PRV) || !v || !v->val) return;
  setstsrun(appof(rpt), v->val->txt);
  setprtabrtxt(run->abrdlg, v->val->txt);
}

// Cuts the copy's text at display line n: the copy keeps the lines before it.
// *cut gets whether the text was divided; *pi, *bi, *off where the rest begins.
void cuttxt(appctx* app, docobj* cpy, int n, bool* cut, int* pi, int* bi, uint16_t* off) {
  *cut = false;
  dspinf* dsp = cpydsp(cpy);
  docobj* t = cpytxt(cpy);
  if (!dsp || !t || n >= dsp->lincnt || n <= 0) return;
  auto* td = static_cast<txtdat*>(t->dat);
  const dsplin& l = dsp->lin[n];
  pgh* cp = l.pgh;
  *pi = 0;
  for (pgh* p = td->fstpgh; p && p != cp; p = nxtpgh(p)) ++*pi;
  *bi = 0;
  for (blk* b = cp->fstblk; b && b != l.blk; b = nxtblk(b)) ++*bi;
  *off = l.lnoff;
  *cut = true;
  blk* keep;  // the last block the copy keeps of the cut paragraph
  if (cp == dsp->lin[n - 1].pgh) {
    if (l.lnoff > 0 && istxtblk(l.blk)) {
      astxt(l.blk)->len = l.lnoff;
      keep = l.blk;
    } else {
      keep = prvblk(l.blk);
    }
    if (keep) {
      for (blk* b = nxtblk(keep); b;) {
        blk* nb = nxtblk(b);
        frerec(app, b);
        b = nb;
      }
      keep->nxt = nullptr;
    }
    // The paragraphs after the cut one go.
    pgh* p = nxtpgh(cp);
    cp->nxt = nullptr;
    frepghlst(app, p);
  } else {
    pgh* prv = prvpgh(cp);
    if (prv) prv->nxt = nullptr;
    frepghlst(app, cp);
  }
  dsp->lincnt = static_cast<uint16_t>(n);
}

// The continuation keeps what lies after the cut: from paragraph pi, block bi, offset off.
void kepaft(appctx* app, docobj* cnt, int pi, int bi, uint16_t off) {
  docobj* t = cpytxt(cnt);
  auto* td = static_cast<txtdat*>(t->dat);
  pgh* p = td->fstpgh;
  for (int i = 0; i < pi && p; ++i) {
    pgh* n = nxtpgh(p);
    p->nxt = nullptr;
    if (n) n->prv = nullptr;
    frepghlst(app, p);
    p = n;
  }
  td->fstpgh = p;
  if (!p) return;
  blk* b = p->fstblk;
  for (int i = 0; i < bi && b && nxtblk(b); ++i) {
    blk* n = nxtblk(b);
    b->nxt = nullptr;
    n->prv = nullptr;
    frerec(app, b);
    b = n;
  }
  p->fstblk = b;
  if (off && istxtblk(b)) {
    txtblk* tb = astxt(b);
    if (off > tb->len) off = tb->len;
    std::memmove(tb->buf, tb->buf + off, tb->len - off);
    tb->len = static_cast<uint16_t>(tb->len - off);
    tb->frecap = static_cast<uint16_t>(tb->frecap + off);
  }
}

// The continuation holds nothing: one empty paragraph.
void empcnt(appctx* app, docobj* cnt) {
  docobj* t = cpytxt(cnt);
  auto* td = static_cast<txtdat*>(t->dat);
  pgh* p = td->fstpgh;
  if (!p) return;
  frepghlst(app, nxtpgh(p));
  p->nxt = nullptr;
  for (blk* b = nxtblk(p->fstblk); b;) {
    blk* n = nxtblk(b);
    frerec(app, b);
    b = n;
  }
  p->fstblk->nxt = nullptr;
  if (istxtblk(p->fstblk)) astxt(p->fstblk)->len = 0;
  p->flg &= ~PGF_NOBLK;
  p->coldefidx = 0;
  p->colidx = 0;
}

void nxtsnkcol(bckrpt* rpt, docobj* cpy);

// Splits the copy at line n: the copy stays on this page down to the limit, the
// continuation goes to the next column or page.
docobj* splsctcpy(bckrpt* rpt, docobj* cpy, int n, int brk) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = appof(rpt);
  sctatr* sa = sctrec(cpy);
  docobj* cnt = cresctout(run, ses, cpy, 0, sa->plcist, nullptr, 0);
  if (!cnt) return nullptr;
  int32_t lim = run->btmlim;
  int32_t top = cpy->rct.top;
  dspinf* dsp = cpydsp(cpy);
  int32_t used = lim - top;
  bool cut = false;
  int pi = 0, bi = 0;
  uint16_t off = 0;
  if (dsp && n < dsp->lincnt) {
    used = dsp->lin[n].y - dsp->lin[0].y;
    cuttxt(app, cpy, n, &cut, &pi, &bi, &off);
  }
  cpy->rct.btm = lim;
  if (rpt->flg & BRF_SUB && lim > rpt->lowy) rpt->lowy = lim;
  drwobj(rpt, cpy);
  apdpagobj(cpy, run);
  bool nxtcol = run->colcnt > 1 && run->curcol < run->colcnt && brk < 0;
  if (!nxtcol) {
    if (!endpag(rpt, 0, 1) || (run->sts & RST_CAN) || !begnewpag(rpt, cnt)) {
      freobjtre(app, cnt, 0);
      return nullptr;
    }
    if (run->colcnt > 1) possnkcol(rpt, cnt, 1, cnt->rct.top);
  }
  if (cut)
    kepaft(app, cnt, pi, bi, off);
  else
    empcnt(app, cnt);
  int32_t h = cnt->rct.btm - cnt->rct.top;
  cnt->rct.top = rpt->y;
  cnt->rct.btm = rpt->y + h;
  int32_t btm;
  if (!laysctcpy(app, cnt, &btm)) {
    freobjtre(app, cnt, 0);
    return nullptr;
  }
  // What this page used of the section's height is not needed again, but the rest of the
  // text always keeps its room.
  int32_t txt = cnt->rct.top + getdsphgt(app, cpydsp(cnt));
  cnt->rct.btm = btm - used < txt ? txt : btm - used;
  if (nxtcol) nxtsnkcol(rpt, cnt);
  return cnt;
}

// Truncates a copy taller than the page at the limit.
void trnsctcpy(appctx* app, uint32_t pagnum, int32_t lim, docobj* cpy) {
  dspmsg(app, MSG_EXCL, nullptr, S_ROWTRN, int(pagnum));
  dspinf* dsp = cpydsp(cpy);
  if (!dsp) return;
  for (uint16_t i = 0; i < dsp->lincnt; ++i)
    if (cpy->rct.top + dsp->lin[i].y + dsp->lin[i].hgt > lim) {
      dsp->lincnt = i;
      break;
    }
}

// A new page for a copy that does not fit; its keep-with-next chain moves with it.
int newpagkep(bckrpt* rpt, docobj* cpy) {
  bckrun* run = rpt->run;
  docobj* chn = fndkepchn(rpt, cpy);
  if (chn) cutpag(run, chn);
  int ok = endpag(rpt, 0, !(rpt->flg & BRF_RPLPF)) && !(run->sts & RST_CAN);
  if (ok && chn && run->colcnt > 1) {
    int32_t y = chn->rct.top;
    for (docobj* o = chn; o; o = o->nxt) {
      possnkcol(rpt, o, 1, y);
      y = o->rct.btm;
    }
  }
  if (ok) ok = begnewpag(rpt, chn ? chn : cpy);
  if (!ok) {
    if (chn) freobjlst(appof(rpt), chn);
    return 0;
  }
  if (chn) {
    apdpagobj(chn, run);
    for (docobj* o = chn; o; o = o->nxt) {
      setrct(o, rpt->y);
      rpt->y = o->rct.btm;
      drwobj(rpt, o);
    }
  }
  return 1;
}

// Repeats the sections marked to repeat at the top of each page.
int outrptsct(bckrpt* rpt, docobj* pnd) {
  rptses* ses = rpt->ses;
  uint8_t pk = objsub(pnd);
  uint16_t pl = sctrec(pnd)->lvl;
  bool grp = pk == SCT_GHD || pk == SCT_GFT;
  rpt->flg |= BRF_RPTHDR;
  int ok = 1;
  for (docobj* s = ses->docroot ? ses->docroot->chd : nullptr; s && ok; s = s->nxt) {
    uint8_t k = objsub(s);
    if (pagsct(k) || !(sctrec(s)->flg & SCF_RPTBRK)) continue;
    if (grp && k != SCT_RHD && !((k == SCT_GHD || k == SCT_GFT) && sctrec(s)->lvl < pl)) continue;
    int stop = 0;
    ok = bckoutsct(s, nullptr, rpt, &stop);
  }
  rpt->flg &= ~BRF_RPTHDR;
  return ok;
}

// Moves the copy (and the chain that keeps with it) into the next snaking column.
void nxtsnkcol(bckrpt* rpt, docobj* cpy) {
  bckrun* run = rpt->run;
  if (run->curcol >= run->colcnt) {
    possnkcol(rpt, cpy, 1, cpy->rct.top);
    run->curcol = 1;
    return;
  }
  ++run->curcol;
  bckrpt* mai = run->rpthed ? run->rpthed : rpt;
  int32_t coltop = mai->phdbot ? mai->phdbot : mai->ses->topmrg;
  if (rpt != mai && rpt->bgny > coltop) coltop = rpt->bgny;
  docobj* chn = fndkepchn(rpt, cpy);
  int32_t y = coltop;
  for (docobj* o = chn; o && o != cpy; o = o->nxt) {
    possnkcol(rpt, o, run->curcol, y);
    y = o->rct.btm;
    drwobj(rpt, o);
  }
  possnkcol(rpt, cpy, run->curcol, y);
  if (cpy->rct.btm <= run->btmlim) return;
  y = coltop;
  for (docobj* o = chn; o && o != cpy; o = o->nxt) {
    possnkcol(rpt, o, 1, y);
    y = o->rct.btm;
  }
  possnkcol(rpt, cpy, 1, y);
  run->curcol = 1;
}

}  // namespace

int chkkepfol(const docobj* prv, const docobj* nxt) {
  uint8_t a = objsub(prv), b = objsub(nxt);
  uint16_t la = sctrec(prv)->lvl, lb = sctrec(nxt)->lvl;
  switch (a) {
    case SCT_RHD:
      return b == SCT_GHD || b == SCT_BDY || b == SCT_GFT || b == SCT_RFT;
    case SCT_GHD:
      return (b == SCT_GHD && lb > la) || b == SCT_BDY || b == SCT_GFT || b == SCT_RFT;
    case SCT_BDY:
      return b == SCT_GFT || b == SCT_RFT;
    case SCT_GFT:
      return (b == SCT_GFT && lb < la) || b == SCT_RFT;
    default:
      return 0;
  }
}

docobj* fndkepchn(bckrpt* rpt, docobj* cpy) {
  docobj* lst = lstpagobj(rpt->run);
  if (lst == cpy && lst) lst = lst->prv;
  if (!lst || objknd(lst) != OBJ_SCT || !(sctrec(lst)->flg & SCF_KEPNXT) || !chkkepfol(lst, cpy)) return nullptr;
  docobj* fst = lst;
  while (fst->prv && objknd(fst->prv) == OBJ_SCT && (sctrec(fst->prv)->flg & SCF_KEPNXT) && chkkepfol(fst->prv, fst))
    fst = fst->prv;
  return fst;
}

void possnkcol(bckrpt* rpt, docobj* obj, uint16_t col, int32_t top) {
  bckrun* run = rpt->run;
  setrct(obj, top);
  obj->rct.lft = (run->colwid + run->colgtr) * (col - 1) + run->collft;
  obj->rct.rgt = obj->rct.lft + run->colwid;
}

int fndsplln(int32_t lim, docobj* cpy) {
  dspinf* dsp = cpydsp(cpy);
  if (!dsp) return -1;
  rptses* ses = sctrec(cpy)->plcses;
  int32_t top = cpy->rct.top;
  int res = -1;
  for (uint16_t i = 0; i < dsp->lincnt;) {
    const dsplin& l = dsp->lin[i];
    pgh* p = l.pgh;
    if (p && p->coldefidx && ses) {
      if (p->colidx != 0) {
        ++i;
        continue;
      }
      uint16_t f = 0, ls = 0;
      int32_t bot = getrowlin(ses, p, dsp, &f, &ls);
      if (ls < i) ls = i;
      if (top + bot < lim)
        res = ls + 1;
      else
        break;
      i = static_cast<uint16_t>(ls + 1);
    } else {
      if (top + l.y + l.hgt < lim)
        res = i + 1;
      else
        break;
      ++i;
    }
  }
  return res;
}

int fndpagbrk(docobj* cpy) {
  dspinf* dsp = cpydsp(cpy);
  if (!dsp) return -1;
  pgh* prv = nullptr;
  for (uint16_t i = 0; i < dsp->lincnt; ++i) {
    pgh* p = dsp->lin[i].pgh;
    if (p == prv) continue;
    if (prv && (prv->flg & PGF_PAGBRK)) {
      prv->flg &= ~PGF_PAGBRK;
      sctrec(cpy)->flg &= ~SCF_KEPTGR;
      return i;
    }
    prv = p;
  }
  if (prv && (prv->flg & PGF_PAGBRK)) {
    prv->flg &= ~PGF_PAGBRK;
    sctrec(cpy)->flg |= SCF_PAGBRK;
  }
  return -1;
}

docobj* putscton_pag(bckrpt* rpt, docobj* cpy, sctist* ist, uint16_t lblcol, int* sts, int* pagful) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = appof(rpt);
  sctatr* sa = sctrec(cpy);
  uint8_t k = objsub(cpy);
  int32_t lim = run->btmlim;
  (void)ist;
  if (trcflg & TRC_O) {
    wrtlogf(app, "putscton_pag: typ: %d, maxposy: %ld, scthgt %ld: paghgt: %d\n", int(k), long(cpy->rct.btm),
            long(cpy->rct.btm - cpy->rct.top), int(lim));
    if (docobj* t = cpytxt(cpy)) dmptxtobj(app, t);
  }
  bool place = pagsct(k);
  bool aty = false;
  bool rowdon = false;  // a completed label row whose labels but the last are drawn
  if (!place && onpag(run, cpy)) {
    // A completed label row stands on the page since its first label; when a later label
    // made it taller than the space left, it leaves the page and goes on like any copy.
    if (cpy->rct.btm <= lim || cpy != lstpagobj(run)) {
      place = true;
      rowdon = lblcol > 1;
    } else {
      cutpag(run, cpy);
    }
  }
  if (!place) {
    int brk = fndpagbrk(cpy);
    if (cpy->rct.btm <= lim && brk < 0) {
      if (sa->flg & SCF_RPLPAGFTR) {
        int32_t h = cpy->rct.btm - cpy->rct.top;
        cpy->rct.btm = ses->paghgtl - ses->btmmrg;
        cpy->rct.top = cpy->rct.btm - h;
      }
      place = true;
    } else {
      if ((rpt->flg & BRF_SUB) && (rpt->nxt || (rpt->prv && rpt->prv != run->stkhed))) {
        kepbrk(cpy, brk);
        *pagful = 1;
        *sts = 1;
        if (rpt->prv == run->stkhed) rpt->flg |= BRF_PHDPND;
        return cpy;
      }
      if (!(sa->flg & (SCF_KEPTGR | SCF_LBL))) {
        int n = fndsplln(lim, cpy);
        if (n != -1) {
          int at = brk >= 0 && brk < n ? brk : n;
          docobj* cnt = splsctcpy(rpt, cpy, at, brk);
          *sts = cnt ? 1 : 0;
          return cnt;
        }
      }
      kepbrk(cpy, brk);
      if (rpt->flg & BRF_FRESH) {
        trnsctcpy(app, run->pagnum, lim, cpy);
        sa->flg &= ~(SCF_KEPNXT | SCF_RPTBRK);
        cpy->rct.btm = lim;
        aty = true;
      } else {
        if (run->colcnt > 1) {
          nxtsnkcol(rpt, cpy);
          if (cpy->rct.btm < lim) {
            *sts = 1;
            return cpy;
          }
        }
        int32_t h = cpy->rct.btm - rpt->y;
        uint16_t opn = run->lblcol;
        if (!newpagkep(rpt, cpy)) {
          *sts = 0;
          return cpy;
        }
        // A label row begun by this copy goes on at the top of the new page: the finished
        // page closed only the rows it holds.
        if (lblcol > 1) run->lblcol = opn;
        // Taller than the room under the new page's header and above its footer, it is
        // truncated on its next call; with a forced break, it is split there on the new page.
        bool big = h > lim - rpt->y;
        if (big || brk >= 0) {
          setrct(cpy, rpt->y);
          if (big) rpt->flg |= BRF_FRESH;
          *sts = 1;
          return cpy;
        }
        aty = true;
      }
    }
  }
  if (aty) {
    int32_t h = cpy->rct.btm - cpy->rct.top;
    if (sa->flg & SCF_RPLPAGFTR) {
      cpy->rct.btm = ses->paghgtl - ses->btmmrg;
      cpy->rct.top = cpy->rct.btm - h;
    } else {
      setrct(cpy, rpt->y);
    }
  }
  if (sa->flg & SCF_RSTPAGNO) rpt->flg |= BRF_RSTPAG;
  // Each label is drawn once: drawn again, a text's edges grow darker.
  if (!rowdon)
    drwobj(rpt, cpy);
  else if (run->flg & RUN_PRV)
    drwplclbl(rpt, cpy, cpy->rct.lft + lblcolx(ses, cpy, uint16_t(lblcol - 1)));
  bool rowopn = lblcol > 1 && run->lblcol > 0;
  if (!onpag(run, cpy)) apdpagobj(cpy, run);
  if (!rowopn) rpt->y = cpy->rct.btm;
  if ((rpt->flg & BRF_SUB) && cpy->rct.btm > rpt->lowy) rpt->lowy = cpy->rct.btm;
  if (sa->blkcnt > 0 && ++rpt->blkcnt >= sa->blkcnt) {
    uint16_t hgt = 0, led = 0, asc = 0, sasc = 0;
    maxfntmet(app, &hgt, &led, &asc, &sasc);
    rpt->y += hgt + led;
    rpt->blkcnt = 0;
  }
  if (k == SCT_GHD || k == SCT_GFT) rpt->blkcnt = 0;
  if ((sa->flg & SCF_PAGBRK) && !pagsct(k)) rpt->y = lim;
  if (!(rpt->flg & BRF_SUB) && run->lstpag && run->pagcnt > run->lstpag) {
    *sts = 0;
    return nullptr;
  }
  rpt->flg &= ~(BRF_RPLPF | BRF_KEPNXT | BRF_FRESH);
  if (sa->flg & SCF_RPLPAGFTR) rpt->flg |= BRF_RPLPF;
  if (sa->flg & SCF_KEPNXT) rpt->flg |= BRF_KEPNXT;
  *sts = 1;
  return nullptr;
}

int begnewpag(bckrpt* rpt, docobj* pnd) {
  bckrun* run = rpt->run;
  appctx* app = appof(rpt);
  sctist* ist = pnd && pnd->dat ? sctrec(pnd)->plcist : nullptr;
  if (!ist) ist = rpt->lstist;
  // A subreport without a page header of its own goes on under the main report's.
  bckrpt* hdr = rpt;
  bckrpt* mai = run->rpthed;
  if ((rpt->flg & BRF_SUB) && mai && mai != rpt) {
    rptses* was = app->wnd.actses;
    app->wnd.actses = rpt->ses;
    bool own = !(rpt->flg & BRF_NOPAG) && fndsct(app, SCT_PHD, 0);
    app->wnd.actses = was;
    if (own) {
      mai->flg &= ~BRF_PHDPND;
    } else {
      rpt->flg &= ~BRF_PHDPND;
      hdr = mai;
      docobj* l = fndlstobj(mai);
      ist = l ? sctrec(l)->plcist : mai->lstist;
    }
  }
  rptses* was = app->wnd.actses;
  app->wnd.actses = hdr->ses;
  int ok = outpaghdr(hdr, ist);
  app->wnd.actses = was;
  if (!ok) return 0;
  if (hdr != rpt) {
    mai->flg &= ~BRF_FRESH;
    rpt->flg |= BRF_FRESH;
  }
  // Every output of the stack goes on below the new page's header; what they reached on the
  // page before is past.
  for (typrec* r = run->stkhed; r; r = r->nxt) {
    auto* o = static_cast<bckrpt*>(r);
    o->y = hdr->y;
    o->lowy = hdr->y;
  }
  if (pnd && objsub(pnd) != SCT_RHD && !outrptsct(rpt, pnd)) return 0;
  shwpagsts(rpt, 0);
  return 1;
}

int outpaghdr(bckrpt* rpt, sctist* ist) {
  if (!(rpt->flg & BRF_NOPAG)) {
    int pf = 0;
    if (!prcpagsct(rpt, SCT_BCK, ist, &pf)) return 0;
    appctx* app = appof(rpt);
    rptses* was = app->wnd.actses;
    app->wnd.actses = rpt->ses;
    docobj* phd = fndsct(app, SCT_PHD, 0);
    app->wnd.actses = was;
    if (phd && !(rpt->run->sts & RST_NOPHD) && !prcpagsct(rpt, SCT_PHD, ist, &pf)) return 0;
    // A subreport that began the page with its own header began it for the main report too.
    bckrpt* mai = rpt->run->rpthed;
    if ((rpt->flg & BRF_SUB) && phd && mai && mai != rpt) mai->flg &= ~BRF_PHDPND;
  }
  rpt->flg &= ~BRF_PHDPND;
  rpt->flg |= BRF_FRESH;
  return 1;
}

void pmprunmsg(bckrpt* rpt) {
  bckrun* run = rpt->run;
  if (run->flg & RUN_PRV) return;
  appctx* app = appof(rpt);
  for (;;) {
    if (pmprunstp(app, run->abrdlg) == 2) {
      // The close is carried out after the run has ended.
      run->sts |= RST_CAN;
      run->sts &= ~RST_OUT;
      return;
    }
    if (!(run->flg & RUN_HOLD) || (run->sts & RST_CAN)) return;
  }
}

int plcsctist(bckrpt* rpt, docobj* sct, sctist* ist, int* pagful) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = appof(rpt);
  *pagful = 0;
  sctatr* sa = sctrec(sct);
  uint8_t k = objsub(sct);
  if (chksctemp(app, sct, 1)) {
    // A hidden section's page break still ends the page; a page section's means nothing (a
    // page footer that ended its page would end it again, without end).
    if ((sa->flg & SCF_PAGBRK) && !pagsct(k)) {
      rpt->y = run->btmlim;
      if (!endpag(rpt, 0, !(rpt->flg & BRF_RPLPF))) return 0;
    }
    return 1;
  }
  sa->plcist = ist;
  sa->plcrpt = rpt;
  sa->plcses = ses;
  shwprtmsg(rpt, sct);
  if (run->lblcol && !(sa->flg & SCF_LBL) && !pagsct(k)) {
    // Any other section closes the open label row: it goes below the row.
    if (docobj* row = fndlstobj(rpt)) rpt->y = row->rct.btm;
    run->lblcol = 0;
  }
  uint16_t lblcol = 0;
  int sts = 1;
  docobj* cpy = cresctcpy(rpt, sct, ist, &lblcol, &sts);
  if (!cpy) return sts;
  if (run->colcnt > 1 && !pagsct(k)) {
    possnkcol(rpt, cpy, run->curcol, cpy->rct.top);
  } else if ((rpt->flg & BRF_SUB) && k != SCT_BCK) {
    int32_t w = cpy->rct.rgt - cpy->rct.lft;
    cpy->rct.lft = rpt->x;
    cpy->rct.rgt = rpt->x + w;
  }
  // A copy with subreports is cut before them; the rest of the section waits for them.
  docobj* cnt = nullptr;
  int rowsty = 0, newpag = 0;
  if ((sctrec(cpy)->flg2 & SCF2_SUBRPT) && !pagsct(k) && !onpag(run, cpy)) {
    int ok = 1;
    cnt = begsubrpt(rpt, cpy, &ok, &rowsty, &newpag);
    if (!ok) {
      freobjtre(app, cpy, 0);
      return 0;
    }
  }
  if (!(rpt->flg & BRF_SUB) && ist) rpt->lstist = ist;
  int32_t gap = 0;
  if (cnt && chksctemp(app, cpy, 1)) {
    freobjtre(app, cpy, 0);
  } else {
    possctcpy(rpt, cpy, &sts);
    if (!sts) {
      if (!onpag(run, cpy)) freobjtre(app, cpy, 0);
      if (cnt) freobjtre(app, cnt, 0);
      return 0;
    }
    if (rowsty) gap = getsubgap(cpy, ses);
    docobj* left = cpy;
    while (sts == 1 && left && !*pagful) left = putscton_pag(rpt, left, ist, lblcol, &sts, pagful);
    if (*pagful) {
      rpt->pndobj = left;
      // The last subreport of a row that reached the page's foot ends the page for all of
      // them; the others wait for it there.
      if ((rpt->flg & BRF_LSTSUB) &&
          (!endpag(rpt, 0, !(rpt->flg & BRF_RPLPF)) || (run->sts & RST_CAN) || !begnewpag(rpt, left)))
        sts = 0;
    } else if (left && !onpag(run, left)) {
      freobjtre(app, left, 0);
    }
  }
  if (!cnt) return sts;
  if (sts == 1 && run->stktal == rpt && !*pagful) {
    // No subreport to run (none of them is open): their places stay empty.
    rmvsubpgh(app, cnt, ses);
    sts = plchldsct(rpt, cnt, pagful);
    freobjtre(app, cnt, 0);
    return sts;
  }
  if (sts != 1 || !strsubrpt(rpt, cnt, newpag, gap, pagful)) {
    if (rpt->pndobj == cnt) rpt->pndobj = nullptr;
    freobjtre(app, cnt, 0);
    return 0;
  }
  return 1;
}

int plchldsct(bckrpt* rpt, docobj* held, int* pagful) {
  bckrun* run = rpt->run;
  appctx* app = appof(rpt);
  sctatr* sa = sctrec(held);
  sctist* ist = sa->plcist;
  // A page its subreports began without a word of this report's begins with its header.
  if (rpt->flg & BRF_PHDPND) {
    if (rpt->flg & BRF_NOPAG)
      rpt->flg &= ~BRF_PHDPND;
    else if (!outpaghdr(rpt, ist))
      return 0;
  }
  if (!plcsctist(rpt, held, ist, pagful)) return 0;
  if (!*pagful && (sa->flg & SCF_BFRFSTPHD) && rpt->phdbot) {
    rptses* was = app->wnd.actses;
    app->wnd.actses = rpt->ses;
    int ok = prcpagsct(rpt, SCT_PHD, ist, pagful);
    app->wnd.actses = was;
    if (!ok) return 0;
  }
  if (!*pagful && (sa->flg & (SCF_RPLFSTPHD | SCF_BFRFSTPHD))) run->sts &= ~RST_NOPHD;
  return 1;
}

int bckoutsct(docobj* sct, sctist* ist, bckrpt* rpt, int* stop) {
  bckrun* run = rpt->run;
  appctx* app = appof(rpt);
  *stop = 0;
  run->sts |= RST_SCT;
  pmpmsg(app);
  pmprunmsg(rpt);
  if (run->sts & RST_CAN) return 0;
  run->sts |= RST_OUT;
  sctatr* sa = sctrec(sct);
  bool fph = sa->flg & (SCF_RPLFSTPHD | SCF_BFRFSTPHD);
  if (fph) run->sts |= RST_NOPHD;
  bool began = false;
  if (ist && (rpt->flg & BRF_PHDPND)) {
    if (rpt->flg & BRF_NOPAG) {
      rpt->flg &= ~BRF_PHDPND;
    } else {
      if (!outpaghdr(rpt, ist)) return 0;
      began = true;
    }
  }
  int r = plcsctist(rpt, sct, ist, stop);
  if (r && !*stop && (sa->flg & SCF_BFRFSTPHD) && !(sa->flg & SCF_PAGBRK) && began) {
    rptses* was = app->wnd.actses;
    app->wnd.actses = rpt->ses;
    docobj* phd = fndsct(app, SCT_PHD, 0);
    app->wnd.actses = was;
    if (phd) r = prcpagsct(rpt, SCT_PHD, ist, stop);
  }
  if (!*stop && fph) run->sts &= ~RST_NOPHD;
  return r;
}

int bckopn(char** filspc, appctx* app) {
  (void)filspc;
  (void)app;
  return 1;
}

void setrunbsy(appctx* app, int leave, int preview) {
  shobsy(app, leave ? 0 : 1);
  if (preview) settolrun(app, leave);
}

const bckops bckprgops = {bckopn, bckoutsct, bckcls, setrunbsy};
