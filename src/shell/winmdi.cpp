// The program's window classes and the frame window.
//
// The frame owns the program's global window resources: its drawing objects, the menus,
// the button strip, the printer information context and the fonts are released when it is
// destroyed, and its destruction ends the message loop. It hands every command to the
// active MDI child, or to the menu-command dispatcher when there is none; close requests
// close the report and macro windows first, and while a run is active they are deferred
// until it has ended.
#include "shell/winmdi.h"

#include <cstring>
#include <vector>

#include "base/windlg.h"
#include "base/winfnt.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "designer/elmclp.h"
#include "designer/rptdef.h"
#include "designer/sctbar.h"
#include "designer/stsbar.h"
#include "designer/tolbar.h"
#include "engine/engutl.h"
#include "output/picimp.h"
#include "output/txtedt.h"
#include "ovlib/ovdb.h"
#include "shell/wincmd.h"
#include "shell/windde.h"
#include "shell/windrp.h"
#include "shell/winmdirun.h"
#include "shell/winmcr.h"
#include "shell/winntf.h"
#include "shell/winqry.h"
#include "win16/clipboard.h"
#include "win16/accel.h"
#include "win16/controls.h"
#include "win16/cursor.h"
#include "win16/dc.h"
#include "win16/drop.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/gmem.h"
#include "win16/icon.h"
#include "win16/mdi.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

// LONGSIZ turns a count of window longs into bytes, so the class table can count pointers whatever
// their size; two longs are 16 bytes where a pointer has 8.
constexpr int LONGSIZ = int(sizeof(void*));  // one window long holds a pointer
// The system's COLOR_xxx indexes start at 0, so -1 cannot be mistaken for one of them.
constexpr int STOCKBK = -1;                  // the tool bar's stock background

struct clsdef {
  const char* nam;
  win::UINT sty;
  int longs;  // window longs (pointer-sized)
  const char* icon;
  int bk;             // COLOR_xxx, or STOCKBK
  win::WNDPROC proc;  // null: the window kind is not part of the program yet
};

// The program's classes, in the order they are registered. The report, layout, preview,
// query, macro-editor, structure and ruler windows come with their own modules; until a
// class has its window procedure it is not registered.
const clsdef classes[] = {
    {"QLWRunFrame", win::CS_HREDRAW | win::CS_VREDRAW, 1, "qlwicon", win::COLOR_APPWORKSPACE, frmwndprc},
    {"QLWReport", win::CS_HREDRAW | win::CS_VREDRAW, 1, "rptico", win::COLOR_WINDOW, rptwndprc},
    {"QLWReportDef", win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS, 1, nullptr, win::COLOR_WINDOW, rptdefprc},
    {"QLWViewer", win::CS_HREDRAW | win::CS_VREDRAW, 1, "vw_wnd", win::COLOR_WINDOW, prvwndprc},
    {"QLWQuery", win::CS_HREDRAW | win::CS_VREDRAW, 1, "qryico", win::COLOR_WINDOW, qrywndprc},
    {"QLWMacroEditor", win::CS_HREDRAW | win::CS_VREDRAW, 2, "vw_wnd", win::COLOR_WINDOW, mcrwndprc},
    {"QLWTools", win::CS_HREDRAW | win::CS_VREDRAW | win::CS_BYTEALIGNWINDOW, 1, nullptr, STOCKBK, tolwndprc},
    {"QLWStructure", win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS, 1, nullptr, win::COLOR_WINDOW, sctbarprc},
    {"QLWStatus", win::CS_HREDRAW | win::CS_VREDRAW, 2, nullptr, win::COLOR_BTNFACE, stsbarprc},
    {"QLWRuler", win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS, 1, nullptr, STOCKBK, nullptr},
};
// This counts rows from the top of the table, so the order of the rows matters: a row moved or
// inserted among the first five changes which icons dstclsicn destroys. The sixth row, the macro
// editor, names the same icon "vw_wnd" as the viewer in the fourth.
constexpr size_t ICONCLASSES = 5;  // the classes whose icons go at exit

// Null until WM_NCCREATE has stored the pointer, because extra window bytes start as zero; callers
// must allow for messages that come earlier.
appctx* ctxof(win::HWND wnd) { return reinterpret_cast<appctx*>(win::GetWindowLongPtr(wnd, 0)); }

// A window whose class name cannot be read counts as not of the class. The buffer takes names of
// up to 31 characters.
bool isclass(win::HWND wnd, const char* cls) {
  char buf[32];
  return win::GetClassName(wnd, buf, sizeof buf) && cmpstri(buf, cls) == 0;
}

// ---- creation ----

void inifrmwnd(appctx* app, win::HWND wnd) {
  wndsys& w = app->wnd;
  w.pen[0] = win::CreatePen(win::PS_SOLID, 5, win::RGB(0, 0, 0));
  w.pen[1] = win::CreatePen(win::PS_DOT, 1, win::RGB(0, 0, 0));
  w.pen[2] = win::CreatePen(win::PS_DOT, 1, win::GetSysColor(win::COLOR_ACTIVECAPTION));
  // This pen follows the display in the same three steps as the stock background brush in
  // regwndcls. It reads the mono and ega flags, so regwndcls must have run before the frame is
  // created.
  w.pen[3] = win::CreatePen(win::PS_SOLID, 1,
                            w.mono  ? win::RGB(255, 255, 255)
                            : w.ega ? win::RGB(128, 128, 128)
                                    : win::RGB(192, 192, 192));
  w.pen[4] = win::CreatePen(win::PS_SOLID, 1, win::GetSysColor(win::COLOR_BTNSHADOW));
  win::HBITMAP half = win::LoadBitmap(app->hinst, "halftone");
  w.brs[0] = half ? win::CreatePatternBrush(half) : nullptr;
  // A pattern brush keeps its own copy of the bitmap, so the bitmap can be deleted as soon as the
  // brush exists. The same holds for the grey bitmap below.
  if (half) win::DeleteObject(half);
  w.brs[1] = win::CreateSolidBrush(win::GetSysColor(win::COLOR_ACTIVECAPTION));
  static const win::WORD checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  win::BYTE rows[16] = {};
  // CreateBitmap wants each scan line padded to a 16-bit word, so the 8 rows take 16 bytes and
  // only the even ones carry pixels: row 3 goes to rows[6], and rows[7] stays 0 as padding.
  for (int k = 0; k < 8; ++k) rows[2 * k] = win::BYTE(checker[k]);
  win::HBITMAP grey = win::CreateBitmap(8, 8, 1, 1, rows);
  w.brs[2] = grey ? win::CreatePatternBrush(grey) : nullptr;
  if (grey) win::DeleteObject(grey);
  w.brs[3] = win::CreateSolidBrush(win::GetSysColor(win::COLOR_BTNFACE));
  w.brs[4] = win::CreateSolidBrush(win::GetSysColor(win::COLOR_WINDOW));
  acpdrpfil(app, wnd, 1);
  // Timer 1 ticks every 150 ms and is stopped in dstfrmwnd. The system may refuse a timer, so
  // APF_TIMER records whether there is one.
  if (win::SetTimer(wnd, 1, 150, nullptr))
    w.appflg |= APF_TIMER;
  else
    w.appflg &= ~APF_TIMER;
}

// The frame's destruction; 0 while a run still holds the program.
int dstfrmwnd(appctx* app, win::HWND wnd) {
  wndsys& w = app->wnd;
  if (trcflg & TRC_Y) wrtlogf(app, "fDST, rs=%x:%x\n", ptrseg(w.actses), ptroff(w.actses));
  // WM_DESTROY reaches the frame while its handle is still valid, so the timer, the menu and the
  // window itself can still be used in the steps below.
  if (win::IsWindow(wnd)) win::KillTimer(wnd, 1);
  if (w.appflg & APF_RUN) {
    cnlrun(app);
    w.appflg |= APF_CLSRUN;
  }
  trmwindb(app);
  // The table ends at the entry whose cod is zero. The handle and its count are cleared after the
  // disconnect, so nothing later takes the closed connection for an open one.
  for (dbstyp* t = dbstbl; t->cod; ++t) {
    // The shared connection of each database type goes with the program.
    if (!t->shrhdl) continue;
    ov::dbdis(t->shrhdl);
    t->shrhdl = 0;
    t->lnt = 0;
  }
  pstevttxt(app, "KALDO.Close", 0);
  endddesrv(app);
  savinimax(app, wnd);
  // The menu now on the frame is passed along because Windows destroys it together with the
  // window; frefrmres must leave that one alone.
  frefrmres(app, win::GetMenu(wnd));
  freclplst(app);
  dstclsicn(app);
  frepicflt(app);
  return 1;
}

// ---- the frame's messages ----

void clsall(appctx* app) {
  wndsys& w = app->wnd;
  if (trcflg & TRC_Y) wrtlogf(app, "fCLOALL, rs=%x:%x\n", ptrseg(w.actses), ptroff(w.actses));
  // Windows are not destroyed under a running report: the run is cancelled and the request noted
  // in clsrun. This return comes before redrawing is switched off, so the MDI client is not left
  // frozen.
  if (w.appflg & APF_RUN) {
    cnlrun(app);
    w.clsrun |= CLS_ALL;
    return;
  }
  // Redrawing stays off while the children go, which avoids a repaint after each one. Every way
  // out from here on must switch it on again.
  win::SendMessage(w.mdiclt, win::WM_SETREDRAW, win::FALSE, 0);
  // Every report window, then every macro editor, is asked first; one that refuses ends
  // its own round.
  struct kind {
    const char* cls;
    uint16_t knd;
  };
  for (const kind& k : {kind{"QLWReport", SES_RPT}, kind{"QLWMacroEditor", SES_MCR}}) {
    std::vector<win::HWND> v;
    // The windows are gathered first and closed afterwards, since destroying a child while walking
    // the sibling chain would break the walk. Owned windows are left out, and the session's kind
    // must match as well as the class.
    for (win::HWND c = win::GetWindow(w.mdiclt, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
      rptses* ses = wndses(c);
      if (isclass(c, k.cls) && !win::GetWindow(c, win::GW_OWNER) && ses && ses->wndknd == k.knd) v.push_back(c);
    }
    for (win::HWND c : v) {
      // Closing one window may have taken another from the list with it, so each handle is checked
      // again before use.
      if (!win::IsWindow(c)) continue;
      // The child answers zero to refuse. The break leaves only the inner loop, so a report that
      // refuses keeps itself and the reports after it open, while the macro editors are still
      // asked.
      if (!win::SendMessage(c, win::WM_QUERYENDSESSION, 0, 0)) {
        win::SendMessage(w.mdiclt, win::WM_SETREDRAW, win::TRUE, 0);
        break;
      }
      win::DestroyWindow(c);
    }
  }
  win::SendMessage(w.mdiclt, win::WM_SETREDRAW, win::TRUE, 0);
  win::InvalidateRect(w.mdiclt, nullptr, win::TRUE);
  // The DDE report topic follows the report that is active now.
  if (w.actses && w.actses->rptfil && win::IsWindow(w.actses->rptwnd))
    setddetpc(app, w.actses->rptfil);
  else
    frememout(app, 1);
}

// Status-bar help for the highlighted menu item: a command's help line is the text
// MNUHLP + its command id (S_WNDSWT for the Window menu's list of windows).
constexpr unsigned MNUHLP = 3000;

// The order of the tests matters. When a menu closes, the flags are 0xFFFF, which also contains
// the popup bit, so that case comes first; for a popup the low word is a position and not a
// command id, so it must be caught before the item is compared with any range.
void mnusel(appctx* app, win::WPARAM wp, win::LPARAM lp) {
  unsigned item = win::LOWORD(wp), flags = win::HIWORD(wp);
  if (flags == 0xFFFF && !lp) {
    win::InvalidateRect(app->wnd.stsbar, nullptr, win::TRUE);
    win::UpdateWindow(app->wnd.stsbar);
  } else if (flags & win::MF_POPUP) {
    setststxt(app, nullptr, 1);
  } else if (flags & win::MF_SYSMENU) {
    // The system menu's commands lie above 4999 too; they are not the Window menu's list.
  } else if (item > 4999) {
    setststxt(app, lodresstr(app, S_WNDSWT), 1);
    app->hlpid = 5000;
  } else if (item < MNUHLP && !(flags & win::MF_SEPARATOR)) {
    // Command 130, for example, shows string 3130. Items from 3000 to 4999 leave the status text
    // and hlpid as they were.
    setststxt(app, lodresstr(app, MNUHLP + item), 1);
    app->hlpid = uint16_t(item);
  }
}

// A report window ended: without an active report the fonts of the report go, and the
// frame's own menu, tool set and accelerators come back.
void rptend(appctx* app, win::HWND frame) {
  wndsys& w = app->wnd;
  if (trcflg & TRC_Y) wrtlogf(app, "fCLF, rs=%x:%x\n", ptrseg(w.actses), ptroff(w.actses));
  // Another report may have become active in the meantime; its fonts, menu and tools are in use,
  // so nothing is reset.
  if (w.actses && win::IsWindow(w.actses->rptwnd)) return;
  if (trcflg & TRC_Y) wrtlogf(app, "Clearing font table; count is %d\n", app->fntcnt);
  dellogfnt(app, 0);
  if (trcflg & TRC_Y) wrtlogf(app, "Cleared font table; count is %d\n", app->fntcnt);
  // With the frame's own menu already in place, the tool set and the accelerators are left as they
  // are too.
  if (win::GetMenu(frame) == w.inimnu) return;
  win::SendMessage(w.mdiclt, win::WM_MDISETMENU, reinterpret_cast<win::WPARAM>(w.inimnu), 0);
  win::DrawMenuBar(frame);
  settolset(app, app->tolcnt, app->toltbl, app->frmtol, app->btnlst[BTN_FRM], app->frmbmp, tolcllbck,
            reinterpret_cast<intptr_t>(app));
  app->acl = win::LoadAccelerators(app->hinst, "iniacl");
}

}  // namespace

void cnlrun(appctx* app) { cnlses(app->wnd.actses); }

// The pens, brushes, bitmaps, memory handles and menus are set to null once released, so no stale
// handle stays in the context. The parameter cur is the menu attached to the frame, or null when
// there is none.
void frefrmres(appctx* app, win::HMENU cur) {
  wndsys& w = app->wnd;
  for (win::HPEN& p : w.pen) {
    if (p) win::DeleteObject(p);
    p = nullptr;
  }
  for (win::HBRUSH& b : w.brs) {
    if (b) win::DeleteObject(b);
    b = nullptr;
  }
  for (char*& f : app->rcnfil) {
    fresiz(app, f);
    f = nullptr;
  }
  if (w.tolbmp) win::DeleteObject(w.tolbmp);
  // frmbmp and tolbmp are often the same strip, because crefrmwnd installs frmbmp as the current
  // one; the comparison keeps it from being deleted twice.
  if (app->frmbmp && app->frmbmp != w.tolbmp) win::DeleteObject(app->frmbmp);
  w.tolbmp = app->frmbmp = nullptr;
  if (app->hdevnam) win::GlobalFree(app->hdevnam);
  if (app->hdevmod) win::GlobalFree(app->hdevmod);
  app->hdevnam = app->hdevmod = nullptr;
  dellogfnt(app, 1);
  if (app->hic) {
    // Restoring the saved state first puts back the objects that were selected when it was saved,
    // so none of the program's own are still held when the context is deleted.
    win::RestoreDC(app->hic, -1);
    win::DeleteDC(app->hic);
    app->hic = nullptr;
  }
  frefmtlst(app);
  if (w.inimnu != cur) win::DestroyMenu(w.inimnu);
  if (w.vwmnu != cur) win::DestroyMenu(w.vwmnu);
  // vwwinmnu is a submenu of vwmnu and is destroyed along with it, so it is only cleared here.
  w.inimnu = w.vwmnu = w.vwwinmnu = nullptr;
}

// ---- classes ----

int regwndcls(appctx* app, win::HINSTANCE inst) {
  win::HDC dc = win::GetDC(nullptr);
  app->wnd.mono = win::GetDeviceCaps(dc, win::NUMCOLORS) == 2;
  // A screen 350 lines high is taken for an EGA display and gets darker greys.
  app->wnd.ega = win::GetDeviceCaps(dc, win::VERTRES) == 350;
  win::ReleaseDC(nullptr, dc);
  win::HBRUSH stock = win::GetStockBrush(app->wnd.mono  ? win::WHITE_BRUSH
                                         : app->wnd.ega ? win::GRAY_BRUSH
                                                        : win::LTGRAY_BRUSH);
  for (const clsdef& c : classes) {
    if (!c.proc) continue;
    win::WNDCLASS wc;
    wc.style = c.sty;
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = c.longs * LONGSIZ;
    wc.hInstance = inst;
    wc.hIcon = c.icon ? win::LoadIcon(inst, c.icon) : nullptr;
    wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
    // Windows takes a system colour as a class background when it is given as the index plus one,
    // so that index 0 differs from a null brush.
    wc.hbrBackground = c.bk == STOCKBK ? stock : reinterpret_cast<win::HBRUSH>(intptr_t(c.bk + 1));
    wc.lpszClassName = c.nam;
    if (!win::RegisterClass(&wc)) return 0;
  }
  app->wnd.inimnu = win::LoadMenu(inst, "inimnu");
  app->wnd.vwmnu = win::LoadMenu(inst, "vw_mnu");
  // The third popup of the view menu is the one crefrmwnd hands to the MDI client, which adds its
  // list of open windows there.
  app->wnd.vwwinmnu = win::GetSubMenu(app->wnd.vwmnu, 2);
  return 1;
}

// Skips the same rows as regwndcls. Windows refuses to unregister a class that still has windows,
// so the frame and its children must be gone by then.
void unrwndcls(appctx* app) {
  for (const clsdef& c : classes)
    if (c.proc) win::UnregisterClass(c.nam, app->hinst);
}

void dstclsicn(appctx* app) {
  for (size_t k = 0; k < ICONCLASSES; ++k) {
    win::WNDCLASS wc;
    if (win::GetClassInfo(app->hinst, classes[k].nam, &wc) && wc.hIcon) win::DestroyIcon(wc.hIcon);
  }
}

// ---- the frame ----

int laybtnlst(appctx* app, tolbtn* lst) {
  wndsys& w = app->wnd;
  if (!lst || !lst->id) return 3;
  auto rowy = [&](uint16_t row) { return uint16_t(row ? w.btnhgt + 7 : 2); };
  // A nonzero x in the first entry is where the list starts. Since the first pass stores that x,
  // laying out the same list again gives the same positions.
  int x = lst->x ? lst->x : 3;
  uint16_t row = lst->row, grp = lst->grp;
  int y = rowy(row);
  for (tolbtn* b = lst; b->id; ++b) {
    if (b->row != row) {
      // The group is taken over with the row, so a new row starts at x 3 without a group gap.
      row = b->row, grp = b->grp;
      x = 3;
      y = rowy(row);
    } else if (b->grp != grp) {
      grp = b->grp;
      x += w.btnwid / 3;
    }
    b->x = uint16_t(x);
    b->y = uint16_t(y);
    x += w.btnwid;
  }
  return x;
}

// Paints the button pictures side by side into one bitmap, which the caller owns. Two fixed
// pictures fill cells 0 and 1 and tool k goes to cell k + 2, so 10 tools make a strip of 12 cells.
win::HBITMAP mkbtnstp(appctx* app) {
  wndsys& w = app->wnd;
  win::HDC scr = win::GetDC(nullptr);
  // Made from the screen's context: a new memory context holds a monochrome bitmap, and a strip
  // compatible with that would lose its colours.
  win::HBITMAP strip = win::CreateCompatibleBitmap(scr, (app->tolcnt + 2) * w.btnwid, w.btnhgt);
  win::HDC dst = win::CreateCompatibleDC(scr), src = win::CreateCompatibleDC(scr);
  win::ReleaseDC(nullptr, scr);
  // Without both memory contexts the strip comes back with no pictures drawn in it; without the
  // bitmap the result is null.
  if (!strip || !dst || !src) {
    if (dst) win::DeleteDC(dst);
    if (src) win::DeleteDC(src);
    return strip;
  }
  win::HBITMAP olddst = win::SelectObject(dst, strip);
  auto cell = [&](int k, int id) {
    win::HBITMAP b = win::LoadBitmap(app->hinst, id);
    if (!b) return;  // a cell without a picture stays as it is
    win::HBITMAP old = win::SelectObject(src, b);
    win::BitBlt(dst, k * w.btnwid, 0, w.btnwid, w.btnhgt, src, 0, 0, win::SRCCOPY);
    win::SelectObject(src, old);
    win::DeleteObject(b);
  };
  cell(0, 45);
  cell(1, 46);
  for (uint16_t k = 0; k < app->tolcnt; ++k) cell(k + 2, app->toltbl[k].id);
  // A bitmap can be selected into only one context at a time and cannot be deleted while selected,
  // so the strip is taken out before it is handed on.
  win::SelectObject(dst, olddst);
  win::DeleteDC(dst);
  win::DeleteDC(src);
  return strip;
}

// Builds the frame and its children, then the measures, buttons and tool set that depend on them.
// The children start with no size; the settolset call at the end lays them out through updfrmlay,
// so the bar heights must be known by then. Only a failure to create the frame returns 0.
int crefrmwnd(appctx* app, wndsys* wnd, int) {
  wnd->btnwid = BTNWID;
  wnd->btnhgt = BTNHGT;
  win::HWND frame =
      win::CreateWindow("QLWRunFrame", lodresstr(app, S_FRMTIT), win::WS_OVERLAPPEDWINDOW | win::WS_CLIPCHILDREN,
                        win::CW_USEDEFAULT, 0, win::CW_USEDEFAULT, 0, nullptr, wnd->inimnu, app->hinst, app);
  if (!frame) return 0;
  wnd->frmwnd = frame;
  // The MDI client numbers its children from MDIFSTCHD, and DefFrameProc recognises a choice from
  // the window list by these ids.
  win::CLIENTCREATESTRUCT ccs{wnd->vwwinmnu, MDIFSTCHD};
  wnd->mdiclt = win::CreateWindow("MDICLIENT", nullptr, win::WS_CHILD | win::WS_CLIPCHILDREN | win::WS_VISIBLE, 0, 0, 0,
                                  0, frame, reinterpret_cast<win::HMENU>(intptr_t(1)), app->hinst, &ccs);
  wnd->tolbar = win::CreateWindow("QLWTools", nullptr, win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 0, 0, 0,
                                  0, frame, reinterpret_cast<win::HMENU>(intptr_t(2)), app->hinst, app);
  wnd->stsbar = win::CreateWindow("QLWStatus", nullptr, win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 0, 0, 0,
                                  0, frame, reinterpret_cast<win::HMENU>(intptr_t(3)), app->hinst, app);
  enuprtfnt(app);
  lodinifnt(app);

  win::HDC dc = win::GetDC(frame);
  wnd->displn = uint16_t(win::GetDeviceCaps(dc, win::PLANES));
  wnd->disbit = uint16_t(win::GetDeviceCaps(dc, win::BITSPIXEL));
  win::TEXTMETRIC tm;
  win::GetTextMetrics(dc, &tm);
  wnd->chrhgt = uint16_t(tm.tmHeight + tm.tmExternalLeading);
  wnd->chrwid = uint16_t(tm.tmAveCharWidth);
  wnd->chrwid4 = uint16_t(4 * tm.tmAveCharWidth);
  // The status font is made for twips on the screen; its height counts in pixels here.
  int stsfnt = tm.tmHeight;
  if (app->fnttbl[0].hscr) {
    // The mapping and the font are changed only between SaveDC and RestoreDC, so the window's
    // context is released with its original font selected.
    win::SaveDC(dc);
    setdcmap(app, dc, 0, app->scrlpx, app->scrlpy);
    win::SelectObject(dc, app->fnttbl[0].hscr);
    win::TEXTMETRIC st;
    win::GetTextMetrics(dc, &st);
    win::POINT p{0, st.tmHeight};
    win::LPtoDP(dc, &p, 1);
    win::POINT o{0, 0};
    win::LPtoDP(dc, &o, 1);
    // Converting two points and subtracting removes any origin offset and leaves the pure height.
    // If 240 logical units come to 16 pixels, the status bar gets 16 + 10 = 26.
    stsfnt = p.y - o.y;
    win::RestoreDC(dc, -1);
  }
  win::ReleaseDC(frame, dc);
  wnd->stshgt = uint16_t(stsfnt + 10);
  wnd->tolhgt = TOLHGT;
  // Integer arithmetic rounds down: a line height of 16 gives 144 / 5 = 28.
  wnd->boxhgt = uint16_t(9 * wnd->chrhgt / 5);

  laybtnlst(app, app->btnlst[BTN_FRM]);
  // The two push buttons stand one button width to the right of the preview buttons and start
  // hidden. If the list ends at 200, with buttons 24 and characters 8 wide, the first spans 224 to
  // 304 and the second starts at 312.
  int x = laybtnlst(app, app->btnlst[BTN_PRV]) + wnd->btnwid;
  wnd->clsbtn =
      win::CreateWindow("BUTTON", lodresstr(app, S_CLS), win::WS_CHILD | win::BS_PUSHBUTTON, x, 3, 10 * wnd->chrwid, 22,
                        wnd->tolbar, reinterpret_cast<win::HMENU>(intptr_t(IDC_TOLCLS)), app->hinst, nullptr);
  wnd->runbtn = win::CreateWindow("BUTTON", lodresstr(app, S_RUN), win::WS_CHILD | win::BS_PUSHBUTTON,
                                  x + 11 * wnd->chrwid, 3, 10 * wnd->chrwid, 22, wnd->tolbar,
                                  reinterpret_cast<win::HMENU>(intptr_t(IDC_TOLRUN)), app->hinst, nullptr);

  crefntbox(app);

  // The drawing tools' cursor is a cross-hair.
  for (uint16_t k = 0; app->toltbl && k < app->tolcnt; ++k) {
    toldef& t = app->toltbl[k];
    t.crs = t.crsid ? win::LoadCursor(nullptr, win::IDC_CROSS) : win::LoadCursor(nullptr, win::IDC_ARROW);
  }

  app->gryclr = win::GetSysColor(win::COLOR_GRAYTEXT);
  app->cfint = uint16_t(win::RegisterClipboardFormat("QLW internal format"));
  app->cfrtf = uint16_t(win::RegisterClipboardFormat("Rich Text Format"));
  // The number of a registered message is known only at run time. Registered messages and
  // clipboard formats lie between 0xC000 and 0xFFFF, so 16 bits hold them whole.
  app->fnokmsg = uint16_t(win::RegisterWindowMessage("commdlg_FileNameOK"));

  app->frmbmp = mkbtnstp(app);
  settolset(app, TOLCNT, app->toltbl, app->frmtol, app->btnlst[BTN_FRM], app->frmbmp, tolcllbck,
            reinterpret_cast<intptr_t>(app));
  return 1;
}

// Works from the client size that WM_SIZE last stored. In an area of 800 by 600 with a status bar
// of 26 and a tool bar of 30, the status bar starts at 574 and the MDI client gets 544 lines from
// 30 down. Without APO_TOOLBAR the client starts at 0 and the tool bar is neither moved nor hidden
// here.
void updfrmlay(appctx* app) {
  wndsys& w = app->wnd;
  int cx = w.cltwid, cy = w.clthgt;
  win::MoveWindow(w.stsbar, 0, cy - w.stshgt, cx, w.stshgt, win::TRUE);
  int top = 0;
  if (app->appopt & APO_TOOLBAR) {
    win::MoveWindow(w.tolbar, 0, 0, cx, w.tolhgt, win::TRUE);
    win::ShowWindow(w.tolbar, win::SW_SHOWNA);
    top = w.tolhgt;
  }
  win::MoveWindow(w.mdiclt, 0, top, cx, cy - w.stshgt - top, win::TRUE);
}

void settolset(appctx* app, uint16_t cnt, toldef* tbl, uint16_t cur, tolbtn* lst, win::HBITMAP strip, tolcbk prc,
               intptr_t dat) {
  // Compared before the fields are overwritten. Only another button list or another current tool
  // repaints the bar; a new strip or callback alone does not.
  bool changed = app->wnd.curbtn != lst || app->curtol != cur;
  app->tolcnt = cnt;
  app->toltbl = tbl;
  app->curtol = cur;
  app->wnd.curbtn = lst;
  app->wnd.tolbmp = strip;
  app->tolprc = prc;
  app->toldat = dat;
  // An iconic frame has no useful client size; the WM_SIZE sent when it is restored does the
  // layout then.
  if (!win::IsIconic(app->wnd.frmwnd)) updfrmlay(app);
  if (changed && win::IsWindow(app->wnd.tolbar)) {
    win::InvalidateRect(app->wnd.tolbar, nullptr, win::TRUE);
    win::UpdateWindow(app->wnd.tolbar);
  }
}

// Destroys the frame directly, without the WM_CLOSE round that asks the children; WM_DESTROY then
// does the clean-up and ends the message loop.
void clsfrmwnd(appctx* app) { win::DestroyWindow(app->wnd.frmwnd); }

// Nonzero means the message is finished and *out is its result. Zero sends it on to DefFrameProc
// even when something was done here, and *out is then ignored.
int prcfrmmsg(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp, win::LRESULT* out) {
  wndsys& w = app->wnd;
  *out = 0;
  switch (msg) {
    case win::WM_SIZE:
      w.cltwid = win::LOWORD(win::DWORD(lp));
      w.clthgt = win::HIWORD(win::DWORD(lp));
      // A minimized frame is left to DefFrameProc. Otherwise the message ends here, because
      // DefFrameProc would stretch the MDI client over the whole frame, bars included.
      if (wp == win::SIZE_MINIMIZED) return 0;
      updfrmlay(app);
      return 1;
    case win::WM_CLOSE:
    case win::WM_QUERYENDSESSION:
      if (trcflg & TRC_Y) wrtlogf(app, "fCLO/QES, msg=%d\n", msg);
      win::SendMessage(wnd, win::WM_COMMAND, CMD_CLSALL, 0);
      // SendMessage returns only after the close round, so any child still there has refused or is
      // held by a run. The result 0 then keeps the frame open or refuses the end of the session;
      // with no child left, the default handling goes ahead.
      return win::GetWindow(w.mdiclt, win::GW_CHILD) ? 1 : 0;
    case win::WM_QUERYNEWPALETTE:
    case win::WM_PALETTECHANGED:
      *out = prcpalmsg(app, wnd, msg, wp);
      return 1;
    case win::WM_ACTIVATEAPP:
      // Posted, not sent, so that the update runs after the activation has finished.
      if (wp && w.actses && (w.actses->rptflg2 & RSF2_PRTOFF)) win::PostMessage(wnd, WM_UPDOFF, 0, 0);
      return 0;
    case win::WM_SETCURSOR:
      if (app->bsycnt == 0) return 0;
      win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
      *out = 1;
      return 1;
    case win::WM_COMMAND:
      switch (win::LOWORD(wp)) {
        case CMD_CASCADE:
          if (trcflg & TRC_Y) wrtlog(app, "fCAS\n");
          win::SendMessage(w.mdiclt, win::WM_MDICASCADE, 0, 0);
          return 1;
        case CMD_TILE:
          win::SendMessage(w.mdiclt, win::WM_MDITILE, 0, 0);
          return 1;
        case CMD_CLSALL:
          clsall(app);
          return 1;
        default:
          if (win::HWND child = mdiact(app)) {
            win::SendMessage(child, win::WM_COMMAND, wp, lp);
          } else {
            if (trcflg & TRC_Y)
              wrtlogf(app, "f:do_mnucmd, w/l=%d/%x:%x\n", int(win::LOWORD(wp)),
                      ptrseg(reinterpret_cast<const void*>(lp)), ptroff(reinterpret_cast<const void*>(lp)));
            do_mnucmd(app, wnd, msg, win::LOWORD(wp), lp);
          }
          // DefFrameProc must still see the command: it activates the child picked from the window
          // list and handles the system commands of a maximized child.
          return 0;
      }
    case win::WM_TIMER:
      // The insertion point is drawn again at the next tick after an edit asked for it.
      if (w.actses && (w.actses->rptflg2 & RSF2_REDCUR)) w.actses->rptflg2 &= ~RSF2_REDCUR;
      return 0;
    case win::WM_MENUSELECT:
      mnusel(app, wp, lp);
      return 0;
    case win::WM_DROPFILES:
      prcdrpfil(app, wnd, wp);
      return 0;
    case WM_RUNRPT:
      runrptdrv(app, reinterpret_cast<bckrpt*>(lp));
      return 1;
    case WM_SETMNU:
      if (trcflg & TRC_Y) wrtlog(app, "fMNU\n");
      // Setting the same menu again is skipped to avoid a needless redraw. After WM_MDISETMENU the
      // menu bar has to be redrawn explicitly.
      if (win::GetMenu(wnd) != reinterpret_cast<win::HMENU>(wp)) {
        win::SendMessage(w.mdiclt, win::WM_MDISETMENU, wp, lp);
        win::DrawMenuBar(wnd);
      }
      return 1;
    case WM_RPTEND:
      rptend(app, wnd);
      return 0;
    case WM_UPDOFF:
      if (w.actses) {
        w.actses->rptflg2 &= ~RSF2_PRTOFF;
        updpagoff(app, nullptr);
      }
      return 0;
    case WM_OPNMCR:
      cremcrwnd(app, reinterpret_cast<mcrdef*>(lp));
      return 1;
    default:
      return 0;
  }
}

win::LRESULT frmwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  switch (msg) {
    case win::WM_NCCREATE:
    case win::WM_CREATE: {
      auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lp);
      auto* app = static_cast<appctx*>(cs->lpCreateParams);
      win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(app));
      if (msg == win::WM_NCCREATE) {
        // Stored already here, since messages sent during creation may need the frame's handle
        // before CreateWindow returns it to crefrmwnd.
        if (app) app->wnd.frmwnd = wnd;
        return win::DefWindowProc(wnd, msg, wp, lp);
      }
      if (app) inifrmwnd(app, wnd);
      return 0;
    }
    case win::WM_DESTROY:
      if (appctx* app = ctxof(wnd); app && dstfrmwnd(app, wnd)) win::PostQuitMessage(app->extcod);
      return 0;
    // This message arrives before WM_NCCREATE, when there is no context yet; leaving it untouched
    // keeps the system's default sizes.
    case win::WM_GETMINMAXINFO:
      return 0;
    default:
      break;
  }
  appctx* app = ctxof(wnd);
  if (!app) return win::DefWindowProc(wnd, msg, wp, lp);
  win::LRESULT res;
  if (prcfrmmsg(app, wnd, msg, wp, lp, &res)) return res;
  return win::DefFrameProc(wnd, app->wnd.mdiclt, msg, wp, lp);
}

// ---- sessions and children ----

win::HWND mdiact(appctx* app) {
  return reinterpret_cast<win::HWND>(win::SendMessage(app->wnd.mdiclt, win::WM_MDIGETACTIVE, 0, 0));
}

// Makes the active child's session the program's current one. Only a window whose class begins
// with "QLW" is asked for a session; with no such child, or one without a session, actses keeps
// its value.
void setrptsesact(appctx* app) {
  win::HWND child = mdiact(app);
  if (!win::IsWindow(child)) return;
  char cls[32];
  if (!win::GetClassName(child, cls, sizeof cls) || std::strncmp(cls, "QLW", 3) != 0) return;
  if (rptses* ses = wndses(child)) app->wnd.actses = ses;
}

void setactfoc(appctx* app) {
  if (win::HWND child = mdiact(app)) win::SetFocus(child);
}

win::HWND cremcrwnd(appctx* app, mcrdef* mcr) { return cremcredt(app, mcr); }
