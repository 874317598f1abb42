// A whole run of an open report from a test or benchmark, the way the run driver does it:
// run start with the destinations, then the engine until the report's output is closed
// (resumed whenever the composer stops it), the run's end with failure when the engine gives
// up, and the output record freed.
#pragma once

#include "core/appctx.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "engine/eng.h"
#include "output/bckrun.h"
#include "output/winrun.h"

namespace kaldotest {

// 1 when the run started and the engine went through; prtdc is the printing context of a
// printer run (null otherwise).
inline int runopnrpt(appctx* app, rptses* ses, uint16_t runflg, uint16_t expfmt, const char* file, win::HDC prtdc) {
  app->wnd.actses = ses;
  if (!runrpt(app, runflg, expfmt, file, 0, 0, prtdc, 0)) return 0;
  bckrpt* rpt = ses->run ? ses->run->rpthed : nullptr;
  if (!rpt) return 0;
  engctx* slot = nullptr;
  char* filspc = nullptr;
  int r = engfilrun(&app->wnd, ses->rptqry, &filspc, rpt, &slot);
  while (r && slot) r = engfilrun(&app->wnd, ses->rptqry, &filspc, rpt, &slot);
  if (!r && (app->wnd.appflg & APF_RUN)) bckcls(&filspc, 1, rpt);
  // The driver pops the report's output record and frees it.
  if (ses->run && ses->run->rpthed == rpt) ses->run->rpthed = ses->run->rpttal = nullptr;
  frerec(app, rpt);
  return r;
}

}  // namespace kaldotest
