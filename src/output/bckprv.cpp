// Preview output: the composed page shown in the preview window, the wait for the next
// page in a nested message loop, and the preview following composition.
#include <algorithm>

#include "base/windlg.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/twpcrd.h"
#include "output/wintxt.h"
#include "output/winrun.h"
#include "win16/dc.h"
#include "win16/wsprintf.h"

namespace {

constexpr int32_t SCRSTP = 360;  // the preview scrolls in steps of a quarter inch

}  // namespace

void bckprvpag(bckrpt* rpt, int last) {
  bckrun* run = rpt->run;
  appctx* app = getappctx();
  setpagcmd(app, 0, last);
  enbrunwnd(run, rpt->ses, 1);
  char txt[160];
  win::wsprintfn(txt, sizeof txt, lodresstr(app, last ? S_LSTPAG : S_PRVPAG), int(run->pagcnt));
  setststxt(app, txt, 1);
  setrunbsy(app, 1, 1);
  // The page waits in the preview window: its session is the active one meanwhile, a
  // subreport's output being composed or not.
  rptses* was = app->wnd.actses;
  if (run->prvses) app->wnd.actses = run->prvses;
  while (run->sts & RST_OUT) {
    int got = pmpprvstp(app, run->prvwnd);
    if (!got) {
      // With no display no one can ask for the next page: the preview never holds.
      if (!(run->flg & RUN_HOLD) || app->nodsp) run->sts &= ~RST_OUT;
    } else if (got == 2) {
      // The close is carried out after the run has ended.
      run->sts = static_cast<uint16_t>((run->sts & ~RST_OUT) | RST_CAN);
      break;
    }
  }
  app->wnd.actses = was;
  setrunbsy(app, 0, 1);
  if (!last) {
    setpagcmd(app, 2, 0);
    enbrunwnd(run, rpt->ses, 0);
  }
}

void scrprvpag(bckrpt* rpt, int32_t bottom) {
  bckrun* run = rpt->run;
  rptses* ps = run->prvses;
  if (!ps || ps->vwmod != 1) return;
  int32_t d = bottom - ps->scrorgy;
  if (d < run->prvhgt) return;
  int32_t e = d - run->prvhgt;
  int32_t n = e / SCRSTP;
  if (e % SCRSTP || n == 0) ++n;
  ps->scrorgy += n * SCRSTP;
  ps->scredgy += n * SCRSTP;
  ps->vrtpos = static_cast<uint16_t>(ps->vrtpos + n);
  // The preview paints the page from the run record: the whole client area is drawn again
  // at the new origin.
  shwvrtpos(run->prvwnd, ps->vrtpos);
}

namespace {

// Draws a placed object into the preview, left of x clipped away.
void drwplcfrm(bckrpt* rpt, docobj* obj, int32_t x) {
  bckrun* run = rpt->run;
  appctx* app = getappctx();
  rptses* ps = run->prvses;
  if (!ps || !obj) return;
  rptses* was = app->wnd.actses;
  app->wnd.actses = ps;
  bool bck = objknd(obj) == OBJ_SCT && objsub(obj) == SCT_BCK;
  if (!(run->flg & RUN_HOLD) && !bck) scrprvpag(rpt, obj->rct.btm);
  if ((run->flg & RUN_PRV) && !(run->sts & RST_LAST) && run->prvwnd) {
    lngrct r = obj->rct;
    lngrct org{ps->scrorgx + rpt->ses->pagoff, ps->scrorgy, 0, 0};
    subrctorg(&r, org);
    lngrct clp = r;
    clp.lft = std::max(clp.lft, x - org.lft);
    win::RECT upd = cvtlngrct(clp);
    win::HDC dc = getdczom(app, run->prvwnd);
    if (dc) {
      int sav = win::SaveDC(dc);
      win::IntersectClipRect(dc, upd.left, upd.top, upd.right, upd.bottom);
      drwobjlst(app, dc, ps, obj->chd, r, upd, 0, 0, 1);
      win::RestoreDC(dc, sav);
      win::ReleaseDC(run->prvwnd, dc);
    }
  }
  app->wnd.actses = was;
}

}  // namespace

void drwplcobj(bckrpt* rpt, docobj* obj) {
  if (obj) drwplcfrm(rpt, obj, obj->rct.lft);
}

void drwplclbl(bckrpt* rpt, docobj* row, int32_t x) { drwplcfrm(rpt, row, x); }

void scrprvtop(bckrun* run, int now) {
  rptses* ps = run->prvses;
  if (!ps || !run->prvwnd) return;
  appctx* app = getappctx();
  rptses* was = app->wnd.actses;
  app->wnd.actses = ps;
  setscrpos(ps, 0, 1);
  setscrpos(ps, 0, 0);
  app->wnd.actses = was;
  // Erased to the class background: what the last page drew goes with it.
  invrctwnd(app, run->prvwnd, nullptr, 1);
  if (now) updwnd(run->prvwnd);
}

void updprvpag(appctx* app) {
  rptses* ses = app->wnd.actses;
  bckrun* run = ses ? ses->run : nullptr;
  if (!run || !ses->vwwnd) return;
  shobsy(app, 1);
  win::HDC dc = getdczom(app, ses->vwwnd);
  for (docobj* obj = run->paghed; obj && dc; obj = obj->nxt) {
    for (docobj* c = obj->chd; c; c = c->nxt) {
      if (objknd(c) != OBJ_TXT || !c->dat) continue;
      auto* td = static_cast<txtdat*>(c->dat);
      if (td->fstpgh) laytxt(app, dc, obj, c->rct, td->fstpgh, &td->dsp, nullptr, ses, 0);
    }
  }
  if (dc) win::ReleaseDC(ses->vwwnd, dc);
  shobsy(app, 0);
}
