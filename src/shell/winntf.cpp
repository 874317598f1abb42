// Client notifications.
#include "shell/winntf.h"

#include <algorithm>
#include <cstring>

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "shell/windde.h"
#include "win16/ddeml.h"
#include "win16/message.h"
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
  sctatr* sa = sctrec(sct);
  if (knd != ses->ntfknd || sa->lvl != ses->ntfgrp || knd >= 8) return;
  if (flag == 0) {
    // The watched field's text as the page shows it, kept for the print's event.
    if (!sa->ownrec || sa->ownrec->typ != STR_VARBLK) return;
    const valtxt* v = static_cast<const varblk*>(sa->ownrec)->val;
    char* cpy = dupstr(app, v ? v->txt : "");
    if (!cpy) return;
    fresiz(app, sa->ownblk);
    sa->ownblk = cpy;
    return;
  }
  if (flag != 1) return;
  // The text was kept in the report's own section; the printer hands over the page's copy.
  if (docobj* own = fndsct(app, uint8_t(knd), sa->lvl); own && own->dat) sa = sctrec(own);
  char evt[200];
  int n = win::wsprintfn(evt, sizeof evt, "Section.Complete.%s", sctevtnam[knd]);
  if (knd == SCT_GHD || knd == SCT_GFT) n += win::wsprintfn(evt + n, sizeof evt - n, ".%d", int(sa->lvl));
  if (const char* cap = static_cast<const char*>(sa->ownblk)) {
    // The kept text is cut so that the whole event fits its 199 characters.
    size_t room = sizeof evt - 1 - size_t(n) - 1;
    evt[n++] = ';';
    size_t k = std::min(room, std::strlen(cap));
    std::memcpy(evt + n, cap, k);
    evt[n + k] = 0;
  }
  pstevttxt(app, evt, 1);
}

// ---- the DDE server's notifications ----

namespace {

// A heap copy of the text in the slot, the old copy released; false when it cannot be made
// (the slot keeps the old text).
bool keeptxt(appctx* app, char** slot, const char* text) {
  char* cpy = dupstr(app, text ? text : "");
  if (!cpy) return false;
  fresiz(app, *slot);
  *slot = cpy;
  return true;
}

bool anypending(appctx* app) {
  for (auto* c = static_cast<ddecnv*>(app->ddecnv.hed); c; c = static_cast<ddecnv*>(c->nxt))
    if (c->flg & CNV_EVTPND) return true;
  return false;
}

}  // namespace

void pstddeerr(appctx* app) {
  ddesrv* s = app ? app->dde : nullptr;
  if (s) win::DdePostAdvise(s->inst, s->tpc[0].hsz, s->erritm);
}

int32_t pstddeadv(uint16_t type, intptr_t data, const char* text, uint16_t wait) {
  auto* app = reinterpret_cast<appctx*>(data);
  ddesrv* s = app ? app->dde : nullptr;
  if (!s) return 0;
  if (type == NTF_ERR) {
    if (!keeptxt(app, &s->lsterr, text)) return 0;
    pstddeerr(app);
    return 1;
  }
  if (type != NTF_EVT || !keeptxt(app, &s->lstevt, text)) return 0;
  if (wait)
    for (auto* c = static_cast<ddecnv*>(app->ddecnv.hed); c; c = static_cast<ddecnv*>(c->nxt))
      if (c->flg & CNV_EVTLNK) c->flg |= CNV_EVTPND;
  win::DdePostAdvise(s->inst, s->tpc[0].hsz, s->evtitm);
  if (!wait) return 1;
  // Until every linked client has taken the event (or gone), within the wait bound.
  win::DWORD start = win::GetTickCount();
  while (app->dde && anypending(app)) {
    if (s->waitms && win::GetTickCount() - start >= s->waitms) {
      if (trcflg & TRC_Y) wrtlogf(app, "event wait ended after %d ms: %s\n", int(s->waitms), text ? text : "");
      for (auto* c = static_cast<ddecnv*>(app->ddecnv.hed); c; c = static_cast<ddecnv*>(c->nxt)) c->flg &= ~CNV_EVTPND;
      break;
    }
    pmpmsg(app);
  }
  return 1;
}

const char* getevttxt(appctx* app) { return app && app->dde ? app->dde->lstevt : nullptr; }
const char* geterrtxt(appctx* app) { return app && app->dde ? app->dde->lsterr : nullptr; }
