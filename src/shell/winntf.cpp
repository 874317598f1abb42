// Client notifications.
#include "shell/winntf.h"

#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "win16/wsprintf.h"

int32_t psterrtxt(appctx* app, const char* text) {
  // Cleared before the free: a damaged block's internal-error box posts its own stop text.
  char* old = app->lstres;
  app->lstres = nullptr;
  fresiz(app, old);
  app->lstres = dupstr(app, text ? text : "");
  if (app->lstres) app->lstresflg = 1;
  if (app->ntfcbk) return app->ntfcbk(NTF_ERR, app->ntfdat, text, 0);
  return app->lstres ? 1 : 0;
}

void pstevttxt(appctx* app, const char* text, uint16_t wait) {
  if (app && app->ntfcbk) app->ntfcbk(NTF_EVT, app->ntfdat, text, wait);
}

namespace {
const char* const sctevtnam[8] = {"Background", "Page.Header",  "Report.Header", "Group.Header",
                                  "Body",       "Group.Footer", "Report.Footer", "Page.Footer"};
}

void pstsctevt(appctx* app, docobj* sct, int flag) {
  rptses* ses = app ? app->wnd.actses : nullptr;
  if (!ses || !sct || !sct->dat || !ses->ntfknd) return;
  uint16_t knd = objsub(sct);
  uint16_t lvl = sctrec(sct)->lvl;
  if (knd != ses->ntfknd || lvl != ses->ntfgrp || knd >= 8) return;
  if (flag != 1) return;
  char evt[200];
  int n = win::wsprintfn(evt, sizeof evt, "Section.Complete.%s", sctevtnam[knd]);
  if (knd == SCT_GHD || knd == SCT_GFT) win::wsprintfn(evt + n, sizeof evt - n, ".%d", int(lvl));
  pstevttxt(app, evt, 1);
}
