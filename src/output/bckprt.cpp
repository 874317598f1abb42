// Printer output: each composed page printed in the bands the printer asks for.
#include "base/winlog.h"
#include "base/winmsr.h"
#include "base/winprt.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/twpcrd.h"
#include "output/winrun.h"
#include "shell/winntf.h"
#include "win16/dc.h"
#include "win16/printer.h"
#include "win16/rect.h"

namespace {

// The session an object of the page is drawn for: the one whose run placed it.
rptses* objses(docobj* obj, rptses* dflt) {
  if (obj && objknd(obj) == OBJ_SCT && obj->dat && sctrec(obj)->plcses) return sctrec(obj)->plcses;
  return dflt;
}

}  // namespace

int bckprtpag(bckrpt* rpt) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = getappctx();
  if (!(rpt->flg & BRF_SUB)) {
    if (run->fstpag && run->pagcnt < run->fstpag) return 1;
    if (run->lstpag && run->pagcnt > run->lstpag) return 1;
  }
  shwpagsts(rpt, 1);
  rptses* act = app->wnd.actses ? app->wnd.actses : ses;
  if (trcflg & TRC_X) wrtlogf(app, "bckprtpag: Offsets %d %d\n", int(act->prtoffx), int(act->prtoffy));
  win::HDC dc = run->prtdc;
  win::RECT band{};
  win::Escape(dc, win::NEXTBAND, 0, nullptr, &band);
  // Each section printed on the page is told once, in the page's first band, however many
  // bands the printer asks for.
  bool first = true;
  while (!win::IsRectEmpty(&band)) {
    setdctwp(app, dc);
    win::POINT pts[2] = {{band.left, band.top}, {band.right, band.bottom}};
    win::DPtoLP(dc, pts, 2);
    win::RECT lb{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    prtabtprc(dc, 0);
    for (docobj* obj = run->paghed; obj; obj = obj->nxt) {
      lngrct r = obj->rct;
      r.lft -= act->prtoffx;
      r.top -= act->prtoffy;
      win::RECT sr = cvtlngrct(r), hit;
      if (win::IntersectRect(&hit, &sr, &lb)) {
        r.rgt -= act->prtoffx;
        r.btm -= act->prtoffy;
        subrctorg(&r, {ses->pagoff, 0, 0, 0});
        int sav = win::SaveDC(dc);
        win::IntersectClipRect(dc, lb.left, lb.top, lb.right, lb.bottom);
        drwobjlst(app, dc, objses(obj, ses), obj->chd, r, lb, 0, 1, 1);
        win::RestoreDC(dc, sav);
      }
      if (first && objknd(obj) == OBJ_SCT) pstsctevt(app, obj, 1);
    }
    first = false;
    prtabtprc(dc, 0);
    win::Escape(dc, win::NEXTBAND, 0, nullptr, &band);
  }
  return 1;
}
