// The tool bar: the built-in tool table and button lists, painting from the button strip,
// the hover feedback and the release that activates a tool, the protocol of command and
// handler tools, and the notification callback the frame installs.
#include "designer/tolbar.h"

#include <iterator>

#include "base/windlg.h"
#include "base/winfnt.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "designer/dsgtol.h"
#include "document/qlwsel.h"
#include "output/bckrun.h"
#include "output/drwobj.h"
#include "shell/winmdi.h"
#include "win16/controls.h"
#include "win16/cursor.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/gdi.h"
#include "win16/mdi.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

// The handler tools (selection, sections, fields, sums, lines, rectangles, pictures, the
// view toggle) get their handlers from the design tools; until a table entry has one, the
// tool is neither a command nor a handler.
const tolbtn dsglst[] = {{16, 1, 0}, {17, 1, 0}, {18, 1, 0}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1}, {15, 1, 1},
                         {40, 1, 1}, {39, 0, 0}, {37, 0, 0}, {38, 0, 0}, {28, 0, 1}, {27, 0, 1}, {29, 0, 1},
                         {3, 0, 2},  {8, 0, 2},  {30, 0, 2}, {4, 0, 3},  {11, 0, 3}, {2, 0, 3},  {5, 0, 3},
                         {10, 0, 3}, {6, 0, 4},  {20, 0, 4}, {19, 0, 4}, {26, 0, 4}, {0, 0, 0}};
const tolbtn prvlst[] = {{37, 0, 0}, {6, 0, 1}, {22, 0, 1}, {23, 0, 2}, {24, 0, 3}, {25, 0, 3}, {31, 0, 4}, {0, 0, 0}};
const tolbtn frmlst[] = {{37, 0, 0}, {0, 0, 0}};
const tolbtn qrylst[] = {{32, 0, 0}, {33, 0, 0}, {34, 0, 0}, {35, 0, 0}, {36, 0, 0}, {41, 0, 1}, {0, 0, 0}};
const tolbtn mcrlst[] = {{42, 0, 0}, {44, 0, 0}, {43, 0, 0}, {28, 0, 1}, {27, 0, 1}, {29, 0, 1}, {0, 0, 0}};

// The length counts the closing entry with id 0 too: prvlst has seven buttons and a length of 8.
// Walks over a list stop at that id, not at the length.
struct lstdef {
  const tolbtn* itm;
  size_t len;
};
// The list kind is the index here, so the order of the rows must follow the kind numbers.
const lstdef lists[BTN_LISTS] = {{dsglst, std::size(dsglst)},
                                 {prvlst, std::size(prvlst)},
                                 {frmlst, std::size(frmlst)},
                                 {qrylst, std::size(qrylst)},
                                 {mcrlst, std::size(mcrlst)}};

// The table index of the button under the pressed mouse, -1 for none.
int hotidx = -1;

// Passes the table in use at the moment of the call; without an installed callback the event is
// dropped.
void notify(appctx* app, uint16_t code, uint16_t idx) {
  if (app->tolprc) app->tolprc(app->toldat, code, idx, app->toltbl);
}

// Needed again after every call that may install another table, since an index taken from the old
// one can lie past the end of the new one.
bool validx(appctx* app, int idx) { return app->toltbl && idx >= 0 && idx < app->tolcnt; }

// Works on the table now installed and repaints the button at once. Status 1 is drawn pressed, 2
// is highlighted and refuses activation, 3 is highlighted only, and 0 is plain.
void setsts(appctx* app, uint16_t idx, uint16_t sts) {
  if (!validx(app, idx)) return;
  app->toltbl[idx].sts = sts;
  drwtolbtn(app, idx);
}

// Makes a tool active as if its button had been clicked.
void acttol(appctx* app, uint16_t idx) {
  // The help text goes first, so it is cleared even when the index turns out to be invalid or the
  // tool refuses.
  notify(app, TOL_CLRTXT, idx);
  if (!validx(app, idx)) return;
  toldef* tbl = app->toltbl;
  if (tbl[idx].sts == 2) {
    win::MessageBeep(0);
    setactfoc(app);
    return;
  }
  if (tbl[idx].cmd) {
    // A command only borrows the current tool's place: prev is remembered here and put back after
    // the call. A toggle leaves the previous tool's button pressed and flips its own, so status 1
    // becomes 0 and any other becomes 1.
    uint16_t prev = app->curtol;
    bool tgl = tbl[idx].tgl;
    app->curtol = idx;
    if (!tgl) {
      setsts(app, prev, 0);
      tbl[idx].sts = 1;
    } else {
      tbl[idx].sts = tbl[idx].sts == 1 ? 0 : 1;
    }
    drwtolbtn(app, idx);
    notify(app, TOL_SELECT, idx);  // the command runs to its end inside this call
    // A command that installed another table keeps that table's current tool.
    if (app->toltbl == tbl) app->curtol = prev;
    // The previous tool's button goes down again and the command's comes up, unless the command
    // itself set its status to 2, which must survive. With another table installed neither index
    // means anything, so nothing is touched.
    if (!tgl && app->toltbl == tbl) {
      setsts(app, prev, 1);
      if (tbl[idx].sts != 2) setsts(app, idx, 0);
    }
    return;
  }
  // The selection tool is the tool every other one hands back to: it is made current even
  // where the table has no handler for it (the runtime's has none), with nothing to say.
  if (tbl[idx].hdl || tbl[idx].id == 1) {
    // The old tool is told to end while curtol still names it, because tolcllbck passes curtol on
    // to the old handler. Only then does the index move, and the new tool is announced last.
    uint16_t cur = app->curtol;
    setsts(app, cur, 0);
    if (validx(app, cur) && tbl[cur].hdl) notify(app, TOL_DESELECT, cur);
    app->curtol = idx;
    setsts(app, idx, 1);
    notify(app, TOL_SELECT, idx);
    return;
  }
  dspmsg(app, MSG_EXCL, nullptr, S_TOLNOP);
}

// Tells the callback only when the button under the mouse changes, not at each mouse move. Leaving
// the buttons resets hotidx, so dragging off a button before letting go activates nothing.
void hover(appctx* app, win::POINT pt) {
  tolbtn* itm = fndtolitm(app, pt);
  int idx = itm ? fndtolidx(app, itm) : -1;
  if (itm && idx >= 0 && idx != hotidx) {
    notify(app, TOL_HLPTXT, uint16_t(idx));
    hotidx = idx;
  } else if (!itm && hotidx != -1) {
    hotidx = -1;
    notify(app, TOL_CLRTXT, 0);
  }
}

void release(appctx* app) {
  if (hotidx == -1) return;
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg & RSF_BUSY)) return;
  int idx = hotidx;
  // Cleared before the tool runs, because a command runs to its end inside acttol and mouse
  // messages handled meanwhile must not find the old button.
  hotidx = -1;
  acttol(app, uint16_t(idx));
}

// The push buttons by the active window kind: a query window or a preview shows "Close"
// ("Cancel" while the preview's report runs), a macro editor "Close" and "Run".
void shwpshbtn(appctx* app) {
  wndsys& w = app->wnd;
  bool cls = false, run = false;
  unsigned txt = S_CLS;
  switch (w.actknd) {
    case ACT_QRY:
      cls = true;
      break;
    case ACT_PRV: {
      cls = true;
      rptses* ses = w.actses;
      // The active session here is the preview's, so whether the report runs is read from the
      // session held by the report window itself. Its signature is checked before any other field
      // is used.
      rptses* own = ses ? reinterpret_cast<rptses*>(win::GetWindowLongPtr(ses->rptwnd, 0)) : nullptr;
      if (own && own->sig == RPTSES_SIG && (own->rptflg & RSF_RUN) && own->run && (own->run->flg & RUN_PRV))
        txt = S_CAN;
      break;
    }
    case ACT_MCR:
      cls = run = true;
      break;
    default:
      break;
  }
  if (cls) win::SetWindowText(w.clsbtn, lodresstr(app, txt));
  // SW_SHOWNA shows the button without activating it, so a repaint of the bar does not take the
  // focus.
  win::ShowWindow(w.clsbtn, cls ? win::SW_SHOWNA : win::SW_HIDE);
  win::ShowWindow(w.runbtn, run ? win::SW_SHOWNA : win::SW_HIDE);
}

void paint(appctx* app, win::HWND wnd) {
  win::PAINTSTRUCT ps;
  win::HDC dc = win::BeginPaint(wnd, &ps);
  win::RECT rc;
  win::GetClientRect(wnd, &rc);
  win::MoveTo(dc, 0, rc.bottom - 1);
  win::LineTo(dc, rc.right, rc.bottom - 1);
  shwpshbtn(app);
  win::EndPaint(wnd, &ps);
  // Comes after EndPaint because drwtolbar takes its own DC, which is not clipped to the update
  // region; all buttons are drawn each time.
  drwtolbar(app);
}

void command(appctx* app, win::WPARAM wp) {
  wndsys& w = app->wnd;
  switch (win::LOWORD(wp)) {
    case IDC_TOLCLS:
      // Both commands are posted, so they are handled after this click has returned and the frame
      // has received the focus.
      if (w.actknd == ACT_PRV && w.actses)
        win::PostMessage(w.actses->vwwnd, win::WM_COMMAND, IDC_TOLCLS, 0);
      else if (w.actknd == ACT_MCR)
        win::PostMessage(w.frmwnd, win::WM_COMMAND, 682, 0);
      win::SetFocus(w.frmwnd);
      setrptsesact(app);
      break;
    case IDC_TOLRUN:
      if (w.actknd == ACT_MCR) {
        // The macro window is not remembered anywhere here; the MDI client is asked for its active
        // child, and the handle is tested before the run command is sent.
        win::HWND child = reinterpret_cast<win::HWND>(win::SendMessage(w.mdiclt, win::WM_MDIGETACTIVE, 0, 0));
        if (win::IsWindow(child)) win::SendMessage(child, win::WM_COMMAND, 695, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace

// The order of the rows is bound to the button strip: row k shows picture cell k + 2, so the first
// row (id 16) uses cell 2. Inserting or moving a row shifts the pictures of those after it. Button
// lists refer to rows by id, so ids must stay unique. The row with id 1 starts with status 1,
// pressed.
const toldef toltbl0[TOLCNT] = {
    {16, 0, 0, nullptr, nullptr, 417, 1, 0, 600},   {17, 0, 0, nullptr, nullptr, 418, 1, 0, 601},
    {18, 0, 0, nullptr, nullptr, 419, 1, 0, 602},   {12, 0, 0, nullptr, nullptr, 404, 1, 0, 603},
    {14, 0, 0, nullptr, nullptr, 405, 1, 0, 604},   {13, 0, 0, nullptr, nullptr, 406, 1, 0, 605},
    {15, 0, 0, nullptr, nullptr, 407, 1, 0, 606},   {1, 1, 0, nullptr, nullptr, 0, 0, 0, 607},
    {28, 0, 0, nullptr, nullptr, 201, 0, 0, 609},   {27, 0, 0, nullptr, nullptr, 202, 0, 0, 608},
    {29, 0, 0, nullptr, nullptr, 203, 0, 0, 610},   {3, 0, 0, nullptr, nullptr, 0, 0, 0, 611},
    {9, 0, 0, nullptr, nullptr, 504, 0, 0, 612},    {8, 0, 0, nullptr, nullptr, 0, 0, 0, 613},
    {30, 0, 0, nullptr, nullptr, 700, 0, 0, 614},   {4, 0, 0, nullptr, nullptr, 0, 0, 0, 615},
    {11, 0, 0, nullptr, nullptr, 0, 0, 0, 616},     {2, 0, 900, nullptr, nullptr, 0, 0, 1237, 617},
    {5, 0, 900, nullptr, nullptr, 0, 0, 1238, 618}, {10, 0, 900, nullptr, nullptr, 0, 0, 1239, 619},
    {6, 0, 0, vwtol, nullptr, 0, 0, 0, 620},        {19, 0, 0, nullptr, nullptr, 104, 0, 0, 621},
    {20, 0, 0, nullptr, nullptr, 110, 0, 0, 622},   {26, 0, 0, nullptr, nullptr, 301, 0, 0, 626},
    {22, 0, 0, nullptr, nullptr, 421, 0, 0, 624},   {23, 0, 0, nullptr, nullptr, 850, 0, 0, 625},
    {24, 0, 0, nullptr, nullptr, 119, 0, 0, 627},   {25, 0, 0, nullptr, nullptr, 125, 0, 0, 628},
    {31, 0, 0, nullptr, nullptr, 117, 0, 0, 621},   {37, 0, 0, nullptr, nullptr, 111, 0, 0, 629},
    {38, 0, 0, nullptr, nullptr, 102, 0, 0, 630},   {32, 0, 0, nullptr, nullptr, 654, 0, 0, 631},
    {33, 0, 0, nullptr, nullptr, 652, 0, 0, 632},   {34, 0, 0, nullptr, nullptr, 650, 0, 0, 633},
    {35, 0, 0, nullptr, nullptr, 655, 0, 0, 634},   {36, 0, 0, nullptr, nullptr, 653, 0, 0, 635},
    {39, 0, 0, nullptr, nullptr, 100, 0, 0, 636},   {40, 0, 0, nullptr, nullptr, 422, 1, 0, 637},
    {41, 0, 0, nullptr, nullptr, 651, 0, 0, 638},   {44, 0, 0, nullptr, nullptr, 101, 0, 0, 639},
    {42, 0, 0, nullptr, nullptr, 100, 0, 0, 640},   {43, 0, 0, nullptr, nullptr, 102, 0, 0, 641},
};

const tolbtn* btnlst0(int kind) { return kind >= 0 && kind < BTN_LISTS ? lists[kind].itm : nullptr; }
size_t btnlstlen(int kind) { return kind >= 0 && kind < BTN_LISTS ? lists[kind].len : 0; }

// Right and bottom edges are exclusive: with a button width of 24, a button at x 10 holds x 10 to
// 33, and one placed at 34 does not overlap it.
tolbtn* fndtolitm(appctx* app, win::POINT pt) {
  for (tolbtn* b = app->wnd.curbtn; b && b->id; ++b)
    if (pt.x >= b->x && pt.x < b->x + app->wnd.btnwid && pt.y >= b->y && pt.y < b->y + app->wnd.btnhgt) return b;
  return nullptr;
}

// Turns a list entry into a table row by its id. Statuses, pictures and notifications all go by
// this index, never by the id or the place in the list.
int fndtolidx(appctx* app, const tolbtn* itm) {
  if (!itm || !app->toltbl) return -1;
  for (uint16_t k = 0; k < app->tolcnt; ++k)
    if (app->toltbl[k].id == itm->id) return k;
  return -1;
}

// Cell 0 of the strip is the raised face, cell 1 the pressed one, and the pictures follow. With a
// button width of 24, index 3 is copied from x (3 + 2) * 24 = 120. A pressed picture sits two
// pixels further right and down.
void drwbtnimg(appctx* app, win::HDC dc, win::HDC strip, const tolbtn* itm, uint16_t idx, int down) {
  int bw = app->wnd.btnwid, bh = app->wnd.btnhgt;
  win::BitBlt(dc, itm->x, itm->y, bw, bh, strip, down ? bw : 0, 0, win::SRCCOPY);
  int d = down ? 4 : 2;
  win::BitBlt(dc, itm->x + d, itm->y + d, 21, 17, strip, (idx + 2) * bw, 0, win::SRCCOPY);
}

namespace {
// Draws the buttons of the current list whose table index passes `want` (-1: all).
void drwbtns(appctx* app, int want) {
  wndsys& w = app->wnd;
  if (!win::IsWindow(w.tolbar) || !w.curbtn || !app->toltbl) return;
  win::HDC dc = win::GetDC(w.tolbar);
  win::HDC mem = win::CreateCompatibleDC(dc);
  if (!mem) {
    win::ReleaseDC(w.tolbar, dc);
    return;
  }
  win::HBITMAP old = w.tolbmp ? win::SelectObject(mem, w.tolbmp) : nullptr;
  for (tolbtn* b = w.curbtn; b->id; ++b) {
    int idx = fndtolidx(app, b);
    // A button whose id has no row in the table is left undrawn.
    if (idx < 0 || (want >= 0 && idx != want)) continue;
    uint16_t sts = app->toltbl[idx].sts;
    drwbtnimg(app, dc, mem, b, uint16_t(idx), sts == 1);
    if (sts == 2 || sts == 3) {
      win::RECT rc{b->x + 2, b->y + 2, b->x + w.btnwid - 2, b->y + w.btnhgt - 2};
      drwhltrct(app, dc, &rc);
    }
  }
  // The strip must be out of the memory DC before that is deleted, since it is kept and selected
  // again at the next drawing.
  if (old) win::SelectObject(mem, old);
  win::DeleteDC(mem);
  win::ReleaseDC(w.tolbar, dc);
}
}  // namespace

void drwtolbar(appctx* app) { drwbtns(app, -1); }

void drwtolbtn(appctx* app, uint16_t idx) { drwbtns(app, idx); }

// Returns 0 when there is no table, the current index is outside it or the tool has no handler.
// The layout window takes the focus on a button press only for a result other than 0.
int16_t tolhdlmsg(appctx* app, win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  if (!app->toltbl || app->curtol >= app->tolcnt) return 0;
  tolhdl hdl = app->toltbl[app->curtol].hdl;
  return hdl ? hdl(app, wnd, msg, wp, lp) : 0;
}

void tolcllbck(intptr_t data, uint16_t code, uint16_t idx, toldef* tbl) {
  auto* app = reinterpret_cast<appctx*>(data);
  if (!app || !tbl) return;
  switch (code) {
    case TOL_SELECT: {
      if (tbl[idx].cmd) {
        // Sent, not posted: acttol restores the buttons right after this call and relies on the
        // command being finished.
        win::SendMessage(app->wnd.frmwnd, win::WM_COMMAND, tbl[idx].cmd, 0);
        return;
      }
      rptses* ses = app->wnd.actses;
      if (!ses) return;
      win::HCURSOR crs = tbl[idx].crsid ? tbl[idx].crs : win::LoadCursor(nullptr, win::IDC_ARROW);
      // This changes the cursor of the whole window class, so a tool without a cursor of its own
      // must set the arrow, or the last tool's cursor would stay.
      win::SetClassLongPtr(ses->vwwnd, win::GCW_HCURSOR, reinterpret_cast<intptr_t>(crs));
      setststxt(app, tbl[idx].ststxt ? lodresstr(app, tbl[idx].ststxt) : nullptr, 1);
      app->frmtol = idx;
      // Posted, so the handler gets it after acttol has finished switching; tolhdlmsg then finds
      // the new tool as the current one.
      win::PostMessage(ses->vwwnd, WM_TOLSEL, idx, 0);
      setactfoc(app);
      return;
    }
    case TOL_DESELECT: {
      rptses* ses = app->wnd.actses;
      if (tbl[idx].hdl && ses) tbl[idx].hdl(app, ses->vwwnd, WM_TOLEND, app->curtol, 0);
      return;
    }
    case TOL_CLRTXT:
      setststxt(app, nullptr, 1);
      // Paints the status bar now rather than when the queue is empty, as a long command may
      // follow at once.
      win::UpdateWindow(app->wnd.stsbar);
      return;
    case TOL_HLPTXT:
      setststxt(app, lodresstr(app, tbl[idx].hlptxt), 1);
      return;
    default:
      return;
  }
}

namespace {

// The face the size list last showed the sizes of (null before the first drop).
char sizfac[32];
bool sizknown = false;

// The font boxes' notifications: a face or size picked from a dropped list applies at once
// (as Enter in the box would); the size list is refilled for a face it did not show.
void boxcmd(appctx* app, win::WPARAM wp) {
  wndsys& w = app->wnd;
  unsigned ntf = win::HIWORD(wp);
  bool fnt = win::LOWORD(wp) == IDC_FNTBOX;
  uint16_t drp = fnt ? APF_FNTDRP : APF_SIZDRP;
  if (ntf == win::CBN_DROPDOWN) {
    if (!fnt) {
      const char* cur = app->fnttbl[app->curfnt < FNTMAX ? app->curfnt : 0].reqfac;
      // The sizes are fetched again only when the current face differs from the one last listed,
      // so opening the list twice for one face fills it once.
      if (!sizknown || cmpstr(sizfac, cur) != 0) updsizbox(app, 1);
      cpystrz(sizfac, cur, sizeof sizfac);
      sizknown = true;
    }
    // Stays set until the box's edit field loses the focus. Arrow keys in a closed box send
    // CBN_SELCHANGE as well, and without this mark each step would be applied.
    w.appflg |= drp;
  } else if (ntf == win::CBN_SELCHANGE && (w.appflg & drp)) {
    // At CBN_SELCHANGE the edit field still holds the old text; by the time the posted Enter is
    // handled it shows the picked entry, which aplbox reads.
    win::PostMessage(fnt ? w.fntbox : w.sizbox, win::WM_CHAR, win::VK_RETURN, 0);
  }
}

// Enter or Escape in a box: its face or size for the selection, else for the typing font.
void aplbox(appctx* app, win::HWND edt, bool fnt) {
  char buf[41] = {};
  win::GetWindowText(edt, buf, sizeof buf);
  const fntent& cur = app->fnttbl[app->curfnt < FNTMAX ? app->curfnt : 0];
  char face[32];
  // An empty face box keeps the current face, and the size box always does; a name longer than 31
  // characters is cut to fit.
  cpystrz(face, fnt && buf[0] ? buf : cur.reqfac, sizeof face);
  uint16_t pts = cur.pts;
  if (!fnt) {
    int16_t v = 0;
    cvtstrint(buf, &v);
    if (v > 0) pts = uint16_t(v);  // 0 or letters keep the size
  }
  rptses* ses = app->wnd.actses;
  // With a selection only its objects are formatted, and the second argument tells a face change
  // (0) from a size change (1). Otherwise the typing font itself changes.
  if (ses && ses->sellst) {
    setselfmt(app, fnt ? 0 : 1, face, pts, cur.flg, cur.weight, 0, app->curclr);
    if (!fnt) app->edt.crshgt = 0;  // the text cursor is made again at the new height
  } else {
    setcurfnt(app, face, pts, cur.flg, cur.weight, app->curclr, 1);
  }
  win::SetFocus(ses ? ses->vwwnd : nullptr);
}

}  // namespace

win::LRESULT fntboxprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  wndsys& w = app->wnd;
  // The messages come from the edit field inside a combo box, so its parent tells which of the two
  // boxes it is.
  bool fnt = win::GetParent(wnd) == w.fntbox;
  switch (msg) {
    case win::WM_KILLFOCUS:
      w.appflg &= uint16_t(~(fnt ? APF_FNTDRP : APF_SIZDRP));
      break;
    case win::WM_CHAR:
      if (wp == win::VK_TAB) {
        // Tab goes back and forth between the two boxes. Returning here keeps the character from
        // the edit field's own procedure.
        win::SetFocus(fnt ? w.sizbox : w.fntbox);
        return 1;
      }
      if (wp == win::VK_RETURN || wp == win::VK_ESCAPE) {
        aplbox(app, wnd, fnt);
        return 1;
      }
      break;
    default:
      break;
  }
  // Everything not handled above must reach the procedure the edit field had before, or it would
  // neither draw nor accept text.
  return w.boxprc ? win::CallWindowProc(w.boxprc, wnd, msg, wp, lp) : win::DefWindowProc(wnd, msg, wp, lp);
}

void crefntbox(appctx* app) {
  wndsys& w = app->wnd;
  int x = 3;
  for (int id : {IDC_FNTBOX, IDC_SIZBOX}) {
    // With a character width of 8 the face box is 160 wide and the size box 48, so the second
    // starts at 3 + 160 + 4 = 167.
    int wid = (id == IDC_FNTBOX ? 20 : 6) * (w.chrwid ? w.chrwid : 8);
    // The height of a drop-down combo box includes its opened list, hence ten box heights. Without
    // WS_VISIBLE both boxes start hidden.
    win::HWND box = win::CreateWindow("COMBOBOX", "", win::WS_CHILD | win::WS_VSCROLL | win::CBS_DROPDOWN, x, 3, wid,
                                      10 * (w.boxhgt ? w.boxhgt : 20), w.tolbar,
                                      reinterpret_cast<win::HMENU>(intptr_t(id)), app->hinst, nullptr);
    x += wid + 4;
    (id == IDC_FNTBOX ? w.fntbox : w.sizbox) = box;
    if (id == IDC_FNTBOX)
      app->fntbox = box;
    else
      app->sizbox = box;
    win::HWND edt = box ? win::GetDlgItem(box, win::CB_EDITID) : nullptr;
    if (!edt) continue;
    auto old = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtr(edt, win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(fntboxprc)));
    // Both edit fields are of the same class and had the same procedure, so the first one saved
    // serves both.
    if (!w.boxprc) w.boxprc = old;
  }
}

win::LRESULT tolwndprc(win::HWND wnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  if (msg == win::WM_CREATE) {
    auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lp);
    win::SetWindowLongPtr(wnd, 0, reinterpret_cast<intptr_t>(cs->lpCreateParams));
    return 0;
  }
  auto* app = reinterpret_cast<appctx*>(win::GetWindowLongPtr(wnd, 0));
  if (!app) return win::DefWindowProc(wnd, msg, wp, lp);
  setrptsesact(app);
  switch (msg) {
    case win::WM_PAINT:
      paint(app, wnd);
      return 0;
    case win::WM_LBUTTONDOWN:
      hover(app, win::POINT{win::GET_X_LPARAM(lp), win::GET_Y_LPARAM(lp)});
      return 0;
    case win::WM_MOUSEMOVE:
      // Moves count only with the left button held; there is no feedback for a mouse that merely
      // passes over the bar.
      if (wp & win::MK_LBUTTON) hover(app, win::POINT{win::GET_X_LPARAM(lp), win::GET_Y_LPARAM(lp)});
      return 0;
    case win::WM_LBUTTONUP:
      release(app);
      return 0;
    case WM_TOLACT:
      // The parameter is a table index, not a tool id.
      acttol(app, uint16_t(wp));
      return 0;
    case win::WM_COMMAND:
      if (win::LOWORD(wp) == IDC_FNTBOX || win::LOWORD(wp) == IDC_SIZBOX)
        boxcmd(app, wp);
      else if (win::HIWORD(wp) == win::BN_CLICKED)
        command(app, wp);
      return 0;
    case win::WM_CTLCOLOR: {
      auto ctl = reinterpret_cast<win::HWND>(lp);
      // The request may come from a box or from a child of one, so the parent is compared too;
      // other controls keep the default colours.
      if (ctl != app->wnd.fntbox && ctl != app->wnd.sizbox && win::GetParent(ctl) != app->wnd.fntbox &&
          win::GetParent(ctl) != app->wnd.sizbox)
        return win::DefWindowProc(wnd, msg, wp, lp);
      int brs = app->wnd.mono ? win::WHITE_BRUSH : app->wnd.ega ? win::GRAY_BRUSH : win::LTGRAY_BRUSH;
      return reinterpret_cast<win::LRESULT>(win::GetStockBrush(brs));
    }
    default:
      return win::DefWindowProc(wnd, msg, wp, lp);
  }
}
