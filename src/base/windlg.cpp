// The dialog runner, busy cursor, status bar, progress bar, message pump and help.
#include "base/windlg.h"

#include <cstring>

#include "base/winfnt.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "designer/tolbar.h"
#include "shell/windlgut.h"
#include "win16/accel.h"
#include "win16/controls.h"
#include "win16/cursor.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/help.h"
#include "win16/mdi.h"
#include "win16/menu.h"
#include "win16/msgbox.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

win::HCURSOR hourglass() {
  static win::HCURSOR c = win::LoadCursor(nullptr, win::IDC_WAIT);
  return c;
}

win::HCURSOR arrow() {
  static win::HCURSOR c = win::LoadCursor(nullptr, win::IDC_ARROW);
  return c;
}

void updrptwnd(rptses* ses) {
  if (ses && win::IsWindow(ses->rptwnd)) win::UpdateWindow(ses->rptwnd);
}

// The status bar's DC in twips at the screen's resolution, and the text area in twips:
// 6 pixels in from the left, 3 from the top, 8 from the right, 3 from the bottom.
win::HDC ststwp(appctx* app, win::HWND sb, win::RECT* area) {
  using namespace win;
  HDC dc = GetDC(sb);
  setdcmap(app, dc, 0, app->scrlpx ? app->scrlpx : GetDeviceCaps(dc, LOGPIXELSX),
           app->scrlpy ? app->scrlpy : GetDeviceCaps(dc, LOGPIXELSY));
  RECT rc;
  GetClientRect(sb, &rc);
  POINT p[2] = {{rc.left + 6, rc.top + 3}, {rc.right - 8, rc.bottom - 3}};
  DPtoLP(dc, p, 2);
  *area = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  return dc;
}

// The status font: the screen font of font-table entry 0 (the platform's variable-pitch
// font while the settings fonts are not made yet).
win::HFONT stsfnt(appctx* app) {
  if (app->fntcnt > 0 && app->fnttbl[0].hscr) return app->fnttbl[0].hscr;
  return win::GetStockFont(win::ANSI_VAR_FONT);
}

}  // namespace

int rundlg(appctx* app, const char* tmpl, win::DLGPROC proc, win::LPARAM param, uint16_t hlpid) {
  if (noboxes(app)) return win::IDCANCEL;
  rptses* ses = app->wnd.actses;
  setststxt(app, lodresstr(app, S_DLGHLP), 1);
  app->hlpid = hlpid;
  win::HACCEL acl = app->acl;
  app->acl = nullptr;  // the loop passes every key to the dialog
  maxdlgnst(app);
  int r = win::DialogBoxParam(app->hinst, tmpl, app->wnd.mdiclt, proc, param);
  app->hlpid = 0;
  setststxt(app, nullptr, 1);
  popdlgnst(app);
  updrptwnd(app->wnd.actses);
  app->acl = acl;
  app->wnd.actses = ses;
  updrptwnd(ses);
  return r;
}

void shobsy(appctx* app, int show) {
  using namespace win;
  if (trcflg & TRC_Y)
    wrtlogf(app, "shobsy bld %d, bsycnt %d, savcur %d", show, app->bsycnt,
            int(reinterpret_cast<intptr_t>(app->savcur) & 0xFFFF));
  // The program is in the foreground when one of its windows is active.
  bool fg = GetActiveWindow() != nullptr;
  if (show) {
    HCURSOR was = fg ? SetCursor(hourglass()) : arrow();
    if (app->bsycnt == 0) app->savcur = was;
    ++app->bsycnt;
  } else if (app->bsycnt > 0) {
    // An end without a show leaves the count at 0 and the cursor alone.
    if (--app->bsycnt == 0 && fg) SetCursor(app->savcur);
  }
  HWND act = GetActiveWindow();
  if (act && (GetWindowLong(act, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME))
    SendMessage(act, WM_SETCURSOR, reinterpret_cast<WPARAM>(act), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void setststxt(appctx* app, const char* text, int erase) {
  win::HWND sb = app->wnd.stsbar;
  if (!win::IsWindow(sb)) return;
  auto* kept = reinterpret_cast<char*>(win::GetWindowLongPtr(sb, GWLP_STSTXT));
  if (text && text != kept) {
    fresiz(app, kept);
    kept = dupstr(app, text);
    win::SetWindowLongPtr(sb, GWLP_STSTXT, reinterpret_cast<intptr_t>(kept));
  } else if (!text) {
    fresiz(app, kept);
    kept = nullptr;
    win::SetWindowLongPtr(sb, GWLP_STSTXT, 0);
    erase = 1;
  }
  if (app->nodsp) return;  // no one sees it
  app->wnd.stsdrw = win::GetTickCount();
  if (app->wnd.stspnd) {
    win::KillTimer(sb, STSTMR);
    app->wnd.stspnd = 0;
  }
  win::HDC dc = win::GetDC(sb);
  setdcmap(app, dc, 0, app->scrlpx, app->scrlpy);
  win::RECT rc;
  win::GetClientRect(sb, &rc);
  // The text area runs from 6 and 3 pixels in at the top left to 8 and 3 short of the
  // bottom right; the text itself starts 6 and 4 pixels in.
  win::POINT pts[3] = {{rc.left + 6, rc.top + 3}, {rc.right - 8, rc.bottom - 3}, {rc.left + 6, rc.top + 4}};
  win::DPtoLP(dc, pts, 3);
  if (erase) {
    win::RECT area{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    win::FillRect(dc, &area, app->wnd.brs[3] ? app->wnd.brs[3] : win::GetStockBrush(win::LTGRAY_BRUSH));
  }
  if (kept) {
    win::HFONT old = app->fnttbl[0].hscr ? win::SelectObject(dc, app->fnttbl[0].hscr) : nullptr;
    win::SetBkMode(dc, win::OPAQUE);
    win::SetBkColor(dc, win::GetSysColor(win::COLOR_BTNFACE));
    win::SetTextColor(dc, win::GetSysColor(win::COLOR_BTNTEXT));
    win::IntersectClipRect(dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
    win::TextOut(dc, pts[2].x, pts[2].y, kept, int(qlwstrlen(kept)));
    if (old) win::SelectObject(dc, old);
  } else {
    win::InvalidateRect(sb, nullptr, win::TRUE);
  }
  win::ReleaseDC(sb, dc);
}

void setstsrun(appctx* app, const char* text) {
  win::HWND sb = app->wnd.stsbar;
  if (app->nodsp || !win::IsWindow(sb) || win::GetTickCount() - app->wnd.stsdrw >= STSRUNMS) {
    setststxt(app, text, 1);
    return;
  }
  // Kept now, drawn when the timer comes.
  auto* kept = reinterpret_cast<char*>(win::GetWindowLongPtr(sb, GWLP_STSTXT));
  if (text != kept) {
    fresiz(app, kept);
    win::SetWindowLongPtr(sb, GWLP_STSTXT, reinterpret_cast<intptr_t>(text ? dupstr(app, text) : nullptr));
  }
  if (!app->wnd.stspnd && win::SetTimer(sb, STSTMR, STSRUNMS, nullptr)) app->wnd.stspnd = 1;
}

void drwprgbar(appctx* app, int percent) {
  using namespace win;
  HWND sb = app->wnd.stsbar;
  if (!IsWindow(sb)) return;
  RECT area;
  HDC dc = ststwp(app, sb, &area);
  POINT top{6, 4};
  DPtoLP(dc, &top, 1);
  area.top = top.y;
  int end = area.left + (area.right - area.left) / 100 * percent;
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT bar{area.left, area.top, end, area.bottom};
  FillRect(dc, &bar, blue);
  DeleteObject(blue);
  int mid = area.left + (area.right - area.left) / 2;
  char buf[16];
  win::wsprintf(buf, "%d%%", percent);
  HFONT old = SelectObject(dc, stsfnt(app));
  SetBkMode(dc, OPAQUE);
  if (end >= mid) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 255));
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  }
  TextOut(dc, mid, area.top, buf, int(std::strlen(buf)));
  if (old) SelectObject(dc, old);
  ReleaseDC(sb, dc);
}

void pmpmsg(appctx* app) {
  rptses* ses = app->wnd.actses;
  uint32_t fre = app->wnd.sesfre;
  win::MSG m;
  for (int i = 0; i < 10 && win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE); ++i) {
    if (m.message == win::WM_QUIT) {
      // The program's own loop ends on it: it goes back into the queue.
      win::PostQuitMessage(int(m.wParam));
      break;
    }
    win::TranslateMessage(&m);
    win::DispatchMessage(&m);
  }
  // A session freed meanwhile may be the one saved: the active one is then left as the
  // messages made it, never set back to a freed record.
  if (app->wnd.sesfre == fre) app->wnd.actses = ses;
}

namespace {

// Hands a message to the dialog, the MDI client's window keys, the frame's accelerators or
// its window, the first that takes it.
void dspwaimsg(appctx* app, win::HWND dlg, win::MSG* m) {
  if (dlg && win::IsDialogMessage(dlg, m)) return;
  if (app->wnd.mdiclt && win::TranslateMDISysAccel(app->wnd.mdiclt, m)) return;
  if (app->acl && app->wnd.frmwnd && win::TranslateAccelerator(app->wnd.frmwnd, app->acl, m)) return;
  win::TranslateMessage(m);
  win::DispatchMessage(m);
}

bool issysclose(const win::MSG& m) { return (m.wParam & 0xFFF0) == win::SC_CLOSE; }

}  // namespace

int pmprunstp(appctx* app, win::HWND dlg) {
  win::MSG m;
  if (!win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) return 0;
  if (m.message == win::WM_SYSCOMMAND && issysclose(m)) {
    win::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
    return 2;
  }
  dspwaimsg(app, dlg, &m);
  return 1;
}

int pmpprvstp(appctx* app, win::HWND prv) {
  win::MSG m;
  if (!win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) return 0;
  if (((m.message == win::WM_SYSCOMMAND || m.message == win::WM_COMMAND) && issysclose(m)) ||
      (m.message == win::WM_CLOSE && prv && m.hwnd == prv)) {
    win::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
    return 2;
  }
  dspwaimsg(app, nullptr, &m);
  return 1;
}

void settolrun(appctx* app, int leave) {
  if (leave && app->wnd.tolbar) {
    win::MSG m;
    while (win::PeekMessage(&m, app->wnd.tolbar, win::WM_MOUSEFIRST, win::WM_MOUSELAST, win::PM_REMOVE))
      win::DispatchMessage(&m);
  }
  if (app->wnd.clsbtn) win::EnableWindow(app->wnd.clsbtn, leave);
}

void clstxt(appctx* app) {
  if (app->wnd.clsbtn) win::SetWindowText(app->wnd.clsbtn, lodresstr(app, S_CLS));
}

void dsphlp(appctx* app, win::UINT cmd, int32_t id) {
  if (!win::IsWindow(app->wnd.frmwnd)) return;
  int32_t data = cmd == win::HELP_QUIT || cmd == win::HELP_INDEX ? 0 : id + 10000;
  if (trcflg & TRC_H) wrtlogf(app, "WinHelp: Command=%x ID=%ld", cmd, data);
  win::WinHelp(app->wnd.frmwnd, "kaldo.hlp", cmd, win::DWORD(data));
}

void enamnuitm(appctx* app, uint16_t id, int enable) {
  win::EnableMenuItem(win::GetMenu(app->wnd.frmwnd), id,
                      win::MF_BYCOMMAND | (enable ? win::MF_ENABLED : win::MF_GRAYED));
}

void reldc(win::HWND wnd, win::HDC dc) {
  win::SelectObject(dc, win::GetStockFont(win::SYSTEM_FONT));
  win::ReleaseDC(wnd, dc);
}

int settolbtn(appctx* app, uint16_t id, uint16_t sts) {
  for (uint16_t k = 0; app->toltbl && k < app->tolcnt; ++k) {
    toldef& t = app->toltbl[k];
    if (t.id != id) continue;
    // With no display no one sees a button; one that keeps its state (a run sets its page
    // buttons every page) is drawn again at most every STSRUNMS milliseconds.
    bool same = t.sts == sts;
    t.sts = sts;
    uint32_t now = win::GetTickCount();
    if (app->nodsp || (same && t.drwtim && now - t.drwtim < STSRUNMS)) return k;
    t.drwtim = now | 1;
    drwtolbtn(app, k);
    return k;
  }
  return app->tolcnt;
}

uint16_t gettolbtn(appctx* app, uint16_t id) {
  for (uint16_t k = 0; app->toltbl && k < app->tolcnt; ++k)
    if (app->toltbl[k].id == id) return app->toltbl[k].sts;
  return 2;
}

void drw3dfrm(appctx* app, win::HDC dc, win::POINT a, win::POINT b, int raised) {
  const wndsys& w = app->wnd;
  win::HPEN shadow = w.pen[4] ? w.pen[4] : win::GetStockPen(win::BLACK_PEN);
  win::HPEN white = win::GetStockPen(win::WHITE_PEN);
  int top = a.y - 1;
  win::HPEN old = win::SelectObject(dc, shadow);
  if (raised) {
    win::MoveTo(dc, b.x, top);
    win::LineTo(dc, b.x, b.y);
    win::LineTo(dc, a.x - 1, b.y);
    if (!w.mono) {
      win::SelectObject(dc, white);
      win::MoveTo(dc, a.x, b.y - 1);
      win::LineTo(dc, a.x, top);
      win::LineTo(dc, b.x, top);
    }
  } else {
    win::MoveTo(dc, a.x, top);
    win::LineTo(dc, b.x, top);
    if (!w.mono) {
      win::SelectObject(dc, white);
      win::MoveTo(dc, b.x, top);
      win::LineTo(dc, b.x, b.y);
      win::LineTo(dc, a.x - 1, b.y);
      win::SelectObject(dc, w.ega ? win::GetStockPen(win::BLACK_PEN) : (w.pen[3] ? w.pen[3] : shadow));
      win::MoveTo(dc, a.x, b.y);
      win::LineTo(dc, a.x, top - 1);
      win::MoveTo(dc, a.x, top - 1);
      win::LineTo(dc, b.x, top - 1);
    }
  }
  win::SelectObject(dc, old);
}

void updfntbox(appctx* app, const char* face, int points) {
  using namespace win;
  if (IsWindow(app->wnd.fntbox) && face) {
    LRESULT i = SendMessage(app->wnd.fntbox, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(face));
    char item[64] = {};
    if (i != CB_ERR) SendMessage(app->wnd.fntbox, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
    if (i != CB_ERR && std::strcmp(item, face) == 0)
      SendMessage(app->wnd.fntbox, CB_SETCURSEL, WPARAM(i), 0);
    else
      SetDlgItemText(app->wnd.fntbox, CB_EDITID, face);
  }
  HWND sizedit = IsWindow(app->wnd.sizbox) ? GetDlgItem(app->wnd.sizbox, CB_EDITID) : nullptr;
  if (sizedit && GetFocus() != sizedit) {
    char buf[8] = "";
    if (points) win::wsprintf(buf, "%2d", points);
    SetWindowText(sizedit, buf);
  }
}

void getrpttit(char* out, uint16_t len, const rptses* ses) {
  char buf[260] = {};
  if (ses && ses->rptfil) {
    const char* name = ses->rptfil;
    for (const char* p = name; *p; ++p)
      if (*p == '\\' || *p == '/') name = p + 1;
    cpystrz(buf, name, sizeof buf);
  } else if (ses && ses->rptwnd) {
    win::GetWindowText(ses->rptwnd, buf, 13);
  }
  std::memset(out, 0, len + 1u);
  std::strncpy(out, buf, len);
  out[len] = 0;
}
