// The dialog layer and dialog utilities.
#include "shell/windlgut.h"

#include <algorithm>
#include <cstring>

#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "core/strids.h"
#include "engine/engutl.h"
#include "win16/controls.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/txtobj.h"
#include "engine/engllr.h"
#include "engine/engcvt.h"
#include "win16/dialog.h"
#include "win16/cursor.h"
#include "win16/message.h"
#include "win16/window.h"

void cvtdbltxt(appctx* app, double val, uint16_t dec, const char* unit, char* out) {
  const char* t = fmtdblpic(app, val, dec ? "" : "#");
  cpystrz(out, t ? t : "", 64);
  if (char* pt = std::strchr(out, '.')) {
    size_t keep = static_cast<size_t>(pt - out) + 1 + dec;
    if (std::strlen(out) > keep) out[keep] = 0;
  }
  if (unit) {
    catstrz(out, " ", 64);
    catstrz(out, unit, 64);
  }
}

namespace {
// The name of the report's unit: "cm." or "in.".
const char* untnam(appctx* app, char* buf, uint16_t size) {
  rptses* ses = app->wnd.actses;
  return cpystrz(buf, lodresstr(app, ses && ses->unt == 1 ? S_UNTCM : S_UNTIN), size);
}
}  // namespace

void cvttwptxt(appctx* app, int32_t twp, char* out, uint16_t dec) {
  char unit[16];
  cvtdbltxt(app, twpunt(app, twp), dec, untnam(app, unit, sizeof unit), out);
}

void setdlgdbl(appctx* app, win::HWND dlg, int item, double val, uint16_t dec, const char* unit) {
  char text[64];
  cvtdbltxt(app, val, dec, unit, text);
  win::SetDlgItemText(dlg, item, text);
}

void setdlgmsr(appctx* app, win::HWND dlg, int item, double val, uint16_t dec) {
  char unit[16];
  setdlgdbl(app, dlg, item, val, dec, untnam(app, unit, sizeof unit));
}

void ctrdlgwnd(win::HWND dlg) {
  appctx* app = getappctx();
  win::HWND frm = app ? app->wnd.frmwnd : nullptr;
  win::RECT dr, cr;
  win::GetWindowRect(dlg, &dr);
  int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  if (frm)
    win::GetClientRect(frm, &cr);
  else
    cr = {0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
  win::POINT p{std::max(0, (cr.right - dw) / 2), std::max(0, (cr.bottom - dh) / 2)};
  if (frm) win::ClientToScreen(frm, &p);
  int sh = win::GetSystemMetrics(win::SM_CYSCREEN);
  if (p.y + dh > sh) p.y = std::max(0, sh - dh);
  win::SetWindowPos(dlg, nullptr, p.x, p.y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
}

// ---- the dialog layer ----

void maxdlgnst(appctx* app) {
  if (app->dlgnstcnt >= 10)
    dspasrt(app, "maxdlgnst", 1619, "windlgut");
  else
    app->dlgnst[app->dlgnstcnt] = app->bsycnt;
  ++app->dlgnstcnt;
}

void popdlgnst(appctx* app) {
  if (app->dlgnstcnt > 0) --app->dlgnstcnt;
}

win::LRESULT prcdlgmsg(appctx* app, win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  using namespace win;
  HWND parent = GetParent(dlg);
  if (!parent) parent = app->wnd.frmwnd;
  switch (msg) {
    case WM_DESTROY:
      if (app->dlgnstcnt < 2 && IsWindow(parent)) {
        EnableWindow(parent, TRUE);
        SetFocus(parent);
      }
      return 0;
    case WM_ACTIVATE: {
      if (LOWORD(DWORD(wp)) != WA_INACTIVE || !IsWindow(parent) || IsWindowEnabled(parent)) return 1;
      if (!(GetActiveWindow() == dlg && IsWindowEnabled(dlg))) return 0;
      if ((GetWindowLong(parent, GWL_STYLE) & WS_POPUP) || parent == app->wnd.frmwnd) return 1;
      // The window taking the activation is one of this program's.
      if (IsWindow(reinterpret_cast<HWND>(lp))) {
        EnableWindow(parent, TRUE);
        SetFocus(parent);
      }
      return 1;
    }
    case WM_ACTIVATEAPP:
      if (wp) {
        if (GetActiveWindow() != dlg) return 0;
        EnableWindow(dlg, TRUE);
        SetFocus(dlg);
      } else if (IsWindow(parent)) {
        EnableWindow(parent, FALSE);
      }
      return 1;
    case WM_SETCURSOR: {
      if (!app->dlgnstcnt) return 0;
      uint16_t opened = app->dlgnst[std::min<int>(app->dlgnstcnt, 10) - 1];
      static HCURSOR wait = LoadCursor(nullptr, IDC_WAIT), arrow = LoadCursor(nullptr, IDC_ARROW);
      if (app->bsycnt > opened) {
        if (GetActiveWindow() == dlg) EnableWindow(dlg, FALSE);
        SetCursor(wait);
      } else {
        if (GetActiveWindow() == dlg && !IsWindowEnabled(dlg)) {
          EnableWindow(dlg, TRUE);
          SetFocus(dlg);
        }
        SetCursor(arrow);
      }
      return 1;
    }
    default:
      return 0;
  }
}

int chkvbluse(appctx* app, const datobj* var) {
  if (var->usecnt) return 1;
  rptses* ses = app->wnd.actses;
  for (docobj* o = ses ? ses->dathed : nullptr; o; o = o->nxt) {
    const datobj* d = o->dat ? datrec(o) : nullptr;
    if (!d || d == var) continue;
    for (const vblref* r = d->reflst; r; r = r->nxt)
      if (r->vbl == var) return 1;
  }
  return 0;
}

int chkqryvbl(appctx* app, const datobj* var) {
  rptses* ses = app->wnd.actses;
  for (inp* q = ses ? ses->qryhed : nullptr; q; q = q->nxt) {
    if (q->dbstyp == DBS_BKT && q->bktsrc && q->bktsrc->var == var) return 1;
    if (fndsqlprm(q, var)) return 1;
    for (typrec* t = q->cndlst.hed; t; t = t->nxt) {
      const auto* c = static_cast<const qrycnd*>(t);
      if ((c->flg & 0x0F) == 2 && c->val && cmpstri(c->val, var->nam) == 0) return 1;
    }
  }
  return 0;
}

void filbrklst(win::HWND dlg, int cmb, uint16_t typ, uint16_t sel) {
  appctx* app = getappctx();
  struct brk {
    uint16_t knd, typ;  // typ 0: every datatype
    unsigned txt;
  };
  static constexpr brk kinds[] = {{0, 0, S_BRKNON},     {1, DT_NUM, S_BRKGRP}, {2, DT_TXT, S_BRKFST},
                                  {3, DT_DAT, S_BRKYR}, {4, DT_DAT, S_BRKQTR}, {5, DT_DAT, S_BRKMON},
                                  {6, DT_DAT, S_BRKWK}};
  for (const brk& k : kinds) {
    if (k.typ && k.typ != typ) continue;
    auto i =
        win::SendDlgItemMessage(dlg, cmb, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(lodresstr(app, k.txt)));
    win::SendDlgItemMessage(dlg, cmb, win::CB_SETITEMDATA, win::WPARAM(i), k.knd);
    if (k.knd == sel) win::SendDlgItemMessage(dlg, cmb, win::CB_SETCURSEL, win::WPARAM(i), 0);
  }
}
