// The end of a report's output: the last page, the destinations closed, the session and
// the windows restored, and the completion event posted to the client.
#include "base/windlg.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winprt.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "output/bckcmp.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/txtedt.h"
#include "output/winrun.h"
#include "shell/winntf.h"
#include "win16/wsprintf.h"

int bckcls(char** filspc, int failed, bckrpt* rpt) {
  (void)filspc;
  if (!rpt || !rpt->run) return 1;
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = ses && ses->app ? ses->app : getappctx();
  int32_t x = getpagacr(ses, ses->rgtedg + ses->pagoff);
  if (!x) {
    ses->rptflg2 &= ~RSF2_PRVCPY;
    ses->rptflg &= ~RSF_RUN;
  }
  if (rpt->flg & BRF_SUB) {
    // A subreport's own page footer ends its part of the page; the page goes on.
    if (!failed && !(run->sts & RST_CAN) && rpt->pfthgt && !(rpt->flg & BRF_NOPAG)) {
      int32_t y = rpt->y;
      int pf = 0;
      if (!prcpagsct(rpt, SCT_PFT, nullptr, &pf)) return 0;
      rpt->y = y;
    }
    bckrpt* mai = run->rpthed;
    if (mai && mai->ses->pgcolcnt <= 1 && ses->pgcolcnt > 1) run->curcol = 1;
    return 1;
  }
  bool prv = run->flg & RUN_PRV;
  if (prv && !x) clstxt(app);
  bool can = run->sts & RST_CAN;
  // Composition stops past the last page of a printer or export range: the run has done
  // what was asked of it, and the page it began beyond the range is not finished.
  bool past = failed && !can && run->lstpag && run->pagcnt > run->lstpag;
  if (past) failed = 0;
  // A batch run in which memory ran out (the box said so) may lack what it could not make:
  // it fails, and its output is dropped with it.
  if (app->nomemcnt && (app->cmdflg & (CMF_PRINT | CMF_RTF | CMF_TEXT))) failed = 1;
  // 0 is returned only when the close itself fails: the last page, the print job's end or
  // the export's taking its place.
  int closed = 1;
  if (!failed && !can && !past) {
    int ftr = (run->sts & RST_SCT) && !(rpt->flg & BRF_RPLPF);
    if (!endpag(rpt, 1, ftr)) failed = 1, closed = 0;
  }
  can = run->sts & RST_CAN;
  if (!prv) ses->pagoff = 0;
  app->wnd.actses = ses;
  enbrunwnd(run, ses, 1);
  ses->rptflg2 &= ~RSF2_PRVCPY;
  ses->rptflg &= ~RSF_RUN;
  if (ses->vwmod == 1) {
    rsttxtpos(app);
    setcurpgh(app, 1);
  }
  // A failed or cancelled run leaves no output that looks complete: the print job is dropped
  // (a PDF file that was there stays as it was), and so is the export.
  if (run->flg & RUN_PRT) {
    if (!endprtjob(app, failed || can)) failed = 1, closed = 0;
    if (!run->prvwnd) frepaglst(app, run);
  }
  if (run->flg & (RUN_FIL | RUN_MEM)) {
    if (!clsexp(app, run, run->expfmt, failed || can)) failed = 1, closed = 0;
    if (!run->prvwnd)
      frepaglst(app, run);
    else
      invrctwnd(app, run->prvwnd, nullptr, 1);
  }
  if (failed && !(run->flg & (RUN_PRV | RUN_PRT | RUN_FIL | RUN_MEM)) && run->outfil) clsexp(app, run, run->expfmt, 1);
  ses->vwflg[0] = static_cast<uint16_t>(run->savvwflg);
  ses->vwflg[1] = static_cast<uint16_t>(run->savvwflg >> 16);
  if (!prv) {
    clsprtabr(run->abrdlg);
    run->abrdlg = nullptr;
    run->abrprc = nullptr;
    if (app->wnd.actses && app->wnd.actses->vwwnd) invrctwnd(app, app->wnd.actses->vwwnd, nullptr, 1);
  }
  setpagcmd(app, 0, 1);
  if (prv && !failed && !can) {
    char txt[160];
    win::wsprintfn(txt, sizeof txt, lodresstr(app, S_LSTPAG), int(run->pagcnt - 1));
    setststxt(app, txt, 1);
  } else {
    setststxt(app, nullptr, 1);
  }
  run->prvwnd = nullptr;
  app->wnd.appflg &= ~APF_RUN;
  if (!(run->sts & RST_SILENT)) pstevttxt(app, !failed && !can ? "Report.Complete" : "Report.Complete.Error", 0);
  return closed;
}
