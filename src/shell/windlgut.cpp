// The dialog layer and dialog utilities: what every dialog procedure shares (centring,
// the common messages, the nesting stack), and the helpers the dialogs of the query and
// design parts fill their lists and read their items with. A list box and a combo box take
// the same fills; the control's class decides the messages.
#include "shell/windlgut.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/txtobj.h"
#include "data/winsql.h"
#include "engine/engllr.h"
#include "engine/engcvt.h"
#include "engine/engutl.h"
#include "win16/controls.h"
#include "win16/cursor.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/dosname.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"
#include "win16/wsprintf.h"

// Fills out, which must hold 64 bytes. The digits after the point are cut to dec places, not
// rounded here, and a shorter fraction is not padded. With dec 2, "12.3456" has its point at index
// 2, so keep is 5 and "12.34" remains.
void cvtdbltxt(appctx* app, double val, uint16_t dec, const char* unit, char* out) {
  const char* t = fmtdblpic(app, val, dec ? "" : "#");
  cpystrz(out, t ? t : "", 64);
  if (char* pt = std::strchr(out, '.')) {
    size_t keep = static_cast<size_t>(pt - out) + 1 + dec;
    if (std::strlen(out) > keep) out[keep] = 0;
  }
  // A null unit leaves the bare number. The blank and the unit count towards the same 64 bytes.
  if (unit) {
    catstrz(out, " ", 64);
    catstrz(out, unit, 64);
  }
}

namespace {
// The name of the report's unit: "cm." or "in.".
const char* untnam(appctx* app, char* buf, uint16_t size) {
  // With no active report the name falls back to inches.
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

// Shows val as it is passed, taking only the unit's name from the active report. A length still in
// twips has to go through cvttwptxt instead, which converts it with twpunt.
void setdlgmsr(appctx* app, win::HWND dlg, int item, double val, uint16_t dec) {
  char unit[16];
  setdlgdbl(app, dlg, item, val, dec, untnam(app, unit, sizeof unit));
}

void ctrdlgwnd(win::HWND dlg) {
  appctx* app = getappctx();
  // With a frame window the dialog is centred in its client area, otherwise on the whole screen.
  // Both rectangles start at 0,0, so cr.right and cr.bottom serve as width and height below.
  win::HWND frm = app ? app->wnd.frmwnd : nullptr;
  win::RECT dr, cr;
  win::GetWindowRect(dlg, &dr);
  int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  if (frm)
    win::GetClientRect(frm, &cr);
  else
    cr = {0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
  // In a client area 800 wide, a dialog 300 wide starts at 250. One larger than the area starts at
  // 0, not at a negative offset.
  win::POINT p{std::max(0, (cr.right - dw) / 2), std::max(0, (cr.bottom - dh) / 2)};
  // The point is still relative to the client area, while the dialog is placed in screen
  // coordinates.
  if (frm) win::ClientToScreen(frm, &p);
  int sh = win::GetSystemMetrics(win::SM_CYSCREEN);
  // A dialog that would run off the bottom is moved up, but not above the top. On a screen 600
  // high, a dialog 400 high at 250 would end at 650, so it goes to 200.
  if (p.y + dh > sh) p.y = std::max(0, sh - dh);
  win::SetWindowPos(dlg, nullptr, p.x, p.y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
}

// ---- the dialog layer ----

void maxdlgnst(appctx* app) {
  // Each level records the busy count at the time its dialog opens. WM_SETCURSOR in prcdlgmsg
  // compares the current count with it to tell work begun since then from work already under way.
  if (app->dlgnstcnt >= 10)
    dspasrt(app, "maxdlgnst", 1619, "windlgut");
  else
    app->dlgnst[app->dlgnstcnt] = app->bsycnt;
  // The count goes up even when the ten entries are full and nothing was stored, so that each
  // popdlgnst still matches its maxdlgnst. Readers of dlgnst must therefore limit the index.
  ++app->dlgnstcnt;
}

void popdlgnst(appctx* app) {
  if (app->dlgnstcnt > 0) --app->dlgnstcnt;
}

// Handles the messages the dialogs share. For the activation and cursor messages, 0 means that
// nothing was done here; WM_DESTROY answers 0 even after it has enabled the parent.
win::LRESULT prcdlgmsg(appctx* app, win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  using namespace win;
  HWND parent = GetParent(dlg);
  if (!parent) parent = app->wnd.frmwnd;
  switch (msg) {
    case WM_DESTROY:
      // With two or more levels on the stack the parent is left as it is, since another dialog is
      // still open and may need it disabled.
      if (app->dlgnstcnt < 2 && IsWindow(parent)) {
        EnableWindow(parent, TRUE);
        SetFocus(parent);
      }
      return 0;
    case WM_ACTIVATE: {
      // There is nothing to do when the dialog is gaining the activation, or when the parent is
      // gone or already enabled.
      if (LOWORD(DWORD(wp)) != WA_INACTIVE || !IsWindow(parent) || IsWindowEnabled(parent)) return 1;
      if (!(GetActiveWindow() == dlg && IsWindowEnabled(dlg))) return 0;
      // A popup parent or the frame window is not enabled at this point. The code below is for
      // other parents, and runs when the window named by lp exists.
      if ((GetWindowLong(parent, GWL_STYLE) & WS_POPUP) || parent == app->wnd.frmwnd) return 1;
      // The window taking the activation is one of this program's.
      if (IsWindow(reinterpret_cast<HWND>(lp))) {
        EnableWindow(parent, TRUE);
        SetFocus(parent);
      }
      return 1;
    }
    case WM_ACTIVATEAPP:
      // When the program comes back to the front, its active dialog gets its input and focus back.
      // When it goes to the background, the parent is disabled.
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
      // Beyond ten levels the last stored entry stands in: a count of 12 reads index 9.
      uint16_t opened = app->dlgnst[std::min<int>(app->dlgnstcnt, 10) - 1];
      static HCURSOR wait = LoadCursor(nullptr, IDC_WAIT), arrow = LoadCursor(nullptr, IDC_ARROW);
      // A dialog opened at busy count 1 shows the wait cursor and takes no input while the count
      // is 2 or more. Once it is back at 1, the arrow returns and the dialog is enabled.
      if (app->bsycnt > opened) {
        if (GetActiveWindow() == dlg) EnableWindow(dlg, FALSE);
        SetCursor(wait);
      } else {
        // The check for a disabled dialog matters because this message comes with mouse movement.
        // Without it the focus would jump back to the dialog each time, away from the control in
        // use.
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

// A variable is in use when its own usecnt says so or when another variable of the active report
// has it in its reference list. A reference to itself does not count.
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

// Looks through the queries of the active report for three kinds of use: as the source of a
// DBS_BKT query, as a parameter that fndsqlprm finds, and as the value of a condition.
int chkqryvbl(appctx* app, const datobj* var) {
  rptses* ses = app->wnd.actses;
  for (inp* q = ses ? ses->qryhed : nullptr; q; q = q->nxt) {
    if (q->dbstyp == DBS_BKT && q->bktsrc && q->bktsrc->var == var) return 1;
    if (fndsqlprm(q, var)) return 1;
    for (typrec* t = q->cndlst.hed; t; t = t->nxt) {
      const auto* c = static_cast<const qrycnd*>(t);
      // A condition holds the variable's name and not a pointer, so this use is found by comparing
      // texts. Changing nam without changing the conditions would lose the link.
      if ((c->flg & 0x0F) == 2 && c->val && cmpstri(c->val, var->nam) == 0) return 1;
    }
  }
  return 0;
}

int chkcolvbl(appctx* app) {
  rptses* ses = app->wnd.actses;
  for (docobj* o = ses ? ses->dathed : nullptr; o; o = o->nxt)
    if (o->dat && (datrec(o)->kndflg & DKF_COL)) return 1;
  return 0;
}

const char* getcolfldexp(appctx*, uint16_t) { return nullptr; }

// ---- filling list boxes and combo boxes ----

int islstbox(win::HWND ctl) {
  // GetClassName gives 0 when it fails, so an invalid handle counts as no list box and callers
  // then choose the combo box messages.
  char cls[32] = "";
  return win::GetClassName(ctl, cls, sizeof cls) && cmpstri(cls, "ListBox") == 0;
}

namespace {

// An item added to either kind of list; its index, or an error (the list is full).
win::LRESULT addlstitm(win::HWND ctl, bool lb, const char* txt, win::LPARAM data) {
  win::LRESULT i =
      win::SendMessage(ctl, lb ? win::LB_ADDSTRING : win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(txt));
  // The data is attached at the index the control returned, because a sorted list may put the text
  // somewhere other than the end. A negative index is an error and gets no data.
  if (i >= 0) win::SendMessage(ctl, lb ? win::LB_SETITEMDATA : win::CB_SETITEMDATA, win::WPARAM(i), data);
  return i;
}

bool vblknd(const datobj* d, int kind) {
  switch (kind) {
    case VBK_COL:
      return d->kndflg & DKF_COL;
    case VBK_NOCOL:
      return !(d->kndflg & DKF_COL);
    case VBK_PRM:
      return d->stsflg & DSF_PRM;
    case VBK_NOPRM:
      return !(d->stsflg & DSF_PRM);
    // VBK_ALL has no case of its own and is accepted here, as is any other kind not listed.
    default:
      return true;
  }
}

// A list box's horizontal extent: the widest of its texts.
void setlstext(win::HWND ctl, int wid) { win::SendMessage(ctl, win::LB_SETHORIZONTALEXTENT, win::WPARAM(wid), 0); }

}  // namespace

// Adds the matching variables of the active report to the list and returns how many there were.
// Without a dialog or control it just counts them. The list is not emptied first, and a negative
// typ admits every data type.
int filvbllst(appctx* app, win::HWND dlg, int item, const char* name, int kind, int skip, int typ) {
  rptses* ses = app->wnd.actses;
  win::HWND ctl = dlg ? win::GetDlgItem(dlg, item) : nullptr;
  bool lb = ctl && islstbox(ctl);
  // Widths are measured for a list box alone, since the horizontal extent is set for no other
  // control here.
  win::HDC dc = lb ? win::GetDC(ctl) : nullptr;
  int n = 0, wid = 0;
  for (docobj* o = ses ? ses->dathed : nullptr; o; o = o->nxt) {
    const datobj* d = o->dat ? datrec(o) : nullptr;
    if (!d || !vblknd(d, kind) || (typ >= 0 && d->typ != typ)) continue;
    // With skip set, the variable called name is left out, for instance so that a variable is not
    // offered to itself.
    if (skip && name && cmpstri(d->nam, name) == 0) continue;
    // The item data is the docobj and not the datobj inside it; code that reads the selection must
    // go through datrec. A full list ends the fill, and n counts what got in.
    if (ctl && addlstitm(ctl, lb, d->nam, reinterpret_cast<win::LPARAM>(o)) < 0) break;
    if (dc) wid = std::max(wid, getdlgtxtwid(app, dc, d->nam));
    ++n;
  }
  if (dc) win::ReleaseDC(ctl, dc);
  if (lb) setlstext(ctl, wid);
  // The start index -1 makes the search begin at the top. The control selects the first item that
  // begins with name, so a longer name with the same start can match.
  if (ctl && name && *name)
    win::SendMessage(ctl, lb ? win::LB_SELECTSTRING : win::CB_SELECTSTRING, win::WPARAM(-1),
                     reinterpret_cast<win::LPARAM>(name));
  return n;
}

int filcolvbl(appctx* app, win::HWND dlg, int item) { return filvbllst(app, dlg, item, "", VBK_COL, 0, -1); }

int filnocolvbl(appctx* app, win::HWND dlg, int item) { return filvbllst(app, dlg, item, "", VBK_NOCOL, 0, -1); }

int filprmlst(appctx* app, win::HWND dlg, int item, const char* name, int skip) {
  return filvbllst(app, dlg, item, name, VBK_PRM, skip, -1);
}

// With prm 0 the parameter variables are left out; otherwise both sorts are listed.
int filvbltyp(appctx* app, win::HWND dlg, int item, const char* name, int skip, int prm, int typ) {
  return filvbllst(app, dlg, item, name, prm ? VBK_ALL : VBK_NOPRM, skip, typ);
}

int filvblall(appctx* app, win::HWND dlg, int item, const char* name, int skip, int prm) {
  return filvbltyp(app, dlg, item, name, skip, prm, -1);
}

// Lists the variables that refer to var. The result comes from chkvbluse and not from n, so it can
// be 1 while the list is empty, when var is in use through its usecnt.
int filvbluse(appctx* app, win::HWND dlg, const datobj* var, int item, int item2) {
  rptses* ses = app->wnd.actses;
  win::HWND ctl = win::GetDlgItem(dlg, item);
  bool lb = ctl && islstbox(ctl);
  int n = 0;
  for (docobj* o = ses ? ses->dathed : nullptr; o && ctl; o = o->nxt) {
    const datobj* d = o->dat ? datrec(o) : nullptr;
    if (!d || d == var) continue;
    for (const vblref* r = d->reflst; r; r = r->nxt)
      if (r->vbl == var) {
        if (addlstitm(ctl, lb, d->nam, reinterpret_cast<win::LPARAM>(o)) >= 0) ++n;
        // One entry per variable is enough, even if it refers to var several times.
        break;
      }
  }
  // The list and its companion item are disabled when there is nothing to show.
  win::EnableWindow(ctl, n > 0);
  win::EnableWindow(win::GetDlgItem(dlg, item2), n > 0);
  return chkvbluse(app, var);
}

// wid is read as well as written: it keeps the widest text so far, so the caller must set it
// before the first call. Several tables can then share a list, with ext set on the last call to
// apply the overall width.
int filcollst(appctx* app, win::HWND dlg, int item, inp* q, qrytbl* tbl, int reset, int qual, int* wid, int ext) {
  win::HWND ctl = win::GetDlgItem(dlg, item);
  if (!ctl || !q || !tbl) return 0;
  bool lb = islstbox(ctl);
  if (reset) win::SendMessage(ctl, lb ? win::LB_RESETCONTENT : win::CB_RESETCONTENT, 0, 0);
  // The columns are fetched on first need. Once either flag is set, a table with an empty column
  // list is not read again at each fill.
  if (!tbl->collst.hed && !(tbl->flg & (QTF_COLRED | QTF_COLERR))) redtblcol(q, tbl);
  char* shr = qual ? gettblnam(q, tbl->nam) : nullptr;
  win::HDC dc = win::GetDC(ctl);
  int n = 0;
  for (typrec* r = tbl->collst.hed; r; r = r->nxt) {
    auto* c = static_cast<qrycol*>(r);
    std::string txt = c->nam ? c->nam : "";
    if (qual) txt = std::string(shr ? shr : "") + "." + txt;
    // The item data points at the table's own column record, so it is valid for as long as collst
    // keeps that record.
    if (addlstitm(ctl, lb, txt.c_str(), reinterpret_cast<win::LPARAM>(c)) < 0) break;
    *wid = std::max(*wid, getdlgtxtwid(app, dc, txt.c_str()));
    ++n;
  }
  win::ReleaseDC(ctl, dc);
  // gettblnam's text belongs to this function, which is why the loop ends with break and not with
  // a return.
  fresiz(app, shr);
  if (ext && lb) setlstext(ctl, *wid);
  return n;
}

int filqrycol(appctx* app, win::HWND dlg, int item, inp* q, qrytbl* tbl, int reset, int qual) {
  int wid = 0;
  return filcollst(app, dlg, item, q, tbl, reset, qual, &wid, 1);
}

namespace {

// The group-break kinds: their names and the data type each is for (0: any).
constexpr struct {
  // This number is what filbrklst stores as item data and compares with sel, so a change here must
  // be made wherever the kind is used.
  uint16_t knd;
  unsigned id;
  uint16_t typ;
} brkknd[] = {{0, S_BRKNON, 0},      {1, S_BRKGRP, DT_NUM}, {2, S_BRKCHR, DT_TXT}, {3, S_BRKYEA, DT_DAT},
              {4, S_BRKQTR, DT_DAT}, {5, S_BRKMON, DT_DAT}, {6, S_BRKWEK, DT_DAT}};

}  // namespace

void filbrklst(win::HWND dlg, int item, uint16_t typ, uint16_t sel) {
  appctx* app = getappctx();
  win::HWND ctl = win::GetDlgItem(dlg, item);
  if (!ctl) return;
  bool lb = islstbox(ctl);
  win::SendMessage(ctl, lb ? win::LB_RESETCONTENT : win::CB_RESETCONTENT, 0, 0);
  for (const auto& k : brkknd) {
    // For DT_DAT this leaves kind 0 and kinds 3 to 6; for DT_NUM, kinds 0 and 1. Positions in the
    // list thus differ from the kinds, and a reader must take the kind from the item data.
    if (k.typ && k.typ != typ) continue;
    win::LRESULT i = addlstitm(ctl, lb, lodresstr(app, k.id), k.knd);
    if (i >= 0 && k.knd == sel) win::SendMessage(ctl, lb ? win::LB_SETCURSEL : win::CB_SETCURSEL, win::WPARAM(i), 0);
  }
}

// For list boxes alone. The width is measured in the font currently selected in dc, unlike
// getdlgtxtwid, which selects its own; with a null dc wid stays as it was. A negative result means
// the item was not added.
int inslstitm(appctx*, win::HDC dc, win::HWND dlg, int item, const char* text, int* wid) {
  win::LRESULT i = win::SendDlgItemMessage(dlg, item, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text));
  win::SIZE sz{};
  if (dc && win::GetTextExtentPoint(dc, text, int(std::strlen(text)), &sz)) *wid = std::max(*wid, int(sz.cx));
  return int(i);
}

void setlstsel(win::HWND dlg, int item, int idx) {
  win::HWND ctl = win::GetDlgItem(dlg, item);
  win::SendMessage(ctl, islstbox(ctl) ? win::LB_SETCURSEL : win::CB_SETCURSEL, win::WPARAM(idx), 0);
  // Setting the selection by message does not notify the dialog, so the notice is posted by hand.
  // Code 1 is the selection change of list boxes and combo boxes alike. Being posted, it is
  // handled after the caller has returned to the message loop.
  win::PostMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(item, 1), reinterpret_cast<win::LPARAM>(ctl));
}

// ---- texts and numbers in dialog items ----

int getdlgdbl(win::HWND dlg, int item, double* out) {
  char buf[20] = "";
  win::GetDlgItemText(dlg, item, buf, sizeof buf);
  *out = 0;
  // The caller's value is already 0 at this point, and the function returns 1 whatever the text
  // was, so the result does not tell a number from other text.
  cvtstrdbl(buf, out);
  return 1;
}

int16_t getdlgnum(win::HWND dlg, int item) {
  char buf[20] = "";
  win::GetDlgItemText(dlg, item, buf, sizeof buf);
  int16_t v = 0;
  cvtstrint(buf, &v);
  return v;
}

// Reads the item's text, joins the new text to it and writes the whole back. The buffer takes 99
// characters, so this suits items whose text stays below that.
void apddlgtxt(win::HWND dlg, int item, const char* text) {
  char had[100] = "";
  win::GetDlgItemText(dlg, item, had, sizeof had);
  std::string t = std::string(had) + text;
  win::SetDlgItemText(dlg, item, t.c_str());
}

void insedttxt(win::HWND dlg, int item, const char* text) {
  // Replaces the selected text, or inserts at the caret when nothing is selected.
  win::SendDlgItemMessage(dlg, item, win::EM_REPLACESEL, 0, reinterpret_cast<win::LPARAM>(text));
}

// Copies the selected list text into the edit item. The result is 0 when done and LB_ERR when
// nothing is selected, the reverse of the helpers that return 1 for success.
int inslstsel(win::HWND dlg, int lstitem, int edtitem) {
  win::HWND ctl = win::GetDlgItem(dlg, lstitem);
  bool lb = ctl && islstbox(ctl);
  win::LRESULT i = win::SendMessage(ctl, lb ? win::LB_GETCURSEL : win::CB_GETCURSEL, 0, 0);
  if (i < 0) return int(win::LB_ERR);
  win::LRESULT n = win::SendMessage(ctl, lb ? win::LB_GETTEXTLEN : win::CB_GETLBTEXTLEN, win::WPARAM(i), 0);
  // The length does not count the closing null, hence one more byte; an error length is taken as
  // 0.
  std::string t(size_t(std::max<win::LRESULT>(n, 0)) + 1, '\0');
  win::SendMessage(ctl, lb ? win::LB_GETTEXT : win::CB_GETLBTEXT, win::WPARAM(i),
                   reinterpret_cast<win::LPARAM>(t.data()));
  insedttxt(dlg, edtitem, t.c_str());
  return 0;
}

// An empty text gives 1 with a null out, so callers must check the pointer as well; 0 means that
// memory ran out. The block returned is the caller's to free.
int getwndtxt(appctx* app, win::HWND wnd, char** out) {
  *out = nullptr;
  int n = win::GetWindowTextLength(wnd);
  if (n <= 0) return 1;
  // The size is passed in 16 bits, so it is capped at 0xFFF0 bytes. A longer text is cut to 65519
  // characters and the closing null.
  auto* t = static_cast<char*>(malsiz(app, uint16_t(std::min(n + 1, 0xFFF0))));
  if (!t) return 0;
  win::GetWindowText(wnd, t, std::min(n + 1, 0xFFF0));
  *out = t;
  return 1;
}

int getdlgtxtwid(appctx* app, win::HDC dc, const char* text) {
  int lpy = app->scrlpy;
  // Without a stored screen resolution, the screen itself is asked.
  if (!lpy) {
    win::HDC scr = win::GetDC(nullptr);
    lpy = win::GetDeviceCaps(scr, win::LOGPIXELSY);
    win::ReleaseDC(nullptr, scr);
  }
  // Eight points in pixels, with 36 added to round to the nearest: at 96 per inch, 804 / 72 gives
  // 11. The minus sign asks for the height of the characters without the internal leading, and 700
  // is bold.
  win::HFONT f = win::CreateFont(-(lpy * 8 + 36) / 72, 0, 0, 0, 700, 0, 0, 0, win::ANSI_CHARSET, 0, 0, 0, 0, "Helv");
  win::HFONT old = win::SelectObject(dc, f);
  win::SIZE sz{};
  win::GetTextExtentPoint(dc, text, int(std::strlen(text)), &sz);
  // The old font must go back first: a font still selected in a device context cannot be deleted,
  // and the caller expects its dc unchanged.
  win::SelectObject(dc, old);
  win::DeleteObject(f);
  return sz.cx;
}

namespace {

// A DOS path the program can make a file of: a file part, no wildcard or device character.
bool prsfilnam(const char* path) {
  const char* fil = path;
  for (const char* p = path; *p; ++p) {
    // fil ends up just after the last separator. A colon counts as one in second place only, as in
    // "C:REP.TXT".
    if (*p == '\\' || *p == '/' || (*p == ':' && p == path + 1)) fil = p + 1;
    // The cast keeps accented characters, which are negative where char is signed, from passing
    // for control characters.
    if (static_cast<unsigned char>(*p) < 0x20 || std::strchr("*?\"<>|", *p)) return false;
  }
  // "C:\DIR\" fails because nothing follows the last separator, and "AB:C" because its colon is
  // not a drive's.
  return *fil && std::strchr(fil, ':') == nullptr;
}

int badfil(appctx* app, win::HWND dlg, int filitem, bool say) {
  if (say) {
    win::MessageBeep(0);
    // The dialog takes no input while the message is up. It has to be enabled again before the
    // focus is set, as a disabled window's controls cannot be used.
    win::EnableWindow(dlg, win::FALSE);
    dspmsg(app, MSG_EXCL, nullptr, S_BADFILNAM);
    win::EnableWindow(dlg, win::TRUE);
  }
  win::SetFocus(win::GetDlgItem(dlg, filitem));
  // The whole name is selected so that typing replaces it. The 0 returned lets chkdlgfil pass this
  // result straight on as its own.
  win::SendDlgItemMessage(dlg, filitem, win::EM_SETSEL, 0, -1);
  return 0;
}

}  // namespace

// Builds the full path from the name, folder and default extension. Returns 1 with the path in
// out, which must hold 256 bytes, or 0 with the focus back on the name and out untouched.
int chkdlgfil(appctx* app, win::HWND dlg, int filitem, int diritem, const char* defext, char* out) {
  char nam[81] = "";
  win::GetDlgItemText(dlg, filitem, nam, sizeof nam);
  std::string path = nam;
  // A name that has a separator or drive of its own is taken as typed, and the folder item is
  // ignored.
  if (!std::strpbrk(nam, "\\/:")) {
    char dir[256] = "";
    win::GetDlgItemText(dlg, diritem, dir, sizeof dir);
    path = dir;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += nam;
  }
  size_t fil = path.find_last_of("\\/:");
  fil = fil == std::string::npos ? 0 : fil + 1;
  // The period is looked for after the last separator, so a folder such as "C:\A.B\" does not pass
  // for an extension: "C:\A.B\REP" with "TXT" becomes "C:\A.B\REP.TXT".
  if (fil < path.size() && defext && *defext && path.find('.', fil) == std::string::npos) {
    if (*defext != '.') path += '.';
    path += defext;
  }
  // 255 characters and the closing null just fill out.
  if (path.size() > 255 || !prsfilnam(path.c_str())) return badfil(app, dlg, filitem, true);
  std::string real = win::dosname(path);
  if (::access(real.c_str(), F_OK) == 0) {
    // Declining to replace the file is no error, so the user returns to the name without a beep or
    // message.
    if (dspmsg(app, MSG_YESNO, nullptr, S_REPFIL, path.c_str()) != win::IDYES) return badfil(app, dlg, filitem, false);
  } else {
    // A new file must be one the program could make: its folder exists and may be written.
    // The system is asked; making the file to see would leave an empty one behind.
    size_t sep = real.rfind('/');
    std::string dir = sep == std::string::npos ? "." : sep == 0 ? "/" : real.substr(0, sep);
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return badfil(app, dlg, filitem, true);
  }
  // The caller gets the DOS form of the path; the host form in real serves the checks alone.
  cpystrz(out, path.c_str(), 256);
  return 1;
}

// Folds a dialog down to the lower right corner of its marker control, or opens it again. Fold a
// dialog that is open: a second fold in a row would store the folded size as the full one.
void fldwnd(appctx*, win::HWND dlg, int marker, int fold) {
  win::HWND m = win::GetDlgItem(dlg, marker);
  if (!m) return;
  win::RECT mr, dr;
  win::GetWindowRect(m, &mr);
  win::GetWindowRect(dlg, &dr);
  for (win::HWND c = win::GetWindow(dlg, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
    if (c == m) continue;
    win::RECT cr;
    win::GetWindowRect(c, &cr);
    // Controls reaching past the marker are cut off when folded, so they are disabled to keep the
    // keyboard from getting to them. Unfolding enables all of them, whatever their state was
    // before.
    if (cr.right >= mr.right || cr.bottom >= mr.bottom) win::EnableWindow(c, fold ? win::FALSE : win::TRUE);
  }
  if (fold) {
    char siz[16];
    // The marker's own text keeps the full size until unfolding: 400 by 300 is stored as "00400
    // 00300".
    win::wsprintfn(siz, sizeof siz, "%05u %05u", unsigned(dr.right - dr.left), unsigned(dr.bottom - dr.top));
    win::SetWindowText(m, siz);
    win::ShowWindow(m, win::SW_HIDE);
    win::SetWindowPos(dlg, nullptr, 0, 0, mr.right - dr.left, mr.bottom - dr.top, win::SWP_NOMOVE | win::SWP_NOZORDER);
    return;
  }
  char siz[16] = "";
  win::GetWindowText(m, siz, sizeof siz);
  char* end = nullptr;
  // Base 10 is given because of the leading zeros, which automatic detection would read as octal.
  // The second call starts where the first stopped and skips the blank.
  unsigned long w = std::strtoul(siz, &end, 10), h = std::strtoul(end, nullptr, 10);
  // A marker that holds no size, as before the first fold, gives 0 and leaves the dialog's size
  // alone.
  if (w && h) win::SetWindowPos(dlg, nullptr, 0, 0, int(w), int(h), win::SWP_NOMOVE | win::SWP_NOZORDER);
}
