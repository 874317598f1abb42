// Run start and the run's shared helpers.
#include "output/winrun.h"

#include <cstring>

#include "base/hep.h"
#include "base/lst.h"
#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "data/windlgqr.h"
#include "data/windlgva.h"
#include "data/winsql.h"
#include "data/frt.h"
#include "document/coldef.h"
#include "document/docobj.h"
#include "document/qlwgen.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/txtobj.h"
#include "document/winopn.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/vwmod.h"
#include "shell/mcreng.h"
#include "shell/windlgut.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"
#include "win16/wsprintf.h"

namespace {

// Tool-bar buttons of the page commands and the two menu commands.
constexpr uint16_t BTN_VWTGL = 6, BTN_CTRPAG = 22, BTN_NXTPAG = 23, BTN_FSTPAG = 24, BTN_LSTPAG = 25;
constexpr uint16_t CMD_LSTPAG = 125;

// The session of the report's own window (the active pointer may name a copy).
rptses* rptsesof(rptses* ses) {
  // A session for which getwndses finds nothing stands for itself.
  rptses* own = getwndses(ses);
  return own ? own : ses;
}

// Undoes a start that failed after the busy state was entered.
int failrun(appctx* app, rptses* ses, bckrun* run, bckrpt* rpt, int preview) {
  if (run) {
    // A run already attached to the session goes through frerunrec, which also clears the pointers
    // to it. Before that nobody else holds the run, and it is freed directly.
    if (ses->run == run)
      frerunrec(app, ses);
    else {
      frepaglst(app, run);
      fresiz(app, run);
    }
  }
  if (rpt) frerec(app, rpt);
  ses->rptflg &= ~RSF_RUN;
  setrunbsy(app, 1, preview);
  return 0;
}

}  // namespace

// Each paragraph is compared with the first one. A body without the label flag, or without text,
// passes unchecked.
int chklblsty(appctx* app) {
  docobj* bdy = fndsct(app, SCT_BDY, 0);
  if (!bdy || !(sctrec(bdy)->flg & SCF_LBL)) return 1;
  docobj* txt = gettxtobj(app, bdy);
  if (!txt || !txt->dat) return 1;
  pgh* fst = static_cast<txtdat*>(txt->dat)->fstpgh;
  for (pgh* p = fst; p; p = nxtpgh(p))
    if (p->coldefidx != fst->coldefidx) {
      dspmsg(app, MSG_EXCL, nullptr, S_LBLSTY);
      return 0;
    }
  return 1;
}

int prprptqry(rptses* ses, int skip) {
  inp* q = ses->rptqry;
  if (skip || (q && q->dbstyp == DBS_NONE)) return 1;
  appctx* app = ses->app ? ses->app : getappctx();
  // Missing SQL text is generated first. updqrysql works on the active session, so ses is made
  // active for the call and the previous one put back.
  if (q && q->dbstyp != 0 && (!q->sql || !*q->sql)) {
    rptses* was = app->wnd.actses;
    app->wnd.actses = ses;
    updqrysql(app);
    app->wnd.actses = was;
  }
  if (!q || q->dbstyp == 0 || !q->sql || !*q->sql) {
    dspmsg(app, MSG_EXCL, nullptr, S_NOQRY);
    return 0;
  }
  q->flg &= ~QRF_FAIL;
  // The flag goes only after the binding has succeeded, so a failed binding is tried again at the
  // next run.
  if (ses->rptflg2 & RSF2_BNDFLD) {
    if (!frtopn(ses, q)) return 0;
    if (!(q->fldmap.hed ? bndfldcol(app) : qcqt(app))) return 0;
    ses->rptflg2 &= ~RSF2_BNDFLD;
  }
  // A query with this flag keeps its text as it stands; any other is rebuilt here.
  if (q->flg & QRF_HAND) return 1;
  char* sql = maksql(q, 0);
  if (!sql) return 0;
  // The old text is freed only once the new one exists, so a failure leaves the query with its
  // former text.
  fresiz(app, q->sql);
  q->sql = sql;
  return 1;
}

int inisnkcol(bckrpt* rpt, int sub, int check) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = ses->app ? ses->app : getappctx();
  uint16_t cnt = ses->pgcolcnt;
  if (sub) {
    // The columns belong to the run, so once the main report has them a subreport leaves them
    // unchanged. If the subreport wants its own as well, the user is told and the run still goes
    // on.
    bckrpt* mai = run->rpthed;
    bool maisnk = mai && mai != rpt && mai->ses->pgcolcnt > 1;
    if (maisnk && cnt > 1) {
      dspmsg(app, MSG_EXCL, nullptr, S_SUBSNK, ses->rptfil ? ses->rptfil : "");
      return 1;
    }
    if (maisnk) return 1;
    run->curcol = 1;
  }
  if (cnt < 2) {
    run->colcnt = 1;
    run->curcol = 1;
    return 1;
  }
  int32_t wid = 0;
  bool used = false;
  // A snaking column is as wide as the widest table style reaches: a last column at x 3000 with
  // width 1500 gives 4500. The search starts at 1 because index 0 marks a plain paragraph.
  for (uint16_t i = 1; i < ses->coldefcnt && i < COLDEFSLOTS; ++i) {
    const coldef* c = ses->coldefs[i];
    if (!c || c->colcnt == 0) continue;
    used = true;
    const coldefcol& l = c->col[c->colcnt - 1];
    if (l.x + l.wid > wid) wid = l.x + l.wid;
  }
  if (!used) {
    // Without a style the space is shared out. A right edge of 12000, a left margin of 1000 and 3
    // columns with gaps of 400 give (12000 - 1000 - 800) / 3 = 3400. Margins that leave no room
    // give 0.
    wid = (int32_t(ses->rgtedg) - ses->lftmrg - int32_t(cnt - 1) * ses->pgcolgap) / cnt;
    if (wid < 0) wid = 0;
  }
  if (check) {
    // Three columns of 4500 with two gaps of 400 make 14300, which is beyond a right edge of
    // 12000, so the user is asked. Any answer but yes ends the start.
    int32_t tot = wid * cnt + int32_t(ses->pgcolgap) * (cnt - 1);
    if (tot > 65535 || tot > ses->rgtedg) {
      char gtr[64], need[64];  // the size the unit writer fills
      cvttwptxt(app, ses->pgcolgap, gtr, 3);
      cvttwptxt(app, tot, need, 3);
      int r = dspmsg(app, MSG_YESNO, nullptr, S_SNKWID, int(cnt), static_cast<const char*>(gtr),
                     static_cast<const char*>(need));
      if (r != win::IDYES) return 0;
    }
  }
  run->colcnt = cnt;
  run->colwid = wid;
  run->colgtr = ses->pgcolgap;
  run->collft = ses->lftmrg;
  run->curcol = 1;
  return 1;
}

void shwpagsts(bckrpt* rpt, int printing) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  // Outside a preview, no progress is shown while prtmsgcnt isn't zero.
  if (!(run->flg & RUN_PRV) && ses->prtmsgcnt) return;
  appctx* app = ses->app ? ses->app : getappctx();
  char txt[160];
  win::wsprintfn(txt, sizeof txt, lodresstr(app, printing ? S_PRTPAG : S_GENPAG), int(run->pagcnt));
  setstsrun(app, txt);
  if (run->abrdlg) {
    // The status bar has already received the whole text; the dialog gets just the part before the
    // semicolon.
    if (char* semi = std::strchr(txt, ';')) *semi = 0;
    setprtabrtxt(run->abrdlg, txt);
  }
}

// With last set, the next and last page commands are greyed whatever the state is, while the other
// buttons still follow it.
void setpagcmd(appctx* app, uint16_t state, int last) {
  settolbtn(app, BTN_VWTGL, state);
  settolbtn(app, BTN_CTRPAG, state);
  settolbtn(app, BTN_FSTPAG, state);
  if (last) {
    settolbtn(app, BTN_NXTPAG, 2);
    settolbtn(app, BTN_LSTPAG, 2);
    enamnuitm(app, CMD_NXTPAG, 0);
    enamnuitm(app, CMD_LSTPAG, 0);
  } else {
    settolbtn(app, BTN_NXTPAG, state);
    settolbtn(app, BTN_LSTPAG, state);
    enamnuitm(app, CMD_NXTPAG, state != 2);
    enamnuitm(app, CMD_LSTPAG, state != 2);
  }
}

void enbrunwnd(bckrun* run, rptses* ses, int enable) {
  appctx* app = ses && ses->app ? ses->app : getappctx();
  if (app->wnd.frmwnd) win::EnableWindow(app->wnd.frmwnd, enable);
  // The report's own windows are touched only in normal view, which strrun sets before it disables
  // them. The enabling call must find the same mode and run flags, or those windows stay disabled.
  if (run && !(run->flg & RUN_PRV) && ses && ses->vwmod == 1) {
    for (win::HWND w : {ses->vwwnd, ses->hrlwnd, ses->vrlwnd, ses->strwnd, app->wnd.tolbar})
      if (w) win::EnableWindow(w, enable);
  }
}

void frerunrec(appctx* app, rptses* ses) {
  bckrun* run = ses->run;
  if (!run) return;
  frepaglst(app, run);
  // Up to three sessions can hold the run: the report's, the preview named in the run, and the one
  // of the preview window. Each pointer is cleared before the free, and a preview only if it still
  // names this run.
  if (run->prvses && run->prvses->run == run) run->prvses->run = nullptr;
  if (rptses* prv = wndses(ses->prvwnd); prv && prv->run == run) prv->run = nullptr;
  ses->run = nullptr;
  fresiz(app, run);
}

int pstrunmsg(bckrpt* rpt, int32_t y, int sub) {
  bckrun* run = rpt->run;
  rptses* ses = rpt->ses;
  appctx* app = ses->app ? ses->app : getappctx();
  rpt->y = y;
  rpt->flg &= ~(0x0001 | BRF_RPTHDR | BRF_RPLPF);
  rpt->flg |= BRF_PHDPND;
  if (sub) rpt->flg |= BRF_SUB;
  if (!sub) {
    run->pagcnt = 1;
    run->pagnum = 1;
    shwpagsts(rpt, 0);
  }
  rpt->blkcnt = 0;
  rptses* was = app->wnd.actses;
  // fndsct searches the active session, so the output's own session is made active for the two
  // lookups.
  app->wnd.actses = ses;
  docobj* phd = fndsct(app, SCT_PHD, 0);
  docobj* pft = fndsct(app, SCT_PFT, 0);
  app->wnd.actses = was;
  rpt->phdbot = phd ? phd->rct.btm : 0;
  rpt->pfthgt = pft ? pft->rct.btm - pft->rct.top : 0;
  // A subreport ends here: it sends no message and leaves the page numbers and the bottom limit to
  // the main report.
  if (sub) {
    inisnkcol(rpt, 1, 0);
    rpt->bgny = rpt->y;
    return 1;
  }
  // The body must stop above the page footer: a page of 15840 with a bottom margin of 1440 and a
  // footer of 720 gives a limit of 13680.
  run->btmlim = ses->paghgtl - ses->btmmrg - rpt->pfthgt;
  // SendMessage returns after the frame has handled the message, PostMessage at once. In the
  // posted case rpt is still needed after this function has returned, so callers must not free it.
  if (run->flg & RUN_SYNC)
    win::SendMessage(app->wnd.frmwnd, WM_RUNRPT, 0, reinterpret_cast<win::LPARAM>(rpt));
  else
    win::PostMessage(app->wnd.frmwnd, WM_RUNRPT, 0, reinterpret_cast<win::LPARAM>(rpt));
  return 1;
}

namespace {

// The start of runrpt; the printing context is taken (set to null) once the run's print job
// holds it.
int strrun(appctx* app, uint16_t runflg, uint16_t expfmt, const char* filnam, uint32_t fstpag, uint32_t lstpag,
           win::HDC& prtdc, int silent) {
  // Tested before anything is changed, so a refused start doesn't disturb the run in progress.
  if (app->wnd.appflg & APF_RUN) {
    dspmsg(app, MSG_EXCL, nullptr, S_RUNBSY);
    return 0;
  }
  if (!app->wnd.actses) return 0;
  rptses* ses = rptsesof(app->wnd.actses);
  app->wnd.actses = ses;
  if (!chklblsty(app)) return 0;
  if (ses->rptflg2 & RSF2_PRTOFF) {
    ses->rptflg2 &= ~RSF2_PRTOFF;
    updpagoff(app, nullptr);
  }
  int preview = (runflg & RUN_PRV) != 0;
  if (silent)
    ses->rptflg2 |= RSF2_SILENT;
  else
    ses->rptflg2 &= ~RSF2_SILENT;
  // From here on every failure has to end the busy state again, which is what failrun is for.
  setrunbsy(app, 0, preview);
  if (!opnallsub(ses)) return failrun(app, ses, nullptr, nullptr, preview);
  // Made active again after opening the subreports, and once more after the macro, because the
  // calls that follow depend on the active session.
  app->wnd.actses = ses;
  // The record of the previous run stays with the session until this point and is replaced by the
  // new one.
  frerunrec(app, ses);
  ses->pagoff = 0;
  // The report's automatic macro "ReportStart"; a failed one keeps the run from starting.
  if (!silent && !(ses->rptflg2 & RSF2_AUTMCR) && !runautmcr(ses, "ReportStart"))
    return failrun(app, ses, nullptr, nullptr, preview);
  app->wnd.actses = ses;
  savtxtpos(app);
  auto* run = malobj<bckrun>(app);
  auto* rpt = run ? crestrsiz<bckrpt>(app, STR_BCKRPT) : nullptr;
  // rpt is null if either allocation failed; run may then exist alone, and failrun frees what
  // there is.
  if (!rpt) return failrun(app, ses, run, nullptr, preview);
  run->colcnt = run->curcol = 1;
  rpt->run = run;
  rpt->ses = ses;
  if (silent) run->sts |= RST_SILENT;
  if (!inisnkcol(rpt, 0, 1)) return failrun(app, ses, run, rpt, preview);
  run->rpthed = run->rpttal = rpt;
  if (!prprptqry(ses, silent) || !chkgrpdef(app)) {
    // The links to rpt are taken out first, so that the run doesn't name the output record while
    // failrun frees both.
    run->rpthed = run->rpttal = nullptr;
    return failrun(app, ses, run, rpt, preview);
  }
  if (ses->qrywnd && win::IsWindow(ses->qrywnd)) clsmdiwnd(app, ses->qrywnd);
  run->flg = runflg;
  run->expfmt = expfmt;
  run->fstpag = fstpag;
  run->lstpag = lstpag;
  run->sts &= ~(RST_CAN | RST_LAST);
  // Must come before enbrunwnd, which disables the report's own windows only in normal view.
  if (!preview) setvwmod(app, 1);
  ses->rptflg |= RSF_RUN;
  if (!(runflg & (RUN_PRV | RUN_MEM)) && !(app->cmdflg & CMF_QUIET)) {
    run->abrprc = prtabrprc;
    // The dialog is modeless, so the start continues while it is open. It isn't made for previews,
    // memory output or a quiet command line.
    run->abrdlg = win::CreateDialog(app->hinst, "PRTABR", app->wnd.frmwnd, prtabrprc);
    if (run->abrdlg) {
      char cap[128] = {};
      if (app->wnd.frmwnd) win::GetWindowText(app->wnd.frmwnd, cap, sizeof cap);
      if (char* dash = std::strstr(cap, " - ")) *dash = 0;
      win::SetWindowText(run->abrdlg, cap);
    }
    enbrunwnd(run, ses, 0);
  }
  // The two view flag words are packed into one value, the first in the low half: 3 and 1 become
  // 0x00010003. This has to happen before printing masks the first word below.
  run->savvwflg = ses->vwflg[0] | (uint32_t(ses->vwflg[1]) << 16);
  ses->run = run;
  if (runflg & RUN_PRT) {
    ses->vwflg[0] &= VWF_VARNAM;
    run->prtdc = begprtjob(app, prtdc);
    // prtdc refers to the caller's variable; setting it to null keeps runrpt from deleting a
    // context the print job now uses.
    prtdc = nullptr;
  }
  run->lblcol = 0;
  run->curcol = 1;
  // An export that cannot be opened fails the run: it goes on without the export only to end
  // with "Report.Complete.Error", never with success and no file.
  if ((runflg & (RUN_FIL | RUN_MEM)) && !opnexp(app, run, runflg, expfmt, filnam)) {
    run->flg &= ~(RUN_FIL | RUN_MEM);
    run->sts |= RST_CAN;
  }
  setpagcmd(app, 2, 0);
  if (preview) {
    ses->rptflg2 |= RSF2_PRVCPY;
    rptses* prv = wndses(ses->prvwnd);
    if (prv) {
      // The preview's copy of the session is made afresh; it keeps its own view size,
      // horizontal scroll position and zoom mode.
      win::HWND pw = ses->prvwnd;
      // The assignment below overwrites the whole preview session, so what must survive is put
      // aside here and written back after it.
      uint16_t vw = prv->vwwid, vh = prv->vwhgt, hp = prv->hrzpos, zm = prv->vwmod;
      int32_t sx = prv->scrorgx;
      *prv = *ses;
      prv->wndknd = SES_PRV;
      prv->vwwnd = pw;
      prv->hrlwnd = prv->vrlwnd = nullptr;
      // The assignment also brought over the report's windows and selection list. They stay with
      // the report's session, so the copy's pointers are cleared.
      prv->sellst = nullptr;
      prv->vwflg[0] = prv->vwflg[1] = 0;
      prv->rptflg &= ~RSF_CHANGED;
      prv->rptflg2 &= ~RSF2_PRVCPY;
      prv->vwmod = zm ? zm : 3;
      prv->dochgt = prv->paghgtl;
      prv->vwwid = vw, prv->vwhgt = vh, prv->hrzpos = hp, prv->scrorgx = sx;
      win::ShowWindow(pw, app->wnd.prvsiz == win::SIZE_MAXIMIZED ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNORMAL);
      win::SetFocus(pw);
      app->wnd.actses = prv;
      setscrrng(app, prv->vwwid, prv->vwhgt);
    } else {
      char tit[80], nam[16];
      getrpttit(nam, 13, ses);
      win::wsprintfn(tit, sizeof tit, "%s%s", lodresstr(app, S_PRVFOR), static_cast<const char*>(nam));
      creprvwnd(tit, ses);
      // creprvwnd is expected to leave its window in ses->prvwnd, so the session is looked up
      // again; null means that no preview came about.
      prv = wndses(ses->prvwnd);
      if (prv) {
        app->wnd.actses = prv;
        scrtomrg(app);
      }
    }
    if (prv) {
      run->prvwnd = ses->prvwnd;
      // Run and preview session now point at each other, and frerunrec uses these links to clear
      // the preview's pointer.
      run->prvses = prv;
      prv->run = run;
      scrprvtop(run, 0);
      // The tool bar's Close button reads Cancel while the preview runs, in a preview
      // window made before as in a new one.
      if (app->wnd.tolbar) win::InvalidateRect(app->wnd.tolbar, nullptr, win::TRUE);
    }
    app->wnd.actses = ses;
  }
  // failrun would free the run record as well, so the steps for this case are done one by one.
  if (preview && !run->prvwnd) {
    // No preview window: the start fails; the run record stays with the session, its print
    // job (printing while previewing) is dropped.
    if (run->prtdc) {
      endprtjob(app, 1);
      run->prtdc = nullptr;
    }
    run->rpthed = run->rpttal = nullptr;
    frerec(app, rpt);
    ses->rptflg &= ~RSF_RUN;
    ses->rptflg2 &= ~RSF2_PRVCPY;
    setrunbsy(app, 1, preview);
    return 0;
  }
  // Set only when no step that can refuse the start is left, so a failed start doesn't block the
  // next one.
  app->wnd.appflg |= APF_RUN;
  rstasrt(app);
  enbrunwnd(run, ses, 0);
  if (app->wnd.mdiclt) win::InvalidateRect(app->wnd.mdiclt, nullptr, win::TRUE);
  pmpmsg(app);
  app->wnd.actses = ses;
  setststxt(app, lodresstr(app, S_RETDAT), 1);
  return pstrunmsg(rpt, ses->topmrg, 0);
}

}  // namespace

int runrpt(appctx* app, uint16_t runflg, uint16_t expfmt, const char* filnam, uint32_t fstpag, uint32_t lstpag,
           win::HDC prtdc, int silent) {
  // strrun gets prtdc by reference, so a null afterwards shows that the print job has taken it
  // over.
  int ok = strrun(app, runflg, expfmt, filnam, fstpag, lstpag, prtdc, silent);
  // A run that did not start, or needed no printer, leaves the context to no one.
  if (prtdc) win::DeleteDC(prtdc);
  return ok;
}
