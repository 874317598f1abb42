// Report sessions: the set-up of a new session, the copies that preview and query windows
// hold, and the release of what a session owns.
//
// A copy shares every pointer with the report's own record; only the report's record
// frees the shared parts (the document, the queries, the table styles, the macros).
#include "shell/rptsesfn.h"

#include <cstring>

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winprt.h"
#include "base/winutl3.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "data/windb.h"
#include "document/coldef.h"
#include "document/docobj.h"
#include "document/qlwtxt.h"
#include "engine/engutl.h"
#include "win16/gmem.h"

namespace {
constexpr uint16_t WRKDSPLINES = 10;  // room of the work display lines at start
}

int inirptses(appctx* app, rptses* ses) {
  ses->sig = RPTSES_SIG;
  ses->app = app;
  if (!lodiniset(ses)) return 0;
  if (ses->vwflg[0] & VWF_PGHMRK) settolbtn(app, 40, 1);
  ses->scrorgx = ses->scrorgy = ses->scredgx = ses->scredgy = 0;
  ses->hrzpos = ses->vrtpos = 0;
  ses->vwmod = 1;
  win::POINT size, off;
  getpagsiz(app, &size, &off, nullptr);
  ses->pagwid = uint16_t(size.x);
  ses->paghgt = uint16_t(size.y);
  ses->paghgtl = size.y;
  ses->prtoffx = int16_t(off.x);
  ses->prtoffy = int16_t(off.y);
  ses->rgtedg = uint16_t(ses->pagwid - ses->rgtedg);  // the settings give the margin
  ses->hrzrng = uint16_t(ses->pagwid / 360);
  ses->dochgt = ses->paghgtl;
  // The first session has its device mode already when the printer switches made it.
  if (!ses->hdevmod) ses->hdevmod = app->hdevmod ? cpydevmod(app->hdevmod, &ses->lndscp) : nullptr;
  docobj* root = alcobj(app, OBJ_PAG);
  if (!root) return 0;
  ses->docroot = ses->sctpar = root;
  ses->dathed = ses->dattal = nullptr;
  ses->datnamcnt = 0;
  // Table style 0, the plain text's one column: from the left margin to the right edge.
  if (!splcol(app, 0, int32_t(ses->rgtedg) + 90, 0)) return 0;
  ses->coldefcnt = 1;
  ses->wrkdsp = credspinf(app, nullptr, WRKDSPLINES);
  if (!ses->wrkdsp) return 0;
  ses->pgcolcnt = 1;
  ses->pgcolgap = 720;
  ses->author = getusrstr(app);
  ses->prmnam = dupstr(app, "_parameter");
  return 1;
}

rptses* cpyrptses(appctx* app, rptses* src, win::HWND child, uint16_t kind) {
  if (!src) return nullptr;
  auto* ses = malobj<rptses>(app);
  if (!ses) return nullptr;
  *ses = *src;
  ses->wndknd = kind;
  ses->vwwnd = child;
  ses->hrlwnd = ses->vrlwnd = nullptr;
  switch (kind) {
    case SES_PRV:
      // The preview shows the composed pages of the running report.
      src->prvwnd = child;
      ses->sellst = nullptr;
      ses->vwflg[0] = ses->vwflg[1] = 0;
      ses->dochgt = ses->paghgtl;
      ses->rptflg = uint16_t((ses->rptflg | RSF_RUN) & ~(RSF_CARET | RSF_CHANGED));
      ses->rptflg2 &= ~RSF2_PRVCPY;
      ses->hrzpos = ses->vrtpos = 0;
      break;
    case SES_QRY:
      src->qrywnd = child;
      ses->vwmod = 1;
      if (app->wnd.actses) app->wnd.actses->rptflg &= ~RSF_CHANGED;
      break;
    default:
      break;
  }
  app->wnd.actses = ses;
  return ses;
}

void fresesdat(appctx* app, wndsys* wnd) {
  rptses* ses = wnd->actses;
  if (!ses) return;
  for (inp* q = ses->qryhed; q;) {
    inp* next = q->nxt;
    frestr(app, q);
    q = next;
  }
  ses->qryhed = ses->qrytal = nullptr;
  fresiz(app, ses->wrkdsp);
  for (uint16_t k = 1; k < ses->coldefcnt && k < COLDEFSLOTS; ++k) {
    fresiz(app, ses->coldefs[k]);
    ses->coldefs[k] = nullptr;
  }
  fresiz(app, ses->coldefs[0]);
  ses->coldefs[0] = nullptr;
  for (char* t : {ses->title, ses->doccom, ses->author, ses->lsteditor}) fresiz(app, t);
  frelst(app, reinterpret_cast<lst*>(&ses->mcrhed));
  fresiz(app, ses->prmnam);
  fresiz(app, ses);
  wnd->actses = nullptr;
  ++wnd->sesfre;
}
