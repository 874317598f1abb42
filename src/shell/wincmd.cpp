// The menu-command dispatcher: the guards every command passes (a busy report, the
// diagnostic commands, help mode), then the command by number through one table of named
// actions. A command the program has no action for says so (message S_NOTIMP).
#include "shell/wincmd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/windlg.h"
#include "base/winfnt.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydlg.h"
#include "data/qryord.h"
#include "data/rptprm.h"
#include "data/windb.h"
#include "designer/elmclp.h"
#include "designer/mapfld.h"
#include "designer/qukdat.h"
#include "document/coldef.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "document/qlwgen.h"
#include "document/txtobj.h"
#include "document/winclp.h"
#include "document/winopn.h"
#include "output/bckout.h"
#include "output/txtedt.h"
#include "output/vwmod.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "output/wintxt.h"
#include "shell/wincdl.h"
#include "shell/winmain.h"
#include "shell/winddeact.h"
#include "shell/windde.h"
#include "shell/winfil.h"
#include "shell/winmcr.h"
#include "shell/winmdi.h"
#include "shell/winqry.h"
#include "shell/winqrycmd.h"
#include "win16/clipboard.h"
#include "win16/controls.h"
#include "win16/gmem.h"
#include "win16/help.h"
#include "win16/mdi.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

// What a command's action is handed: the context, the window that received the command
// (deferred and repeated commands go back to it), the message and the command.
struct cmdarg {
  appctx* app;
  win::HWND wnd;
  win::UINT msg;
  unsigned id;
  win::LPARAM lp;
};
using cmdfn = void (*)(const cmdarg&);

// The record behind the active session's report window: a preview's copy names its report.
rptses* rptrec(appctx* app) {
  rptses* ses = app->wnd.actses;
  return ses && ses->rptwnd ? wndses(ses->rptwnd) : nullptr;
}

// A run of another report is active: "only one report at a time" and the command does
// nothing.
bool bsyels(appctx* app) {
  if (!(app->wnd.appflg & APF_RUN)) return false;
  rptses* r = rptrec(app);
  if (!r || (r->rptflg & RSF_RUN)) return false;
  dspmsg(app, MSG_EXCL, nullptr, S_RUNBSY);
  return true;
}

void opncmd(const cmdarg& c) { opnrptfil(c.app, nullptr, 1, 0); }

// A preview run of the active report.
void prvrun(appctx* app) { runrpt(app, RUN_PRV | RUN_HOLD, EXP_RTF, nullptr, 0, 0, nullptr, 0); }

void opnprv(const cmdarg& c) {
  if (opnrptfil(c.app, nullptr, 1, 0)) prvrun(c.app);
}

void prtcmd(const cmdarg& c) {
  appctx* app = c.app;
  if (bsyels(app)) return;
  if (!mdiact(app) && !opnrptfil(app, nullptr, 1, 0)) return;
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg & RSF_BCKEDT)) tglbkglay(app);
  prtdlg(app, 0, ses ? &ses->hdevmod : &app->hdevmod);
}

void opnprt(const cmdarg& c) {
  if (opnrptfil(c.app, nullptr, 1, 0)) prtdlg(c.app, 0, &c.app->wnd.actses->hdevmod);
}

void setcmd(const cmdarg& c) {
  appctx* app = c.app;
  if (bsyels(app)) return;
  rptses* ses = app->wnd.actses;
  prtdlg(app, 1, ses ? &ses->hdevmod : &app->hdevmod);
}

void fstpag(const cmdarg& c) {
  appctx* app = c.app;
  if (!mdiact(app)) {
    opnprv(c);
    return;
  }
  if (win::IsIconic(app->wnd.frmwnd)) win::ShowWindow(app->wnd.frmwnd, win::SW_RESTORE);
  if (rptses* ses = app->wnd.actses; ses && (ses->rptflg & RSF_BCKEDT)) tglbkglay(app);
  prvrun(app);
}

// Export: the Save dialog with the two export types, the last type and folder first.
void expcmd(const cmdarg& c) {
  appctx* app = c.app;
  char typ[8], dir[257];
  getinistr(app, "ExportType", typ, sizeof typ, "1");
  getinistr(app, "ExportDirectory", dir, sizeof dir, "");
  uint16_t len = 0;
  char* flt = makfilflt(app, nullptr, S_RTFFLT, &len);
  if (flt) flt = makfilflt(app, flt, S_TXTFLT, &len);
  uint16_t idx = typ[0] == '1' ? 1 : 2;
  char ttl[16];
  char cap[128];
  cpystrz(cap, lodresstr(app, S_EXPTIT), sizeof cap);
  const char* got = getsavfil(app, nullptr, idx == 1 ? "rtf" : "txt", flt, dir, ttl, sizeof ttl, cap, &idx, 112);
  fresiz(app, flt);
  if (!got) return;
  char path[sizeof app->cdlfil];
  cpystrz(path, got, sizeof path);
  runrpt(app, RUN_FIL, idx == 1 ? EXP_RTF : EXP_TXT, path, 0, 0, nullptr, 0);
  wrtinidir(app, "ExportDirectory", path);
  wrtinistr(app, "ExportType", idx == 1 ? "1" : "2");
}

void opnexp(const cmdarg& c) {
  if (opnrptfil(c.app, nullptr, 1, 0)) expcmd(c);
}

// Print, First Page and Export from the menus: while this report runs, the run is
// cancelled and the command waits for its end; another report's run refuses it.
void dfrrun(const cmdarg& c) {
  appctx* app = c.app;
  unsigned to = c.id == CMD_PRTRPT ? CMD_PRT : c.id == CMD_FSTPAG ? CMD_PRVRUN : CMD_EXPRUN;
  if (!(app->wnd.appflg & APF_RUN)) {
    win::PostMessage(c.wnd, win::WM_COMMAND, to, 0);
    return;
  }
  rptses* r = rptrec(app);
  if (mdiact(app) && r && !(r->rptflg & RSF_RUN)) {
    dspmsg(app, MSG_EXCL, nullptr, S_RUNBSY);
    return;
  }
  cnlactrun(app);
  adddfrcmd(app, c.wnd, win::WM_COMMAND, to, 0);
}

void rcncmd(const cmdarg& c) {
  appctx* app = c.app;
  if (const char* f = app->rcnfil[c.id - CMD_RCNFIL]) {
    char path[sizeof app->cdlfil];  // the open reorders the list
    cpystrz(path, f, sizeof path);
    opnrptfil(app, path, 1, 0);
  }
}

void lstpag(const cmdarg& c) {
  rptses* r = rptrec(c.app);
  if ((c.app->wnd.appflg & APF_RUN) && r && (r->rptflg & RSF_RUN) && r->run) {
    r->run->sts |= RST_LAST;
    r->run->sts &= ~RST_OUT;
  }
}

void nxtpag(const cmdarg& c) {
  if (rptses* ses = c.app->wnd.actses; ses && win::IsWindow(ses->prvwnd))
    win::PostMessage(ses->prvwnd, win::WM_COMMAND, CMD_NXTPAG, 0);
}

// Closes the report of a report or preview window: a report that runs is cancelled and
// closes once its run has ended; one a macro runs in closes once the macro is over.
void clscmd(const cmdarg& c) {
  appctx* app = c.app;
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg & RSF_RUN) && (app->wnd.appflg & APF_RUN)) {
    cnlactrun(app);
    win::PostMessage(c.wnd, win::WM_COMMAND, c.id, 0);
    return;
  }
  // A report a macro is running in keeps its records until the macro is over (a built-in
  // of the macro may have asked for the close).
  rptses* own = ses && win::IsWindow(ses->rptwnd) ? wndses(ses->rptwnd) : nullptr;
  if (own && (own->rptflg2 & RSF2_MCRRUN)) {
    win::PostMessage(c.wnd, win::WM_COMMAND, c.id, 0);
    return;
  }
  if (askrptsav(app) == win::IDCANCEL) return;
  if (ses && ses->rptwnd == c.wnd) frememout(app, 1);
  clsmdiwnd(app, c.wnd);
}

void extcmd(const cmdarg& c) { win::PostMessage(c.app->wnd.frmwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0); }

// The frame's own commands, reached from a child window.
void frmcmd(const cmdarg& c) { win::SendMessage(c.app->wnd.frmwnd, win::WM_COMMAND, c.id, 0); }

// The view laid out again for the mode: the layout window's sections, or the page a
// preview shows.
void vwmcmd(const cmdarg& c) {
  appctx* app = c.app;
  rptses* ses = app->wnd.actses;
  if (!ses || ses->vwmod == (c.id == CMD_NRMVW ? 1 : 3)) return;
  setvwmod(app, c.id == CMD_NRMVW);
  if (ses->wndknd == SES_PRV)
    updprvpag(app);
  else
    updallsct(app);
}

void ctrpag(const cmdarg& c) {
  rptses* ses = c.app->wnd.actses;
  if (!ses) return;
  ctrpaghrz(c.app);
  if (ses->wndknd != SES_PRV) updtxtcur(c.app);
}

void hlpcmd(const cmdarg& c) {
  if (c.id == CMD_HLPIDX)
    dsphlp(c.app, win::HELP_INDEX, 0);
  else
    dsphlp(c.app, win::HELP_CONTEXT, int32_t(c.id));
}

void abtcmd(const cmdarg& c) { runlogo(c.app); }
void clthlp(const cmdarg& c) { shwclthlp(c.app); }

void savcmd(const cmdarg& c) {
  rptses* ses = c.app->wnd.actses;
  if (!ses) return;
  if (const char* got = savasdlg(ses, c.id)) setrptttl(c.app, got);
}

void actrpt(const cmdarg& c) {
  if (rptses* ses = c.app->wnd.actses; ses && win::IsWindow(ses->rptwnd))
    win::SendMessage(c.app->wnd.mdiclt, win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(ses->rptwnd), 0);
}

void clpcmd(const cmdarg& c) {
  appctx* app = c.app;
  switch (c.id) {
    case 201:  // cut
    case 202:  // copy
      if (!cpysel(app))
        win::MessageBeep(0);
      else if (c.id == 201)
        delwrk(app, 0);
      return;
    case 203:
      pstclp(app);
      return;
    default:
      // Delete: the selected elements, else the character at the insertion point.
      if (app->wnd.actses && app->wnd.actses->sellst)
        delwrk(app, 0);
      else if (app->wnd.actses && app->wnd.actses->edtobj)
        delkey(app);
  }
}

void tglcmd(const cmdarg& c) { tglbkglay(c.app); }

void notyet(const cmdarg& c) {
  win::MessageBox(c.app->wnd.frmwnd, "Not yet implemented", "ZIVEZ", win::MB_ICONEXCLAMATION);
}

void concmd(const cmdarg& c) { consrvcmd(c.app, c.id == 304); }

void fmtchr(const cmdarg& c) {
  if (c.app->wnd.actses) dlgfmtchr(c.app);
}

void alncmd(const cmdarg& c) {
  rptses* ses = c.app->wnd.actses;
  if (!ses || !ses->edtobj) return;
  setpghaln(c.app, uint16_t(c.id - CMD_ALNLFT), 1);
  ses->rptflg |= RSF_CHANGED;
}

void bdycmd(const cmdarg& c) {
  appctx* app = c.app;
  if (!app->wnd.actses) return;
  if (fndsct(app, SCT_BDY, 0))
    dspmsg(app, MSG_EXCL, nullptr, S_BDYTWC);
  else
    cresctcmd(app, uint16_t(c.id), 0);
}

// The option switches of the Options menu: the flag toggled, its menu item marked and the
// setting written.
// An option switch's menu item marked and its setting written.
void shwopt(appctx* app, unsigned id, const char* key, bool on) {
  if (win::HMENU m = win::GetMenu(app->wnd.frmwnd))
    win::CheckMenuItem(m, id, win::MF_BYCOMMAND | (on ? win::MF_CHECKED : win::MF_UNCHECKED));
  wrtinistr(app, key, on ? "On" : "Off");
}

void optcmd(const cmdarg& c) {
  appctx* app = c.app;
  if (c.id == CMD_BACKUP) {
    app->appopt ^= APO_BACKUP;
    shwopt(app, c.id, "BackupFiles", app->appopt & APO_BACKUP);
    return;
  }
  uint16_t bit = c.id == CMD_SELTXT ? APF_SELTXT : APF_SHOWQRY;
  app->wnd.appflg ^= bit;
  shwopt(app, c.id, c.id == CMD_SELTXT ? "SelectTextFirst" : "ShowQueryResults", app->wnd.appflg & bit);
}

// "CenterColumns": the report's table styles centred on the page, or left where they are.
void ctrcmd(const cmdarg& c) {
  appctx* app = c.app;
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  ses->rptflg ^= RSF_CTRCOL;
  ses->rptflg |= RSF_CHANGED;
  if (ses->rptflg & RSF_CTRCOL) ctrcoldef(app, ses);
  shwopt(app, c.id, "CenterColumns", ses->rptflg & RSF_CTRCOL);
}

// The query window's results shown or hidden; the program's setting follows what the
// window now shows, so the two never disagree.
void shwres(const cmdarg& c) {
  appctx* app = c.app;
  int on = tglqryshw(app);
  if (on < 0) {
    optcmd({app, c.wnd, c.msg, CMD_SHWQRY, c.lp});
    return;
  }
  if (on)
    app->wnd.appflg |= APF_SHOWQRY;
  else
    app->wnd.appflg &= ~APF_SHOWQRY;
  shwopt(app, CMD_SHWQRY, "ShowQueryResults", on);
}

void prmcmd(const cmdarg& c) {
  if (c.app->wnd.actses) rptprmcmd(c.app);
}

// A query opened for editing: the one the command names, else the one picked.
void edtqrycmd(const cmdarg& c) { pckqry(c.app, reinterpret_cast<inp*>(c.lp)); }

// Open macro file: the file chosen runs at once in its editor.
void mcrfil(const cmdarg& c) { opnmcrdlg(c.app, 1); }

void newmcr(const cmdarg& c) { opnmcrfil(c.app, nullptr); }

void mcrlst(const cmdarg& c) {
  if (c.app->wnd.actses) rundlg(c.app, "edtmcr", edtmcrdlgprc, 0, uint16_t(c.id));
}

void newrpt(const cmdarg& c) { crerpt(c.app, c.wnd); }

// A new query of the report (not its report query), opened in the query window unless it
// has no rows to show there.
void newqry(const cmdarg& c) {
  appctx* app = c.app;
  rptses* own = rptown(app->wnd.actses);
  if (!own) return;
  own->rptflg &= ~RSF_GOQRY;
  app->wnd.actses = own;  // the query joins the report's own list
  if (creqry(app, 0))
    if (inp* q = own->curqry; q && q->dbstyp != DBS_BKT && q->dbstyp != DBS_NONE) opnqrywnd(app, q);
  win::SendMessage(app->wnd.frmwnd, win::WM_INITMENU, 0, 0);  // the designer's menu, not loaded
}

// The report query run first when the report has not queried the database yet; 0 when
// that failed (the failing step has said why).
bool qryrun(appctx* app) {
  rptses* ses = app->wnd.actses;
  return !(ses->rptflg2 & RSF2_QRYPND) || runrptqry(app, 1);
}

void delqry(const cmdarg& c) {
  if (c.app->wnd.actses) rundlg(c.app, "DELQRY", delqrydlgprc, 0, uint16_t(c.id));
}

// Another report query may be chosen even when the present one does not run.
void setqry(const cmdarg& c) {
  if (!c.app->wnd.actses) return;
  qryrun(c.app);
  rundlg(c.app, "SETQRY", setqrydlgprc, 0, uint16_t(c.id));
}

// Without the query's columns every field would be left unmapped: no dialog then.
void mapfld(const cmdarg& c) {
  if (c.app->wnd.actses && qryrun(c.app)) mapflddlg(c.app);
}

void qryord(const cmdarg& c) {
  rptses* ses = c.app->wnd.actses;
  if (ses && ses->curqry) runqryord(c.app);
}

// The current query executed again and its rows shown afresh.
void rerun(const cmdarg& c) {
  rptses* ses = c.app->wnd.actses;
  if (ses && ses->curqry) rldqrywnd(c.app, ses->curqry);
}

// The designer's selection, text and table tools.
void tolcmd(const cmdarg& c) { psttolcmd(c.app, c.id == 509 ? 10 : c.id == 511 ? 2 : 5, 0); }

void qukcmd(const cmdarg& c) {
  if (c.app->wnd.actses) rundlg(c.app, "DBSIDXOPT", qukdatdlgprc, 0, CMD_QUKDAT);
}

// The commands with an action, by number; every other one is not implemented. The
// designer's and the query builder's commands without an action here keep that message.
struct cmdent {
  unsigned fst, lst;
  cmdfn fn;
};
constexpr cmdent cmdtbl[] = {
    {101, 101, opncmd},
    {102, 103, savcmd},
    {CMD_PRT, CMD_PRT, prtcmd},
    {105, 105, setcmd},
    {256, 256, setcmd},
    {CMD_EXIT, CMD_EXIT, extcmd},
    {257, 257, extcmd},
    {659, 659, extcmd},
    {CMD_CLOSE, CMD_CLOSE, clscmd},
    {255, 255, clscmd},
    {658, 658, clscmd},
    {109, 109, opnprt},
    {CMD_PRVRUN, CMD_PRVRUN, fstpag},
    {111, 111, opnprv},
    {CMD_EXPRUN, CMD_EXPRUN, expcmd},
    {116, 116, opnexp},
    {CMD_PRTRPT, CMD_PRTRPT, dfrrun},
    {CMD_FSTPAG, CMD_FSTPAG, dfrrun},
    {CMD_EXPRPT, CMD_EXPRPT, dfrrun},
    {CMD_RCNFIL, CMD_RCNFIL + 3, rcncmd},
    {125, 125, lstpag},
    {126, 126, actrpt},
    {CMD_CASCADE, CMD_TILE, frmcmd},
    {CMD_CLSALL, CMD_CLSALL, frmcmd},
    {201, 204, clpcmd},
    {213, 216, notyet},
    {219, 219, prmcmd},
    {CMD_NRMVW, CMD_PAGVW, vwmcmd},
    {CMD_BCKLAY, CMD_BCKLAY, tglcmd},
    {303, 304, concmd},
    {400, 400, fmtchr},
    {CMD_ALNLFT, CMD_ALNLFT + 3, alncmd},
    {421, 421, ctrpag},
    {504, 504, bdycmd},
    {CMD_BACKUP, CMD_SHWQRY, optcmd},
    {CMD_QUKDAT, CMD_QUKDAT, qukcmd},
    {100, 100, newrpt},
    {113, 113, newqry},
    {114, 114, delqry},
    {115, 115, setqry},
    {212, 212, mapfld},
    {420, 420, ctrcmd},
    {509, 509, tolcmd},
    {511, 511, tolcmd},
    {518, 518, tolcmd},
    {653, 653, qryord},
    {656, 656, shwres},
    {657, 657, rerun},
    {680, 680, newmcr},
    {681, 681, mcrfil},
    {696, 696, mcrlst},
    {301, 301, edtqrycmd},
    {CMD_HLPIDX, CMD_HLPIDX, hlpcmd},
    {801, 801, abtcmd},
    {802, 803, hlpcmd},
    {CMD_CLTHLP, CMD_CLTHLP, clthlp},
    {CMD_NXTPAG, CMD_NXTPAG, nxtpag},
};

}  // namespace

win::LRESULT do_mnucmd(appctx* app, win::HWND wnd, win::UINT msg, unsigned id, win::LPARAM lp) {
  setststxt(app, nullptr, 1);
  setrptsesact(app);
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg & RSF_BUSY)) {
    win::MessageBeep(0);
    return 0;
  }
  if (id > 999) {
    rundbgcmd(app, id);
    return 0;
  }
  if (app->hlpmod) {
    // F1 on a menu item: its help instead of its action.
    app->hlpmod = 0;
    dsphlp(app, win::HELP_CONTEXT, app->hlpid);
    return 0;
  }
  for (const cmdent& e : cmdtbl) {
    if (id >= e.fst && id <= e.lst) {
      e.fn({app, wnd, msg, id, lp});
      return 0;
    }
  }
  dspnotimp(app);
  return 0;
}

void cnlactrun(appctx* app) {
  rptses* r = rptrec(app);
  if (!r) r = app->wnd.actses;
  if (r && (r->rptflg & RSF_RUN)) cnlses(r);
}

void setrptttl(appctx* app, const char* file) {
  rptses* ses = app->wnd.actses;
  if (!ses || !file || !*file || !ses->vwwnd) return;
  if (win::HWND par = win::GetParent(ses->vwwnd)) win::SetWindowText(par, file);
}

void tglbkglay(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->docroot) return;
  if (!(ses->rptflg & RSF_BCKEDT)) {
    // Into the background layer.
    if (docobj* b = fndsct(app, SCT_BCK, 0)) settxtobjact(app, b);
  } else {
    docobj* s = ses->docroot->chd;
    while (s && objsub(s) == SCT_BCK) s = s->nxt;
    if (!s) {
      win::MessageBeep(0);
      return;
    }
    settxtobjact(app, s);
    updtxtcur(app);
  }
  ses->rptflg ^= RSF_BCKEDT;
  for (win::HWND w : {ses->vwwnd, ses->hrlwnd, ses->strwnd})
    if (win::IsWindow(w)) win::InvalidateRect(w, nullptr, win::TRUE);
  if (win::HMENU m = win::GetMenu(app->wnd.frmwnd))
    win::CheckMenuItem(m, CMD_BCKLAY,
                       win::MF_BYCOMMAND | ((ses->rptflg & RSF_BCKEDT) ? win::MF_CHECKED : win::MF_UNCHECKED));
}

void delwrk(appctx* app, int flg) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->sellst) return;
  ses->rptflg |= RSF_CHANGED;
  while (docobj* nod = ses->sellst) {
    docobj* obj = nod->chd;
    uint8_t k = obj ? objknd(obj) : 0;
    if (k == OBJ_SCT) {
      if (flg && clrtxtobj(app, obj)) {
        delselobj(app, obj);
        continue;
      }
      int others = 0;
      for (docobj* s = ses->sctpar ? ses->sctpar->chd : nullptr; s; s = s->nxt)
        if (objsub(s) != SCT_BCK) ++others;
      if (others <= 1) {
        dspmsg(app, MSG_EXCL, nullptr, S_DELLSTSCT);
        break;
      }
      delobj(app, obj, 1);
      laysct(app, ses->docroot);
      docobj* s = ses->docroot->chd;
      while (s && objsub(s) == SCT_BCK) s = s->nxt;
      if (!s) {
        dspasrt(app, "delwrk", 1830, "wincmd");
        break;
      }
      settxtobjact(app, s);
      updtxtcur(app);
    } else if (k == OBJ_COL) {
      auto sty = static_cast<uint16_t>(obj->rct.lft);
      uint16_t col = objsub(obj);
      delselobj(app, obj);
      delcol(app, sty, col);
    } else if (k == OBJ_TXT) {
      deltxtsel(app, obj);
      delselobj(app, obj);
    } else if (obj) {
      delobj(app, obj, 1);
    } else {
      break;
    }
  }
  clrsel(app);
  setcurpgh(app, 1);
}

int cpysel(appctx* app) {
  // Pictures, lines and rectangles travel through the element clipboard.
  rptses* ses = app->wnd.actses;
  if (docobj* fst = ses && ses->sellst ? ses->sellst->chd : nullptr) {
    uint8_t k = objknd(fst);
    if (k == OBJ_BMP || k == OBJ_LIN || k == OBJ_RCT) return cpyelmsel(app);
  }
  if (!wrtclptxt(app)) return 0;
  win::HGLOBAL blk = tkememout(app);
  if (!win::OpenClipboard(app->wnd.frmwnd)) {
    win::GlobalFree(blk);
    return 0;
  }
  win::EmptyClipboard();
  if (!win::SetClipboardData(app->cfrtf, blk)) win::GlobalFree(blk);
  win::CloseClipboard();
  return 1;
}

namespace {

// 1 when the saved insertion point still lies in the section's text: the paste may have
// deleted or joined the block it named.
bool savposlive(appctx* app) {
  const txtpos& p = app->edt.savpos;
  docobj* txt = app->edt.savobj ? gettxtobj(app, app->edt.savobj) : nullptr;
  auto* td = txt ? static_cast<txtdat*>(txt->dat) : nullptr;
  for (pgh* g = td ? td->fstpgh : nullptr; g; g = nxtpgh(g))
    for (blk* b = g->fstblk; b; b = nxtblk(b))
      if (b == p.blk) return !istxtblk(b) || p.off <= astxt(b)->len;
  return false;
}

// The report text of the clipboard read in at the insertion point.
void pstrtf(appctx* app, rptses* ses, win::HGLOBAL h) {
  auto* txt = static_cast<char*>(win::GlobalLock(h));
  if (!txt) return;
  size_t len = ::strnlen(txt, std::min<size_t>(win::GlobalSize(h), 0xFFFF));
  redbuf buf{txt, static_cast<uint16_t>(len), 0};
  app->wnd.appflg |= APF_PASTE;
  ses->rptflg |= RSF_NOUPD;
  shobsy(app, 1);
  // A read of its own: the reader's state and face names start afresh and go with it.
  rstredsta(app);
  int bad = 0;
  prsrptrtf(app, -1, &buf, &bad);
  frefactbl(app);
  app->wnd.appflg &= ~APF_PASTE;
  win::GlobalUnlock(h);
  if (ses->rptflg & RSF_CTRCOL) ctrcoldef(app, ses);
  ses->rptflg &= ~RSF_NOUPD;
  shobsy(app, 0);
}

// Plain text of another program typed at the insertion point, tabs as blanks.
void psttxt(appctx* app, win::HGLOBAL h) {
  auto* txt = static_cast<const char*>(win::GlobalLock(h));
  if (!txt) return;
  std::string s(txt, ::strnlen(txt, win::GlobalSize(h)));
  win::GlobalUnlock(h);
  std::replace(s.begin(), s.end(), '\t', ' ');
  typtxt(app, s.c_str(), app->curfnt);
}

}  // namespace

void pstclp(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses || !win::OpenClipboard(app->wnd.frmwnd)) return;
  bool done = false;
  // The element list of this running copy, else (another copy's, or a stale item) the text
  // formats.
  win::HGLOBAL elm = win::IsClipboardFormatAvailable(app->cfint) ? win::GetClipboardData(app->cfint) : nullptr;
  if (elm && pstelmblk(app, elm)) {
    done = true;
  } else if (elm) {
    win::MessageBeep(0);
  }
  if (done) {
  } else if (win::HGLOBAL h =
                 win::IsClipboardFormatAvailable(app->cfrtf) ? win::GetClipboardData(app->cfrtf) : nullptr) {
    if (ses->sellst) delwrk(app, 1);
    savtxtpos(app);
    pstrtf(app, ses, h);
    done = true;
  } else if (win::HGLOBAL t =
                 win::IsClipboardFormatAvailable(win::CF_TEXT) ? win::GetClipboardData(win::CF_TEXT) : nullptr) {
    savtxtpos(app);
    psttxt(app, t);
    done = true;
  } else {
    win::MessageBeep(0);
  }
  win::CloseClipboard();
  if (!done) return;
  if (ses->edtobj) updobjtxt(app, ses->edtobj);
  if (savposlive(app)) rsttxtpos(app);
  setcurpgh(app, 1);
}
