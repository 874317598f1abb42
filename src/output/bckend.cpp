// The page as a unit: its page sections with the values the engine computes for them,
// finishing it, handing it to the run's outputs in the order preview, printer, export
// (repeated in horizontal slices when wide table styles do not fit across), the page
// number, and freeing the composed page.
#include "base/hep.h"
#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/docobj.h"
#include "document/qlwout.h"
#include "document/qlwsct.h"
#include "document/winrtf.h"
#include "document/winsav.h"
#include "engine/eng.h"
#include "output/bckcmp.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/winrun.h"

namespace {

// Called at the start of outpag for each page or slice, ahead of the outputs; null means no
// watcher.
pagwat gwat = nullptr;

appctx* appof(bckrpt* rpt) { return rpt->ses && rpt->ses->app ? rpt->ses->app : getappctx(); }

// fndsct has no session parameter, so the wanted session is made the active one for the search and
// the caller's is put back afterwards.
docobj* fndsctof(appctx* app, rptses* ses, uint8_t knd) {
  rptses* was = app->wnd.actses;
  app->wnd.actses = ses;
  docobj* s = fndsct(app, knd, 0);
  app->wnd.actses = was;
  return s;
}

}  // namespace

void setpagwat(pagwat w) { gwat = w; }

// Walks to the tail and then backwards, passing over sections that other reports placed on the
// shared page; null when this report has none there.
docobj* fndlstobj(bckrpt* rpt) {
  docobj* l = rpt->run->paghed;
  while (l && l->nxt) l = l->nxt;
  for (; l; l = l->prv)
    if (objknd(l) == OBJ_SCT && l->dat && sctrec(l)->plcrpt == rpt) return l;
  return nullptr;
}

// Returns 0 only when the engine or the placing fails. A report without pages, a missing section
// or a missing instance counts as done and gives 1.
int prcpagsct(bckrpt* rpt, uint8_t knd, sctist* ist, int* pagful) {
  if (rpt->flg & BRF_NOPAG) return 1;
  appctx* app = appof(rpt);
  docobj* sct = fndsctof(app, rpt->ses, knd);
  if (!sct) return 1;
  engctx* ctx = rpt->ctx;
  int ok = 1;
  if (knd == SCT_PHD) {
    if (ist && ctx) ok = engpaghdr(ist, ctx);
  } else if (knd == SCT_PFT) {
    // The footer's values are computed for the last section this report placed on the page; lstist
    // stands in when there is none.
    docobj* l = fndlstobj(rpt);
    ist = l ? sctrec(l)->plcist : nullptr;
    if (!ist) ist = rpt->lstist;
    if (ist && ctx) ok = engpagftr(ist, ctx);
  } else {
    if (ist && ctx) ok = engbck(ist, ctx);
  }
  if (!ok) return 0;
  if (!ist) return 1;
  if (!plcsctist(rpt, sct, ist, pagful)) return 0;
  // What follows a background is laid over it, so y goes back to the top margin.
  if (knd == SCT_BCK) {
    rpt->y = rpt->ses->topmrg;
    rpt->flg &= ~BRF_PHDPND;
  }
  return 1;
}

// Finds the column offset at which the next slice starts, x being the right edge of the current
// one; 0 means no further slice. With lftmrg 1000, rgtedg 9000 and columns at 0 (5000 wide) and
// 5000 (4000 wide), the second ends at 10000, past 9000, so the result is 5000. The next call has
// x 14000 and gives 0.
int32_t getpagacr(rptses* ses, int32_t x) {
  if (ses->pgcolcnt > 1 || !(ses->rptflg2 & RSF2_HRZPAG)) return 0;
  int32_t best = 0;
  bool any = false;
  int32_t prtwid = int32_t(ses->rgtedg) - ses->lftmrg;
  for (uint16_t i = 1; i < ses->coldefcnt && i < COLDEFSLOTS; ++i) {
    const coldef* c = ses->coldefs[i];
    if (!c) continue;
    if (c->crsidx && c->crsidx < COLDEFSLOTS && ses->coldefs[c->crsidx]) continue;  // its derived style stands for it
    for (uint16_t k = 0; k < c->colcnt; ++k) {
      const coldefcol& col = c->col[k];
      if (ses->lftmrg + col.x + col.wid <= x) continue;
      // A column wider than the printable width would fit on no slice. Refusing it also guarantees
      // that each offset found is larger than the one before, so endpag's loop ends.
      if (col.wid > prtwid) return 0;
      if (!any || col.x < best) best = col.x;
      any = true;
      break;
    }
  }
  return any ? best : 0;
}

int outpag(bckrpt* rpt, int last) {
  bckrun* run = rpt->run;
  appctx* app = appof(rpt);
  if (gwat) gwat(rpt, last);
  if (run->flg & RUN_PRV) {
    run->sts |= RST_OUT;
    if (last) {
      setpagcmd(app, 0, 1);
      if (run->sts & RST_LAST) {
        // Nothing was drawn while running on: the last page is painted whole.
        scrprvtop(run, 1);
        run->sts &= ~RST_LAST;
      }
    } else if (!(run->sts & RST_LAST)) {
      bckprvpag(rpt, last);
      app->wnd.actses = rpt->ses;
    }
  }
  if ((run->flg & RUN_PRT) && !bckprtpag(rpt)) return 0;
  if (run->flg & (RUN_FIL | RUN_MEM)) {
    // A bound of 0 is open: fstpag 2 with lstpag 0 exports from page 2 on. Subreports skip the
    // range check.
    bool inrng = (rpt->flg & BRF_SUB) ||
                 ((run->fstpag == 0 || run->pagcnt >= run->fstpag) && (run->lstpag == 0 || run->pagcnt <= run->lstpag));
    if (inrng) {
      int ok = 1;
      for (docobj* o = run->paghed; o && ok; o = o->nxt) {
        if (objsub(o) == SCT_BCK && chksctemp(app, o, 0)) continue;
        ok = run->expfmt == EXP_TXT ? wrttxtsct(app, run->outfil, o) : wrtsctcnt(app, run->outfil, o, 0, 0, 0, 0, rpt);
      }
      if (ok && !last) ok = run->expfmt == EXP_TXT ? wrttxtpag(app, run->outfil) : wrtpagbrk(app, run->outfil);
      if (ok) ok = flsexp(app, run->outfil);
      // A failed export write cancels the run but still returns 1, so endpag finishes its
      // bookkeeping and callers must look at RST_CAN.
      if (!ok) {
        run->sts |= RST_CAN;
        run->sts &= ~RST_OUT;
      }
    }
  }
  return 1;
}

int endpag(bckrpt* rpt, int last, int ftr) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = appof(rpt);
  if (ftr) {
    int pf = 0;
    bool own = rpt->pfthgt && !(rpt->flg & BRF_NOPAG) && fndsctof(app, ses, SCT_PFT);
    // A subreport without a footer of its own gets the main report's, placed with the main session
    // active.
    bckrpt* mai = run->rpthed;
    if (own) {
      if (!prcpagsct(rpt, SCT_PFT, nullptr, &pf)) return 0;
    } else if (mai && mai != rpt && fndsctof(app, mai->ses, SCT_PFT)) {
      rptses* was = app->wnd.actses;
      app->wnd.actses = mai->ses;
      int ok = prcpagsct(mai, SCT_PFT, nullptr, &pf);
      app->wnd.actses = was;
      if (!ok) return 0;
    }
  }
  int ok;
  // clstxt must run once at most, whether the last slice or a cancel comes first.
  bool clsdon = false;
  for (bool fst = true;; fst = false) {
    if (!fst) {
      // Each slice is a page of its own.
      ++run->pagnum;
      ++run->pagcnt;
    }
    // Exports take the page whole; only preview and printer runs are sliced.
    int32_t nxt = (run->flg & (RUN_FIL | RUN_MEM)) ? 0 : getpagacr(ses, ses->rgtedg + ses->pagoff);
    bool islast = last && !nxt;
    setpagcmd(app, 0, islast);
    if (islast) {
      clstxt(app);
      clsdon = true;
    }
    ok = outpag(rpt, islast);
    if (run->sts & RST_CAN) {
      if (!clsdon) clstxt(app);
      clsdon = true;
    } else if (nxt) {
      ses->pagoff = nxt;
      if (run->flg & RUN_PRV) scrprvtop(run, 0);
    } else if (!last) {
      ses->pagoff = 0;
    }
    if (!ok || !nxt || (run->sts & RST_CAN)) break;
  }
  if (!ok) return 0;
  setpagcmd(app, 0, last);
  rpt->y = ses->topmrg;
  rpt->lowy = ses->topmrg;
  rpt->flg |= BRF_PHDPND;
  // Only the printed number restarts; pagcnt runs on, and the export's page range is tested
  // against it.
  if (rpt->flg & BRF_RSTPAG) {
    run->pagnum = 1;
    rpt->flg &= ~BRF_RSTPAG;
  } else {
    ++run->pagnum;
  }
  ++run->pagcnt;
  rpt->blkcnt = 0;
  // A label row never goes on over a page break.
  run->lblcol = 0;
  if (!last && !(run->sts & RST_CAN)) {
    rclpaglst(app, run);
    // The next page is drawn on an empty page, never over this one.
    if ((run->flg & RUN_PRV) && !(run->sts & RST_LAST)) scrprvtop(run, 1);
    pmprunmsg(rpt);
  }
  run->curcol = 1;
  return 1;
}

namespace {

void frepagobj(appctx* app, bckrun* run, bool keep) {
  for (docobj* o = run->paghed; o;) {
    // The successor is read first, because o is unlinked and may be freed below.
    docobj* n = o->nxt;
    o->nxt = o->prv = nullptr;
    rptses* ses = objknd(o) == OBJ_SCT && o->dat ? sctrec(o)->plcses : nullptr;
    if (ses && !(ses->rptflg & RSF_RUN)) frecrstab(ses, 0);
    if (!keep || !kepsctcpy(app, run, o)) freobjtre(app, o, 0);
    o = n;
  }
  run->paghed = nullptr;
  // The tail pointer must return to the head, or the next object would be linked through a freed
  // one.
  run->pagtal = &run->paghed;
}

}  // namespace

void frepaglst(appctx* app, bckrun* run) {
  if (!run) return;
  frepagobj(app, run, false);
  frekepcpy(app, run);
}

// Unlike frepaglst, lets kepsctcpy hold on to sections for later pages, and needs a non-null run.
void rclpaglst(appctx* app, bckrun* run) { frepagobj(app, run, true); }
