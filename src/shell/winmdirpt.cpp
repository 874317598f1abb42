// The report and preview windows: every open report has a hidden report window holding the
// report's own session, and its preview is an MDI child holding a copy; the commands
// deferred while a run is active.
//
// Closing the preview closes the report; closing either while the report runs cancels the
// run, and the window closes once the run has ended. The run record stays the report's
// until its next run or the report window's end, so that the preview can repaint its page.
#include "shell/winmdi.h"

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winutl3.h"
#include "data/frt.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "designer/rptdef.h"
#include "designer/tolbar.h"
#include "designer/winrul.h"
#include "document/qlwout.h"
#include "document/qlwsct.h"
#include "engine/engutl.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "output/drwobj.h"
#include "output/twpcrd.h"
#include "output/txtedt.h"
#include "output/winrun.h"
#include "shell/mcreng.h"
#include "shell/rptsesfn.h"
#include "shell/wincmd.h"
#include "shell/winfil.h"
#include "shell/winmcr.h"
#include "shell/winntf.h"
#include "shell/winqrycmd.h"
#include "win16/accel.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/gmem.h"
#include "win16/help.h"
#include "win16/mdi.h"
#include "win16/msgbox.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/window.h"

void trcses(appctx* app, const char* fmt, const rptses* ses) {
  if (trcflg & TRC_Y) wrtlogf(app, fmt, ptrseg(ses), ptroff(ses));
}

void cnlses(rptses* ses) {
  if (ses && ses->run) {
    ses->run->sts |= RST_CAN;
    ses->run->sts &= ~RST_OUT;
  }
}

namespace {

// What the report's own record holds, freed: its run record, its queries' cursors and
// connections, the document, the printer settings and the record (a half-made one too).
void frerptses(appctx* app, rptses* ses) {
  frerunrec(app, ses);
  clsmcreng(ses);
  if (ses->rptqry) {
    if (trcflg & TRC_Y) wrtlog(app, "DSTfc\n");
    frtcls(ses->rptqry);
  }
  while (ses->conlst.hed) {
    if (trcflg & TRC_Y) wrtlog(app, "DSTdis\n");
    frtdis(ses, nullptr, static_cast<con*>(ses->conlst.hed));
  }
  app->wnd.actses = ses;
  if (ses->docroot) clrdocdat(app, 1);
  if (ses->hdevmod) win::GlobalFree(ses->hdevmod);
  ses->hdevmod = nullptr;
  if (ses->docroot) freobjtre(app, ses->docroot, 0);
  ses->docroot = ses->sctpar = nullptr;
  fresesdat(app, &app->wnd);
}

int rptcre(appctx* app, win::HWND wnd) {
  auto* ses = malobj<rptses>(app);
  if (!ses) return -1;
  ses->wndknd = SES_RPT;
  ses->rptflg |= RSF_NOUPD;
  ses->rptwnd = wnd;
  ses->app = app;
  app->wnd.actses = ses;
  win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(ses));
  trcses(app, "dCRE: rs=%x:%x\n", ses);
  if (inirptses(app, ses)) {
    // The layout window: hidden with its report window, the view the tools act in.
    ses->vwwnd =
        win::CreateWindow("QLWReportDef", nullptr,
                          win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_VSCROLL | win::WS_HSCROLL, 0,
                          0, 0, 0, wnd, nullptr, app->hinst, app);
    app->wnd.actses = ses;
  }
  if (!ses->vwwnd || !cresctcmd(app, 500, 0)) {
    win::SetWindowLongPtr(wnd, 0, 0);
    frerptses(app, ses);
    return -1;
  }
  psttolcmd(app, 1, 0);  // the selection tool
  win::SetFocus(ses->vwwnd);
  return 0;
}

void rptdst(appctx* app, win::HWND wnd) {
  rptses* ses = wndses(wnd);
  if (!ses) return;
  trcses(app, "dDST: rs=%x:%x\n", ses);
  if (trcflg & TRC_Y) wrtlogf(app, "dDST: rptfil=%s\n", ses->rptfil ? ses->rptfil : "");
  if ((app->wnd.appflg & APF_RUN) && (ses->rptflg & RSF_RUN)) {
    dspasrt(app, "rptact", 839, "winmdi");
    return;
  }
  if (ses->rptflg & RSF_DDE) {
    if (trcflg & TRC_Y) wrtlog(app, "dDSTadv\n");
    pstevttxt(app, "Report.Close", 0);
  }
  if (win::IsWindow(ses->qrywnd)) {
    if (trcflg & TRC_Y) wrtlog(app, "dDSTqry\n");
    win::SendMessage(app->wnd.mdiclt, win::WM_MDIDESTROY, reinterpret_cast<win::WPARAM>(ses->qrywnd), 0);
  }
  ses->qrywnd = nullptr;
  if (win::IsWindow(ses->prvwnd)) {
    if (trcflg & TRC_Y) wrtlog(app, "dDSTvw,dst\n");
    ses->rptflg2 |= RSF2_PRVCLS;  // the preview must not close this window in turn
    win::SendMessage(app->wnd.mdiclt, win::WM_MDIDESTROY, reinterpret_cast<win::WPARAM>(ses->prvwnd), 0);
    trcses(app, "DSTvw2,rs=%x:%x\n", ses);
  }
  ses->prvwnd = nullptr;
  // An editor of one of the report's macros goes first: the macros go with the report.
  for (auto* m = ses->mcrhed; m; m = static_cast<mcrdef*>(m->nxt))
    if (win::HWND edt = fndmcredt(app, m))
      win::SendMessage(app->wnd.mdiclt, win::WM_MDIDESTROY, reinterpret_cast<win::WPARAM>(edt), 0);
  win::SetWindowLongPtr(wnd, 0, 0);
  frerptses(app, ses);
  app->wnd.actses = nullptr;
  win::PostMessage(app->wnd.frmwnd, WM_RPTEND, 0, 0);
}

// The report query of a new report still waits for its first layout (the query window
// left it): the query-column table is built from it and the report-style dialog chooses
// the layout; without one (cancelled, or no dialog) the new report is closed unchanged.
void newrptlay(appctx* app, win::HWND wnd) {
  rptses* ses = wndses(wnd);
  trcses(app, "dQEM: rs=%x:%x\n", ses);
  inp* q = ses ? ses->rptqry : nullptr;
  if (!q || !(q->flg & QRF_NEWRPT)) return;
  q->flg &= static_cast<uint16_t>(~QRF_NEWRPT);
  app->wnd.actses = ses;
  if (qcqt(app) && newrpthook.rptsty && newrpthook.rptsty(app)) return;
  ses->rptflg &= ~RSF_CHANGED;
  win::DestroyWindow(wnd);
}

void prvdst(appctx* app, win::HWND wnd) {
  rptses* ses = wndses(wnd);
  if (trcflg & TRC_Y) wrtlog(app, "vDST\n");
  if (!ses) return;
  rptses* own = getwndses(ses);
  if ((app->wnd.appflg & APF_RUN) && own && (own->rptflg & RSF_RUN)) {
    dspasrt(app, "vw_act", 1476, "winmdi");
    return;
  }
  trcses(app, "vDSTfre, rs=%x:%x\n", ses);
  // The flag is the report's: a client may have opened it after the preview was made.
  if ((ses->rptflg | (own ? own->rptflg : 0)) & RSF_DDE) pstevttxt(app, "View.Close", 0);
  bool closing = false;
  if (own) {
    trcses(app, "vDSTdef.vw=0, rs=%x:%x\n", own);
    own->prvwnd = nullptr;
    own->pagoff = 0;
    frecrstab(own, 1);
    closing = own->rptflg2 & RSF2_PRVCLS;
  }
  // The run record stays the report's; it forgets the window and the copy that go now.
  if (bckrun* run = ses->run) {
    frepaglst(app, run);
    if (run->prvses == ses) run->prvses = nullptr;
    if (run->prvwnd == wnd) run->prvwnd = nullptr;
  }
  win::SetWindowLongPtr(wnd, 0, 0);
  if (app->wnd.actses == ses) app->wnd.actses = own;
  fresiz(app, ses);
  if (own && !closing) win::DestroyWindow(own->rptwnd);  // closing the preview closes the report
}

// The preview's keys that scroll.
struct prvkey {
  int vk;
  win::UINT msg;
  int code;
};
const prvkey prvkeys[] = {
    {win::VK_HOME, win::WM_VSCROLL, win::SB_TOP},     {win::VK_END, win::WM_VSCROLL, win::SB_BOTTOM},
    {win::VK_PRIOR, win::WM_VSCROLL, win::SB_PAGEUP}, {win::VK_NEXT, win::WM_VSCROLL, win::SB_PAGEDOWN},
    {win::VK_UP, win::WM_VSCROLL, win::SB_LINEUP},    {win::VK_DOWN, win::WM_VSCROLL, win::SB_LINEDOWN},
    {win::VK_LEFT, win::WM_HSCROLL, win::SB_PAGEUP},  {win::VK_RIGHT, win::WM_HSCROLL, win::SB_PAGEDOWN},
};

// The page as the preview shows it: its frame, then each section copy of the composed page
// that meets the update area, shifted by the scroll origin and the page's horizontal slice.
void prvpnt(appctx* app, win::HDC dc, rptses* ses, const win::RECT& dev) {
  win::SaveDC(dc);
  setdczom(app, dc);
  win::POINT p[2] = {{dev.left, dev.top}, {dev.right, dev.bottom}};
  cvtdevlog(dc, p, 2);
  win::RECT upd{p[0].x, p[0].y, p[1].x, p[1].y};
  drwpagfrm(app, dc, upd);
  for (docobj* o = ses->run ? ses->run->paghed : nullptr; o; o = o->nxt) {
    int32_t dx = ses->scrorgx + ses->pagoff, dy = ses->scrorgy;
    lngrct org{o->rct.lft - dx, o->rct.top - dy, o->rct.rgt - dx, o->rct.btm - dy};
    win::RECT r = cvtlngrct(org), hit;
    if (o->chd && win::IntersectRect(&hit, &r, &upd)) drwobjlst(app, dc, ses, o->chd, org, upd, 0, 0, 1);
  }
  win::SelectObject(dc, win::GetStockFont(win::SYSTEM_FONT));
  win::RestoreDC(dc, -1);
}

void prvact(appctx* app, win::HWND wnd, rptses* ses, bool on) {
  wndsys& w = app->wnd;
  if (on) {
    actvwmnu(app, ses, "vw_acl", ACT_PRV);
    trcses(app, "vACTt, rs=%x:%x\n", ses);
    win::CheckMenuItem(w.vwmnu, 250, ses->vwmod == 1 ? win::MF_CHECKED : win::MF_UNCHECKED);
    win::CheckMenuItem(w.vwmnu, 251, ses->vwmod == 1 ? win::MF_UNCHECKED : win::MF_CHECKED);
  } else {
    if (trcflg & TRC_Y) wrtlog(app, "vACTf\n");
    w.actknd = ACT_NONE;
  }
  win::InvalidateRect(w.stsbar, nullptr, win::TRUE);
  if (on)
    settolset(app, app->tolcnt, app->toltbl, app->frmtol, app->btnlst[BTN_PRV], app->frmbmp, app->tolprc, app->toldat);
  (void)wnd;
}

}  // namespace

// Intentionally a constant: the runtime never asks.
int askrptsav(appctx*) { return win::IDYES; }

win::HWND crerptwnd(appctx* app, const char* name) {
  if (!name) ++app->wnd.untcnt;
  return win::CreateWindow("QLWReport", name ? name : "", win::WS_CHILD, 0, 0, 0, 0, app->wnd.mdiclt,
                           reinterpret_cast<win::HMENU>(intptr_t(1)), app->hinst, app);
}

win::HWND mdicre(appctx* app, const char* cls, const char* title, void* prm, win::DWORD style, int keep) {
  wndsys& w = app->wnd;
  win::HWND before = keep ? mdiact(app) : nullptr;
  if (keep) win::SendMessage(w.mdiclt, win::WM_SETREDRAW, win::FALSE, 0);
  win::MDICREATESTRUCT cs;
  cs.szClass = cls;
  cs.szTitle = title;
  cs.hOwner = app->hinst;
  cs.x = cs.y = cs.cx = cs.cy = win::CW_USEDEFAULT;
  cs.style = style;
  cs.lParam = reinterpret_cast<win::LPARAM>(prm);
  auto child =
      reinterpret_cast<win::HWND>(win::SendMessage(w.mdiclt, win::WM_MDICREATE, 0, reinterpret_cast<win::LPARAM>(&cs)));
  if (keep) {
    if (win::IsWindow(before))
      win::SendMessage(w.mdiclt, win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(before), 0);
    win::SendMessage(w.mdiclt, win::WM_SETREDRAW, win::TRUE, 0);
  }
  return child;
}

win::HWND creprvwnd(const char* title, rptses* src) {
  appctx* app = getappctx();
  win::DWORD style = win::WS_HSCROLL | win::WS_VSCROLL;
  if (app->wnd.appflg & APF_WIN310) style |= win::WS_MAXIMIZE;
  return mdicre(app, "QLWViewer", title, src, style, 0);
}

win::LRESULT rptwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_CREATE:
      return rptcre(app, wnd);
    case win::WM_SETFOCUS:
      // The report window passes the keyboard on to its layout window.
      if (rptses* ses = wndses(wnd)) {
        trcses(app, "rFOC: rs=%x:%x\n", ses);
        if (win::IsWindow(ses->vwwnd)) win::SetFocus(ses->vwwnd);
      }
      return win::DefWindowProc(wnd, msg, wp, lp);
    case win::WM_CLOSE:
    case win::WM_QUERYENDSESSION: {
      rptses* act = app->wnd.actses;
      if (rptses* own = wndses(wnd); own && (own->rptflg2 & RSF2_MCRRUN)) {
        // A macro runs in the report's records: the window goes once it is over.
        if (msg == win::WM_CLOSE) win::PostMessage(wnd, win::WM_CLOSE, 0, 0);
        return 0;
      }
      if (msg == win::WM_CLOSE && (app->wnd.appflg & APF_RUN) && act && (act->rptflg & RSF_RUN)) {
        // The run's data stays until the run has ended; the window closes then.
        if (trcflg & TRC_Y) wrtlog(app, "fCLOabr\n");
        cnlses(act);
        win::PostMessage(wnd, win::WM_CLOSE, 0, 0);
        return 0;
      }
      if (trcflg & TRC_Y) {
        rptses* ses = wndses(wnd);
        wrtlogf(app, "rCLO: rs=%x:%x %s\n", ptrseg(ses), ptroff(ses), ses && ses->rptfil ? ses->rptfil : "");
      }
      if (askrptsav(app) == win::IDCANCEL) return 0;
      if (msg == win::WM_CLOSE) win::DestroyWindow(wnd);
      return 1;
    }
    case win::WM_COMMAND: {
      rptses* ses = wndses(wnd);
      if (trcflg & TRC_Y)
        wrtlogf(app, "dCMD: rs=%x:%x, w=%d, l=%x:%x\n", ptrseg(ses), ptroff(ses), int(win::LOWORD(wp)),
                ptrseg(reinterpret_cast<const void*>(lp)), ptroff(reinterpret_cast<const void*>(lp)));
      win::InvalidateRect(app->wnd.stsbar, nullptr, win::TRUE);
      do_mnucmd(app, wnd, msg, win::LOWORD(wp), lp);
      if (rptses* act = app->wnd.actses) act->savpos = app->edt.inspos;
      return 0;
    }
    case WM_QRYDLG:
      newrptlay(app, wnd);
      return 0;
    case win::WM_DESTROY:
      rptdst(app, wnd);
      return 0;
    default:
      return win::DefWindowProc(wnd, msg, wp, lp);
  }
}

win::LRESULT prvwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  rptses* ses = wndses(wnd);
  switch (msg) {
    case win::WM_CREATE: {
      auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lp);
      auto* mcs = cs ? static_cast<const win::MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
      auto* src = mcs ? reinterpret_cast<rptses*>(mcs->lParam) : nullptr;
      rptses* cpy = cpyrptses(app, src, wnd, SES_PRV);
      if (!cpy) return -1;
      win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(cpy));
      setscrpos(cpy, 0, 1);
      setscrpos(cpy, 0, 0);
      return 0;
    }
    case win::WM_SIZE:
      app->wnd.prvsiz = uint16_t(wp);
      if (ses) {
        // The client size in twips of the normal view, rounded to the grid, sets the
        // scroll ranges.
        app->wnd.actses = ses;
        setvwsiz(app, wnd, lp, 1);
        if (ses->vwmod != 1) updprvpag(app);  // the page is laid out again for the new scale
        trcses(app, "vSIZ, rs=%x:%x\n", ses);
      }
      break;
    case win::WM_PAINT: {
      win::PAINTSTRUCT ps;
      win::HDC dc = win::BeginPaint(wnd, &ps);
      if (ses) {
        app->wnd.actses = ses;
        trcses(app, "vPNT, rs=%x:%x\n", ses);
        if (ses->vwmod == 3) {
          win::HBRUSH b = win::CreateSolidBrush(win::GetSysColor(win::COLOR_APPWORKSPACE));
          win::FillRect(dc, &ps.rcPaint, b);
          win::DeleteObject(b);
        }
        prvpnt(app, dc, ses, ps.rcPaint);
      }
      win::EndPaint(wnd, &ps);
      setrptsesact(app);
      return 0;
    }
    case win::WM_CLOSE:
      if (app->wnd.appflg & APF_RUN) {
        if (trcflg & TRC_Y) wrtlog(app, "vCLOpst\n");
        cnlses(ses);
        win::PostMessage(wnd, win::WM_CLOSE, 0, 0);
        return 0;
      }
      if (trcflg & TRC_Y) wrtlog(app, "vCLO\n");
      break;
    case win::WM_KEYDOWN:
      if (wp == win::VK_F1) {
        dsphlp(app, win::HELP_CONTEXT, 258);
        return 0;
      }
      if (wp == win::VK_NEXT && (win::GetKeyState(win::VK_CONTROL) & 0x8000)) {
        win::PostMessage(app->wnd.frmwnd, win::WM_COMMAND, CMD_NXTPAG, 0);
        return 0;
      }
      prvkeyscr(wnd, int(wp));
      break;
    case win::WM_CHAR:
      if (wp == win::VK_ESCAPE && ses) cnlses(ses);
      return 0;
    case win::WM_COMMAND:
      if (ses) {
        trcses(app, "vCMD: rs=%x:%x\n", ses);
        app->wnd.actses = ses;
      }
      switch (win::LOWORD(wp)) {
        case IDC_TOLCLS:
          if (ses && (ses->rptflg & RSF_RUN) && (app->wnd.appflg & APF_RUN))
            cnlses(ses);
          else
            clsmdiwnd(app, wnd);
          return 0;
        case CMD_NXTPAG:
          if (ses && ses->run) ses->run->sts &= ~RST_OUT;  // ends the page wait
          return 0;
        default:
          return do_mnucmd(app, wnd, msg, win::LOWORD(wp), lp);
      }
    case win::WM_VSCROLL:
      if (ses) {
        trcses(app, "vVSCR, rs=%x:%x\n", ses);
        app->wnd.actses = ses;
        // Paging past the bottom shows the next page.
        if (win::LOWORD(wp) == win::SB_PAGEDOWN && ses->vrtpos >= ses->vrtrng)
          win::SendMessage(app->wnd.frmwnd, win::WM_COMMAND, CMD_NXTPAG, 0);
        else
          scrrptwnd(app, win::LOWORD(wp), win::HIWORD(wp), &ses->vrtpos, ses->vrtvis, ses->vrtrng, 0);
      }
      return 0;
    case win::WM_HSCROLL:
      if (ses) {
        trcses(app, "vHSCR, rs=%x:%x\n", ses);
        app->wnd.actses = ses;
        scrrptwnd(app, win::LOWORD(wp), win::HIWORD(wp), &ses->hrzpos, ses->hrzvis, ses->hrzrng, 1);
      }
      return 0;
    case win::WM_MDIACTIVATE:
      if (ses) prvact(app, wnd, ses, reinterpret_cast<win::HWND>(lp) == wnd);
      break;
    case WM_TOLSEL:
    case WM_TOLEND:
    case WM_TOLACT:
      // The preview's tools (the view toggle) act on its copy.
      if (ses) app->wnd.actses = ses;
      tolhdlmsg(app, wnd, msg, wp, lp);
      return 0;
    case win::WM_DESTROY:
      prvdst(app, wnd);
      return 0;
    default:
      break;
  }
  return win::DefMDIChildProc(wnd, msg, wp, lp);
}

void actvwmnu(appctx* app, rptses* ses, const char* acl, uint16_t knd) {
  wndsys& w = app->wnd;
  win::PostMessage(w.frmwnd, WM_SETMNU, reinterpret_cast<win::WPARAM>(w.vwmnu),
                   reinterpret_cast<win::LPARAM>(w.vwwinmnu));
  app->acl = win::LoadAccelerators(app->hinst, acl);
  w.actses = ses;
  w.actknd = knd;
}

rptses* crenewrpt(appctx* app) {
  win::HWND wnd = crerptwnd(app, nullptr);
  rptses* ses = wnd ? wndses(wnd) : nullptr;
  if (!ses) {
    if (wnd) win::DestroyWindow(wnd);
    return nullptr;
  }
  app->wnd.actses = ses;
  ses->rptflg &= ~RSF_NOUPD;
  uint16_t rgt = 0;
  lodinimrg(app, &ses->lftmrg, &rgt, &ses->topmrg, &ses->btmmrg);
  ses->rgtmrg = rgt;
  ses->rgtedg = uint16_t(ses->pagwid - rgt);
  return ses;
}

void prvkeyscr(win::HWND wnd, int vk) {
  for (const prvkey& k : prvkeys)
    if (vk == k.vk) win::SendMessage(wnd, k.msg, win::WPARAM(k.code), 0);
}

dfrcmd* adddfrcmd(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  auto* c = malobj<dfrcmd>(app);
  if (!c) return nullptr;
  c->wnd = wnd, c->msg = msg, c->wp = wp, c->lp = lp;
  dfrcmd** end = &app->dfrhed;
  while (*end) end = &(*end)->nxt;
  *end = c;
  return c;
}

void pstdfrcmd(appctx* app) {
  while (dfrcmd* c = app->dfrhed) {
    app->dfrhed = c->nxt;
    win::PostMessage(c->wnd, c->msg, c->wp, c->lp);
    fresiz(app, c);
  }
}

void rstrptpos(rptses* ses) {
  appctx* app = ses->app;
  if (!app || !ses->edtobj) return;
  settxtobjact(app, ses->edtobj);
  app->edt.inspos = ses->savpos;
  app->edt.crshgt = 0;  // the cursor is made anew
  updtxtcur(app);
  setcurpgh(app, 1);
  updrul(app);
}
