// The automation actions.
#include "shell/winddeact.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/rptprm.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "designer/winrul.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwgen.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "document/winopn.h"
#include "engine/engcvt.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "ovlib/ovlib.h"
#include "shell/windde.h"
#include "shell/winddexe.h"
#include "shell/winfil.h"
#include "shell/winmdi.h"
#include "shell/winntf.h"
#include "shell/winqry.h"
#include "win16/ansi.h"
#include "win16/dosname.h"
#include "win16/gmem.h"
#include "win16/help.h"
#include "win16/mdi.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/printer.h"
#include "win16/window.h"

namespace {

// The report window's own session, made the active one; the pointer it replaced in *old.
rptses* ownact(appctx* app, rptses** old) {
  *old = app->wnd.actses;
  // With no active session, or a window without a session of its own, nothing is switched and the
  // result is *old itself, which may be null. Callers therefore run chkrptopn or an equal test
  // first, and must store *old back into actses on each way out.
  rptses* own = *old ? wndses((*old)->rptwnd) : nullptr;
  if (own) app->wnd.actses = own;
  return own ? own : *old;
}

// The client types and the internal database types they stand for.
constexpr struct {
  // The client's number need not be unique in its result: 2 and 10 both stand for internal type 3.
  // mapddetyp scans the whole table, so the order of rows does not matter while each client number
  // appears once.
  int16_t clt;
  uint16_t typ;
} typmap[] = {{1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 8},   {8, 9},   {9, 10},
              {10, 3},  {11, 19}, {12, 15}, {13, 30}, {14, 24}, {15, 29}, {16, 25}, {17, 32}, {18, 31},
              {19, 16}, {20, 17}, {21, 18}, {22, 20}, {23, 21}, {24, 51}, {25, 52}, {26, 53}, {27, 27}};

// The default report styles of FILE.NEW's styles 0-4.
constexpr uint16_t stymap[] = {214, 219, 215, 216, 217};

// Runs the active report; the first two of its flags are the action's own.
int run(appctx* app, uint16_t flg, uint16_t fmt, const char* file, uint32_t fst, uint32_t lst, win::HDC dc,
        int silent) {
  return runrpt(app, flg, fmt, file, fst, lst, dc, silent);
}

// The wait of ACTIVATE: until the active MDI child bears the caption (or none is active),
// within the server's wait bound.
bool iscaption(win::HWND w, const char* caption) {
  // The buffer holds 128 characters and the zero; GetWindowText cuts a longer title, so a caption
  // above that length finds no match.
  char t[129];
  win::GetWindowText(w, t, sizeof t);
  return cmpstri(t, caption) == 0;
}

// The help entry's places in the menus: position 3 of pop-up 1 of the main menu and of
// pop-up 3 of the preview menu (the design menus of the designer are not loaded here).
template <class F>
void forhlpmnu(appctx* app, F fn) {
  struct at {
    win::HMENU m;
    int sub;
  };
  // A menu that is null, or has no pop-up at the given position, is skipped, so fn sees valid
  // pop-up handles only.
  for (at a : {at{app->wnd.inimnu, 1}, at{app->wnd.dsgmnu, 10}, at{app->wnd.qrydsgmnu, 4}, at{app->wnd.vwmnu, 3}})
    if (win::HMENU s = a.m ? win::GetSubMenu(a.m, a.sub) : nullptr) fn(s);
}

}  // namespace

// The signature is tested before the window, so a session counts as open only while its record is
// marked valid and its report window still exists. Actions that go on to use actses rely on this
// test having passed.
int chkrptopn(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (ses && ses->sig == RPTSES_SIG && win::IsWindow(ses->rptwnd)) return 1;
  psterrfmt(app, S_DDENORPT);
  return 0;
}

int chkrptfile(appctx* app, const char* name) {
  if (!name || !*name) return 1;
  std::string path = win::dosname(name);
  struct stat st;
  // A name that cannot be looked up passes too: a missing file is left to the code that opens it,
  // which reports it in its own way.
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 1;
  psterrfmt(app, S_OPNFIL, name);
  return 0;
}

// Finds the first visible child with the caption, asks the MDI client to activate it and pumps
// messages until the change shows. The 1 it returns means the window was found; it is also given
// when the wait ran out.
int actdde(appctx* app, const char* caption) {
  win::HWND mdi = app->wnd.mdiclt;
  win::HWND hit = nullptr;
  // The MDI children the user sees (the hidden report windows are no windows to activate).
  for (win::HWND c = win::GetWindow(mdi, win::GW_CHILD); c && !hit; c = win::GetWindow(c, win::GW_HWNDNEXT))
    if (win::IsWindowVisible(c) && iscaption(c, caption)) hit = c;
  if (!hit) {
    psterrfmt(app, S_DDEWNDNF, caption);
    return 0;
  }
  win::SendMessage(mdi, win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(hit), 0);
  // Without a server record the wait is bounded at 60000 ms; a waitms of 0 in the record means no
  // bound at all.
  uint32_t bound = app->dde ? app->dde->waitms : 60000;
  win::DWORD start = win::GetTickCount();
  for (;;) {
    if (trcflg & TRC_Y)
      wrtlogf(app, "actdde about to yieldrs=%x:%x\n", ptrseg(app->wnd.actses), ptroff(app->wnd.actses));
    pmpmsg(app);
    if (trcflg & TRC_Y)
      wrtlogf(app, "actdde back from yieldrs=%x:%x\n", ptrseg(app->wnd.actses), ptroff(app->wnd.actses));
    // The active child and its title are read afresh on each turn, because the messages just
    // pumped may have closed, renamed or switched windows.
    win::HWND act = mdiact(app);
    if (!act || iscaption(act, caption)) break;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // it is 0x200, 512 ms.
    if (bound && win::GetTickCount() - start >= bound) {
      if (trcflg & TRC_Y) wrtlogf(app, "actdde gave up waiting for %s\n", caption);
      break;
    }
  }
  return 1;
}

// ShowWindow tells whether the window was visible before, not whether the call worked, so this
// action and the three after it return a fixed 1.
int hidapp(appctx* app) {
  win::ShowWindow(app->wnd.frmwnd, win::SW_HIDE);
  return 1;
}
int maxapp(appctx* app) {
  win::ShowWindow(app->wnd.frmwnd, win::SW_SHOWMAXIMIZED);
  return 1;
}
int minapp(appctx* app) {
  win::ShowWindow(app->wnd.frmwnd, win::SW_MINIMIZE);
  return 1;
}
int rstapp(appctx* app) {
  win::ShowWindow(app->wnd.frmwnd, win::SW_RESTORE);
  return 1;
}

int movapp(appctx* app, int x, int y) {
  // The two zeros are a size that SWP_NOSIZE makes the call ignore; sizapp does the reverse with
  // SWP_NOMOVE.
  return win::SetWindowPos(app->wnd.frmwnd, nullptr, x, y, 0, 0, win::SWP_NOZORDER | win::SWP_NOSIZE);
}

int sizapp(appctx* app, int cx, int cy) {
  // A minimised frame is refused before its size is touched.
  if (win::IsIconic(app->wnd.frmwnd)) return 0;
  return win::SetWindowPos(app->wnd.frmwnd, nullptr, 0, 0, cx, cy, win::SWP_NOZORDER | win::SWP_NOMOVE);
}

// Makes the named query the report query: it is looked up in the session's list, put in place, run
// first if one is pending, then opened and bound. Any failure after the switch puts the earlier
// query back, so the report is not left on a query that did not open.
int setrptqry(appctx* app, const char* name) {
  if (!chkrptopn(app)) return 0;
  rptses* old = nullptr;
  rptses* ses = ownact(app, &old);
  inp* q = ses->qryhed;
  while (q && !(q->nam && cmpstri(q->nam, name) == 0)) q = q->nxt;
  if (!q) {
    psterrfmt(app, S_DDEQRYNF, name);
    app->wnd.actses = old;
    return 0;
  }
  inp* prev = ses->rptqry;
  // The new query has to be in place before runrptqry and qcqt, which are given only the context
  // and no query.
  ses->rptqry = q;
  int ok = 1;
  if (ses->rptflg2 & RSF2_QRYPND) ok = runrptqry(app, 0);
  if (!ok) psterrfmt(app, S_DDEQRYNF, name);
  if (ok && frtopn(ses, q) && qcqt(app)) {
    chkfldmap(app);
    app->wnd.actses = old;
    return 1;
  }
  // The previous report query comes back, opened and bound as it was.
  ses->rptqry = prev;
  if (prev && frtopn(ses, prev)) qcqt(app);
  app->wnd.actses = old;
  return 0;
}

// Replaces the type and text of the report query as one step: the old values are kept until the
// new ones have opened and bound, and return together if they do not.
int setqrysql(appctx* app, int16_t clttyp, const char* sql) {
  if (!chkrptopn(app)) return 0;
  rptses* old = nullptr;
  rptses* ses = ownact(app, &old);
  inp* q = ses->rptqry;
  // Each return after ownact goes through this, so that the active session pointer is given back.
  auto back = [&](int r) {
    app->wnd.actses = old;
    return r;
  };
  if (!q) return back(0);
  uint16_t oldtyp = q->dbstyp, oldflg = q->flg;
  char* oldsql = q->sql;
  int typ = mapddetyp(app, clttyp);
  if (typ < 0) return back(0);
  // A null text is stored as an empty one. The copy is made before the query is changed, so a
  // failed copy needs no undoing.
  char* nsql = dupstr(app, sql ? sql : "");
  if (!nsql) return back(0);
  q->dbstyp = uint16_t(typ);
  q->sql = nsql;
  q->flg |= QRF_HAND;
  if (frtopn(ses, q) && qcqt(app)) {
    chkfldmap(app);
    ses->rptflg |= RSF_CHANGED;
    // The old text may be freed only here, since the failure path below still needs it.
    fresiz(app, oldsql);
    // The query window is refreshed only if it is the active child and shows this very query;
    // otherwise its rows belong to something else.
    if (ses->qrywnd && mdiact(app) == ses->qrywnd && ses->curqry == q) {
      for (uint16_t t = 32; t <= 36; ++t) settolbtn(app, t, 2);
      lodqryrow(app, q);
      win::InvalidateRect(ses->qrywnd, nullptr, win::TRUE);
    }
    return back(1);
  }
  // The query as it was: its text, type and flag, opened and bound again.
  fresiz(app, nsql);
  q->sql = oldsql;
  q->dbstyp = oldtyp;
  q->flg = oldflg;
  if (frtopn(ses, q)) qcqt(app);
  return back(0);
}

int dismin(appctx* app, int enabled) {
  win::HWND f = app->wnd.frmwnd;
  win::LONG st = win::GetWindowLong(f, win::GWL_STYLE);
  // Despite the name, a nonzero argument gives the frame its minimise box and zero takes it away;
  // the other style bits are kept.
  win::SetWindowLong(f, win::GWL_STYLE,
                     enabled ? (st | win::LONG(win::WS_MINIMIZEBOX)) : (st & ~win::LONG(win::WS_MINIMIZEBOX)));
  win::InvalidateRect(f, nullptr, win::TRUE);
  return 1;
}

// A nonzero argument enables opening, zero disables it. Toolbar button 37 and commands 111 and 681
// in both menus are changed together so that they agree.
int disopn(appctx* app, int enabled) {
  settolbtn(app, 37, enabled ? 0 : 2);
  for (win::HMENU m : {app->wnd.inimnu, app->wnd.vwmnu})
    for (win::UINT id : {111u, 681u})
      if (m) win::EnableMenuItem(m, id, win::MF_BYCOMMAND | (enabled ? win::MF_ENABLED : win::MF_GRAYED));
  return 1;
}

int exprpt(appctx* app, const char* file, uint16_t fmt) {
  // The report must also have a file name; a report without one fails here with no message from
  // this line.
  if (!chkrptopn(app) || !app->wnd.actses->rptfil) return 0;
  return run(app, RUN_FIL, fmt, file, 0, 0, nullptr, 0);
}

int exprptwt(appctx* app, const char* file, uint16_t fmt) {
  if (!chkrptopn(app) || !app->wnd.actses->rptfil) return 0;
  return run(app, RUN_FIL | RUN_SYNC, fmt, file, 0, 0, nullptr, 0);
}

int clsrptdde(appctx* app) {
  rptses* ses = app->wnd.actses;
  // The command is posted, not sent, so the report closes from the message loop after this action
  // has returned. The client gets 1 even when no report is open.
  if (ses && win::IsWindow(ses->rptwnd)) win::PostMessage(ses->rptwnd, win::WM_COMMAND, CMD_CLOSE, 0);
  return 1;
}

int extapp(appctx* app) {
  win::PostMessage(app->wnd.frmwnd, win::WM_COMMAND, CMD_EXIT, 0);
  return 1;
}

// Builds a report in a fixed order: type and style are checked, a session is made, a query is
// linked in, opened and bound, and the default layout is laid out from it. Failures before the
// session exists just return 0; later ones go through fail, which closes the half-made report.
int newrptdde(appctx* app, int16_t clttyp, int16_t sty, int16_t lbl, const char* name, const char* sql) {
  char lbltxt[32];
  win::wsprintfn(lbltxt, sizeof lbltxt, "%d", int(lbl));
  int typ = mapddetyp(app, clttyp);
  if (typ < 0) return 0;
  if (sty < 0 || sty > 4) {
    psterrfmt(app, S_DDESTY);
    return 0;
  }
  rptses* ses = crenewrpt(app);
  if (!ses) return 0;
  ses->rptflg |= RSF_DDE;
  // The changed flag is cleared first, so the close command meets a session with nothing marked
  // for saving. The command is posted, so the session still exists when fail returns.
  auto fail = [&] {
    ses->rptflg &= ~RSF_CHANGED;
    if (win::HWND c = mdiact(app))
      win::PostMessage(c, win::WM_COMMAND, CMD_CLOSE, 0);
    else
      win::PostMessage(ses->rptwnd, win::WM_COMMAND, CMD_CLOSE, 0);
    return 0;
  };
  auto* q = crestrtyp<inp>(app, STR_INP);
  if (!q) return fail();
  // The query goes to the head of the list; the tail is set only if the list was empty, because
  // otherwise the last query stays the same.
  q->nxt = ses->qryhed;
  ses->qryhed = q;
  if (!ses->qrytal) ses->qrytal = q;
  ses->curqry = ses->rptqry = q;
  // This mark stays on while the report is being built and is taken off once the default layout
  // stands.
  q->flg |= QRF_NEWRPT;
  q->app = app;
  q->nam = makqrynam(app);
  if (!q->nam) return fail();
  q->dbstyp = uint16_t(typ);
  getqrytxtopt(q);
  if (!frtopn(ses, q)) return fail();
  // A given text is used as it is and marked as written by hand; without one, pckqrysrc supplies
  // the source for the type's table row.
  if (sql && *sql) {
    q->sql = dupstr(app, sql);
    if (!q->sql) return fail();
    q->flg |= QRF_HAND;
  } else {
    int row = gti(app, q->dbstyp);
    if (row < 0 || !pckqrysrc(q, row)) return fail();
  }
  if (ses->rptqry == ses->curqry && !qcqt(app)) return fail();
  clrrptdoc(app, 0);
  // The style is an index into stymap: style 1 gives 219. The range check at the top keeps the
  // index within its five entries.
  if (!mkdftrpt(app, stymap[sty], 1, lbltxt)) return fail();
  aplpagmrg(app, 0, ses);
  updsctbnd(app);
  ses->rptflg |= RSF_CHANGED;
  q->flg &= ~QRF_NEWRPT;
  if (name && *name) {
    // The copy is made before the old name is freed, so a failed copy leaves rptfil valid for the
    // close that follows.
    char* n = dupstr(app, name);
    if (!n) return fail();
    fresiz(app, ses->rptfil);
    ses->rptfil = n;
    win::SetWindowText(ses->rptwnd, n);
    savrpt(n, ses);
  }
  return 1;
}

int opnrptdde(appctx* app, const char* file, int qry) {
  // The file check must come first: it keeps opnrptfil from blocking on a pipe or a device.
  int ok = chkrptfile(app, file) && opnrptfil(app, file, qry, 0);
  // The silent preview run is synchronous, so the event below is posted only after it has
  // returned.
  if (ok) run(app, RUN_PRV | RUN_HOLD | RUN_SYNC, EXP_RTF, nullptr, 0, 0, nullptr, 1);
  // Cleared on failure as well, so the flag does not outlast this action.
  app->cmdflg &= ~CMF_DDEOPN;
  if (ok) pstevttxt(app, "Report.Opened", 0);
  return ok;
}

int prvrpt(appctx* app) {
  if (!chkrptopn(app)) return 0;
  return run(app, RUN_PRV | RUN_HOLD, EXP_RTF, nullptr, 0, 0, nullptr, 0);
}

int prvrptwt(appctx* app) {
  if (!chkrptopn(app)) return 0;
  return run(app, RUN_PRV | RUN_HOLD | RUN_SYNC, EXP_RTF, nullptr, 0, 0, nullptr, 0);
}

int prtrptdde(appctx* app, uint32_t fst, uint32_t lst, int16_t copies) {
  if (!chkrptopn(app)) return 0;
  // The copies go into the printer settings before creprtdc makes the device context for the run.
  setprtcop(app, copies);
  rptses* ses = app->wnd.actses;
  uint16_t flg = RUN_PRT | RUN_SYNC;
  if (ses->vwflg[0] & VWF_VWPRT) flg |= RUN_PRV;
  return run(app, flg, EXP_RTF, nullptr, fst, lst, creprtdc(app), 0);
}

int setprtcop(appctx* app, int copies) {
  rptses* ses = app->wnd.actses;
  if (!ses) return 0;
  rptses* own = wndses(ses->rptwnd);
  if (own) ses = own;
  // The settings block is fetched on first use and then stays with the session, so later changes
  // act on the same block.
  if (!ses->hdevmod) ses->hdevmod = getdevmod(app);
  auto* dm = ses->hdevmod ? static_cast<win::DEVMODE*>(win::GlobalLock(ses->hdevmod)) : nullptr;
  if (!dm) return 0;
  // Zero and negative counts become 1; a count of 3 stays 3. DM_COPIES in dmFields marks the value
  // as one the driver is to take from the block.
  dm->dmCopies = int16_t(copies > 1 ? copies : 1);
  dm->dmFields |= win::DM_COPIES;
  win::GlobalUnlock(ses->hdevmod);
  return 1;
}

int savrptas(appctx* app, const char* file) {
  if (!chkrptopn(app)) return 0;
  rptses* old = nullptr;
  rptses* ses = ownact(app, &old);
  char* prev = ses->rptfil;
  char* n = dupstr(app, file);
  int ok = 0;
  if (n) {
    // The new name is in place while savrpt runs. The old string is kept until the result is
    // known: success frees it, failure puts it back and frees the copy.
    ses->rptfil = n;
    ok = savrpt(n, ses);
    if (ok) {
      win::SetWindowText(ses->rptwnd, n);
      fresiz(app, prev);
    } else {
      ses->rptfil = prev;
      fresiz(app, n);
    }
  }
  app->wnd.actses = old;
  return ok;
}

int setprmdde(appctx* app, int16_t num, const char* value) {
  if (!chkrptopn(app)) return 0;
  rptses* ses = app->wnd.actses;
  char nam[64];
  // The parameter is found by a built name: with the prefix "P" and number 3 it looks for "P3".
  // The session's own prefix goes before the resource text.
  win::wsprintfn(nam, sizeof nam, "%s%d", ses->prmnam ? ses->prmnam : lodresstr(app, S_PRMNAM), int(num));
  docobj* o = fnddatobj(app, nam);
  if (!o) {
    psterrfmt(app, S_NOFLD, nam);
    return 0;
  }
  datobj* prm = o->dat ? datrec(o) : nullptr;
  if (!prm) return 0;
  // Dates are read in this one fixed picture; values of other types get an empty picture.
  const char* inpic = prm->typ == DT_DAT ? "YYYY-MM-DD HH:MM:SS.SSSSSS" : "";
  // The value is checked against the type before it is stored, and the flags below are set only if
  // both steps succeed.
  if (!cct(app, uint8_t(prm->typ), value, inpic) || !putprmval(app, prm, value, inpic)) return 0;
  prm->stsflg |= DSF_ASK | DSF_SET;
  return 1;
}

int settitdde(appctx* app, const char* title) {
  win::SetWindowText(app->wnd.frmwnd, title);
  return 1;
}

void freclthlp(appctx* app, clthlp* h) {
  if (!h) return;
  fresiz(app, h->mnu);
  fresiz(app, h->fil);
  h->mnu = h->fil = nullptr;
}

// The entry is removed by position, not by command, so this may be called only while sts is 1;
// otherwise it would take out whatever item stands at position 3.
void remclthlp(appctx* app, clthlp* h) {
  forhlpmnu(app, [](win::HMENU m) { win::RemoveMenu(m, 3, win::MF_BYPOSITION); });
  h->sts = 0;
}

// Needs h->mnu set. Calling it twice without remclthlp between would put in two entries while sts
// still says one.
void insclthlp(appctx* app, clthlp* h) {
  forhlpmnu(app, [h](win::HMENU m) { win::InsertMenu(m, 3, win::MF_BYPOSITION, CMD_CLTHLP, h->mnu); });
  h->sts = 1;
}

void shwclthlp(appctx* app) {
  clthlp* h = app->hlpent;
  if (h && h->sts == 1) win::WinHelp(app->wnd.frmwnd, h->fil, win::HELP_CONTEXT, h->ctx);
}

int sethlpdde(appctx* app, const char* mnu, const char* fil, const char* ctx) {
  clthlp* h = app->hlpent;
  if (!h) return 0;
  freclthlp(app, h);
  // The texts may be freed before this because remclthlp uses only the position and sts, not the
  // strings.
  if (h->sts == 1) remclthlp(app, h);
  if (mnu) {
    h->mnu = dupstr(app, mnu);
    h->fil = dupstr(app, fil ? fil : "");
    int16_t c = 0;
    cvtstrint(ctx ? ctx : "", &c);
    h->ctx = uint16_t(c);
    // The entry goes in only when both copies exist, so shwclthlp, which tests sts alone, can rely
    // on the help file name.
    if (h->mnu && h->fil) insclthlp(app, h);
  }
  return 1;
}

// Sets the one section a session watches, and optionally a field of it. The old watch is dropped
// before the new text is parsed, so a bad section or field name leaves no watch at all.
int setntfdde(appctx* app, const char* sct, const char* fld) {
  rptses* act = app->wnd.actses;
  if (!act || !win::IsWindow(act->rptwnd)) return 0;
  rptses* old = nullptr;
  rptses* ses = ownact(app, &old);
  auto back = [&](int r) {
    app->wnd.actses = old;
    return r;
  };
  // The watch that was: its section gives its field back.
  if (ses->ntfknd) {
    // Group and kind together find the section; both records it was given for the watch are
    // released and nulled, so they cannot be freed again later.
    if (docobj* s = fndsct(app, uint8_t(ses->ntfknd), ses->ntfgrp); s && s->dat) {
      sctatr* sa = sctrec(s);
      frerec(app, sa->ownrec);
      sa->ownrec = nullptr;
      fresiz(app, sa->ownblk);
      sa->ownblk = nullptr;
    }
    ses->ntfknd = 0;
  }
  ddetok tok;
  uint16_t knd = 0, lvl = 1;
  // The first word decides the kind; later calls pass null to go on in the same text.
  // "GROUP.HEADER(2)" gives GROUP, HEADER and 2, thus a group header at level 2.
  char* w = getddewrd(app, &tok, sct, ".", 1);
  if (w && std::strcmp(w, "BODY") == 0) {
    knd = SCT_BDY;
  } else if (w && std::strcmp(w, "REPORT") == 0) {
    char* n = getddewrd(app, &tok, nullptr, "(,).", 1);
    // Any second word but HEADER, or none, means the report footer. For GROUP a missing second
    // word leaves knd at 0 and the action fails.
    knd = n && std::strcmp(n, "HEADER") == 0 ? SCT_RHD : SCT_RFT;
  } else if (w && std::strcmp(w, "GROUP") == 0) {
    char* n = getddewrd(app, &tok, nullptr, "(,).", 1);
    if (n) {
      knd = std::strcmp(n, "HEADER") == 0 ? SCT_GHD : SCT_GFT;
      if (char* l = getddewrd(app, &tok, nullptr, "(,).", 1)) {
        int16_t v = 1;
        cvtstrint(l, &v);
        lvl = uint16_t(v);
      }
    }
  }
  // The words are used up by now: knd and lvl hold all that is kept from them.
  freddetok(app, &tok);
  if (!knd) return back(0);
  // A field name that is the closing bracket is none: the list had no second argument.
  if (fld && std::strcmp(fld, "]") == 0) fld = nullptr;
  docobj* var = nullptr;
  if (fld) {
    var = fnddatobj(app, fld);
    if (!var) {
      psterrfmt(app, S_NOFLD, fld);
      return back(0);
    }
  }
  // The kind and level are stored even without a field, so a section can be watched alone.
  ses->ntfknd = knd;
  ses->ntfgrp = lvl;
  if (var && var->dat) {
    if (docobj* s = fndsct(app, uint8_t(knd), lvl); s && s->dat) {
      datobj* d = datrec(var);
      auto* f = crestrsiz<varblk>(app, STR_VARBLK);
      if (f) {
        f->var = d;
        f->lin = -1;
        cpystrz(f->pic, d->pic, sizeof f->pic);
        f->fmtnum = d->fmtnum;
        f->fldflg = uint16_t((d->kndflg & DKF_ONCE ? FLD_ONCE : 0) | (d->kndflg & DKF_TRIM ? FLD_TRIM : 0));
        // The section's record now points at the field, so the field's use count goes up with it.
        ++d->usecnt;
        sctrec(s)->ownrec = f;
      }
    }
  }
  return back(1);
}

int setexcdde(appctx* app, const char* flag) {
  char t = flag ? win::AnsiUpperChar(*flag) : 0;
  // No argument counts as "1" and sets the flag; any other text, such as "0" or an empty one,
  // clears it.
  if (!flag || t == '1')
    app->wnd.appflg |= APF_NODDE;
  else
    app->wnd.appflg &= ~APF_NODDE;
  return 1;
}

int setoridde(appctx* app, int ori) {
  rptses* ses = app->wnd.actses;
  if (!ses) return 0;
  // The page size is set again only when setprtori reports success; the action gives 1 either way
  // once a session exists.
  if (setprtori(app, ori)) setpagsiz(app, ses->paghgt, ses->pagwid, ses);
  return 1;
}

int setsizdde(appctx* app, int code) { return setprtsiz(app, int16_t(code)); }
int setsrcdde(appctx* app, int bin) { return setprtsrc(app, int16_t(bin)); }

int selprtdde(appctx* app, const char* dev, const char* port) {
  // A port that is the closing bracket is none: the list had no second argument.
  if (port && std::strcmp(port, "]") == 0) port = nullptr;
  return selprtnam(app, dev, port);
}

int clsallwnd(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg2 & RSF2_AUTMCR)) return 0;
  // Sent, not posted: the command has been handled when this returns, unlike the close of a single
  // report.
  win::SendMessage(app->wnd.frmwnd, win::WM_COMMAND, CMD_CLSALL, 0);
  return 1;
}

int maxwnd(appctx* app) {
  win::HWND c = mdiact(app);
  if (!c) {
    psterrfmt(app, S_DDENOWND);
    return 0;
  }
  win::SendMessage(app->wnd.mdiclt, win::WM_MDIMAXIMIZE, reinterpret_cast<win::WPARAM>(c), 0);
  return 1;
}

int minwnd(appctx* app) {
  win::HWND c = mdiact(app);
  if (!c) {
    psterrfmt(app, S_DDENOWND);
    return 0;
  }
  win::ShowWindow(c, win::SW_MINIMIZE);
  return 1;
}

int setqukdat(appctx* app, int flag) {
  if (!chkrptopn(app)) return 0;
  rptses* own = wndses(app->wnd.actses->rptwnd);
  // The value goes into the report window's own session, which need not be the active one.
  own->qukdat = uint16_t(flag);
  return 1;
}

int setmaxrow(appctx* app, int32_t count) {
  if (!chkrptopn(app)) return 0;
  // Zero is accepted and stored like any other count.
  if (count < 0) return 0;
  wndses(app->wnd.actses->rptwnd)->maxrow = count;
  return 1;
}

int setdirdde(appctx* app, const char* path, const char* drive) {
  std::string dir = path ? path : "";
  if (drive && *drive) {
    // A drive letter means the folder the settings' drive map gives it.
    char d = win::AnsiUpperChar(*drive);
    if (d < 'A' || d > 'Z') return 0;
    std::string root = win::dosname(std::string(1, d) + ":\\");
    if (root.empty()) return 0;
    // The working directory moves to the drive's root first, so that a relative path below is
    // taken from there. It belongs to the whole process, so later relative file names depend on it
    // too.
    if (::chdir(root.c_str()) != 0) return 0;
  }
  std::string to = win::dosname(dir);
  return !to.empty() && ::chdir(to.c_str()) == 0 ? 1 : 0;
}

// A type passes two tests: it must be in typmap, and the result must have a row in the database
// table. Client type 14 gives 24 only if fnddbsidx finds 24; client type 28 is not in the map and
// gives -1.
int mapddetyp(appctx* app, int16_t clttyp) {
  int typ = -1;
  for (const auto& m : typmap)
    if (m.clt == clttyp) typ = m.typ;
  if (typ >= 0 && fnddbsidx(app, uint16_t(typ)) >= 0) return typ;
  // A type without a row is named as the table names any unknown type.
  char* nam = getdbsnam(app, uint16_t(typ >= 0 ? typ : 0));
  psterrfmt(app, S_NOTSUP, nam ? nam : "");
  // The name is the caller's to free, and only after the message has been built from it.
  fresiz(app, nam);
  return -1;
}

int condbsdde(appctx* app, int16_t clttyp, const char* const txt[4]) {
  int typ = mapddetyp(app, clttyp);
  // For a type that does not map, mapddetyp has already posted its own message; this one follows
  // with the client's number.
  if (typ < 0 || !chkdbslgn(app, uint16_t(typ))) {
    psterrfmt(app, S_DDEBADTYP, int(clttyp));
    return 0;
  }
  char* lgn[4] = {};
  // Null entries become empty texts. The cast only fits the parameter type: the strings may be
  // literals, so condbstyp must not write through these pointers.
  for (int k = 0; k < 4; ++k) lgn[k] = const_cast<char*>(txt[k] ? txt[k] : "");
  return condbstyp(app, uint16_t(typ), lgn);
}
