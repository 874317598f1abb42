/*
 * Builds, empties and frees the report window state that report files are read into, without the
 * program's own window start-up. opnrptwnd comes first, emprptwnd may follow each read, and
 * clsrptwnd ends the use by freeing what the others leave. They work on the context and session of
 * the same TestApp.
 */
#include "support/rptwnd.h"

#include "base/winfnt.h"
#include "base/winini.h"
#include "base/winprt.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/winopn.h"
#include "engine/engllr.h"
#include "shell/winfil.h"
#include "win16/dc.h"
#include "win16/gmem.h"

namespace kaldotest {

void opnrptwnd(TestApp& t) {
  appctx* a = t.app();
  rptses* s = t.ses();
  s->docroot = alcobj(a, OBJ_PAG);
  s->sctpar = s->docroot;
  s->wndknd = 1;
  s->pagwid = 12240, s->paghgt = 15840, s->paghgtl = 15840;
  // The edges must agree with the page: 12240 - 1440 gives the right edge 10800, and 10800 - 1440
  // the text width 9360.
  s->lftmrg = 1440, s->rgtedg = 10800, s->topmrg = 1440, s->btmmrg = 1440;
  s->rgtmrg = 1440, s->txtwid = 9360;
  s->vwmod = 1;
  s->pgcolcnt = 1, s->pgcolgap = 720;
  s->dochgt = 15840;
  a->scrlpx = a->scrlpy = 96;
  rstprtic(a);
  enuprtfnt(a);
  lodinifnt(a);
  a->curfnt = 1;
  coldef* c0 = alccoldef(a, nullptr);
  c0->colcnt = 1;
  // Style 0 is one column over the whole text width, so txtwid must be set before this.
  c0->col[0] = {0, s->txtwid, 180, 0};
  s->coldefs[0] = c0;
  s->coldefcnt = 1;
  s->wrkdsp = credspinf(a, nullptr, 10);
  cresctcmd(a, 500, 0);
  // Cleared after the section is made, so the new document starts as unchanged.
  s->rptflg &= ~RSF_CHANGED;
  t.boxes().clear();
}

void emprptwnd(TestApp& t) {
  appctx* a = t.app();
  a->wnd.appflg &= ~(APF_LOCKED | APF_PASTE);
  clrrptdoc(a, 1);
  frefactbl(a);
  freundvar();
  dellogfnt(a, 0);
  frefmtlst(a);
  fresiz(a, a->lstres);
  // Nulled because clsrptwnd frees lstres again.
  a->lstres = nullptr;
  t.boxes().clear();
}

void clsrptwnd(TestApp& t) {
  appctx* a = t.app();
  rptses* s = t.ses();
  clrdocdat(a, 1);
  freobjtre(a, s->docroot, 0);
  // Both pointed to the tree just freed.
  s->docroot = s->sctpar = nullptr;
  fresiz(a, s->coldefs[0]);
  s->coldefs[0] = nullptr;
  fresiz(a, s->wrkdsp);
  s->wrkdsp = nullptr;
  frefactbl(a);
  freundvar();
  if (s->hdevmod) win::GlobalFree(s->hdevmod);  // the session's own printer settings
  s->hdevmod = nullptr;
  dellogfnt(a, 1);
  // Puts back the last saved state before the context is deleted.
  win::RestoreDC(a->hic, -1);
  win::DeleteDC(a->hic);
  a->hic = nullptr;
  frefmtlst(a);
  fresiz(a, a->lstres);
  a->lstres = nullptr;
  a->wnd.appflg &= ~APF_LOCKED;
}

}  // namespace kaldotest
