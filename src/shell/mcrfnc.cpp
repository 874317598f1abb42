// The report's macro functions as formulas see them.
#include "shell/mcrfnc.h"

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"

namespace {

// The first macro of the active report with the name whose flags hold `flg` (0: any).
mcrdef* fndmcrflg(appctx* app, const char* name, uint16_t flg) {
  rptses* ses = app ? app->wnd.actses : nullptr;
  if (!ses || !name) return nullptr;
  for (mcrdef* m = ses->mcrhed; m; m = static_cast<mcrdef*>(m->nxt)) {
    if ((m->flg & flg) == flg && m->nam && cmpstri(m->nam, name) == 0) return m;
  }
  return nullptr;
}

}  // namespace

mcrdef* fndmcr(appctx* app, const char* name) { return fndmcrflg(app, name, 0); }

int chkudfnam(appctx* app, const char* name) { return fndmcrflg(app, name, MCF_FNC) != nullptr; }

int runudf(appctx* app, uint16_t cnt, val** args, val* res, mcrdef* mcr) {
  if (!mcr) return 0;
  if (cnt < mcr->prmcnt) {
    dspmsg(app, MSG_EXCL, nullptr, S_MCRARG, static_cast<int>(cnt), mcr->nam ? mcr->nam : "",
           static_cast<int>(mcr->prmcnt));
    return 0;
  }
  // The macro runs in the report session's instance of the macro engine. Without an engine
  // to open, the run ends as one whose engine cannot be opened: a trace line, no box, and
  // the formula fails.
  wrtlogf(app, "runudf: no macro engine for %s\n", mcr->nam ? mcr->nam : "");
  return 0;
}
