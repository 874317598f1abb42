// The rulers of the design view: the margin service.
#include "designer/winrul.h"

#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/qlwsct.h"
#include "output/txtedt.h"
#include "output/wintxt.h"

void aplpagmrg(appctx* app, int bck, rptses* ses) {
  docobj* edt = ses->edtobj;
  txtpos ip = app->edt.inspos;
  uint16_t noupd = ses->rptflg & RSF_NOUPD;
  ses->rptflg |= RSF_NOUPD;
  int32_t wid = ses->rgtedg - ses->lftmrg;
  if (coldef* c0 = ses->coldefs[0]; c0 && c0->colcnt) c0->col[0].wid = wid;
  for (docobj* s = ses->docroot ? ses->docroot->chd : nullptr; s; s = s->nxt) {
    if (objsub(s) == SCT_BCK) {
      if (bck) updobjtxt(app, s);
      continue;
    }
    s->rct.lft = ses->lftmrg;
    s->rct.rgt = ses->rgtedg;
    if (docobj* t = gettxtobj(app, s)) t->rct.rgt = t->rct.lft + wid;
    updobjtxt(app, s);
  }
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | noupd);
  if (edt) settxtobjact(app, edt);
  app->edt.inspos = ip;
  updtxtcur(app);
  setcurpgh(app, 0);
}
