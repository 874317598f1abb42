// The run driver: the frame's run message runs a whole report here, the main report, the
// subreports the page composer pushes on the run's report stack behind it and the paused
// report again, up to the end of the program after a batch run.
//
// The stack's last record is the report being run. The engine leaves the context it paused
// with in the record's slot (null once the report is done); a paused report goes on once
// every report pushed behind it is done, first placing the rest of the section its
// subreports interrupted (the record's held section), which may push further subreports.
// The lowest line the subreports reached carries into the main report, which goes on
// below it. A failed run unwinds the whole stack, running each paused report once more so
// that it closes. A report that is done runs its automatic macro "ReportEnd".
#include "shell/winmdirun.h"

#include "base/winlog.h"
#include "base/winmsg.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "engine/eng.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "shell/mcreng.h"
#include "shell/windde.h"
#include "shell/winmdi.h"
#include "win16/program.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

// The report's own record of an output, made the active session.
rptses* mkact(appctx* app, bckrpt* rpt) {
  rptses* ses = rpt ? rpt->ses : nullptr;
  if (ses) app->wnd.actses = ses;
  return ses;
}

// Takes an output record off the stack and frees it with the section it held.
void poprpt(appctx* app, bckrun* run, bckrpt* rpt) {
  if (auto* held = static_cast<docobj*>(rpt->pndobj)) freobjtre(app, held, 0);
  rpt->pndobj = nullptr;
  lst stk{run->stkhed, run->stktal};
  dellstnod(&stk, rpt);
  run->stkhed = static_cast<bckrpt*>(stk.hed);
  run->stktal = static_cast<bckrpt*>(stk.tal);
  if (run->rpthed == rpt) run->rpthed = nullptr;
  if (run->rpttal == rpt) run->rpttal = nullptr;
  frerec(app, rpt);
}

// The lowest position a paused or finished report reached carries into the main report.
void carry(bckrpt* main, const bckrpt* cur, bckrpt* next) {
  const rptses* ses = cur->ses;
  int32_t low = ses && ses->pgcolcnt > 1 ? cur->lowy : cur->y;
  if (low > main->lowy) main->lowy = low;
  if (next == main) {
    main->y = main->lowy;
    main->lowy = 0;
  }
}

// The lowest y the output's sections may reach on the page. A subreport with no page footer
// of its own ends its page with the main report's: it stops above that footer.
int32_t bdylim(const bckrun* run, const bckrpt* rpt) {
  const rptses* ses = rpt->ses;
  int32_t pft = rpt->pfthgt;
  const bckrpt* mai = run->rpthed;
  if ((rpt->flg & BRF_SUB) && (!pft || (rpt->flg & BRF_NOPAG)) && mai && mai != rpt) pft = mai->pfthgt;
  return int32_t(ses->paghgt) - ses->btmmrg - pft;
}

// A failed run unwinds the whole stack: each paused report runs once more so that it closes.
void unwind(appctx* app, bckrun* run) {
  run->sts |= RST_CAN;
  while (bckrpt* r = run->stktal) {
    if (engctx* slot = r->ctx) engfilrun(&app->wnd, r->ses->rptqry, &r->ses->runwrk, r, &slot);
    poprpt(app, run, r);
  }
}

// The output the driver goes on with: a report it comes back to first places the section
// its subreports interrupted; when that section holds further subreports, the first of
// them, which the placement pushed, runs next. *ok 0 when the placement failed.
bckrpt* contnxt(appctx* app, bckrun* run, bckrpt* next, int* ok) {
  auto* held = static_cast<docobj*>(next->pndobj);
  if (!held) return next;
  next->pndobj = nullptr;
  rmvsubpgh(app, held, next->ses);
  run->btmlim = bdylim(run, next);
  inisnkcol(next, 0, 0);
  int pagful = 0;
  *ok = plchldsct(next, held, &pagful);
  freobjtre(app, held, 0);
  if (!*ok || !pagful) return next;
  auto* sub = static_cast<bckrpt*>(next->nxt);
  if (!sub) {
    dspasrt(app, "nxtrpt", 2638, "winmdi");
    return nullptr;
  }
  mkact(app, sub);
  return sub;
}

void trcstk(appctx* app, const bckrun* run) {
  wrtlog(app, "Stack:\n");
  if (!run->stkhed) wrtlog(app, "  (empty)\n");
  for (const typrec* r = run->stkhed; r; r = r->nxt) {
    const rptses* ses = static_cast<const bckrpt*>(r)->ses;
    wrtlogf(app, "  %x:%x %s\n", ptrseg(r), ptroff(r), ses && ses->rptfil ? ses->rptfil : "");
  }
}

}  // namespace

void pshrunstk(appctx* app, bckrun* run, bckrpt* rpt) {
  lst stk{run->stkhed, run->stktal};
  rpt->prv = rpt->nxt = nullptr;
  inslsttal(&stk, rpt);
  run->stkhed = static_cast<bckrpt*>(stk.hed);
  run->stktal = static_cast<bckrpt*>(stk.tal);
  if (trcflg & TRC_X) {
    wrtlogf(app, "  push %x\n", ptroff(rpt));
    trcstk(app, run);
  }
}

int runrptdrv(appctx* app, bckrpt* main) {
  wndsys& w = app->wnd;
  trcses(app, "fRUN, rs=%x:%x\n", w.actses);
  bckrun* run = main ? main->run : nullptr;
  bool failed = false;
  if (run && main->ses) {
    // The session of the window that owns the run: the preview's copy while it lives.
    if ((run->flg & RUN_PRV) && run->prvses && win::IsWindow(run->prvwnd))
      w.actses = run->prvses;
    else
      w.actses = main->ses;
    trcses(app, "fRUN2, rs=%x:%x\n", w.actses);
    main->ses->runwrk = nullptr;
    if (run->sts & RST_SILENT) {
      // A silent run only opens the preview of a report just opened.
      const bckops& cmp = bckopsof(run);
      cmp.cls(&main->ses->runwrk, 0, main);
      cmp.setbsy(app, 1, run->flg & RUN_PRV);
      poprpt(app, run, main);
    } else {
      run->stkhed = run->stktal = nullptr;
      main->ctx = nullptr;
      pshrunstk(app, run, main);
      bckrpt* cur = main;
      int ok = 1;
      while (cur && ok) {
        rptses* ses = cur->ses;
        if (trcflg & TRC_Y)
          wrtlogf(app, "Running report %x:%x using context %x:%x\n", ptrseg(cur), ptroff(cur), ptrseg(cur->ctx),
                  ptroff(cur->ctx));
        if (cur->flg & BRF_RSTPAG) run->pagnum = 1;
        run->btmlim = bdylim(run, cur);
        // The engine keeps its current context in the record while it runs; what it leaves in
        // the slot is the context it paused with, null once the report is done.
        engctx* slot = cur->ctx;
        ok = engfilrun(&w, ses->rptqry, &ses->runwrk, cur, &slot);
        cur->ctx = slot;
        if (!ok) {
          poprpt(app, run, cur);
          unwind(app, run);
          break;
        }
        bckrpt* next = static_cast<bckrpt*>(cur->nxt ? cur->nxt : cur->prv);
        if (cur->ctx) {
          // Paused for the reports the page composer pushed behind it.
          if (!next) {
            dspasrt(app, "no prev", 2580, "winmdi");
            ok = 0;
            unwind(app, run);
            break;
          }
          mkact(app, next);
          carry(main, cur, next);
        } else {
          if (trcflg & TRC_Y)
            wrtlogf(app, "Completed %x:%x (%s)\n", ptrseg(cur), ptroff(cur), ses->rptfil ? ses->rptfil : "");
          if (!(ses->rptflg2 & RSF2_AUTMCR)) runautmcr(ses, "ReportEnd");
          if (next) {
            mkact(app, next);
            carry(main, cur, next);
            if (next != main) inisnkcol(next, 1, 0);
          }
          poprpt(app, run, cur);
        }
        if (next && !(next = contnxt(app, run, next, &ok))) ok = 0;
        if (!ok) {
          unwind(app, run);
          break;
        }
        cur = next;
        if (cur) inisnkcol(cur, cur != main, 0);
      }
      failed = !ok || (run->sts & RST_CAN);
    }
  } else if (trcflg & TRC_Y) {
    wrtlogf(app, "fRUN2, rs=%x:%x\n", ptrseg(w.actses), ptroff(w.actses));
  }
  if (failed && (w.appflg & APF_NOMSG) && !(run->lstpag && run->pagcnt > run->lstpag)) frememout(app);
  if (w.clsrun & CLS_ALL) {
    w.clsrun &= ~CLS_ALL;
    win::PostMessage(w.frmwnd, win::WM_COMMAND, CMD_CLSALL, 0);
  }
  if (trcflg & TRC_Y)
    wrtlogf(app, "fEFRdon,cmdflg=%x, %d, rs=%x:%x\n", app->cmdflg, (w.appflg & APF_CLSRUN) ? 1 : 0, ptrseg(w.actses),
            ptroff(w.actses));
  bool batch = app->cmdflg & (CMF_PRINT | CMF_RTF | CMF_TEXT);
  // Without a display no one could end a program kept open: a batch run always ends then.
  if ((batch || (w.appflg & APF_CLSRUN)) && (app->stycnt == 0 || !win::HasDisplay())) {
    // Out of memory on the way leaves the output in doubt: the run counts as failed.
    if (batch && (failed || app->nomemcnt)) app->extcod = EXIT_FAIL;
    if (trcflg & TRC_Y) wrtlog(app, "fKIL\n");
    clsfrmwnd(app);
  }
  pstdfrcmd(app);
  return failed ? 0 : 1;
}
